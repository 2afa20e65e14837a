/*
 * Refuses a problem whose wall nothing holds, and collects the warnings on its geometry from the
 * data as read. A UnitSystem turns internal depths into report text and depths into stations.
 * covered_stations marks the grid stations that the wall sections span, and two of the checks use
 * it. The warnings come back in a fixed order and write_geometry_warnings prints them as given.
 */
#include "engine/geometry_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/errors.h"

namespace lumbor::engine {
namespace {

// A depth as the report shows it: "10.000 M", "30.000 FT".
std::string depth_text(const common::UnitSystem& units, double internal) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", units.shown_depth(internal));
  std::string unit = units.depth;
  // Leading blanks of the unit are dropped so that one blank separates number and unit; an
  // all-blank unit becomes empty.
  unit.erase(0, unit.find_first_not_of(' '));
  return std::string(text) + " " + unit;
}

std::string length_text(const common::UnitSystem& units, double internal) {
  char text[48];
  // Unlike depth_text, the value is printed as held, with no conversion to shown units.
  std::snprintf(text, sizeof text, "%.3f", internal);
  std::string unit = units.length;
  unit.erase(0, unit.find_first_not_of(' '));
  return std::string(text) + " " + unit;
}

// True when KEP is 2 or more or KPYOP is 2. These are the cases in which the warnings below treat
// the soil layers as the source of earth pressure or p-y curves.
bool generates_from_soil(const common::Control& c) { return c.KEP >= 2 || c.KPYOP == 2; }

// Stations 0 .. N that some wall section covers, as the sections are spread
// over the grid.
std::vector<bool> covered_stations(const common::Data& data, const common::UnitSystem& units) {
  const int N = data.stations.N;
  const double h = data.stations.h;
  // The vector has N+1 entries, and a negative N is clamped so that it still has one.
  std::vector<bool> covered(static_cast<std::size_t>(std::max(N, 0)) + 1, false);
  for (const common::WallSection& s : data.wall.sections) {
    const int from = std::max(units.station_of_depth(s.XTOP, h), 0);
    // Each range is clamped to 0..N, so no index falls outside the vector; a range whose end lies
    // above its start marks nothing.
    const int to = std::min(units.station_of_depth(s.XBOT, h), N);
    for (int k = from; k <= to; ++k) covered[static_cast<std::size_t>(k)] = true;
  }
  return covered;
}

}  // namespace

void refuse_unheld_wall(const common::Data& data, const common::UnitSystem& units) {
  const common::Control& c = data.control;
  // Without soil data there is no excavation level to compare, so nothing is refused.
  if (!data.soil.read) return;
  const double tip = data.stations.length;
  // An excavation above the tip leaves soil in front of the wall.
  if (data.soil.HFREE < tip) return;
  const bool held = !data.supports.restraints.empty() || !data.supports.tie_backs.empty() ||
                    c.NSDS > 0 || c.NPYU > 0 || c.KEP == 4;
  if (held) return;
  throw common::input_error("ERROR -- THE EXCAVATION LEVEL AT ", depth_text(units, data.soil.HFREE),
                            " IS AT OR BELOW THE TIP OF THE WALL AT ", depth_text(units, tip))
      .with_detail(
          "NO SOIL IN FRONT OF THE WALL, AND NO RESTRAINT, TIE BACK, SPECIFIED DEFLECTION OR "
          "P-Y CURVE HOLDS IT");
}

std::vector<GeometryWarning> geometry_warnings(const common::Data& data,
                                               const common::UnitSystem& units) {
  std::vector<GeometryWarning> out;
  const common::Control& c = data.control;
  const int N = data.stations.N;
  const double h = data.stations.h;
  const double tip = data.stations.length;
  const double HWALL = c.HWALL;

  // A tip within half an increment of HWALL passes. With h 0.5 and HWALL 10, only a grid ending
  // beyond 10.25 or short of 9.75 warns.
  if (std::fabs(tip - HWALL) > h / 2.0) {
    out.push_back({"WARNING -- THE GRID OF " + std::to_string(N) + " INCREMENTS OF " +
                       length_text(units, h) + " ENDS AT " + depth_text(units, tip) +
                       ", THE HEIGHT OF WALL IS " + depth_text(units, HWALL),
                   "THE ANALYSIS TAKES THE WALL TO END WHERE THE GRID ENDS"});
  }

  if (!data.wall.sections.empty()) {
    const std::vector<bool> covered = covered_stations(data, units);
    // first keeps the lowest uncovered station and count counts all of them; one warning is made
    // however many stations are uncovered.
    int first = -1, count = 0;
    for (int k = 0; k <= N; ++k) {
      if (covered[static_cast<std::size_t>(k)]) continue;
      if (first < 0) first = k;
      ++count;
    }
    if (count > 0) {
      out.push_back({"WARNING -- THE WALL SECTIONS DO NOT COVER " + std::to_string(count) +
                         " OF THE STATIONS 0 TO " + std::to_string(N) + ", THE FIRST AT STATION " +
                         std::to_string(first),
                     "THERE THE STIFFNESS IS THAT OF THE NEAREST SECTION"});
    }
  }

  if (data.soil.read && generates_from_soil(c) && !data.soil.layers.empty()) {
    // The last layer's XLAY is taken as the bottom of the soil.
    const double bottom = data.soil.layers.back().XLAY;
    if (bottom < tip) {
      out.push_back({"WARNING -- THE SOIL LAYERS END AT " + depth_text(units, bottom) +
                         ", ABOVE THE TIP OF THE WALL AT " + depth_text(units, tip),
                     "NO SOIL IS GENERATED BELOW THE LAST LAYER"});
    }
  }

  // The depths are compared exactly, so any difference warns.
  if (data.soil.read && c.XEXC != data.soil.HFREE) {
    out.push_back({"WARNING -- THE EXCAVATION OF CONTROL RECORD 2 AT " +
                       depth_text(units, c.XEXC) + " DIFFERS FROM THAT OF THE SOIL DATA AT " +
                       depth_text(units, data.soil.HFREE),
                   "THE SOIL DATA'S IS THE EXCAVATION OF THE GENERATED P-Y CURVES AND EARTH "
                   "PRESSURE"});
  }

  // k numbers the tie backs and restraint rows from 1 in input order, as the warnings name them.
  int k = 0;
  for (const common::TieBack& tb : data.supports.tie_backs) {
    ++k;
    // Only a station beyond N warns; a tie back at station N does not.
    if (tb.station > N) {
      out.push_back({"WARNING -- TIE BACK " + std::to_string(k) + " AT STATION " +
                         std::to_string(tb.station) + " IS BELOW THE TIP OF THE WALL AT STATION " +
                         std::to_string(N),
                     "IT DOES NOT ACT ON THE WALL"});
    }
  }
  k = 0;
  for (const common::RestraintRow& r : data.supports.restraints) {
    ++k;
    // The deeper end of the row counts, whichever of IFROM and ITO it is.
    if (std::max(r.IFROM, r.ITO) > N) {
      out.push_back({"WARNING -- RESTRAINT ROW " + std::to_string(k) + " REACHES STATION " +
                         std::to_string(std::max(r.IFROM, r.ITO)) +
                         ", BELOW THE TIP OF THE WALL AT STATION " + std::to_string(N),
                     "IT DOES NOT ACT ON THE WALL BELOW THE TIP"});
    }
  }

  if (!data.wall.sections.empty()) {
    const std::vector<bool> covered = covered_stations(data, units);
    std::vector<int> stations;
    for (const common::PyCurve& curve : data.curves.table) stations.push_back(curve.FROM);
    for (const common::UserCurve& curve : data.curves.user_for_generation) {
      stations.push_back(curve.station);
    }
    int first = -1, count = 0;
    for (int s : stations) {
      // Stations outside 0..N are skipped rather than counted, so they never index past covered.
      if (s < 0 || s > N || covered[static_cast<std::size_t>(s)]) continue;
      if (first < 0) first = s;
      ++count;
    }
    if (count > 0) {
      out.push_back({"WARNING -- " + std::to_string(count) +
                         " P-Y CURVE(S) LIE WHERE NO WALL SECTION IS, THE FIRST AT STATION " +
                         std::to_string(first),
                     "THEIR SOIL HOLDS THE WALL THERE WITH THE STIFFNESS OF THE NEAREST SECTION"});
    }
  }

  if (data.soil.read && generates_from_soil(c)) {
    k = 0;
    for (const common::SoilLayer& layer : data.soil.layers) {
      ++k;
      if (layer.LTYPE >= 1 && layer.LTYPE <= 7) continue;
      std::string detail;
      if (c.KPYOP == 2) detail = "ITS P-Y CURVES ARE THOSE OF A SOFT CLAY";
      // With both options set, the two clauses are joined by a comma. A type of 8 or more is taken
      // as drained, and one below 1 as undrained.
      if (c.KEP >= 2) {
        detail += detail.empty() ? "ITS" : ", ITS";
        detail += layer.LTYPE >= 8 ? " EARTH PRESSURE THAT OF A DRAINED SOIL (A SAND)"
                                   : " EARTH PRESSURE THAT OF AN UNDRAINED SOIL (A CLAY)";
      }
      out.push_back({"WARNING -- SOIL LAYER " + std::to_string(k) + " HAS THE SOIL TYPE " +
                         std::to_string(layer.LTYPE) + ", NONE OF THE TYPES 1 TO 7",
                     detail});
    }
  }
  return out;
}

void write_geometry_warnings(common::ReportWriter& report,
                             const std::vector<GeometryWarning>& warnings) {
  for (const GeometryWarning& w : warnings) {
    report.empty_lines(2);
    report.line("     " + w.text);
    // An empty detail leaves the warning one line long.
    if (!w.detail.empty()) report.line("     " + w.detail);
  }
}

}  // namespace lumbor::engine
