/*
 * Turns the soil input into depth profiles below the excavation and generates the p-y curves from
 * them. generate_curves calls effective_soil to build the profiles and five curve depths per
 * layer. assign_curves then gives each layer a range of those depths, and each layer with curves
 * runs its family once per depth and per side. A CurveState kept per layer carries values from one
 * curve to the next, and its running_resistance, summed over the layers above, becomes the target
 * of later layers. Any error ends generation: the message goes to input_error, or the
 * ProfileExceeded to stop, and the curves already made are kept.
 */
#include "soil/py_generation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/angles.h"
#include "common/errors.h"
#include "common/format.h"

namespace lumbor::soil {
namespace {

// Linear interpolation at `at`. A layer of zero or negative thickness gives its top value. For
// example, values 10 and 20 over depths 0 to 4 give, at depth 1, 10 + 10·1/4 = 12.5.
double along(double top_value, double bottom_value, double top, double bottom, double at) {
  if (bottom - top <= 0.0) return top_value;
  const double change = (bottom_value - top_value) * (at - top);
  if (std::isfinite(change)) return top_value + change / (bottom - top);
  // Values near the largest real: the share of the thickness is taken first, so
  // that the product stays within range.
  return top_value + (bottom_value - top_value) * ((at - top) / (bottom - top));
}

// Linear interpolation of the modification table at X: 1 outside the table,
// the lower row's value where two rows share a depth.
template <class Column>
double table_factor(const std::vector<common::ModificationRow>& rows, double X, Column column) {
  // Fewer than two rows, or X outside the first and last XMOD, gives the factor 1. The walk takes
  // the rows in order of rising XMOD.
  const std::size_t n = rows.size();
  if (n < 2 || X < rows.front().XMOD || X > rows.back().XMOD) return 1.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (rows[i].XMOD < X) continue;
    if (rows[i].XMOD == X) {
      std::size_t j = i;
      while (j + 1 < n && rows[j + 1].XMOD == X) ++j;
      return column(rows[j]);
    }
    // i is at least 1 here: a first row equal to X returned above, and a first row below X was
    // skipped. For rows at 0 (1.0) and 10 (0.5), X = 4 gives 1.0 − 0.5·4/10 = 0.8.
    const common::ModificationRow& above = rows[i - 1];
    return column(above) + (column(rows[i]) - column(above)) * (X - above.XMOD) /
                               (rows[i].XMOD - above.XMOD);
  }
  return 1.0;
}

// The name of the layer's soil as the report's layer lines give it, without
// their opening words: "SAND", "WEAK ROCK".
std::string type_name(const EffectiveLayer& layer) {
  // The prefix must match the opening words that soil_type_text gives for the type, since exactly
  // that many characters are cut off.
  const SoilType type = soil_type(layer.LTYPE);
  std::string name(soil_type_text(type));
  const std::string prefix = type == SoilType::Rock || type == SoilType::WeakRock
                                 ? "THE LAYER IS "
                                 : "THE SOIL IS A ";
  name = name.substr(prefix.size());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string unavailable(const EffectiveLayer& layer) {
  return "ERROR -- SOIL LAYER " + std::to_string(layer.input_layer) + " IS OF SOIL TYPE " +
         std::to_string(layer.LTYPE) + " (" + type_name(layer) +
         "): ITS P-Y CURVES ARE NOT AVAILABLE IN THIS VERSION";
}

// A side whose points or property line overflowed: a width far too small for
// the depths (soft clay, sand and silt take the depth over the width) or a
// value of the layer far beyond its formulas' scale.
std::string not_computable(const GenerationInput& input, const EffectiveLayer& layer, double X,
                           Side side) {
  // Leading blanks are taken off the unit name, and X is shown in the depth unit by dividing it by
  // internal_per_depth_unit.
  std::string unit = input.depth_unit;
  while (!unit.empty() && unit.front() == ' ') unit.erase(0, 1);
  return "ERROR -- SOIL LAYER " + std::to_string(layer.input_layer) + " (" + type_name(layer) +
         "): ITS P-Y CURVE AT X =" +
         common::format_scientific(11, 4, X / input.internal_per_depth_unit) +
         (unit.empty() ? "" : " " + unit) +
         (side == Side::Excavation ? ", EXCAVATION SIDE," : ", BACKFILL SIDE,") +
         " CANNOT BE COMPUTED IN DOUBLE PRECISION: THE WIDTH FOR SOIL RESISTANCE, WP =" +
         common::format_scientific(11, 4, input.soil->WP) +
         ", IS FAR TOO SMALL OR A VALUE OF THE LAYER FAR TOO LARGE";
}

// Scales every point in place: deflections by ym, resistances by pm.
void multiply(SideCurve& curve, double pm, double ym) {
  for (std::size_t k = 0; k < curve.y.size(); ++k) {
    curve.y[k] *= ym;
    curve.p[k] *= pm;
  }
}

}  // namespace

// XEXC, taken from HFREE, is the excavation depth that separates the depths from the top of the
// wall (X) from the depths below the excavation (D), as X = D + XEXC.
GenerationInput generation_input(const common::Soil& soil, const common::Stations& stations,
                                 const common::UnitSystem& units, bool earth_pressure_generated) {
  GenerationInput in;
  in.soil = &soil;
  in.XEXC = soil.HFREE;
  in.N = stations.N;
  in.h = stations.h;
  in.gamma_water = units.water_unit_weight;
  in.offset = units.small_depth_offset;
  in.reference_width = units.one_foot;
  in.earth_pressure_generated = earth_pressure_generated;
  in.internal_per_depth_unit = units.internal_per_depth_unit;
  in.depth_unit = units.depth_short;
  return in;
}

EffectiveSoil effective_soil(const GenerationInput& input) {
  const common::Soil& soil = *input.soil;
  EffectiveSoil out;
  Profiles& pr = out.profiles;
  pr.input_layers = soil.layers;
  pr.QUNIF = soil.QUNIF;
  pr.DWTB = soil.DWTB;
  pr.gamma_water = input.gamma_water;

  // Layer bottoms must not rise from one layer to the next. An equal bottom, which makes a layer
  // of zero thickness, is accepted.
  double above = 0.0;
  for (std::size_t i = 0; i < soil.layers.size(); ++i) {
    if (soil.layers[i].XLAY < above) {
      throw common::input_error("ERROR -- SOIL LAYER ", i + 1, ": ITS BOTTOM X =",
                                common::format_scientific(11, 4, soil.layers[i].XLAY),
                                " LIES ABOVE THE BOTTOM OF THE LAYER BEFORE");
    }
    above = soil.layers[i].XLAY;
  }

  const double XEXC = input.XEXC, W = soil.DWTB, gw = input.gamma_water;
  // limit is the depth below the excavation of two station spacings below N·h. For example, N =
  // 40, h = 1 and XEXC = 10 give 32. Layers are cut off at that depth.
  const double limit = input.N * input.h - XEXC + 2.0 * input.h;
  // A wall whose tip is at or above the excavation has no soil in front of it:
  // curves below the excavation would hold stations below the tip, and the
  // first of them, 0.1 in or 0.01 m down, the tip itself.
  if (XEXC >= input.N * input.h || limit <= 0.0) return out;
  bool taken = false;
  double previous_bottom = 0.0;
  double previous_X = 0.0;
  bool moved_to_water_table = false;
  for (std::size_t i = 0; i < soil.layers.size(); ++i) {
    const common::SoilLayer& layer = soil.layers[i];
    const double thickness = layer.XLAY - previous_X;
    previous_X = layer.XLAY;
    // Layers ending at or above the excavation are skipped. The first layer kept runs from 0 to
    // XLAY − XEXC, and each later layer adds its input thickness. For example, with XEXC 10 and
    // bottoms 8, 15 and 25, the layers run 0–5 and 5–15.
    if (!taken && layer.XLAY <= XEXC) continue;
    const double top = taken ? previous_bottom : 0.0;
    double bottom = taken ? previous_bottom + thickness : layer.XLAY - XEXC;

    // Effective unit weight at the layer's top and bottom, submerged below the
    // backfill water table. A water table inside the layer ends the layer's
    // own values there; the next layer's values apply from it down.
    const double g = layer.top.gamma;
    // A top exactly at the water table counts as submerged only for a layer after the first.
    const bool top_submerged = XEXC + top > W || (taken && XEXC + top == W);
    ProfilePoint top_point{top, top_submerged ? g - gw : g};
    // The layer before ended its unit weight at the water table, so this layer's value starts
    // there. For example, with W = 12, XEXC = 10 and layers 0–5 and 5–15, the points are (0, g1),
    // (2, g1), (2, g2 − gw) and (15, g2 − gw).
    if (moved_to_water_table) top_point.depth = std::min(top, pr.unit_weight.back().depth);
    pr.unit_weight.push_back(top_point);
    moved_to_water_table = XEXC + top < W && W < XEXC + bottom;
    if (moved_to_water_table) {
      pr.unit_weight.push_back({W - XEXC, g});
    } else {
      pr.unit_weight.push_back({bottom, XEXC + bottom > W ? g - gw : g});
    }

    EffectiveLayer e;
    e.input_layer = static_cast<int>(i) + 1;
    e.LTYPE = layer.LTYPE;
    e.KPY = layer.top.KPY;
    e.top = top;
    e.at_top = layer.top;
    e.at_bottom = layer.bottom;
    // A layer that reaches the limit, within 1e-8, gets its bottom values interpolated at the
    // limit and its bottom moved there. The loop stops after it, so later layers are dropped.
    const bool cut = bottom >= limit - 1e-8;
    if (cut) {
      const auto at_limit = [&](double t, double b) { return along(t, b, top, bottom, limit); };
      e.at_bottom.strength = at_limit(layer.top.strength, layer.bottom.strength);
      e.at_bottom.phi = at_limit(layer.top.phi, layer.bottom.phi);
      e.at_bottom.E50 = at_limit(layer.top.E50, layer.bottom.E50);
      e.at_bottom.sixth = at_limit(layer.top.sixth, layer.bottom.sixth);
      // Top and bottom values of opposite signs near the largest real have a
      // difference beyond it.
      for (const double v : {e.at_bottom.strength, e.at_bottom.phi, e.at_bottom.E50,
                             e.at_bottom.sixth}) {
        if (!std::isfinite(v)) {
          throw common::input_error("ERROR -- SOIL LAYER ", i + 1,
                                    ": ITS STRENGTH DATA BETWEEN TOP AND BOTTOM ARE BEYOND "
                                    "DOUBLE PRECISION");
        }
      }
      bottom = limit;
    }
    e.bottom = bottom;
    // Each profile gets two points per layer, and two layers meet at the same depth, which gives a
    // step. phi goes into the profile in radians, while EffectiveLayer keeps degrees.
    pr.strength.push_back({top, e.at_top.strength});
    pr.strength.push_back({bottom, e.at_bottom.strength});
    pr.phi.push_back({top, common::radians(e.at_top.phi)});
    pr.phi.push_back({bottom, common::radians(e.at_bottom.phi)});
    pr.E50.push_back({top, e.at_top.E50});
    pr.E50.push_back({bottom, e.at_bottom.E50});
    pr.sixth.push_back({top, e.at_top.sixth});
    pr.sixth.push_back({bottom, e.at_bottom.sixth});
    pr.layers.push_back(e);

    const double T = bottom - top;
    // There are five depths per layer: offset below the top, the quarter points and offset above
    // the bottom. For a layer from 0 to 8 with offset 0.01, they are 0.01, 2, 4, 6 and 7.99.
    for (double depth : {top + input.offset, top + 0.25 * T, top + 0.5 * T, top + 0.75 * T,
                         bottom - input.offset}) {
      out.curve_depths.push_back(depth);
    }
    previous_bottom = bottom;
    taken = true;
    if (cut) break;
  }
  // This happens only when a water table inside the last layer ended its unit weight short. The
  // submerged value then runs from the water table down to the bottom. For example, with a layer
  // 5–15 and the water table at 8: (5, g), (8, g), (8, g − gw), (15, g − gw).
  if (!pr.layers.empty() && pr.unit_weight.back().depth < pr.layers.back().bottom) {
    const double value = pr.unit_weight.back().value - gw;
    const double end = pr.unit_weight.back().depth;
    pr.unit_weight.push_back({end, value});
    pr.unit_weight.push_back({pr.layers.back().bottom, value});
  }
  return out;
}

double spacing_ratio(const common::Soil& soil) {
  // A WP that is not positive, or is NaN, gives 1. Otherwise the ratio is WA/WP, never below 1, so
  // WA 6 and WP 2 give 3.
  if (!(soil.WP > 0.0)) return 1.0;
  return std::max(1.0, soil.WA / soil.WP);
}

double p_multiplier(const common::Soil& soil, double ratio, double X, double XEXC) {
  const bool table = !soil.modifications.empty();
  double factor = 1.0;
  if (!table || soil.KPYMOD == 1) {
    // The spacing factor applies only for ratios from 1.1 up to below 3.1, at or below the
    // excavation, and only when there is no table or KPYMOD is 1. For example, a ratio of 2 gives
    // 0.5292·2^0.5659 ≈ 0.783. A table factor multiplies it.
    if (ratio >= 1.1 && ratio < 3.1 && X >= XEXC) factor = 0.5292 * std::pow(ratio, 0.5659);
  }
  if (table) {
    factor *= table_factor(soil.modifications, X,
                           [](const common::ModificationRow& r) { return r.PMOD; });
  }
  return factor;
}

double y_multiplier(const common::Soil& soil, double X) {
  if (soil.modifications.empty()) return 1.0;
  return table_factor(soil.modifications, X,
                      [](const common::ModificationRow& r) { return r.YMOD; });
}

// The depths are taken as rising. A depth equal to a layer's bottom stays in that layer. A depth
// beyond the current layer moves to the first later layer whose bottom reaches it, and the layers
// jumped over get no range.
std::vector<CurveRange> assign_curves(const std::vector<EffectiveLayer>& layers,
                                      const std::vector<double>& depths) {
  std::vector<CurveRange> ranges(layers.size());
  const std::size_t n = layers.size();
  if (n == 0 || depths.empty()) return ranges;
  std::size_t j = 0;
  while (j < n && layers[j].bottom <= depths[0]) ++j;
  if (j == n) return ranges;
  ranges[j].first = 0;
  for (std::size_t k = 1; k < depths.size(); ++k) {
    if (depths[k] <= layers[j].bottom) continue;
    std::size_t next = j + 1;
    while (next < n && layers[next].bottom < depths[k]) ++next;
    if (next == n) {
      // No layer holds the curve: the current layer keeps it.
      continue;
    }
    ranges[j].last = static_cast<int>(k) - 1;
    j = next;
    ranges[j].first = static_cast<int>(k);
  }
  // The last layer reached takes all the remaining depths, including any below every layer's
  // bottom.
  ranges[j].last = static_cast<int>(depths.size()) - 1;
  return ranges;
}

Generation generate_curves(const GenerationInput& input) {
  Generation g;
  const common::Soil& soil = *input.soil;
  // KSTAT 0 selects cyclic loading, and a cycle count below 1e-6 is taken as 100.
  g.cyclic = soil.KSTAT == 0;
  g.NCYC = g.cyclic && soil.NCYC < 1e-6 ? 100.0 : soil.NCYC;
  try {
    g.soil = effective_soil(input);
  } catch (const common::InputError& error) {
    g.input_error = error.what();
    return g;
  }
  g.ratio = spacing_ratio(soil);
  const Profiles& profiles = g.soil.profiles;
  const std::vector<double>& depths = g.soil.curve_depths;
  g.ranges = assign_curves(profiles.layers, depths);
  // WP is checked only after the profiles are built, so a problem with no soil below the
  // excavation needs no width.
  if (!profiles.layers.empty() && !(soil.WP > 0.0)) {
    g.input_error =
        "ERROR -- THE WIDTH FOR SOIL RESISTANCE, WP, MUST BE ABOVE 0 TO GENERATE P-Y CURVES";
    return g;
  }
  // The factor tables use the reference width only when the spacing factor is off (ratio below
  // 1.1) and the earth pressure was generated; otherwise they use WP.
  const double w =
      g.ratio < 1.1 && input.earth_pressure_generated ? input.reference_width : soil.WP;
  std::vector<CurveState> states(profiles.layers.size());
  int previous_last = -1;
  try {
    for (std::size_t L = 0; L < profiles.layers.size(); ++L) {
      const CurveRange range = g.ranges[L];
      // The family runs only for a layer that got curves and whose last index differs from the one
      // before it.
      const bool dispatched = range.first >= 0 && range.last != previous_last;
      previous_last = range.last;
      if (!dispatched) continue;
      const EffectiveLayer& layer = profiles.layers[L];
      const Family family = family_of(soil_type(layer.LTYPE));
      if (family == nullptr) {
        g.input_error = unavailable(layer);
        return g;
      }
      double target = 0.0;
      // Layers run in order, so the states of the layers above are final when their running
      // resistances are summed into this layer's target.
      for (std::size_t j = 0; j < L; ++j) target += states[j].running_resistance;
      for (int k = range.first; k <= range.last; ++k) {
        CurveRequest request;
        request.profiles = &profiles;
        request.layer = static_cast<int>(L);
        request.D = depths[static_cast<std::size_t>(k)];
        request.XEXC = input.XEXC;
        request.b = soil.WP;
        request.w = w;
        request.spacing_ratio = g.ratio;
        request.slope = soil.SLOPEE;
        request.cyclic = g.cyclic;
        request.cycles = g.cyclic ? g.NCYC : 1.0;
        request.first_in_layer = k == range.first;
        request.last_in_layer = k == range.last;
        request.previous_depth = k > range.first ? depths[static_cast<std::size_t>(k) - 1] : 0.0;
        request.target = target;
        const double X = request.D + input.XEXC;
        request.p_multiplier = p_multiplier(soil, g.ratio, X, input.XEXC);
        request.y_multiplier = y_multiplier(soil, X);

        GeneratedCurve& curve = g.curves.emplace_back();
        curve.X = X;
        curve.layer = static_cast<int>(L);
        // Both sides and every depth of the layer share states[L], so the family's updates carry
        // from curve to curve in depth order. The multipliers are applied after the family runs
        // and before the check that every value is finite.
        for (Side side : {Side::Excavation, Side::Backfill}) {
          request.side = side;
          GeneratedSide& out = side == Side::Excavation ? curve.excavation : curve.backfill;
          out.curve = family(request, states[L]);
          out.p_multiplier = request.p_multiplier;
          out.y_multiplier = request.y_multiplier;
          multiply(out.curve, request.p_multiplier, request.y_multiplier);
          // A side that holds a value beyond double precision is not counted,
          // so neither the report nor the curve file shows it.
          if (!all_finite(out.curve) || !std::isfinite(out.p_multiplier) ||
              !std::isfinite(out.y_multiplier)) {
            g.input_error = not_computable(input, layer, X, side);
            return g;
          }
          // A side is counted only once it is complete, so a curve whose generation ends early has
          // fewer than two sides.
          ++curve.sides;
        }
      }
    }
  } catch (const ProfileExceeded& exceeded) {
    // The curves already generated stay in g, and the limit reached is stored as the stop.
    g.stop = exceeded;
  } catch (const common::InputError& error) {
    g.input_error = error.what();
  }
  return g;
}

}  // namespace lumbor::soil
