#include "engine/problem_adjustment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "common/errors.h"
#include "common/limits.h"

namespace lumbor::engine {
namespace {

// Degrees per radian as the earth pressure and the curves turn angles
// (single precision): the reduced angle then has exactly tan(phi)/F there.
const double kDegreesPerRadian = static_cast<double>(57.2958f);

void reduce(common::SoilValues& v, double F) {
  v.strength /= F;
  if (v.phi != 0.0) v.phi = std::atan(std::tan(v.phi / kDegreesPerRadian) / F) * kDegreesPerRadian;
}

// The value at depth `to` of a quantity linear from `top` at `z0` to `bottom`
// at `z1`, never below zero (a falling strength does not turn negative).
double carried_on(double top, double bottom, double z0, double z1, double to) {
  if (z1 <= z0) return bottom;
  return std::max(0.0, top + (bottom - top) * (to - z0) / (z1 - z0));
}

// What the cut of a table needs of its rows: the stations, the continuation
// code and the values spread along a segment.
template <typename Row, std::size_t Values>
struct TableShape {
  int Row::*from;
  int Row::*to;
  int Row::*kont;
  std::array<double Row::*, Values> values;
};

constexpr TableShape<common::LoadRow, 3> kLoadShape{
    &common::LoadRow::IFROM,
    &common::LoadRow::ITO,
    &common::LoadRow::KONT,
    {&common::LoadRow::Q, &common::LoadRow::T, &common::LoadRow::P}};
constexpr TableShape<common::RestraintRow, 2> kRestraintShape{
    &common::RestraintRow::IFROM,
    &common::RestraintRow::ITO,
    &common::RestraintRow::KONT,
    {&common::RestraintRow::S, &common::RestraintRow::R}};

// The table cut at station `tip`. `dropped` is called with each row whose
// segment is dropped. A chain begins with a row of KONT 2 and goes on to the
// TO of each following row until one of KONT 1 ends it; a segment of a chain
// runs from the station the row before reached to the TO of its row.
template <typename Row, std::size_t Values, typename Dropped>
std::vector<ReadRow<Row>> cut_table(const std::vector<ReadRow<Row>>& rows,
                                    const TableShape<Row, Values>& shape, int tip,
                                    const Dropped& dropped) {
  std::vector<ReadRow<Row>> out;
  bool in_chain = false;       // the row before continues to this one
  bool skipping = false;       // the rest of the current chain lies below the tip
  bool last_is_start = false;  // the last row kept only began a chain
  int start = 0;               // where the current segment of a chain starts
  std::array<double, Values> start_values{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ReadRow<Row>& read = rows[i];
    const Row& r = read.row;
    const int kont = r.*shape.kont;
    if (kont != 1 && kont != 2) {
      // Left to the table's own check, with the rest of the table as read.
      out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(i), rows.end());
      return out;
    }
    const bool continues = kont == 2;
    if (skipping) {
      if (!continues) skipping = false, in_chain = false;
      continue;
    }
    if (!in_chain && continues) {
      // The start of a chain spreads nothing; its first segment decides.
      out.push_back(read);
      out.back().row.*shape.to = std::min(r.*shape.to, tip);
      last_is_start = true;
      start = r.*shape.from;
      for (std::size_t j = 0; j < Values; ++j) start_values[j] = r.*shape.values[j];
      in_chain = true;
      continue;
    }
    const bool after_start = last_is_start;
    last_is_start = false;
    const int a = in_chain ? start : r.*shape.from;
    const int b = r.*shape.to;
    if (b <= tip || b < a) {
      // Within the wall (or out of order, for the table's own message).
      out.push_back(read);
    } else if (a < tip) {
      // Crossing the tip: the segment ends there with its values at the tip.
      ReadRow<Row> cut = read;
      cut.row.*shape.to = tip;
      cut.row.*shape.kont = 1;
      if (in_chain) {
        cut.row.*shape.from = std::min(r.*shape.from, tip);
        const double t = static_cast<double>(tip - a) / static_cast<double>(b - a);
        for (std::size_t j = 0; j < Values; ++j) {
          cut.row.*shape.values[j] = start_values[j] + (r.*shape.values[j] - start_values[j]) * t;
        }
      }
      out.push_back(cut);
      skipping = continues;
      in_chain = false;
      continue;
    } else {
      // Below the tip, keeping no length of the wall.
      dropped(read);
      if (in_chain && !out.empty()) {
        // The row before began this segment: a chain start spreads nothing
        // alone and goes; a row that also ended the segment above ends the chain.
        if (after_start) {
          out.pop_back();
        } else {
          out.back().row.*shape.kont = 1;
        }
      }
      skipping = continues;
      in_chain = false;
      continue;
    }
    if (continues) {
      start = b;
      for (std::size_t j = 0; j < Values; ++j) start_values[j] = r.*shape.values[j];
    }
    in_chain = continues;
  }
  return out;
}

}  // namespace

void move_tip_of_grid(common::Control& control, const ProblemAdjustment& adjustment) {
  if (adjustment.tip_increments == 0) return;
  const long long moved = static_cast<long long>(control.NINC) + adjustment.tip_increments;
  if (moved < 1 || moved > common::kMaxIncrements) {
    throw common::input_error("ERROR -- THE MOVED TIP LEAVES ", moved, " INCREMENTS, OUTSIDE 1 TO ",
                              common::kMaxIncrements)
        .at(control.record_2_line);
  }
  control.NINC = static_cast<int>(moved);
  control.HWALL += adjustment.tip_increments * control.HINC;
}

void move_tip_of_wall(common::Wall& wall, const common::Control& control,
                      const ProblemAdjustment& adjustment) {
  if (adjustment.tip_increments == 0 || wall.sections.empty()) return;
  // Section depths are in feet in English units, in metres in SI.
  const double increment = control.IUNIT == 1 ? control.HINC / 12.0 : control.HINC;
  common::WallSection& last = wall.sections.back();
  const double bottom = last.XBOT + adjustment.tip_increments * increment;
  if (!(bottom > last.XTOP)) {
    throw common::input_error("ERROR -- THE MOVED TIP LIES ABOVE THE TOP OF WALL SECTION ",
                              wall.sections.size());
  }
  last.XBOT = bottom;
}

bool adjust_soil(common::Soil& soil, const common::Stations& stations,
                 const ProblemAdjustment& adjustment) {
  if (soil.layers.empty()) return false;
  if (adjustment.tip_increments > 0) {
    const double needed = stations.length + 2.0 * stations.h;
    common::SoilLayer& deepest = soil.layers.back();
    if (deepest.XLAY < needed) {
      const double top = soil.layers.size() > 1 ? soil.layers[soil.layers.size() - 2].XLAY : 0.0;
      common::SoilValues& b = deepest.bottom;
      const common::SoilValues& t = deepest.top;
      double* values[] = {&b.gamma, &b.strength, &b.phi, &b.E50, &b.KPY, &b.sixth};
      const double tops[] = {t.gamma, t.strength, t.phi, t.E50, t.KPY, t.sixth};
      for (std::size_t i = 0; i < 6; ++i) {
        *values[i] = carried_on(tops[i], *values[i], top, deepest.XLAY, needed);
      }
      deepest.XLAY = needed;
    }
  }
  const double F = adjustment.strength_divisor;
  if (!(F > 0.0) || !std::isfinite(F)) {
    throw common::input_error(
        "ERROR -- THE STRENGTHS CANNOT BE DIVIDED BY A FACTOR THAT IS NOT A POSITIVE NUMBER");
  }
  if (F == 1.0) return false;
  for (common::SoilLayer& layer : soil.layers) {
    reduce(layer.top, F);
    reduce(layer.bottom, F);
  }
  return true;
}

std::vector<ReadRow<common::LoadRow>> cut_load_rows(
    const std::vector<ReadRow<common::LoadRow>>& rows, int tip) {
  return cut_table(rows, kLoadShape, tip, [](const ReadRow<common::LoadRow>&) {});
}

std::vector<ReadRow<common::RestraintRow>> cut_restraint_rows(
    const std::vector<ReadRow<common::RestraintRow>>& rows, int tip) {
  return cut_table(rows, kRestraintShape, tip, [&](const ReadRow<common::RestraintRow>& read) {
    const std::size_t k = static_cast<std::size_t>(&read - rows.data()) + 1;
    throw common::input_error("ERROR -- RESTRAINT ROW ", k, " ACTS BELOW THE MOVED TIP AT STATION ",
                              tip, ": THE SHORTER WALL WOULD LOSE IT")
        .at(read.line);
  });
}

void cut_pressure_profile(common::PressureProfile& profile, double length) {
  std::vector<common::PressureRecord>& records = profile.records;
  // Depths a rounding away from the tip still lie at it.
  const double at_tip = length + 1.0e-9 * std::max(1.0, std::abs(length));
  const auto below =
      std::find_if(records.begin(), records.end(),
                   [&](const common::PressureRecord& r) { return r.depth > at_tip; });
  if (below == records.end()) return;
  std::optional<common::PressureRecord> tip;
  if (below != records.begin() && std::prev(below)->depth < length) {
    const common::PressureRecord& a = *std::prev(below);
    const common::PressureRecord& b = *below;
    const double t = (length - a.depth) / (b.depth - a.depth);
    tip = a;
    for (int k = 2; k <= common::PressureRecord::kColumns; ++k) {
      tip->column(k) = a.column(k) + (b.column(k) - a.column(k)) * t;
    }
    tip->depth = length;
  }
  records.erase(below, records.end());
  if (tip) records.push_back(*tip);
}

void check_tie_back_above_tip(int k, const common::TieBack& tie_back, int tip, int line) {
  if (tie_back.station <= tip) return;
  throw common::input_error("ERROR -- TIE BACK ", k, " AT STATION ", tie_back.station,
                            " LIES BELOW THE MOVED TIP AT STATION ", tip,
                            ": THE SHORTER WALL CANNOT CARRY IT")
      .at(line);
}

}  // namespace lumbor::engine
