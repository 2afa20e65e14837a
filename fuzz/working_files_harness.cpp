/*
 * Runs the read-back of a p-y curve file and of an earth-pressure file on arbitrary bytes, for one
 * fixed wall, and reports the first thing the solution could not use. The p-y target takes its
 * problem from the first byte, reads the rest back into curves, checks each curve's stations,
 * points and order, pairs the curves, then samples their values. The earth-pressure target reads
 * the whole input as a profile and passes it through the widths, the printed table and the station
 * loads. A read refused with an input error is an ordinary outcome, but what it printed is still
 * checked for NaN or infinity.
 */
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "common/data.h"
#include "common/errors.h"
#include "common/report_writer.h"
#include "common/units.h"
#include "common/working_file.h"
#include "fuzz/harness.h"
#include "input/py_curve_readback.h"
#include "pressure/earth_pressure_file.h"
#include "pressure/pressure_report.h"
#include "pressure/station_loads.h"
#include "solver/iteration.h"

namespace lumbor::fuzz {
namespace {

// The wall both read-backs are made for: 60 increments of 6 in (30 ft), an
// excavation at 15 ft, widths of one foot.
constexpr int kIncrements = 60;
// Station spacing in inches: 60 increments of 6 in make 360 in, the 30 ft wall.
constexpr double kIncrement = 6.0;
// 180 in is the 15 ft excavation depth.
constexpr double kExcavation = 180.0;
constexpr double kWidth = 12.0;

// Looks at the report, the plot data and the console in that order and names the first to hold a
// non-finite word; an empty text passes.
std::string finding_in_outputs(const std::string& report, const std::string& plot,
                               const std::string& console) {
  for (const auto& [name, text] : {std::pair<const char*, const std::string&>{"report", report},
                                   {"plot data", plot},
                                   {"console", console}}) {
    const std::string word = non_finite_word(text);
    if (!word.empty()) return std::string("\"") + word + "\" printed in the " + name;
  }
  return {};
}

// What the solution needs of a curve read back.
std::string unfit_curve(const common::PyCurve& curve, std::size_t index) {
  const std::string which = "curve " + std::to_string(index + 1) + " ";
  // Stations may run three past either end, so FROM and TO must lie within -3 to 63.
  if (curve.FROM < -3 || curve.TO > kIncrements + 3 || curve.FROM > curve.TO) {
    return which + "at stations " + std::to_string(curve.FROM) + " to " +
           std::to_string(curve.TO);
  }
  if (curve.n < 0 || curve.n > common::kMaxCurvePoints) {
    return which + "of " + std::to_string(curve.n) + " points";
  }
  // Only the first n points are looked at; equal neighbouring deflections pass, only a drop fails.
  for (std::size_t k = 0; k < static_cast<std::size_t>(curve.n); ++k) {
    if (!std::isfinite(curve.y[k]) || !std::isfinite(curve.p[k])) {
      return which + "with a point that is not finite";
    }
    if (k > 0 && curve.y[k] < curve.y[k - 1]) return which + "with decreasing deflections";
  }
  return {};
}

}  // namespace

std::string py_curve_file_input(const WorkDirectory& directory, std::string_view data) {
  // An empty input has no problem byte and counts as handled.
  if (data.empty()) return {};
  const auto first = static_cast<unsigned char>(data[0]);
  directory.write("py.tmp", data.substr(1));

  common::Control control;
  control.IUNIT = 1;
  control.NINC = kIncrements;
  control.HINC = kIncrement;
  control.XEXC = kExcavation;
  // For example, a first byte of 0x85 asks for KEP = 4 and 5 user curves.
  control.KEP = (first & 0x80u) != 0 ? 4 : 2;
  control.KPYOP = 2;
  const int user_count = static_cast<int>(first & 0x3Fu);

  std::ostringstream report_text, plot, console;
  common::ReportWriter report(report_text);
  common::Curves curves;
  try {
    common::WorkingFileReader file(directory.path() / "py.tmp", common::kPyCurveFile);
    input::read_back_py_curves(file, report, plot, console, control, user_count, curves);
  } catch (const common::InputError&) {
    return finding_in_outputs(report_text.str(), plot.str(), console.str());
  } catch (const common::EndOfRun&) {
    return finding_in_outputs(report_text.str(), plot.str(), console.str());
  }
  if (curves.table.size() > static_cast<std::size_t>(common::kMaxCurves)) {
    return std::to_string(curves.table.size()) + " curves stored";
  }
  for (std::size_t i = 0; i < curves.table.size(); ++i) {
    const std::string unfit = unfit_curve(curves.table[i], i);
    if (!unfit.empty()) return unfit;
  }
  // The solution pairs the curves and walks them at deflections of either sign.
  try {
    // A pairing refusal is tolerated; the curves are sampled all the same.
    solver::pair_curves(curves.table);
  } catch (const common::InputError&) {
  }
  // Within its points a curve read back must give finite values; beyond them
  // the solution extends the end segments, and a deflection far out there is
  // the solution's own concern.
  for (const common::PyCurve& curve : curves.table) {
    for (std::size_t k = 0; k < static_cast<std::size_t>(curve.n); ++k) {
      // The last point has no successor, so its midpoint is the point itself; points at y = 0.2
      // and 0.6 give samples at 0.2, 0.4 and 0.6.
      const double next = k + 1 < static_cast<std::size_t>(curve.n) ? curve.y[k + 1] : curve.y[k];
      for (const double y : {curve.y[k], 0.5 * curve.y[k] + 0.5 * next}) {
        const solver::CurveValues v = solver::curve_values(curve, y);
        if (!std::isfinite(v.stiffness) || !std::isfinite(v.load) ||
            !std::isfinite(v.resistance)) {
          return "a curve that gives a value that is not finite at y = " + std::to_string(y);
        }
      }
    }
  }
  return finding_in_outputs(report_text.str(), plot.str(), console.str());
}

std::string earth_pressure_file_input(const WorkDirectory& directory, std::string_view data) {
  // Unlike the p-y target, the whole input is the file; no byte sets the problem.
  directory.write("ep.tmp", data);
  std::ostringstream report_text;
  common::ReportWriter report(report_text);
  try {
    common::PressureProfile profile =
        pressure::read_earth_pressure_file(directory.path() / "ep.tmp");
    pressure::apply_widths(profile, kWidth, kWidth, kExcavation);
    pressure::write_active_pressure_table(report, profile, common::UnitSystem::of(1));
    pressure::to_load_per_increment(profile, kIncrement);
    const std::vector<double> loads =
        pressure::station_loads(profile, kIncrement, kIncrements + 3);
    // Loads are asked for 63 stations; up to 64 are accepted before a finding.
    if (loads.size() > static_cast<std::size_t>(kIncrements) + 4) {
      return "loads on " + std::to_string(loads.size()) + " stations";
    }
    for (std::size_t k = 0; k < loads.size(); ++k) {
      if (!std::isfinite(loads[k])) return "a load at station " + std::to_string(k) + " that is not finite";
    }
  } catch (const common::InputError&) {
  }
  // An input error anywhere above ends the checks, but the table printed so far is still searched.
  return finding_in_outputs(report_text.str(), "", "");
}

}  // namespace lumbor::fuzz
