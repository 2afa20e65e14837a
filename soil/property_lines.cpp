#include "soil/property_lines.h"

#include <variant>

#include "common/format.h"

namespace lumbor::soil {
namespace {

// "Y" and "P" over their columns, the units below them.
void write_point_columns(common::ReportWriter& report, const common::UnitSystem& units,
                         int y_column) {
  report.empty_lines(1);
  report.blanks(y_column - 1).text("Y").blanks(19).text("P").end_line();
  report.blanks(y_column - 2)
      .text(units.length)
      .blanks(15)
      .text(common::per(units.force, units.length_short))
      .end_line();
}

void write_stiff_clay(common::ReportWriter& report, const common::UnitSystem& units,
                      const StiffClayProperties& p) {
  const std::string stress = common::per(units.force_short, units.length_short, 2);
  const std::string weight = common::per(units.force_short, units.length_short, 3);
  if (p.free_water) {
    report.blanks(9).text("DEPTH BELOW GS").blanks(6).text("DIAM").blanks(8).text("C");
    report.blanks(9).text("CAVG").blanks(4).text("GAMMA AVG").blanks(6).text("E50").end_line();
    report.blanks(17).text(units.depth_short).blanks(13).text(units.length_short);
    report.blanks(4).text(stress).blanks(2).text(stress).blanks(2).text(weight).end_line();
    report.blanks(9)
        .fixed(10, 2, units.shown_depth(p.depth))
        .blanks(5)
        .fixed(10, 3, p.b)
        .blanks(1)
        .scientific(10, 2, p.c)
        .blanks(1)
        .scientific(10, 2, p.c_average)
        .blanks(1)
        .scientific(10, 2, p.gamma_average)
        .scientific(12, 4, p.E50)
        .end_line();
    write_points_heading(report, units);
    return;
  }
  report.blanks(10).text("DEPTH BELOW GS").blanks(5).text("DIAM").blanks(8).text("C");
  report.blanks(7).text("CAVG").blanks(4).text("GAMMA AVG").blanks(5).text("E50").end_line();
  report.blanks(18).text(units.depth_short).blanks(12).text(units.length_short);
  report.blanks(2).text(stress).blanks(1).text(stress).blanks(1).text(weight).end_line();
  report.blanks(10)
      .fixed(10, 2, units.shown_depth(p.depth))
      .blanks(5)
      .fixed(10, 3, p.b)
      .scientific(10, 2, p.c)
      .scientific(10, 2, p.c_average)
      .scientific(10, 2, p.gamma_average)
      .scientific(12, 4, p.E50)
      .end_line();
  write_point_columns(report, units, 39);
}

void write_silt(common::ReportWriter& report, const common::UnitSystem& units,
                const SiltProperties& p) {
  // Each heading stands over its field of ten columns; the last is "Pu" and
  // phi, character 0xED of the report's code page.
  report.text("     DEPTH      DIAM       PHI GAMMA AVG         A         B       Puc")
      .text("      Pu\xED")
      .end_line();
  const std::string line_load = common::per(units.force_short, units.length_short, 1);
  report.blanks(8).text(units.depth_short).blanks(8).text(units.length_short).blanks(7);
  report.text("DEG").blanks(1).text(common::per(units.force_short, units.length_short, 3));
  report.blanks(20 + 10 - static_cast<int>(line_load.size())).text(line_load);
  report.blanks(10 - static_cast<int>(line_load.size())).text(line_load).end_line();
  report.fixed(10, 2, units.shown_depth(p.depth))
      .fixed(10, 2, p.b)
      .fixed(10, 1, p.phi_degrees)
      .scientific(10, 3, p.gamma_average)
      .fixed(10, 2, p.A)
      .fixed(10, 2, p.B)
      .scientific(10, 3, p.pc)
      .scientific(10, 3, p.p_phi)
      .end_line();
  write_point_columns(report, units, 38);
}

void write_rock(common::ReportWriter& report, const common::UnitSystem& units,
                const RockProperties& p) {
  report.blanks(17)
      .text(p.excavation_side ? "DEPTH-EXCAVATION SIDE" : "DEPTH-BACKFILL SIDE  ")
      .blanks(5)
      .text("DIAM")
      .blanks(8)
      .text("C")
      .end_line();
  report.blanks(32).text(units.depth_short).blanks(13).text(units.length_short);
  report.blanks(3).text(common::per(units.force_short, units.length_short, 2)).end_line();
  report.blanks(24)
      .fixed(10, 2, units.shown_depth(p.depth))
      .blanks(5)
      .fixed(10, 3, p.b)
      .scientific(10, 1, p.c)
      .end_line();
  write_point_columns(report, units, 39);
}

void write_weak_rock(common::ReportWriter& report, const common::UnitSystem& units,
                     const WeakRockProperties& p) {
  const std::string stress = common::per(units.force_short, units.length_short, 2);
  const std::string weight = common::per(units.force_short, units.length_short, 3);
  report.blanks(14).text("DEPTH").blanks(5).text("DIAM").blanks(7).text("Qu").blanks(7);
  report.text(" Eu ").blanks(3).text("GAMMA AVG").blanks(6).text("E50").blanks(7).text("RQD");
  report.end_line();
  report.blanks(17).text(units.depth_short).blanks(8).text(units.length_short);
  report.blanks(1).text(stress).blanks(1).text(stress).blanks(1).text(weight);
  report.blanks(19).text("%").end_line();
  report.blanks(10)
      .fixed(10, 2, units.shown_depth(p.depth))
      .fixed(10, 3, p.b)
      .scientific(10, 2, p.qu)
      .scientific(10, 2, p.Eir)
      .scientific(10, 2, p.gamma_average)
      .scientific(12, 3, p.krm)
      .fixed(9, 3, p.RQD)
      .end_line();
  write_point_columns(report, units, 38);
}

}  // namespace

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

bool write_family_properties(common::ReportWriter& report, const common::UnitSystem& units,
                             const PropertyLine& properties) {
  if (const auto* clay = std::get_if<StiffClayProperties>(&properties)) {
    write_stiff_clay(report, units, *clay);
  } else if (const auto* silt = std::get_if<SiltProperties>(&properties)) {
    write_silt(report, units, *silt);
  } else if (const auto* rock = std::get_if<RockProperties>(&properties)) {
    write_rock(report, units, *rock);
  } else if (const auto* weak = std::get_if<WeakRockProperties>(&properties)) {
    write_weak_rock(report, units, *weak);
  } else {
    return false;
  }
  return true;
}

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

bool file_points_in_exponent_form(const PropertyLine& properties) {
  return std::holds_alternative<SiltProperties>(properties) ||
         std::holds_alternative<WeakRockProperties>(properties);
}

}  // namespace lumbor::soil
