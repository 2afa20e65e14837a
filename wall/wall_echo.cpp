// The echo of the wall sections.
#include "wall/wall_echo.h"

#include <cstddef>
#include <string>

#include "wall/echo_format.h"

namespace lumbor::wall {
namespace {

using echo::blanks;
using echo::kDigits;
using echo::kIntWidth;
using echo::kWidth;

}  // namespace

// Writes the heading and a units line, then one line per wall section in vector order, numbered
// from 1; with no sections only those lines appear.
void echo_wall_sections(common::ReportWriter& report, const common::Wall& wall,
                        const common::UnitSystem& units) {
  report.empty_lines(1);
  report.minor_heading("WALL SECTIONS");
  report.empty_lines(1);
  report.line("       SECT" + blanks(9) + " TOP " + blanks(7) + "BOTTOM" + blanks(5) + "SECTION");
  // Only the first two characters of the depth unit go under TOP and BOTTOM; substr keeps a
  // shorter unit whole.
  const std::string depth = units.depth_short.substr(0, 2);
  report.blanks(22).text(depth).blanks(12).text(depth).end_line();
  for (std::size_t k = 0; k < wall.sections.size(); ++k) {
    const common::WallSection& s = wall.sections[k];
    report.blanks(6).integer(kIntWidth, static_cast<long long>(k) + 1);
    // The fixed widths keep BOTTOM under its heading.
    report.real(kWidth, kDigits, s.XTOP).real(14, kDigits, s.XBOT);
    report.blanks(7).integer(kIntWidth, s.ISEC).end_value_line();
  }
}

}  // namespace lumbor::wall
