/*
 * Turns the profile above the excavation into soil springs. last_retained_station fixes the last
 * retained station k_e. pressure_springs builds one six-point curve per station 1 .. k_e from the
 * passive, at-rest and active columns of the first record at or below the station depth.
 * springs_as_station_curves scales those curves by h for the curve table. drop_retained_loads
 * zeroes the loads the springs replace, so it must get the same k_e.
 */
#include "pressure/pressure_springs.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"

namespace lumbor::pressure {
namespace {

// Elements spaced closer than this many widths act as a continuous wall.
constexpr double kContinuousSpacing = 1.1;
// Deflections of the curve's inner points, as fractions of its length scale.
constexpr double kPassiveReach = 3.0 / 80.0;
constexpr double kStiffReach = 1.0 / 10667.0;
constexpr double kActiveReach = 1.0 / 357.0;

}  // namespace

int last_retained_station(double XEXC, double h, int N) {
  const double stations = std::round(XEXC / h);
  // The negated test also sends a NaN (h of zero with XEXC of zero) to N. For example, XEXC 10 and
  // h 0.75 give 13.33, so station 13.
  if (!(stations < static_cast<double>(N))) return N;
  return stations < 0.0 ? 0 : static_cast<int>(stations);
}

std::vector<common::UserCurve> pressure_springs(const common::PressureProfile& profile,
                                                const SpringRequest& request,
                                                const common::UnitSystem& units) {
  std::vector<common::UserCurve> springs;
  const auto& records = profile.records;
  const int k_e = last_retained_station(request.XEXC, request.h, request.N);
  if (k_e < 1 || records.empty()) return springs;
  // WA/WP is floored at 1, and a WP not above zero counts as continuous. For example, WA 2 and WP
  // 1 give 2, so the elements are spaced.
  const double ratio = request.WP > 0.0 ? std::max(1.0, request.WA / request.WP) : 1.0;
  const bool continuous = ratio < kContinuousSpacing;
  // Spaced elements scale their springs by their width: without one every
  // inner point would fall on y = 0 and the retained soil would carry nothing.
  if (!continuous && !(request.WSTRIP > 0.0)) {
    throw common::InputError(
        "ERROR -- EARTH-PRESSURE SPRINGS OF SPACED WALL ELEMENTS (WA/WP AT LEAST 1.1) NEED A "
        "WALL WIDTH WSTRIP ABOVE ZERO IN CONTROL RECORD 2");
  }
  const double L = continuous ? units.one_foot : request.WSTRIP;
  // When no layer reaches the station depth, K keeps the previous station's value, so the loop
  // must run downward.
  double K = 0.0;  // KPY of the layer holding the station, kept from the station above
  std::size_t i = 0;
  springs.reserve(static_cast<std::size_t>(k_e));
  for (int k = 1; k <= k_e; ++k) {
    const double X = k * request.h;
    while (i + 1 < records.size() && records[i].depth < X) ++i;
    const auto& r = records[i];
    const double p_a = r.net_without_surcharge + r.surcharge;
    const double p_0 = r.at_rest;
    const double p_p = r.passive;
    double p_m = p_0;
    if (continuous) {
      if (request.layers) {
        for (const common::SoilLayer& layer : *request.layers) {
          if (layer.XLAY >= X) {
            K = std::trunc(layer.top.KPY);
            break;
          }
        }
      }
      // For example, K 500, X 10 and WSTRIP 2 add 500·10·2/10667 ≈ 0.94 to p_0.
      p_m = p_0 + K * X * request.WSTRIP / 10667.0;
    }
    // The middle point must lie above at-rest and not above passive. Spaced elements keep p_m =
    // p_0 and so always get 1.5·p_0.
    if (p_m > p_p || p_m <= p_0) p_m = 1.5 * p_0;
    common::UserCurve c;
    c.station = k;
    c.y = {-units.spring_end, -kPassiveReach * L, -kStiffReach * L, 0.0,
           kActiveReach * L,  units.spring_end};
    c.p = {p_p, p_p, p_m, p_0, p_a, p_a};
    springs.push_back(std::move(c));
  }
  return springs;
}

void drop_retained_loads(std::vector<double>& loads, int last_retained) {
  // Index 0 is never touched, and k stops at the last index the vector has.
  for (int k = 1; k <= last_retained + 1 && k < static_cast<int>(loads.size()); ++k) {
    loads[static_cast<std::size_t>(k)] = 0.0;
  }
}

std::vector<common::PyCurve> springs_as_station_curves(
    const std::vector<common::UserCurve>& springs, double h) {
  std::vector<common::PyCurve> curves;
  curves.reserve(springs.size());
  for (const common::UserCurve& s : springs) {
    common::PyCurve c;
    c.FROM = c.TO = s.station;
    c.CONTD = 1;
    c.n = static_cast<int>(s.y.size());
    for (std::size_t k = 0; k < s.y.size(); ++k) {
      c.y[k] = s.y[k];
      // Pressure per unit length times h gives force per station, while y is kept as is.
      c.p[k] = s.p[k] * h;
    }
    curves.push_back(c);
  }
  return curves;
}

}  // namespace lumbor::pressure
