#include "pressure/layer_forces.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "common/errors.h"

namespace lumbor::pressure {

CurrentSurcharge current_surcharge_after_echo(const common::Soil& soil) {
  CurrentSurcharge current{soil.SX, soil.SP, soil.SL, soil.SS, soil.SB};
  for (const common::SurchargeRow& row : soil.surcharges) {
    current.SP = row.STYPE == 1 ? row.SQ : 0.0;
    current.SL = row.STYPE == 2 ? row.SQ : 0.0;
    current.SS = row.STYPE == 3 ? row.SQ : 0.0;
    current.SX = row.SXR;
    if (row.STYPE == 3) current.SB = row.SBR;
  }
  return current;
}

LayerForceSummary set_layer_forces(WorkingLayerTable& table, const CurrentSurcharge& current,
                                   double HFREE, double DWTB, double GAMW, int IWATER) {
  std::vector<WorkingLayer>& rows = table.rows;
  const std::size_t above = table.IEXC > 0 ? static_cast<std::size_t>(table.IEXC - 1) : 0;
  LayerForceSummary summary;
  summary.IWATER = IWATER;
  for (std::size_t L = 0; L < above && L < rows.size(); ++L) {
    WorkingLayer& row = rows[L];
    const double t = row.THK;
    const double f = row.AMODL;
    const double k = row.STR;
    const double p_top = row.SIGV * row.KA;
    row.PA1 = t * p_top * f + surcharge_force_over_layer(current, row.ZTOP, t, HFREE).total();
    const double buoyant = row.SUBM && row.DRAINED ? row.GAM - GAMW : row.GAM;
    row.PA2 = 0.5 * row.KA * f * t * t * buoyant;
    const double cohesion = 2.0 * k * row.SQKA;
    row.PA3 = -(t * cohesion * f);
    row.Z1 = row.ZTOP + t / 2.0;
    row.Z2 = row.ZTOP + 2.0 * t / 3.0;
    if (row.PA1 + row.PA3 < 0.0) {
      // The layer is cracked: only the part of the pressure that stays
      // positive, a triangle up from the layer bottom, pushes on the wall.
      const WorkingLayer& next = rows[L + 1];
      const double p_bot = row.KA * next.SIGV - cohesion;
      const double span = cohesion - p_top + p_bot;
      // A pressure that does not vary over the layer has no positive part.
      const double h = span != 0.0 ? t * p_bot / span : 0.0;
      row.PA1 = row.PA2 = row.PA3 = 0.0;
      row.PA4 = p_bot > 0.0 ? 0.5 * f * h * p_bot : 0.0;
      row.Z3 = next.ZTOP - h / 3.0;
    }
  }
  summary.water_rows = table.IWTB >= 1 && table.IWTB < table.IEXC;
  if (summary.water_rows) {
    for (std::size_t L = static_cast<std::size_t>(table.IWTB - 1); L < above; ++L) {
      WorkingLayer& row = rows[L];
      summary.IWATER = 1;
      // Undrained layers carry their water in the total unit weight.
      if (row.DRAINED && row.ZTOP >= DWTB) {
        row.PW1 = (row.ZTOP - DWTB) * GAMW * row.THK * row.AMODL;
        row.PW2 = 0.5 * GAMW * row.THK * row.THK * row.AMODL;
        row.water_row = true;
      }
    }
  }
  for (std::size_t L = above; L < rows.size(); ++L) rows[L].PW1 = rows[L].PW2 = 0.0;
  for (std::size_t L = 0; L < above && L < rows.size(); ++L) {
    const WorkingLayer& row = rows[L];
    // A unit weight, strength or optional coefficient near the largest real
    // carries a force past it (or makes infinity times zero), or the depth of
    // a cracked layer's force along with it.
    for (const double value : {row.PA1, row.PA2, row.PA3, row.PA4, row.PW1, row.PW2, row.Z1,
                               row.Z2, row.Z3}) {
      if (!std::isfinite(value)) {
        throw common::input_error(
            "ERROR -- THE ACTIVE EARTH PRESSURE OF WORKING LAYER ", L + 1,
            " IS BEYOND DOUBLE PRECISION: A UNIT WEIGHT, STRENGTH OR OPTIONAL EARTH COEFFICIENT "
            "OF ITS SOIL IS FAR TOO LARGE");
      }
    }
    summary.net_force += row.PA1 + row.PA2 + row.PA3 + row.PA4 + row.PW1 + row.PW2;
  }
  return summary;
}

}  // namespace lumbor::pressure
