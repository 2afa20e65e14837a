#pragma once
// The layout of a repeated report row, written once as data: each column is
// blanks, an integer or a real in one of the number forms, with its width and
// decimals. A row is then written from its values in order.
#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>

#include "common/report_writer.h"

namespace lumbor::common {

enum class ColumnKind {
  Blanks,      // `width` blanks, no value
  Integer,     // Iw
  Fixed,       // Fw.d
  Exponent,    // Ew.d: 0.123E+02
  Scientific,  // 1PEw.d: 1.230E+01
};

struct Column {
  ColumnKind kind = ColumnKind::Blanks;
  int width = 0;
  int decimals = 0;
};

constexpr Column blanks(int width) { return {ColumnKind::Blanks, width, 0}; }
constexpr Column integer(int width) { return {ColumnKind::Integer, width, 0}; }
constexpr Column fixed(int width, int decimals) { return {ColumnKind::Fixed, width, decimals}; }
constexpr Column exponent(int width, int decimals) {
  return {ColumnKind::Exponent, width, decimals};
}
constexpr Column scientific(int width, int decimals) {
  return {ColumnKind::Scientific, width, decimals};
}

// Writes the columns of `layout` onto the current line, taking one value for
// every column but blanks (an integer column writes its value as an integer),
// and leaves the line open. A value count that does not match the layout is a
// programming error (std::invalid_argument).
inline void write_columns(ReportWriter& report, std::span<const Column> layout,
                          std::span<const double> values) {
  std::size_t needed = 0;
  for (const Column& c : layout) needed += c.kind == ColumnKind::Blanks ? 0 : 1;
  if (needed != values.size()) throw std::invalid_argument("row values do not match its columns");
  const double* v = values.data();
  for (const Column& c : layout) {
    switch (c.kind) {
      case ColumnKind::Blanks:
        report.blanks(c.width);
        break;
      case ColumnKind::Integer:
        report.integer(c.width, static_cast<long long>(*v++));
        break;
      case ColumnKind::Fixed:
        report.fixed(c.width, c.decimals, *v++);
        break;
      case ColumnKind::Exponent:
        report.exponent(c.width, c.decimals, *v++);
        break;
      case ColumnKind::Scientific:
        report.scientific(c.width, c.decimals, *v++);
        break;
    }
  }
}

inline void write_columns(ReportWriter& report, std::span<const Column> layout,
                          std::initializer_list<double> values) {
  write_columns(report, layout, std::span<const double>(values.begin(), values.size()));
}

// A whole row: the columns, then the end of the line.
inline void write_row(ReportWriter& report, std::span<const Column> layout,
                      std::span<const double> values) {
  write_columns(report, layout, values);
  report.end_line();
}
inline void write_row(ReportWriter& report, std::span<const Column> layout,
                      std::initializer_list<double> values) {
  write_row(report, layout, std::span<const double>(values.begin(), values.size()));
}

}  // namespace lumbor::common
