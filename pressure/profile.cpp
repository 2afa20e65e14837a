/*
 * Builds the active pressure profile from the working layer table. Each layer down to the wall tip
 * is cut into equal steps; layer_pressures gives its linear components, and the surcharge table
 * and the excavation-side water are added at each step depth. Trapezoidal sums of net and earth
 * above the excavation give R_net and R_earth, which the apparent kinds turn into envelope
 * ordinates replacing the records above the excavation level. ExcavationWater keeps w1 from step
 * to step, so depths must be visited in increasing order.
 */
#include "pressure/profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/errors.h"
#include "pressure/surcharge.h"

namespace lumbor::pressure {
namespace {

// Pressures below this are floored.
constexpr double kLeast = static_cast<double>(1e-5f);

using Record = common::PressureRecord;

// A pressure component over one layer: its value at the layer top and its
// gradient per unit depth.
struct Line {
  double top = 0.0, gradient = 0.0;
  // u is measured down from the layer top, not from the ground surface.
  double at(double u) const { return top + gradient * u; }
};

struct LayerPressures {
  Line earth_water, earth, water, passive, at_rest;
  double uniform = 0.0;  // the uniform surcharge's share of the active pressure
};

LayerPressures layer_pressures(const WorkingLayerTable& table, std::size_t j,
                               const ProfileInput& in) {
  const WorkingLayer& L = table.rows[j];
  const double f = L.AMODL;
  const double k = L.STR;
  const double G = in.GAMW;
  // Drained layers below the water table weigh their buoyant weight and carry
  // the water apart (when the water pressure counts); undrained ones weigh
  // their total weight, the water being carried separately.
  const double ge = L.DRAINED && L.SUBM ? L.GAM - G : L.GAM;
  const double gu = !L.DRAINED && L.SUBM ? G : 0.0;
  const double gd = L.DRAINED && L.SUBM && in.IWATER == 1 ? G : 0.0;
  // The cohesion reduction of the active side, subtracted from every active component.
  const double P2 = 2.0 * k * L.SQKA;
  // zt is negative when the layer top lies above the water table DWTB.
  const double zt = L.ZTOP - in.DWTB;

  LayerPressures p;
  p.water = {f * (gd + gu) * zt, f * (gd + gu)};
  p.passive.gradient = f * (L.KP * ge + gd);
  p.at_rest.gradient = f * (L.K0 * ge + gd);
  // With IEXC 3, rows 0 and 1 are above. An IEXC below 1 treats every layer as above.
  const bool above = table.IEXC < 1 || static_cast<int>(j) + 1 < table.IEXC;
  if (above) {
    const double s = L.SIGV;
    p.earth_water = {f * (L.KA * s - P2 + gd * zt), f * (L.KA * ge + gd)};
    p.earth = {f * (L.KA * s - P2 - gu * zt), f * (L.KA * ge - gu)};
    p.passive.top = f * (L.KP * s + 2.0 * k * L.SQKP + gd * zt);
    p.at_rest.top = f * ((s + 2.0 * k) * L.K0 + gd * zt);
  } else {
    // Below the excavation level the active side keeps the vertical stress of
    // the excavation level.
    const double s = table.rows[static_cast<std::size_t>(table.IEXC - 1)].SIGV;
    // Water counts at the excavation level only when the water table is at or above HFREE.
    const double water_at_excavation = in.DWTB <= in.HFREE ? gd * (in.HFREE - in.DWTB) : 0.0;
    // The gradients are zero: below the excavation the active pressure stays constant through the
    // layer.
    p.earth_water = {f * (L.KA * s - P2 + water_at_excavation), 0.0};
    p.earth = {f * (L.KA * s - P2), 0.0};
    p.passive.top = f * (L.KP * s + 2.0 * k * L.SQKP + gd * zt);
    p.at_rest.top = f * ((s + 2.0 * k) * L.K0 + gd * zt);
  }
  // For example, KA 0.3, QUNIF 100, P2 40 and f 1 give max(0, 30 − 40) = 0.
  p.uniform = std::max(0.0, (L.KA * in.QUNIF - P2) * f);
  return p;
}

// The water standing on the excavation side: w1 pushes back on the net
// pressure above the excavation level, w2 on the water column.
struct ExcavationWater {
  double w1 = 0.0, w2 = 0.0;
  // When z equals HFREE exactly, or lies at or above both DWTE and HFREE, w1 keeps its previous
  // value. For example, DWTE 5, HFREE 10, GAMW 62.4 and z 12 give w2 = 436.8 and w1 = 312.
  void at(double z, const ProfileInput& in) {
    if (z > in.DWTE) {
      w2 = (z - in.DWTE) * in.GAMW;
      if (z < in.HFREE) {
        w1 = (z - in.DWTE) * in.GAMW;
      } else if (z > in.HFREE) {
        w1 = (in.HFREE - in.DWTE) * in.GAMW;
      }
    } else {
      w2 = 0.0;
      if (z > in.HFREE) w1 = 0.0;
    }
    w1 = std::max(w1, 0.0);
  }
};

Record first_record(const WorkingLayerTable& table, const ProfileInput& in) {
  Record r{};
  if (table.rows.empty()) return r;
  const WorkingLayer& top = table.rows.front();
  const double p0 = top.KA * top.AMODL * top.SIGV;
  r.net = p0;
  r.passive = top.KP * top.AMODL * top.SIGV;
  if (top.SIGV > 0.0) {
    r.surcharge = r.uniform_surcharge = r.total = p0;
  }
  // The optional envelope carries no uniform surcharge or total at depth 0.
  if (in.kind == ProfileKind::ApparentOptional) r.uniform_surcharge = r.total = 0.0;
  return r;
}

bool all_finite(const Record& r) {
  for (int k = 1; k <= Record::kColumns; ++k) {
    if (!std::isfinite(r.column(k))) return false;
  }
  return true;
}

// A record whose pressures pass the largest real: the surcharges are the cause
// when the layer's own pressures at that depth are finite.
[[noreturn]] void refuse_record_beyond_double_precision(const LayerPressures& p, double u,
                                                        std::size_t layer) {
  const bool layer_finite = std::isfinite(p.earth_water.at(u)) && std::isfinite(p.earth.at(u)) &&
                            std::isfinite(p.water.at(u)) && std::isfinite(p.passive.at(u)) &&
                            std::isfinite(p.at_rest.at(u));
  // A layer with infinite pressures of its own falls through to the layer error below.
  if (layer_finite) refuse_surcharge_beyond_double_precision();
  throw common::input_error("ERROR -- THE EARTH PRESSURE OF WORKING LAYER ", layer + 1,
                            " IS BEYOND DOUBLE PRECISION: THE UNIFORM SURCHARGE OR A UNIT "
                            "WEIGHT, STRENGTH OR EARTH COEFFICIENT OF ITS SOIL IS FAR TOO LARGE");
}

// Steps of a layer of thickness t, rounded half away from zero.
long long steps_of(double t, double steps_per_length) { return std::llround(t * steps_per_length); }

}  // namespace

double tiny_floor(std::size_t index) {
  // The product is taken in float: index 3 gives the float nearest 3e-12.
  return static_cast<double>(static_cast<float>(index) * 1e-12f);
}

common::PressureProfile generate_profile(const WorkingLayerTable& table, const ProfileInput& in) {
  const double tip = in.wall_length;
  const double nominal_step = 1.0 / in.steps_per_length;
  std::vector<Record> generated;
  generated.reserve(static_cast<std::size_t>(std::max(0LL, steps_of(tip, in.steps_per_length))) +
                    2);
  generated.push_back(first_record(table, in));

  CurrentSurcharge current;
  ExcavationWater excavation;
  double R_net = 0.0, R_earth = 0.0, previous_net = 0.0, previous_earth = 0.0;
  std::size_t last_above = 0;  // index of the last record of the layers above the excavation
  const std::size_t NL = table.rows.size();
  for (std::size_t j = 0; j < NL; ++j) {
    const WorkingLayer& L = table.rows[j];
    if (!(L.ZTOP < tip)) break;
    // The last layer is stretched to the tip whatever its own bottom, so the profile ends there.
    const double bottom = j + 1 == NL ? tip : std::min(L.bottom(), tip);
    const double t = bottom - L.ZTOP;
    const long long s = steps_of(t, in.steps_per_length);
    // A layer thinner than half a step adds no records, and nothing to R_net or R_earth.
    if (s <= 0) continue;
    const LayerPressures p = layer_pressures(table, j, in);
    const bool above = static_cast<int>(j) + 1 < table.IEXC;
    const double f = L.AMODL;
    for (long long i = 1; i <= s; ++i) {
      // i·t/s lands the last step exactly on the bottom. The real step t/s may differ from
      // nominal_step, which the resultant sums use.
      const double u = static_cast<double>(i) * t / static_cast<double>(s);
      const double z = L.ZTOP + u;
      const double V = surcharge_pressure_at_depth(in.surcharges, z, in.HFREE, tip, current);
      const double passive = p.passive.at(u) + V;
      const double at_rest = p.at_rest.at(u) + V;
      const double earth_water = p.earth_water.at(u);
      double net = earth_water + (in.surcharge_in_net ? V : 0.0);
      double net_no_surcharge = earth_water;
      double water = p.water.at(u);
      double earth = p.earth.at(u);
      excavation.at(z, in);
      if (L.SUBM) {
        // Only submerged layers feel the excavation-side water.
        net -= f * excavation.w1;
        net_no_surcharge -= f * excavation.w1;
        water -= f * excavation.w2;
      }
      // The 1-based index of the record about to be pushed, so floored records still rise with
      // depth.
      const double tiny = tiny_floor(generated.size() + 1);
      if (net < kLeast) net = tiny;
      if (net_no_surcharge < kLeast) net_no_surcharge = tiny;
      if (earth < kLeast) {
        // Earth in tension relieves the water standing against the wall.
        if (water > kLeast) {
          water += earth;
          if (water < kLeast) water = tiny;
        }
        earth = tiny;
      }
      Record r{};
      r.depth = z;
      r.net = net;
      r.uniform_surcharge = p.uniform;
      // The uniform share is taken out of the earth parts and kept in its own column, so total
      // adds it back once.
      r.net_without_surcharge = net_no_surcharge - r.uniform_surcharge;
      r.surcharge = V + r.uniform_surcharge;
      r.passive = passive;
      r.at_rest = at_rest;
      r.earth = earth - r.uniform_surcharge;
      r.water = water;
      r.surcharge_table = V;
      r.apparent_earth = 0.0;
      r.total = r.earth + r.water + r.uniform_surcharge + r.surcharge_table;
      // The earth-pressure file and the solution take no infinity or NaN.
      if (!all_finite(r)) refuse_record_beyond_double_precision(p, u, j);
      generated.push_back(r);
      if (above) {
        // The sums start from zero at the surface, not from the first record's net.
        R_net += 0.5 * (previous_net + net) * nominal_step;
        R_earth += 0.5 * (previous_earth + earth) * nominal_step;
        previous_net = net;
        previous_earth = earth;
        last_above = generated.size() - 1;
      }
    }
  }

  common::PressureProfile profile;
  if (in.kind == ProfileKind::Generated) {
    profile.records = std::move(generated);
    return profile;
  }

  const bool optional = in.kind == ProfileKind::ApparentOptional;
  const double H = in.HFREE;
  const EnvelopeShape shape = envelope_shape(in.supports, H, optional && in.soft_clay_on_top);
  const double q_net = envelope_ordinate(in.supports, H, R_net);
  double q_earth = envelope_ordinate(in.supports, H, R_earth);
  double uniform_share = 0.0;  // the uniform surcharge's part of the optional envelope
  if (optional) {
    // The optional kind ignores R_earth. Without supports or an excavation layer its ordinate
    // stays zero.
    q_earth = 0.0;
    if (in.supports.ns > 0 && table.IEXC >= 1) {
      const WorkingLayer& at_excavation = table.rows[static_cast<std::size_t>(table.IEXC - 1)];
      q_earth = at_excavation.AMODL * at_excavation.KA * at_excavation.SIGV;
    }
    if (q_earth != 0.0 && !table.rows.empty()) {
      const WorkingLayer& top = table.rows.front();
      // For example, QUNIF 200, KA 0.3 and AMODL 1 against a q_earth of 600 give a share of 0.1.
      uniform_share = in.QUNIF * top.KA * top.AMODL / q_earth;
    }
  }

  std::vector<Record>& out = profile.records;
  out.reserve(generated.size() + 2);
  out.push_back(generated.front());
  // Records 1 .. last_above are replaced; record 0 stays as generated.
  for (std::size_t r = 1; r <= last_above; ++r) {
    Record rec = generated[r];
    const double z = rec.depth;
    rec.net = envelope_value(shape, q_net, z);
    rec.apparent_earth = envelope_value(shape, q_earth, z);
    if (optional) {
      rec.uniform_surcharge = uniform_share * rec.apparent_earth;
      rec.earth = rec.apparent_earth - rec.uniform_surcharge;
      rec.water = 0.0;
      rec.total = rec.apparent_earth + rec.surcharge_table;
    } else {
      rec.total = rec.apparent_earth + rec.surcharge_table + rec.water;
    }
    out.push_back(rec);
  }
  // The optional kind repeats the last enveloped record before the generated one at the same
  // depth.
  if (optional && last_above >= 1) out.push_back(out.back());
  // Starting at last_above puts the excavation-level record in again as generated. A zero
  // last_above starts at 1, since record 0 was already pushed.
  for (std::size_t r = std::max<std::size_t>(last_above, 1); r < generated.size(); ++r) {
    Record rec = generated[r];
    if (optional && r > last_above) {
      // Below the excavation the optional kind folds the water into the earth column.
      rec.earth += rec.water;
      rec.water = 0.0;
      rec.apparent_earth = 0.0;
    }
    out.push_back(rec);
  }
  return profile;
}

}  // namespace lumbor::pressure
