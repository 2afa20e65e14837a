#include "input/soil_data.h"

#include <string>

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
      throw common::InputError("ERROR -- SURCHARGE ROW " + std::to_string(i) + " IS OF TYPE " +
                               std::to_string(row.STYPE) +
                               ": THE TYPE MUST BE 1 (POINT), 2 (LINE) OR 3 (STRIP) AT LINE " +
                               std::to_string(reader.line_number()));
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
  for (common::SoilLayer& layer : soil.layers) {
    reader.read(layer.LTYPE, layer.XLAY);
    for (common::SoilValues* v : {&layer.top, &layer.bottom}) {
      reader.read(v->gamma, v->strength, v->phi, v->E50, v->KPY, v->sixth);
    }
  }
  soil.read = true;
}

}  // namespace lumbor::input
