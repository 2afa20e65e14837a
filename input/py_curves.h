#pragma once
// User p-y curves: soil-resistance curves given point by point, each attached
// to one station with a p-multiplier and a y-multiplier ("INPUTTED SOIL
// RESISTANCE (P-Y) CURVES").
#include <ostream>

#include "common/data.h"
#include "common/free_reader.h"
#include "common/report_writer.h"
#include "common/units.h"

namespace lumbor::input {

// The p-y option KPYOP: user curves only (1 or less), curves generated from
// the soil layers (2), or no curves at all (3 or more).
enum class PyCurveOption { User, Generated, Ignored };
constexpr PyCurveOption py_curve_option(int KPYOP) {
  if (KPYOP == 2) return PyCurveOption::Generated;
  return KPYOP < 2 ? PyCurveOption::User : PyCurveOption::Ignored;
}

// What the p-y option KPYOP, the user-curve count NPYU and the earth-pressure
// option KEP ask of the input.
enum class CurveReading {
  None,                  // no curves at all
  UserOnly,              // the user curves are the problem's curves
  UserBeforeGeneration,  // the user curves are read, then curves are generated
  GenerationOnly,        // no user curves are read; curves are generated
};
CurveReading curve_reading(int KPYOP, int NPYU, int KEP);

// The curves are generated from the soil layers after this reading.
constexpr bool generates(CurveReading reading) {
  return reading == CurveReading::UserBeforeGeneration || reading == CurveReading::GenerationOnly;
}

// A curve continues into the next one (CONTD = 1) when its station lies at or
// below the excavation level XEXC.
int continuation_flag(int station, double HINC, double XEXC);

// Reads the user curves as curve_reading decides, with their echo and, for
// user-only curves, their plot-data lines; with KPYOP = 0 and NPYU = 0 the
// plot-data file receives the line "IUNIT 0". User-only curves go to the curve
// table (p per station: times HINC); curves read before a generation go to
// curves.user_for_generation (points times the multipliers). Returns how the
// curves were read, which says whether they are now to be generated.
//
// More than 200 curves or a curve of more than 34 points is refused before it
// is stored; a curve needs at least 2 points, and its deflections must not
// decrease.
CurveReading read_py_curves(common::FreeReader& reader, common::ReportWriter& report,
                            std::ostream& plot, const common::Control& control,
                            const common::UnitSystem& units, common::Curves& curves);

}  // namespace lumbor::input
