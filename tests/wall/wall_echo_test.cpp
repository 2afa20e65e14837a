// The echo of the wall sections.
#include "wall/wall_echo.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

TEST(WallSectionsEcho, NumberDepthsAndCrossSectionUnderTheirTitles) {
  common::Wall wall;
  wall.sections = {{0.0, 10.0, 1}, {10.0, 25.5, 2}};
  const std::string head =
      "\n"
      "     * WALL SECTIONS *\n"
      "\n"
      "       SECT" "         " " TOP " "       " "BOTTOM" "     " "SECTION\n";
  const std::string rows =
      "      " "    1" "      0.00000" "       10.0000" "       " "    1" " \n"
      "      " "    2" "      10.0000" "       25.5000" "       " "    2" " \n";
  EXPECT_EQ(echo(echo_wall_sections, wall, 1),
            head + "                      " "FT" "            " "FT" "\n" + rows);
  EXPECT_EQ(echo(echo_wall_sections, wall, 2),
            head + "                      " " M" "            " " M" "\n" + rows);
}

}  // namespace
}  // namespace lumbor::wall
