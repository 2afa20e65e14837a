#include "solver/iteration.h"

#include <algorithm>
#include <climits>
#include <bit>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/errors.h"
#include "common/limits.h"

namespace lumbor::solver {

namespace {

// The first two iterations may agree by accident before the soil curves and the
// stiffness have responded: closure counts from this iteration.
constexpr int kFirstClosingIteration = 3;
// A solution still alternating between two states after this many iterations
// is relaxed.
constexpr int kIterationsBeforeRelaxation = 40;
// The relaxation factors run through the odd multiples of 1/(2d) for d = 1, 2,
// 4 .. 64; the run for d = 64 ends at r = 126, beyond which the factor would
// leave (0, 1): the factors start again there.
constexpr int kRelaxationCycle = 127;

// The curve at `lower` reaches above the station `a` where its pair begins.
common::InputError curve_out_of_order(std::span<const common::PyCurve> curves, int upper,
                                      int lower, int a) {
  const common::PyCurve& c = curves[static_cast<std::size_t>(lower)];
  std::string detail = "P-Y CURVE " + std::to_string(lower + 1) + " AT STATION " +
                       std::to_string(c.TO) + " FOLLOWS P-Y CURVE " + std::to_string(upper + 1) +
                       " AT STATION " + std::to_string(a);
  if (c.line > 0) detail += common::at_line(c.line);
  return common::stations_not_in_order(detail);
}

double deflection_or_zero(const common::StationArray& w, int s) { return w.holds(s) ? w[s] : 0.0; }

void add_values(const CurveValues& v, double factor, double h, int i, common::StationArray& Qw,
                common::StationArray& Sw, common::StationArray& pz) {
  Sw[i] += factor * v.stiffness;
  Qw[i] += factor * v.load;
  pz[i] += factor * v.resistance / h;
}

// The solution alternates between two states: the last deflections repeat those
// of two iterations back, and the previous ones those of three back.
bool alternating(const common::StationArray& w, const std::vector<double>& w1,
                 const std::vector<double>& w2, const std::vector<double>& w3, int n, double tol) {
  for (int s = 0; s <= n; ++s) {
    const auto k = static_cast<std::size_t>(s);
    if (!(std::fabs(w[s] - w2[k]) <= tol) || !(std::fabs(w1[k] - w3[k]) <= tol)) return false;
  }
  return true;
}

// The first station of -1 .. n+1 whose deflection is not a finite number.
constexpr int kAllFinite = INT_MIN;
int first_not_finite(const common::StationArray& w, int n) {
  for (int s = -1; s <= n + 1; ++s) {
    if (!std::isfinite(w[s])) return s;
  }
  return kAllFinite;
}

}  // namespace

double station_depth(int station, double h, const common::UnitSystem& units) {
  return units.shown_depth(station * h);
}

std::vector<int> hinge_stations(const common::Control& control, const common::Supports& supports) {
  std::vector<int> stations;
  if (control.KHINGE != 1) return stations;
  for (std::size_t k = 1; k < supports.tie_backs.size(); ++k) {
    stations.push_back(supports.tie_backs[k].station);
  }
  return stations;
}

double relaxation_factor(int r) {
  const int step = r % kRelaxationCycle;
  if (step <= 0) return 0.5;
  const int d = static_cast<int>(std::bit_floor(static_cast<unsigned>(step + 1)));
  return (step - d + 1.5) / d;
}

void update_stiffness(const StationStiffness& stiffness, const common::StationArray& w, int n,
                      double h, common::StationArray& EI) {
  const double h2 = h * h;
  for (int s = 0; s <= n; ++s) {
    const double phi = std::fabs(deflection_or_zero(w, s - 1) - 2.0 * deflection_or_zero(w, s) +
                                 deflection_or_zero(w, s + 1)) /
                       h2;
    EI[s] = stiffness(s, phi);
  }
}

std::vector<CurvePair> pair_curves(std::span<const common::PyCurve> curves) {
  std::vector<CurvePair> pairs;
  pairs.reserve(curves.size());
  const int count = static_cast<int>(curves.size());
  bool chained = false;  // the curve at i closed the pair before and opens the next
  int chain_station = 0;
  int i = 0;
  while (i < count) {
    const common::PyCurve& upper = curves[static_cast<std::size_t>(i)];
    const int a = chained ? chain_station : upper.FROM;
    chained = false;
    if (upper.CONTD == 0) {
      if (upper.TO < a) throw curve_out_of_order(curves, i - 1, i, a);
      const bool ascending = deflections_ascend(upper);
      pairs.push_back({i, i, a, upper.TO, ascending, ascending});
      ++i;
      continue;
    }
    if (i + 1 >= count) break;  // a continued last curve has nothing to pair with
    const common::PyCurve& lower = curves[static_cast<std::size_t>(i) + 1];
    if (lower.TO < a) throw curve_out_of_order(curves, i, i + 1, a);
    pairs.push_back(
        {i, i + 1, a, lower.TO, deflections_ascend(upper), deflections_ascend(lower)});
    if (lower.CONTD != 0) {
      // The chain goes on: the lower curve opens the next pair from its own station.
      chained = true;
      chain_station = lower.TO;
      i += 1;
    } else {
      i += 2;
    }
  }
  return pairs;
}

bool deflections_ascend(const common::PyCurve& curve) {
  const int n = std::min(curve.n, common::kMaxCurvePoints);
  for (int j = 0; j + 1 < n; ++j) {
    if (!(curve.y[static_cast<std::size_t>(j)] <= curve.y[static_cast<std::size_t>(j) + 1])) {
      return false;
    }
  }
  return true;
}

namespace {

// The segment of a curve under deflection y: segment k joins points k and k+1
// (from 0), the first whose upper end is at or above y, the last one above the
// curve; below it the first is extended. A NaN deflection lies at or below no
// point and takes the last segment. `n` >= 2 points.
int walked_segment(const common::PyCurve& curve, int n, double y) {
  for (int j = 0; j + 1 < n; ++j) {
    if (y <= curve.y[static_cast<std::size_t>(j) + 1]) return j;
  }
  return n - 2;
}

// The same segment of a curve whose deflections rise. A segment is the one
// when y lies above its lower end (or it is the first) and at or below its
// upper end (or it is the last). The guess is tried, then the segments on
// either side of it (the deflection of the next station mostly lies on the
// same segment or the next one); else the upper ends y[1] .. y[n-1], above y
// for a first run of them and no further, are halved.
int ascending_segment(const common::PyCurve& curve, int n, double y, int guess) {
  const auto holds = [&](int k) {
    const auto j = static_cast<std::size_t>(k);
    return (k == 0 || !(y <= curve.y[j])) && (k == n - 2 || y <= curve.y[j + 1]);
  };
  if (guess >= 0 && guess <= n - 2) {
    if (holds(guess)) return guess;
    if (guess + 1 <= n - 2 && holds(guess + 1)) return guess + 1;
    if (guess >= 1 && holds(guess - 1)) return guess - 1;
  }

  const double* ends = curve.y.data() + 1;
  const double* end = ends + (n - 1);
  const double* first_at_or_above =
      std::partition_point(ends, end, [y](double upper_end) { return !(y <= upper_end); });
  return first_at_or_above == end ? n - 2 : static_cast<int>(first_at_or_above - ends);
}

}  // namespace

CurveValues curve_values(const common::PyCurve& curve, double y, bool ascending) {
  int segment = -1;
  return curve_values(curve, y, ascending, segment);
}

CurveValues curve_values(const common::PyCurve& curve, double y, bool ascending, int& segment) {
  // A curve needs a segment; the table holds at most kMaxCurvePoints points.
  const int n = std::min(curve.n, common::kMaxCurvePoints);
  if (n < 2) return {};
  const int k = ascending ? ascending_segment(curve, n, y, segment) : walked_segment(curve, n, y);
  segment = k;
  const auto k0 = static_cast<std::size_t>(k);
  const double dy = curve.y[k0 + 1] - curve.y[k0];
  if (dy == 0.0) return {};
  const double m = (curve.p[k0 + 1] - curve.p[k0]) / dy;
  return {-m, curve.p[k0] - m * curve.y[k0], curve.p[k0] + m * (y - curve.y[k0])};
}

void add_soil_resistance(std::span<const CurvePair> pairs, std::span<const common::PyCurve> curves,
                         const common::StationArray& w, int n, double h, common::StationArray& Qw,
                         common::StationArray& Sw, common::StationArray& pz,
                         std::span<int> first_segments) {
  const bool remembered = first_segments.size() == 2 * pairs.size();
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const CurvePair& pair = pairs[k];
    // The segments of the pair's first station in the solve before.
    int* const first = remembered ? first_segments.data() + 2 * k : nullptr;
    const common::PyCurve& upper = curves[static_cast<std::size_t>(pair.upper)];
    const common::PyCurve& lower = curves[static_cast<std::size_t>(pair.lower)];
    const int a = pair.a;
    const int b = pair.b;
    if (b == a) {
      // One station: a curve standing alone acts there with its full value; a
      // chain of two curves at one station spans nothing.
      if (pair.upper == pair.lower && a >= 0 && a <= n) {
        int segment = first ? first[0] : -1;
        add_values(curve_values(upper, w[a], pair.upper_ascending, segment), 1.0, h, a, Qw, Sw,
                   pz);
        if (first) first[0] = segment;
      }
      continue;
    }
    // b > a (pair_curves refuses b < a). Only the part of the span on the wall
    // acts; its end stations carry half their value, as at a joint of two spans,
    // and the weights keep the span's own ends.
    if (a >= n || b <= 0) continue;
    const int first_station = std::max(a, 0);
    const int last = std::min(b, n);
    const double span = static_cast<double>(b - a);
    // Neighbouring stations deflect alike: the segment of the station before is
    // tried first, and at the first station the one it had in the solve before.
    int upper_segment = first ? first[0] : -1;
    int lower_segment = first ? first[1] : -1;
    const auto interpolated = [&](int i) {
      const double t = (i - a) / span;
      const CurveValues u = curve_values(upper, w[i], pair.upper_ascending, upper_segment);
      const CurveValues v = curve_values(lower, w[i], pair.lower_ascending, lower_segment);
      return CurveValues{u.stiffness + (v.stiffness - u.stiffness) * t,
                         u.load + (v.load - u.load) * t,
                         u.resistance + (v.resistance - u.resistance) * t};
    };
    // The end values are kept from the walk over the span rather than found again.
    const CurveValues at_first = interpolated(first_station);
    add_values(at_first, 1.0, h, first_station, Qw, Sw, pz);
    if (first) {
      first[0] = upper_segment;
      first[1] = lower_segment;
    }
    CurveValues at_last = at_first;
    for (int i = first_station + 1; i <= last; ++i) {
      at_last = interpolated(i);
      add_values(at_last, 1.0, h, i, Qw, Sw, pz);
    }
    add_values(at_first, -0.5, h, first_station, Qw, Sw, pz);
    add_values(at_last, -0.5, h, last, Qw, Sw, pz);
  }
}

IterationOutcome iterate(const IterationInput& input, DifferenceSolver& solver,
                         common::StationArray& w) {
  common::Stations& st = input.stations;
  const int n = st.N;
  const double h = st.h;
  const int maxit = input.MAXIT;
  const std::vector<CurvePair> pairs = pair_curves(input.curves);

  // Start of the problem: EI from the deflections the previous problem left,
  // then the deflections start again from zero.
  update_stiffness(input.stiffness, w, n, h, st.EI);
  w.reset(n);

  // Everything the loop touches is sized here: the loop itself allocates nothing.
  IterationOutcome out;
  out.records.reserve(static_cast<std::size_t>(std::max(maxit, 0)) + 1);
  out.pz.reset(n);
  common::StationArray Qw, Sw;
  Qw.reset(n);
  Sw.reset(n);
  const auto size = static_cast<std::size_t>(n) + 1;
  std::vector<double> w1(size, 0.0), w2(size, 0.0), w3(size, 0.0);
  std::vector<int> first_segments(2 * pairs.size(), -1);

  const int limit = maxit <= 0 ? 1 : maxit;
  int it = 1;
  int r = 0;
  for (;;) {
    for (int s = -1; s <= n + 1; ++s) {
      Qw[s] = st.Q[s];
      Sw[s] = st.S[s];
      out.pz[s] = 0.0;
    }
    add_soil_resistance(pairs, input.curves, w, n, h, Qw, Sw, out.pz);

    const SolveChanges changes =
        solver.solve(st.EI, Qw, Sw, st.T, st.R, st.P, w, input.DEFTOL, input.DEFMAX);
    out.exceeding = changes.exceeding;
    out.beyond_limit = changes.beyond_limit;
    // A deflection that is no number compares as within every tolerance: the
    // loop would report closure of garbage.
    // So does a station that nothing holds: its deflection is no number the
    // equations determine.
    int bad = first_not_finite(w, n);
    if (changes.unheld_station != SolveChanges::kNoStation) bad = changes.unheld_station;
    if (bad != kAllFinite) {
      out.outcome = common::Outcome::NotFinite;
      out.not_finite_station = bad;
      out.count = maxit <= 0 ? 0 : it;
      break;
    }

    if (maxit <= 0) {
      out.outcome = common::Outcome::NoIteration;
      out.count = 0;
      break;
    }

    IterationRecord record{it, changes.exceeding, changes.max_change, {}};
    for (int s = 1; s <= kMonitoredStations; ++s) {
      record.deflections[static_cast<std::size_t>(s) - 1] = s <= n ? w[s] : 0.0;
    }
    out.records.push_back(record);

    if (changes.beyond_limit > 0) {
      out.outcome = common::Outcome::DeflectionLimit;
      out.count = it;
      break;
    }
    if (it >= kFirstClosingIteration && changes.exceeding == 0) {
      out.outcome = common::Outcome::Closed;
      out.count = it;
      break;
    }
    if (it > kIterationsBeforeRelaxation && alternating(w, w1, w2, w3, n, input.DEFTOL)) {
      const double alpha = relaxation_factor(r);
      for (int s = 0; s <= n; ++s) {
        w[s] = alpha * w[s] + (1.0 - alpha) * w1[static_cast<std::size_t>(s)];
      }
      ++r;
    }
    // w1, w2 and w3 hold the deflections one, two and three iterations back,
    // each once that many iterations lie behind.
    for (int s = 0; s <= n; ++s) {
      const auto k = static_cast<std::size_t>(s);
      if (it > 3) w3[k] = w2[k];
      if (it > 2) w2[k] = w1[k];
      w1[k] = w[s];
    }
    if (!input.stiffness_fixed) update_stiffness(input.stiffness, w, n, h, st.EI);
    for (const int t : input.hinge_stations) {
      if (st.EI.holds(t)) st.EI[t] = 0.0;
    }
    ++it;
    if (it > limit) {
      out.outcome =
          changes.exceeding == 0 ? common::Outcome::LimitClosed : common::Outcome::LimitNotClosed;
      out.count = maxit;
      break;
    }
  }
  out.relaxations = r;
  return out;
}

}  // namespace lumbor::solver
