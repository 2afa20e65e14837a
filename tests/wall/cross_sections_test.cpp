/*
 * Tests for prepare_cross_sections: small helpers build walls whose wall sections name cross
 * sections by 1-based index, the wall is prepared in English (unit 1) or SI (unit 2), and the test
 * reads back the derived stiffness or the replaced tables. Elastic sections get EI from modulus
 * times inertia at top and bottom. A nonlinear section takes its EI from N1. A type 10 section
 * swaps its own table for the user EI set that K[29] names. A parameterised suite checks each
 * refused input against the exact InputError text. Only cross sections some wall section names are
 * checked.
 */
#include "wall/cross_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"

namespace lumbor::wall {
namespace {

// Builds an elastic section with the inertia in slot 3 and the modulus in slot 8 of P_top and
// P_bot. EI is their product, so elastic(30, 2, 20, 5) gives 60 at the top and 100 at the bottom.
common::CrossSection elastic(double e_top, double i_top, double e_bot, double i_bot) {
  common::CrossSection c;
  c.P_top[3] = i_top;
  c.P_top[8] = e_top;
  c.P_bot[3] = i_bot;
  c.P_bot[8] = e_bot;
  // The section counts as tapered only when the top and bottom values differ, so kElastic and the
  // EiOfEachUnitSystem cases stay untapered.
  c.KTAPER = (e_top != e_bot || i_top != i_bot) ? 1 : 0;
  return c;
}

// One thrust level. Each point is {moment, curvature}, matching BMOM and CURV in that order, as
// UserEiSets reads them back.
common::ThrustLevel table(double thrust, std::vector<common::CurvaturePoint> points) {
  common::ThrustLevel t;
  t.THRUST = thrust;
  t.points = std::move(points);
  return t;
}

// Marks the section nonlinear with KNONL = 1 and gives it no E or I. Its tables are the only thing
// later checks can inspect.
common::CrossSection nonlinear(int type, std::vector<common::ThrustLevel> levels) {
  common::CrossSection c;
  c.KNONL = 1;
  c.KNLTYPE = type;
  c.levels = std::move(levels);
  return c;
}

// Stacks one wall section of length 10 per entry of isec, each naming that cross section. For
// example, {1, 7} gives [0, 10] naming 1 and [10, 20] naming 7, which is how
// CrossSectionBeyondCount reaches wall section 2.
common::Wall wall_of(std::vector<common::CrossSection> sections, std::vector<int> isec) {
  common::Wall w;
  w.cross_sections = std::move(sections);
  double top = 0.0;
  for (int i : isec) {
    w.sections.push_back({top, top + 10.0, i});
    top += 10.0;
  }
  return w;
}

// Starts at the origin, has a positive moment at a positive second curvature, and has rising
// curvatures, so it passes every table check in the fault suite.
const common::ThrustLevel kGoodTable = table(0.0, {{0, 0}, {100, 0.001}, {150, 0.003}});

// English units leave the inertia as given. SI divides by 10^12 rounded to single precision, so
// 1e8 mm4 comes out slightly above 1e-4 m4: not equal to it, but within 1e-8 relative.
TEST(AnalysisInertia, SiMillimetresToMetresThroughSinglePrecisionTenToTwelve) {
  EXPECT_EQ(common::UnitSystem::of(1).analysis_inertia(1.0e8), 1.0e8);
  // 10^12 is not a float: the nearest one is 999999995904.
  const double single_1e12 = static_cast<double>(1.0e12f);
  EXPECT_EQ(single_1e12, 999999995904.0);
  EXPECT_DOUBLE_EQ(common::UnitSystem::of(2).analysis_inertia(1.0e8), 1.0e8 / single_1e12);
  EXPECT_NE(common::UnitSystem::of(2).analysis_inertia(1.0e8), 1.0e-4);
  EXPECT_NEAR(common::UnitSystem::of(2).analysis_inertia(1.0e8), 1.0e-4, 1.0e-4 * 1.0e-8);
}

TEST(SectionStiffness, EiOfEachUnitSystem) {
  struct Case {
    const char* name;
    int iunit;
    double E, I, expected;
  };
  const Case cases[] = {
      // 2.0E+08 kN/m2 * 8.0E+08 mm4 = 2e8 * 8e-4 m4 = 1.6E+05 kN-m2.
      {"SiExample", 2, 2.0e8, 8.0e8, 1.6e5},
      // 29e6 psi * 1000 in4 = 2.9e10 lb-in2.
      {"English", 1, 29.0e6, 1000.0, 2.9e10},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // One untapered section named by one wall section, so the bottom stiffness must repeat the
    // top.
    common::Wall w = wall_of({elastic(tc.E, tc.I, tc.E, tc.I)}, {1});
    prepare_cross_sections(w, common::UnitSystem::of(tc.iunit));
    // The single-precision 10^12 shifts the SI value by 4e-9 relative.
    EXPECT_NEAR(w.cross_sections[0].EI_top, tc.expected, tc.expected * 1e-8);
    EXPECT_EQ(w.cross_sections[0].EI_bot, w.cross_sections[0].EI_top);
  }
}

TEST(SectionStiffness, TaperedSectionHasTopAndBottomValues) {
  // English units apply no conversion, so the products 30 x 2 and 20 x 5 come back exactly.
  common::Wall w = wall_of({elastic(30.0, 2.0, 20.0, 5.0)}, {1});
  prepare_cross_sections(w, common::UnitSystem::of(1));
  EXPECT_EQ(w.cross_sections[0].EI_top, 60.0);
  EXPECT_EQ(w.cross_sections[0].EI_bot, 100.0);
}

TEST(SectionStiffness, NonlinearSectionTakesEquivalentStiffnessFromN1) {
  // Type 2 must still carry a valid table to pass the checks, hence kGoodTable alongside the N1
  // values.
  common::CrossSection c = nonlinear(2, {kGoodTable});
  c.N1[4] = 4.0e9;  // P4, mm4
  c.N1[8] = 2.5e7;  // P9, kN/m2
  common::Wall w = wall_of({c}, {1});
  prepare_cross_sections(w, common::UnitSystem::of(2));
  // 2.5e7 * 4.0e-3 = 1.0e5.
  EXPECT_NEAR(w.cross_sections[0].EI_top, 1.0e5, 1.0e5 * 1e-8);
  EXPECT_EQ(w.cross_sections[0].EI_bot, w.cross_sections[0].EI_top);
}

TEST(UserEiSets, TypeTenTakesTheSetItsK29Names) {
  // The section's own two levels are discarded. K[29] = 2 picks the second user set, counting from
  // 1.
  common::CrossSection user = nonlinear(10, {kGoodTable, kGoodTable});
  user.K[29] = 2;
  common::Wall w = wall_of({user}, {1});
  // The two sets differ in thrust and in point count, so the assertions show which one was copied.
  w.user_sets = {table(11.0, {{0, 0}, {5, 0.5}}), table(22.0, {{0, 0}, {7, 0.1}, {9, 0.2}})};
  prepare_cross_sections(w, common::UnitSystem::of(1));
  const common::CrossSection& c = w.cross_sections[0];
  ASSERT_EQ(c.levels.size(), 1u);
  EXPECT_EQ(c.levels[0].THRUST, 22.0);
  EXPECT_EQ(c.levels[0].unused, 0.0);
  ASSERT_EQ(c.levels[0].points.size(), 3u);
  EXPECT_EQ(c.levels[0].points[1].BMOM, 7.0);
  EXPECT_EQ(c.levels[0].points[2].CURV, 0.2);
}

TEST(UserEiSets, OtherNonlinearTypesKeepTheirOwnTable) {
  // For type 2, K[29] and the user sets are ignored. The section keeps its own three-point table.
  common::CrossSection own = nonlinear(2, {kGoodTable});
  own.K[29] = 1;
  common::Wall w = wall_of({own}, {1});
  w.user_sets = {table(11.0, {{0, 0}, {5, 0.5}})};
  prepare_cross_sections(w, common::UnitSystem::of(1));
  ASSERT_EQ(w.cross_sections[0].levels.size(), 1u);
  EXPECT_EQ(w.cross_sections[0].levels[0].points.size(), 3u);
}

// The name becomes the gtest case suffix. The message is compared verbatim with what().
struct FaultCase {
  const char* name;
  common::Wall wall;
  std::string message;
};

// Fills count copies of a valid table, so only the set index can be at fault.
common::Wall with_user_sets(common::Wall w, int count) {
  w.user_sets.assign(static_cast<std::size_t>(count), kGoodTable);
  return w;
}

// A user-defined section with no table of its own, pointing at user set number set.
common::CrossSection type_ten(int set) {
  common::CrossSection c = nonlinear(10, {});
  c.K[29] = set;
  return c;
}

class PrepareFault : public testing::TestWithParam<FaultCase> {};

TEST_P(PrepareFault, RefusedWithItsMessage) {
  // The case passes only when prepare_cross_sections throws InputError with the exact text. A
  // return hits FAIL, and any other exception escapes and fails the test.
  common::Wall w = GetParam().wall;
  try {
    prepare_cross_sections(w, common::UnitSystem::of(1));
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

// Unit modulus and inertia at both ends, untapered: a valid filler section.
const common::CrossSection kElastic = elastic(1.0, 1.0, 1.0, 1.0);

INSTANTIATE_TEST_SUITE_P(
    Faults, PrepareFault,
    testing::Values(
        FaultCase{"CrossSectionBeyondCount", wall_of({kElastic, kElastic, kElastic}, {1, 7}),
                  "ERROR -- WALL SECTION 2 NAMES CROSS SECTION 7, WHICH DOES NOT EXIST"},
        FaultCase{"CrossSectionZero", wall_of({kElastic}, {0}),
                  "ERROR -- WALL SECTION 1 NAMES CROSS SECTION 0, WHICH DOES NOT EXIST"},
        FaultCase{"NoCrossSectionsAtAll", wall_of({}, {1}),
                  "ERROR -- WALL SECTION 1 NAMES CROSS SECTION 1, WHICH DOES NOT EXIST"},
        FaultCase{"UserSetBeyondCount",
                  with_user_sets(wall_of({kElastic, kElastic, type_ten(4)}, {1}), 2),
                  "ERROR -- CROSS SECTION 3 NAMES USER EI SET 4, WHICH DOES NOT EXIST"},
        FaultCase{"UserSetZero", with_user_sets(wall_of({type_ten(0)}, {1}), 2),
                  "ERROR -- CROSS SECTION 1 NAMES USER EI SET 0, WHICH DOES NOT EXIST"},
        FaultCase{"NoThrustLevel", wall_of({kElastic, nonlinear(2, {})}, {1, 2}),
                  "ERROR -- NONLINEAR CROSS SECTION 2 HAS NO MOMENT-CURVATURE TABLE"},
        FaultCase{"OnePoint", wall_of({nonlinear(2, {table(0, {{0, 0}})})}, {1}),
                  "ERROR -- NONLINEAR CROSS SECTION 1 HAS FEWER THAN TWO MOMENT-CURVATURE "
                  "POINTS"},
        FaultCase{"SecondCurvatureZero",
                  wall_of({nonlinear(2, {table(0, {{0, 0}, {5, 0}, {9, 1}})})}, {1}),
                  "ERROR -- NONLINEAR CROSS SECTION 1 HAS A SECOND MOMENT-CURVATURE POINT "
                  "WITHOUT POSITIVE CURVATURE"},
        FaultCase{"CurvatureRepeated",
                  wall_of({nonlinear(2, {table(0, {{0, 0}, {5, 1}, {9, 2}, {10, 2}})})}, {1}),
                  "ERROR -- NONLINEAR CROSS SECTION 1 HAS CURVATURES THAT DO NOT INCREASE"},
        FaultCase{"UserSetTooShort",
                  [] {
                    // The user set has a single point. The message adds the set number after the
                    // cross section.
                    common::Wall w = wall_of({type_ten(1)}, {1});
                    w.user_sets = {table(0, {{0, 0}})};
                    return w;
                  }(),
                  "ERROR -- NONLINEAR CROSS SECTION 1 (USER EI SET 1) HAS FEWER THAN TWO "
                  "MOMENT-CURVATURE POINTS"},
        // Stiffness the solution cannot use: a wall of EI = 0 gives alternating
        // deflections; E x I beyond double precision gives no number at all.
        FaultCase{"ZeroModulus", wall_of({kElastic, elastic(0.0, 5.0, 0.0, 5.0)}, {1, 2}),
                  "ERROR -- CROSS SECTION 2 HAS A YOUNG'S MODULUS OF 0.000E+00 AT ITS TOP: IT "
                  "MUST BE ABOVE ZERO"},
        FaultCase{"NegativeModulus", wall_of({elastic(-2.0e7, 5.0, -2.0e7, 5.0)}, {1}),
                  "ERROR -- CROSS SECTION 1 HAS A YOUNG'S MODULUS OF -2.000E+07 AT ITS TOP: IT "
                  "MUST BE ABOVE ZERO"},
        FaultCase{"ZeroInertia", wall_of({elastic(2.0e7, 0.0, 2.0e7, 0.0)}, {1}),
                  "ERROR -- CROSS SECTION 1 HAS A MOMENT OF INERTIA OF 0.000E+00 AT ITS TOP: IT "
                  "MUST BE ABOVE ZERO"},
        FaultCase{"NegativeModulusAndInertia", wall_of({elastic(-1.0, -1.0, -1.0, -1.0)}, {1}),
                  "ERROR -- CROSS SECTION 1 HAS A YOUNG'S MODULUS OF -1.000E+00 AT ITS TOP: IT "
                  "MUST BE ABOVE ZERO"},
        FaultCase{"TaperedToZeroAtTheBottom", wall_of({elastic(2.0e7, 5.0, 2.0e7, 0.0)}, {1}),
                  "ERROR -- CROSS SECTION 1 HAS A MOMENT OF INERTIA OF 0.000E+00 AT ITS BOTTOM: "
                  "IT MUST BE ABOVE ZERO"},
        FaultCase{"ProductOverflows", wall_of({elastic(1.0e300, 1.0e300, 1.0e300, 1.0e300)}, {1}),
                  "ERROR -- CROSS SECTION 1 HAS A BENDING STIFFNESS E x I = 1.000E+300 x "
                  "1.000E+300 AT ITS TOP BEYOND WHAT DOUBLE PRECISION HOLDS"},
        FaultCase{"ProductUnderflows", wall_of({elastic(1.0e-200, 1.0e-200, 1.0e-200, 1.0e-200)}, {1}),
                  "ERROR -- CROSS SECTION 1 HAS A BENDING STIFFNESS E x I = 1.000E-200 x "
                  "1.000E-200 AT ITS TOP BEYOND WHAT DOUBLE PRECISION HOLDS"},
        FaultCase{"NegativeMomentInAUserSet",
                  [] {
                    common::Wall w = wall_of({type_ten(1)}, {1});
                    // The negative moment sits at the third point and is reported as point 3, so
                    // points count from 1.
                    w.user_sets = {table(0, {{0, 0}, {100, 0.001}, {-50, 0.002}})};
                    return w;
                  }(),
                  "ERROR -- NONLINEAR CROSS SECTION 1 (USER EI SET 1) HAS A NEGATIVE MOMENT AT "
                  "POINT 3"},
        FaultCase{"UserSetCurvaturesOutOfOrder",
                  [] {
                    common::Wall w = wall_of({type_ten(1)}, {1});
                    // Curvature falls from 0.002 to 0.001 after the second point.
                    w.user_sets = {table(0, {{0, 0}, {100, 0.002}, {150, 0.001}})};
                    return w;
                  }(),
                  "ERROR -- NONLINEAR CROSS SECTION 1 (USER EI SET 1) HAS CURVATURES THAT DO NOT "
                  "INCREASE"},
        FaultCase{"NoStiffnessAtZeroCurvature",
                  wall_of({nonlinear(2, {table(0, {{0, 0}, {0, 0.001}, {150, 0.003}})})}, {1}),
                  "ERROR -- NONLINEAR CROSS SECTION 1 HAS NO STIFFNESS: ZERO MOMENT AT POINT 2"}),
    [](const testing::TestParamInfo<FaultCase>& case_info) { return case_info.param.name; });

TEST(PrepareCrossSections, UnusedNonlinearSectionNeedsNoTable) {
  // Sections no wall section names never reach the solution: not even E = 0 is refused.
  common::Wall w = wall_of({kElastic, nonlinear(2, {}), nonlinear(4, {table(0, {{0, 0}})}),
                            elastic(0.0, 0.0, 0.0, 0.0)},
                           {1});
  EXPECT_NO_THROW(prepare_cross_sections(w, common::UnitSystem::of(1)));
}

}  // namespace
}  // namespace lumbor::wall
