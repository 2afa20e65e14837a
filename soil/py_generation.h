#pragma once
// Generation of the p-y curves of a problem from its soil layers: the layers
// below the excavation, five curve depths in each, the multipliers of closely
// spaced wall elements, the dispatch of each layer to the family of its soil
// type and the two sides of every curve.
#include <optional>
#include <string>
#include <vector>

#include "common/data.h"
#include "common/units.h"
#include "soil/family.h"
#include "soil/profiles.h"

namespace lumbor::soil {

// What a generation reads besides the soil data: the grid, the excavation and
// the constants of the unit system.
struct GenerationInput {
  const common::Soil* soil = nullptr;
  double XEXC = 0.0;         // excavation depth below the top of the wall
  int N = 0;                 // increments of the wall
  double h = 0.0;            // increment length
  double gamma_water = 0.0;
  double offset = 0.0;       // the small depth offset of the first and last curve of a layer
  double reference_width = 0.0;  // of y50 and the factor tables for a continuous wall
  bool earth_pressure_generated = false;  // the earth-pressure soil data were used
  // How messages show a depth: internal lengths per unit of depth, and its label.
  double internal_per_depth_unit = 1.0;
  std::string depth_unit;
};

// The generation of a problem: its soil data on its grid, the excavation that
// of the soil data, in the problem's unit system.
GenerationInput generation_input(const common::Soil& soil, const common::Stations& stations,
                                 const common::UnitSystem& units, bool earth_pressure_generated);

// The layers below the excavation with their profiles and curve depths.
struct EffectiveSoil {
  Profiles profiles;
  std::vector<double> curve_depths;  // five per layer, below the excavation surface
};

// Builds the effective layers: the layers reaching below the excavation level,
// cut two increments below the wall tip, with the water table applied to the
// unit weights. Throws common::InputError for layer bottoms out of order.
EffectiveSoil effective_soil(const GenerationInput& input);

// The spacing ratio WA / WP, at least 1 (1 when WP is not positive).
double spacing_ratio(const common::Soil& soil);

// The multipliers at X below the top of the wall.
double p_multiplier(const common::Soil& soil, double ratio, double X, double XEXC);
double y_multiplier(const common::Soil& soil, double X);

// The first and last curve (from 0) of each effective layer; -1 for none.
struct CurveRange {
  int first = -1, last = -1;
};
std::vector<CurveRange> assign_curves(const std::vector<EffectiveLayer>& layers,
                                      const std::vector<double>& depths);

struct GeneratedSide {
  SideCurve curve;  // points multiplied by the multipliers
  double p_multiplier = 1.0, y_multiplier = 1.0;
};

struct GeneratedCurve {
  double X = 0.0;  // depth below the top of the wall
  int layer = 0;   // effective layer
  GeneratedSide excavation, backfill;
  int sides = 0;  // sides computed: 2, or fewer when the generation ended inside the curve
};

// The outcome of a generation. When it ended early, `curves` holds what was
// computed before: the report prints it, then the stop or the error.
struct Generation {
  EffectiveSoil soil;
  double ratio = 1.0;
  double NCYC = 0.0;
  bool cyclic = false;
  std::vector<CurveRange> ranges;
  std::vector<GeneratedCurve> curves;
  std::optional<ProfileExceeded> stop;
  std::optional<std::string> input_error;
  bool complete() const { return !stop && !input_error; }
};

Generation generate_curves(const GenerationInput& input);

}  // namespace lumbor::soil
