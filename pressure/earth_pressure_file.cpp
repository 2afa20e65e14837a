#include "pressure/earth_pressure_file.h"

#include <string>

#include "common/errors.h"
#include "common/working_file.h"

namespace lumbor::pressure {

void write_earth_pressure_file(const std::filesystem::path& path,
                               const common::PressureProfile& profile) {
  common::WorkingFileWriter out(path, common::kEarthPressureFile);
  out.integer(static_cast<long long>(profile.records.size())).end_line();
  for (const auto& record : profile.records) {
    for (std::size_t column = 1; column <= 12; ++column) {
      out.blanks(1).exponent(12, 5, record[column]);
    }
    out.end_line();
  }
  out.close();
}

common::PressureProfile read_earth_pressure_file(const std::filesystem::path& path) {
  common::WorkingFileReader in(path, common::kEarthPressureFile);
  common::PressureProfile profile;
  int count = 0;
  in.read(count);
  if (count < 0 || count > kMaxProfileRecords) {
    throw common::InputError("ERROR -- " + in.name() + " RECORD COUNT " + std::to_string(count) +
                             " OUT OF RANGE AT LINE " + std::to_string(in.line_number()));
  }
  profile.records.resize(static_cast<std::size_t>(count));
  for (auto& r : profile.records) {
    in.read(r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12]);
  }
  in.close();
  return profile;
}

void apply_widths(common::PressureProfile& profile, double WA, double WP, double XEXC) {
  double width = WA;
  for (auto& r : profile.records) {
    if (r[1] > XEXC) width = WP;
    for (std::size_t c = 3; c <= 12; ++c) r[c] *= width;
    r[2] = r[12];
  }
}

void to_load_per_increment(common::PressureProfile& profile, double HINC) {
  for (auto& r : profile.records) r[2] *= HINC;
}

}  // namespace lumbor::pressure
