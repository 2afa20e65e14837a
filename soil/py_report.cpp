/*
 * Writes the text report of a p-y curve generation through a common::ReportWriter, and the profile
 * warnings either to the console or to the report. write_generation_report runs the parts in a
 * fixed order. write_soil_report prints the effective layers and their unit-weight and strength
 * profiles, adding XEXC back onto each depth. write_reduction_factors prints the modification
 * table when it has rows. write_curves prints every computed side through write_side. Then a stop
 * goes to write_profile_warning, which takes its words from profile_warning_lines and picks the
 * stream from the profile limit that stopped the generation.
 */
#include "soil/py_report.h"

#include <string>
#include <variant>

#include "common/angles.h"
#include "common/format.h"
#include "soil/property_lines.h"

namespace lumbor::soil {
namespace {

// The banner sits after 29 blank columns and is shared by the strength, deflection and unit-weight
// warnings.
void write_warning_banner(common::ReportWriter& out) {
  out.blanks(29).text("**** WARNING ****").end_line();
}

// Each stored warning gets its own block, opened by a blank line, so an empty list writes nothing.
void write_strength_warnings(common::ReportWriter& report,
                             const std::vector<StrengthWarning>& warnings) {
  for (const StrengthWarning& w : warnings) {
    report.empty_lines(1);
    write_warning_banner(report);
    report.blanks(5)
        .text("THE VALUE OF X =")
        .exponent(9, 2, w.depth)
        .text("IS BEYOND THE EXTENT OF THE")
        .end_line();
    report.blanks(5).text("INPUT CURVE FOR STRENGTH").end_line();
  }
}

// A side is written in a fixed order: its strength warnings, the side heading, the family's
// property line, the points, and last the two multipliers.
void write_side(common::ReportWriter& report, const common::UnitSystem& units, Side side,
                const GeneratedSide& generated) {
  const SideCurve& curve = generated.curve;
  write_strength_warnings(report, curve.warnings);
  report.empty_lines(2);
  report.blanks(5)
      .text(side == Side::Excavation ? "AT THE EXCAVATION SIDE" : "AT THE BACKFILL SIDE")
      .end_line();
  report.empty_lines(1);
  write_family_properties(report, units, curve.properties);
  // The cursor into tiny_deflections moves only on a match, so the indices are matched in stored
  // order. With {0, 3}, the modulus warning follows points 0 and 3.
  std::size_t tiny = 0;
  for (std::size_t k = 0; k < curve.y.size(); ++k) {
    // point_field formats y and p according to the family recorded in the side's properties.
    report.blanks(21)
        .text(point_field(curve.properties, curve.y[k]))
        .text(point_field(curve.properties, curve.p[k]))
        .end_line();
    if (tiny < curve.tiny_deflections.size() &&
        curve.tiny_deflections[tiny] == static_cast<int>(k)) {
      ++tiny;
      report.empty_lines(1);
      write_warning_banner(report);
      report.blanks(5).text("DEFLECTION IS LESS THAN 1.0E-14.  THE PROGRAM").end_line();
      report.blanks(5)
          .text("USED A SOIL MODULUS OF ")
          .text(common::format_d_exponent(12, 4, curve.initial_modulus))
          .end_line();
    }
  }
  report.empty_lines(1);
  report.blanks(21)
      .text(" P-Multiplier = ")
      .scientific(10, 3, generated.p_multiplier)
      .text(" Y-Multiplier = ")
      .scientific(10, 3, generated.y_multiplier)
      .end_line();
}

}  // namespace

void write_soil_report(common::ReportWriter& report, const common::UnitSystem& units,
                       const Generation& generation, double XEXC) {
  // Profile depths are measured below the excavation surface, so every depth printed below adds
  // XEXC to show it below the top of the wall.
  const Profiles& p = generation.soil.profiles;
  report.empty_lines(1);
  report.banner("*        SOIL LAYERS AND STRENGTH DATA           *");
  report.empty_lines(1);
  // The surface is the first strength point. With an empty strength profile it is 0, and the line
  // shows XEXC itself.
  const double surface = p.strength.empty() ? 0.0 : p.strength.front().depth;
  report.blanks(5)
      .text("X AT THE SURFACE OF EXCAVATION SIDE     = ")
      .fixed(10, 2, units.shown_depth(surface + XEXC))
      .blanks(1)
      .text(units.depth_short)
      .end_line();
  report.empty_lines(1);
  report.blanks(5)
      .integer(1, static_cast<long long>(p.layers.size()))
      .text(" LAYER(S) OF SOIL")
      .end_line();
  for (std::size_t i = 0; i < p.layers.size(); ++i) {
    const EffectiveLayer& layer = p.layers[i];
    report.empty_lines(1);
    report.blanks(5)
        .text("LAYER")
        .integer(3, static_cast<long long>(i) + 1)
        .blanks(5)
        .text(soil_type_text(soil_type(layer.LTYPE)))
        .end_line();
    // CYCLIC MODEL is printed only when the generation is cyclic and the layer's type has a cyclic
    // model.
    if (generation.cyclic && has_cyclic_model(layer.LTYPE)) {
      report.line("              CYCLIC MODEL");
    }
  }

  report.empty_lines(1);
  report.blanks(5).text("DISTRIBUTION OF EFFECTIVE UNIT WEIGHT WITH DEPTH").end_line();
  report.blanks(5)
      .integer(5, static_cast<long long>(p.unit_weight.size()))
      .text(" POINTS")
      .end_line();
  report.empty_lines(1);
  report.blanks(11)
      .text("X,")
      .text(units.depth_short)
      .blanks(3)
      .text("WEIGHT,")
      .text(common::per(units.force_short, units.length_short, 3))
      .end_line();
  // Only depths go through shown_depth; the unit weights are printed as stored.
  for (const ProfilePoint& point : p.unit_weight) {
    report.fixed(15, 4, units.shown_depth(point.depth + XEXC))
        .blanks(5)
        .scientific(15, 4, point.value)
        .end_line();
  }

  report.empty_lines(1);
  report.blanks(5).text("DISTRIBUTION OF STRENGTH PARAMETERS WITH DEPTH").end_line();
  report.blanks(5)
      .integer(5, static_cast<long long>(p.strength.size()))
      .text(" POINTS")
      .end_line();
  report.empty_lines(1);
  report.blanks(11)
      .text("X,")
      .text(units.depth_short)
      .blanks(7)
      .text("S,")
      .text(common::per(units.force_short, units.length_short, 2))
      .blanks(2)
      .text("PHI,DEGREE ")
      .blanks(9)
      .text("E50")
      .blanks(4)
      .text("KPY,")
      .text(common::per(units.force_short, units.length_short, 3))
      .end_line();
  for (std::size_t i = 0; i < p.strength.size(); ++i) {
    // i / 2 pairs the strength points two to a layer, so points 4 and 5 print the KPY of the third
    // layer. phi and E50 are read at the same index as strength.
    const EffectiveLayer& layer = p.layers[i / 2];
    report.fixed(15, 2, units.shown_depth(p.strength[i].depth + XEXC))
        .scientific(13, 4, p.strength[i].value)
        .fixed(13, 3, common::degrees(p.phi[i].value));
    // An E50 at or below 1e-6 prints as dashes instead of a value.
    if (p.E50[i].value <= 1e-6) {
      report.blanks(10).text("-----");
    } else {
      report.scientific(15, 4, p.E50[i].value);
    }
    report.scientific(13, 4, layer.KPY).end_line();
  }
}

// The depth and factors are printed as stored, without converting the depth to the display unit.
void write_reduction_factors(common::ReportWriter& report, const common::Soil& soil) {
  if (soil.modifications.empty()) return;
  report.empty_lines(1);
  report.blanks(5).text("REDUCTION FACTORS FOR CLOSELY-SPACED WALL ELEMENTS").end_line();
  report.empty_lines(1);
  report.line("      DEPTH     P-FACTOR     Y-FACTOR        ");
  for (const common::ModificationRow& row : soil.modifications) {
    report.blanks(4)
        .fixed(7, 2, row.XMOD)
        .blanks(7)
        .fixed(6, 2, row.PMOD)
        .blanks(7)
        .fixed(6, 2, row.YMOD)
        .end_line();
  }
}

void write_curves(common::ReportWriter& report, const common::UnitSystem& units,
                  const Generation& generation) {
  // Seventeen points of every curve on both sides: nothing to format for a
  // report nobody keeps.
  if (report.discards()) return;
  report.empty_lines(2);
  report.blanks(5).text("P-Y CURVES DATA").end_line();
  for (const GeneratedCurve& curve : generation.curves) {
    // sides counts the sides actually computed. A curve ended with 1 prints only its excavation
    // side, and one with 0 prints nothing.
    if (curve.sides >= 1) write_side(report, units, Side::Excavation, curve.excavation);
    if (curve.sides >= 2) write_side(report, units, Side::Backfill, curve.backfill);
  }
}

// The three depth messages differ in number format and spacing. AverageUnitWeight returns no
// lines. The return after the switch covers a limit value outside the listed cases.
std::vector<std::string> profile_warning_lines(const ProfileExceeded& exceeded) {
  switch (exceeded.limit) {
    case ProfileLimit::Strength:
      return {"THE VALUE OF X =" + common::format_d_exponent(9, 1, exceeded.depth) +
                  "IS BEYOND THE EXTENT OF",
              "THE INPUT STRENGTH CURVE"};
    case ProfileLimit::FrictionAngle:
      return {"THE VALUE OF X =" + common::format_d_exponent(9, 1, exceeded.depth) +
                  " IS BEYOND THE EXTENT OF",
              "THE INPUT PHI CURVE"};
    case ProfileLimit::UnitWeight:
      return {"THE VALUE OF X =" + common::format_exponent(9, 2, exceeded.depth) +
                  "IS BEYOND THE EXTENT OF",
              "THE INPUT CURVE FOR UNIT WEIGHT"};
    case ProfileLimit::AverageUnitWeight:
      return {};
    case ProfileLimit::RockStrength:
      return {"THE COHESIVE STRENGTH IS 0 FOR ROCK ACCORING TO THE INPUT",
              "DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN."};
  }
  return {};
}

// Strength and friction-angle warnings go to the console twice, the unit-weight warning goes to
// the report, and rock strength goes to the console under a dashed heading. The average unit
// weight writes nothing.
void write_profile_warning(common::ReportWriter& report, std::ostream& console,
                           const ProfileExceeded& exceeded) {
  const std::vector<std::string> lines = profile_warning_lines(exceeded);
  // Wrapping the console in a ReportWriter gives it the same blanks and line formatting as the
  // report.
  common::ReportWriter out(console);
  switch (exceeded.limit) {
    case ProfileLimit::Strength:
    case ProfileLimit::FrictionAngle:
      // The console shows this warning twice.
      for (int i = 0; i < 2; ++i) {
        write_warning_banner(out);
        for (const std::string& line : lines) out.blanks(5).text(line).end_line();
      }
      break;
    case ProfileLimit::UnitWeight:
      report.empty_lines(1);
      write_warning_banner(report);
      for (const std::string& line : lines) report.blanks(5).text(line).end_line();
      break;
    case ProfileLimit::AverageUnitWeight:
      break;
    case ProfileLimit::RockStrength:
      out.end_line();
      out.blanks(7).text("--------------------WARNING----------------------").end_line();
      for (const std::string& line : lines) out.blanks(7).text(line).end_line();
      break;
  }
}

void write_generation_report(common::ReportWriter& report, std::ostream& console,
                             const common::UnitSystem& units, const common::Soil& soil,
                             const Generation& generation) {
  // soil.HFREE is the depth the soil report adds back onto the profile depths.
  write_soil_report(report, units, generation, soil.HFREE);
  write_reduction_factors(report, soil);
  write_curves(report, units, generation);
  // The warning comes after the curves, so the curves computed before the stop are printed first.
  // input_error is not written here.
  if (generation.stop) write_profile_warning(report, console, *generation.stop);
}

}  // namespace lumbor::soil
