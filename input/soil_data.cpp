#include "input/soil_data.h"

#include <string>
#include <utility>

#include "common/errors.h"
#include "common/limits.h"

namespace lumbor::input {

void read_modification_factors(common::FreeReader& reader, int NPYMOD, common::Soil& soil,
                               int count_line) {
  soil.modifications.clear();
  if (NPYMOD <= 0) return;
  if (NPYMOD > common::kMaxModificationRows) {
    throw common::too_much_data("P-Y MODIFICATION FACTORS", NPYMOD, common::kMaxModificationRows,
                                " (NPYMOD OF CONTROL RECORD 1" +
                                    (count_line > 0 ? common::at_line(count_line) : "") + ")");
  }
  reader.read(soil.KPYMOD);
  soil.modifications.reserve(static_cast<std::size_t>(NPYMOD));
  for (int i = 0; i < NPYMOD; ++i) {
    common::ModificationRow row;
    reader.read(row.XMOD, row.PMOD, row.YMOD);
    soil.modifications.push_back(row);
  }
}

void read_soil_data(common::FreeReader& reader, const common::UnitSystem& units,
                    common::Soil& soil) {
  reader.read(soil.HFREE, soil.WA, soil.WP, soil.DWTB, soil.DWTE, soil.AMOD, soil.IWATER,
              soil.SLOPEB, soil.SLOPEE);
  reader.read(soil.QUNIF, soil.SX, soil.SP, soil.SL, soil.SS, soil.SB);

  int NSUR = 0;
  reader.read(NSUR);
  if (NSUR > common::kMaxSurchargeRows) {
    throw common::too_much_data("SURCHARGE ROWS", NSUR, common::kMaxSurchargeRows,
                                common::at_line(reader.line_number()));
  }
  soil.surcharges.clear();
  for (int i = 1; i <= NSUR; ++i) {
    common::SurchargeRow row;
    reader.read(row.STYPE, row.SQ, row.SXR, row.SBR, row.SZ, row.SFAC);
    if (row.STYPE < 1 || row.STYPE > 3) {
      throw common::input_error("ERROR -- SURCHARGE ROW ", i, " IS OF TYPE ", row.STYPE,
                                ": THE TYPE MUST BE 1 (POINT), 2 (LINE) OR 3 (STRIP)")
          .at(reader.line_number());
    }
    row.SXR = units.surcharge_distance(row.SXR);
    row.SBR = units.surcharge_distance(row.SBR);
    row.SZ = units.surcharge_distance(row.SZ);
    soil.surcharges.push_back(row);
  }

  int NLAY = 0;
  reader.read(NLAY, soil.KSTAT, soil.NCYC);
  if (NLAY > common::kMaxSoilLayers) {
    throw common::too_much_data("SOIL LAYERS", NLAY, common::kMaxSoilLayers,
                                common::at_line(reader.line_number()));
  }
  soil.NLAY = NLAY > 0 ? NLAY : 0;
  soil.layers.assign(static_cast<std::size_t>(soil.NLAY), common::SoilLayer{});
  double above = 0.0;  // the bottom of the layer above; the top of the wall for the first
  for (std::size_t i = 0; i < soil.layers.size(); ++i) {
    common::SoilLayer& layer = soil.layers[i];
    const std::string number = std::to_string(i + 1);
    reader.read(layer.LTYPE, layer.XLAY);
    // The thickness of a layer is its bottom less the one above: a layer that
    // does not reach below it would end the working layers of the earth
    // pressure there and put the curve depths of the p-y curves upside down.
    if (!(layer.XLAY > above)) {
      throw common::input_error(
          "ERROR -- SOIL LAYER ", number, " HAS NO THICKNESS: ITS BOTTOM MUST LIE BELOW ",
          i == 0 ? std::string("THE TOP OF THE WALL") : "THE BOTTOM OF LAYER " + std::to_string(i))
          .at(reader.line_number());
    }
    above = layer.XLAY;
    for (const auto& [v, where] : {std::pair{&layer.top, "TOP"}, std::pair{&layer.bottom, "BOTTOM"}}) {
      reader.read(v->gamma, v->strength, v->phi, v->E50, v->KPY, v->sixth);
      const std::string at = std::string(where) + " OF SOIL LAYER " + number;
      const std::string line = " AT LINE " + std::to_string(reader.line_number());
      // A negative weight pulls the soil up: the overburden would fall with depth.
      if (v->gamma < 0.0) {
        throw common::input_error("ERROR -- THE UNIT WEIGHT AT THE ", at, " MUST NOT BE NEGATIVE",
                                  line);
      }
      // At 90 degrees the passive coefficient tan2(45 + phi/2) has no finite value.
      if (!(v->phi >= 0.0 && v->phi < 90.0)) {
        throw common::input_error("ERROR -- THE FRICTION ANGLE AT THE ", at,
                                  " MUST BE AT LEAST 0 AND BELOW 90 DEGREES", line);
      }
    }
  }
  soil.read = true;
}

}  // namespace lumbor::input
