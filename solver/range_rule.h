#pragma once
// The one rule by which every FROM TO CONTD table (wall sections, loads,
// restraints, tie backs) is spread over the stations of the grid.
#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "common/range_row.h"
#include "common/station_array.h"

namespace lumbor::solver {

// Adds to `array` one segment from station a (value va) to station b (value vb),
// a <= b, both held by the array. Interior stations receive the full linearly
// interpolated value and the two end stations half of theirs, so that two
// segments meeting at a station add up to the full value there; a segment of one
// station (a = b) receives the full value. Throws common::stations_not_in_order(segment_text(a, b))
// when b < a, and std::out_of_range for a station the array does not hold.
void distribute_segment(common::StationArray& array, int a, int b, double va, double vb);

using common::RangeRow;
using common::RowCase;

// "SEGMENT FROM STATION a TO STATION b", the detail of a segment out of order.
std::string segment_text(int a, int b);

// The chaining state of one range table: the CONTD of the row before and the
// remembered start of a chain. A new table starts with a new object (the row
// before the first counts as CONTD 0).
class RangeChain {
 public:
  static constexpr std::size_t kMaxValues = 6;

  // The case the row would take after the rows applied so far.
  RowCase case_of(int contd) const;

  // Spreads one row: values[j] goes to *arrays[j]. Returns the row's case.
  // Throws common::stations_not_in_order() for a segment whose end lies above
  // its start (nothing of the row is then distributed). The caller has checked
  // that the row's stations lie on the arrays and that CONTD is 0 or 1.
  RowCase apply(const RangeRow& row, std::span<const double> values,
                std::span<common::StationArray* const> arrays);

  // True while the last row applied began or continued a chain that no row has ended.
  bool open() const { return previous_contd_ == 1; }

 private:
  int previous_contd_ = 0;
  int start_station_ = 0;
  std::array<double, kMaxValues> start_values_{};
};

}  // namespace lumbor::solver
