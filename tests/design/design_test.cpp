// The design answers on a small cantilever in dry sand whose earth pressure and
// p-y curves are generated from one layer, and on the bundled examples: the
// factor of safety by strength reduction, the required embedment, the bending
// utilisation and the tie-back forces, each checked against a run of the
// engine made independently of the search or against a hand calculation.
#include "design/design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/memory_run.h"
#include "engine/problem_adjustment.h"

namespace lumbor::design {
namespace {

// A PZ 27 cantilever (I = 184.2 in4/ft, 12 in deep) of `increments` increments
// of 6 in, retaining `excavation_ft` of dry sand (120 pcf, phi 32 degrees,
// k = 90 lb/in3) whose active pressure and p-y curves are generated. The
// layer reaches far below any tip the tests try.
std::string cantilever(int increments, double excavation_ft, double defmax = 50.0) {
  const double excavation = excavation_ft * 12.0;
  std::ostringstream s;
  s << "CANTILEVER IN DRY SAND\n"
    << "1 0 1 1 0 2 2 0 0 0 0 0\n"
    << increments << " 6.0 " << defmax << " 0.001 " << excavation << " 12.0 " << increments * 6.0
    << " 100 0 0\n"
    << "0.0 " << increments * 0.5 << " 1\n"
    << "1 1 6 0\n'PZ 27'\n0 0 18.0 12.0 0 0 0.375 0.375\n"
    << "0 0 0 184.2 0 0 0 0 29.0E6 0 0 0\n0 0 0.0 0 0\n'PZ27'\n0 0\n"
    << "0\n0\n"
    << excavation << " 12.0 12.0 5000.0 5000.0 1.0 0 0.0 0.0\n"
    << "0 0 0 0 0 0\n0\n1 1 0\n4 2400.0\n"
    << "0.0694 0 32.0 0 90.0 0\n0.0694 0 32.0 0 90.0 0\n0\n";
  return s.str();
}

std::string example(const std::string& name) {
  std::ifstream in(std::filesystem::path(LUMBOR_SOURCE_DIR) / "examples" / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double factor_of(const std::string& input) {
  DesignRequest r;
  r.input = input;
  r.factor_of_safety = true;
  const DesignAnswers a = answer(r);
  EXPECT_TRUE(a.factor_of_safety);
  if (!a.factor_of_safety) return 0.0;
  const StageFactor& f = a.factor_of_safety->stages.at(0);
  EXPECT_EQ(f.state, FactorState::Found) << f.note;
  return f.F;
}

// Whether every problem of a run adjusted by hand has a solution.
bool solved_with(const std::string& input, double divisor, int tip) {
  engine::ProblemAdjustment a;
  a.strength_divisor = divisor;
  a.tip_increments = tip;
  engine::MemoryRunRequest request;
  request.input = input;
  request.adjustment = &a;
  const engine::MemoryRunResult r = engine::run_in_memory(request);
  if (r.outcome.record.problems.empty()) return false;
  for (const engine::ProblemRecord& p : r.outcome.record.problems) {
    if (!has_solution(p)) return false;
  }
  return true;
}

TEST(FactorOfSafety, RisesWithEmbedmentAndFallsWithExcavation) {
  // Walls of 24, 30 and 36 ft in 15 ft of sand; then the 30 ft wall in 12, 15
  // and 17 ft of sand.
  const double longer[] = {factor_of(cantilever(48, 15.0)), factor_of(cantilever(60, 15.0)),
                           factor_of(cantilever(72, 15.0))};
  EXPECT_LT(longer[0], longer[1]);
  EXPECT_LT(longer[1], longer[2]);
  const double deeper[] = {factor_of(cantilever(60, 12.0)), factor_of(cantilever(60, 15.0)),
                           factor_of(cantilever(60, 17.0))};
  EXPECT_GT(deeper[0], deeper[1]);
  EXPECT_GT(deeper[1], deeper[2]);
}

TEST(FactorOfSafety, IsTheLargestFactorWithASolutionToOneHundredth) {
  const std::string input = cantilever(60, 15.0);
  const double F = factor_of(input);
  EXPECT_TRUE(solved_with(input, F, 0));
  EXPECT_FALSE(solved_with(input, F + kFactorStep, 0));
}

TEST(FactorOfSafety, LargeMarginAndTheEdgeOfTheDeflectionLimit) {
  // 8 ft of sand against a 30 ft wall: far from failure.
  EXPECT_GT(factor_of(cantilever(60, 8.0)), 2.0);
  // The same wall in 15 ft of sand with the deflection limit set just above the
  // largest deflection it has as given: the smallest reduction exceeds it.
  engine::MemoryRunRequest request;
  const std::string given = cantilever(60, 15.0);
  request.input = given;
  const engine::MemoryRunResult r = engine::run_in_memory(request);
  ASSERT_EQ(r.outcome.record.problems.size(), 1u);
  const auto w = engine::largest(r.outcome.record.problems[0].stations, &common::StationResult::w);
  ASSERT_TRUE(w);
  const double F = factor_of(cantilever(60, 15.0, std::abs(w->value) * 1.01));
  EXPECT_GE(F, 1.0);
  EXPECT_LT(F, 1.05);
}

TEST(FactorOfSafety, NotDefinedForUserCurvesAndLoads) {
  DesignRequest r;
  const std::string input = example("cantilever-sheet-pile.dat");
  r.input = input;
  r.factor_of_safety = true;
  r.embedment_target = 1.5;
  const DesignAnswers a = answer(r);
  ASSERT_TRUE(a.factor_of_safety);
  ASSERT_EQ(a.factor_of_safety->stages.size(), 1u);
  EXPECT_EQ(a.factor_of_safety->stages[0].state, FactorState::NotDefined);
  EXPECT_FALSE(a.factor_of_safety->governing);
  ASSERT_TRUE(a.embedment);
  EXPECT_FALSE(a.embedment->found);
  EXPECT_NE(a.embedment->note.find("NOT DEFINED"), std::string::npos);
}

TEST(FactorOfSafety, StagedExcavationNamesTheGoverningStage) {
  DesignRequest r;
  const std::string input = example("staged-excavation-tied.dat");
  r.input = input;
  r.factor_of_safety = true;
  const DesignAnswers a = answer(r);
  ASSERT_TRUE(a.factor_of_safety);
  ASSERT_EQ(a.factor_of_safety->stages.size(), 3u);
  ASSERT_TRUE(a.factor_of_safety->governing);
  double smallest = 1e9;
  for (const StageFactor& s : a.factor_of_safety->stages) {
    ASSERT_NE(s.state, FactorState::NotDefined) << s.note;
    smallest = std::min(smallest, s.F);
  }
  const StageFactor& governing =
      a.factor_of_safety->stages.at(static_cast<std::size_t>(*a.factor_of_safety->governing - 1));
  EXPECT_EQ(governing.F, smallest);
}

TEST(Embedment, ShortestLengthMeetsTheTargetAndOneIncrementShorterDoesNot) {
  const std::string input = cantilever(60, 15.0);
  for (const double target : {1.0, 1.5}) {
    DesignRequest r;
    r.input = input;
    r.embedment_target = target;
    const DesignAnswers a = answer(r);
    ASSERT_TRUE(a.embedment);
    const Embedment& e = *a.embedment;
    ASSERT_TRUE(e.found) << e.note;
    EXPECT_TRUE(solved_with(input, target, e.tip_increments)) << target;
    EXPECT_FALSE(solved_with(input, target, e.tip_increments - 1)) << target;
    ASSERT_TRUE(e.F && e.F_shorter);
    EXPECT_GE(*e.F, target);
    EXPECT_LT(*e.F_shorter, target);
    EXPECT_DOUBLE_EQ(e.length, (60 + e.tip_increments) * 6.0);
    ASSERT_EQ(e.stages.size(), 1u);
    EXPECT_TRUE(e.stages[0].solved);
    EXPECT_NE(e.stages[0].largest_moment, 0.0);
  }
}

// Limit equilibrium of a cantilever in uniform dry sand (Blum's simplified
// fixed-earth support): the active pressure on the backfill over H + d0 and
// the passive in front over d0 balance in moment about the point of
// rotation when Ka (H + d0)^3 = Kp d0^3, so d0 = H / ((Kp/Ka)^(1/3) - 1);
// Blum adds 20 % for the counter-pressure below it. Ka and Kp are Rankine's
// for phi = 32 degrees, as the earth pressure of the wall takes them.
TEST(Embedment, CantileverInSandAgreesWithLimitEquilibriumWithinAFactor) {
  const double rad = static_cast<double>(57.2958f);
  const double Ka = std::pow(std::tan((45.0 - 16.0) / rad), 2);
  const double Kp = std::pow(std::tan((45.0 + 16.0) / rad), 2);
  const double H = 15.0;
  const double d0 = H / (std::cbrt(Kp / Ka) - 1.0);
  const double blum = 1.2 * d0;  // about 15.0 ft

  DesignRequest r;
  const std::string input = cantilever(60, H);
  r.input = input;
  r.embedment_target = 1.0;
  const DesignAnswers a = answer(r);
  ASSERT_TRUE(a.embedment && a.embedment->found) << (a.embedment ? a.embedment->note : "");
  const double embedment_ft = (a.embedment->length - a.embedment->excavation) / 12.0;
  // The springs' ultimate resistance (Reese's sand wedge) exceeds Rankine's
  // passive pressure: the soil-spring wall is shorter, but not by a factor.
  EXPECT_GT(embedment_ft, 0.5 * blum) << "d0 " << d0 << " Blum " << blum;
  EXPECT_LT(embedment_ft, 2.0 * blum) << "d0 " << d0 << " Blum " << blum;
  RecordProperty("embedment_ft", std::to_string(embedment_ft));
  RecordProperty("blum_ft", std::to_string(blum));
}

// Examples whose station loads or specified pressure reach down to the tip:
// a shorter wall has them cut at its tip, so the search finds the length the
// target asks for.
TEST(Embedment, ExamplesWithDataDownToTheTipFindTheLengthTheTargetRequires) {
  for (const char* name : {"cantilever-sheet-pile-sand.dat", "soldier-pile-in-rock.dat",
                           "tied-soldier-pile-soft-clay.dat"}) {
    const std::string input = example(name);
    DesignRequest r;
    r.input = input;
    r.embedment_target = 1.5;
    const DesignAnswers a = answer(r);
    ASSERT_TRUE(a.embedment && a.embedment->found) << name;
    const Embedment& e = *a.embedment;
    EXPECT_FALSE(e.shortest_allowed) << name;
    EXPECT_TRUE(e.note.empty()) << name << ": " << e.note;
    EXPECT_TRUE(solved_with(input, 1.5, e.tip_increments)) << name;
    EXPECT_FALSE(solved_with(input, 1.5, e.tip_increments - 1)) << name;
    ASSERT_TRUE(e.F && e.F_shorter) << name;
    EXPECT_GE(*e.F, 1.5) << name;
    EXPECT_LT(*e.F_shorter, 1.5) << name;
    for (const LengthTried& l : e.tried) EXPECT_TRUE(l.note.empty()) << name << ": " << l.note;
  }
}

TEST(Embedment, AWallThatWouldLoseARestraintIsNotCut) {
  // A spring at the tip of the sand cantilever: one increment shorter it would
  // be lost, so the length found is the given one, and the answer says why.
  std::string input = cantilever(60, 15.0);
  const std::string tables = "'PZ27'\n0 0\n0\n0\n";
  ASSERT_NE(input.find(tables), std::string::npos);
  input.replace(input.find(tables), tables.size(), "'PZ27'\n0 0\n0\n1\n60 60 1 1000.0 0\n");
  DesignRequest r;
  r.input = input;
  r.embedment_target = 1.0;
  const DesignAnswers a = answer(r);
  ASSERT_TRUE(a.embedment && a.embedment->found) << (a.embedment ? a.embedment->note : "");
  EXPECT_EQ(a.embedment->tip_increments, 0);
  EXPECT_NE(a.embedment->note.find("NOT THE ONE THE TARGET REQUIRES"), std::string::npos);
  ASSERT_FALSE(a.embedment->tried.empty());
  EXPECT_NE(a.embedment->tried.front().note.find("RESTRAINT ROW 1 ACTS BELOW THE MOVED TIP"),
            std::string::npos)
      << a.embedment->tried.front().note;
}

TEST(Utilisation, BendingStressAndUtilisationByHandAtThePeak) {
  DesignRequest r;
  const std::string input = cantilever(60, 15.0);
  r.input = input;
  r.yield[1] = 50000.0;
  const DesignAnswers a = answer(r);
  ASSERT_EQ(a.utilisation.size(), 1u);
  const StageUtilisation& u = a.utilisation[0];
  ASSERT_TRUE(u.solved && u.peak);
  const StationUtilisation& p = u.stations[static_cast<std::size_t>(*u.peak)];
  // PZ 27: I = 184.2 in4 and 12 in deep, so S = 184.2 / 6 = 30.7 in3.
  const double S = 184.2 / 6.0;
  ASSERT_TRUE(p.S && p.stress && p.utilisation);
  EXPECT_NEAR(*p.S, S, 1e-12);
  const common::StationResult& station =
      a.base.record.problems[0].stations[static_cast<std::size_t>(p.station)];
  EXPECT_DOUBLE_EQ(p.M, station.M);
  EXPECT_NEAR(*p.utilisation, std::abs(station.M) / (S * 50000.0), 1e-12);
  // The peak is the largest moment of the wall.
  const auto m = engine::largest(a.base.record.problems[0].stations, &common::StationResult::M);
  ASSERT_TRUE(m);
  EXPECT_DOUBLE_EQ(std::abs(p.M), std::abs(m->value));
}

TEST(Utilisation, SectionModulusFromTheCrossSection) {
  common::CrossSection given;  // a SECX given with the properties is taken as it is
  given.SECX_top = 30.2;
  given.P_top[3] = 184.2;
  given.D_top[3] = 12.0;
  common::CrossSection sheet;  // sheet piling: I over half its depth D4
  sheet.KSHAPE = 6;
  sheet.P_top[3] = 184.2;
  sheet.D_top[3] = 12.0;
  common::CrossSection pipe;  // SI pipe: I over half its diameter D1, in m3
  pipe.KSHAPE = 1;
  pipe.P_top[3] = 8.0e8;
  pipe.D_top[0] = 600.0;
  common::CrossSection unknown;  // no depth and no SECX
  unknown.KSHAPE = 6;
  unknown.P_top[3] = 184.2;
  const struct {
    const char* name;
    const common::CrossSection& section;
    int IUNIT;
    std::optional<double> S;
  } cases[] = {
      {"SECX given", given, 1, 30.2},
      {"sheet piling", sheet, 1, 184.2 / 6.0},
      {"SI pipe", pipe, 2, 8.0e8 / 300.0 * 1e-9},
      {"nothing known", unknown, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<double> S = section_modulus(c.section, c.IUNIT);
    ASSERT_EQ(S.has_value(), c.S.has_value()) << c.name;
    if (S) {
      EXPECT_NEAR(*S, *c.S, 1e-9 * *c.S) << c.name;
    }
  }
}

TEST(TieBacks, ForcePerStageAgainstPrestressAndCapacity) {
  DesignRequest r;
  const std::string input = example("anchored-sheet-pile-layered.dat");
  r.input = input;
  r.anchor_capacity[1] = 60000.0;
  const DesignAnswers a = answer(r);
  ASSERT_EQ(a.tie_backs.size(), 1u);
  const TieBackForce& t = a.tie_backs[0];
  const common::TieBackResult& tb = a.base.record.problems.at(0).tie_backs.at(0);
  EXPECT_EQ(t.prestress, 40000.0);
  EXPECT_EQ(t.force, -tb.Fa);
  EXPECT_GT(t.force, 0.0);  // the tendon is in tension
  EXPECT_DOUBLE_EQ(t.change, t.force - 40000.0);
  ASSERT_TRUE(t.utilisation);
  EXPECT_DOUBLE_EQ(*t.utilisation, t.force / 60000.0);
}

TEST(Answers, NumbersThatNoCrossSectionOrTieBackHasAreTold) {
  DesignRequest r;
  const std::string input = cantilever(60, 15.0);
  r.input = input;
  r.yield[3] = 50000.0;
  r.anchor_capacity[1] = 1000.0;
  const DesignAnswers a = answer(r);
  ASSERT_EQ(a.notes.size(), 2u);
  EXPECT_EQ(a.notes[0], "NO CROSS SECTION 3: THE INPUT HAS 1");
  EXPECT_EQ(a.notes[1], "NO TIE BACK 1: THE INPUT HAS 0");
}

TEST(Answers, TheRunAsGivenIsTheRunOfTheInput) {
  const std::string input = example("anchored-sheet-pile-layered.dat");
  engine::MemoryRunRequest plain;
  plain.input = input;
  plain.keep_report = plain.keep_plot = true;
  plain.instant = engine::AnalysisInstant::fixed(0);
  const engine::MemoryRunResult r = engine::run_in_memory(plain);
  DesignRequest d;
  d.input = input;
  d.as_given = plain;
  const DesignAnswers a = answer(d);
  EXPECT_EQ(a.report, r.report);
  EXPECT_EQ(a.plot, r.plot);
  EXPECT_EQ(a.base.record, r.outcome.record);
  EXPECT_EQ(a.runs, 1);
}

TEST(Answers, InputWithAnErrorIsToldAndNotSearched) {
  DesignRequest r;
  const std::string input = "A TITLE\n1 0 1 1 0 2 2 0 0 0 0 0\n0 6.0 50 0.001 180 12 360 100 0 0\n";
  r.input = input;
  r.factor_of_safety = true;
  r.embedment_target = 1.5;
  const DesignAnswers a = answer(r);
  EXPECT_EQ(a.base.end, engine::RunEnd::InputError);
  EXPECT_FALSE(a.factor_of_safety);
  EXPECT_FALSE(a.embedment);
  ASSERT_FALSE(a.notes.empty());
  EXPECT_NE(a.notes[0].find("ENDED WITHOUT RESULTS"), std::string::npos);
  EXPECT_EQ(a.runs, 1);
}

}  // namespace
}  // namespace lumbor::design
