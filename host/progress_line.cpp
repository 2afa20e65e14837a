/*
 * Formats the progress of a batch and shows it on a stream. update draws only when a period has
 * passed since the last draw: 200 ms on a terminal, 10 s as plain lines. finish draws at once and
 * ends the line. clear blanks a line drawn in place. draw is the only writer and keeps last_ and
 * drawn_width_ up to date; in Terminal mode it rewrites the same line after a carriage return.
 * Mode None writes nothing.
 */
#include "host/progress_line.h"

#include <cmath>

namespace lumbor::host {
namespace {

// Redrawn in place at most five times a second; written as lines every ten
// seconds, which a log of a long batch can hold.
constexpr std::chrono::milliseconds kTerminalPeriod{200};
constexpr std::chrono::seconds kLinePeriod{10};

// The time is rounded up to whole seconds and then shown in seconds, minutes rounded up, or hours
// and minutes. For example, 99.2 s becomes 100 s, which is (100 + 59) / 60 = 2 min, and 6000 s
// becomes "1 h 40 min".
std::string duration_text(double seconds) {
  const long long s = std::llround(std::ceil(seconds));
  if (s < 100) return std::to_string(s) + " s";
  const long long minutes = (s + 59) / 60;
  if (minutes < 100) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

}  // namespace

std::string progress_text(const BatchCounts& counts, double seconds) {
  std::string text = std::to_string(counts.done) + " of " + std::to_string(counts.total) +
                     (counts.total == 1 ? " input" : " inputs") + " done, " +
                     std::to_string(counts.failed) + " failed, " + std::to_string(counts.unsolved) +
                     " no solution";
  if (counts.skipped > 0) text += ", " + std::to_string(counts.skipped) + " skipped";
  // This assumes skipped never exceeds done, since the count is unsigned.
  const std::size_t ran = counts.done - counts.skipped;
  if (ran == 0 || seconds <= 0.0) return text;
  const double rate = static_cast<double>(ran) / seconds;
  // A rate of ten or more is shown as a whole number, and a lower rate with one decimal built from
  // tenths: 2.345 gives 23 tenths, shown as "2.3".
  if (rate >= 10.0) {
    text += ", " + std::to_string(std::llround(rate)) + " a second";
  } else {
    const long long tenths = std::llround(rate * 10.0);
    text += ", " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " a second";
  }
  if (counts.done < counts.total) {
    // For example, 90 inputs left at 2.0 a second give 45 s.
    text += ", about " + duration_text(static_cast<double>(counts.total - counts.done) / rate) +
            " left";
  }
  return text;
}

// last_ starts at start_, so the first update waits a whole period before drawing.
ProgressLine::ProgressLine(std::ostream& err, Mode mode)
    : err_(err), mode_(mode), start_(std::chrono::steady_clock::now()), last_(start_) {}

void ProgressLine::update(const BatchCounts& counts) {
  if (mode_ == Mode::None) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < (mode_ == Mode::Terminal ? std::chrono::milliseconds(kTerminalPeriod)
                                             : std::chrono::milliseconds(kLinePeriod))) {
    return;
  }
  draw(counts);
}

void ProgressLine::clear() {
  if (mode_ != Mode::Terminal || drawn_width_ == 0) return;
  err_ << '\r' << std::string(drawn_width_, ' ') << '\r';
  drawn_width_ = 0;
}

// Resetting drawn_width_ means a later clear does nothing and a later draw pads nothing.
void ProgressLine::finish(const BatchCounts& counts) {
  if (mode_ == Mode::None) return;
  draw(counts);
  if (mode_ == Mode::Terminal) err_ << '\n';
  err_.flush();
  drawn_width_ = 0;
}

void ProgressLine::draw(const BatchCounts& counts) {
  // The period that update checks runs from this draw, including the draws made by finish.
  last_ = std::chrono::steady_clock::now();
  const std::string text =
      "lumbor: " + progress_text(counts, std::chrono::duration<double>(last_ - start_).count());
  if (mode_ == Mode::Lines) {
    err_ << text << '\n';
  } else {
    // A shorter line than the one it replaces blanks the rest.
    err_ << '\r' << text;
    // When the new text is shorter than the old line, spaces cover the old line's tail.
    if (text.size() < drawn_width_) err_ << std::string(drawn_width_ - text.size(), ' ');
    drawn_width_ = text.size();
  }
  err_.flush();
}

}  // namespace lumbor::host
