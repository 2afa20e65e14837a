// The changes a design search makes to a problem's parsed records: strengths
// divided, the tip moved with the grid and the last wall section, the deepest
// layer carried on below a deeper tip, and the refusals of a tip moved too far.
#include "engine/problem_adjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/memory_run.h"

namespace lumbor::engine {
namespace {

common::SoilLayer layer(int type, double bottom, common::SoilValues top, common::SoilValues bot) {
  common::SoilLayer l;
  l.LTYPE = type;
  l.XLAY = bottom;
  l.top = top;
  l.bottom = bot;
  return l;
}

TEST(ProblemAdjustment, StrengthsDividedAndTheRestKept) {
  common::Soil soil;
  // Sand (phi 32), soft clay (c 5 rising to 7), rock (qu 2000), each with its
  // other values set to tell that they are kept.
  soil.layers = {
      layer(4, 216.0, {0.0694, 0, 32.0, 0, 90.0, 0.4}, {0.0694, 0, 36.0, 0, 90.0, 0}),
      layer(1, 600.0, {0.0637, 5.0, 0, 0.01, 0, 0}, {0.0637, 7.0, 0, 0.01, 0, 0}),
      layer(6, 900.0, {0.08, 2000.0, 0, 0.0005, 1e5, 50}, {0.08, 2000.0, 0, 0.0005, 1e5, 50})};
  common::Stations st;
  st.N = 80;
  st.h = 6.0;
  st.length = 480.0;
  ProblemAdjustment a;
  a.strength_divisor = 2.0;
  common::Soil reduced = soil;
  EXPECT_TRUE(adjust_soil(reduced, st, a));
  const double rad = static_cast<double>(57.2958f);
  const auto tan_deg = [&](double deg) { return std::tan(deg / rad); };
  EXPECT_NEAR(tan_deg(reduced.layers[0].top.phi), tan_deg(32.0) / 2.0, 1e-12);
  EXPECT_NEAR(tan_deg(reduced.layers[0].bottom.phi), tan_deg(36.0) / 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(reduced.layers[1].top.strength, 2.5);
  EXPECT_DOUBLE_EQ(reduced.layers[1].bottom.strength, 3.5);
  EXPECT_DOUBLE_EQ(reduced.layers[2].top.strength, 1000.0);
  // Unit weights, strain factors, moduli, the optional coefficient and the
  // weak-rock parameter are no strengths.
  for (std::size_t i = 0; i < soil.layers.size(); ++i) {
    for (auto [r, g] : {std::pair{&reduced.layers[i].top, &soil.layers[i].top},
                        std::pair{&reduced.layers[i].bottom, &soil.layers[i].bottom}}) {
      EXPECT_EQ(r->gamma, g->gamma);
      EXPECT_EQ(r->E50, g->E50);
      EXPECT_EQ(r->KPY, g->KPY);
      EXPECT_EQ(r->sixth, g->sixth);
    }
    EXPECT_EQ(reduced.layers[i].XLAY, soil.layers[i].XLAY);
  }
  // A divisor of 1 leaves the soil as read.
  common::Soil same = soil;
  EXPECT_FALSE(adjust_soil(same, st, ProblemAdjustment{}));
  EXPECT_EQ(same, soil);
}

TEST(ProblemAdjustment, DeeperTipCarriesTheDeepestLayerOnAtItsGradient) {
  common::Soil soil;
  // Clay from 0 at c = 30 to 15 m at c = 60: 2 per metre.
  soil.layers = {layer(1, 15.0, {17, 30, 0, 0.01, 0, 0}, {17, 60, 0, 0.01, 0, 0})};
  common::Stations st;
  st.h = 0.25;
  st.N = 80;  // a 20 m wall after the move
  st.length = 20.0;
  ProblemAdjustment a;
  a.tip_increments = 20;
  EXPECT_FALSE(adjust_soil(soil, st, a));
  EXPECT_DOUBLE_EQ(soil.layers[0].XLAY, 20.5);  // two increments below the tip
  EXPECT_DOUBLE_EQ(soil.layers[0].bottom.strength, 30.0 + 2.0 * 20.5);
  EXPECT_DOUBLE_EQ(soil.layers[0].bottom.gamma, 17.0);
}

TEST(ProblemAdjustment, TipMovedWithTheGridAndTheLastSection) {
  common::Control c;
  c.IUNIT = 1;
  c.NINC = 60;
  c.HINC = 6.0;
  c.HWALL = 360.0;
  common::Wall wall;
  wall.sections = {{0.0, 10.0, 1}, {10.0, 30.0, 2}};
  ProblemAdjustment a;
  a.tip_increments = -8;
  move_tip_of_grid(c, a);
  move_tip_of_wall(wall, c, a);
  EXPECT_EQ(c.NINC, 52);
  EXPECT_DOUBLE_EQ(c.HWALL, 312.0);
  EXPECT_DOUBLE_EQ(wall.sections[1].XBOT, 26.0);  // feet
  EXPECT_DOUBLE_EQ(wall.sections[0].XBOT, 10.0);
}

TEST(ProblemAdjustment, TipMovedTooFarIsRefused) {
  const struct {
    const char* name;
    int NINC, move;
    const char* message;
  } cases[] = {
      {"no increment left", 10, -10,
       "ERROR -- THE MOVED TIP LEAVES 0 INCREMENTS, OUTSIDE 1 TO 5000"},
      {"beyond the most increments", 4990, 11,
       "ERROR -- THE MOVED TIP LEAVES 5001 INCREMENTS, OUTSIDE 1 TO 5000"},
  };
  for (const auto& k : cases) {
    common::Control c;
    c.NINC = k.NINC;
    c.HINC = 1.0;
    ProblemAdjustment a;
    a.tip_increments = k.move;
    try {
      move_tip_of_grid(c, a);
      ADD_FAILURE() << k.name;
    } catch (const common::InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(k.message, 0), 0u) << k.name << ": " << e.what();
    }
  }
  common::Control c;
  c.IUNIT = 2;
  c.HINC = 0.5;
  common::Wall wall;
  wall.sections = {{0.0, 6.0, 1}, {6.0, 12.0, 2}};
  ProblemAdjustment a;
  a.tip_increments = -12;  // 6 m up: onto the top of the last section
  EXPECT_THROW(move_tip_of_wall(wall, c, a), common::InputError);
}

TEST(ProblemAdjustment, RunOfTheMovedTipHasTheMovedGrid) {
  const std::string input =
      "CANTILEVER\n1 0 1 1 0 2 2 0 0 0 0 0\n60 6.0 50.0 0.001 180.0 12.0 360.0 100 0 0\n"
      "0.0 30.0 1\n1 1 6 0\n'PZ 27'\n0 0 18.0 12.0 0 0 0.375 0.375\n"
      "0 0 0 184.2 0 0 0 0 29.0E6 0 0 0\n0 0 0.0 0 0\n'PZ27'\n0 0\n0\n0\n"
      "180.0 12.0 12.0 5000.0 5000.0 1.0 0 0.0 0.0\n0 0 0 0 0 0\n0\n1 1 0\n4 372.0\n"
      "0.0694 0 32.0 0 90.0 0\n0.0694 0 32.0 0 90.0 0\n0\n";
  ProblemAdjustment a;
  a.tip_increments = 10;  // 35 ft: below the 31 ft the layer reaches
  std::vector<ProblemFacts> facts;
  MemoryRunRequest r;
  r.input = input;
  r.adjustment = &a;
  r.facts = &facts;
  const MemoryRunResult out = run_in_memory(r);
  ASSERT_EQ(out.outcome.end, RunEnd::Finished) << out.outcome.text;
  ASSERT_EQ(out.outcome.record.problems.size(), 1u);
  EXPECT_EQ(out.outcome.record.problems[0].N, 70);
  EXPECT_EQ(out.outcome.record.problems[0].stations.size(), 71u);
  ASSERT_EQ(facts.size(), 1u);
  EXPECT_EQ(facts[0].control.NINC, 70);
  EXPECT_DOUBLE_EQ(facts[0].wall.sections[0].XBOT, 35.0);
}

// The loads table of a wall shortened to station 40, against the table an
// engineer would write by hand for the shorter wall.
TEST(ProblemAdjustment, LoadRowsCutAtAMovedUpTip) {
  using Row = common::LoadRow;  // KONT, IFROM, ITO, Q, T, P
  const struct {
    const char* name;
    std::vector<Row> given, cut;
  } cases[] = {
      {"rows within the wall are kept",
       {{1, 0, 40, 5, 0, 0}, {1, 10, 10, 7, 0, 0}},
       {{1, 0, 40, 5, 0, 0}, {1, 10, 10, 7, 0, 0}}},
      {"a row crossing the tip ends there; one below it goes",
       {{1, 20, 60, 5, 0, 1}, {1, 50, 50, 9, 0, 0}, {1, 40, 48, 3, 0, 0}},
       {{1, 20, 40, 5, 0, 1}}},
      // 0 at station 0 to 300 at station 30, held to station 60: at 40 the
      // chain still carries 300.
      {"a chain crossing the tip ends there with its value at the tip",
       {{2, 0, 0, 0, 0, 0}, {2, 0, 30, 300, 0, 0}, {1, 0, 60, 300, 0, 0}},
       {{2, 0, 0, 0, 0, 0}, {2, 0, 30, 300, 0, 0}, {1, 0, 40, 300, 0, 0}}},
      // 100 at station 20 falling to 0 at station 60: 50 at station 40.
      {"a sloping segment is interpolated at the tip",
       {{2, 20, 20, 100, 10, -4}, {1, 0, 60, 0, 0, 4}},
       {{2, 20, 20, 100, 10, -4}, {1, 0, 40, 50, 5, 0}}},
      {"a chain whose next segment starts at the tip ends where it reached",
       {{2, 0, 0, 1, 0, 0},
        {2, 0, 40, 2, 0, 0},
        {2, 0, 50, 3, 0, 0},
        {1, 0, 60, 4, 0, 0},
        {1, 5, 5, 6, 0, 0}},
       {{2, 0, 0, 1, 0, 0}, {1, 0, 40, 2, 0, 0}, {1, 5, 5, 6, 0, 0}}},
      {"a chain begun at or below the tip goes whole",
       {{2, 40, 40, 1, 0, 0}, {2, 0, 50, 2, 0, 0}, {1, 0, 60, 3, 0, 0}, {1, 5, 5, 6, 0, 0}},
       {{1, 5, 5, 6, 0, 0}}},
      {"the rest of a chain cut at the tip goes",
       {{2, 30, 30, 1, 0, 0},
        {2, 0, 50, 1, 0, 0},
        {2, 0, 55, 1, 0, 0},
        {1, 0, 60, 1, 0, 0},
        {1, 2, 3, 6, 0, 0}},
       {{2, 30, 30, 1, 0, 0}, {1, 0, 40, 1, 0, 0}, {1, 2, 3, 6, 0, 0}}},
      {"a row with a wrong continuation code is left for its message",
       {{3, 50, 60, 1, 0, 0}, {1, 0, 0, 1, 0, 0}},
       {{3, 50, 60, 1, 0, 0}, {1, 0, 0, 1, 0, 0}}},
  };
  for (const auto& c : cases) {
    std::vector<ReadRow<Row>> given;
    for (const Row& r : c.given) given.push_back({r, static_cast<int>(given.size()) + 10});
    std::vector<Row> got;
    for (const ReadRow<Row>& r : cut_load_rows(given, 40)) got.push_back(r.row);
    EXPECT_EQ(got, c.cut) << c.name;
  }
}

TEST(ProblemAdjustment, RestraintsBelowAMovedUpTipAreRefused) {
  using Row = common::RestraintRow;  // IFROM, ITO, KONT, S, R
  // A restraint crossing the tip is cut like a load.
  const std::vector<ReadRow<Row>> crossing = {{{30, 50, 1, 100, 0}, 20}};
  const auto cut = cut_restraint_rows(crossing, 40);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].row, (Row{30, 40, 1, 100, 0}));
  // One below it would be lost with the length cut off.
  const std::vector<ReadRow<Row>> below = {{{10, 10, 1, 100, 0}, 20}, {{45, 45, 1, 100, 0}, 21}};
  try {
    cut_restraint_rows(below, 40);
    ADD_FAILURE() << "a restraint below the tip was kept";
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "ERROR -- RESTRAINT ROW 2 ACTS BELOW THE MOVED TIP AT STATION 40: THE SHORTER WALL "
              "WOULD LOSE IT AT LINE 21");
  }
}

TEST(ProblemAdjustment, SpecifiedPressureCutAtAMovedUpTip) {
  common::PressureProfile profile;
  const auto record = [](double depth, double pressure) {
    common::PressureRecord r;
    r.depth = depth;
    r.net_without_surcharge = pressure;
    r.net = pressure * 0.2;
    return r;
  };
  profile.records = {record(0.0, 0.0), record(7.0, 100.0), record(12.0, 50.0)};
  common::PressureProfile same = profile;
  cut_pressure_profile(same, 12.0);
  EXPECT_EQ(same, profile);
  // At 11 m the pressure has fallen from 100 at 7 m by 4/5 of 50.
  cut_pressure_profile(profile, 11.0);
  ASSERT_EQ(profile.records.size(), 3u);
  EXPECT_DOUBLE_EQ(profile.records[2].depth, 11.0);
  EXPECT_DOUBLE_EQ(profile.records[2].net_without_surcharge, 60.0);
  EXPECT_DOUBLE_EQ(profile.records[2].net, 12.0);
  // A record at the tip ends the profile there.
  cut_pressure_profile(profile, 7.0);
  ASSERT_EQ(profile.records.size(), 2u);
  EXPECT_DOUBLE_EQ(profile.records[1].net_without_surcharge, 100.0);
}

std::string example_text(const std::string& name) {
  std::ifstream in(std::filesystem::path(LUMBOR_SOURCE_DIR) / "examples" / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ProblemAdjustment, TieBackBelowAMovedUpTipIsRefused) {
  // The tied wall of the examples with its tie back moved to 11.9 m: a wall
  // of 11.8 m cannot carry it.
  std::string input = example_text("tied-soldier-pile-soft-clay.dat");
  const std::string tie_back = "1.5 0.0005 2.0E8";
  ASSERT_NE(input.find(tie_back), std::string::npos);
  input.replace(input.find(tie_back), 3, "11.9");
  MemoryRunRequest r;
  r.input = input;
  const ProblemAdjustment unchanged;
  r.adjustment = &unchanged;
  EXPECT_EQ(run_in_memory(r).outcome.end, RunEnd::Finished);
  ProblemAdjustment shorter;
  shorter.tip_increments = -1;
  r.adjustment = &shorter;
  const MemoryRunResult out = run_in_memory(r);
  EXPECT_EQ(out.outcome.end, RunEnd::InputError);
  EXPECT_NE(
      out.outcome.text.find("TIE BACK 1 AT STATION 60 LIES BELOW THE MOVED TIP AT STATION 59"),
      std::string::npos)
      << out.outcome.text;
}

}  // namespace
}  // namespace lumbor::engine
