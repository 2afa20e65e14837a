#pragma once
// How far a batch has come, on the standard error: one line redrawn in place
// on a terminal (a few times a second at most), or plain lines at a modest
// rate for a log.
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace lumbor::host {

struct BatchCounts {
  std::size_t total = 0;     // inputs of the batch
  std::size_t done = 0;      // whose rows are written: run, refused or skipped
  std::size_t failed = 0;    // of those done
  std::size_t unsolved = 0;  // of those done: a problem without solution
  std::size_t skipped = 0;   // of those done: not run again (their results are newer)
};

// "1200 of 100000 inputs done, 3 failed, 1 no solution, 2400 a second, about
// 41 s left": the rate counts the inputs run (not those skipped) in the
// `seconds` since the runs began, and the time left is what the inputs not yet
// done take at that rate. Rate and time are left out until something has run.
std::string progress_text(const BatchCounts& counts, double seconds);

class ProgressLine {
 public:
  enum class Mode {
    None,      // nothing is shown
    Terminal,  // one line, redrawn in place
    Lines,     // a plain line now and then, and the last
  };
  ProgressLine(std::ostream& err, Mode mode);
  // Draws the line when it is due.
  void update(const BatchCounts& counts);
  // Blanks a line drawn in place, before another message is written.
  void clear();
  // Draws the last state and ends the line.
  void finish(const BatchCounts& counts);

 private:
  void draw(const BatchCounts& counts);
  std::ostream& err_;
  Mode mode_;
  std::chrono::steady_clock::time_point start_, last_;
  std::size_t drawn_width_ = 0;  // of the line on the terminal now
};

}  // namespace lumbor::host
