// The soil report, the reduction-factor table, the sides of a curve and the
// p-y curve file, against lines written from their description.
#include "soil/py_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/units.h"
#include "soil/py_curve_file.h"
#include "soil_fixture.h"

namespace lumbor::soil {
namespace {

using testing::layer;
using testing::SoilCase;

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// English units: a 20 ft wall of 40 increments of 6 in, excavation at 5 ft,
// soft clay to 12 ft (cyclic) over sand to 30 ft, water table at 10 ft.
struct English : SoilCase {
  English()
      : SoilCase({layer(1, 144.0, {0.065, 5, 0, 0.02, 0, 0}, {0.065, 8, 0, 0.02, 0, 0}),
                  layer(4, 360.0, {0.07, 0, 32, 0, 60, 0})},
                 60.0, 40, 6.0) {
    soil.DWTB = 120.0;
    soil.KSTAT = 0;
    soil.WA = 48.0;  // spacing ratio 4: no automatic factor
    soil.WP = 12.0;
    input.gamma_water = static_cast<double>(0.036f);
    input.offset = 0.1;
    input.reference_width = 12.0;
    generation = generate_curves(input);
  }
  Generation generation;
};

TEST(SoilReport, LayersAndDistributionsWithDepth) {
  const English e;
  ASSERT_TRUE(e.generation.complete()) << e.generation.input_error.value_or("");
  std::ostringstream out;
  common::ReportWriter report(out);
  write_soil_report(report, common::UnitSystem::of(1), e.generation, 60.0);
  const std::string text = out.str();
  const std::string stars = "      " + std::string(50, '*');
  EXPECT_TRUE(text.starts_with("\n" + stars + "\n      *        SOIL LAYERS AND STRENGTH DATA           *\n" +
                               stars + "\n\n"));
  EXPECT_TRUE(has_line(text, "     X AT THE SURFACE OF EXCAVATION SIDE     =       5.00 FT"));
  EXPECT_TRUE(has_line(text, "     2 LAYER(S) OF SOIL"));
  EXPECT_TRUE(has_line(text, "     LAYER  1     THE SOIL IS A SOFT CLAY\n              CYCLIC MODEL"));
  EXPECT_TRUE(has_line(text, "     LAYER  2     THE SOIL IS A SAND\n              CYCLIC MODEL"));
  // Unit weight: clay 0.065 from 5 to 10 ft (water table), then the sand's
  // submerged 0.07 - 0.036 from 10 ft; the sand is cut 2 increments below the
  // tip (21 ft) but its unit-weight point stays at its bottom (30 ft).
  EXPECT_TRUE(has_line(text, "     DISTRIBUTION OF EFFECTIVE UNIT WEIGHT WITH DEPTH\n         4 POINTS"));
  EXPECT_TRUE(has_line(text, "           X,FT   WEIGHT,LBS/IN**3"));
  EXPECT_TRUE(has_line(text, "         5.0000          6.5000E-02"));
  EXPECT_TRUE(has_line(text, "        10.0000          6.5000E-02"));
  EXPECT_TRUE(has_line(text, "        10.0000          3.4000E-02"));
  EXPECT_TRUE(has_line(text, "        30.0000          3.4000E-02"));
  EXPECT_TRUE(has_line(text, "     DISTRIBUTION OF STRENGTH PARAMETERS WITH DEPTH\n         4 POINTS"));
  EXPECT_TRUE(has_line(text, "           X,FT       S,LBS/IN**2  PHI,DEGREE          E50    KPY,LBS/IN**3"));
  // X F15.2, S 1PE13.4, PHI F13.3, E50 1PE15.4 or "-----", KPY 1PE13.4.
  EXPECT_TRUE(has_line(text, "           5.00   5.0000E+00        0.000     2.0000E-02   0.0000E+00"));
  EXPECT_TRUE(has_line(text, "          12.00   8.0000E+00        0.000     2.0000E-02   0.0000E+00"));
  EXPECT_TRUE(has_line(text, "          12.00   0.0000E+00       32.000          -----   6.0000E+01"));
  EXPECT_TRUE(has_line(text, "          21.00   0.0000E+00       32.000          -----   6.0000E+01"));
}

TEST(SoilReport, ReductionFactorTable) {
  common::Soil soil;
  std::ostringstream none;
  common::ReportWriter empty(none);
  write_reduction_factors(empty, soil);
  EXPECT_EQ(none.str(), "");
  soil.modifications = {{60.0, 0.5, 1.0}, {120.0, 0.75, 1.25}};
  std::ostringstream out;
  common::ReportWriter report(out);
  write_reduction_factors(report, soil);
  EXPECT_EQ(out.str(),
            "\n     REDUCTION FACTORS FOR CLOSELY-SPACED WALL ELEMENTS\n\n"
            "      DEPTH     P-FACTOR     Y-FACTOR        \n"
            "      60.00         0.50         1.00\n"
            "     120.00         0.75         1.25\n");
}

TEST(CurveReport, SideHeadingPointsAndMultipliers) {
  const English e;
  std::ostringstream out;
  common::ReportWriter report(out);
  write_curves(report, common::UnitSystem::of(1), e.generation);
  const std::string text = out.str();
  EXPECT_TRUE(text.starts_with("\n\n     P-Y CURVES DATA\n\n\n     AT THE EXCAVATION SIDE\n"));
  const GeneratedCurve& first = e.generation.curves[0];
  // The column heading, then y and p of each point in two F20.3 after 21 blanks.
  std::ostringstream points;
  points << std::string(37, ' ') << "Y, IN" << std::string(13, ' ') << "P, LBS/IN\n";
  for (std::size_t k = 0; k < 17; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "%21s%20.3f%20.3f\n", "", first.excavation.curve.y[k],
                  first.excavation.curve.p[k]);
    points << line;
  }
  points << "\n" << std::string(21, ' ') << " P-Multiplier =  1.000E+00 Y-Multiplier =  1.000E+00\n";
  EXPECT_NE(text.find(points.str()), std::string::npos) << text.substr(0, 2000);
  // Soft clay property line: depth below the excavation in feet, width, c,
  // average unit weight and E50.
  // 8 blanks, F10.2; 6 blanks, F10.3; then 1PE11.4, 1PE11.4, 1PE12.4 each
  // after a blank. c at 0.1 in: 5 + 3 * 0.1 / 84.
  EXPECT_NE(text.find("\n" + std::string(8, ' ') + "      0.01" + std::string(6, ' ') + "    12.000" +
                      "  5.0036E+00" + "  6.5000E-02" + "   2.0000E-02\n"),
            std::string::npos)
      << text.substr(0, 600);
  EXPECT_EQ(static_cast<int>(e.generation.curves.size()), 10);
}

// A writer that collects what the working-file channel would write.
struct Lines {
  std::string text, line;
  Lines& integer(long long v) { return line += " " + std::to_string(v), *this; }
  Lines& real(double v) {
    std::ostringstream s;
    s << v;
    return line += " " + s.str(), *this;
  }
  Lines& blanks(int n) { return line += std::string(static_cast<std::size_t>(n), ' '), *this; }
  Lines& fixed_integer(int w, long long v) {
    char b[32];
    std::snprintf(b, sizeof b, "%*lld", w, v);
    return line += b, *this;
  }
  Lines& scientific(int w, int d, double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%*.*E", w, d, v);
    std::string s = b;
    return line += s, *this;
  }
  Lines& exponent(int w, int d, double v) { return line += common::format_exponent(w, d, v), *this; }
  void end_line() { text += line + "\n", line.clear(); }
};

TEST(CurveFile, UserCurvesFirstThenGeneratedCurvesOfThirtyFourPoints) {
  const English e;
  Lines out;
  const std::vector<common::UserCurve> user{{7, {0.0, 0.5}, {0.0, -200.0}}};
  write_curve_file(out, user, e.generation);
  std::istringstream in(out.text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, " 11");
  std::getline(in, line);
  EXPECT_EQ(line, " 7 2");
  std::getline(in, line);
  EXPECT_EQ(line, " 1 0 0");
  std::getline(in, line);
  EXPECT_EQ(line, " 2 -200 0.5");
  std::getline(in, line);
  EXPECT_EQ(line, " 60.1 34");
  for (int k = 1; k <= 34; ++k) {
    std::getline(in, line);
    const SideCurve& side = k <= 17 ? e.generation.curves[0].excavation.curve
                                    : e.generation.curves[0].backfill.curve;
    const std::size_t i = static_cast<std::size_t>((k - 1) % 17);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%5d %10.3E %10.3E", k, side.p[i], side.y[i]);
    EXPECT_EQ(line, expected) << k;
  }
}

}  // namespace
}  // namespace lumbor::soil

namespace lumbor::soil {
namespace {

// The words a message of the results holds: each line once, as printed but
// without banner and indent (the console prints the strength warnings twice).
TEST(ProfileWarnings, WordsOfTheWarningOnceEach) {
  struct Case {
    const char* name;
    ProfileLimit limit;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"strength", ProfileLimit::Strength,
       {"THE VALUE OF X =  0.1D+03IS BEYOND THE EXTENT OF", "THE INPUT STRENGTH CURVE"}},
      {"friction angle", ProfileLimit::FrictionAngle,
       {"THE VALUE OF X =  0.1D+03 IS BEYOND THE EXTENT OF", "THE INPUT PHI CURVE"}},
      {"unit weight", ProfileLimit::UnitWeight,
       {"THE VALUE OF X = 0.13E+03IS BEYOND THE EXTENT OF", "THE INPUT CURVE FOR UNIT WEIGHT"}},
      {"average unit weight", ProfileLimit::AverageUnitWeight, {}},
      {"rock strength", ProfileLimit::RockStrength,
       {"THE COHESIVE STRENGTH IS 0 FOR ROCK ACCORING TO THE INPUT",
        "DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(profile_warning_lines({c.limit, 130.0}), c.lines);
  }
}

TEST(ProfileWarnings, ConsoleOrReportAsTheProfileHasIt) {
  struct Case {
    const char* name;
    ProfileLimit limit;
    std::string console, report;
  };
  const std::string banner = std::string(29, ' ') + "**** WARNING ****\n";
  const std::string strength = banner + "     THE VALUE OF X =  0.1D+03IS BEYOND THE EXTENT OF\n" +
                               "     THE INPUT STRENGTH CURVE\n";
  const std::string phi = banner + "     THE VALUE OF X =  0.1D+03 IS BEYOND THE EXTENT OF\n" +
                          "     THE INPUT PHI CURVE\n";
  const std::string weight = "\n" + banner + "     THE VALUE OF X = 0.13E+03IS BEYOND THE EXTENT OF\n" +
                             "     THE INPUT CURVE FOR UNIT WEIGHT\n";
  const Case table[] = {{"strength", ProfileLimit::Strength, strength + strength, ""},
                        {"friction angle", ProfileLimit::FrictionAngle, phi + phi, ""},
                        {"unit weight", ProfileLimit::UnitWeight, "", weight},
                        {"average unit weight", ProfileLimit::AverageUnitWeight, "", ""}};
  for (const Case& c : table) {
    std::ostringstream report_text, console;
    common::ReportWriter report(report_text);
    write_profile_warning(report, console, {c.limit, 130.5});
    EXPECT_EQ(console.str(), c.console) << c.name;
    EXPECT_EQ(report_text.str(), c.report) << c.name;
  }
}

TEST(CurveReport, DeflectionsBelowTheSmallestAreWarnedWithTheInitialModulus) {
  SoilCase soil({layer(1, 8.0, {17, 20, 0, 1e-17, 0, 0})}, 2.0, 40, 0.25);
  const Generation g = generate_curves(soil.input);
  ASSERT_TRUE(g.complete());
  std::ostringstream out;
  common::ReportWriter report(out);
  write_curves(report, common::UnitSystem::of(2), g);
  const SideCurve& side = g.curves[0].excavation.curve;
  ASSERT_EQ(side.tiny_deflections.size(), 16u);  // every point after the origin
  const std::string warning = "\n" + std::string(29, ' ') + "**** WARNING ****\n" +
                              "     DEFLECTION IS LESS THAN 1.0E-14.  THE PROGRAM\n" +
                              "     USED A SOIL MODULUS OF ";
  EXPECT_EQ(static_cast<int>(out.str().find(warning) != std::string::npos), 1);
  // k0 = p(1e-14) / 1e-14; with y50 = 2.5e-17 * 0.6 the deflection 1e-14 lies
  // beyond 8 y50, on the plateau: k0 = pu / 1e-14, pu that of a continuous
  // wall (both widths 0.6): (gamma D + 2 c) b at D = 0.01.
  const double pu = (17 * 0.01 + 2 * 20) * 0.6;
  EXPECT_NEAR(side.initial_modulus, pu / 1e-14, 1e-9 * side.initial_modulus);
}

}  // namespace
}  // namespace lumbor::soil
