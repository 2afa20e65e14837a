#include "soil/weak_rock.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/errors.h"
#include "soil/family.h"

namespace lumbor::soil {
namespace {

// Multiples of yrm at which the points lie; the curve has no point at y = 0.
constexpr std::array<double, 17> kMultiples = {0.0005, 0.001, 0.003, 0.006, 0.009, 0.02,
                                               0.04,   0.06,  0.08,  0.1,   0.25,  0.5,
                                               0.75,   1.0,   4.0,   8.0,   12.0};

}  // namespace

WeakRockCurve weak_rock_points(const WeakRockSide& s) {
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
    out.p[i] =
        y >= out.yA ? std::min(out.pur / 2.0 * std::pow(y / out.yrm, 0.25), out.pur) : out.Mir * y;
  }
  return out;
}

}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {

// Depth below the top of the rock: into this layer, and through every rock
// layer directly above it.
double depth_into_rock(const Profiles& profiles, int layer, double D) {
  const auto& layers = profiles.layers;
  double xr = D - layers[static_cast<std::size_t>(layer)].top + 1e-8;
  for (int above = layer - 1; above >= 0; --above) {
    const EffectiveLayer& L = layers[static_cast<std::size_t>(above)];
    const SoilType type = soil_type(L.LTYPE);
    if (type != SoilType::Rock && type != SoilType::WeakRock) break;
    xr += L.bottom - L.top;
  }
  return xr;
}

}  // namespace

SideCurve weak_rock_curve(const CurveRequest& request, CurveState& state) {
  const Profiles& profiles = *request.profiles;
  const bool excavation = request.side == Side::Excavation;
  const EffectiveLayer& layer = profiles.layers[static_cast<std::size_t>(request.layer)];
  if (excavation) {
    const double qu = strength_at(profiles, request.D);
    if (qu < 1e-10 && !request.first_in_layer) {
      throw ProfileExceeded{ProfileLimit::RockStrength, request.D};
    }
    state.c = qu;
    state.gamma_average = average_unit_weight(profiles, request.D);
    state.E50 = E50_at(profiles, request.D);
    // The layer offers no running resistance to the layers below it.
    if (request.first_in_layer) state.running_resistance = 0.0;
  } else if (request.continuous_wall()) {
    // Behind a continuous wall the depth must lie within the soil layers.
    backfill_overburden(profiles, request.properties_depth());
  }
  if (!(state.E50 > 0.0)) {
    throw common::input_error("ERROR -- SOIL LAYER ", request.input_layer(),
                              " (WEAK ROCK) HAS NO STRAIN FACTOR KRM ABOVE 0 AT A CURVE DEPTH");
  }
  // The rock quality designation is a percentage; beyond 100 the reduced
  // strength would turn negative and the rock push the wall.
  for (const double given : {layer.at_top.sixth, layer.at_bottom.sixth}) {
    if (!(given >= 0.0 && given <= 100.0)) {
      throw common::input_error("ERROR -- SOIL LAYER ", request.input_layer(),
                                " (WEAK ROCK): THE RQD MUST LIE BETWEEN 0 AND 100 PERCENT");
    }
  }
  // The rock quality designation varies linearly over the layer.
  const double thickness = layer.bottom - layer.top;
  const double RQD = thickness > 0.0
                         ? layer.at_top.sixth + (request.D - layer.top) *
                                                    (layer.at_bottom.sixth - layer.at_top.sixth) /
                                                    thickness
                         : layer.at_top.sixth;

  WeakRockSide side;
  side.qa = 0.5 * (strength_at(profiles, layer.top + 1e-8) + state.c);
  side.RQD = RQD;
  side.krm = state.E50;
  side.Eir = layer.KPY;
  side.b = request.b;
  side.xr = depth_into_rock(profiles, request.layer, request.D);
  const WeakRockCurve curve = weak_rock_points(side);
  SideCurve out;
  out.y = curve.y;
  out.p = curve.p;
  const double Dp = depth_below_profile_top(request);
  out.properties =
      WeakRockProperties{Dp, request.b, state.c, layer.KPY, state.gamma_average, state.E50, RQD};
  return out;
}

}  // namespace lumbor::soil
