/*
 * Spreads the input tables over the station arrays EI, Q, S, T, R and P through one RangeChain,
 * echoing each row to the report. The shared chain is reset by apply_wall_sections, begin_loads
 * and begin_supports, so a chain never crosses into the next table. Restraint rows and tie backs
 * share one chain and one support numbering. apply_row wraps RangeChain::apply, names the row and
 * its line in an order error, and records the first row that left a value below the wall;
 * check_below_wall, run once the tables are in, turns that into an error.
 */
#include "solver/station_data.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>
#include <string>

#include "common/columns.h"
#include "common/errors.h"
#include "common/limits.h"
#include "common/stations.h"

namespace lumbor::solver {
namespace {

// After FROM and TO: CONTD, then EI, Q, S, T, R and P.
constexpr common::Column kRangeRowValues[] = {common::integer(3),        common::blanks(1),
                                              common::scientific(10, 3), common::scientific(10, 3),
                                              common::scientific(10, 3), common::scientific(10, 3),
                                              common::scientific(10, 3), common::scientific(10, 3)};

// numbered("LOAD ROW", 3) gives "LOAD ROW 3", the label that errors and first_beyond_end carry.
std::string numbered(const char* what, int k) {
  return std::string(what) + " " + std::to_string(k);
}

// The first value below the wall that the check refuses: its array, station and value.
struct BelowWall {
  const char* array = nullptr;
  int station = 0;
  double value = 0.0;
};

// Scans station N+1 before N+2, and the arrays in the order listed; returns a result with a null
// array when every checked value is zero.
BelowWall first_below_wall(const common::Stations& st) {
  const int n = st.N;
  const std::pair<const char*, const common::StationArray*> checked[] = {
      {"EI", &st.EI}, {"Q", &st.Q}, {"S", &st.S}, {"T", &st.T}, {"R", &st.R}, {"P", &st.P}};
  // Station N+1 carries every array; station N+2 only those of the outer stencil terms.
  for (int s = n + 1; s <= n + 2; ++s) {
    for (const auto& [name, array] : checked) {
      const bool outer = array == &st.EI || array == &st.T || array == &st.R || array == &st.P;
      // At N+2, Q and S are skipped: a nonzero Q there passes, while a nonzero T is reported.
      if (s == n + 2 && !outer) continue;
      // Each value on its own: values of opposite sign must not pass by cancelling.
      if (array->holds(s) && (*array)[s] != 0.0) return {name, s, (*array)[s]};
    }
  }
  return {};
}

}  // namespace

StationDataBuilder::StationDataBuilder(common::Data& data, common::ReportWriter& report,
                                       const common::UnitSystem& units)
    : data_(data), report_(report), units_(units) {
  // Clears the couples, restraints, tie backs and support depths of an earlier problem; the
  // station arrays are not reset here.
  data_.supports = common::Supports{};
}

void StationDataBuilder::write_heading() {
  report_.empty_lines(3);
  report_.banner("*        STIFFNESS AND LOAD DATA                 *");
  report_.empty_lines(1);
  report_.line("      EI - FLEXURAL RIGIDITY,  Q - TRANSVERSE LOAD,");
  report_.line("      S - STIFFNESS OF TRANSVERSE RESISTANCE,");
  report_.line("      T - TORQUE,              P - AXIAL LOAD,");
  report_.line("      R - STIFFNESS OF TORSIONAL RESISTANCE.");
  report_.empty_lines(2);
  report_.line(
      "     FROM TO CONTD     EI         Q        S"
      "        T         R         P");
  const common::UnitSystem& u = units_;
  // Units under EI, Q, S, T, R and P in turn: force times length squared, force, force per length,
  // length times force twice, then force.
  report_.blanks(18).text(common::times(u.force, u.length_short, 2));
  report_.blanks(4).text(u.force);
  report_.blanks(4).text(common::per(u.force, u.length_short));
  report_.blanks(3).text(common::times(u.length, u.force_short));
  report_.blanks(2).text(common::times(u.length, u.force_short));
  report_.blanks(4).text(u.force).end_line();
}

std::string StationDataBuilder::where() const {
  return line_ > 0 ? common::at_line(line_) : std::string();
}

RowCase StationDataBuilder::apply_row(const RangeRow& row, std::span<const double> values,
                                      std::span<common::StationArray* const> arrays,
                                      const std::string& what) {
  RowCase c{};
  try {
    // An InputError from the chain, which is how a segment out of order arrives, is rethrown with
    // the row's label and line; other exceptions pass unchanged.
    c = chain_.apply(row, values, arrays);
  } catch (const common::InputError& e) {
    throw common::stations_not_in_order(what + ": " + e.detail + where());
  }
  common::Stations& st = data_.stations;
  // Only the first row after which a value lies below the wall is recorded, and nothing is thrown
  // here; check_below_wall refuses the data later and names this row.
  if (st.first_beyond_end.empty() && first_below_wall(st).array != nullptr) {
    st.first_beyond_end = what + where();
  }
  return c;
}

void StationDataBuilder::check_station(int s, const std::string& what) const {
  const common::Stations& st = data_.stations;
  // A station counts as on the grid when EI holds it; the message gives that extent as -3 to N+3.
  if (!st.EI.holds(s)) {
    throw common::input_error("ERROR -- ", what, " REACHES STATION ", s, " OUTSIDE -3 TO ",
                              st.N + 3, where());
  }
}

int StationDataBuilder::checked_contd(int kont, const std::string& what) const {
  if (kont != 1 && kont != 2) {
    throw common::input_error("ERROR -- ", what, ": CONTINUATION CODE KONT ", kont,
                              " MUST BE 1 OR 2", where());
  }
  // KONT 1 or 2 becomes CONTD 0 or 1: KONT 2 makes the row continue into the next.
  return kont - 1;
}

// The first row of a table, and its last, when each names a single station,
// mark the depths of the first and last supports; the support table, applied
// after the loads table, overrides.
void StationDataBuilder::set_support_depths(int k, int last, const RangeRow& row) {
  // A range row sets nothing. With h = 0.5, a single-station row at 8 gives depth 4.0; in a
  // one-row table k is both 1 and last, so both depths are set.
  if (row.from != row.to) return;
  const double depth = row.from * data_.stations.h;
  if (k == 1) data_.supports.first_support_depth = depth;
  if (k == last) data_.supports.last_support_depth = depth;
}

void StationDataBuilder::echo_row(RowCase c, const RangeRow& row,
                                  const std::array<double, 6>& values) {
  // Standalone rows show FROM and TO, a chain start shows only FROM, and rows that end or continue
  // a chain show only TO.
  switch (c) {
    case RowCase::kStandalone:
      report_.blanks(5).integer(4, row.from).integer(4, row.to);
      break;
    case RowCase::kChainStart:
      report_.blanks(5).integer(4, row.from).blanks(4);
      break;
    case RowCase::kChainEnd:
    case RowCase::kChainMiddle:
      report_.blanks(9).integer(4, row.to);
      break;
  }
  std::array<double, 7> shown{static_cast<double>(row.contd)};
  std::copy(values.begin(), values.end(), shown.begin() + 1);
  common::write_row(report_, kRangeRowValues, shown);
}

void StationDataBuilder::apply_wall_sections() {
  common::Stations& st = data_.stations;
  const auto& cross_sections = data_.wall.cross_sections;
  chain_ = RangeChain{};
  // Each section becomes two single-station rows: the top, with CONTD 1, opens a chain, and the
  // bottom, with CONTD 0, closes it, so EI runs linearly from EI_top to EI_bot. Example: top 0,
  // bottom 4 and EI 10 to 20 give stations 1 to 3 the values 12.5, 15 and 17.5. Station 0 gets 5
  // and station 4 gets 10, the end halves to which a section meeting there adds.
  std::array<common::StationArray*, 1> arrays = {&st.EI};
  int i = 0;
  for (const common::WallSection& ws : data_.wall.sections) {
    const std::string what = numbered("WALL SECTION", ++i);
    const int n_cross = static_cast<int>(cross_sections.size());
    // ISEC counts from 1; the cross section is taken at ISEC - 1.
    if (ws.ISEC < 1 || ws.ISEC > n_cross) {
      throw common::input_error("ERROR -- ", what, " NAMES CROSS SECTION ", ws.ISEC,
                                ", NOT ONE OF 1 TO ", n_cross);
    }
    const common::CrossSection& cs = cross_sections[static_cast<std::size_t>(ws.ISEC - 1)];
    const int top = units_.station_of_depth(ws.XTOP, st.h);
    const int bottom = units_.station_of_depth(ws.XBOT, st.h);
    // Both ends are checked before the first row is applied, so a refused section changes no
    // array.
    check_station(top, what);
    check_station(bottom, what);

    const RangeRow top_row{top, top, 1};
    const std::array<double, 1> top_value = {cs.EI_top};
    echo_row(apply_row(top_row, top_value, arrays, what), top_row, {cs.EI_top, 0, 0, 0, 0, 0});
    const RangeRow bottom_row{bottom, bottom, 0};
    const std::array<double, 1> bottom_value = {cs.EI_bot};
    echo_row(apply_row(bottom_row, bottom_value, arrays, what), bottom_row,
             {cs.EI_bot, 0, 0, 0, 0, 0});
  }
}

void StationDataBuilder::begin_loads(int nload) {
  chain_ = RangeChain{};
  nload_ = nload;
}

void StationDataBuilder::apply_load_row(int k, const common::LoadRow& r) {
  common::Stations& st = data_.stations;
  const std::string what = numbered("LOAD ROW", k);
  const RangeRow row{r.IFROM, r.ITO, checked_contd(r.KONT, what)};
  check_station(row.from, what);
  check_station(row.to, what);
  // The axial load acts on the stations with the sign opposite to the input.
  const std::array<double, 3> values = {r.Q, r.T, -r.P};
  const std::array<common::StationArray*, 3> arrays = {&st.Q, &st.T, &st.P};
  const RowCase c = apply_row(row, values, arrays, what);
  // A torque also becomes a couple of T / (2h) at the FROM station; for example, T = 10 and h =
  // 0.5 give 10. compute_results takes it back out of the shear and net force.
  if (r.T != 0.0) data_.supports.couples.push_back({r.IFROM, r.T / (2.0 * st.h)});
  set_support_depths(k, nload_, row);
  // The EI shown is the value at FROM left by the wall sections; P is echoed with its input sign.
  echo_row(c, row, {st.EI[row.from], r.Q, 0, r.T, 0, r.P});
  // The check comes after the echo, so the offending row is in the report before the error.
  if (k == nload_ && chain_.open()) {
    throw common::input_error("ERROR -- ", what,
                              " CONTINUES TO A NEXT ROW, BUT IT IS THE LAST LOAD ROW", where());
  }
}

void StationDataBuilder::begin_supports(int nrest) {
  chain_ = RangeChain{};
  nrest_ = nrest;
  // Restraint rows and tie backs are numbered together for set_support_depths: tie back k is
  // support nrest + k, and the last of them sets the last support depth.
  data_.supports.support_count = nrest + data_.control.NTIE;
}

void StationDataBuilder::apply_restraint_row(int k, const common::RestraintRow& r) {
  common::Stations& st = data_.stations;
  const std::string what = numbered("RESTRAINT ROW", k);
  if (data_.supports.restraints.size() >= static_cast<std::size_t>(common::kMaxRestraints)) {
    throw common::too_much_data("RESTRAINT ROWS", k, common::kMaxRestraints, where());
  }
  const RangeRow row{r.IFROM, r.ITO, checked_contd(r.KONT, what)};
  check_station(row.from, what);
  check_station(row.to, what);
  const std::array<double, 2> values = {r.S, r.R};
  const std::array<common::StationArray*, 2> arrays = {&st.S, &st.R};
  const RowCase c = apply_row(row, values, arrays, what);
  data_.supports.restraints.push_back(r);
  set_support_depths(k, data_.supports.support_count, row);
  echo_row(c, row, {st.EI[row.from], 0, r.S, 0, r.R, 0});
  // A chain left open here would be closed by the first tie back, spreading
  // the restraint into it; with no tie backs it would be lost.
  if (k == nrest_ && chain_.open()) {
    throw common::input_error(
        "ERROR -- ", what, " CONTINUES TO A NEXT ROW, BUT IT IS THE LAST RESTRAINT ROW", where());
  }
}

void StationDataBuilder::apply_tie_back(int k, const common::TieBack& tb) {
  common::Stations& st = data_.stations;
  if (data_.supports.tie_backs.size() >= static_cast<std::size_t>(common::kMaxTieBacks)) {
    throw common::too_much_data("TIE BACKS", k, common::kMaxTieBacks, where());
  }
  if (!st.EI.holds(tb.station)) {
    throw common::input_error("ERROR -- TIE BACK ", k, " AT STATION ", tb.station,
                              " OUTSIDE -3 TO ", st.N + 3, where());
  }
  // A tie back is a single-station row with CONTD 0, so its spring goes to S and its load to Q at
  // full value.
  const RangeRow row{tb.station, tb.station, 0};
  const std::array<double, 2> values = {tb.spring, tb.load};
  const std::array<common::StationArray*, 2> arrays = {&st.S, &st.Q};
  const RowCase c = apply_row(row, values, arrays, numbered("TIE BACK", k));
  data_.supports.tie_backs.push_back(tb);
  set_support_depths(nrest_ + k, data_.supports.support_count, row);
  echo_row(c, row, {st.EI[row.from], tb.load, tb.spring, 0, 0, 0});
}

void check_below_wall(const common::Stations& st) {
  const BelowWall below = first_below_wall(st);
  if (below.array == nullptr) return;
  char value[32];
  std::snprintf(value, sizeof value, "%.3E", below.value);
  std::string detail = std::string(below.array) + " = " + value + " AT STATION " +
                       std::to_string(below.station) + ", BELOW THE WALL BOTTOM AT STATION " +
                       std::to_string(st.N);
  if (!st.first_beyond_end.empty()) detail += ", PUT THERE BY " + st.first_beyond_end;
  throw common::InputError("ERROR -- NON-ZERO TABLE 4 DATA BEYOND END", 0, detail);
}

}  // namespace lumbor::solver
