/*
 * Runs the earth-pressure generation in a fixed order. It builds the working layer table, prints
 * the input sections, and stops on a table without an excavation row or with too many rows. It
 * then sets overburden stress, coefficients and layer forces, printing each right after it is set,
 * and passes the table with the soil and request values to generate_profile. Warnings printed
 * along the way also go to out.warnings when the caller supplies one.
 */
#include "pressure/generation.h"

#include <cmath>
#include <string>
#include <utility>

#include "common/errors.h"
#include "pressure/coefficients.h"
#include "pressure/earth_pressure_file.h"
#include "pressure/layer_forces.h"
#include "pressure/pressure_report.h"
#include "pressure/working_layers.h"

namespace lumbor::pressure {

common::PressureProfile generate_earth_pressure(const GenerationRequest& request,
                                                const GenerationStreams& out) {
  const common::Soil& soil = request.soil;
  const common::UnitSystem& units = request.units;
  const double GAMW = units.water_unit_weight;

  WorkingLayerTable table = build_working_layers(soil);
  write_wall_information(out.report, soil, units);
  write_surcharge_information(out.report, soil, units);
  write_soil_information(out.report, table, units);
  // Both stops come after the three information sections, so the report already shows the input
  // that caused them.
  if (table.IEXC < 1) throw common::Stop{"1"};
  if (table.too_many) throw common::Stop{"2"};

  // The estimate is wall length times steps per length, rounded, plus 10; 20 at 12 steps gives
  // 250. The negated test also rejects a NaN or infinite estimate.
  const double records = std::round(request.wall_length * units.pressure_steps_per_length) + 10.0;
  if (!(records <= static_cast<double>(kMaxProfileRecords))) {
    throw common::input_error("ERROR -- THE EARTH PRESSURE PROFILE OF THIS WALL NEEDS MORE THAN ",
                              kMaxProfileRecords, " RECORDS: THE WALL IS TOO LONG");
  }

  set_overburden_stress(table, soil.QUNIF, soil.DWTB, GAMW);
  write_overburden_stress(out.report, table, units);
  // Only ApparentOptional forces KOPT into KA regardless of its size.
  set_coefficients(table, soil.SLOPEB, soil.HFREE, request.kind == ProfileKind::ApparentOptional);
  write_coefficients(out.report, out.log, table);
  // warnings is optional, and without it the warnings are only printed.
  const auto keep = [&out](std::string text) {
    if (out.warnings != nullptr) out.warnings->push_back(std::move(text));
  };
  for (const WorkingLayer& row : table.rows) {
    // One entry is pushed per flagged row, matching the warnings write_coefficients printed per
    // row.
    if (row.slope_warning) keep(kBackfillSlopeWarning);
  }

  // The surcharge passed is what the last table row leaves behind, not a sum over all rows.
  const LayerForceSummary forces = set_layer_forces(table, current_surcharge_after_echo(soil),
                                                    soil.HFREE, soil.DWTB, GAMW, soil.IWATER);
  write_layer_forces(out.report, table, units);
  if (forces.water_rows) write_water_forces(out.report, table, units);
  if (forces.net_negative()) {
    write_net_force_negative(out.report, out.console);
    keep(kNetForceNegative);
  }

  // Any kind other than Generated without a support above the excavation is warned about, but the
  // profile is still generated.
  if (request.kind != ProfileKind::Generated && request.supports.ns == 0) {
    write_envelope_without_support(out.report, out.console);
    keep(kEnvelopeWithoutSupport);
  }

  ProfileInput in;
  in.kind = request.kind;
  in.surcharge_in_net = request.surcharge_in_net;
  in.GAMW = GAMW;
  in.steps_per_length = units.pressure_steps_per_length;
  in.wall_length = request.wall_length;
  in.HFREE = soil.HFREE;
  in.DWTB = soil.DWTB;
  in.DWTE = soil.DWTE;
  in.QUNIF = soil.QUNIF;
  // forces.IWATER is used, not soil.IWATER, because set_layer_forces raises it to 1 when water
  // rows exist.
  in.IWATER = forces.IWATER;
  in.surcharges = soil.surcharges;
  in.supports = request.supports;
  // Only the first soil layer's LTYPE decides, and an empty layer list gives false.
  in.soft_clay_on_top = !soil.layers.empty() && soil.layers.front().LTYPE == 1;
  return generate_profile(table, in);
}

}  // namespace lumbor::pressure
