#pragma once
// The date and time that the report header shows. The caller of a run decides
// it: a fixed instant makes a report reproducible byte for byte; otherwise every
// header shows the local date and time at which it is written.
#include <ctime>
#include <optional>

namespace lumbor::engine {

class AnalysisInstant {
 public:
  // The local clock, read each time a header is written.
  static AnalysisInstant local_clock() { return AnalysisInstant(std::nullopt); }
  // A fixed instant in seconds since 1970-01-01 00:00:00 UTC, shown in UTC.
  static AnalysisInstant fixed(std::time_t seconds) { return AnalysisInstant(seconds); }
  // What a SOURCE_DATE_EPOCH value asks for: the fixed instant when `value` is a
  // whole number of seconds that the calendar can show, else the local clock
  // (also for no value or an empty one).
  static AnalysisInstant from_source_date_epoch(const char* value);
  // The same, from the SOURCE_DATE_EPOCH of the environment.
  static AnalysisInstant from_environment();

  bool is_fixed() const { return fixed_.has_value(); }
  // The date and time for a header written now; tm_mon is -1 when no date is
  // known (the header then leaves its date line out).
  std::tm when() const;

 private:
  explicit AnalysisInstant(std::optional<std::time_t> seconds) : fixed_(seconds) {}
  std::optional<std::time_t> fixed_;
};

}  // namespace lumbor::engine
