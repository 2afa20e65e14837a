/*
 * Reads the two control records and the specified deflections and slopes that open a problem,
 * echoing each into the report. Each reader echoes before it validates, so the report shows the
 * values an input error refers to. Recorded line numbers let later messages point back at a
 * record. A negative count or MAXIT throws EndOfRun, and a bad value throws an input error with
 * its line.
 */
#include "input/control.h"

#include <cstdio>
#include <string>
#include <utility>

#include "common/errors.h"
#include "common/format.h"
#include "common/limits.h"

namespace lumbor::input {
namespace {

void labelled(common::ReportWriter& report, std::string label) {
  // resize pads the label to 51 columns (or cuts it), so after six blanks and "= " every value
  // starts in the same column.
  label.resize(51, ' ');
  report.blanks(6).text(label).text("= ");
}

// The smallest increment whose fourth power double precision still holds as a
// normal number.
constexpr double kSmallestIncrement = 1.0e-75;

// A real value in a message: 1.000E+300.
std::string shown(double v) {
  char text[32];
  // "%.3E" gives, for example, 1.0e300 as "1.000E+300". The value is used in messages only, where
  // fixed columns would overflow.
  std::snprintf(text, sizeof text, "%.3E", v);
  return text;
}

}  // namespace

// The order of the twelve integers is the record's order; each goes straight into its Control
// field.
void read_control_record_1(common::FreeReader& reader, common::Control& c) {
  reader.read(c.IUNIT, c.NSDS, c.NWSEC, c.NCSEC, c.NPYMOD, c.KEP, c.KPYOP, c.NPYU, c.NSTAGE,
              c.NNLEI, c.NTIE, c.KHINGE);
  // Kept so count_place can name the line in messages about tables that these counts size.
  c.record_1_line = reader.line_number();
}

std::string count_place(const char* name, const common::Control& c) {
  return " (" + std::string(name) + " OF CONTROL RECORD 1" + common::at_line(c.record_1_line) +
         ")";
}

void echo_control_record_1(common::ReportWriter& report, const common::Control& c) {
  report.empty_lines(2);
  report.banner("*        PROGRAM CONTROL PARAMETERS              *");
  report.empty_lines(1);
  // KEP and KPYOP are shown as 0 or 1 flags: KEP of 2 or more and KPYOP equal to 2 show as 1.
  const std::pair<const char*, int> rows[] = {
      {"NO OF POINTS FOR SPECIFIED DEFLECTIONS AND SLOPES", c.NSDS},
      {"NO OF WALL SECTIONS", c.NWSEC},
      {"NO OF CROSS SECTIONS", c.NCSEC},
      {"GENERATE EARTH PRESSURE INTERNALLY", c.KEP >= 2 ? 1 : 0},
      {"GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY", c.KPYOP == 2 ? 1 : 0},
      {"NO OF P-Y MODIFICATION FACTORS FOR GEN. P-Y CURVES", c.NPYMOD},
      {"NO OF USER-SPECIFIED SOIL RESISTANCE (P-Y) CURVES", c.NPYU},
      {"NO OF TIE BACKS", c.NTIE},
  };
  for (const auto& [label, value] : rows) {
    labelled(report, label);
    // A count beyond two digits is written in full rather than as asterisks.
    report.integer_in_full(2, value).end_line();
  }
  // With tie-backs and KHINGE other than 1, nothing at all follows the counts.
  if (c.NTIE <= 0) {
    report.empty_lines(1);
  } else if (c.KHINGE == 1) {
    report.line("      CONSIDER ZERO MOMENT (AASHTO HINGE MODEL) IN WALL");
    report.line("      AT TIE BACK LOCATIONS EXCEPT TOP ONE");
    report.empty_lines(1);
  }
}

void read_control_record_2(common::FreeReader& reader, common::ReportWriter& report,
                           common::Control& c, const common::UnitSystem& units) {
  // The record has ten values; the last two are read to keep the reader's position and are then
  // dropped.
  int unused9 = 0, unused10 = 0;
  reader.read(c.NINC, c.HINC, c.DEFMAX, c.DEFTOL, c.XEXC, c.WSTRIP, c.HWALL, c.MAXIT, unused9,
              unused10);
  const int record_line = reader.line_number();
  c.record_2_line = record_line;
  report.empty_lines(1);
  labelled(report, "HEIGHT OF WALL");
  report.fixed(10, 3, units.shown_depth(c.HWALL)).text(units.depth).end_line();
  labelled(report, "NUMBER OF INCREMENTS");
  report.integer(10, c.NINC).end_line();
  labelled(report, "INCREMENT LENGTH");
  report.fixed(10, 3, c.HINC).text(units.length).end_line();
  // Ends the run after the height block is echoed, before the iteration block and before any
  // check.
  if (c.MAXIT < 0) throw common::EndOfRun{};
  if (c.MAXIT > 0) {
    labelled(report, "MAXIMUM ALLOWABLE DEFLECTION");
    report.fixed(10, 3, c.DEFMAX).text(units.length).end_line();
    labelled(report, "DEFLECTION CLOSURE TOLERANCE");
    report.scientific(10, 3, c.DEFTOL).text(units.length).end_line();
    labelled(report, "MAXIMUM NUMBER OF ITERATIONS");
    report.integer(10, c.MAXIT).end_line();
  }
  if (c.NINC < 1 || c.NINC > common::kMaxIncrements) {
    throw common::input_error("ERROR -- NUMBER OF INCREMENTS ", c.NINC, " IS OUTSIDE 1 TO ",
                              common::kMaxIncrements)
        .at(record_line)
        .with_detail(
            "FINER GRIDS LOSE THE ACCURACY OF THE SOLUTION IN DOUBLE PRECISION; USE A LONGER "
            "INCREMENT");
  }
  // Written as a negated comparison so a NaN increment is refused too.
  if (!(c.HINC > 0.0)) {
    throw common::input_error("ERROR -- INCREMENT LENGTH MUST BE ABOVE ZERO").at(record_line);
  }
  // The difference equations hold the increment to the fourth power.
  if (c.HINC < kSmallestIncrement) {
    // The limit exists because (1.0e-75)^4 = 1.0e-300, still above the smallest normal double. Any
    // shorter increment would leave the fourth power underflowing.
    throw common::input_error("ERROR -- INCREMENT LENGTH ", shown(c.HINC), " IS BELOW ",
                              shown(kSmallestIncrement), ", THE SMALLEST THE SOLUTION CAN USE")
        .at(record_line);
  }
  // Values the echo above could not print are not taken either.
  const std::pair<const char*, double> printed[] = {
      {"HEIGHT OF WALL", units.shown_depth(c.HWALL)},
      {"INCREMENT LENGTH", c.HINC},
      {"MAXIMUM ALLOWABLE DEFLECTION", c.MAXIT > 0 ? c.DEFMAX : 0.0}};
  for (const auto& [label, value] : printed) {
    // format_fixed fills its ten columns with asterisks when a value overflows, so 1000000.0,
    // which needs eleven, is refused. DEFMAX is checked only when MAXIT is positive, since only
    // then is it echoed.
    if (common::format_fixed(10, 3, value).find('*') != std::string::npos) {
      throw common::input_error("ERROR -- ", label, " ", shown(value),
                                " DOES NOT FIT THE TEN COLUMNS OF ITS ECHO")
          .at(record_line)
          .with_detail("THE ECHO SHOWS -99999.999 TO 999999.999");
    }
  }
  if (c.MAXIT > common::kMaxIterations) {
    throw common::input_error("ERROR -- MAXIMUM NUMBER OF ITERATIONS ", c.MAXIT, " IS ABOVE ",
                              common::kMaxIterations)
        .at(record_line)
        .with_detail("THE RESULTS REPORT PRINTS THE NUMBER OF ITERATIONS IN THREE COLUMNS");
  }
  // A negative tolerance can never be met: every problem would run to its limit.
  if (c.MAXIT > 0 && c.DEFTOL < 0.0) {
    throw common::input_error("ERROR -- DEFLECTION CLOSURE TOLERANCE MUST NOT BE NEGATIVE")
        .at(record_line);
  }
}

void read_specified_deflections(common::FreeReader& reader, common::ReportWriter& report,
                                common::Control& c, const common::UnitSystem& units) {
  c.points.clear();
  // A negative count ends the run before any echo; zero prints a blank line and a line of 20
  // spaces.
  if (c.NSDS < 0) throw common::EndOfRun{};
  if (c.NSDS == 0) {
    report.empty_lines(1);
    report.line(std::string(20, ' '));
    return;
  }
  report.empty_lines(2);
  report.banner("*        SPECIFIED DEFLECTIONS AND SLOPES        *");
  report.empty_lines(1);
  report.line("          STA      CASE       DEFLECTION        SLOPE");
  report.blanks(33).text(units.length_short).blanks(14).text("RAD").end_line();
  // The banner and column headings are written before the count is checked, so the storage message
  // follows them in the report.
  if (c.NSDS > common::kMaxSpecifiedPoints) {
    throw common::too_much_data("SPECIFIED DEFLECTIONS AND SLOPES", c.NSDS,
                                common::kMaxSpecifiedPoints, count_place("NSDS", c));
  }

  for (int k = 0; k < c.NSDS; ++k) {
    common::SpecifiedPoint p;
    reader.read(p.KASE, p.ISTA, p.DEFL, p.SLOPE);
    c.points.push_back(p);
    // Stations may repeat but not decrease, and the first must be at least -1. So 3, 3, 5 is
    // accepted, while 5 followed by 4 is refused.
    const int lowest = k == 0 ? -1 : c.points[static_cast<std::size_t>(k - 1)].ISTA;
    if (p.ISTA < lowest) {
      throw common::stations_not_in_order(
          "SPECIFIED POINT " + std::to_string(k + 1) + " AT STATION " + std::to_string(p.ISTA) +
          (k == 0 ? std::string(" IS ABOVE STATION -1")
                  : " FOLLOWS STATION " + std::to_string(lowest)) +
          common::at_line(reader.line_number()));
    }
    report.blanks(10).integer_in_full(3, p.ISTA).blanks(7).integer_in_full(2, p.KASE);
    // KASE of 1 or less is a deflection, 2 a slope, and any other value both; the missing one is
    // echoed as NONE.
    if (p.KASE <= 1) {
      report.blanks(8).exponent(10, 3, p.DEFL).blanks(9).text("NONE");
    } else if (p.KASE == 2) {
      report.blanks(11).text("NONE").blanks(8).exponent(10, 3, p.SLOPE);
    } else {
      report.blanks(3).blanks(5).exponent(10, 3, p.DEFL).blanks(5).exponent(10, 3, p.SLOPE);
    }
    report.end_line();
  }
}

}  // namespace lumbor::input
