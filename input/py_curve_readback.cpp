#include "input/py_curve_readback.h"

#include <cmath>
#include <string>

#include "common/errors.h"
#include "common/format.h"
#include "common/text_streams.h"

namespace lumbor::input {

common::PyCurve assemble_generated_curve(const GeneratedPoints& points, int station) {
  common::PyCurve curve;
  curve.FROM = curve.TO = station;
  curve.CONTD = 1;
  curve.n = kAssembledPoints;
  constexpr std::size_t side = kGeneratedPoints / 2;  // 17
  // Points 1 to 17: the backfill side from its far end (point 34) to its
  // origin (point 18), mirrored.
  for (std::size_t k = 0; k < side; ++k) {
    curve.y[k] = 0.0 - points.y[kGeneratedPoints - 1 - k];  // the origin stays +0
    curve.p[k] = points.p[kGeneratedPoints - 1 - k];
  }
  // Points 18 to 33: the excavation side without its origin, reaction negated.
  for (std::size_t k = 1; k < side; ++k) {
    curve.y[side - 1 + k] = points.y[k];
    curve.p[side - 1 + k] = -points.p[k];
  }
  return curve;
}

void check_curve_read_back(const common::PyCurve& curve, int NINC, int line) {
  const auto refuse = [line](const std::string& what) {
    throw common::input_error("ERROR -- THE P-Y CURVE FILE HOLDS ", what).at(line);
  };
  if (curve.FROM < -3 || curve.FROM > NINC + 3) {
    refuse("A CURVE AT STATION " + std::to_string(curve.FROM) + ", OFF THE STATIONS -3 TO " +
           std::to_string(NINC + 3));
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(curve.n); ++k) {
    if (!std::isfinite(curve.p[k])) refuse("A REACTION TOO LARGE FOR THE INCREMENT LENGTH");
    if (k > 0 && curve.y[k] < curve.y[k - 1]) refuse("A CURVE WHOSE DEFLECTIONS DECREASE");
    // The solution works on each segment's slope and its value at zero
    // deflection; two points a denormal apart would make them infinite.
    if (k > 0 && curve.y[k] > curve.y[k - 1]) {
      const double slope = (curve.p[k] - curve.p[k - 1]) / (curve.y[k] - curve.y[k - 1]);
      if (!std::isfinite(slope) || !std::isfinite(curve.p[k - 1] - slope * curve.y[k - 1])) {
        refuse("A CURVE SEGMENT TOO STEEP FOR THE RANGE OF REALS");
      }
    }
  }
}

void plot_heading(std::ostream& plot, double X, int count) {
  if (common::discards(plot)) return;
  plot << ' ' << common::format_fixed(10, 2, X) << ' ' << common::format_integer(5, count) << '\n';
}

}  // namespace lumbor::input
