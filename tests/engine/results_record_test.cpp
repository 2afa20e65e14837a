// The results record: largest values of a column, and stage envelopes worked
// out on small tables whose answers are read off by eye.
#include "engine/results_record.h"

#include <gtest/gtest.h>

namespace lumbor::engine {
namespace {

// Builds a solved stage in which station s lies at depth s*h and takes w, M and V from the vectors
// by index. The loop runs over the size of w, so M and V must be at least that long.
ProblemRecord stage(int number, std::vector<double> w, std::vector<double> M,
                    std::vector<double> V, double h = 12.0) {
  ProblemRecord p;
  p.number = number;
  p.kind = ProblemKind::Stage;
  p.solved = true;
  p.h = h;
  for (std::size_t s = 0; s < w.size(); ++s) {
    common::StationResult r;
    r.X = static_cast<double>(s) * h;
    r.w = w[s];
    r.M = M[s];
    r.V = V[s];
    p.stations.push_back(r);
  }
  return p;
}

// Largest is chosen by magnitude: -0.3 beats 0.2 and 0.1. It is reported with its station, 1, and
// that station's depth, 1*12 = 12.
TEST(LargestTest, TakesTheValueOfLargestMagnitudeWithItsStation) {
  const ProblemRecord p = stage(1, {0.1, -0.3, 0.2}, {5, -5, 4}, {0, 0, 0});
  const auto w = largest(p.stations, &common::StationResult::w);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->value, -0.3);
  EXPECT_EQ(w->station, 1);
  EXPECT_EQ(w->X, 12.0);
  // Equal magnitudes: the upper station.
  EXPECT_EQ(largest(p.stations, &common::StationResult::M)->station, 0);
  // With no stations there is no largest value.
  EXPECT_FALSE(largest({}, &common::StationResult::w).has_value());
}

// Three stages on one grid of three stations. For each station, the envelope keeps the largest and
// smallest value of each column over the stages, together with the stage that gave it.
TEST(StageEnvelopesTest, ExtremesOverTheStagesWithTheStageOfEach) {
  RunRecord run;
  run.problems.push_back(stage(1, {1, -2, 0}, {10, 0, -5}, {3, 3, 3}));
  run.problems.push_back(stage(2, {2, -1, 0}, {-10, 4, -6}, {1, 5, 2}));
  run.problems.push_back(stage(3, {0, -3, 1}, {0, 1, 2}, {2, 2, 9}));
  const auto env = stage_envelopes(run);
  ASSERT_TRUE(env.has_value());
  EXPECT_EQ(env->stages, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(env->rows.size(), 3u);
  struct Expected {
    double w_max, w_min, M_max, M_min, V_max, V_min;
    int w_max_stage, w_min_stage, M_max_stage, M_min_stage, V_max_stage, V_min_stage;
  };
  // Station 0 as a worked case: w over stages 1 to 3 is 1, 2, 0, giving max 2 from stage 2 and min
  // 0 from stage 3. M is 10, -10, 0, giving max from stage 1 and min from stage 2. V is 3, 1, 2,
  // giving max from stage 1 and min from stage 2.
  const Expected expected[] = {
      {2, 0, 10, -10, 3, 1, 2, 3, 1, 2, 1, 2},
      {-1, -3, 4, 0, 5, 2, 2, 3, 2, 1, 2, 3},
      {1, 0, 2, -6, 9, 2, 3, 1, 3, 2, 3, 2},
  };
  for (std::size_t s = 0; s < 3; ++s) {
    const EnvelopeRow& r = env->rows[s];
    const Expected& e = expected[s];
    EXPECT_EQ(r.station, static_cast<int>(s));
    EXPECT_EQ(r.X, 12.0 * static_cast<double>(s));
    EXPECT_EQ(r.w.max, e.w_max) << s;
    EXPECT_EQ(r.w.min, e.w_min) << s;
    EXPECT_EQ(r.M.max, e.M_max) << s;
    EXPECT_EQ(r.M.min, e.M_min) << s;
    EXPECT_EQ(r.V.max, e.V_max) << s;
    EXPECT_EQ(r.V.min, e.V_min) << s;
    EXPECT_EQ(r.w.max_stage, e.w_max_stage) << s;
    EXPECT_EQ(r.w.min_stage, e.w_min_stage) << s;
    EXPECT_EQ(r.M.max_stage, e.M_max_stage) << s;
    EXPECT_EQ(r.M.min_stage, e.M_min_stage) << s;
    EXPECT_EQ(r.V.max_stage, e.V_max_stage) << s;
    EXPECT_EQ(r.V.min_stage, e.V_min_stage) << s;
  }
}

TEST(StageEnvelopesTest, StagesWithoutSolutionOrOnAnotherGridStayOut) {
  RunRecord run;
  ProblemRecord failed = stage(1, {}, {}, {});
  // Stage 1 fails and has no stations, so it is dropped without being listed in left_out.
  failed.outcome = common::Outcome::DeflectionLimit;
  run.problems.push_back(failed);
  run.problems.push_back(stage(2, {1, 1}, {1, 1}, {1, 1}));
  run.problems.push_back(stage(3, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}));  // one station more
  run.problems.push_back(stage(4, {5, 5}, {5, 5}, {5, 5}, 6.0));      // another increment
  run.problems.push_back(stage(5, {2, 0}, {2, 0}, {2, 0}));
  const auto env = stage_envelopes(run);
  ASSERT_TRUE(env.has_value());
  // Only stages 2 and 5 share two stations at 12 apart. Stage 3 has a third station and stage 4 a
  // spacing of 6, so both are reported in left_out. At station 0, w is 1 and 2, so max 2 comes
  // from stage 5. At station 1, w is 1 and 0, so min 0 comes from stage 5.
  EXPECT_EQ(env->stages, (std::vector<int>{2, 5}));
  EXPECT_EQ(env->left_out, (std::vector<int>{3, 4}));
  EXPECT_EQ(env->rows[0].w.max, 2);
  EXPECT_EQ(env->rows[0].w.max_stage, 5);
  EXPECT_EQ(env->rows[1].w.min, 0);
  EXPECT_EQ(env->rows[1].w.min_stage, 5);
}

// Envelopes exist only for staged runs; a run made of a single problem and a long-term problem
// gives none.
TEST(StageEnvelopesTest, NoneForARunThatIsNotStaged) {
  RunRecord run;
  ProblemRecord single = stage(1, {1}, {1}, {1});
  single.kind = ProblemKind::Single;
  ProblemRecord long_term = stage(2, {2}, {2}, {2});
  long_term.kind = ProblemKind::LongTerm;
  run.problems = {single, long_term};
  EXPECT_FALSE(stage_envelopes(run).has_value());
}

}  // namespace
}  // namespace lumbor::engine
