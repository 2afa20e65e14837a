/*
 * Adds to each problem of a results document a "display" object that holds its station results,
 * tie backs and earth pressure in the units a person reads. The values are converted by
 * common::DisplayUnits, chosen per problem from IUNIT and WSTRIP. add_display_values walks the
 * record's problems and the document's "problems" array side by side by index, so the two must be
 * in the same order. display_units_object names the unit of each shown quantity and also fills the
 * display object's "units".
 */
#include "host/results_display.h"

#include <cmath>

#include "common/display_units.h"

namespace lumbor::host {
namespace {

using json = nlohmann::ordered_json;
using common::Shown;

// Converts first and then tests, so a value that is finite inside but overflows on conversion also
// becomes null.
json shown(const common::DisplayUnits& d, Shown what, double v) {
  const double x = d.value(what, v);
  return std::isfinite(x) ? json(x) : json(nullptr);
}

json display_object(const engine::ProblemRecord& p) {
  const common::DisplayUnits d = common::DisplayUnits::of(p.IUNIT, p.WSTRIP);
  json stations = json::array();
  for (const common::StationResult& r : p.stations) {
    stations.push_back(json{{"depth", shown(d, Shown::Depth, r.X)},
                            {"deflection", shown(d, Shown::Deflection, r.w)},
                            {"slope", shown(d, Shown::Slope, r.slope)},
                            {"moment", shown(d, Shown::Moment, r.M)},
                            {"shear", shown(d, Shown::Force, r.V)},
                            {"net_force", shown(d, Shown::Force, r.F)},
                            {"soil_pressure", shown(d, Shown::Pressure, r.soil)},
                            {"EI", shown(d, Shown::Stiffness, r.EI)}});
  }
  json tie_backs = json::array();
  // Tie backs are numbered from 1 in record order, matching the numbering of the text summary.
  int k = 0;
  for (const common::TieBackResult& tb : p.tie_backs) {
    // The depth is held as given, in feet or metres.
    json row{{"number", ++k}, {"depth", std::isfinite(tb.depth) ? json(tb.depth) : json(nullptr)}};
    // Without a valid solution a row keeps only its number and depth; the force keys are left out
    // rather than written as null.
    if (p.valid()) {
      row["horizontal_force"] = shown(d, Shown::Force, tb.H);
      row["force_per_tie_back"] = shown(d, Shown::TieBackForce, tb.Fa);
    }
    tie_backs.push_back(std::move(row));
  }
  json pressure = json::array();
  for (const common::PressureRecord& r : p.pressure.records) {
    // The net pressure is divided by the increment length when that is nonzero: a net of 50 with h
    // 0.5 is shown as 100. With h zero, the net is shown as it is rather than divided by zero.
    pressure.push_back(json{{"depth", shown(d, Shown::Depth, r.depth)},
                            {"pressure", shown(d, Shown::Pressure, p.h != 0.0 ? r.net / p.h : r.net)}});
  }
  return json{{"units", display_units_object(p.IUNIT, p.WSTRIP)},
              {"stations", std::move(stations)},
              {"tie_backs", std::move(tie_backs)},
              {"earth_pressure", std::move(pressure)}};
}

}  // namespace

json display_units_object(int IUNIT, double WSTRIP) {
  const common::DisplayUnits d = common::DisplayUnits::of(IUNIT, WSTRIP);
  return json{{"depth", d.unit(Shown::Depth)},
              {"deflection", d.unit(Shown::Deflection)},
              {"slope", d.unit(Shown::Slope)},
              {"moment", d.unit(Shown::Moment)},
              {"force", d.unit(Shown::Force)},
              {"pressure", d.unit(Shown::Pressure)},
              {"EI", d.unit(Shown::Stiffness)},
              {"tie_back_force", d.unit(Shown::TieBackForce)},
              {"curve_deflection", d.unit(Shown::CurveDeflection)},
              {"curve_resistance", d.unit(Shown::CurveResistance)}};
}

void add_display_values(json& doc, const engine::RunRecord& record) {
  json& problems = doc["problems"];
  // Stops at the shorter of the two lists, so extra problems on either side get no "display".
  for (std::size_t i = 0; i < record.problems.size() && i < problems.size(); ++i) {
    problems[i]["display"] = display_object(record.problems[i]);
  }
}

}  // namespace lumbor::host
