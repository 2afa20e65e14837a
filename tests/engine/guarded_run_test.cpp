/*
 * Checks that the guarded entry turns every way a run can end into a `RunOutcome` of end kind,
 * exit code and console text. `FailingRun` runs the normal problem pass and then an injected
 * action, so each `FailureCase` can throw something different after the report has been started.
 * `execute_guarded` is tested on such a run, and `run_guarded` is tested directly for the instant
 * shown in the report heading and for a directory without a run-control file.
 */
#include "engine/guarded_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "engine/run_fixture.h"
#include "lumbor/lumbor.h"

namespace lumbor::engine {
namespace {

// Six file names follow the first line; the seventh line names the earth-pressure file, which the
// run needs before it can start.
const char* kNames = "V\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
// A short problem whose echo is enough to put PROGRAM CONTROL PARAMETERS in the report before the
// injected action runs.
const char* kWall = "T\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10 0.001 0 12 120 5 0 0\n0\n";

// A run whose problem ends with what `after_problem` does.
class FailingRun : public Run {
 public:
  FailingRun(const std::filesystem::path& directory, std::ostream& console,
             std::function<void()> after_problem)
      : Run(directory, console, AnalysisInstant::fixed(0)),
        after_problem_(std::move(after_problem)) {}

 protected:
  // The action runs only after the whole base pass, so the report already holds the echo, and
  // anything it throws leaves the `Run` for `execute_guarded` to catch.
  void problem_pass() override {
    Run::problem_pass();
    after_problem_();
  }

 private:
  std::function<void()> after_problem_;
};

struct FailureCase {
  const char* name;
  std::function<void()> after_problem;
  RunEnd end;
  int code;
  std::string console;
};

class GuardedRun : public testing::TestWithParam<FailureCase> {};

// Nothing escapes the guarded entry: what the run does not expect ends it with
// its own outcome and a line on the console; what the run expects keeps its own.
TEST_P(GuardedRun, EndsWithTheOutcomeOfWhatHappened) {
  const FailureCase& c = GetParam();
  testing_support::RunDirectory dir;
  dir.write("NAMES.dat", kNames);
  dir.write("job.dat", kWall);
  std::ostringstream console;
  RunOutcome outcome;
  {
    // The run is destroyed at the end of this block, before job.out is read below.
    FailingRun run(dir.path(), console, c.after_problem);
    outcome = execute_guarded(run, console);
  }
  EXPECT_EQ(outcome.end, c.end);
  EXPECT_EQ(outcome.code, c.code);
  EXPECT_EQ(console.str(), c.console);
  // The report keeps what was written before the failure.
  EXPECT_NE(dir.read("job.out").find("PROGRAM CONTROL PARAMETERS"), std::string::npos);
}

// Exceptions with a message put their `what()` text on the console; a thrown int gives the line
// without text; `common::Stop` prints STOP and its text and ends as Stopped; only the case that
// throws nothing returns `LUMBOR_RUN_ENDED`.
INSTANTIATE_TEST_SUITE_P(
    Failures, GuardedRun,
    testing::Values(
        FailureCase{"StandardException", [] { throw std::runtime_error("disk on fire"); },
                    RunEnd::Unexpected, LUMBOR_NOT_RUN,
                    " lumbor: the run ended unexpectedly: disk on fire\n"},
        FailureCase{
            "MemoryExhausted", [] { throw std::bad_alloc(); }, RunEnd::Unexpected, LUMBOR_NOT_RUN,
            " lumbor: the run ended unexpectedly: " + std::string(std::bad_alloc().what()) + "\n"},
        FailureCase{"AnythingElseThrown", [] { throw 42; }, RunEnd::Unexpected, LUMBOR_NOT_RUN,
                    " lumbor: the run ended unexpectedly\n"},
        FailureCase{"StopKeepsItsOwnOutcome", [] { throw common::Stop{"4"}; }, RunEnd::Stopped,
                    LUMBOR_NOT_RUN, "STOP 4\n"},
        FailureCase{"NothingWrong", [] {}, RunEnd::Finished, LUMBOR_RUN_ENDED, ""}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(GuardedEntry, ShowsTheInstantItIsHandedAndRunsTheNamesInItsDirectory) {
  testing_support::RunDirectory dir;
  dir.write("NAMES.dat", kNames);
  dir.write("job.dat", kWall);
  std::ostringstream console;
  // 951782400 s after 1970 is 2000-02-29 00:00:00 UTC.
  const RunOutcome outcome = run_guarded(dir.path(), console, AnalysisInstant::fixed(951782400));
  EXPECT_EQ(outcome.end, RunEnd::Finished);
  EXPECT_EQ(outcome.code, LUMBOR_RUN_ENDED);
  EXPECT_NE(
      dir.read("job.out").find("\n               Date:  February 29, 2000     Time:  00:00:00\n"),
      std::string::npos)
      << dir.read("job.out");
}

// No NAMES.dat is written here, so the run cannot open its run-control file.
TEST(GuardedEntry, NoRunControlFileIsARunNotStarted) {
  testing_support::RunDirectory dir;
  std::ostringstream console;
  const RunOutcome outcome = run_guarded(dir.path(), console, AnalysisInstant::fixed(0));
  EXPECT_EQ(outcome.end, RunEnd::NotStarted);
  EXPECT_EQ(outcome.code, LUMBOR_NOT_RUN);
  EXPECT_EQ(console.str(), " lumbor: cannot open the run-control file NAMES.dat\n");
}

}  // namespace
}  // namespace lumbor::engine
