#pragma once
// "STIFFNESS AND LOAD DATA": the wall sections, the loads table and the support
// table (restraints, then tie backs) spread over the six station arrays EI, Q,
// S, T, R and P as they are read, each row echoed as it is applied; and the
// check that nothing was put below the wall.
#include <array>
#include <span>
#include <string>

#include "common/data.h"
#include "common/report_writer.h"
#include "common/units.h"
#include "solver/range_rule.h"

namespace lumbor::solver {

class StationDataBuilder {
 public:
  // Works on data.stations (already sized for its grid) and data.supports,
  // whose lists and depths it clears; writes the echo to `report`.
  StationDataBuilder(common::Data& data, common::ReportWriter& report,
                     const common::UnitSystem& units);

  // The heading, legend, column line and units line of the echo.
  void write_heading();

  // Each wall section as a chain of two rows: its top station with EI_top of
  // its cross section, its bottom station with EI_bot. Only EI is distributed.
  void apply_wall_sections();

  // The loads table: NLOAD first, then rows k = 1 .. NLOAD. Q, T and P are
  // distributed (P with its sign changed); a row with T != 0 enters the couple list.
  void begin_loads(int nload);
  void apply_load_row(int k, const common::LoadRow& row);

  // The support table: NREST first (the support count NREST + NTIE is set
  // then), restraint rows k = 1 .. NREST, then tie backs k = 1 .. NTIE whose
  // station, spring and prestress load are already derived.
  void begin_supports(int nrest);
  void apply_restraint_row(int k, const common::RestraintRow& row);
  void apply_tie_back(int k, const common::TieBack& tie_back);

  // The input line of the row about to be applied, named in its messages.
  void set_input_line(int line) { line_ = line; }

 private:
  void check_station(int s, const std::string& what) const;
  int checked_contd(int kont, const std::string& what) const;
  void set_support_depths(int k, int last, const RangeRow& row);
  void echo_row(RowCase c, const RangeRow& row, const std::array<double, 6>& values);
  // Applies a row to the chain; a segment out of order is refused naming the row.
  RowCase apply_row(const RangeRow& row, std::span<const double> values,
                    std::span<common::StationArray* const> arrays, const std::string& what);
  // " AT LINE n" when the input line is known.
  std::string where() const;

  common::Data& data_;
  common::ReportWriter& report_;
  common::UnitSystem units_;
  RangeChain chain_;  // the table being applied
  int nload_ = 0;
  int nrest_ = 0;
  int line_ = 0;
};

// Nothing may lie below the wall: EI, Q, S, T, R and P at station N+1 and EI, T,
// R and P at station N+2 must all be zero, else common::InputError
// "ERROR -- NON-ZERO TABLE 4 DATA BEYOND END", its detail naming the value, the
// station and the row that put it there.
void check_below_wall(const common::Stations& stations);

}  // namespace lumbor::solver
