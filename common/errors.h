#pragma once
// The three ways a run ends early. Only the driver and the entry point catch them.
#include <stdexcept>
#include <string>

namespace lumbor::common {

// An input check failed: the driver writes two empty lines, five blanks and the
// message (then `trailing_empty_lines` empty lines) and ends the run normally.
struct InputError : std::runtime_error {
  explicit InputError(const std::string& message, int empty_lines_after = 0)
      : std::runtime_error(message), trailing_empty_lines(empty_lines_after) {}
  int trailing_empty_lines;
};

// A negative count: the run ends normally without a message.
struct EndOfRun {};

// A stop: the code text ("1", "2", "4" or empty) goes to the console and the run
// ends where it stands, without closing line or plot-data block.
struct Stop {
  std::string code;
};

inline InputError too_much_data() { return InputError("TOO MUCH DATA FOR AVAILABLE STORAGE", 2); }
inline InputError stations_not_in_order() { return InputError("ERROR STOP -- STATIONS NOT IN ORDER"); }

}  // namespace lumbor::common
