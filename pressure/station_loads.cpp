#include "pressure/station_loads.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "common/errors.h"
#include "common/format.h"

namespace lumbor::pressure {
namespace {

std::string trimmed(std::string s) { return s.erase(0, s.find_first_not_of(' ')); }

}  // namespace

std::vector<double> station_loads(const common::PressureProfile& profile, double h,
                                  int last_station) {
  const auto& r = profile.records;
  if (r.empty()) return std::vector<double>(1, 0.0);
  const double z_n = r.back().depth;
  const double m_real = std::round(z_n / h);
  if (!(m_real <= last_station)) {
    throw common::input_error(
        "ERROR -- EARTH PRESSURE REACHES BELOW THE END OF THE WALL: THE LAST DEPTH ",
        trimmed(common::format_scientific(12, 5, z_n)), " LIES BELOW STATION ", last_station);
  }
  const int m = m_real < 1.0 ? 0 : static_cast<int>(m_real);

  std::vector<double> loads(static_cast<std::size_t>(m) + 1, 0.0);
  // The first record i >= 2 (index 1 here) reaching a depth only moves down as
  // the stations go deeper, whatever the order of the records.
  std::size_t i = 1;
  double previous = 0.0;
  for (int k = 1; k <= m; ++k) {
    const double X = k * h;
    while (i < r.size() && r[i].depth < X) ++i;
    if (i < r.size()) {
      const auto& above = r[i - 1];
      const auto& below = r[i];
      const double span = below.depth - above.depth;
      // Two records at one depth (possible only for the first pair, both at or
      // below X): the load of the lower record.
      previous =
          span == 0.0 ? below.net : above.net + (below.net - above.net) * (X - above.depth) / span;
      // Loads of opposite sign near the largest real have no difference.
      if (!std::isfinite(previous)) {
        throw common::input_error("ERROR -- EARTH PRESSURE LOAD AT STATION ", k, " IS TOO LARGE");
      }
    }
    loads[static_cast<std::size_t>(k)] = previous;
  }
  return loads;
}

void add_station_loads(const common::PressureProfile& profile, double h, common::StationArray& Q) {
  const std::vector<double> loads = station_loads(profile, h, Q.last_station());
  for (std::size_t k = 1; k < loads.size(); ++k) Q[static_cast<int>(k)] += loads[k];
}

}  // namespace lumbor::pressure
