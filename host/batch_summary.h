#pragma once
// The summary of a batch of runs: one row per problem, with the same columns
// for the CSV file of `lumbor batch` and for hosts that hand the rows on as
// data. Quantities are in the units of the problem's own report: the column
// name gives the English unit, then the SI one, and the `units` column says
// which of the two a row uses.
#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/guarded_run.h"

namespace lumbor::host {

inline constexpr std::array<std::string_view, 21> kSummaryColumns = {
    "file",
    "problem",
    "kind",
    "title",
    "run_end",
    "outcome",
    "message",
    "units",
    "max_deflection [in|m]",
    "max_deflection_depth [ft|m]",
    "max_moment [lb-in|kN-m]",
    "max_moment_depth [ft|m]",
    "max_shear [lb|kN]",
    "max_shear_depth [ft|m]",
    "tie_back_depths [ft|m]",
    "tie_back_forces [lb|kN]",
    "max_deflection_display [in|mm]",
    "max_moment_display [kip-ft/ft|kN·m/m]",
    "max_shear_display [kip/ft|kN/m]",
    "tie_back_forces_display [kip|kN]",
    "tie_back_horizontal_display [kip/ft|kN/m]",
};

// An empty cell, a whole number, a real or a text.
using SummaryCell = std::variant<std::monostate, long long, double, std::string>;
using SummaryRow = std::array<SummaryCell, kSummaryColumns.size()>;

// The rows of one run of the input `file`: one per problem begun. A run that
// ended before its first problem gives one row with its end and message.
//
// `run_end` and `outcome` take the names of the JSON document; `message` is
// the problem's error or stop as the report tells it (for the last row, what
// ended the run when no problem tells it); the largest deflection, moment and
// shear are the signed values of largest magnitude, with their depths, when
// the problem has a valid solution; the tie backs' depths and axial forces per
// tie back are listed in input order, separated by semicolons. The columns
// named "display" repeat the extremes and the tie-back forces as a person reads
// them: fixed-point, moments and forces per foot or metre of wall, the
// horizontal tie-back force per foot or metre of wall; they are empty where the
// problem's wall width is not positive (no value per length of wall exists).
std::vector<SummaryRow> summary_rows(const engine::RunOutcome& outcome, const std::string& file);

// The last row of the summary of a batch that was interrupted: its `run_end`
// is "interrupted" and its `message` says how many inputs did not run.
SummaryRow interrupted_row(const std::string& message);

// The row of an input a resumed batch did not run again: its `run_end` is
// "skipped" and its `message` says why.
SummaryRow skipped_row(const std::string& file, const std::string& message);

// A line of the CSV file, ended by a line feed: the header of the columns, or a
// row. A text holding a comma, a quote or a line end is quoted; a text that
// begins with "=", "+", "-", "@", a tab or a carriage return (which a
// spreadsheet would take for a formula) is quoted behind an apostrophe, unless
// it is a list of numbers; reals are written in the shortest form that reads
// back to the same double.
std::string summary_csv_header();
std::string summary_csv_line(const SummaryRow& row);

}  // namespace lumbor::host
