#pragma once
// The three ways a run ends early. Only the driver and the entry point catch them.
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace lumbor::common {

// An input check failed: the driver writes two empty lines, five blanks and the
// message, the detail line when there is one (five blanks and the text: what
// was wrong and where), then `trailing_empty_lines` empty lines, and ends the
// run normally.
struct InputError : std::runtime_error {
  explicit InputError(const std::string& message, int empty_lines_after = 0,
                      std::string detail_line = "")
      : std::runtime_error(message),
        trailing_empty_lines(empty_lines_after),
        detail(std::move(detail_line)) {}
  int trailing_empty_lines;
  std::string detail;

  // The message and its detail on one line, for the console.
  std::string full_text() const {
    return detail.empty() ? std::string(what()) : std::string(what()) + ": " + detail;
  }

  // The same error with " AT LINE n" after its message.
  InputError at(int line) const {
    return InputError(std::string(what()) + " AT LINE " + std::to_string(line),
                      trailing_empty_lines, detail);
  }

  // The same error with a detail line below its message (why the value is
  // refused, or what was asked for).
  InputError with_detail(std::string detail_line) const {
    return InputError(what(), trailing_empty_lines, std::move(detail_line));
  }
};

namespace message_pieces {
inline void append_piece(std::string& text, const std::string& piece) { text += piece; }
inline void append_piece(std::string& text, const char* piece) { text += piece; }
template <class Integer>
requires std::is_integral_v<Integer>
void append_piece(std::string& text, Integer number) { text += std::to_string(number); }
}  // namespace message_pieces

// The input error whose message is the pieces in order, texts as they are and
// whole numbers in decimal: input_error("ERROR -- SOIL LAYER ", 3, " (SAND) ...").
template <class... Pieces>
InputError input_error(const Pieces&... pieces) {
  std::string text;
  (message_pieces::append_piece(text, pieces), ...);
  return InputError(text);
}

// A negative count: the run ends normally without a message.
struct EndOfRun {};

// A stop: the code text ("1", "2", "4" or empty) goes to the console and the run
// ends where it stands, without closing line or plot-data block.
struct Stop {
  std::string code;
};

// The storage message of a table that holds more than its capacity; `detail`
// names the table, the count, the limit and the input line.
inline InputError too_much_data(std::string detail) {
  return InputError("TOO MUCH DATA FOR AVAILABLE STORAGE", 2, std::move(detail));
}
// "20 TIE BACKS GIVEN (NTIE AT LINE 2), STORAGE HOLDS 20" and the like.
inline InputError too_much_data(const std::string& what, long long count, long long limit,
                                const std::string& where) {
  return too_much_data(std::to_string(count) + " " + what + " GIVEN" + where +
                       ", STORAGE HOLDS " + std::to_string(limit));
}
inline std::string at_line(int line) { return " AT LINE " + std::to_string(line); }

// A range or a station sequence that runs backwards; `detail` names the row or
// the stations and the input line.
inline InputError stations_not_in_order(std::string detail) {
  return InputError("ERROR STOP -- STATIONS NOT IN ORDER", 0, std::move(detail));
}

}  // namespace lumbor::common
