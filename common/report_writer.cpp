#include "common/report_writer.h"

#include "common/format.h"

namespace lumbor::common {

ReportWriter& ReportWriter::real(int width, int digits, double x) {
  *os_ << format_write_real(width, digits, x);
  return *this;
}
ReportWriter& ReportWriter::integer(int width, long long i) {
  *os_ << format_integer(width, i);
  return *this;
}
ReportWriter& ReportWriter::blanks(int count) {
  if (count > 0) *os_ << std::string(static_cast<std::size_t>(count), ' ');
  return *this;
}
ReportWriter& ReportWriter::text(std::string_view s) {
  *os_ << s;
  return *this;
}
void ReportWriter::end_value_line() { *os_ << " \n"; }

ReportWriter& ReportWriter::fixed(int width, int decimals, double x) {
  *os_ << format_fixed(width, decimals, x);
  return *this;
}
ReportWriter& ReportWriter::exponent(int width, int decimals, double x) {
  *os_ << format_exponent(width, decimals, x);
  return *this;
}
ReportWriter& ReportWriter::scientific(int width, int decimals, double x) {
  *os_ << format_scientific(width, decimals, x);
  return *this;
}

void ReportWriter::end_line() { *os_ << '\n'; }
void ReportWriter::line(std::string_view s) { *os_ << s << '\n'; }
void ReportWriter::empty_lines(int count) {
  for (int i = 0; i < count; ++i) *os_ << '\n';
}
void ReportWriter::banner(std::string_view middle) {
  const std::string stars(50, '*');
  line("      " + stars);
  line("      " + std::string(middle));
  line("      " + stars);
}
void ReportWriter::minor_heading(std::string_view title) { line("     * " + std::string(title) + " *"); }

FreeLine& FreeLine::integer(long long i) {
  line_ += ' ';
  line_ += std::to_string(i);
  return *this;
}
FreeLine& FreeLine::real(double x) {
  line_ += ' ';
  line_ += format_free_real(x);
  return *this;
}
void FreeLine::end() {
  *os_ << line_ << '\n';
  line_.clear();
}

}  // namespace lumbor::common
