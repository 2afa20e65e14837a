#include "soil/weak_rock.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumbor::soil {
namespace {

// Multiples of yrm at which the points lie; the curve has no point at y = 0.
constexpr std::array<double, 17> kMultiples = {0.0005, 0.001, 0.003, 0.006, 0.009, 0.02,
                                               0.04,   0.06,  0.08,  0.1,   0.25,  0.5,
                                               0.75,   1.0,   4.0,   8.0,   12.0};

}  // namespace

WeakRockCurve weak_rock_curve(const WeakRockSide& s) {
  WeakRockCurve out;
  out.alpha_r = 1.0 - s.RQD / 150.0;
  if (s.xr <= 3.0 * s.b) {
    out.pur = out.alpha_r * s.qa * (s.b + 1.4 * s.xr);
    out.Mir = (100.0 + 400.0 * s.xr / (3.0 * s.b)) * s.Eir;
  } else {
    out.pur = 5.2 * out.alpha_r * s.qa * s.b;
    out.Mir = 500.0 * s.Eir;
  }
  out.yrm = s.krm * s.b;
  out.yA = std::pow((out.pur / 2.0) / (std::pow(out.yrm, 0.25) * out.Mir), 4.0 / 3.0);
  for (std::size_t i = 0; i < kMultiples.size(); ++i) {
    const double y = kMultiples[i] * out.yrm;
    out.y[i] = y;
    out.p[i] = y >= out.yA ? std::min(out.pur / 2.0 * std::pow(y / out.yrm, 0.25), out.pur)
                           : out.Mir * y;
  }
  return out;
}

}  // namespace lumbor::soil
