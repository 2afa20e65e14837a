// Specified points that share a station, run end to end: a cantilever wall
// hanging from a head held by a deflection record and a slope record runs to
// its end exactly as the wall held by one record giving both.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "engine/run_fixture.h"

namespace lumbor::engine {
namespace {

constexpr double kL = 10.0;    // wall length, m
constexpr double kQ0 = 100.0;  // pressure at the base, kN/m per m of depth
constexpr double kEI = 1.6e5;  // 2.0E+08 kN/m2 x 8.0E+08 mm4, kN-m2
constexpr int kN = 100;

// SI wall of kN increments under a specified triangular pressure (zero at
// the head, kQ0 at the base), held at its head by `records` (`count` of them).
std::string held_head_input(int count, const std::string& records) {
  std::ostringstream in;
  in << "CANTILEVER HELD AT ITS HEAD\n"
     << "2 " << count << " 1 1 0 1 0 0 0 0 0 0\n"
     << kN << " " << kL / kN << " 100.0 1e-9 0.0 1.0 " << kL << " 0 0 0\n"
     << records << "0.0 " << kL << " 1\n"
     << "1 1 0 0\n'STEEL'\n0 0 0 0 0 0 0 0\n0 0 0 8.0E8 0 0 0 0 2.0E8 0 0 0\n0 0 0 0 0\n'NONE'\n"
     << "0 0\n"
     << "0\n0\n"
     << "2\n0.0 0.0\n"
     << kL << " " << kQ0 << "\n"
     << "0\n";
  return in.str();
}

// The report from the results heading up to the node reactions, which list
// every point of its own.
std::string station_results(const std::string& report) {
  const std::size_t from = report.find("\n     RESULTS\n");
  const std::size_t to = report.find("\n     NODE REACTIONS\n");
  return from == std::string::npos || to == std::string::npos ? std::string()
                                                              : report.substr(from, to - from);
}

// The node reaction line of point k (one blank, k in five digits).
std::string reaction_line(const std::string& report, int k) {
  const std::string key = "\n " + std::string(4, ' ') + std::to_string(k) + "      0 ";
  const std::size_t at = report.find(key, report.find("\n     NODE REACTIONS\n"));
  return at == std::string::npos ? std::string()
                                 : report.substr(at + 7, report.find('\n', at + 1) - at - 7);
}

// The base deflection in the plot-data results block (last station line).
double base_deflection(const std::string& plot) {
  std::istringstream in(plot);
  std::string line;
  const std::string header = " 0 " + std::to_string(kN + 1) + " 2";
  while (std::getline(in, line) && line != header) {
  }
  double x = 0.0, w = std::nan("");
  for (int s = 0; s <= kN && std::getline(in, line); ++s) std::istringstream(line) >> x >> w;
  return w;
}

struct HeldHeadCase {
  const char* name;
  int count;
  const char* records;
};

TEST(SpecifiedPointsRun, DeflectionAndSlopeRecordsAtTheHeadHoldLikeOneRecord) {
  testing_support::RunDirectory one;
  ASSERT_EQ(one.run(held_head_input(1, "3 0 0.01 0.002\n")), 0);
  const std::string results = station_results(one.report());
  ASSERT_FALSE(results.empty()) << one.report();
  const std::string reaction = reaction_line(one.report(), 1);
  ASSERT_FALSE(reaction.empty()) << one.report();
  // Cantilever hanging from a clamped head under q = q0 x / L: the free base
  // deflects 11 q0 L^4 / (120 EI) beyond the line of the held head
  // (0.01 m, 0.002 rad). The held slope shares its couple between
  // the stations either side of the head, a first-order shift of a few
  // increments' worth: within 3 % at 100 increments.
  const double bending = 11.0 * kQ0 * std::pow(kL, 4) / (120.0 * kEI);
  EXPECT_NEAR(base_deflection(one.plot()), 0.01 + 0.002 * kL + bending, 0.03 * bending);

  const HeldHeadCase cases[] = {
      {"deflection record, then slope record", 2, "1 0 0.01 0.0\n2 0 0.0 0.002\n"},
      {"slope record, then deflection record", 2, "2 0 0.0 0.002\n1 0 0.01 0.0\n"},
  };
  for (const HeldHeadCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::RunDirectory two;
    ASSERT_EQ(two.run(held_head_input(c.count, c.records)), 0);
    EXPECT_EQ(two.report().find("OVERLAP"), std::string::npos) << two.report();
    EXPECT_EQ(station_results(two.report()), results);
    // Both records hold station 0, and each lists the force that holds it.
    EXPECT_EQ(reaction_line(two.report(), 1), reaction);
    EXPECT_EQ(reaction_line(two.report(), 2), reaction);
    EXPECT_EQ(two.plot(), one.plot());
  }
}

}  // namespace
}  // namespace lumbor::engine
