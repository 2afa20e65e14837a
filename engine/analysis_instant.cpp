/*
 * Turns a SOURCE_DATE_EPOCH value into a fixed instant or the local clock, and gives the
 * broken-down time a header shows. If a conversion fails, it gives a time whose tm_mon is -1.
 */
#include "engine/analysis_instant.h"

#include <cerrno>
#include <cstdlib>

namespace lumbor::engine {
namespace {

std::tm no_date() {
  std::tm result{};
  // A month of -1 is the marker for an unknown date, and every other field stays zero.
  result.tm_mon = -1;
  return result;
}

}  // namespace

AnalysisInstant AnalysisInstant::from_source_date_epoch(const char* value) {
  if (value == nullptr || *value == '\0') return local_clock();
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(value, &end, 10);
  // Overflow, no digits at all, or any trailing character, as in "12x", falls back to the clock.
  if (errno != 0 || end == value || *end != '\0') return local_clock();
  // An instant the calendar cannot show (beyond the years an int holds) falls
  // back to the clock.
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm shown{};
  if (gmtime_r(&t, &shown) == nullptr) return local_clock();
  return fixed(t);
}

AnalysisInstant AnalysisInstant::from_environment() {
  return from_source_date_epoch(std::getenv("SOURCE_DATE_EPOCH"));
}

std::tm AnalysisInstant::when() const {
  std::tm result{};
  if (fixed_) return gmtime_r(&*fixed_, &result) != nullptr ? result : no_date();
  const std::time_t now = std::time(nullptr);
  return localtime_r(&now, &result) != nullptr ? result : no_date();
}

}  // namespace lumbor::engine
