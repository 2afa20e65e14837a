#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "engine/run.h"
#include "fuzz/harness.h"

namespace lumbor::fuzz {
namespace {

namespace fs = std::filesystem;

// A console that swallows everything.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

bool contains_word_ignoring_case(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() &&
           std::tolower(static_cast<unsigned char>(text[i + k])) == word[k]) {
      ++k;
    }
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

WorkDirectory::WorkDirectory() {
  std::error_code ec;
  // Memory-backed when the machine has it: a fuzzer writes these files
  // hundreds of times a second.
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                         : fs::temp_directory_path();
  std::string pattern =
      (base / ("lumbor-fuzz-" + std::to_string(getpid()) + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) std::abort();
  path_ = buffer.data();
  write("NAMES.dat", "FUZZ 1.0    \njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n");
}

WorkDirectory::~WorkDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void WorkDirectory::write(const std::string& name, std::string_view contents) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out.flush()) std::abort();
}

std::string WorkDirectory::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string non_finite_word(std::string_view text) {
  // Fixed-column forms print "NaN", "Inf" or "Infinity"; free-format values
  // print "nan" or "inf".
  for (const std::string_view word : {"NaN", "Inf", "nan", "inf"}) {
    if (text.find(word) != std::string_view::npos) return std::string(word);
  }
  return {};
}

std::string whole_run_input(const WorkDirectory& directory, std::string_view data) {
  directory.write("job.dat", data);
  NullBuffer null_buffer;
  std::ostream console(&null_buffer);
  // A fixed analysis time keeps the report header out of the clock.
  engine::Run run(directory.path(), console, engine::AnalysisInstant::fixed(0));
  run.execute();
  const engine::RunEnd end = run.end();
  // Every run that ends without a stop closes its report with the closing line.
  if (end == engine::RunEnd::Finished || end == engine::RunEnd::InputError ||
      end == engine::RunEnd::NegativeCount) {
    const std::string closing = "     END OF ANALYSIS" + std::string(29, ' ') + "\n";
    if (!directory.read("job.out").ends_with(closing)) {
      return "a run that ended normally left its report without the closing line";
    }
  }
  // A run refused for an input error may have echoed the offending value
  // before the check that refused it; a run that finished must not.
  const bool normal_end = end == engine::RunEnd::Finished;
  // Titles and section names are echoed as written; only a file that holds no
  // such word anywhere can be held to holding none in its results.
  if (!normal_end || contains_word_ignoring_case(data, "nan") ||
      contains_word_ignoring_case(data, "inf")) {
    return {};
  }
  for (const char* name : {"job.out", "job.plt", "job.log"}) {
    const std::string word = non_finite_word(directory.read(name));
    if (!word.empty()) {
      return std::string("a run that ended normally printed \"") + word + "\" in " + name;
    }
  }
  return {};
}

}  // namespace lumbor::fuzz
