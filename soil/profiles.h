#pragma once
// The soil profiles below the excavation surface: piecewise-linear strength,
// friction angle, E50, sixth parameter and effective unit weight against depth,
// the lookups the curve families make in them, the backfill overburden and the
// equivalent depth that carries the resistance of the layers above into a
// layer below.
#include <array>
#include <vector>

#include "common/angles.h"
#include "common/data.h"
#include "soil/soil_type.h"

namespace lumbor::soil {

struct ProfilePoint {
  double depth = 0.0;  // below the excavation surface
  double value = 0.0;
};
using Profile = std::vector<ProfilePoint>;

// A soil layer below the excavation, its depths measured from the excavation
// surface.
struct EffectiveLayer {
  int input_layer = 0;  // number of the input layer, from 1
  int LTYPE = 0;
  double KPY = 0.0;
  double top = 0.0, bottom = 0.0;
  common::SoilValues at_top, at_bottom;  // friction angle in degrees, as given
};

struct Profiles {
  // Two points per layer, at its top and its bottom; a layer boundary is a step.
  Profile strength, phi /* radians */, E50, sixth;
  // Effective unit weight: the water table applied, with its own depths.
  Profile unit_weight;
  std::vector<EffectiveLayer> layers;

  // What the backfill overburden reads: the input layers from the top of the
  // wall, the uniform surcharge and the backfill water table.
  std::vector<common::SoilLayer> input_layers;
  double QUNIF = 0.0;
  double DWTB = 0.0;
  double gamma_water = 0.0;
};

// A depth outside the extent of a profile ends the analysis. The lookups throw
// this; the generation reports it and stops the run.
enum class ProfileLimit {
  Strength,             // console warning, stop code "1"
  FrictionAngle,        // console warning, stop without code
  UnitWeight,           // report warning (backfill overburden), stop code "4"
  AverageUnitWeight,    // stop code "4" without a message
  RockStrength,         // a rock layer without strength: console warning, stop without code
};
struct ProfileExceeded {
  ProfileLimit limit;
  double depth;  // the depth asked for
};
const char* stop_code(ProfileLimit limit);

// A depth below the strength profile in the average strength of a layer: the
// layer's own variation is extended and the generation goes on.
struct StrengthWarning {
  double depth;
};

double strength_at(const Profiles& profiles, double depth);
double phi_at(const Profiles& profiles, double depth);  // radians
double E50_at(const Profiles& profiles, double depth);

// Mean effective unit weight of the soil from the top of the profile down to
// `depth`.
double average_unit_weight(const Profiles& profiles, double depth);

// Mean strength of layer `layer` (0-based) from its top down to `depth`. A
// depth below the strength profile adds a warning and extrapolates.
double average_strength(const Profiles& profiles, int layer, double depth,
                        std::vector<StrengthWarning>& warnings);

// Vertical stress on the backfill side at X below the top of the wall: the
// uniform surcharge and the weight of the input layers above X, sand below the
// water table taken submerged.
double backfill_overburden(const Profiles& profiles, double X);

// What the equivalent depth of a layer needs of the family's soil values at
// the layer's first curve.
struct EquivalentDepthInput {
  double target = 0.0;       // running resistance of the layers above
  double b = 0.0;            // width of the wall element
  double w = 0.0;            // width of the factor tables (b or the reference width)
  double c = 0.0;            // strength at the curve
  double c_average = 0.0;    // average strength of the layer down to the curve
  double gamma_average = 0.0;
  double phi = 0.0;          // radians
  double curve_depth = 0.0;  // depth of the curve, for the deep flow resistance
  bool cyclic = false;
};

// The depth at which the resistance of the layer's own soil, summed from the
// surface down, equals the target.
double equivalent_depth(SoilType type, const EquivalentDepthInput& in);

// The sand factors A and B of the static or cyclic table at x/w.
struct SandFactors {
  double A = 0.0, B = 0.0;
};
SandFactors sand_factors(double x_over_w, bool cyclic);

// The 17 deflections of a curve of the sand shape: 0, half the spacing value
// y1 and y1, nine steps on to ym, ym, two thirds of the way to yu, yu and
// 1.2 yu. y1 is yk when the initial line meets the parabola early enough, else
// a tenth of ym.
std::array<double, 17> sand_deflections(double yk, double ym, double yu);

// Angles of the sand criterion: alpha = phi/2, beta = 45 degrees + phi/2,
// K0 = 0.4 and Ka = tan^2(45 degrees - phi/2), with pi taken as `pi` (3.1416,
// or the double value where a family asks for it).
struct SandAngles {
  double alpha, beta, K0, Ka;
};
SandAngles sand_angles(double phi, double pi = common::kPi);

// The sand resistances at depth x (phi in radians) of a wall element of width
// b in soil of average unit weight gamma: the wedge on level ground, the wedge
// on excavation ground sloping at theta (radians), and the flow of the soil
// around the element. The families with a frictional part take the smaller
// of the wedge and the flow.
double sand_wedge(const SandAngles& a, double phi, double gamma, double b, double x);
double sand_sloped_wedge(const SandAngles& a, double phi, double gamma, double b, double x,
                         double theta);
double sand_flow(const SandAngles& a, double phi, double gamma, double b, double x);

// 1 + tan|theta| tan(beta), the denominator of the sloped wedge: at or near 0
// the sloping wedge does not form.
double sloped_wedge_denominator(const SandAngles& a, double theta);

}  // namespace lumbor::soil
