/*
 * Prints the report sections of the earth-pressure generation: the wall, surcharge and soil input,
 * the overburden stress, the coefficients, the layer and water forces, two warnings and the final
 * active pressure table. Each section opens with blank lines and a banner or heading. All output
 * goes to a ReportWriter in fixed-width fields, so headings and values line up only while the
 * blank counts and field widths agree. Depths pass through the unit system's shown_depth before
 * printing, while forces, pressures and angles print as stored. The two warning writers also echo
 * their text to the console.
 */
#include "pressure/pressure_report.h"

#include <cmath>
#include <string>

#include "common/format.h"
#include "pressure/profile_plot.h"

namespace lumbor::pressure {
namespace {

const std::string kIndent(6, ' ');

// Builds the force per length-to-the-exponent label: exponent 3 for a unit weight, 2 for a
// pressure, 1 for a force per length.
std::string length_per_length(const common::UnitSystem& u, int exponent) {
  return common::per(u.force, u.length_short, exponent);
}

// A label and a value in 1PE10.3, then the unit.
void value_line(common::ReportWriter& r, const char* label, double value,
                const std::string& unit = "") {
  r.text(kIndent).text(label).scientific(10, 3, value).text(unit);
  r.end_line();
}

// A label and a value in E10.3 (no scale factor), then the unit.
void surcharge_line(common::ReportWriter& r, const char* label, double value,
                    const std::string& unit = "") {
  r.text(kIndent).text(label).exponent(10, 3, value).text(unit);
  r.end_line();
}

// The depth label of three characters: "FT " or " M ".
std::string depth3(const common::UnitSystem& u) {
  // A shorter label is padded with blanks to three characters, while a longer one is kept whole
  // and widens its column.
  return u.depth_short +
         (u.depth_short.size() < 3 ? std::string(3 - u.depth_short.size(), ' ') : "");
}

}  // namespace

void write_wall_information(common::ReportWriter& r, const common::Soil& soil,
                            const common::UnitSystem& u) {
  r.empty_lines(3);
  r.banner("*                WALL INFORMATION                *");
  r.empty_lines(1);
  // Depths go through shown_depth, while widths, the water unit weight, the slopes and AMOD print
  // as stored.
  value_line(r, "FREE HEIGHT OF WALL                    = ", u.shown_depth(soil.HFREE), u.depth);
  value_line(r, "WIDTH FOR EARTH PRESSURE, WA           = ", soil.WA, u.length);
  value_line(r, "WIDTH FOR SOIL RESISTANCE, WP          = ", soil.WP, u.length);
  value_line(r, "DEPTH TO THE WATER TABLE AT BACKFILL   = ", u.shown_depth(soil.DWTB), u.depth);
  value_line(r, "DEPTH TO THE WATER TABLE AT EXCAVATION = ", u.shown_depth(soil.DWTE), u.depth);
  value_line(r, "UNIT WEIGHT OF WATER                   = ", u.water_unit_weight,
             length_per_length(u, 3));
  value_line(r, "SLOPE OF THE BACKFILL (deg.)           = ", soil.SLOPEB);
  value_line(r, "SLOPE OF THE EXCAVATION GROUND (deg.)  = ", soil.SLOPEE);
  value_line(r, "MODIFICATION FOR ACTIVE EARTH PRESSURE = ", soil.AMOD);
}

void write_surcharge_information(common::ReportWriter& r, const common::Soil& soil,
                                 const common::UnitSystem& u) {
  r.empty_lines(2);
  r.banner("*              SURCHARGE INFORMATION             *");
  r.empty_lines(1);
  // QUNIF prints even when the surcharge table is empty, and each row then adds its own block
  // numbered from 1 in table order.
  value_line(r, "UNIFORM SURFACE PRESSURE     =", soil.QUNIF, length_per_length(u, 2));
  int number = 0;
  for (const common::SurchargeRow& row : soil.surcharges) {
    r.empty_lines(1);
    r.text(kIndent).text("SURCHARGE LOADING NO.        = ").integer(10, ++number);
    r.end_line();
    const char* distance_note = "THE WALL AND SURCHARGE";
    // Any STYPE other than 1 or 2 prints as a strip load, with its width and a horizontal distance
    // measured to the strip's middle.
    switch (row.STYPE) {
      case 1:
        // Surcharge values use E10.3 through surcharge_line, unlike the 1PE10.3 of value_line.
        surcharge_line(r, "POINT LOAD                   = ", row.SQ, u.force);
        break;
      case 2:
        surcharge_line(r, "LINE LOAD                    = ", row.SQ, length_per_length(u, 1));
        break;
      default:
        surcharge_line(r, "STRIP LOAD                   = ", row.SQ, length_per_length(u, 2));
        surcharge_line(r, "WIDTH OF THE STRIP LOAD      = ", row.SBR, u.length);
        distance_note = "WALL AND MIDDLE OF STRIP WIDTH";
        break;
    }
    surcharge_line(r, "HORIZONTAL DISTANCE BETWEEN  = ", row.SXR, u.length);
    r.line(kIndent + distance_note);
    surcharge_line(r, "VERTICAL DISTANCE BETWEEN    = ", row.SZ, u.length);
    r.line(kIndent + "THE WALL AND SURCHARGE");
    surcharge_line(r, "FACTOR FOR SURCHARGE LOAD    = ", row.SFAC);
  }
}

void write_soil_information(common::ReportWriter& r, const WorkingLayerTable& table,
                            const common::UnitSystem& u) {
  r.empty_lines(2);
  r.banner("*                SOIL INFORMATION                *");
  r.empty_lines(1);
  r.line("                TOTAL   COHESION/       TOTAL UNIT");
  r.line("       LAYER  THICKNESS STRENGTH    PHI   WEIGHT   DRAINED  ZTOP");
  // The unit row is built from pieces whose blank counts place each unit under its column heading,
  // so changing a field width in the rows below needs a matching change here.
  r.blanks(7).text("NO.").blanks(6).text(u.depth_short).blanks(8);
  r.text(u.stress_name).blanks(7).text("DEG").text(u.unit_weight_heading);
  r.text("T OR F").blanks(3).text(u.depth_short);
  r.end_line();
  int number = 0;
  for (const WorkingLayer& row : table.rows) {
    // THK and ZTOP go through shown_depth, while strength, friction angle and unit weight print as
    // stored.
    r.blanks(7)
        .integer(3, ++number)
        .fixed(9, 1, u.shown_depth(row.THK))
        .fixed(10, 1, row.STR)
        .fixed(10, 1, row.PHI)
        .fixed(9, 3, row.GAM)
        .blanks(5)
        .text(common::format_logical(1, row.DRAINED))
        .fixed(10, 2, u.shown_depth(row.ZTOP));
    r.end_line();
  }
}

void write_overburden_stress(common::ReportWriter& r, const WorkingLayerTable& table,
                             const common::UnitSystem& u) {
  r.empty_lines(2);
  r.banner("*            EFFECTIVE OVERBURDEN STRESS         *");
  r.empty_lines(1);
  r.line(kIndent + "          DEPTH                     STRESS       ");
  r.blanks(16).text(depth3(u)).blanks(22).text(length_per_length(u, 2));
  r.end_line();
  for (const WorkingLayer& row : table.rows) {
    r.blanks(12)
        .scientific(10, 3, u.shown_depth(row.ZTOP))
        .blanks(17)
        .scientific(10, 3, row.SIGV_printed);
    r.end_line();
  }
}

void write_coefficients(common::ReportWriter& r, common::ReportWriter& log,
                        const WorkingLayerTable& table) {
  r.empty_lines(2);
  r.banner("* ACTIVE AND PASSIVE EARTH PRESSURE COEFFICIENT  *");
  r.empty_lines(1);
  r.line(kIndent + "  LAYER         ACTIVE EARTH     PASSIVE EARTH(*)" + "  OPTIONAL EARTH(**)");
  r.line(kIndent + "   NO.          COEFFICIENT       COEFFICIENT    " + "   COEFFICIENT  ");
  int number = 0;
  for (const WorkingLayer& row : table.rows) {
    // The warning goes to the log and to the report just before the flagged row's line, so in the
    // report it sits inside the table.
    if (row.slope_warning) {
      for (common::ReportWriter* w : {&log, &r}) {
        w->empty_lines(2);
        w->line("**** WARNING ******");
        w->line(kBackfillSlopeWarning);
      }
    }
    r.blanks(10)
        .integer(2, ++number)
        .blanks(9)
        .scientific(10, 3, row.Ka_computed)
        .blanks(8)
        .scientific(10, 3, row.KP)
        .blanks(8)
        .scientific(10, 3, row.KOPT);
    r.end_line();
  }
  r.empty_lines(1);
  r.line(kIndent + "NOTES:");
  r.line(kIndent + "(*)  PASSIVE EARTH COEFFICIENT IS PRINTED ONLY FOR " + "REFERENCE, ");
  r.line(kIndent + "     IT IS NOT USED FOR ANALYSIS");
  r.line(kIndent + "(**) OPTIONAL EARTH COEFFICIENT IS USED TO ESTIMATE" + " ACTIVE PRESSURE ");
  r.line(kIndent + "     IF IT IS DIFFERENT THAN ZERO");
}

void write_layer_forces(common::ReportWriter& r, const WorkingLayerTable& table,
                        const common::UnitSystem& u) {
  r.empty_lines(2);
  r.banner("*      ACTIVE EARTH PRESSURE OF EACH LAYER       *");
  r.empty_lines(1);
  r.line(kIndent + " LAYER     PA1     Z1        PA2     Z2        PA3     Z3" + "        PA4");
  const std::string force = length_per_length(u, 1);
  r.text(kIndent).text("  NO");
  for (int group = 0; group < 3; ++group)
    r.blanks(4).text(force).blanks(1).blanks(3).text(depth3(u));
  r.blanks(4).text(force);
  r.end_line();
  // Only the IEXC - 1 rows above the excavation have forces. With IEXC of 0 or less nothing is
  // printed, and the row count also caps the loop.
  const std::size_t above = table.IEXC > 0 ? static_cast<std::size_t>(table.IEXC - 1) : 0;
  for (std::size_t L = 0; L < above && L < table.rows.size(); ++L) {
    const WorkingLayer& row = table.rows[L];
    r.text(kIndent).integer(4, static_cast<long long>(L) + 1);
    // Each of the first three forces prints beside a depth, and PA4 prints alone at the end of the
    // line.
    const double pairs[3][2] = {{row.PA1, row.Z1}, {row.PA2, row.Z2}, {row.PA3, row.Z3}};
    for (const auto& pair : pairs) {
      r.blanks(1).fixed(10, 2, pair[0]).blanks(1).fixed(6, 2, u.shown_depth(pair[1]));
    }
    r.blanks(1).fixed(10, 2, row.PA4);
    r.end_line();
  }
}

void write_water_forces(common::ReportWriter& r, const WorkingLayerTable& table,
                        const common::UnitSystem& u) {
  r.empty_lines(2);
  r.banner("*      ACTIVE WATER PRESSURE OF EACH LAYER       *");
  r.empty_lines(1);
  r.line(kIndent + " LAYER    PW1     Z1       PW2      Z2                ");
  const std::string force = length_per_length(u, 1);
  r.text(kIndent)
      .text("  NO")
      .blanks(4)
      .text(force)
      .blanks(2)
      .text(depth3(u))
      .blanks(5)
      .text(force)
      .blanks(3)
      .text(depth3(u));
  r.end_line();
  r.empty_lines(1);
  // The loop visits every row but prints only those set_layer_forces marked water_row, with
  // one-based numbers in a two-character field.
  for (std::size_t L = 0; L < table.rows.size(); ++L) {
    const WorkingLayer& row = table.rows[L];
    if (!row.water_row) continue;
    r.text(kIndent).integer(2, static_cast<long long>(L) + 1);
    // Magnitudes are printed, dropping any sign; the water forces reuse the row's Z1 and Z2
    // depths.
    r.blanks(1).fixed(10, 2, std::abs(row.PW1)).blanks(1).fixed(6, 2, u.shown_depth(row.Z1));
    r.blanks(1).fixed(10, 2, std::abs(row.PW2)).blanks(1).fixed(6, 2, u.shown_depth(row.Z2));
    r.end_line();
  }
}

void write_net_force_negative(common::ReportWriter& r, std::ostream& console) {
  const char* text = kNetForceNegative;
  // Console and report get the same text indented five blanks, and this warning alone adds a
  // trailing blank line in the report.
  console << "     " << text << "\n";
  r.empty_lines(2);
  r.line(std::string("     ") + text);
  r.empty_lines(1);
}

void write_envelope_without_support(common::ReportWriter& r, std::ostream& console) {
  const char* text = kEnvelopeWithoutSupport;
  console << "     " << text << "\n";
  r.empty_lines(2);
  r.line(std::string("     ") + text);
}

void write_active_pressure_table(common::ReportWriter& r, const common::PressureProfile& profile,
                                 const common::UnitSystem& u) {
  r.empty_lines(2);
  r.line("         DEPTH         ACTIVE EARTH PRESSURE");
  r.blanks(9).text(depth3(u)).blanks(17).text(length_per_length(u, 1));
  r.end_line();
  r.line("        --------       ------------------------");
  // Only the indices printed_records returns for this record count and unit system are printed;
  // net prints as stored and depth through shown_depth.
  for (std::size_t i : printed_records(profile.records.size(), u)) {
    const auto& rec = profile.records[i];
    r.blanks(5).scientific(12, 5, u.shown_depth(rec.depth)).blanks(8).scientific(12, 5, rec.net);
    r.end_line();
  }
}

}  // namespace lumbor::pressure
