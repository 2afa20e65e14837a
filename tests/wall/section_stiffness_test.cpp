#include "wall/section_stiffness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumbor::wall {
namespace {

common::ThrustLevel table(std::vector<common::CurvaturePoint> points) {
  common::ThrustLevel t;
  t.points = std::move(points);
  return t;
}

// Moment first, curvature second, as the tables are read.
const common::ThrustLevel kTable = table({{0, 0}, {100, 0.001}, {150, 0.003}, {160, 0.01}});
// A table that does not start at the origin, so that its secant at a tiny
// curvature differs from the secant of its second point.
const common::ThrustLevel kOffset = table({{10, 0}, {100, 0.001}});

struct SecantCase {
  const char* name;
  const common::ThrustLevel* table;
  double phi;
  double expected;  // worked out by hand
};

class SecantEi : public testing::TestWithParam<SecantCase> {};

TEST_P(SecantEi, MomentOverCurvature) {
  const SecantCase& tc = GetParam();
  EXPECT_NEAR(secant_ei(*tc.table, tc.phi), tc.expected, std::fabs(tc.expected) * 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SecantEi,
    testing::Values(
        // Straight: the secant of the second point, 100 / 0.001.
        SecantCase{"ZeroCurvature", &kTable, 0.0, 1.0e5},
        SecantCase{"AtSinglePrecisionThreshold", &kOffset, static_cast<double>(1.0e-8f), 1.0e5},
        // 1.0e-8 in double lies above 1.0e-8f: M = 10 + 1e-8 * 90 / 0.001 = 10.0009.
        SecantCase{"JustAboveThreshold", &kOffset, 1.0e-8, 10.0009 / 1.0e-8},
        // First segment: M = 0.0005 * 100 / 0.001 = 50.
        SecantCase{"InsideFirstSegment", &kTable, 0.0005, 50.0 / 0.0005},
        SecantCase{"AtSecondPoint", &kTable, 0.001, 100.0 / 0.001},
        // M = 100 + 0.001 * 50 / 0.002 = 125.
        SecantCase{"BetweenPoints", &kTable, 0.002, 125.0 / 0.002},
        SecantCase{"AtTabulatedPoint", &kTable, 0.003, 150.0 / 0.003},
        SecantCase{"AtLastPoint", &kTable, 0.01, 160.0 / 0.01},
        // The moment holds at 160 beyond the table.
        SecantCase{"BeyondTable", &kTable, 0.02, 160.0 / 0.02},
        SecantCase{"FarBeyondTable", &kTable, 1.0, 160.0}),
    [](const testing::TestParamInfo<SecantCase>& case_info) { return case_info.param.name; });

TEST(SecantEi, TableTooShortGivesNoStiffness) {
  EXPECT_EQ(secant_ei(table({}), 0.5), 0.0);
  EXPECT_EQ(secant_ei(table({{5, 1}}), 0.5), 0.0);
}

// A wall of cross sections with the given stiffness and wall sections
// (top, bottom, cross section).
class StationEi : public testing::Test {
 protected:
  void add_elastic(double ei_top, double ei_bot) {
    common::CrossSection c;
    c.EI_top = ei_top;
    c.EI_bot = ei_bot;
    wall_.cross_sections.push_back(c);
  }
  void add_nonlinear(const common::ThrustLevel& t) {
    common::CrossSection c;
    c.KNONL = 1;
    c.KNLTYPE = 2;
    c.EI_top = c.EI_bot = -1.0;  // not used for a nonlinear section
    c.levels = {t};
    wall_.cross_sections.push_back(c);
  }
  void add_section(double top, double bottom, int isec) {
    wall_.sections.push_back({top, bottom, isec});
  }
  double ei(double depth, double phi = 0.0) const { return station_ei(wall_, depth, phi); }

  common::Wall wall_;
};

TEST_F(StationEi, NoWallSectionsGivesZero) { EXPECT_EQ(ei(3.0), 0.0); }

TEST_F(StationEi, TwoSectionsEachGiveTheirOwnEi) {
  add_elastic(100.0, 100.0);
  add_elastic(700.0, 700.0);
  add_section(0.0, 10.0, 1);
  add_section(10.0, 25.0, 2);
  EXPECT_EQ(ei(4.0), 100.0);
  EXPECT_EQ(ei(17.5), 700.0);
  // At the shared depth the first section whose bottom reaches it holds it.
  EXPECT_EQ(ei(10.0), 100.0);
}

TEST_F(StationEi, TaperedSectionVariesLinearlyBetweenItsDepths) {
  add_elastic(100.0, 300.0);
  add_section(2.0, 12.0, 1);
  struct Case {
    double depth, expected;
  };
  // EI = 100 + (x - 2) * 200 / 10.
  const Case cases[] = {{2.0, 100.0}, {4.5, 150.0}, {7.0, 200.0}, {11.0, 280.0}, {12.0, 300.0}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.depth);
    EXPECT_NEAR(ei(tc.depth), tc.expected, 1e-12 * tc.expected);
  }
}

TEST_F(StationEi, AboveFirstTopAndBelowLastBottomTakeTheEndValues) {
  add_elastic(100.0, 300.0);
  add_elastic(500.0, 900.0);
  add_section(2.0, 12.0, 1);
  add_section(12.0, 20.0, 2);
  EXPECT_EQ(ei(0.0), 100.0);
  EXPECT_EQ(ei(-1.0), 100.0);
  EXPECT_EQ(ei(20.0), 900.0);
  EXPECT_EQ(ei(30.0), 900.0);
  // Inside the second section: 500 + (16 - 12) * 400 / 8 = 700.
  EXPECT_NEAR(ei(16.0), 700.0, 1e-12 * 700.0);
}

TEST_F(StationEi, SectionOfNoLengthGivesItsBottomValue) {
  add_elastic(100.0, 100.0);
  add_elastic(400.0, 600.0);
  add_elastic(800.0, 800.0);
  add_section(0.0, 5.0, 1);
  add_section(6.0, 6.0, 2);
  add_section(6.0, 9.0, 3);
  const double at_six = ei(6.0);
  EXPECT_FALSE(std::isnan(at_six));
  EXPECT_EQ(at_six, 600.0);
}

TEST_F(StationEi, NonlinearSectionUsesItsTableAtTheCurvature) {
  add_elastic(100.0, 100.0);
  add_nonlinear(kTable);
  add_section(0.0, 10.0, 1);
  add_section(10.0, 20.0, 2);
  EXPECT_EQ(ei(5.0, 0.002), 100.0);
  EXPECT_NEAR(ei(15.0, 0.0), 1.0e5, 1e-12 * 1.0e5);
  EXPECT_NEAR(ei(15.0, 0.002), 125.0 / 0.002, 1e-12 * 125.0 / 0.002);
  EXPECT_NEAR(ei(25.0, 0.02), 160.0 / 0.02, 1e-12 * 160.0 / 0.02);
}

// The iteration computes an elastic wall's stiffness once: only a wall
// section of a nonlinear (or missing) cross section makes it follow the
// curvature.
TEST_F(StationEi, FollowsTheCurvatureOnlyWithANonlinearSection) {
  EXPECT_FALSE(ei_follows_curvature(wall_));
  add_elastic(100.0, 300.0);
  add_nonlinear(kTable);
  add_section(0.0, 10.0, 1);
  EXPECT_FALSE(ei_follows_curvature(wall_));
  add_section(10.0, 20.0, 2);
  EXPECT_TRUE(ei_follows_curvature(wall_));
  wall_.sections.back().ISEC = 3;  // a cross section the wall does not have
  EXPECT_TRUE(ei_follows_curvature(wall_));
  wall_.sections.back().ISEC = 0;
  EXPECT_TRUE(ei_follows_curvature(wall_));
}

}  // namespace
}  // namespace lumbor::wall
