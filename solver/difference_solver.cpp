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

// Points the recursion cannot hold: a station off the grid, or a slope at a
// fictitious station, whose central difference would need station -2 or N+2,
// where no equation is written.
void check_points(int n, std::span<const common::SpecifiedPoint> points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const common::SpecifiedPoint& p = points[i];
    const std::string k = std::to_string(i + 1);
    const std::string s = std::to_string(p.ISTA);
    if (p.ISTA < -1 || p.ISTA > n + 1) {
      throw common::input_error("ERROR -- SPECIFIED POINT ", k, " AT STATION ", s,
                                " IS OUTSIDE THE WALL");
    }
    if (holds_slope(p) && (p.ISTA == -1 || p.ISTA == n + 1)) {
      throw common::input_error("ERROR -- SLOPE SPECIFIED AT STATION ", s, " (POINT ", k,
                                ") CANNOT BE HELD");
    }
    if (i > 0 && p.ISTA < points[i - 1].ISTA) {
      throw common::stations_not_in_order("SPECIFIED POINT " + k + " AT STATION " + s +
                                          " FOLLOWS STATION " +
                                          std::to_string(points[i - 1].ISTA));
    }
  }
}

}  // namespace

void DifferenceSolver::prepare(int n, double h, std::span<const common::SpecifiedPoint> points) {
  if (n < 1) {
    throw common::input_error("ERROR -- NUMBER OF INCREMENTS ", n, " IS NOT POSITIVE");
  }
  if (n > common::kMaxIncrements) {
    throw common::too_much_data("INCREMENTS", n, common::kMaxIncrements, "");
  }
  if (!(h > 0.0) || !std::isfinite(h)) {
    throw common::InputError("ERROR -- INCREMENT LENGTH IS NOT POSITIVE");
  }
  check_points(n, points);

  // Points are applied in input order, a later point overwriting the codes of
  // an earlier one where they touch; each station remembers the point whose
  // code it keeps, and the recursion takes that point's values there.
  const std::size_t size = static_cast<std::size_t>(n) + 7;
  std::vector<int> codes(size, kFree);
  std::vector<std::size_t> owners(size, 0);
  const auto mark = [&](int station, int code, std::size_t point) {
    codes[at(station)] = code;
    owners[at(station)] = point;
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    const common::SpecifiedPoint& p = points[i];
    if (!holds_slope(p)) {
      mark(p.ISTA, kDeflection, i);
    } else {
      mark(p.ISTA - 1, kBeforeSlope, i);
      if (p.KASE >= 3) mark(p.ISTA, kDeflectionAndSlope, i);
      mark(p.ISTA + 1, kAfterSlope, i);
    }
  }

  // Stations -3 and -2 keep A = B = C = 0 for every solve: they close the
  // recursion above the top of the wall.
  std::vector<double> a(size, 0.0), b(size, 0.0), c(size, 0.0);
  std::vector<common::SpecifiedPoint> kept(points.begin(), points.end());

  n_ = n;
  h_ = h;
  codes_ = std::move(codes);
  owners_ = std::move(owners);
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

  const std::size_t* const owner = owners_.data() + 3;
  const common::SpecifiedPoint* const point = points_.data();

  // The normal equation of the station before a slope point, kept while its
  // slope condition takes the station's place; it still carries the unknown
  // couple that holds the slope, which the equation two stations further on
  // eliminates. Slope points at neighbouring stations keep theirs side by
  // side, one for each parity of the station.
  struct HeldEquation {
    double A = 0.0, B = 0.0, C = 0.0, g = 0.0;
    double slope = 0.0;
  };
  HeldEquation held[2];
  int unheld = SolveChanges::kNoStation;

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
    double g = den == 0.0 ? 0.0 : -1.0 / den;
    if (den == 0.0 && unheld == SolveChanges::kNoStation && j >= 0 && j <= n && EI[j] != 0.0 &&
        code[j] != kDeflection && code[j] != kDeflectionAndSlope) {
      unheld = j;
    }
    double A0 = g * (a * A[j - 2] + D * A[j - 1] - f);
    double B0 = g * (D * C[j - 1] + d);
    double C0 = g * e;

    const int kind = code[j];
    if (kind == kDeflection || kind == kDeflectionAndSlope) {
      // The reaction force at a held deflection takes up this equation, and
      // with it any couple of a slope point just above.
      A[j] = point[owner[j]].DEFL;
      B[j] = 0.0;
      C[j] = 0.0;
      continue;
    }

    HeldEquation& slot = held[static_cast<std::size_t>(j + 3) % 2];
    if (code[j - 2] == kBeforeSlope) {
      // Eliminate the couple of the slope point at j-1 between this equation
      // and the one kept at j-2. A zero pivot on either side is treated like
      // any other zero pivot: the term it would divide by is taken as zero.
      const double G = slot.g == 0.0 ? 0.0 : g / slot.g;
      const double pivot = 1.0 - ((slot.C - 1.0) + slot.B * B[j - 1]) * G;
      const double F = pivot == 0.0 ? 0.0 : 1.0 / pivot;
      C0 = C0 * F;
      B0 = (B0 + slot.B * C[j - 1] * G) * F;
      A0 = (A0 + (2.0 * h * slot.slope + slot.A + slot.B * A[j - 1]) * G) * F;
      g = g * F;
    }

    if (kind == kBeforeSlope) {
      // w_j = w_{j+2} - 2h SLOPE: the central-difference slope about the point.
      slot = HeldEquation{A0, B0, C0, g, point[owner[j]].SLOPE};
      A[j] = -2.0 * h * slot.slope;
      B[j] = 0.0;
      C[j] = 1.0;
    } else {
      A[j] = A0;
      B[j] = B0;
      C[j] = C0;
    }
  }

  // Back substitution from the bottom up. Stations 0 .. N are compared with
  // the deflections they replace; a deflection that is not a number counts as
  // changed and beyond the limit, so it can never pass for a closed solution.
  SolveChanges changes;
  changes.unheld_station = unheld;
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
