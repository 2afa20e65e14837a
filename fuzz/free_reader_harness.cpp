#include <array>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/free_reader.h"
#include "fuzz/harness.h"

namespace lumbor::fuzz {
namespace {

// A bound on the reads of one input: each read takes at least one line, so a
// file of a few kilobytes ends well before it.
constexpr int kMaxReads = 100000;

bool printable(const std::string& text) {
  for (const char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

using Fields = std::vector<common::FreeReader::Field>;

// One read operation over all of `fields`, whose count is known only at run
// time: one instance per count up to the most a read here takes.
template <std::size_t N>
void read_exactly(common::FreeReader& reader, const Fields& fields) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    reader.read_fields({fields[I]...});
  }(std::make_index_sequence<N>{});
}

constexpr std::size_t kMaxFields = 16;

void read_operation(common::FreeReader& reader, const Fields& fields) {
  using Read = void (*)(common::FreeReader&, const Fields&);
  static constexpr auto reads = []<std::size_t... N>(std::index_sequence<N...>) {
    return std::array<Read, sizeof...(N)>{&read_exactly<N + 1>...};
  }(std::make_index_sequence<kMaxFields>{});
  reads[fields.size() - 1](reader, fields);
}

}  // namespace

std::string free_reader_input(std::string_view data) {
  if (data.empty()) return {};
  const auto first = static_cast<unsigned char>(data[0]);
  const std::size_t fields = 1 + (first % kMaxFields);
  const bool title = (first & 0x80u) != 0;
  if (data.size() < 1 + fields) return {};
  std::vector<int> kinds;
  for (std::size_t i = 1; i <= fields; ++i) {
    kinds.push_back(static_cast<unsigned char>(data[i]) % 3);
  }
  std::istringstream in(std::string(data.substr(1 + fields)));
  common::FreeReader reader(in, "FUZZ FILE");

  // Fields keep their values between reads, as the tables of a file do: an
  // empty value or a slash leaves what the read before put there.
  std::vector<int> integers(fields, 0);
  std::vector<double> reals(fields, 0.0);
  std::vector<std::string> texts(fields);
  int last_line = 0;
  try {
    if (title) {
      const std::string t = reader.read_title(70);
      if (t.size() != 70) return "a title of " + std::to_string(t.size()) + " characters";
    }
    for (int r = 0; r < kMaxReads; ++r) {
      Fields list;
      for (std::size_t i = 0; i < fields; ++i) {
        switch (kinds[i]) {
          case 0: list.emplace_back(&integers[i]); break;
          case 1: list.emplace_back(&reals[i]); break;
          default: list.emplace_back(&texts[i]); break;
        }
      }
      read_operation(reader, list);
      for (const double v : reals) {
        if (!std::isfinite(v)) return "a real read as " + std::to_string(v);
      }
      if (reader.line_number() < last_line) return "the line number went back";
      last_line = reader.line_number();
    }
    return "no end of the file after " + std::to_string(kMaxReads) + " reads";
  } catch (const common::InputError& error) {
    const std::string message = error.what();
    if (!printable(message)) return "a message with unprintable characters: " + message;
    if (message.find("LINE") == std::string::npos) return "a message naming no line: " + message;
  }
  return {};
}

}  // namespace lumbor::fuzz
