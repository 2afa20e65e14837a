// A single pile loaded at its free head, the excavation level at the top and
// no earth pressure, run end to end on generated p-y curves, against an
// independent nonlinear solution written here: Matlock's soft-clay and Reese's
// sand curves evaluated from their published formulas at the five curve depths
// of the layer (linear between them, as the curves act along the wall), and
// the beam on these springs solved by finite differences with secant moduli.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run_fixture.h"

namespace lumbor::engine {
namespace {

constexpr int kN = 80;
constexpr double kH = 6.0;                 // in
constexpr double kLength = kN * kH;        // 480 in
constexpr double kEI = 29.0e6 * 3000.0;    // lb in^2
constexpr double kWidth = 24.0;            // in: WP; WA four times it, a single pile

// Soil resistance per unit length (positive) at deflection y >= 0 of a curve.
using Curve = std::function<double(double)>;

// Deflections of the pile, stations 0 .. N, under the head load: EI w'''' +
// p(w) = 0 with a free head (M = 0, EI w''' = P) and a free tip, p(w) taken
// as a secant modulus times w, repeated until the deflections settle.
std::vector<double> solve_pile(const std::vector<Curve>& station_curves, double EI, double P) {
  const int n = kN + 5;  // unknowns w(-2) .. w(N+2)
  const auto at = [](int station) { return station + 2; };
  std::vector<double> w(static_cast<std::size_t>(n), 0.0), secant(kN + 1, 0.0);
  for (int s = 0; s <= kN; ++s) {
    secant[static_cast<std::size_t>(s)] = station_curves[static_cast<std::size_t>(s)](1e-3) / 1e-3;
  }
  for (int iteration = 0; iteration < 500; ++iteration) {
    std::vector<std::vector<double>> A(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n) + 1, 0.0));
    const auto set = [&](int row, int col, double v) { A[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] += v; };
    const double c = EI / std::pow(kH, 4);
    int row = 0;
    for (int s = 0; s <= kN; ++s, ++row) {
      const double stencil[5] = {1, -4, 6, -4, 1};
      for (int j = 0; j < 5; ++j) set(row, at(s - 2 + j), c * stencil[j]);
      set(row, at(s), secant[static_cast<std::size_t>(s)]);
    }
    // Free head: w'' = 0 and EI w''' = P; free tip: w'' = w''' = 0.
    set(row, at(-1), 1), set(row, at(0), -2), set(row, at(1), 1), ++row;
    set(row, at(2), 1), set(row, at(1), -2), set(row, at(-1), 2), set(row, at(-2), -1);
    A[static_cast<std::size_t>(row)][static_cast<std::size_t>(n)] = 2 * P * kH * kH * kH / EI, ++row;
    set(row, at(kN - 1), 1), set(row, at(kN), -2), set(row, at(kN + 1), 1), ++row;
    set(row, at(kN + 2), 1), set(row, at(kN + 1), -2), set(row, at(kN - 1), 2), set(row, at(kN - 2), -1);
    // Gaussian elimination with partial pivoting.
    for (int k = 0; k < n; ++k) {
      int pivot = k;
      for (int i = k + 1; i < n; ++i) {
        if (std::abs(A[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]) > std::abs(A[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(k)])) pivot = i;
      }
      std::swap(A[static_cast<std::size_t>(k)], A[static_cast<std::size_t>(pivot)]);
      for (int i = k + 1; i < n; ++i) {
        const double f = A[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] / A[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)];
        if (f == 0.0) continue;
        for (int j = k; j <= n; ++j) A[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] -= f * A[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
      }
    }
    std::vector<double> next(static_cast<std::size_t>(n));
    for (int k = n - 1; k >= 0; --k) {
      double sum = A[static_cast<std::size_t>(k)][static_cast<std::size_t>(n)];
      for (int j = k + 1; j < n; ++j) sum -= A[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] * next[static_cast<std::size_t>(j)];
      next[static_cast<std::size_t>(k)] = sum / A[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)];
    }
    double change = 0.0;
    for (int i = 0; i < n; ++i) change = std::max(change, std::abs(next[static_cast<std::size_t>(i)] - w[static_cast<std::size_t>(i)]));
    w = next;
    for (int s = 0; s <= kN; ++s) {
      const double y = std::max(std::abs(w[static_cast<std::size_t>(at(s))]), 1e-9);
      const double fresh = station_curves[static_cast<std::size_t>(s)](y) / y;
      // Halfway to the new secant: the iteration settles without overshooting.
      secant[static_cast<std::size_t>(s)] = 0.5 * (secant[static_cast<std::size_t>(s)] + fresh);
    }
    if (change < 1e-9 && iteration > 20) break;
  }
  return std::vector<double>(w.begin() + 2, w.begin() + 2 + kN + 1);
}

// The curves along the pile: linear in depth between the five curve depths.
std::vector<Curve> along_the_pile(const std::function<Curve(double)>& curve_at) {
  const double depths[5] = {0.1, kLength / 4, kLength / 2, 3 * kLength / 4, kLength - 0.1};
  std::vector<Curve> curves;
  for (int s = 0; s <= kN; ++s) {
    const double x = s * kH;
    int k = 0;
    while (k < 3 && x > depths[k + 1]) ++k;
    const double t = std::clamp((x - depths[k]) / (depths[k + 1] - depths[k]), 0.0, 1.0);
    const Curve upper = curve_at(depths[k]), lower = curve_at(depths[k + 1]);
    curves.push_back([=](double y) { return (1 - t) * upper(y) + t * lower(y); });
  }
  return curves;
}

std::vector<double> engine_deflections(const std::string& layer, double load) {
  std::ostringstream in;
  in << "LATERALLY LOADED PILE\n1 0 1 1 0 0 2 0 0 0 0 0\n"
     << kN << " " << kH << " 100.0 1e-7 0.0 12 " << kLength << " 300 0 0\n"
     << "0.0 " << kLength / 12 << " 1\n"
     << "1 1 0 0\n'PILE'\n0 0 0 0 0 0 0 0\n0 0 0 3000 0 0 0 0 29.0E6 0 0 0\n0 0 0 0 0\n'N'\n0 0\n"
     << "1\n1 0 0 " << load << " 0 0\n0\n"
     << "0 " << 4 * kWidth << " " << kWidth << " 1000 1000 1 0 0 0\n0 0 0 0 0 0\n0\n" << layer
     << "0\n";
  testing_support::RunDirectory dir;
  EXPECT_EQ(dir.run(in.str()), 0);
  std::istringstream plot(dir.plot());
  std::string line;
  const std::string header = " 0 " + std::to_string(kN + 1) + " 1";
  while (std::getline(plot, line) && line != header) {
  }
  std::vector<double> w;
  for (int s = 0; s <= kN && std::getline(plot, line); ++s) {
    double x = 0.0, ws = 0.0;
    std::istringstream(line) >> x >> ws;
    w.push_back(ws);
  }
  EXPECT_EQ(static_cast<int>(w.size()), kN + 1) << dir.report();
  return w;
}

void expect_close(const std::vector<double>& engine, const std::vector<double>& independent,
                  double tolerance) {
  ASSERT_EQ(engine.size(), independent.size());
  const double head = independent[0];
  ASSERT_GT(head, 0.0);
  EXPECT_NEAR(engine[0], head, tolerance * head) << "head deflection";
  for (int s : {5, 10, 20, 30}) {
    EXPECT_NEAR(engine[static_cast<std::size_t>(s)], independent[static_cast<std::size_t>(s)], tolerance * head)
        << "station " << s;
  }
}

TEST(LaterallyLoadedPile, IndependentSolverMatchesTheBeamOnAnElasticFoundation) {
  // Linear springs k = 20000 lb/in per in (beta L = 7.4, a long pile): the
  // head deflection 2 P beta / k.
  const double k = 20000.0, P = 10000.0;
  const std::vector<double> w =
      solve_pile(std::vector<Curve>(kN + 1, [k](double y) { return k * y; }), kEI, P);
  const double beta = std::pow(k / (4 * kEI), 0.25);
  EXPECT_NEAR(w[0], 2 * P * beta / k, 0.01 * w[0]);
}

TEST(LaterallyLoadedPile, SoftClayMatchesMatlocksCurves) {
  const double c = 5.0, gamma = 0.0208, e50 = 0.02, b = kWidth;
  const auto matlock = [=](double x) -> Curve {
    const double pu = std::min(3 + gamma * x / c + 0.5 * x / b, 9.0) * c * b;
    const double y50 = 2.5 * e50 * b;
    return [=](double y) { return y >= 8 * y50 ? pu : 0.5 * pu * std::cbrt(y / y50); };
  };
  const double P = 30000.0;
  const std::vector<double> independent = solve_pile(along_the_pile(matlock), kEI, P);
  const std::vector<double> engine =
      engine_deflections("1 1 0\n1 480\n0.0208 5 0 0.02 0 0\n0.0208 5 0 0.02 0 0\n", P);
  expect_close(engine, independent, 0.03);
}

TEST(LaterallyLoadedPile, SandMatchesReesesCurves) {
  const double pi = static_cast<double>(3.1416f);
  const double phi = 34 * pi / 180, gamma = 0.0694, k = 150.0, b = kWidth;
  const auto reese = [=](double x) -> Curve {
    const double a = phi / 2, be = pi / 4 + phi / 2, K0 = 0.4;
    const double Ka = std::pow(std::tan(pi / 4 - phi / 2), 2);
    const double wedge =
        gamma * x * (K0 * x * std::tan(phi) * std::sin(be) / (std::tan(be - phi) * std::cos(a)) +
                     std::tan(be) / std::tan(be - phi) * (b + x * std::tan(be) * std::tan(a)) +
                     K0 * x * std::tan(be) * (std::tan(phi) * std::sin(be) - std::tan(a)) - Ka * b);
    const double flow = (Ka * (std::pow(std::tan(be), 8) - 1) +
                         K0 * std::tan(phi) * std::pow(std::tan(be), 4)) * b * gamma * x;
    const double ps = std::min(wedge, flow);
    // Static A and B against x/b.
    const double nodes[] = {0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6};
    const double As[] = {2.83, 2.48, 2.11, 1.76, 1.48, 1.23, 1.06, 0.90, 0.88, 0.88};
    const double Bs[] = {2.14, 1.83, 1.54, 1.27, 1.05, 0.86, 0.71, 0.53, 0.50, 0.50};
    const auto table = [&](const double* v) {
      const double r = x / b;
      for (int i = 1; i < 10; ++i) {
        if (r <= nodes[i]) return v[i - 1] + (v[i] - v[i - 1]) * (r - nodes[i - 1]) / (nodes[i] - nodes[i - 1]);
      }
      return v[9];
    };
    const double pu = table(As) * ps, pm = table(Bs) * ps, kx = k * x;
    double ym = b / 60, yu = 3 * b / 80;
    const double m = (pu - pm) / (yu - ym), n = pm / (m * ym), C = pm / std::pow(ym, 1 / n);
    const double yk = std::pow(C / kx, n / (n - 1));
    if (yk > yu) {  // the initial line reaches past yu: straight up to pu
      ym = ym / yu * (pu / kx);
      yu = pu / kx;
    }
    return [=](double y) {
      double p = y >= ym ? (y < yu ? pm + m * (y - ym) : pu) : y <= yk ? kx * y : C * std::pow(y, 1 / n);
      return std::min(p, kx * y);
    };
  };
  const double P = 30000.0;
  const std::vector<double> independent = solve_pile(along_the_pile(reese), kEI, P);
  const std::vector<double> engine =
      engine_deflections("1 1 0\n4 480\n0.0694 0 34 0 150 0\n0.0694 0 34 0 150 0\n", P);
  expect_close(engine, independent, 0.03);
}

}  // namespace
}  // namespace lumbor::engine
