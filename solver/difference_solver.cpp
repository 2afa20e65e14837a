#include "solver/difference_solver.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "common/limits.h"

namespace lumbor::solver {

namespace {

constexpr int kFree = 1;
constexpr int kDeflection = 2;
constexpr int kBeforeSlope = 3;
constexpr int kDeflectionAndSlope = 4;
constexpr int kAfterSlope = 5;

bool holds_slope(const common::SpecifiedPoint& p) { return p.KASE >= 2; }

// The stations a point sets codes on: its own station for a deflection, the
// stations either side of it for a slope.
int first_touched(const common::SpecifiedPoint& p) { return holds_slope(p) ? p.ISTA - 1 : p.ISTA; }
int last_touched(const common::SpecifiedPoint& p) { return holds_slope(p) ? p.ISTA + 1 : p.ISTA; }

// Checks that every point can be held by the recursion. The forward pass
// consumes the point values with one counter as it meets the codes in station
// order: a code 2 takes DEFL and moves on, codes 3 and 4 take the slope and the
// deflection of the same point, and the code 5 two stations later takes its
// slope again and moves on. This stays in step only when the stations of each
// point come after all stations of the point before it; a point whose codes
// overwrite or fall between those of its neighbour would hand its values to
// the wrong station, and a slope at -1 or N+1 would never be released because
// stations -2 and N+2 carry no equation.
void check_points(int n, std::span<const common::SpecifiedPoint> points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const common::SpecifiedPoint& p = points[i];
    const std::string k = std::to_string(i + 1);
    const std::string s = std::to_string(p.ISTA);
    if (p.ISTA < -1 || p.ISTA > n + 1) {
      throw common::InputError("ERROR -- SPECIFIED POINT " + k + " AT STATION " + s +
                               " IS OUTSIDE THE WALL");
    }
    if (holds_slope(p) && (p.ISTA == -1 || p.ISTA == n + 1)) {
      throw common::InputError("ERROR -- SLOPE SPECIFIED AT STATION " + s + " (POINT " + k +
                               ") CANNOT BE HELD");
    }
    if (i == 0) continue;
    const common::SpecifiedPoint& before = points[i - 1];
    if (p.ISTA < before.ISTA) throw common::stations_not_in_order();
    if (last_touched(before) >= first_touched(p)) {
      throw common::InputError("ERROR -- SPECIFIED POINTS " + std::to_string(i) + " AND " + k +
                               " OVERLAP AT STATIONS " + std::to_string(before.ISTA) + " AND " + s);
    }
  }
}

}  // namespace

void DifferenceSolver::prepare(int n, double h, std::span<const common::SpecifiedPoint> points) {
  if (n < 1) {
    throw common::InputError("ERROR -- NUMBER OF INCREMENTS " + std::to_string(n) +
                             " IS NOT POSITIVE");
  }
  if (n > common::kMaxIncrements) throw common::too_much_data();
  if (!(h > 0.0) || !std::isfinite(h)) {
    throw common::InputError("ERROR -- INCREMENT LENGTH IS NOT POSITIVE");
  }
  check_points(n, points);

  const std::size_t size = static_cast<std::size_t>(n) + 7;
  std::vector<int> codes(size, kFree);
  for (const common::SpecifiedPoint& p : points) {
    if (!holds_slope(p)) {
      codes[at(p.ISTA)] = kDeflection;
    } else {
      codes[at(p.ISTA - 1)] = kBeforeSlope;
      if (p.KASE >= 3) codes[at(p.ISTA)] = kDeflectionAndSlope;
      codes[at(p.ISTA + 1)] = kAfterSlope;
    }
  }

  // Stations -3 and -2 keep A = B = C = 0 for every solve: they close the
  // recursion above the top of the wall.
  std::vector<double> a(size, 0.0), b(size, 0.0), c(size, 0.0);
  std::vector<common::SpecifiedPoint> kept(points.begin(), points.end());

  n_ = n;
  h_ = h;
  codes_ = std::move(codes);
  a_ = std::move(a);
  b_ = std::move(b);
  c_ = std::move(c);
  points_ = std::move(kept);
}

int DifferenceSolver::code(int s) const {
  if (s < -3 || s > n_ + 3 || codes_.empty()) {
    throw std::out_of_range("station " + std::to_string(s) + " is not on the grid");
  }
  return codes_[at(s)];
}

SolveChanges DifferenceSolver::solve(const common::StationArray& EI, const common::StationArray& Qw,
                                     const common::StationArray& Sw, const common::StationArray& T,
                                     const common::StationArray& R, const common::StationArray& P,
                                     common::StationArray& w, double deftol, double defmax) {
  if (codes_.empty()) throw std::logic_error("difference solver used before prepare");
  for (const common::StationArray* array :
       {&EI, &Qw, &Sw, &T, &R, &P, static_cast<const common::StationArray*>(&w)}) {
    if (array->last_station() < n_ + 3) {
      throw std::invalid_argument("station array shorter than the grid of the solver");
    }
  }

  // Everything below works in the vectors sized by prepare: no allocation.
  const int n = n_;
  const double h = h_;
  const double h3 = h * h * h;
  const double half_h2 = h * h / 2.0;
  double* const A = a_.data() + 3;  // A[s] is station s
  double* const B = b_.data() + 3;
  double* const C = c_.data() + 3;
  const int* const code = codes_.data() + 3;

  std::size_t k = 0;                              // next specified point to be consumed
  double As = 0.0, Bs = 0.0, Cs = 0.0, gs = 0.0;  // station before a slope point

  for (int j = -1; j <= n + 1; ++j) {
    const double a = EI[j - 1] - (h / 4.0) * (h * P[j - 1] + R[j - 1]);
    const double b = -2.0 * (EI[j - 1] + EI[j]);
    const double c = EI[j - 1] + 4.0 * EI[j] + EI[j + 1] + h3 * Sw[j] +
                     (h / 4.0) * (h * (P[j - 1] + P[j + 1]) + R[j - 1] + R[j + 1]);
    const double d = -2.0 * (EI[j] + EI[j + 1]);
    const double e = EI[j + 1] - (h / 4.0) * (h * P[j + 1] + R[j + 1]);
    const double f = h3 * Qw[j] + half_h2 * (T[j + 1] - T[j - 1]);

    const double D = a * B[j - 2] + b;
    const double den = D * B[j - 1] + a * C[j - 2] + c;
    const double g = den == 0.0 ? 0.0 : -1.0 / den;
    const double A0 = g * (a * A[j - 2] + D * A[j - 1] - f);
    const double B0 = g * (D * C[j - 1] + d);
    const double C0 = g * e;

    // The checks of prepare guarantee that every code 2 and 5 below has its
    // own point, met in input order, so k never runs past the table.
    switch (code[j]) {
      case kDeflection:
        A[j] = points_[k].DEFL;
        B[j] = 0.0;
        C[j] = 0.0;
        ++k;
        break;
      case kDeflectionAndSlope:
        A[j] = points_[k].DEFL;
        B[j] = 0.0;
        C[j] = 0.0;
        break;
      case kBeforeSlope:
        // w_j = w_{j+2} - 2h SLOPE: the central-difference slope about the
        // point. The normal coefficients are kept: they carry the reaction
        // couple that holds the slope, removed two stations further on.
        As = A0;
        Bs = B0;
        Cs = C0;
        gs = g;
        A[j] = -2.0 * h * points_[k].SLOPE;
        B[j] = 0.0;
        C[j] = 1.0;
        break;
      case kAfterSlope: {
        // A zero pivot on either side of the slope point is treated like any
        // other zero pivot: the term it would divide by is taken as zero.
        const double G = gs == 0.0 ? 0.0 : g / gs;
        const double pivot = 1.0 - ((Cs - 1.0) + Bs * B[j - 1]) * G;
        const double F = pivot == 0.0 ? 0.0 : 1.0 / pivot;
        C[j] = C0 * F;
        B[j] = (B0 + Bs * C[j - 1] * G) * F;
        A[j] = (A0 + (2.0 * h * points_[k].SLOPE + As + Bs * A[j - 1]) * G) * F;
        ++k;
        break;
      }
      default:
        A[j] = A0;
        B[j] = B0;
        C[j] = C0;
        break;
    }
  }

  // Back substitution from the bottom up. Stations 0 .. N are compared with
  // the deflections they replace; a deflection that is not a number counts as
  // changed and beyond the limit, so it can never pass for a closed solution.
  SolveChanges changes;
  bool change_not_a_number = false;
  w[n + 3] = 0.0;
  w[n + 2] = 0.0;
  for (int j = n + 1; j >= -1; --j) {
    const double updated = A[j] + B[j] * w[j + 1] + C[j] * w[j + 2];
    if (j >= 0 && j <= n) {
      const double change = std::fabs(updated - w[j]);
      if (!(change <= deftol)) ++changes.exceeding;
      if (std::isnan(change)) {
        change_not_a_number = true;
      } else if (change > changes.max_change) {
        changes.max_change = change;
      }
      if (!(std::fabs(updated) <= defmax)) ++changes.beyond_limit;
    }
    w[j] = updated;
  }
  if (change_not_a_number) changes.max_change = std::nan("");
  return changes;
}

}  // namespace lumbor::solver
