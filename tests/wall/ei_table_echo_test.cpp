// The echo of the moment-curvature tables.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "wall/wall_echo.h"

namespace lumbor::wall {
namespace {

// Expected lines are written piece by piece, one literal per column group:
// a field line is 6 blanks, the label padded to 20, " : ", the value (13
// columns), a blank, the unit and the closing blank of the line. Automatic
// formatting would put every piece on a line of its own.
// clang-format off

using Echo =
    std::function<void(common::ReportWriter&, const common::Wall&, const common::UnitSystem&)>;

std::string echo(const Echo& f, const common::Wall& wall, int iunit) {
  std::ostringstream os;
  common::ReportWriter report(os);
  f(report, wall, common::UnitSystem::of(iunit));
  return os.str();
}

common::ThrustLevel table(double thrust, std::vector<common::CurvaturePoint> points) {
  common::ThrustLevel t;
  t.THRUST = thrust;
  t.points = std::move(points);
  return t;
}

const std::string kColumnTitles =
    "        N  " "         " " CURVATURE " "       " " MOMENT " "       " "   EI   " "\n";

TEST(BendingStiffnessEcho, UserSetsWithCurvatureMomentAndSecantEi) {
  common::Wall wall;
  wall.user_sets = {table(100.5, {{0, 0}, {150, 0.002}, {200, 0.005}}),
                    table(-20.5, {{60, 0.002}})};
  const std::string units =
      "                      " "RAD/IN" "         " " LBS-IN" "         " " LBS-IN**2" "\n";
  const std::string expected =
      "\n"
      "     * USER DEFINED NONLINEAR EI *\n"
      "\n"
      "        SET          =  " "    1" "\n"
      "\n"
      "        AXIAL THRUST =  " "  100.5000" "  " " LBS" "\n"
      "\n" + kColumnTitles + units +
      // No stiffness at zero curvature.
      "    " "    1" "       " "       0.00000" " " "       0.00000" " \n"
      "    " "    2" "       " "   2.00000E-03" " " "       150.000" "      75000.0" " \n"
      "    " "    3" "       " "   5.00000E-03" " " "       200.000" "      40000.0" " \n"
      "\n"
      "        SET          =  " "    2" "\n"
      "\n"
      "        AXIAL THRUST =  " "  -20.5000" "  " " LBS" "\n"
      "\n" + kColumnTitles + units +
      "    " "    1" "       " "   2.00000E-03" " " "       60.0000" "      30000.0" " \n";
  EXPECT_EQ(echo(echo_user_ei_sets, wall, 1), expected);
}

TEST(BendingStiffnessEcho, GeneratedTablesOfNonlinearSectionsWithTheirFirstLevelOnly) {
  common::CrossSection shaft;
  shaft.KNONL = 1;
  shaft.KNLTYPE = 2;
  shaft.levels = {table(300.0, {{0, 0}, {80, 0.004}}), table(400.0, {{0, 0}, {90, 0.005}})};
  common::CrossSection user = shaft;
  user.KNLTYPE = 10;
  common::Wall wall;
  wall.cross_sections = {common::CrossSection{}, user, shaft};  // an elastic section first
  const std::string expected =
      "\n"
      "     * INTERNALLY GENERATED NONLINEAR EI *\n"
      "\n"
      "        SET          =  " "    3" "\n"
      "\n"
      "        AXIAL THRUST =  " "  300.0000" "  " "  KN" "\n"
      "\n" + kColumnTitles +
      "                      " "RAD/ M" "         " "  KN- M" "         " "  KN- M**2" "\n"
      "    " "    1" "       " "       0.00000" " " "       0.00000" " \n"
      "    " "    2" "       " "   4.00000E-03" " " "       80.0000" "      20000.0" " \n";
  EXPECT_EQ(echo(echo_generated_ei, wall, 2), expected);
}

// clang-format on

}  // namespace
}  // namespace lumbor::wall
