#include "host/batch_summary.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <system_error>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/display_units.h"
#include "common/units.h"
#include "engine/results_fields.h"
#include "host/results_json.h"

namespace lumbor::host {
namespace {

std::string trimmed(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string real_text(double v) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// The first error or stop the problem tells.
std::optional<std::string> ending_message(const engine::ProblemRecord& p) {
  for (const engine::ResultMessage& m : p.messages) {
    if (m.kind != engine::ResultMessage::Kind::Warning) return m.text;
  }
  return std::nullopt;
}

bool ended_normally(engine::RunEnd end) {
  return end == engine::RunEnd::Finished || end == engine::RunEnd::NegativeCount;
}

// Column positions, by name, so that a row is filled by what it holds.
consteval std::size_t column(std::string_view name) {
  for (std::size_t i = 0; i < kSummaryColumns.size(); ++i) {
    if (kSummaryColumns[i] == name) return i;
  }
  throw "no such summary column";  // a misspelt name fails to compile
}

// The position of a column whose name is made from the results' description.
std::size_t column_named(const std::string& name) {
  for (std::size_t i = 0; i < kSummaryColumns.size(); ++i) {
    if (kSummaryColumns[i] == name) return i;
  }
  throw std::logic_error("no summary column " + name);
}

// A column's units as its name gives them, "[in|m]": the English one, then
// the SI one.
std::string both_units(std::string_view english, std::string_view si) {
  std::string units(1, '[');
  units.append(english).append(1, '|').append(si).append(1, ']');
  return units;
}
std::string both_units(common::Quantity quantity) {
  return both_units(common::UnitSystem::of(1).label(quantity),
                    common::UnitSystem::of(2).label(quantity));
}
std::string both_units(common::Shown shown) {
  return both_units(common::DisplayUnits::of(1, 1.0).unit(shown),
                    common::DisplayUnits::of(2, 1.0).unit(shown));
}

// The columns of the largest value of a station column: "max_NAME [in|m]",
// its depth and its display value.
struct ExtremeColumns {
  const engine::ExtremeColumn* extreme;
  std::size_t value, depth, display;
};

std::vector<ExtremeColumns> extreme_summary_columns() {
  std::vector<ExtremeColumns> out;
  for (const engine::ExtremeColumn& e : engine::extreme_columns()) {
    std::string max("max_");
    max.append(e.name);
    out.push_back({&e, column_named(max + " " + both_units(e.quantity)),
                   column_named(max + "_depth " + both_units(common::Quantity::Depth)),
                   column_named(max + "_display " + both_units(e.shown))});
  }
  return out;
}

void put_extreme(SummaryRow& row, const engine::ProblemRecord& p, const ExtremeColumns& c) {
  const std::optional<engine::Extreme> e = engine::largest(p.stations, c.extreme->column);
  if (!e || !std::isfinite(e->value)) return;
  row[c.value] = e->value;
  row[c.depth] = shown_depth(p.IUNIT, e->X);
  const common::DisplayUnits d = common::DisplayUnits::of(p.IUNIT, p.WSTRIP);
  if (d.per_wall_length()) row[c.display] = d.text(c.extreme->shown, e->value);
}

}  // namespace

std::vector<SummaryRow> summary_rows(const engine::RunOutcome& outcome, const std::string& file) {
  std::vector<SummaryRow> rows;
  const std::string end = run_end_name(outcome.end);
  const std::vector<ExtremeColumns> extremes = extreme_summary_columns();
  for (const engine::ProblemRecord& p : outcome.record.problems) {
    SummaryRow& row = rows.emplace_back();
    row[column("file")] = file;
    row[column("problem")] = static_cast<long long>(p.number);
    row[column("kind")] = kind_name(p.kind);
    row[column("title")] = trimmed(p.title);
    row[column("run_end")] = end;
    if (p.solved) row[column("outcome")] = outcome_name(p.outcome);
    if (std::optional<std::string> message = ending_message(p)) {
      row[column("message")] = std::move(*message);
    }
    row[column("units")] = unit_names(p.IUNIT).system;
    if (!p.valid()) continue;
    for (const ExtremeColumns& c : extremes) put_extreme(row, p, c);
    if (!p.tie_backs.empty()) {
      const common::DisplayUnits d = common::DisplayUnits::of(p.IUNIT, p.WSTRIP);
      std::string depths, forces, shown_forces, shown_horizontal;
      for (const common::TieBackResult& tb : p.tie_backs) {
        if (!depths.empty()) {
          depths += ';';
          forces += ';';
          shown_forces += ';';
          shown_horizontal += ';';
        }
        depths += real_text(tb.depth);
        forces += real_text(tb.Fa);
        shown_forces += d.text(common::Shown::TieBackForce, tb.Fa);
        shown_horizontal += d.text(common::Shown::Force, tb.H);
      }
      row[column("tie_back_depths [ft|m]")] = depths;
      row[column("tie_back_forces [lb|kN]")] = forces;
      row[column("tie_back_forces_display [kip|kN]")] = shown_forces;
      if (d.per_wall_length()) {
        row[column("tie_back_horizontal_display [kip/ft|kN/m]")] = shown_horizontal;
      }
    }
  }
  if (rows.empty()) {
    SummaryRow& row = rows.emplace_back();
    row[column("file")] = file;
    row[column("run_end")] = end;
  }
  // What ended the run, where no problem has told it (a file that could not be
  // written, a failure the run did not expect).
  SummaryCell& last_message = rows.back()[column("message")];
  if (!ended_normally(outcome.end) && std::holds_alternative<std::monostate>(last_message) &&
      !outcome.text.empty()) {
    last_message = outcome.end == engine::RunEnd::Stopped ? "STOP " + outcome.text : outcome.text;
  }
  return rows;
}

namespace {

// A list of reals written by real_text, separated by semicolons (the tie
// backs' depths and forces): numbers, which a spreadsheet must read as such.
bool is_number_list(std::string_view text) {
  if (text.empty()) return false;
  for (;;) {
    const std::size_t end = std::min(text.find(';'), text.size());
    double ignored = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + end, ignored);
    if (ec != std::errc() || ptr != text.data() + end) return false;
    if (end == text.size()) return true;
    text.remove_prefix(end + 1);
  }
}

void append_text(std::string& line, std::string_view text) {
  // A spreadsheet takes a cell that begins so for a formula: a title such as
  // "=HYPERLINK(...)" stays text behind an apostrophe.
  const bool formula_like = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) !=
                                                 std::string_view::npos &&
                            !is_number_list(text);
  if (!formula_like && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += text;
    return;
  }
  line += '"';
  if (formula_like) line += '\'';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace

SummaryRow interrupted_row(const std::string& message) {
  SummaryRow row;
  row[column("run_end")] = std::string("interrupted");
  row[column("message")] = message;
  return row;
}

SummaryRow skipped_row(const std::string& file, const std::string& message) {
  SummaryRow row;
  row[column("file")] = file;
  row[column("run_end")] = std::string("skipped");
  row[column("message")] = message;
  return row;
}

std::string summary_csv_header() {
  std::string line;
  for (std::string_view name : kSummaryColumns) {
    if (!line.empty()) line += ',';
    append_text(line, name);
  }
  return line + "\n";
}

std::string summary_csv_line(const SummaryRow& row) {
  std::string line;
  bool first = true;
  for (const SummaryCell& cell : row) {
    if (!first) line += ',';
    first = false;
    if (const long long* i = std::get_if<long long>(&cell)) {
      line += std::to_string(*i);
    } else if (const double* v = std::get_if<double>(&cell)) {
      line += real_text(*v);
    } else if (const std::string* text = std::get_if<std::string>(&cell)) {
      append_text(line, *text);
    }
  }
  return line + "\n";
}

}  // namespace lumbor::host
