/*
 * Writes the profile to the earth-pressure working file and reads it back, then scales the read
 * records by the wall widths and by the increment length. The write closes the file before the
 * read opens it. apply_widths must run before to_load_per_increment, because it sets net from the
 * scaled total, which the latter then multiplies.
 */
#include "pressure/earth_pressure_file.h"

#include <cmath>
#include <string>

#include "common/errors.h"
#include "common/working_file.h"

namespace lumbor::pressure {

void write_earth_pressure_file(const common::WorkingFilePlace& place,
                               const common::PressureProfile& profile) {
  common::WorkingFileWriter out(place, common::kEarthPressureFile);
  out.integer(static_cast<long long>(profile.records.size())).end_line();
  for (const auto& record : profile.records) {
    // The reader reads twelve values per line, so kColumns and that read call must agree.
    for (int column = 1; column <= common::PressureRecord::kColumns; ++column) {
      out.blanks(1).exponent(12, 5, record.column(column));
    }
    out.end_line();
  }
  out.close();
}

common::PressureProfile read_earth_pressure_file(const common::WorkingFilePlace& place) {
  common::WorkingFileReader in(place, common::kEarthPressureFile);
  common::PressureProfile profile;
  int count = 0;
  in.read(count);
  // The count is checked before the resize, so a damaged count cannot ask for a huge allocation. A
  // count of 0 is allowed and gives an empty profile.
  if (count < 0 || count > kMaxProfileRecords) {
    throw common::input_error("ERROR -- ", in.name(), " RECORD COUNT ", count, " OUT OF RANGE")
        .at(in.line_number());
  }
  profile.records.resize(static_cast<std::size_t>(count));
  for (auto& r : profile.records) {
    in.read(r.column(1), r.column(2), r.column(3), r.column(4), r.column(5), r.column(6),
            r.column(7), r.column(8), r.column(9), r.column(10), r.column(11), r.column(12));
  }
  in.close();
  return profile;
}

namespace {

// A pressure of a record read back, times a width or a length, must stay a
// real number: a damaged file or a width near the largest real would
// otherwise carry an infinity into the loads.
void check_product(double product, std::size_t record, const char* factor) {
  if (!std::isfinite(product)) {
    throw common::input_error("ERROR -- EARTH PRESSURE OF RECORD ", record + 1, " OF THE ",
                              std::string(common::kEarthPressureFile), " TIMES THE ", factor,
                              " IS TOO LARGE");
  }
}

}  // namespace

void apply_widths(common::PressureProfile& profile, double WA, double WP, double XEXC) {
  double width = WA;
  for (std::size_t i = 0; i < profile.records.size(); ++i) {
    auto& r = profile.records[i];
    // width is never set back to WA, so every record after the first one deeper than XEXC uses WP.
    if (r.depth > XEXC) width = WP;
    for (int c = 3; c <= common::PressureRecord::kColumns; ++c) {
      r.column(c) *= width;
      check_product(r.column(c), i, "WIDTH");
    }
    // net is overwritten by total after total was scaled, so net carries the width too: a total of
    // 200 with WA = 2 gives net 400.
    r.net = r.total;
  }
}

void to_load_per_increment(common::PressureProfile& profile, double HINC) {
  for (std::size_t i = 0; i < profile.records.size(); ++i) {
    // Only net is multiplied, and the other columns keep their width-scaled values.
    profile.records[i].net *= HINC;
    check_product(profile.records[i].net, i, "INCREMENT LENGTH");
  }
}

}  // namespace lumbor::pressure
