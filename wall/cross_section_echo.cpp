// The echo of the cross sections: their description and their properties.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "wall/cross_sections.h"
#include "wall/echo_format.h"
#include "wall/wall_echo.h"

namespace lumbor::wall {
namespace {

using echo::blanks;
using echo::kDigits;
using echo::kIntWidth;
using echo::kLabelWidth;
using echo::kWidth;
using echo::padded;

// The unit labels of the cross-section fields.
struct FieldUnits {
  std::string length;  // section dimensions
  // Built as section_dim raised to the power 2.
  std::string area;
  std::string stress;  // moduli and strengths
  std::string force;

  // Builds every label from the unit system once per echo. Stress is force_short per length_short
  // squared; force is section_force as given.
  explicit FieldUnits(const common::UnitSystem& u)
      : length(u.section_dim),
        area(common::power(u.section_dim, 2)),
        stress(common::per(u.force_short, u.length_short, 2)),
        force(u.section_force) {}
};

// Writes the field lines of one cross section: 5 blanks, the label padded to 20
// characters between a blank and " : ", then the value. A tapered section gives
// each real field at its top and at its bottom on one line.
class FieldWriter {
 public:
  // Holds the writer by reference, so it must not outlive report. The taper flag is fixed for the
  // whole section.
  FieldWriter(common::ReportWriter& report, bool tapered) : report_(report), tapered_(tapered) {}

  // Writes the top value after the label. When tapered, it adds 11 blanks and the bottom value on
  // the same line. The unit follows after one blank only when it is not empty, as for the
  // strain-hardening ratios.
  void real(std::string_view label, double top, double bottom, std::string_view unit) {
    label_part(label).real(kWidth, kDigits, top);
    if (tapered_) report_.blanks(11).real(kWidth, kDigits, bottom);
    if (!unit.empty()) report_.blanks(1).text(unit);
    report_.end_value_line();
  }
  void real(std::string_view label, double value, std::string_view unit) {
    // Passes the value as both top and bottom, so a tapered writer shows it in both columns, as
    // for THICKNESS of a tapered AISC pipe.
    real(label, value, value, unit);
  }
  void integer(std::string_view label, long long value) {
    // The value is right-aligned in kIntWidth columns after the label.
    label_part(label).integer(kIntWidth, value);
    report_.end_value_line();
  }
  void text(std::string_view label, std::string_view value) {
    label_part(label).text(value);
    report_.end_value_line();
  }
  // A label that heads the lines after it.
  void heading(std::string_view label) {
    // Uses the same label column as the value lines but stops at " :", with nothing after it.
    report_.blanks(5).text(" ").text(padded(label, kLabelWidth)).text(" :");
    report_.end_value_line();
  }
  void yes_no(std::string_view label, bool yes) { text(label, yes ? "YES" : "NO"); }

  // Gives the raw writer for lines that break the label layout, such as bar rows and the casing
  // note.
  common::ReportWriter& report() { return report_; }

 private:
  // Writes 5 blanks, a blank, the label and " : ", then returns the writer so the caller can chain
  // the value onto the same line.
  common::ReportWriter& label_part(std::string_view label) {
    // A label longer than the column is written whole.
    std::string shown(label);
    // Pads only; it never truncates.
    if (shown.size() < kLabelWidth) shown.resize(kLabelWidth, ' ');
    return report_.blanks(5).text(" ").text(shown).text(" : ");
  }

  common::ReportWriter& report_;
  bool tapered_;
};

// The catalogue shape appended to an AISC type name.
std::string aisc_shape(int code) {
  // Codes 0 to 3, 11 and 12 get a suffix. Any other code yields an empty string, so the type name
  // stands alone.
  switch (code) {
    case 0:
      return " (W)";
    case 1:
      return " (M)";
    case 2:
      return " (S)";
    case 3:
      return " (HP)";
    case 11:
      return " (HSS)";
    case 12:
      return " (PIPE)";
    default:
      return "";
  }
}

// A catalogue shape code above 11 is a pipe.
bool is_pipe_shape(int code) { return code > 11; }

std::string elastic_type_name(const common::CrossSection& c) {
  static constexpr std::array<const char*, 7> kNames = {
      "GENERAL SECTION", "CIRCULAR PIPE", "RECTANGULAR PIPE", "I SECTION",
      "H SECTION",       "AISC SECTION",  "SHEET PILING"};
  // The range check comes before indexing: a KSHAPE outside 0 to 6 is shown by number.
  if (c.KSHAPE < 0 || c.KSHAPE >= static_cast<int>(kNames.size())) {
    return "UNKNOWN TYPE " + std::to_string(c.KSHAPE);
  }
  std::string name = kNames[static_cast<std::size_t>(c.KSHAPE)];
  // Only the AISC type (KSHAPE 5) appends a catalogue shape, taken from KCAT.
  if (c.KSHAPE == 5) name += aisc_shape(c.KCAT);
  return name;
}

std::string nonlinear_type_name(const common::CrossSection& c) {
  switch (c.KNLTYPE) {
    case 1:
      return "RECTANGULAR CONCRETE PILE";
    case 2:
      return "ROUND CONCRETE SHAFT";
    case 3:
      return "ROUND CONC. SHAFT, CASING (AND STEEL SECTION)";
    case 4:
      return "ROUND PRESTRESSED PILE";
    case 5:
      return "SQUARE PRESTRESSED PILE";
    case 6:
      return "OCTOGONAL PRESTRESSED PILE";
    case 7:
      return "STEEL PIPE PILE";
    case 8:
      return c.K[3] == 0 ? "STEEL I SECTION PILE" : "STEEL H SECTION PILE";
    case 9:
      // Type 9 takes its catalogue suffix from K[4], not KCAT.
      return "STEEL AISC SECTION PILE" + aisc_shape(c.K[4]);
    case 10:
      return "USER DEFINED EI";
    default:
      return "UNKNOWN TYPE " + std::to_string(c.KNLTYPE);
  }
}

// The equivalent diameter shown for a section: D1, or P3 when the front end
// marks P3 as the diameter to show (KCAT3 for elastic sections, K28 for
// nonlinear ones).
double elastic_diameter(const common::CrossSection& c, bool bottom) {
  const auto& d = bottom ? c.D_bot : c.D_top;
  const auto& p = bottom ? c.P_bot : c.P_top;
  // P3 and D1 are slots 2 and 0 of the zero-based arrays.
  return c.KCAT3 != 0 ? p[2] : d[0];
}
double nonlinear_diameter(const common::CrossSection& c) {
  // N1[3] serves as P3 and N1[0] as D1.
  return c.K[28] != 0 ? c.N1[3] : c.N1[0];
}

void echo_elastic_fields(FieldWriter& f, const common::CrossSection& c, const FieldUnits& u) {
  // Each dimension reads slot i of D_top and D_bot, so a tapered section shows both ends.
  const auto dim = [&](std::string_view label, std::size_t i) {
    f.real(label, c.D_top[i], c.D_bot[i], u.length);
  };
  const auto equivalent_diameter = [&] {
    f.real("EQUIVALENT DIAMETER", elastic_diameter(c, false), elastic_diameter(c, true), u.length);
  };
  const auto steel_shape = [&] {
    equivalent_diameter();
    dim("EXTERNAL WIDTH", 2);
    dim("EXTERNAL DEPTH", 3);
    dim("FLANGE THICKNESS", 6);
    dim("WEB THICKNESS", 7);
  };
  switch (c.KSHAPE) {
    case 1:
      // The circular pipe shows its diameters directly and has no equivalent diameter line.
      dim("EXTERNAL DIAMETER", 0);
      dim("INTERNAL DIAMETER", 1);
      break;
    case 2:
      equivalent_diameter();
      dim("EXTERNAL WIDTH", 2);
      dim("EXTERNAL DEPTH", 3);
      dim("INTERNAL WIDTH", 4);
      dim("INTERNAL DEPTH", 5);
      break;
    case 3:
    case 4:
      steel_shape();
      break;
    case 5:
      f.text("AISC SECTION NAME", c.CATNAME);
      // An AISC pipe shows only its outer diameter and the single thickness THICK.
      if (is_pipe_shape(c.KCAT)) {
        dim("EXTERNAL DIAMETER", 0);
        f.real("THICKNESS", c.THICK, u.length);
      } else {
        steel_shape();
      }
      break;
    case 6:
      f.text("SECTION NAME", c.CATNAME);
      dim("WIDTH", 2);
      dim("DEPTH", 3);
      dim("WEB THICKNESS", 7);
      break;
    default:  // a general section, and shapes the front end does not describe
      equivalent_diameter();
      break;
  }
  // Every elastic shape, including unknown ones, ends with the modulus from slot 8.
  f.real("YOUNG MODULUS", c.P_top[8], c.P_bot[8], u.stress);
}

// Bars and strands: diameter, area and the coordinates Y and Z.
void echo_placed_items(FieldWriter& f, std::string_view label, std::string_view item,
                       const std::vector<std::array<double, 5>>& items) {
  // An empty list writes nothing, not even its heading.
  if (items.empty()) return;
  f.heading(label);
  common::ReportWriter& r = f.report();
  for (std::size_t k = 0; k < items.size(); ++k) {
    const std::array<double, 5>& b = items[k];
    // Rows are numbered from 1. Only entries 0 to 3 of each item are written.
    r.blanks(5).text(item).integer(kIntWidth, static_cast<long long>(k) + 1);
    r.blanks(1).text("DIAM").real(kWidth, kDigits, b[0]);
    r.blanks(1).text("AREA").real(kWidth, kDigits, b[1]);
    r.blanks(1).text("COORDY").real(kWidth, kDigits, b[2]);
    r.blanks(1).text("COORDZ").real(kWidth, kDigits, b[3]);
    r.end_value_line();
  }
}

std::string layout_name(int code, std::string_view second) {
  switch (code) {
    case 0:
      return "CIRCULAR";
    case 1:
      // Code 1 shows the caller's own name: RECTANGULAR for rebars, SQUARE for strands. An
      // unlisted code is shown as its number.
      return std::string(second);
    case 2:
      return "MANUAL";
    default:
      return std::to_string(code);
  }
}

// The fields of a nonlinear section, group by group in one fixed order; each
// type shows the groups that describe it.
void echo_nonlinear_fields(FieldWriter& f, const common::CrossSection& c, const FieldUnits& u) {
  const auto& R = c.R;
  const auto& K = c.K;
  const int type = c.KNLTYPE;
  // These ranges split types 1 to 9 into concrete (1 to 6), reinforced (1 to 3), prestressed (4 to
  // 6) and steel piles (7 to 9). Type 10 and unknown types match none of them and reach only the
  // equivalent diameter, plus the set index for type 10.
  const bool concrete = type >= 1 && type <= 6;
  const bool reinforced = type >= 1 && type <= 3;
  const bool prestressed = type >= 4 && type <= 6;
  const bool steel_pile = type >= 7 && type <= 9;
  // A cased shaft shows steel moduli only when K[2] names an embedded steel kind.
  const bool embedded_steel = type == 3 && K[2] != 0;
  const auto length = [&](std::string_view label, std::size_t i) { f.real(label, R[i], u.length); };
  const auto stress = [&](std::string_view label, std::size_t i) { f.real(label, R[i], u.stress); };

  if (concrete) stress("CONCRETE FC", 12);
  if (steel_pile || embedded_steel) {
    stress("ES STEEL", 15);
    stress("FY STEEL", 16);
  }
  if (reinforced) {
    f.integer("NUMBER REBARS", K[10]);
    length("DIAMETER REINF.", 18);
    f.real("AREA REINFORCEMENT", R[17], u.area);
    stress("ES REINFORCEMENT", 20);
    stress("FY REINFORCEMENT", 21);
    f.text("REINF. LAYOUT", layout_name(K[7], "RECTANGULAR"));
    length("COVER", 19);
    echo_placed_items(f, "REINF. COORDS", " - REBAR ", c.bars);
  }
  // The equivalent modulus N1[8] is shown for types 1 to 9 but not for the user-defined type 10.
  if (type >= 1 && type <= 9) f.real("EQ. YOUNG MODULUS", c.N1[8], u.stress);
  if (reinforced) {
    f.yes_no("CONFINED SECTION", K[11] == 1);
    // The transverse reinforcement details appear only when K[11] is exactly 1.
    if (K[11] == 1) {
      f.text("TRANSV. REINF. TYPE", K[12] == 0 ? "SPIRAL" : "HOOP");
      f.integer("NUMBER LEGS Y", K[16]);
      f.integer("NUMBER LEGS Z", K[17]);
      f.integer("NUMBER TR. REBARS", K[15]);
      length("DIAMETER TR. REINF.", 23);
      f.real("AREA TRANSV. REINF.", R[22], u.area);
      length("SPACING TR. REINF.", 24);
      stress("FY TRANSV. REINF.", 25);
    }
  }
  if (steel_pile) {
    f.yes_no("USE STRAIN HARDENING MODEL", K[33] == 1);
    if (K[33] == 1) {
      // The strain-hardening values are passed an empty unit, so their lines end after the number.
      f.real("ESH", R[34], "");
      f.real("ESU", R[35], "");
      f.real("FU/FY", R[36], "");
    }
  }
  if (prestressed) {
    f.integer("NUMBER STRANDS", K[22]);
    length("DIAMETER STRAND", 26);
    f.real("AREA STRAND", R[27], u.area);
    stress("FU STRAND", 29);
    f.real("INITIAL PRESS. FORCE", R[30], u.force);
    f.text("STRAND LAYOUT", layout_name(K[20], "SQUARE"));
    length("COVER", 28);
    echo_placed_items(f, "STRAND COORDS", " - STRAND ", c.strands);
  }
  if (type == 3) {
    // A casing exists only when its diameter R[8] is positive; otherwise one note line replaces
    // the four casing fields.
    if (R[8] > 0.0) {
      length("DIAMETER CASING", 8);
      length("THICKNESS CASING", 9);
      stress("ES CASING", 13);
      stress("FY CASING", 14);
    } else {
      f.report().blanks(5).text(" NO CASING");
      f.report().end_value_line();
    }
  }
  // The steel shape: embedded in a cased shaft (kind K2), or the pile itself.
  const int steel_kind = type == 3 ? K[2] : type == 9 ? 1 : type == 8 ? 2 : type == 7 ? 3 : 0;
  if (type == 3) {
    const std::string kinds[] = {"NONE", "AISC", K[3] == 0 ? "I" : "H", "PIPE"};
    f.text("EMBEDDED STEEL SECT",
           steel_kind >= 0 && steel_kind <= 3 ? kinds[steel_kind] : std::to_string(steel_kind));
  }
  if (type == 3 || steel_pile) {
    // Kind 0 and unknown kinds add no steel fields.
    switch (steel_kind) {
      case 1:
        f.text("AISC SECTION NAME", c.steel_name);
        break;
      case 2:
        length("EXTERNAL WIDTH", 1);
        length("EXTERNAL DEPTH", 2);
        length("FLANGE THICKNESS", 7);
        length("WEB THICKNESS", 6);
        break;
      case 3:
        length("DIAMETER STEEL", 10);
        length("THICKNESS STEEL", 11);
        break;
      default:
        break;
    }
  }
  // Written for every nonlinear type, before the type's own outer dimensions.
  f.real("EQUIVALENT DIAMETER", nonlinear_diameter(c), u.length);
  switch (type) {
    case 1:
      length("EXTERNAL WIDTH", 1);
      length("EXTERNAL DEPTH", 2);
      break;
    case 2:
      length("EXTERNAL DIAMETER", 3);
      break;
    case 3:
      length("CONCRETE DIAMETER", 3);
      break;
    case 4:
      length("EXTERNAL DIAMETER", 3);
      length("VOID DIAMETER", 4);
      break;
    case 5:
      length("EXTERNAL WIDTH", 1);
      length("CORNER CHAMFER", 5);
      length("VOID DIAMETER", 4);
      break;
    case 6:
      length("EXTERNAL WIDTH", 1);
      length("VOID DIAMETER", 4);
      break;
    default:
      break;
  }
  // The user EI set number, which prepare_cross_sections uses to pick the set.
  if (type == 10) f.integer("NONLINEAR EI INDEX", K[29]);
}

}  // namespace

void echo_cross_sections(common::ReportWriter& report, const common::Wall& wall,
                         const common::UnitSystem& units) {
  const FieldUnits u(units);
  report.empty_lines(1);
  report.minor_heading("CROSS SECTIONS");
  for (std::size_t j = 0; j < wall.cross_sections.size(); ++j) {
    const common::CrossSection& c = wall.cross_sections[j];
    // Nonlinear sections never use the two-column layout, even when KTAPER is set.
    const bool tapered = !c.nonlinear() && c.KTAPER > 0;
    report.empty_lines(1);
    // Cross sections are numbered from 1 in the order the wall holds them.
    report.text("      CROSS SECTION       : ")
        .integer(kIntWidth, static_cast<long long>(j) + 1)
        .end_value_line();
    report.text("      SECTION NAME        : ").text(padded(c.SECNAME, 32)).end_value_line();
    report.text("      TYPE                : ")
        .text(c.nonlinear() ? " NONLINEAR" : " ELASTIC")
        .end_value_line();
    report.text("      CROSS SECTION TYPE  : ")
        .text(c.nonlinear() ? nonlinear_type_name(c) : elastic_type_name(c))
        .end_value_line();
    // The TOP and BOTTOM titles appear only above a tapered section's fields.
    if (tapered) {
      report.line(std::string("      TAPERED SECTION       ") +
                  "         TOP                  BOTTOM");
    }
    FieldWriter f(report, tapered);
    if (c.nonlinear()) {
      echo_nonlinear_fields(f, c, u);
    } else {
      echo_elastic_fields(f, c, u);
    }
  }
}

void echo_cross_section_properties(common::ReportWriter& report, const common::Wall& wall,
                                   const common::UnitSystem& units) {
  // Header for both tables: the diameter in section_dim and the inertia in its fourth power.
  const std::string columns = "       SECT" + blanks(11) + "DIAM," + units.section_dim + blanks(5) +
                              "  I," + common::power(units.section_dim, 4);
  const auto row = [&](int number, double diameter, double inertia) {
    // A number of 0 marks a continuation row: 11 blanks stand in place of the 6 blanks and the
    // number.
    if (number > 0) {
      report.blanks(6).integer(kIntWidth, number);
    } else {
      report.blanks(11);
    }
    report.blanks(4).real(14, kDigits, diameter).real(14, kDigits, inertia).end_value_line();
  };
  report.empty_lines(2);
  report.minor_heading("CROSS SECTIONS PROPERTIES");
  report.empty_lines(1);
  report.line(blanks(5) + "         ELASTIC SECTIONS         ");
  report.line(columns);
  for (std::size_t j = 0; j < wall.cross_sections.size(); ++j) {
    const common::CrossSection& c = wall.cross_sections[j];
    if (c.nonlinear()) continue;
    row(static_cast<int>(j) + 1, elastic_diameter(c, false), c.inertia_top());
    // A tapered elastic section adds an unnumbered second row with its bottom diameter and
    // inertia.
    if (c.KTAPER > 0) row(0, elastic_diameter(c, true), c.inertia_bottom());
  }
  report.empty_lines(1);
  report.line(blanks(5) + "         NONLINEAR SECTIONS       ");
  report.line(columns);
  for (std::size_t j = 0; j < wall.cross_sections.size(); ++j) {
    const common::CrossSection& c = wall.cross_sections[j];
    // Nonlinear sections get one row each, with the N1 diameter and the top inertia only.
    if (c.nonlinear()) row(static_cast<int>(j) + 1, nonlinear_diameter(c), c.inertia_top());
  }
}

}  // namespace lumbor::wall
