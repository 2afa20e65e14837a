#include "pressure/profile_plot.h"

#include "common/format.h"
#include "common/report_writer.h"
#include "common/text_streams.h"

namespace lumbor::pressure {
namespace {

// The host plots column 3 on a scale that cannot show a zero.
constexpr double kLeastShown = static_cast<double>(1.0e-7f);

// More records than this are thinned out for printing.
constexpr std::size_t kAllPrintedUpTo = 50;

}  // namespace

std::vector<std::size_t> printed_records(std::size_t count, const common::UnitSystem& units) {
  const std::size_t stride =
      count > kAllPrintedUpTo ? static_cast<std::size_t>(units.printed_pressure_stride) : 1;
  std::vector<std::size_t> printed;
  for (std::size_t i = 0; i < count; i += stride) printed.push_back(i);
  if (count > 0 && printed.back() != count - 1) printed.push_back(count - 1);
  return printed;
}

void write_profile_plot(std::ostream& plot, common::PressureProfile& profile, double HINC,
                        EarthPressureOption option, const common::UnitSystem& units) {
  const std::vector<std::size_t> printed = printed_records(profile.records.size(), units);
  common::FreeLine(plot).integer(static_cast<long long>(printed.size())).end();
  // The records printed are set as they are printed, whether or not the plot
  // data are kept: the results record holds them so.
  const bool formatted = !common::discards(plot);
  for (std::size_t i : printed) {
    auto& c = profile.records[i];
    if (option == EarthPressureOption::Specified) c.total = c.net / HINC;
    if (c.net_without_surcharge == 0.0) c.net_without_surcharge = kLeastShown;
    if (!formatted) continue;
    for (double v : {c.depth, c.net / HINC, c.total, c.earth, c.uniform_surcharge, c.apparent_earth,
                     c.surcharge_table, c.water}) {
      plot << "  " << common::format_scientific(12, 5, v);
    }
    plot << '\n';
  }
}

}  // namespace lumbor::pressure
