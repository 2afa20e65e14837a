#include "pressure/specified_pressure.h"

#include <cmath>

#include "common/errors.h"
#include "pressure/surcharge.h"

namespace lumbor::pressure {
namespace {

// Below this free height the surcharge formulas, written in depth over free
// height, have no scale.
constexpr double kLeastFreeHeight = static_cast<double>(1e-6f);

}  // namespace

void add_surcharge_pressure(common::PressureProfile& profile, const common::Soil& soil, double HINC,
                            double wall_length) {
  if (soil.surcharges.empty() || profile.records.empty()) return;
  if (!(soil.HFREE >= kLeastFreeHeight)) {
    throw common::InputError(
        "ERROR -- SURCHARGES NEED A FREE HEIGHT OF WALL HFREE ABOVE ZERO IN THE WALL AND WATER "
        "RECORD");
  }
  CurrentSurcharge current;
  for (auto& record : profile.records) {
    record.surcharge = surcharge_pressure_at_depth(soil.surcharges, record.depth, soil.HFREE,
                                                   wall_length, current) *
                       soil.WA;
    record.net = (record.net_without_surcharge + record.surcharge) * HINC;
    // A load near the largest real passes it in the pressure, and the
    // profile would carry an infinity or no number into the solution.
    if (!std::isfinite(record.surcharge) || !std::isfinite(record.net)) {
      refuse_surcharge_beyond_double_precision();
    }
  }
}

}  // namespace lumbor::pressure
