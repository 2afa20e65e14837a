#include "input/specified_pressure.h"

#include <array>
#include <cmath>
#include <string>

#include "common/errors.h"
#include "common/limits.h"

namespace lumbor::input {

void read_specified_pressure(common::FreeReader& reader, common::ReportWriter& report,
                             const common::UnitSystem& units, double HINC,
                             common::PressureProfile& profile) {
  profile.records.clear();
  report.empty_lines(2);
  report.banner("*        SPECIFIED ACTIVE EARTH PRESSURE         *");
  // The heading of the active earth pressure table, with the depth in the
  // length unit: the depths are echoed as given, not in feet.
  report.empty_lines(2);
  report.line("         DEPTH         ACTIVE EARTH PRESSURE");
  report.blanks(9).text(units.length).blanks(17).text(common::per(units.force, units.length_short));
  report.end_line();
  report.line("        --------       ------------------------");

  int n = 0;
  reader.read(n);
  if (n < 0) {
    throw common::input_error("ERROR -- NUMBER OF SPECIFIED EARTH PRESSURE ROWS ", n,
                              " IS NEGATIVE")
        .at(reader.line_number());
  }
  if (n > common::kMaxPressureRows) {
    throw common::too_much_data("SPECIFIED EARTH PRESSURE ROWS", n, common::kMaxPressureRows,
                                common::at_line(reader.line_number()));
  }
  profile.records.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double depth = 0.0, pressure = 0.0;
    reader.read(depth, pressure);
    common::PressureRecord record;
    record.depth = depth;
    record.net = pressure;
    record.net_without_surcharge = pressure;
    report.blanks(5).scientific(12, 5, depth).blanks(8).scientific(12, 5, pressure).end_line();
    record.net *= HINC;
    // A pressure near the largest real passes it as the load of an increment,
    // which the plot data and the station loads would carry as an infinity.
    if (!std::isfinite(record.net)) {
      throw common::input_error("ERROR -- SPECIFIED EARTH PRESSURE ROW ", i + 1,
                                ": ITS PRESSURE TIMES THE INCREMENT LENGTH IS BEYOND DOUBLE "
                                "PRECISION")
          .at(reader.line_number());
    }
    profile.records.push_back(record);
  }
}

}  // namespace lumbor::input
