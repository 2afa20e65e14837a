/*
 * Checks problem_end, which turns the end code KEND read after a problem and the stage count
 * NSTAGE into what the run does next. One parameterised test runs a table of cases, and each case
 * is labelled by its name so that a failure reports which one broke.
 */
#include "engine/problem_end.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbor::engine {
namespace {

struct EndCase {
  const char* name;
  int KEND;
  int NSTAGE;
  ProblemEnd expected;
};

class EndOfProblemRecord : public testing::TestWithParam<EndCase> {};

TEST_P(EndOfProblemRecord, TellsWhatFollows) {
  EXPECT_EQ(problem_end(GetParam().KEND, GetParam().NSTAGE), GetParam().expected);
}

// The cases set the rule. Zero always ends the run, even part way through a staged run. A KEND
// equal to a nonzero NSTAGE ends the run as its last stage. Nine with no stages brings the
// long-term problem, but nine with NSTAGE 9 ends the run. Any other value, negative included,
// brings another problem or stage.
INSTANTIATE_TEST_SUITE_P(
    Codes, EndOfProblemRecord,
    testing::Values(EndCase{"ZeroEndsTheRun", 0, 0, ProblemEnd::RunEnds},
                    EndCase{"ZeroEndsAStagedRunEarly", 0, 3, ProblemEnd::RunEnds},
                    EndCase{"StageCountEndsTheLastStage", 3, 3, ProblemEnd::RunEnds},
                    EndCase{"NineBringsTheLongTermProblem", 9, 0, ProblemEnd::LongTermFollows},
                    EndCase{"NineAfterNineStagesIsTheLastStage", 9, 9, ProblemEnd::RunEnds},
                    EndCase{"AnotherValueBringsTheNextStage", 2, 3, ProblemEnd::NextStage},
                    EndCase{"OneWithoutStagesBringsAnotherProblem", 1, 0, ProblemEnd::NextStage},
                    EndCase{"NegativeBringsAnotherProblem", -1, 0, ProblemEnd::NextStage}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace lumbor::engine
