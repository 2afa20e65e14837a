#include "pressure/earth_pressure_file.h"

#include <fstream>
#include <string>

#include "common/errors.h"
#include "common/format.h"
#include "common/free_reader.h"

namespace lumbor::pressure {
namespace {

common::InputError file_error(const std::filesystem::path& path, const std::string& what) {
  return common::InputError("ERROR -- EARTH-PRESSURE FILE " + path.filename().string() + ": " +
                            what);
}

}  // namespace

void write_earth_pressure_file(const std::filesystem::path& path,
                               const common::PressureProfile& profile) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw file_error(path, "CANNOT BE WRITTEN");
  out << ' ' << profile.records.size() << '\n';
  std::string line;
  for (const auto& record : profile.records) {
    line.clear();
    for (int column = 1; column <= 12; ++column) {
      line += ' ';
      line += common::format_exponent(12, 5, record[static_cast<std::size_t>(column)]);
    }
    line += '\n';
    out << line;
  }
  out.close();
  if (out.fail()) throw file_error(path, "COULD NOT BE WRITTEN COMPLETELY");
}

common::PressureProfile read_earth_pressure_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw file_error(path, "CANNOT BE OPENED");
  common::FreeReader reader(in);
  common::PressureProfile profile;
  try {
    int count = 0;
    reader.read(count);
    if (count < 0 || count > kMaxProfileRecords) {
      throw file_error(path, "RECORD COUNT " + std::to_string(count) + " OUT OF RANGE");
    }
    profile.records.resize(static_cast<std::size_t>(count));
    for (auto& r : profile.records) {
      reader.read(r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12]);
    }
  } catch (const common::InputError& e) {
    const std::string what = e.what();
    if (what.rfind("ERROR -- EARTH-PRESSURE FILE", 0) == 0) throw;
    throw file_error(path, what);
  }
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
