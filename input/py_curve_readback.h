#pragma once
// Reading back the p-y curve file into the curve table: user curves as they
// were written, generated curves assembled from their two sides into one curve
// of 33 points, every p made a force per station; the count to the console
// and the curves to the plot-data file.
#include <array>
#include <cstddef>
#include <ostream>
#include <string>

#include "common/data.h"
#include "common/errors.h"
#include "common/limits.h"
#include "common/report_writer.h"
#include "common/stations.h"

namespace lumbor::input {

inline constexpr int kGeneratedPoints = 34;  // point lines of a generated curve
inline constexpr int kAssembledPoints = 33;

// Points of a generated curve as the file holds them (index 0 = point 1):
// 1 to 17 the excavation side, 18 to 34 the backfill side, each from y = 0
// outward.
struct GeneratedPoints {
  std::array<double, kGeneratedPoints> p{}, y{};
};

// The curve the solution uses: the backfill side mirrored to negative
// deflections (its origin kept), then the excavation side with its reaction
// negated, so that y increases and the reaction opposes the deflection.
common::PyCurve assemble_generated_curve(const GeneratedPoints& points, int station);

// The plot-data heading of a curve read back: its depth in 10 columns with 2
// decimals and its point count in 5.
void plot_heading(std::ostream& plot, double X, int count);

// A curve read back is one the solution can use: on the station arrays of the
// wall of NINC increments (stations -3 to NINC + 3), its reactions per station
// within the range of reals, its deflections not decreasing, the slope of
// each segment and its value at zero deflection within the range of reals. A curve that is
// not (a damaged or overwritten file) is an input error naming the line that
// ends it.
void check_curve_read_back(const common::PyCurve& curve, int NINC, int line);

// Reads the file. `user_count` is the number of curves at its head given
// point by point (read as station and point count): the user curves, or with
// retained-soil springs (KEP = 4) the springs, which the plot data leave out. A count above the curve table ends the run with
// the storage message; a negative count ends it without a message.
template <class Reader>
void read_back_py_curves(Reader& file, common::ReportWriter& report, std::ostream& plot,
                         std::ostream& console, const common::Control& control, int user_count,
                         common::Curves& curves) {
  int N = 0;
  file.read(N);
  common::FreeLine(console).integer(N).end();
  // With retained-soil springs (KEP = 4) the curves at the head are the
  // springs of the earth pressure: they reach the solution but not the
  // host's graphs of p-y curves.
  const bool head_plotted = control.KEP != 4;
  common::FreeLine(plot)
      .integer(control.IUNIT)
      .integer(head_plotted ? N : static_cast<long long>(N) - user_count)
      .end();
  // The curve table holds 200 curves.
  if (N > common::kMaxCurves) {
    throw common::too_much_data("P-Y CURVES IN THE P-Y CURVE FILE", N, common::kMaxCurves,
                                common::at_line(file.line_number()));
  }
  if (N < 0) throw common::EndOfRun{};
  curves.table.clear();
  if (N == 0) {
    report.empty_lines(1);
    report.line(std::string(20, ' '));
    return;
  }
  for (int i = 1; i <= N; ++i) {
    common::PyCurve curve;
    curve.CONTD = 1;
    if (i <= user_count) {
      int station = 0, n = 0;
      file.read(station, n);
      if (n < 0 || n > common::kMaxCurvePoints) {
        throw common::input_error("ERROR -- THE P-Y CURVE FILE HOLDS A CURVE OF ", n, " POINTS")
            .at(file.line_number());
      }
      curve.FROM = curve.TO = station;
      curve.n = n;
      // A user curve's heading shows its depth and point count, as the
      // generated curves of this block do.
      if (head_plotted) plot_heading(plot, station * control.HINC, n);
      for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        int number = 0;
        file.read(number, curve.p[k], curve.y[k]);
        if (head_plotted) common::FreeLine(plot).real(curve.y[k]).real(curve.p[k]).end();
        curve.p[k] *= control.HINC;
      }
      check_curve_read_back(curve, control.NINC, file.line_number());
    } else {
      double X = 0.0;
      int n = 0;
      file.read(X, n);
      GeneratedPoints points;
      for (std::size_t k = 0; k < static_cast<std::size_t>(kGeneratedPoints); ++k) {
        int number = 0;
        file.read(number, points.p[k], points.y[k]);
      }
      curve = assemble_generated_curve(points, common::nearest_station(X / control.HINC));
      plot_heading(plot, X, kAssembledPoints);
      for (std::size_t k = 0; k < static_cast<std::size_t>(kAssembledPoints); ++k) {
        common::FreeLine(plot).real(curve.y[k]).real(curve.p[k]).end();
        curve.p[k] *= control.HINC;
      }
      check_curve_read_back(curve, control.NINC, file.line_number());
    }
    curves.table.push_back(curve);
  }
}

}  // namespace lumbor::input
