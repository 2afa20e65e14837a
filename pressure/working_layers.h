#pragma once
// The working layer table of the earth-pressure generation: the soil layers
// cut so that the excavation level and the backfill water table fall on layer
// tops, with the submerged flags and the effective overburden stress.
#include <vector>

#include "common/data.h"

namespace lumbor::pressure {

// One row of the working layer table. The coefficients and forces are filled
// by the later steps of the generation.
struct WorkingLayer {
  int LTYPE = 0;
  double THK = 0.0;   // thickness
  double ZTOP = 0.0;  // depth of the layer top
  double STR = 0.0;   // strength (cohesion)
  double PHI = 0.0;   // friction angle, degrees
  double GAM = 0.0;   // total unit weight
  double KOPT = 0.0;  // optional earth coefficient; 0 for rock and weak rock
  bool DRAINED = true;
  bool SUBM = false;
  double AMODL = 1.0;
  double SIGV = 0.0;          // vertical stress at the layer top
  double SIGV_printed = 0.0;  // the effective stress as the report shows it
  // coefficients
  double Ka_computed = 0.0;  // Rankine's coefficient, printed whatever replaces it
  double KA = 0.0, SQKA = 0.0, KP = 0.0, SQKP = 0.0, K0 = 0.0;
  bool slope_warning = false;
  // layer forces
  double PA1 = 0.0, PA2 = 0.0, PA3 = 0.0, PA4 = 0.0;
  double Z1 = -1000.0, Z2 = -1000.0, Z3 = -kDepthTolerance;
  double PW1 = 0.0, PW2 = 0.0;
  bool water_row = false;  // the layer has a row in the water-pressure table

  // Depth comparisons of the generation are made to this single-precision tolerance.
  static constexpr double kDepthTolerance = static_cast<double>(1e-5f);

  double bottom() const { return ZTOP + THK; }
};

struct WorkingLayerTable {
  std::vector<WorkingLayer> rows;  // NL rows
  int IEXC = 0;           // layer number (from 1) whose top is the excavation level; 0 when none
  int IWTB = 0;           // layer number whose top is the backfill water table; 0 when none
  bool too_many = false;  // the cutting would have needed more rows than the table holds
  double bottom = 0.0;    // depth of the bottom of the last row
};

inline constexpr int kMaxWorkingLayers = 20;

// Builds the table from the wall and water record and the soil layers: each
// layer is cut at the excavation level HFREE and at the backfill water table
// DWTB, a layer bottom within the tolerance of either is moved onto it, and the
// cutting stops at the first layer without thickness. IEXC and IWTB are the
// last rows whose tops lie at those depths. A water table above the top of the
// wall is an input error.
WorkingLayerTable build_working_layers(const common::Soil& soil);

// Marks the submerged rows and sets the vertical stress at each top: the
// uniform surcharge plus the weight of the rows above, less the water pressure
// for submerged rows (kept in SIGV_printed); a submerged undrained row with an
// optional coefficient gets the water back, as its coefficient acts on the
// total stress.
void set_overburden_stress(WorkingLayerTable& table, double QUNIF, double DWTB, double GAMW);

}  // namespace lumbor::pressure
