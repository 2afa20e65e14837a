#include "soil/rock.h"

#include <cstddef>

#include "soil/family.h"

namespace lumbor::soil {

RockCurve rock_points(double c, double b) {
  RockCurve out;
  out.Es = 2000.0 * c;
  out.y1 = 0.0004 * b;
  out.p1 = out.Es * out.y1;
  out.yu = (b * c - out.p1) / (100.0 * c) + out.y1;
  for (std::size_t j = 0; j < out.y.size(); ++j) {
    // j/15 is exactly 1 at the 16th point, which so lies exactly at yu.
    const double y = out.yu * (static_cast<double>(j) / 15.0);
    out.y[j] = y;
    if (y < out.y1) {
      out.p[j] = out.Es * y;
    } else if (y < out.yu) {
      out.p[j] = out.p1 + 100.0 * c * (y - out.y1);
    } else {
      // The strong-rock criterion holds its resistance beyond the second segment.
      out.p[j] = b * c;
    }
  }
  return out;
}

}  // namespace lumbor::soil

namespace lumbor::soil {

SideCurve rock_curve(const CurveRequest& request, CurveState& state) {
  const bool excavation = request.side == Side::Excavation;
  if (excavation) {
    const double qu = strength_at(*request.profiles, request.D);
    // Without strength the curve has neither modulus nor resistance.
    if (qu < 1e-10) throw ProfileExceeded{ProfileLimit::RockStrength, request.D};
    state.c = qu / 2.0;
  }
  const RockCurve curve = rock_points(state.c, request.b);
  SideCurve out;
  out.y = curve.y;
  out.p = curve.p;
  out.properties = RockProperties{excavation, request.properties_depth(), request.b, state.c};
  return out;
}

}  // namespace lumbor::soil
