/*
 * Cuts the input soil layers into the working layer table, so that the excavation level and the
 * backfill water table each begin a row, and then sets each row's vertical stress.
 * build_working_layers walks the layers once and uses the break depths shallowest first, through a
 * single index of the next break. set_overburden_stress must run afterwards on the finished table,
 * because it reads each row's top, thickness, unit weight and coefficient.
 */
#include "pressure/working_layers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/errors.h"
#include "common/format.h"

namespace lumbor::pressure {
namespace {

constexpr double kTol = WorkingLayer::kDepthTolerance;

bool same_depth(double a, double b) { return std::abs(a - b) < kTol; }

// Leading blanks of the 12-wide scientific form are dropped so the value sits right after the
// message text.
std::string shown(double x) {
  std::string s = common::format_scientific(12, 5, x);
  return s.erase(0, s.find_first_not_of(' '));
}

// The depths at which rows must begin, shallowest first; a depth at the top of
// the wall needs no cut.
std::vector<double> break_depths(double HFREE, double DWTB) {
  // Example: HFREE = 3 and DWTB = 0 give {0, 3}; the 0 lies at the top of the wall and is removed,
  // leaving {3}.
  std::vector<double> breaks{std::min(HFREE, DWTB)};
  if (!same_depth(HFREE, DWTB)) breaks.push_back(std::max(HFREE, DWTB));
  if (same_depth(breaks.front(), 0.0)) breaks.erase(breaks.begin());
  return breaks;
}

WorkingLayer row_of(const common::SoilLayer& layer, double AMOD) {
  WorkingLayer row;
  row.LTYPE = layer.LTYPE;
  row.STR = layer.top.strength;
  row.PHI = layer.top.phi;
  row.GAM = layer.top.gamma;
  // Rock carries no earth-pressure coefficient of its own.
  row.KOPT = (layer.LTYPE == 6 || layer.LTYPE == 7) ? 0.0 : layer.top.sixth;
  row.DRAINED = layer.LTYPE >= 4;
  row.AMODL = AMOD;
  return row;
}

}  // namespace

WorkingLayerTable build_working_layers(const common::Soil& soil) {
  if (soil.DWTB < 0.0) {
    throw common::input_error("ERROR -- THE DEPTH TO THE WATER TABLE AT BACKFILL DWTB = ",
                              shown(soil.DWTB), " LIES ABOVE THE TOP OF THE WALL");
  }
  // An excavation above the wall would put the working layers' tops above it,
  // and the pressure profile would step through the whole distance.
  if (soil.HFREE < 0.0) {
    throw common::input_error("ERROR -- THE EXCAVATION DEPTH HFREE = ", shown(soil.HFREE),
                              " LIES ABOVE THE TOP OF THE WALL");
  }
  WorkingLayerTable table;
  const std::vector<double> breaks = break_depths(soil.HFREE, soil.DWTB);
  std::size_t pending = 0;
  double ztop = 0.0;
  double above = 0.0;  // bottom of the input layer before
  for (const common::SoilLayer& layer : soil.layers) {
    const double thickness = layer.XLAY - above;
    above = layer.XLAY;
    // The first layer whose bottom is not below the one before ends the table; every later layer
    // is ignored.
    if (!(thickness > 0.0)) break;
    const double bottom = ztop + thickness;
    bool layer_done = false;
    while (!layer_done) {
      // Once 20 rows exist, the layer is left unfinished and the outer loop stops at the flag.
      if (static_cast<int>(table.rows.size()) >= kMaxWorkingLayers) {
        table.too_many = true;
        break;
      }
      WorkingLayer row = row_of(layer, soil.AMOD);
      row.ZTOP = ztop;
      double end = bottom;
      if (pending < breaks.size()) {
        const double cut = breaks[pending];
        // A bottom within the tolerance of the cut is moved onto it: a bottom of 2.999995 with a
        // cut at 3 ends the row at exactly 3, and the layer needs no further row.
        if (same_depth(bottom, cut)) {
          end = cut;
          ++pending;
          layer_done = true;
        } else if (bottom > cut) {
          end = cut;
          ++pending;
        } else {
          layer_done = true;
        }
      } else {
        layer_done = true;
      }
      row.THK = end - ztop;
      ztop = end;
      table.rows.push_back(row);
    }
    if (table.too_many) break;
  }
  table.bottom = ztop;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    // Later matches overwrite earlier ones, so each number names the last row whose top lies at
    // that depth.
    if (same_depth(table.rows[i].ZTOP, soil.HFREE)) table.IEXC = static_cast<int>(i) + 1;
    if (same_depth(table.rows[i].ZTOP, soil.DWTB)) table.IWTB = static_cast<int>(i) + 1;
  }
  return table;
}

void set_overburden_stress(WorkingLayerTable& table, double QUNIF, double DWTB, double GAMW) {
  std::vector<WorkingLayer>& rows = table.rows;
  double sigma = QUNIF;
  for (WorkingLayer& row : rows) {
    row.SUBM = same_depth(row.ZTOP, DWTB) || row.ZTOP > DWTB;
    // SIGV takes the stress before this row's own weight is added, so it is the stress at the
    // row's top.
    row.SIGV = sigma;
    sigma += row.THK * row.GAM;
  }
  for (WorkingLayer& row : rows) {
    // The water pressure at the top is subtracted: with ZTOP = 5, DWTB = 3 and GAMW = 9.81, that
    // is 19.62.
    if (row.SUBM) row.SIGV -= (row.ZTOP - DWTB) * GAMW;
    row.SIGV_printed = row.SIGV;
  }
  constexpr double kLeastCoefficient = static_cast<double>(1e-7f);
  for (WorkingLayer& row : rows) {
    // The same amount is added back, so SIGV is the total stress again while SIGV_printed keeps
    // the effective one.
    if (row.KOPT > kLeastCoefficient && !row.DRAINED && row.SUBM) {
      row.SIGV += (row.ZTOP - DWTB) * GAMW;
    }
  }
}

}  // namespace lumbor::pressure
