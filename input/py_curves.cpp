#include "input/py_curves.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/limits.h"
#include "common/range_row.h"
#include "input/control.h"

namespace lumbor::input {
namespace {

// The header values keep what the last header read left in them, as the
// multipliers do, so that an empty field repeats the curve before.
struct CurveHeader {
  int IPYSTA = 0;
  int NPYPT = 0;
};

std::string curve_name(int index, int station) {
  return "P-Y CURVE " + std::to_string(index) + " AT STATION " + std::to_string(station);
}

void write_heading(common::ReportWriter& report) {
  report.empty_lines(2);
  report.banner("*     INPUTTED  SOIL RESISTANCE (P-Y) CURVES     *");
  report.empty_lines(1);
}

// Reads a header and checks its point count against the curve table and its
// station against the wall: a curve elsewhere would be dropped without a word.
// Returns the input line of the header.
int read_header(common::FreeReader& reader, const common::Control& control,
                common::Curves& curves, int index, CurveHeader& header) {
  reader.read(header.IPYSTA, header.NPYPT, curves.PMULT, curves.YMULT);
  const int line = reader.line_number();
  const std::string where = common::at_line(line);
  if (header.NPYPT > common::kMaxCurvePoints) {
    throw common::too_much_data("POINTS OF " + curve_name(index, header.IPYSTA), header.NPYPT,
                                common::kMaxCurvePoints, where);
  }
  if (header.NPYPT < 2) {
    throw common::input_error("ERROR -- ", curve_name(index, header.IPYSTA), " HAS ", header.NPYPT,
                              " POINTS: AT LEAST 2 ARE NEEDED", where);
  }
  if (control.NWSEC <= 0) {
    throw common::input_error("ERROR -- ", curve_name(index, header.IPYSTA),
                              " ACTS ON A WALL WITHOUT WALL SECTIONS", where);
  }
  if (header.IPYSTA < -1 || header.IPYSTA > control.NINC + 1) {
    throw common::input_error("ERROR -- ", curve_name(index, header.IPYSTA),
                              " LIES OUTSIDE THE WALL, STATIONS -1 TO ", control.NINC + 1, where);
  }
  return line;
}

// The row shows FROM and TO for a curve standing alone, FROM only for the
// curve that opens a chain and TO only for the curve after a continued one.
void write_curve_row(common::ReportWriter& report, int previous, int contd, int station,
                     const common::Curves& curves, int points) {
  report.line("     FROM TO CONTD      P-MULTIPLIER  Y-MULTIPLIER      POINTS     ");
  const common::RowCase row = common::row_case(previous, contd);
  if (row == common::RowCase::kStandalone) {
    report.blanks(5).integer(4, station).integer(4, station).integer(3, contd).blanks(5);
    report.exponent(14, 3, curves.PMULT).exponent(14, 3, curves.YMULT).blanks(8).integer(4, points);
  } else {
    if (row == common::RowCase::kChainStart) {
      report.blanks(5).integer(4, station).blanks(4);
    } else {
      report.blanks(9).integer(4, station);
    }
    report.integer(3, contd).blanks(5);
    report.scientific(14, 3, curves.PMULT)
        .scientific(14, 3, curves.YMULT)
        .blanks(10)
        .integer(3, points);
  }
  report.end_line();
}

void write_points_heading(common::ReportWriter& report, const common::UnitSystem& units) {
  report.empty_lines(1);
  report.blanks(18).text("    Y    ").blanks(12).text("   P    ").end_line();
  report.blanks(20)
      .text(units.length)
      .blanks(16)
      .text(common::per(units.force, units.length_short));
  report.end_line();
  report.blanks(18).text("---------").blanks(12).text("--------").end_line();
}

// Reads the points of one curve, each echoed as read, multiplied by the
// curve's multipliers; writes a plot-data line per point when `plot` is given.
void read_points(common::FreeReader& reader, common::ReportWriter& report, std::ostream* plot,
                 const common::Curves& curves, int index, const CurveHeader& header, double HINC,
                 std::vector<double>& y, std::vector<double>& p) {
  // The points go straight into their places: the count is known.
  const auto count = static_cast<std::size_t>(header.NPYPT);
  y.assign(count, 0.0);
  p.assign(count, 0.0);
  // The echo's rows and the plot-data lines of the points reach their files
  // in blocks: nothing else writes to either while a curve's points are read.
  const common::ReportWriter::HeldLines held_echo(report);
  std::optional<common::ReportWriter> plot_lines;
  if (plot) plot_lines.emplace(*plot);
  std::optional<common::ReportWriter::HeldLines> held_plot;
  if (plot_lines) held_plot.emplace(*plot_lines);
  for (int k = 0; k < header.NPYPT; ++k) {
    double YPT = 0.0, PPT = 0.0;
    reader.read(YPT, PPT);
    const double yk = YPT * curves.YMULT;
    const double pk = PPT * curves.PMULT;
    // A point and its multipliers (and the reaction per station) must stay
    // within double precision, or the solution works on no numbers at all. A
    // P beyond it makes the reaction per station infinite or not a number too.
    if (!std::isfinite(yk) || !std::isfinite(pk * HINC)) {
      throw common::input_error("ERROR -- ", curve_name(index, header.IPYSTA), ": POINT ", k + 1,
                                " TIMES ITS MULTIPLIERS IS BEYOND DOUBLE PRECISION")
          .at(reader.line_number());
    }
    if (plot_lines) plot_lines->free_real(yk).free_real(pk).end_line();
    // Y and P, each with one digit before the point; the thousands of rows of
    // a large problem are written field by field, without a row layout to walk.
    report.blanks(17).scientific(10, 3, yk).blanks(10).scientific(10, 3, pk).end_line();
    // The iteration finds the segment of a deflection by walking up the curve.
    const auto at = static_cast<std::size_t>(k);
    if (at > 0 && yk < y[at - 1]) {
      throw common::input_error("ERROR -- ", curve_name(index, header.IPYSTA),
                                ": DEFLECTIONS MUST NOT DECREASE")
          .at(reader.line_number());
    }
    y[at] = yk;
    p[at] = pk;
  }
}

// User curves that are the problem's only curves: echoed, written to the
// plot-data file and stored in the curve table.
void read_user_curves_only(common::FreeReader& reader, common::ReportWriter& report,
                           std::ostream& plot, const common::Control& control,
                           const common::UnitSystem& units, common::Curves& curves) {
  write_heading(report);
  // The heading admits 400 curves; the curve table holds 200.
  if (control.NPYU > common::kMaxCurvesOnRead || control.NPYU > common::kMaxCurves) {
    throw common::too_much_data("USER P-Y CURVES", control.NPYU,
                                std::min(common::kMaxCurvesOnRead, common::kMaxCurves),
                                count_place("NPYU", control));
  }
  common::FreeLine(plot).integer(control.IUNIT).integer(control.NPYU).end();
  curves.table.clear();
  // The table takes its room once: grown curve by curve it would be copied
  // into new memory seven times.
  curves.table.reserve(static_cast<std::size_t>(control.NPYU));
  CurveHeader header;
  std::vector<double> y, p;
  int previous = 0;
  for (int i = 1; i <= control.NPYU; ++i) {
    const int line = read_header(reader, control, curves, i, header);
    common::FreeLine(plot).integer(header.IPYSTA).integer(header.NPYPT).end();
    const int contd = continuation_flag(header.IPYSTA, control.HINC, control.XEXC);
    report.empty_lines(2);
    write_curve_row(report, previous, contd, header.IPYSTA, curves, header.NPYPT);
    previous = contd;
    write_points_heading(report, units);
    read_points(reader, report, &plot, curves, i, header, control.HINC, y, p);

    common::PyCurve curve;
    curve.FROM = curve.TO = header.IPYSTA;
    curve.CONTD = contd;
    curve.n = header.NPYPT;
    curve.line = line;
    for (std::size_t k = 0; k < y.size(); ++k) {
      curve.y[k] = y[k];
      curve.p[k] = p[k] * control.HINC;
    }
    curves.table.push_back(curve);
  }
}

// User curves read before a generation: echoed and kept for the p-y curve
// file, through which they reach the solution.
void read_user_curves_for_generation(common::FreeReader& reader, common::ReportWriter& report,
                                     const common::Control& control,
                                     const common::UnitSystem& units, common::Curves& curves) {
  write_heading(report);
  if (control.NPYU > common::kMaxCurves) {
    throw common::too_much_data("USER P-Y CURVES", control.NPYU, common::kMaxCurves,
                                count_place("NPYU", control));
  }
  curves.user_for_generation.clear();
  CurveHeader header;
  for (int i = 1; i <= control.NPYU; ++i) {
    read_header(reader, control, curves, i, header);
    // The row shows the flag the depth test gives, as for curves used alone.
    const int contd = continuation_flag(header.IPYSTA, control.HINC, control.XEXC);
    report.empty_lines(2);
    write_curve_row(report, 1, contd, header.IPYSTA, curves, header.NPYPT);
    write_points_heading(report, units);
    common::UserCurve curve;
    curve.station = header.IPYSTA;
    read_points(reader, report, nullptr, curves, i, header, control.HINC, curve.y, curve.p);
    curves.user_for_generation.push_back(std::move(curve));
  }
}

}  // namespace

CurveReading curve_reading(int KPYOP, int NPYU, int KEP) {
  const PyCurveOption option = py_curve_option(KPYOP);
  if (option == PyCurveOption::Generated) {
    if (NPYU < 0) return CurveReading::None;
    if (NPYU == 0 || KEP == 4) return CurveReading::GenerationOnly;
    return CurveReading::UserBeforeGeneration;
  }
  if (option == PyCurveOption::User && NPYU > 0) return CurveReading::UserOnly;
  return CurveReading::None;
}

int continuation_flag(int station, double HINC, double XEXC) {
  return station * HINC >= XEXC ? 1 : 0;
}

CurveReading read_py_curves(common::FreeReader& reader, common::ReportWriter& report,
                            std::ostream& plot, const common::Control& control,
                            const common::UnitSystem& units, common::Curves& curves) {
  const CurveReading reading = curve_reading(control.KPYOP, control.NPYU, control.KEP);
  switch (reading) {
    case CurveReading::UserOnly:
      read_user_curves_only(reader, report, plot, control, units, curves);
      break;
    case CurveReading::UserBeforeGeneration:
      read_user_curves_for_generation(reader, report, control, units, curves);
      break;
    case CurveReading::GenerationOnly:
      break;
    case CurveReading::None:
      if (control.KPYOP == 0 && control.NPYU == 0) {
        common::FreeLine(plot).integer(control.IUNIT).integer(0).end();
      }
      break;
  }
  return reading;
}

}  // namespace lumbor::input
