#pragma once
// What the echoes of the wall tables share: the widths of their values and two
// text helpers. Private to wall/.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace lumbor::wall::echo {

inline constexpr int kWidth = 13;    // a value of a field line
inline constexpr int kDigits = 5;    // significant digits of every echoed value
inline constexpr int kIntWidth = 5;  // counts and numbers
inline constexpr int kLabelWidth = 20;

inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

inline std::string padded(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

}  // namespace lumbor::wall::echo
