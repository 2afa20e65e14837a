// A cantilever wall fixed at its base by a specified deflection and slope, loaded
// by a specified triangular earth pressure, run end to end and compared with the
// beam closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run_fixture.h"

namespace lumbor::engine {
namespace {

constexpr double kL = 10.0;      // wall length, m
constexpr double kQ0 = 100.0;    // pressure at the base, kN/m per m of depth
constexpr double kEI = 1.6e5;    // 2.0E+08 kN/m2 x 8.0E+08 mm4, kN-m2

std::string cantilever_input(int n) {
  const double h = kL / n;
  std::ostringstream in;
  in << "FIXED BASE CANTILEVER, SPECIFIED TRIANGULAR PRESSURE\n"
     << "2 1 1 1 0 1 0 0 0 0 0 0\n"
     << n << " " << h << " 100.0 1e-9 0.0 1.0 " << kL << " 0 0 0\n"
     << "3 " << n << " 0.0 0.0\n"
     << "0.0 " << kL << " 1\n"
     << "1 1 0 0\n'STEEL'\n0 0 0 0 0 0 0 0\n0 0 0 8.0E8 0 0 0 0 2.0E8 0 0 0\n0 0 0 0 0\n'NONE'\n"
     << "0 0\n"
     << "0\n0\n"
     << "2\n0.0 0.0\n" << kL << " " << kQ0 << "\n"
     << "0\n";
  return in.str();
}

struct StationLine {
  double x, w, m, v, f, ei, soil;
};

// The station lines of the one results block in the plot-data file.
std::vector<StationLine> results_block(const std::string& plot, int n) {
  std::istringstream in(plot);
  std::string line;
  const std::string header = " 0 " + std::to_string(n + 1) + " 2";
  while (std::getline(in, line) && line != header) {
  }
  std::vector<StationLine> rows;
  for (int s = 0; s <= n && std::getline(in, line); ++s) {
    StationLine r{};
    std::istringstream(line) >> r.x >> r.w >> r.m >> r.v >> r.f >> r.ei >> r.soil;
    rows.push_back(r);
  }
  return rows;
}

double top_deflection_error(int n) {
  testing_support::RunDirectory dir;
  EXPECT_EQ(dir.run(cantilever_input(n)), 0);
  const auto rows = results_block(dir.plot(), n);
  EXPECT_EQ(rows.size(), static_cast<size_t>(n + 1));
  const double exact = kQ0 * std::pow(kL, 4) / (30.0 * kEI);
  return rows.empty() ? 1.0 : (rows[0].w - exact) / exact;
}

// The slope held at the base takes the fixing couple, which the equations share
// between the stations either side of it: the last half increment carries about
// half the curvature, as if the wall were clamped a fraction of an increment
// higher. For this load the top deflection goes with the clamped length to the
// fifth power, so the error is first order and below 5 x (h/2) / L = 2.5 / N.
TEST(FixedBaseCantilever, TopDeflectionConvergesToTheClosedForm) {
  const double e100 = top_deflection_error(100);
  const double e200 = top_deflection_error(200);
  EXPECT_LT(e100, 0.0);
  EXPECT_GT(e100, -2.5 / 100);
  EXPECT_LT(e200, 0.0);
  EXPECT_GT(e200, -2.5 / 200);
  EXPECT_NEAR(e200 / e100, 0.5, 0.1);
}

// Above the base the wall is statically determinate: the moment at station k is
// that of the station loads q(x_j) h above it, the trapezoidal sum of the exact
// moment integral. With q = q0 x / L its error is exact: M_k = q0 (x^3 - x h^2) / (6 L).
TEST(FixedBaseCantilever, MomentsAboveTheBaseAreThoseOfTheStationLoads) {
  const int n = 10;
  const double h = kL / n;
  testing_support::RunDirectory dir;
  ASSERT_EQ(dir.run(cantilever_input(n)), 0);
  const auto rows = results_block(dir.plot(), n);
  ASSERT_EQ(rows.size(), static_cast<size_t>(n + 1));
  for (int k = 0; k < n; ++k) {
    const double x = k * h;
    const double expected = kQ0 * (x * x * x - x * h * h) / (6.0 * kL);
    EXPECT_NEAR(rows[static_cast<std::size_t>(k)].m, expected,
                5e-5 * std::max(1.0, std::abs(expected)))
        << "station " << k;
    // The closed-form moment q0 x^3 / (6 L) within that discretisation error.
    EXPECT_NEAR(rows[static_cast<std::size_t>(k)].m, kQ0 * x * x * x / (6.0 * kL),
                kQ0 * x * h * h / (6.0 * kL) + 1e-3);
  }
  // The held slope leaves half the fixing moment at the base station.
  const double fixing = kQ0 * (kL * kL * kL - kL * h * h) / (6.0 * kL);
  EXPECT_NEAR(rows[n].m, fixing / 2.0, 5e-4 * fixing);
}

TEST(FixedBaseCantilever, PressureIsEchoedLoadedAndPlotted) {
  testing_support::RunDirectory dir;
  ASSERT_EQ(dir.run(cantilever_input(10)), 0);
  const std::string stars = "      " + std::string(50, '*') + "\n";
  EXPECT_NE(dir.report().find("\n\n" + stars +
                              "      *        SPECIFIED ACTIVE EARTH PRESSURE         *\n" + stars +
                              "\n\n"
                              "         DEPTH         ACTIVE EARTH PRESSURE\n"
                              "           M                   KN/ M\n"
                              "        --------       ------------------------\n"
                              "      0.00000E+00         0.00000E+00\n"
                              "      1.00000E+01         1.00000E+02\n"),
            std::string::npos)
      << dir.report();
  // Station loads: q(x) h at stations 1 .. 10 (1 m apart), shown as the net force
  // of the free stations (station 9 also carries half the couple that holds the slope).
  const auto rows = results_block(dir.plot(), 10);
  ASSERT_EQ(rows.size(), 11u);
  for (int k = 1; k < 9; ++k)
    EXPECT_NEAR(rows[static_cast<std::size_t>(k)].f, 10.0 * k, 1e-3) << "station " << k;
  // The profile piece: two records, depth, load per depth, then columns 12, 7, 9,
  // 11, 10 and 8 (column 12 set to the load per depth for a specified table).
  EXPECT_TRUE(dir.plot().starts_with(
      " 2\n"
      "   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00\n"
      "   1.00000E+01   1.00000E+02   1.00000E+02   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00\n"
      " 2 0\n"))
      << dir.plot();
}

}  // namespace
}  // namespace lumbor::engine
