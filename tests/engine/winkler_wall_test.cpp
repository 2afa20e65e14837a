// A long wall on linear user p-y curves p = -k y with a load at its free head,
// run end to end: the head deflection of a beam on an elastic foundation is
// 2 P beta / k with beta = (k / 4 EI)^(1/4) (Hetenyi).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "common/limits.h"
#include "engine/run_fixture.h"

namespace lumbor::engine {
namespace {

constexpr double kLength = 1800.0;  // in, over 17 / beta: the far end does not matter
constexpr double kEI = 29.0e6 * 500.0;
constexpr double kModulus = 500.0;  // lb/in per in of deflection, per in of wall
constexpr double kHeadLoad = 1000.0;

// `inertia` in in^4 of a steel wall (E = 29e6 psi).
std::string winkler_input(int n, double inertia = kEI / 29.0e6) {
  const double h = kLength / n;
  std::ostringstream in;
  in << "WINKLER WALL\n1 0 1 1 0 0 1 2 0 0 0 0\n"
     << n << " " << h << " 100.0 1e-8 0.0 12 " << kLength << " 20 0 0\n"
     << "0.0 " << kLength / 12.0 << " 1\n"
     << "1 1 0 0\n'W'\n0 0 0 0 0 0 0 0\n0 0 0 " << inertia << " 0 0 0 0 29.0E6 0 0 0\n0 0 0 0 0\n'N'\n0 0\n"
     << "1\n1 0 0 " << kHeadLoad << " 0 0\n0\n"
     // Two continued curves, at the head and at the tip: every station between
     // takes the same straight curve, the two ends half of it.
     << "0 2 1.0 1.0\n-10 " << 10 * kModulus << "\n10 " << -10 * kModulus << "\n"
     << n << " 2 1.0 1.0\n-10 " << 10 * kModulus << "\n10 " << -10 * kModulus << "\n"
     << "0\n";
  return in.str();
}

double head_deflection(int n, double inertia = kEI / 29.0e6) {
  testing_support::RunDirectory dir;
  EXPECT_EQ(dir.run(winkler_input(n, inertia)), 0);
  std::istringstream plot(dir.plot());
  std::string line;
  const std::string header = " 0 " + std::to_string(n + 1) + " 1";
  while (std::getline(plot, line) && line != header) {
  }
  double x = -1.0, w = 0.0;
  std::getline(plot, line);
  std::istringstream(line) >> x >> w;
  EXPECT_EQ(x, 0.0);
  return w;
}

TEST(WinklerWall, HeadDeflectionConvergesToTheClosedForm) {
  const double beta = std::pow(kModulus / (4.0 * kEI), 0.25);
  const double exact = 2.0 * kHeadLoad * beta / kModulus;
  const double coarse = (head_deflection(150) - exact) / exact;  // beta h = 0.116
  const double fine = (head_deflection(300) - exact) / exact;    // beta h = 0.058
  // Central differences: the error goes with (beta h)^2 and quarters with h / 2;
  // at beta h = 0.116 it is a fraction of a per cent.
  EXPECT_LT(std::abs(coarse), 0.01);
  EXPECT_LT(std::abs(fine), std::abs(coarse) / 3.0);
  EXPECT_GT(std::abs(fine), std::abs(coarse) / 5.0);
}

// The finest grid the input admits still solves to the closed form: round-off
// in the five-term recursion grows as (length / increment)^4 and is what bounds
// the number of increments. A wall of beta L = 4 on linear springs, loaded at
// its free head, has the head deflection of the free-free beam on an elastic
// foundation (Hetenyi): 2 P beta / k (sinh cosh - sin cos) / (sinh^2 - sin^2)
// of beta L.
TEST(WinklerWall, FinestGridHoldsTheClosedFormOfAFiniteBeam) {
  const double inertia = 176745.0;  // EI = 5.13e12 lb in^2: beta L = 4.0
  const double beta = std::pow(kModulus / (4.0 * 29.0e6 * inertia), 0.25);
  const double x = beta * kLength;
  ASSERT_NEAR(x, 4.0, 1e-3);
  const double exact = 2.0 * kHeadLoad * beta / kModulus *
                       (std::sinh(x) * std::cosh(x) - std::sin(x) * std::cos(x)) /
                       (std::sinh(x) * std::sinh(x) - std::sin(x) * std::sin(x));
  const double w = head_deflection(common::kMaxIncrements, inertia);
  EXPECT_NEAR(w, exact, 1e-3 * exact);
}

}  // namespace
}  // namespace lumbor::engine
