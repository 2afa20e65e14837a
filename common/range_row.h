#pragma once
// A row of a FROM TO CONTD table (wall sections, loads, restraints, tie backs,
// p-y curves) and how it joins the row before it. Whoever spreads, prints or
// reads such a table takes the row's case from here.

namespace lumbor::common {

// How a row joins its neighbours, from its own CONTD and that of the row before.
enum class RowCase {
  kStandalone = 1,   // CONTD 0 after CONTD 0: one segment FROM .. TO
  kChainStart = 2,   // CONTD 1 after CONTD 0: remembered as the start of the next segment
  kChainEnd = 3,     // CONTD 0 after CONTD 1: segment from the remembered start to TO
  kChainMiddle = 4,  // CONTD 1 after CONTD 1: as a chain end, then the next start
};

// One row of a range table: its stations and continuation flag (0 or 1).
struct RangeRow {
  int from = 0;
  int to = 0;
  int contd = 0;
  bool operator==(const RangeRow&) const = default;
};

// The case of a row with continuation flag `contd` after a row with
// `previous_contd` (0 before the first row of a table); both flags 0 or 1.
constexpr RowCase row_case(int previous_contd, int contd) {
  return static_cast<RowCase>((1 + contd) + 2 * previous_contd);
}

}  // namespace lumbor::common
