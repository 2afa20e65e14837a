#include "solver/range_rule.h"

#include <stdexcept>
#include <string>

#include "common/errors.h"

namespace lumbor::solver {
namespace {

// The value of the segment at station i, by the same expression for both passes
// so that the half taken back at an end is exactly half of what was added there.
double interpolated(int a, int b, double va, double vb, int i) {
  const double span = b > a ? static_cast<double>(b - a) : 1.0;
  return va + (vb - va) * static_cast<double>(i - a) / span;
}

}  // namespace

std::string segment_text(int a, int b) {
  return "SEGMENT FROM STATION " + std::to_string(a) + " TO STATION " + std::to_string(b);
}

void distribute_segment(common::StationArray& array, int a, int b, double va, double vb) {
  if (b < a) throw common::stations_not_in_order(segment_text(a, b));
  if (!array.holds(a) || !array.holds(b)) {
    throw std::out_of_range("segment " + std::to_string(a) + " .. " + std::to_string(b) +
                            " lies beyond the station array");
  }
  for (int i = a; i <= b; ++i) array[i] += interpolated(a, b, va, vb, i);
  if (b > a) {
    array[a] += -0.5 * interpolated(a, b, va, vb, a);
    array[b] += -0.5 * interpolated(a, b, va, vb, b);
  }
}

RowCase RangeChain::case_of(int contd) const { return common::row_case(previous_contd_, contd); }

RowCase RangeChain::apply(const RangeRow& row, std::span<const double> values,
                          std::span<common::StationArray* const> arrays) {
  if (values.size() != arrays.size() || values.size() > kMaxValues) {
    throw std::invalid_argument("a range row needs one station array per value, at most six");
  }
  if (row.contd != 0 && row.contd != 1) {
    throw std::invalid_argument("CONTD of a range row is 0 or 1");
  }
  const RowCase c = case_of(row.contd);
  const bool ends_segment = c != RowCase::kChainStart;
  if (ends_segment) {
    // Check the order before touching any array, so that a refused row leaves
    // no partial distribution behind.
    const int a = c == RowCase::kStandalone ? row.from : start_station_;
    if (row.to < a) throw common::stations_not_in_order(segment_text(a, row.to));
    for (std::size_t j = 0; j < values.size(); ++j) {
      const double va = c == RowCase::kStandalone ? values[j] : start_values_[j];
      distribute_segment(*arrays[j], a, row.to, va, values[j]);
    }
  }
  if (c == RowCase::kChainStart) {
    start_station_ = row.from;
  } else if (c == RowCase::kChainMiddle) {
    start_station_ = row.to;
  }
  if (row.contd == 1) {
    start_values_ = {};
    for (std::size_t j = 0; j < values.size(); ++j) start_values_[j] = values[j];
  }
  previous_contd_ = row.contd;
  return c;
}

}  // namespace lumbor::solver
