#pragma once
// The data area of one problem: one plain struct of named fields, grouped by
// subsystem. Field names are the mnemonics of the input and the report.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/station_array.h"

namespace lumbor::common {

// ---- control records and specified deflections -------------------------------

struct SpecifiedPoint {
  int KASE = 0;  // <=1 deflection, 2 slope, >=3 both
  int ISTA = 0;  // station
  double DEFL = 0.0;
  double SLOPE = 0.0;
  bool operator==(const SpecifiedPoint&) const = default;
};

struct Control {
  std::string TITLE;  // 70 columns
  int IUNIT = 1, NSDS = 0, NWSEC = 0, NCSEC = 0, NPYMOD = 0, KEP = 0, KPYOP = 0, NPYU = 0;
  int NSTAGE = 0, NNLEI = 0, NTIE = 0, KHINGE = 0;
  int NINC = 0;
  double HINC = 0.0, DEFMAX = 0.0, DEFTOL = 0.0, XEXC = 0.0, WSTRIP = 0.0, HWALL = 0.0;
  int MAXIT = 0;
  std::vector<SpecifiedPoint> points;  // NSDS records
  int record_1_line = 0, record_2_line = 0;  // input lines where the control records end
  bool operator==(const Control&) const = default;
};

// ---- wall model -------------------------------------------------------------

struct WallSection {
  double XTOP = 0.0;  // feet in English units, metres in SI
  double XBOT = 0.0;
  int ISEC = 0;
  bool operator==(const WallSection&) const = default;
};

struct CurvaturePoint {
  double BMOM = 0.0;  // moment
  double CURV = 0.0;  // curvature
  bool operator==(const CurvaturePoint&) const = default;
};

// One moment-curvature table: a thrust level of a section, or a user set.
struct ThrustLevel {
  double THRUST = 0.0;
  double unused = 0.0;
  std::vector<CurvaturePoint> points;
  bool operator==(const ThrustLevel&) const = default;
};

struct CrossSection {
  int head1 = 0, head2 = 0, KSHAPE = 0, KNONL = 0;
  std::string SECNAME;
  // elastic section: D1..D8 and P1..P10 at top and bottom (index 0 = D1, P1)
  std::array<double, 8> D_top{}, D_bot{};
  std::array<double, 10> P_top{}, P_bot{};
  double SECX_top = 0.0, SECX_bot = 0.0;
  int KTAPER = 0;
  int KCAT = 0, KCAT2 = 0, KCAT3 = 0, KCAT4 = 0;
  double THICK = 0.0;
  std::string CATNAME;
  // nonlinear section
  std::array<double, 9> N1{};  // D1, SECX, P2, P3, P4, P6, P7, P8, P9
  int KNLTYPE = 0;
  std::array<double, 41> R{};  // R[1] .. R[40]
  std::array<int, 37> K{};     // K[2] .. K[36]
  std::string steel_name;      // N4, catalogue designation of the steel shape
  std::vector<std::array<double, 5>> bars;     // N7
  std::vector<std::array<double, 5>> strands;  // N9
  std::vector<double> n11, n14;
  // moment-curvature tables (level 1 is the one used)
  std::vector<ThrustLevel> levels;
  // stiffness taken by the wall model
  double EI_top = 0.0, EI_bot = 0.0;

  bool nonlinear() const { return KNONL != 0; }

  // What the wall model reads: the moment of inertia P4 and Young's modulus P9
  // at the top and bottom (a nonlinear section gives one pair, in N1), and the
  // user-defined bending-stiffness set K29 of a type-10 nonlinear section.
  double inertia_top() const { return nonlinear() ? N1[kN1Inertia] : P_top[3]; }
  double inertia_bottom() const { return nonlinear() ? N1[kN1Inertia] : P_bot[3]; }
  double modulus_top() const { return nonlinear() ? N1[kN1Modulus] : P_top[8]; }
  double modulus_bottom() const { return nonlinear() ? N1[kN1Modulus] : P_bot[8]; }
  int user_ei_set() const { return K[29]; }

  bool operator==(const CrossSection&) const = default;

 private:
  // Positions of P4 and P9 in N1 (D1, SECX, P2, P3, P4, P6, P7, P8, P9).
  static constexpr std::size_t kN1Inertia = 4;
  static constexpr std::size_t kN1Modulus = 8;
};

struct Wall {
  std::vector<WallSection> sections;
  std::vector<CrossSection> cross_sections;
  std::vector<ThrustLevel> user_sets;  // NNLEI user-defined bending-stiffness sets
  bool operator==(const Wall&) const = default;
};

// ---- loads, restraints and tie backs ------------------------------------------

struct LoadRow {
  int KONT = 1, IFROM = 0, ITO = 0;
  double Q = 0.0, T = 0.0, P = 0.0;
  bool operator==(const LoadRow&) const = default;
};

struct RestraintRow {
  int IFROM = 0, ITO = 0, KONT = 1;
  double S = 0.0, R = 0.0;
  bool operator==(const RestraintRow&) const = default;
};

struct TieBack {
  double XTB = 0.0, ATB = 0.0, ETB = 0.0, LTB = 0.0, ANGTB = 0.0, STB = 0.0, PTB = 0.0;
  int station = 0;
  double theta = 0.0;   // radians
  double spring = 0.0;  // s, per wall width
  double load = 0.0;    // q, prestress load per wall width
  bool operator==(const TieBack&) const = default;
};

struct Couple {
  int station = 0;
  double value = 0.0;  // T / (2h)
  bool operator==(const Couple&) const = default;
};

struct Supports {
  std::vector<RestraintRow> restraints;
  std::vector<TieBack> tie_backs;
  std::vector<Couple> couples;
  double first_support_depth = 0.0;
  double last_support_depth = 0.0;
  int support_count = 0;  // NREST + NTIE
  bool operator==(const Supports&) const = default;
};

// ---- station arrays -------------------------------------------------------------

struct Stations {
  int N = 0;        // NINC
  double h = 0.0;   // HINC
  double length = 0.0;  // N * h
  StationArray EI, Q, S, T, R, P;
  std::string first_beyond_end;  // the first row that put data below the wall, for its message
  bool operator==(const Stations&) const = default;
};

// ---- soil and earth-pressure data ------------------------------------------------

struct ModificationRow {
  double XMOD = 0.0, PMOD = 1.0, YMOD = 1.0;
  bool operator==(const ModificationRow&) const = default;
};

struct SurchargeRow {
  int STYPE = 0;  // 1 point, 2 line, 3 strip
  double SQ = 0.0, SXR = 0.0, SBR = 0.0, SZ = 0.0, SFAC = 0.0;
  bool operator==(const SurchargeRow&) const = default;
};

// The six values given at the top or at the bottom of a soil layer.
struct SoilValues {
  double gamma = 0.0;     // unit weight
  double strength = 0.0;  // cohesion of clays and silt, compressive strength of rock
  double phi = 0.0;       // friction angle, degrees
  double E50 = 0.0;       // strain factor
  double KPY = 0.0;       // subgrade modulus constant
  double sixth = 0.0;     // KOPT at the top (earth pressure); the weak-rock parameter
  bool operator==(const SoilValues&) const = default;
};

struct SoilLayer {
  int LTYPE = 0;
  double XLAY = 0.0;  // depth of the layer bottom below the top of the wall
  SoilValues top, bottom;
  bool operator==(const SoilLayer&) const = default;
};

struct Soil {
  int KPYMOD = 0;
  std::vector<ModificationRow> modifications;
  bool read = false;  // the wall and water record and what follows were read
  double HFREE = 0.0, WA = 0.0, WP = 0.0, DWTB = 0.0, DWTE = 0.0, AMOD = 0.0;
  int IWATER = 0;
  double SLOPEB = 0.0, SLOPEE = 0.0;
  double QUNIF = 0.0, SX = 0.0, SP = 0.0, SL = 0.0, SS = 0.0, SB = 0.0;  // current surcharge
  std::vector<SurchargeRow> surcharges;
  int NLAY = 0, KSTAT = 0;
  double NCYC = 0.0;
  std::vector<SoilLayer> layers;
  bool operator==(const Soil&) const = default;
};

// One point of the earth-pressure profile: twelve columns, per unit width of
// wall until the read-back applies the widths. The earth-pressure file and the
// plot data address them by column number (1 .. 12).
struct PressureRecord {
  double depth = 0.0;  // 1: z below the top of the wall
  double net = 0.0;    // 2: net active pressure (after read-back: load per increment)
  double net_without_surcharge = 0.0;  // 3: net without any surcharge pressure
  double surcharge = 0.0;              // 4: surcharge pressure, columns 10 + 9
  double passive = 0.0;                // 5: passive pressure with water and surcharge
  double at_rest = 0.0;                // 6: at-rest pressure with water and surcharge
  double earth = 0.0;                  // 7: earth pressure alone, less column 9
  double water = 0.0;                  // 8: net water pressure
  double uniform_surcharge = 0.0;      // 9: component of the uniform surface pressure
  double surcharge_table = 0.0;        // 10: pressure of the surcharge table
  double apparent_earth = 0.0;         // 11: apparent-pressure envelope of the earth pressure
  double total = 0.0;                  // 12: columns 7 + 8 + 9 + 10

  static constexpr int kColumns = 12;
  // Column k, 1 .. 12; another k is a programming error (std::out_of_range).
  double& column(int k);
  double column(int k) const { return const_cast<PressureRecord&>(*this).column(k); }
  bool operator==(const PressureRecord&) const = default;
};

inline double& PressureRecord::column(int k) {
  switch (k) {
    case 1:
      return depth;
    case 2:
      return net;
    case 3:
      return net_without_surcharge;
    case 4:
      return surcharge;
    case 5:
      return passive;
    case 6:
      return at_rest;
    case 7:
      return earth;
    case 8:
      return water;
    case 9:
      return uniform_surcharge;
    case 10:
      return surcharge_table;
    case 11:
      return apparent_earth;
    case 12:
      return total;
    default:
      throw std::out_of_range("pressure record column " + std::to_string(k));
  }
}

struct PressureProfile {
  std::vector<PressureRecord> records;
  bool operator==(const PressureProfile&) const = default;
};

// ---- p-y curves -------------------------------------------------------------------

struct PyCurve {
  int FROM = 0, TO = 0, CONTD = 0, n = 0;
  int line = 0;  // input line of its header, for messages (0 when not known)
  std::array<double, 34> y{}, p{};  // p per station (times HINC)
  bool operator==(const PyCurve&) const = default;
};

// A user curve kept for the generation (points already multiplied).
struct UserCurve {
  int station = 0;
  std::vector<double> y, p;
  bool operator==(const UserCurve&) const = default;
};

struct Curves {
  double PMULT = 1.0, YMULT = 1.0;
  std::vector<PyCurve> table;
  std::vector<UserCurve> user_for_generation;
  bool operator==(const Curves&) const = default;
};

// ---- solution and results -------------------------------------------------------

// NotFinite: a deflection, moment or shear came out as no finite number; the
// problem ends as not closed.
enum class Outcome { NoIteration, Closed, LimitClosed, LimitNotClosed, DeflectionLimit, NotFinite };

struct StationResult {
  double X = 0.0, w = 0.0, slope = 0.0, M = 0.0, V = 0.0, F = 0.0, EI = 0.0, soil = 0.0;
  bool operator==(const StationResult&) const = default;
};

// The forces in a tie back at the solution: horizontal and along the tie back
// per wall width, and along it per tie back.
struct TieBackResult {
  int station = 0;
  double depth = 0.0;  // XTB as given, feet or metres
  double H = 0.0, Ft = 0.0, Fa = 0.0;
  bool operator==(const TieBackResult&) const = default;
};

struct Solution {
  Outcome outcome = Outcome::NoIteration;
  int iterations = 0;          // the count printed
  int beyond_limit = 0;        // stations beyond DEFMAX (deflection limit outcome)
  int not_finite_station = 0;  // first station without a finite result (NotFinite outcome)
  std::vector<StationResult> stations;  // stations 0 .. N
  std::vector<TieBackResult> tie_backs;  // in input order
  bool valid = false;          // a results block can be written
  bool operator==(const Solution&) const = default;
};

// ---- the problem --------------------------------------------------------------------

struct Data {
  Control control;
  Wall wall;
  Supports supports;
  Stations stations;
  Soil soil;
  PressureProfile pressure;
  Curves curves;
  Solution solution;
  bool operator==(const Data&) const = default;
};

}  // namespace lumbor::common
