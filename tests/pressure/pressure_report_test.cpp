// The report sections of the generated earth pressure, compared with the
// lines their layouts describe.
#include "pressure/pressure_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pressure/coefficients.h"
#include "pressure/layer_forces.h"
#include "soil_fixture.h"

namespace lumbor::pressure {
namespace {

using testing_support::kWaterEnglish;
using testing_support::soil_of;

// Each banner line is six blanks of indent before the text, and a star row is those six blanks
// followed by 50 asterisks.
const std::string kStars = "      " + std::string(50, '*') + "\n";
// banner frames one indented middle line between two star rows, giving the three-line heading that
// opens every report section checked here.
std::string banner(const std::string& middle) { return kStars + "      " + middle + "\n" + kStars; }

// The report writer and the log writer each write into their own string stream, so a test can
// check the report text and the log text apart; UnitSystem::of(1) prints in FT, IN and LBS, and
// of(2) prints in M and KN.
class ReportText : public ::testing::Test {
 protected:
  std::ostringstream out, log_out;
  common::ReportWriter report{out};
  common::ReportWriter log{log_out};
  const common::UnitSystem english = common::UnitSystem::of(1);
  const common::UnitSystem si = common::UnitSystem::of(2);
};

// The free height of 180 in and the backfill water depth of 120 in are printed in feet (15 and
// 10). WA and WP stay in inches. The excavation water depth DWTE of 240 in becomes 20 ft.
TEST_F(ReportText, WallInformation) {
  common::Soil soil = soil_of(180, 120, {});
  soil.WA = 12;
  soil.WP = 6;
  soil.DWTE = 240;
  soil.SLOPEE = 5;
  write_wall_information(report, soil, english);
  // This section starts with three blank lines, one more than the other sections in these tests.
  // The backfill slope and the active-pressure modification print as 0 and 1 because those are the
  // soil_of defaults.
  EXPECT_EQ(out.str(), "\n\n\n" + banner("*                WALL INFORMATION                *") +
                           "\n" +
                           "      FREE HEIGHT OF WALL                    =  1.500E+01 FT\n"
                           "      WIDTH FOR EARTH PRESSURE, WA           =  1.200E+01 IN\n"
                           "      WIDTH FOR SOIL RESISTANCE, WP          =  6.000E+00 IN\n"
                           "      DEPTH TO THE WATER TABLE AT BACKFILL   =  1.000E+01 FT\n"
                           "      DEPTH TO THE WATER TABLE AT EXCAVATION =  2.000E+01 FT\n"
                           "      UNIT WEIGHT OF WATER                   =  3.600E-02 LBS/IN**3\n"
                           "      SLOPE OF THE BACKFILL (deg.)           =  0.000E+00\n"
                           "      SLOPE OF THE EXCAVATION GROUND (deg.)  =  5.000E+00\n"
                           "      MODIFICATION FOR ACTIVE EARTH PRESSURE =  1.000E+00\n");
}

// In SI the lengths are printed as given, in metres. The uniform pressure uses a 1.000E+01 layout,
// while the surcharge values use a leading-zero 0.xxxE+xx layout.
TEST_F(ReportText, SurchargeInformationInSI) {
  common::Soil soil = soil_of(6, 10, {});
  soil.QUNIF = 10;
  // The fields of each tuple are read as type, load, horizontal distance, strip width, vertical
  // distance and factor. Type 1 prints as a point load, with no width line. Type 3 prints as a
  // strip load, and its horizontal distance is measured to the middle of the strip.
  soil.surcharges = {{1, 50, 1.5, 0, 0.5, 1}, {3, 20, 2.0, 1.0, 0, 0.5}};
  write_surcharge_information(report, soil, si);
  EXPECT_EQ(out.str(), "\n\n" + banner("*              SURCHARGE INFORMATION             *") +
                           "\n" +
                           "      UNIFORM SURFACE PRESSURE     = 1.000E+01  KN/ M**2\n"
                           "\n"
                           "      SURCHARGE LOADING NO.        =          1\n"
                           "      POINT LOAD                   =  0.500E+02  KN\n"
                           "      HORIZONTAL DISTANCE BETWEEN  =  0.150E+01  M\n"
                           "      THE WALL AND SURCHARGE\n"
                           "      VERTICAL DISTANCE BETWEEN    =  0.500E+00  M\n"
                           "      THE WALL AND SURCHARGE\n"
                           "      FACTOR FOR SURCHARGE LOAD    =  0.100E+01\n"
                           "\n"
                           "      SURCHARGE LOADING NO.        =          2\n"
                           "      STRIP LOAD                   =  0.200E+02  KN/ M**2\n"
                           "      WIDTH OF THE STRIP LOAD      =  0.100E+01  M\n"
                           "      HORIZONTAL DISTANCE BETWEEN  =  0.200E+01  M\n"
                           "      WALL AND MIDDLE OF STRIP WIDTH\n"
                           "      VERTICAL DISTANCE BETWEEN    =  0.000E+00  M\n"
                           "      THE WALL AND SURCHARGE\n"
                           "      FACTOR FOR SURCHARGE LOAD    =  0.500E+00\n");
}

// Sand 0.07 pci, phi 30, to 300 in in two layers; water at 60 in, excavation
// at 240 in: rows 0-60, 60-120, 120-240, 240-300.
class SandTables : public ReportText {
 protected:
  // The steps run in this order: first the layers, then the overburden stress, then the
  // coefficients, then the layer forces. The forces are built from the stresses and Ka, so each
  // step needs the one before it. Here QUNIF is 0, the backfill slope is 0, there are no
  // surcharges, and IWATER is 0.
  void SetUp() override {
    const common::Soil soil = soil_of(240, 60, {{4, 120, 0.07, 0, 30}, {4, 300, 0.07, 0, 30}});
    table = build_working_layers(soil);
    set_overburden_stress(table, 0.0, 60, kWaterEnglish);
    set_coefficients(table, 0.0, 240, false);
    set_layer_forces(table, {}, 240, 60, kWaterEnglish, 0);
  }
  // The working table is built once per test by SetUp, and the tests that follow only read it.
  WorkingLayerTable table;
};

// The four rows are 60, 60, 120 and 60 in thick, which print as 5, 5, 10 and 5 ft. Each ZTOP is
// the sum of the thicknesses above that row.
TEST_F(SandTables, SoilInformationAndOverburden) {
  write_soil_information(report, table, english);
  write_overburden_stress(report, table, english);
  EXPECT_EQ(out.str(),
            "\n\n" + banner("*                SOIL INFORMATION                *") + "\n" +
                "                TOTAL   COHESION/       TOTAL UNIT\n"
                "       LAYER  THICKNESS STRENGTH    PHI   WEIGHT   DRAINED  ZTOP\n"
                "       NO.      FT        PSI       DEG     PCI     T OR F   FT\n"
                "         1      5.0       0.0      30.0    0.070     T      0.00\n"
                "         2      5.0       0.0      30.0    0.070     T      5.00\n"
                "         3     10.0       0.0      30.0    0.070     T     10.00\n"
                "         4      5.0       0.0      30.0    0.070     T     20.00\n" +
                "\n\n" + banner("*            EFFECTIVE OVERBURDEN STRESS         *") + "\n" +
                "                DEPTH                     STRESS       \n"
                "                FT                        LBS/IN**2\n"
                // 0.07 x 60; 0.07 x 120 - 0.036 x 60; 0.07 x 240 - 0.036 x 180.
                "             0.000E+00                  0.000E+00\n"
                "             5.000E+00                  4.200E+00\n"
                "             1.000E+01                  6.240E+00\n"
                "             2.000E+01                  1.032E+01\n");
}

// With phi 30 every layer has Ka 1/3 and Kp 3, and the optional coefficient is 0 because no KOPT
// was given. So the four rows differ only in their layer number.
TEST_F(SandTables, CoefficientsWithNotes) {
  write_coefficients(report, log, table);
  const std::string row = "           1          3.333E-01         3.000E+00         0.000E+00\n";
  std::string rows;
  for (int i = 1; i <= 4; ++i) {
    std::string r = row;
    // Index 11 is the digit that follows the eleven leading blanks of the template, so this swaps
    // the layer number 1 for i.
    r[11] = static_cast<char>('0' + i);
    rows += r;
  }
  EXPECT_EQ(out.str(),
            "\n\n" + banner("* ACTIVE AND PASSIVE EARTH PRESSURE COEFFICIENT  *") + "\n" +
                "        LAYER         ACTIVE EARTH     PASSIVE EARTH(*)  OPTIONAL EARTH(**)\n"
                "         NO.          COEFFICIENT       COEFFICIENT       COEFFICIENT  \n" +
                rows +
                "\n"
                "      NOTES:\n"
                "      (*)  PASSIVE EARTH COEFFICIENT IS PRINTED ONLY FOR REFERENCE, \n"
                "           IT IS NOT USED FOR ANALYSIS\n"
                "      (**) OPTIONAL EARTH COEFFICIENT IS USED TO ESTIMATE ACTIVE PRESSURE \n"
                "           IF IT IS DIFFERENT THAN ZERO\n");
  // A backfill slope of 0 is below every layer's friction angle, so set_coefficients leaves no
  // warning for the log.
  EXPECT_EQ(log_out.str(), "");
}

// Only three rows are printed, not the table's four; the row from 240 to 300 in, below the
// excavation, has none. The water table lists only rows 2 and 3, the rows between the water table
// at 60 in and the excavation, because row 1 lies dry. Z1 is the middle of a row and Z2 lies two
// thirds of the way down it.
TEST_F(SandTables, LayerAndWaterForces) {
  write_layer_forces(report, table, english);
  write_water_forces(report, table, english);
  // Ka = 1/3: PA2 of 0-60 = 0.5 Ka 60^2 0.07 = 42; PA1 of 60-120 = 60 Ka 4.2 = 84,
  // PA2 = 0.5 Ka 60^2 (0.07 - 0.036) = 20.4; PA1 of 120-240 = 120 Ka 6.24 = 249.6,
  // PA2 = 0.5 Ka 120^2 0.034 = 81.6. Water: 0.5 0.036 60^2 = 64.8; 60 0.036 120 =
  // 259.2 and 0.5 0.036 120^2 = 259.2.
  EXPECT_EQ(out.str(),
            "\n\n" + banner("*      ACTIVE EARTH PRESSURE OF EACH LAYER       *") + "\n" +
                "       LAYER     PA1     Z1        PA2     Z2        PA3     Z3        PA4\n"
                "        NO     LBS/IN    FT      LBS/IN    FT      LBS/IN    FT      LBS/IN\n"
                "         1       0.00   2.50      42.00   3.33      -0.00  -0.00       0.00\n"
                "         2      84.00   7.50      20.40   8.33      -0.00  -0.00       0.00\n"
                "         3     249.60  15.00      81.60  16.67      -0.00  -0.00       0.00\n" +
                "\n\n" + banner("*      ACTIVE WATER PRESSURE OF EACH LAYER       *") + "\n" +
                "       LAYER    PW1     Z1       PW2      Z2                \n"
                "        NO     LBS/IN  FT       LBS/IN   FT \n"
                "\n"
                "       2       0.00   7.50      64.80   8.33\n"
                "       3     259.20  15.00     259.20  16.67\n");
}

TEST_F(ReportText, SlopeWarningToTheLogThenTheReport) {
  // A 10 degree backfill slope is above the 0 degree friction angle of the clay layer but below
  // the 30 degrees of the sand layer, so only layer 1 draws the warning.
  WorkingLayerTable table =
      build_working_layers(soil_of(60, 1000, {{1, 60, 0.06, 2, 0}, {4, 120, 0.07, 0, 30}}));
  set_overburden_stress(table, 0.0, 1000, kWaterEnglish);
  set_coefficients(table, 10.0, 60, false);
  write_coefficients(report, log, table);
  const std::string warning =
      "\n\n**** WARNING ******\n"
      "THE BACKFILL SLOPE ANGLE SHOULD BE LESS THAN THE 'INTERNAL FRICTION ANGLE OF SAND.\n";
  EXPECT_EQ(log_out.str(), warning);
  // The warning stands before the row of the layer it concerns.
  EXPECT_NE(out.str().find(warning + "           1 "), std::string::npos);
  EXPECT_EQ(out.str().find("**** WARNING", out.str().find(warning) + 5), std::string::npos);
}

// The message goes to the console stream as one line. In the report the same line appears with two
// blank lines before it and one after.
TEST_F(ReportText, NetForceNegativeToConsoleThenReport) {
  std::ostringstream console;
  write_net_force_negative(report, console);
  EXPECT_EQ(console.str(), "     Net active pressure is negative.\n");
  EXPECT_EQ(out.str(), "\n\n     Net active pressure is negative.\n\n");
}

// Depths are given in inches and printed in feet, so 6 becomes 0.5 and 18 becomes 1.5. The net
// pressure is printed unchanged in LBS/IN. Record 0 is left at its default of zero.
TEST_F(ReportText, ActivePressureTableInFeet) {
  common::PressureProfile p;
  p.records.resize(3);
  p.records[1].depth = 6, p.records[1].net = 1.5;
  p.records[2].depth = 18, p.records[2].net = 12.25;
  write_active_pressure_table(report, p, english);
  EXPECT_EQ(out.str(),
            "\n\n"
            "         DEPTH         ACTIVE EARTH PRESSURE\n"
            "         FT                   LBS/IN\n"
            "        --------       ------------------------\n"
            "      0.00000E+00         0.00000E+00\n"
            "      5.00000E-01         1.50000E+00\n"
            "      1.50000E+00         1.22500E+01\n");
}

}  // namespace
}  // namespace lumbor::pressure
