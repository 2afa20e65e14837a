#include "solver/results.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumbor::solver {

namespace {

// Values of stations lo .. hi kept in a vector with an offset.
class Column {
 public:
  Column(int lo, int hi) : lo_(lo), hi_(hi), v_(static_cast<std::size_t>(hi - lo + 1), 0.0) {}
  bool holds(int s) const { return s >= lo_ && s <= hi_; }
  double& operator[](int s) { return v_[static_cast<std::size_t>(s - lo_)]; }
  double operator[](int s) const { return v_[static_cast<std::size_t>(s - lo_)]; }
  double at_or_zero(int s) const { return holds(s) ? (*this)[s] : 0.0; }

 private:
  int lo_, hi_;
  std::vector<double> v_;
};

double value_or_zero(const common::StationArray& a, int s) { return a.holds(s) ? a[s] : 0.0; }

}  // namespace

bool solution_is_valid(common::Outcome outcome) {
  return outcome != common::Outcome::LimitNotClosed &&
         outcome != common::Outcome::DeflectionLimit && outcome != common::Outcome::NotFinite;
}

ResultTables compute_results(common::Data& data, const IterationOutcome& iteration,
                             const common::StationArray& w) {
  const int n = data.stations.N;
  const double h = data.stations.h;
  const common::StationArray& EI = data.stations.EI;

  // Deflections of the solved stations -1 .. N+1, extended linearly by one
  // station at each end for the slopes of the end stations.
  Column defl(-2, n + 2);
  for (int s = -1; s <= n + 1; ++s) defl[s] = value_or_zero(w, s);
  defl[-2] = 2.0 * defl[-1] - defl[0];
  defl[n + 2] = 2.0 * defl[n + 1] - defl[n];

  // Moments of stations beyond -1 .. N+1 are zero: no stiffness lies there,
  // and the moment of the station above the top is taken as zero.
  Column slope(-1, n + 1), moment(-2, n + 2), shear(-1, n + 1), force(-1, n + 1);
  for (int s = -1; s <= n + 1; ++s) {
    slope[s] = (defl[s + 1] - defl[s - 1]) / (2.0 * h);
    if (s >= 0) {
      moment[s] = value_or_zero(EI, s) * (defl[s - 1] - 2.0 * defl[s] + defl[s + 1]) / (h * h);
    }
  }
  for (int s = -1; s <= n + 1; ++s) {
    shear[s] = (moment[s + 1] - moment[s - 1]) / (2.0 * h);
    force[s] = (moment[s - 1] - 2.0 * moment[s] + moment[s + 1]) / h;
  }
  // An applied couple enters the equations as two opposite point forces at the
  // stations either side of it; they are not forces on the wall.
  for (const common::Couple& c : data.supports.couples) {
    const int t = c.station;
    const double u = c.value;
    if (shear.holds(t)) shear[t] -= u;
    if (shear.holds(t - 1)) {
      shear[t - 1] -= u / 2.0;
      force[t - 1] -= u;
    }
    if (shear.holds(t + 1)) {
      shear[t + 1] -= u / 2.0;
      force[t + 1] += u;
    }
  }

  common::Solution& sol = data.solution;
  sol.outcome = iteration.outcome;
  sol.iterations = iteration.count;
  sol.beyond_limit = iteration.beyond_limit;
  sol.not_finite_station = iteration.not_finite_station;
  sol.stations.assign(static_cast<std::size_t>(n) + 1, common::StationResult{});
  for (int s = 0; s <= n; ++s) {
    common::StationResult& r = sol.stations[static_cast<std::size_t>(s)];
    r.X = s * h;
    r.w = defl[s];
    r.slope = slope[s];
    r.M = moment[s];
    r.V = shear[s];
    r.F = force[s];
    r.EI = value_or_zero(EI, s);
    r.soil = value_or_zero(iteration.pz, s);
  }

  // The spacing is given in the depth unit, the wall width in internal length.
  const double units_per_spacing =
      common::UnitSystem::of(data.control.IUNIT).internal_per_depth_unit;
  sol.tie_backs.clear();
  for (const common::TieBack& tb : data.supports.tie_backs) {
    common::TieBackResult& r = sol.tie_backs.emplace_back();
    r.station = tb.station;
    r.depth = tb.XTB;
    r.H = tb.load - tb.spring * value_or_zero(w, tb.station);
    r.Ft = r.H / std::cos(tb.theta);
    r.Fa = r.Ft * units_per_spacing * tb.STB / data.control.WSTRIP;
  }

  // Finite deflections can still give moments or shears beyond double
  // precision (a stiffness near its limit times a curvature): such a solution
  // is no result, and the problem ends as not closed, naming the first station.
  if (solution_is_valid(sol.outcome)) {
    for (int s = 0; s <= n; ++s) {
      const common::StationResult& r = sol.stations[static_cast<std::size_t>(s)];
      bool finite = true;
      for (const double v : {r.w, r.slope, r.M, r.V, r.F, r.EI, r.soil}) {
        finite = finite && std::isfinite(v);
      }
      if (!finite) {
        sol.outcome = common::Outcome::NotFinite;
        sol.not_finite_station = s;
        break;
      }
    }
  }
  if (solution_is_valid(sol.outcome)) {
    for (const common::TieBackResult& tb : sol.tie_backs) {
      if (!std::isfinite(tb.H) || !std::isfinite(tb.Ft) || !std::isfinite(tb.Fa)) {
        sol.outcome = common::Outcome::NotFinite;
        sol.not_finite_station = tb.station;
        break;
      }
    }
  }
  sol.valid = solution_is_valid(sol.outcome);

  ResultTables tables;
  // Only stations with a solution carry a restraint force.
  for (const common::RestraintRow& row : data.supports.restraints) {
    for (int s = std::max(row.IFROM, -1); s <= std::min(row.ITO, n + 1); ++s) {
      tables.restraints.push_back({s, s * h, row.S * defl[s], row.R * slope[s]});
    }
  }
  int k = 0;
  for (const common::SpecifiedPoint& p : data.control.points) {
    ++k;
    tables.reactions.push_back({k, p.ISTA, p.ISTA * h, force.at_or_zero(p.ISTA)});
  }
  return tables;
}

}  // namespace lumbor::solver
