// The summary of a batch: its rows from a run's record, and its CSV form.
#include <gtest/gtest.h>

#include <string>

#include "host/batch_summary.h"

namespace lumbor::host {
namespace {

std::string text(const SummaryCell& cell) {
  if (const std::string* s = std::get_if<std::string>(&cell)) return *s;
  return "<not a text>";
}
double real(const SummaryCell& cell) {
  if (const double* v = std::get_if<double>(&cell)) return *v;
  ADD_FAILURE() << "not a real";
  return 0.0;
}
bool empty(const SummaryCell& cell) { return std::holds_alternative<std::monostate>(cell); }

// Where a column stands, by its name.
std::size_t at(std::string_view name) {
  for (std::size_t i = 0; i < kSummaryColumns.size(); ++i) {
    if (kSummaryColumns[i] == name) return i;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// A solved problem on three stations 2 in apart (English) or 0.5 m apart (SI).
engine::ProblemRecord solved_problem(int number, int IUNIT) {
  engine::ProblemRecord p;
  p.number = number;
  p.IUNIT = IUNIT;
  p.title = "SHEET PILE, \"PZ 27\"" + std::string(50, ' ');
  p.solved = true;
  p.outcome = common::Outcome::Closed;
  const double h = IUNIT == 2 ? 0.5 : 24.0;
  p.N = 2;
  p.h = h;
  //                 X       w     slope  M        V     F    EI   soil
  p.stations = {{0.0, 0.10, 0.0, 0.0, 10.0, 0.0, 1.0, 0.0},
                {h, -0.30, 0.0, 500.0, -40.0, 0.0, 1.0, 0.0},
                {2 * h, 0.20, 0.0, -900.0, 30.0, 0.0, 1.0, 0.0}};
  return p;
}

TEST(BatchSummary, ARowPerProblemWithItsLargestValuesAndTheirDepths) {
  engine::RunOutcome outcome;
  outcome.end = engine::RunEnd::Finished;
  outcome.record.problems = {solved_problem(1, 1), solved_problem(2, 2)};
  common::TieBack upper, lower;
  upper.XTB = 5.0;
  upper.Fa = 41250.5;
  lower.XTB = 12.5;
  lower.Fa = 1.0 / 3.0;
  outcome.record.problems[0].tie_backs = {upper, lower};

  const std::vector<SummaryRow> rows = summary_rows(outcome, "walls/quay.dat");
  ASSERT_EQ(rows.size(), 2u);
  const SummaryRow& english = rows[0];
  EXPECT_EQ(text(english[at("file")]), "walls/quay.dat");
  EXPECT_EQ(std::get<long long>(english[at("problem")]), 1);
  EXPECT_EQ(text(english[at("kind")]), "single");
  EXPECT_EQ(text(english[at("title")]), "SHEET PILE, \"PZ 27\"");
  EXPECT_EQ(text(english[at("run_end")]), "finished");
  EXPECT_EQ(text(english[at("outcome")]), "closed");
  EXPECT_TRUE(empty(english[at("message")]));
  EXPECT_EQ(text(english[at("units")]), "English");
  // The signed values of largest magnitude; depths from inches to feet.
  EXPECT_EQ(real(english[at("max_deflection [in|m]")]), -0.30);
  EXPECT_EQ(real(english[at("max_deflection_depth [ft|m]")]), 2.0);
  EXPECT_EQ(real(english[at("max_moment [lb-in|kN-m]")]), -900.0);
  EXPECT_EQ(real(english[at("max_moment_depth [ft|m]")]), 4.0);
  EXPECT_EQ(real(english[at("max_shear [lb|kN]")]), -40.0);
  EXPECT_EQ(real(english[at("max_shear_depth [ft|m]")]), 2.0);
  EXPECT_EQ(text(english[at("tie_back_depths [ft|m]")]), "5;12.5");
  EXPECT_EQ(text(english[at("tie_back_forces [lb|kN]")]), "41250.5;0.3333333333333333");

  const SummaryRow& si = rows[1];
  EXPECT_EQ(text(si[at("units")]), "SI");
  EXPECT_EQ(real(si[at("max_moment_depth [ft|m]")]), 1.0);
  EXPECT_TRUE(empty(si[at("tie_back_forces [lb|kN]")]));

  EXPECT_EQ(summary_csv_line(english),
            "walls/quay.dat,1,single,\"SHEET PILE, \"\"PZ 27\"\"\",finished,closed,,English,"
            "-0.3,2,-900,4,-40,2,5;12.5,41250.5;0.3333333333333333\n");
  EXPECT_EQ(summary_csv_header().substr(0, 40), "file,problem,kind,title,run_end,outcome,");
}

TEST(BatchSummary, EndsOtherThanFinishedTellTheirMessageInTheirRow) {
  struct Case {
    const char* name;
    engine::RunEnd end;
    std::string text;                             // the outcome's
    std::vector<engine::ResultMessage> messages;  // of the second problem
    std::size_t rows;                             // 0: the run began no problem
    std::string run_end, message;                 // of the last row
  };
  using Kind = engine::ResultMessage::Kind;
  const Case cases[] = {
      {"InputError",
       engine::RunEnd::InputError,
       "ERROR -- INVALID REAL 'X' AT LINE 3",
       {{Kind::Warning, "WATER ABOVE"}, {Kind::Error, "ERROR -- INVALID REAL 'X' AT LINE 3"}},
       2,
       "input_error",
       "ERROR -- INVALID REAL 'X' AT LINE 3"},
      {"Stop", engine::RunEnd::Stopped, "2", {{Kind::Stop, "STOP 2"}}, 2, "stopped", "STOP 2"},
      {"WriteFailed",
       engine::RunEnd::WriteFailed,
       "the report file could not be written completely",
       {},
       2,
       "write_failed",
       "the report file could not be written completely"},
      {"Unexpected",
       engine::RunEnd::Unexpected,
       "std::bad_alloc",
       {},
       0,
       "unexpected",
       "std::bad_alloc"},
  };
  for (const Case& c : cases) {
    engine::RunOutcome outcome;
    outcome.end = c.end;
    outcome.text = c.text;
    if (c.rows > 0) {
      outcome.record.problems = {solved_problem(1, 1), engine::ProblemRecord{}};
      outcome.record.problems[1].number = 2;
      outcome.record.problems[1].messages = c.messages;
    }
    const std::vector<SummaryRow> rows = summary_rows(outcome, "job.dat");
    ASSERT_EQ(rows.size(), std::max<std::size_t>(c.rows, 1)) << c.name;
    const SummaryRow& last = rows.back();
    EXPECT_EQ(text(last[at("file")]), "job.dat") << c.name;
    EXPECT_EQ(text(last[at("run_end")]), c.run_end) << c.name;
    EXPECT_EQ(text(last[at("message")]), c.message) << c.name;
    EXPECT_TRUE(empty(last[at("max_deflection [in|m]")])) << c.name;
    if (c.rows > 0) {
      // The first problem was solved; what ended the run is not its message.
      EXPECT_TRUE(empty(rows[0][at("message")])) << c.name;
      EXPECT_EQ(real(rows[0][at("max_moment [lb-in|kN-m]")]), -900.0) << c.name;
    } else {
      EXPECT_TRUE(empty(last[at("problem")])) << c.name;
    }
  }
}

}  // namespace
}  // namespace lumbor::host
