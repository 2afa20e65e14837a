#pragma once
// Design answers over the in-memory run: is the wall long enough (the factor of
// safety by strength reduction and the required embedment), and is it strong
// enough (the bending utilisation of its cross sections and the forces of its
// tie backs against their capacities). Every answer comes from whole runs of
// the problem with its parsed records changed by the engine (a strength
// divisor, a moved tip); the input text is never edited.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/guarded_run.h"
#include "engine/memory_run.h"
#include "engine/problem_adjustment.h"

namespace lumbor::design {

// Factors are searched to this step.
inline constexpr double kFactorStep = 0.01;
// Bounds of the factor search: a problem that still has a solution with its
// strengths divided by the largest is told as above it; one without a solution
// at the smallest, as below it.
inline constexpr double kLargestFactor = 20.0;
inline constexpr double kSmallestFactor = 0.1;
// The default factor the required embedment must reach.
inline constexpr double kDefaultTarget = 1.5;
// The embedment search lengthens the wall to at most this many times its
// given length.
inline constexpr int kLongestWallRatio = 4;

struct DesignRequest {
  std::string_view input;  // the text of the input data file
  bool factor_of_safety = false;
  std::optional<double> embedment_target;  // set: search for the required embedment
  std::map<int, double> yield;             // cross section number -> yield stress
  std::map<int, double> anchor_capacity;   // tie back number -> capacity per tie back
  // How the run as given is made: the names its report shows, the texts it
  // keeps, its date; the input and the adjustment are the design's own.
  engine::MemoryRunRequest as_given;
};

// How the factor of one problem stands.
enum class FactorState {
  Found,          // F holds the largest factor with a solution, to kFactorStep
  NotDefined,     // no generated soil: nothing to reduce (note says why)
  AboveLargest,   // still a solution at kLargestFactor
  BelowSmallest,  // no solution even at kSmallestFactor
};

struct StageFactor {
  int problem = 0;  // the problem number (the stage of a staged run)
  FactorState state = FactorState::NotDefined;
  double F = 0.0;
  // What the reduction reached: "EARTH PRESSURE AND P-Y CURVES", "EARTH
  // PRESSURE ONLY" or "P-Y CURVES ONLY"; why the factor is not defined.
  std::string note;
};

struct FactorOfSafety {
  std::vector<StageFactor> stages;
  std::optional<int> governing;  // the problem with the smallest factor found
  int runs = 0;                  // runs of the search
};

// One wall length tried by the embedment search.
struct LengthTried {
  int tip_increments = 0;  // relative to the wall as given
  double length = 0.0;     // wall length, internal length unit
  bool meets = false;      // every stage has a solution with the strengths divided by the target
  // The smallest factor over the stages: to kFactorStep at the length found and
  // one increment shorter, to 0.1 elsewhere (drawn, not answered).
  std::optional<double> F;
  bool above_largest = false;  // F is kLargestFactor and the factor lies above it
  std::string note;            // why the run at this length ended without results, if so
};

struct StageAtLength {
  int problem = 0;
  bool solved = false;
  double largest_moment = 0.0, moment_depth = 0.0;          // signed, internal units
  double largest_deflection = 0.0, deflection_depth = 0.0;  // signed, internal units
};

struct Embedment {
  double target = kDefaultTarget;
  bool found = false;
  int tip_increments = 0;             // of the shortest wall that meets the target
  double length = 0.0;                // its length (internal length unit)
  double excavation = 0.0;            // deepest excavation over the stages (internal length unit)
  std::optional<double> F;            // the smallest factor at that length
  std::optional<double> F_shorter;    // and one increment shorter
  bool shortest_allowed = false;      // it is the shortest wall the excavation and sections allow
  std::vector<StageAtLength> stages;  // moments and deflections at that length, strengths as given
  std::vector<LengthTried> tried;     // in order of length
  std::string note;
  int runs = 0;
};

struct StationUtilisation {
  int station = 0;
  double X = 0.0;  // internal length
  double M = 0.0;
  int cross_section = 0;
  std::optional<double> S;            // section modulus (internal units)
  std::optional<double> stress;       // M / S
  std::optional<double> utilisation;  // |M| / (S fy)
};

struct StageUtilisation {
  int problem = 0;
  bool solved = false;
  std::vector<StationUtilisation> stations;
  std::optional<int> peak;  // index into stations of the largest utilisation (else of |stress|)
};

struct TieBackForce {
  int problem = 0;
  int number = 0;          // tie back number, from 1
  double depth = 0.0;      // XTB as given (feet or metres)
  double prestress = 0.0;  // PTB, per tie back
  double force = 0.0;      // tendon force per tie back at the stage (tension positive)
  double change = 0.0;     // force - prestress
  std::optional<double> capacity;
  std::optional<double> utilisation;
};

struct DesignAnswers {
  engine::RunOutcome base;                  // the run of the problem as given
  std::string report, plot, log;            // its texts, as DesignRequest::as_given asks
  std::vector<engine::ProblemFacts> facts;  // of the run as given
  std::optional<FactorOfSafety> factor_of_safety;
  std::optional<Embedment> embedment;
  std::vector<StageUtilisation> utilisation;
  std::vector<TieBackForce> tie_backs;
  std::vector<std::string> notes;  // what was asked for and could not be answered
  int runs = 0;                    // every run of the answers, the one as given included
};

// The section modulus the design takes for a cross section: the SECX given
// with its properties when positive, else its moment of inertia over half its
// depth (the external depth of a sheet pile, an I or H or a rectangular pipe,
// else the equivalent diameter), in the units of the bending moment's length
// cubed; nothing when neither is known.
std::optional<double> section_modulus(const common::CrossSection& section, int IUNIT,
                                      bool at_bottom = false);

// Whether a problem had a solution: a solution that closed within the
// deflection limit.
bool has_solution(const engine::ProblemRecord& record);

DesignAnswers answer(const DesignRequest& request);

}  // namespace lumbor::design
