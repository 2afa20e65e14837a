/*
 * Prints the block of soil values that each soil family puts above its p-y points, and chooses the
 * number form of those points. write_family_properties sends the PropertyLine variant to one
 * writer per alternative. Each writer prints a line of names, a line of units and one row of
 * values through a column table, then a heading for the point columns. The blank counts in each
 * heading are set so that every name stands over its field in the value table, so a change to a
 * field width needs the matching change in the heading. point_field and
 * file_points_in_exponent_form pick a number form by the same alternative.
 */
#include "soil/property_lines.h"

#include <type_traits>
#include <variant>

#include "common/columns.h"
#include "common/format.h"

namespace lumbor::soil {
namespace {

using common::blanks;
using common::Column;
using common::fixed;
using common::scientific;

// "Y" and "P" over their columns, the units below them.
void write_point_columns(common::ReportWriter& report, const common::UnitSystem& units,
                         int y_column) {
  // y_column is the 1-based column of "Y", and the unit starts one column to its left. With 39,
  // "Y" stands at column 39, "P" at column 59 and the length unit starts at column 38.
  report.empty_lines(1);
  report.blanks(y_column - 1).text("Y").blanks(19).text("P").end_line();
  report.blanks(y_column - 2)
      .text(units.length)
      .blanks(15)
      .text(common::per(units.force, units.length_short))
      .end_line();
}

void write_soft_clay(common::ReportWriter& report, const common::UnitSystem& units,
                     const SoftClayProperties& p) {
  // The blanks entries are only spacers. The five formatted fields take, in order, the five values
  // given to write_row: depth, width, C, average unit weight and E50.
  static constexpr Column kValues[] = {blanks(8), fixed(10, 2),      blanks(6), fixed(10, 3),
                                       blanks(1), scientific(11, 4), blanks(1), scientific(11, 4),
                                       blanks(1), scientific(12, 4)};
  report.blanks(9).text("DEPTH BELOW GS").blanks(7).text("DIAM").blanks(8).text("C");
  report.blanks(7).text("GAMMA AVG").blanks(6).text("E50").end_line();
  // The units of C and GAMMA AVG come from common::per with the powers 2 and 3.
  report.blanks(16).text(units.depth_short).blanks(14).text(units.length_short);
  report.blanks(4).text(common::per(units.force_short, units.length_short, 2));
  report.blanks(5).text(common::per(units.force_short, units.length_short, 3)).end_line();
  common::write_row(report, kValues,
                    {units.shown_depth(p.depth), p.b, p.c, p.gamma_average, p.E50});
  // Soft clay ends with the shared "Y," and "P," heading rather than with names over units.
  write_points_heading(report, units);
}

// The wedge and flow resistances, or the passive resistance alone of a
// continuous wall.
void write_sand(common::ReportWriter& report, const common::UnitSystem& units,
                const SandProperties& p) {
  // There are seven formatted fields for the seven values passed below. write_columns leaves the
  // line open, so the PCD value can follow on the same line.
  static constexpr Column kValues[] = {fixed(10, 2),     blanks(4),       fixed(7, 2), fixed(7, 2),
                                       scientific(9, 2), blanks(2),       fixed(5, 2), blanks(1),
                                       fixed(5, 2),      scientific(9, 2)};
  report.text("DEPTH BELOW GS").blanks(3).text("DIAM").blanks(4).text("PHI").blanks(1);
  report.text("GAMMA AVG").blanks(4).text("A").blanks(5).text("B").blanks(6);
  // "PC " keeps the width of "PCT", so the line is equally long for both kinds of wall.
  report.text(p.continuous ? "PC " : "PCT");
  if (!p.continuous) report.blanks(6).text("PCD");
  report.end_line();
  report.blanks(8).text(units.depth_short).blanks(9).text(units.length_short).blanks(5);
  report.text("DEG").blanks(1).text(common::per(units.force_short, units.length_short, 3));
  report.blanks(16).text(units.force_short).end_line();
  common::write_columns(
      report, kValues,
      {units.shown_depth(p.depth), p.b, p.phi_degrees, p.gamma_average, p.A, p.B, p.pst});
  // The PCD value is printed only when its heading was printed, so each value stays under its
  // name.
  if (!p.continuous) report.scientific(9, 2, p.psd);
  report.end_line();
  write_point_columns(report, units, 39);
}

void write_stiff_clay(common::ReportWriter& report, const common::UnitSystem& units,
                      const StiffClayProperties& p) {
  // The stress and weight unit strings serve both layouts of the block.
  const std::string stress = common::per(units.force_short, units.length_short, 2);
  const std::string weight = common::per(units.force_short, units.length_short, 3);
  // Each table has six formatted fields. The free-water layout uses wider spacing, and its points
  // are also printed with three decimals instead of five (see point_field).
  static constexpr Column kFreeWaterValues[] = {
      blanks(9), fixed(10, 2),      blanks(5),        fixed(10, 3),
      blanks(1), scientific(10, 2), blanks(1),        scientific(10, 2),
      blanks(1), scientific(10, 2), scientific(12, 4)};
  static constexpr Column kValues[] = {blanks(10),        fixed(10, 2),      blanks(5),
                                       fixed(10, 3),      scientific(10, 2), scientific(10, 2),
                                       scientific(10, 2), scientific(12, 4)};
  const double depth = units.shown_depth(p.depth);
  // This branch returns before the second layout, and it ends with the shared points heading
  // rather than with write_point_columns.
  if (p.free_water) {
    report.blanks(9).text("DEPTH BELOW GS").blanks(6).text("DIAM").blanks(8).text("C");
    report.blanks(9).text("CAVG").blanks(4).text("GAMMA AVG").blanks(6).text("E50").end_line();
    report.blanks(17).text(units.depth_short).blanks(13).text(units.length_short);
    report.blanks(4).text(stress).blanks(2).text(stress).blanks(2).text(weight).end_line();
    common::write_row(report, kFreeWaterValues,
                      {depth, p.b, p.c, p.c_average, p.gamma_average, p.E50});
    write_points_heading(report, units);
    return;
  }
  report.blanks(10).text("DEPTH BELOW GS").blanks(5).text("DIAM").blanks(8).text("C");
  report.blanks(7).text("CAVG").blanks(4).text("GAMMA AVG").blanks(5).text("E50").end_line();
  report.blanks(18).text(units.depth_short).blanks(12).text(units.length_short);
  report.blanks(2).text(stress).blanks(1).text(stress).blanks(1).text(weight).end_line();
  common::write_row(report, kValues, {depth, p.b, p.c, p.c_average, p.gamma_average, p.E50});
  write_point_columns(report, units, 39);
}

void write_silt(common::ReportWriter& report, const common::UnitSystem& units,
                const SiltProperties& p) {
  // Each heading stands over its field of ten columns; the last is "Pu" and
  // phi, character 0xED of the report's code page.
  report.text("     DEPTH      DIAM       PHI GAMMA AVG         A         B       Puc")
      .text("      Pu\xED")
      .end_line();
  // The same line-load unit goes under both Puc and Pu. After the unit-weight unit, the first
  // blank count skips the two 10-column fields A and B and then pads, so the unit ends at the
  // right edge of the Puc field. A 5-character unit, for example, gets 25 blanks. The second count
  // puts the next unit at the end of the following field.
  const std::string line_load = common::per(units.force_short, units.length_short, 1);
  report.blanks(8).text(units.depth_short).blanks(8).text(units.length_short).blanks(7);
  report.text("DEG").blanks(1).text(common::per(units.force_short, units.length_short, 3));
  report.blanks(20 + 10 - static_cast<int>(line_load.size())).text(line_load);
  report.blanks(10 - static_cast<int>(line_load.size())).text(line_load).end_line();
  // Eight fields, each ten columns wide, match the ten-column headings above.
  static constexpr Column kValues[] = {fixed(10, 2),      fixed(10, 2),     fixed(10, 1),
                                       scientific(10, 3), fixed(10, 2),     fixed(10, 2),
                                       scientific(10, 3), scientific(10, 3)};
  common::write_row(
      report, kValues,
      {units.shown_depth(p.depth), p.b, p.phi_degrees, p.gamma_average, p.A, p.B, p.pc, p.p_phi});
  // Silt places "Y" at column 38, one column further left than sand, stiff clay and rock.
  write_point_columns(report, units, 38);
}

void write_rock(common::ReportWriter& report, const common::UnitSystem& units,
                const RockProperties& p) {
  // Both side labels are 21 characters long, so DIAM and C stay in the same columns for either
  // side.
  report.blanks(17)
      .text(p.excavation_side ? "DEPTH-EXCAVATION SIDE" : "DEPTH-BACKFILL SIDE  ")
      .blanks(5)
      .text("DIAM")
      .blanks(8)
      .text("C")
      .end_line();
  report.blanks(32).text(units.depth_short).blanks(13).text(units.length_short);
  report.blanks(3).text(common::per(units.force_short, units.length_short, 2)).end_line();
  // Only three values are printed: depth, width and C, after 24 blanks.
  static constexpr Column kValues[] = {blanks(24), fixed(10, 2), blanks(5), fixed(10, 3),
                                       scientific(10, 1)};
  common::write_row(report, kValues, {units.shown_depth(p.depth), p.b, p.c});
  write_point_columns(report, units, 39);
}

void write_weak_rock(common::ReportWriter& report, const common::UnitSystem& units,
                     const WeakRockProperties& p) {
  const std::string stress = common::per(units.force_short, units.length_short, 2);
  const std::string weight = common::per(units.force_short, units.length_short, 3);
  // Under these headings, "Qu" stands over p.qu, "Eu" over p.Eir, "E50" over p.krm and "%" over
  // p.RQD, following the order of the values in write_row.
  report.blanks(14).text("DEPTH").blanks(5).text("DIAM").blanks(7).text("Qu").blanks(7);
  report.text(" Eu ").blanks(3).text("GAMMA AVG").blanks(6).text("E50").blanks(7).text("RQD");
  report.end_line();
  report.blanks(17).text(units.depth_short).blanks(8).text(units.length_short);
  report.blanks(1).text(stress).blanks(1).text(stress).blanks(1).text(weight);
  report.blanks(19).text("%").end_line();
  static constexpr Column kValues[] = {blanks(10),        fixed(10, 2),      fixed(10, 3),
                                       scientific(10, 2), scientific(10, 2), scientific(10, 2),
                                       scientific(12, 3), fixed(9, 3)};
  common::write_row(report, kValues,
                    {units.shown_depth(p.depth), p.b, p.qu, p.Eir, p.gamma_average, p.krm, p.RQD});
  write_point_columns(report, units, 38);
}

}  // namespace

// "Y," stands at column 38. The position of "P," moves with the length of units.length, since it
// comes 13 blanks after that unit.
void write_points_heading(common::ReportWriter& report, const common::UnitSystem& units) {
  report.empty_lines(1);
  report.blanks(37)
      .text("Y,")
      .text(units.length)
      .blanks(13)
      .text("P,")
      .text(common::per(units.force, units.length_short))
      .end_line();
}

// The static_assert in the last branch stops compilation if a new alternative is added without its
// own writer, so such an alternative cannot fall through to the weak-rock writer.
void write_family_properties(common::ReportWriter& report, const common::UnitSystem& units,
                             const PropertyLine& properties) {
  std::visit(
      [&](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, SoftClayProperties>) {
          write_soft_clay(report, units, p);
        } else if constexpr (std::is_same_v<T, SandProperties>) {
          write_sand(report, units, p);
        } else if constexpr (std::is_same_v<T, StiffClayProperties>) {
          write_stiff_clay(report, units, p);
        } else if constexpr (std::is_same_v<T, SiltProperties>) {
          write_silt(report, units, p);
        } else if constexpr (std::is_same_v<T, RockProperties>) {
          write_rock(report, units, p);
        } else {
          static_assert(std::is_same_v<T, WeakRockProperties>);
          write_weak_rock(report, units, p);
        }
      },
      properties);
}

// Soft clay and sand take the last case, fixed with three decimals. Stiff clay uses three decimals
// with free water and five without.
std::string point_field(const PropertyLine& properties, double value) {
  if (const auto* clay = std::get_if<StiffClayProperties>(&properties)) {
    return common::format_fixed(20, clay->free_water ? 3 : 5, value);
  }
  if (std::holds_alternative<SiltProperties>(properties) ||
      std::holds_alternative<WeakRockProperties>(properties)) {
    return common::format_exponent(20, 3, value);
  }
  if (std::holds_alternative<RockProperties>(properties)) {
    return common::format_d_exponent(20, 3, value);
  }
  return common::format_fixed(20, 3, value);
}

// When this returns true, the curve file writer prints exponent(10, 3) after two blanks; otherwise
// it prints scientific(10, 3) after one blank.
bool file_points_in_exponent_form(const PropertyLine& properties) {
  return std::holds_alternative<SiltProperties>(properties) ||
         std::holds_alternative<WeakRockProperties>(properties);
}

}  // namespace lumbor::soil
