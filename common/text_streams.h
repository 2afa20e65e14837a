#pragma once
// Stream buffers for runs whose texts live in memory: one reads a text held
// elsewhere without copying it, the other takes a text nobody asked for and
// keeps nothing of it.
#include <ostream>
#include <streambuf>
#include <string_view>

namespace lumbor::common {

// Reads `text`, which must outlive the buffer and stay unchanged while it is read.
class TextViewBuffer : public std::streambuf {
 public:
  explicit TextViewBuffer(std::string_view text) {
    // The get area is only ever read: putting back a character that differs
    // from the one read fails rather than writing into the text.
    char* const begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// Accepts every byte and keeps none; a stream on it never fails.
class DiscardBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Whether `os` throws away what it is given: a text nobody asked for, whose
// writers may leave its numbers unformatted.
inline bool discards(const std::ostream& os) {
  return dynamic_cast<const DiscardBuffer*>(os.rdbuf()) != nullptr;
}

}  // namespace lumbor::common
