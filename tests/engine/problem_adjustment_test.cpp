// The changes a design search makes to a problem's parsed records: strengths
// divided, the tip moved with the grid and the last wall section, the deepest
// layer carried on below a deeper tip, and the refusals of a tip moved too far.
#include "engine/problem_adjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

}  // namespace
}  // namespace lumbor::engine
