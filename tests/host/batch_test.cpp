// `lumbor batch`: the summary rows from a run's record and their CSV form;
// the command over a directory and over files, its exit code, and the inputs
// it refuses.
#include "host/batch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/batch_summary.h"
#include "host/host.h"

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

// A solved problem on three stations 2 in apart (English) or 0.5 m apart (SI),
// for a wall width of 30 in or 2 m.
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
  p.WSTRIP = IUNIT == 2 ? 2.0 : 30.0;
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
  common::TieBackResult upper, lower;
  upper.depth = 5.0;
  upper.Fa = 41250.5;
  lower.depth = 12.5;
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
  // As a person reads them: -900 lb-in on 30 in of wall is -0.03 kip-ft per ft,
  // -40 lb is -0.016 kip per ft; the tie backs in kips (a third of a pound
  // keeps two significant digits) with no horizontal force.
  EXPECT_EQ(text(english[at("max_deflection_display [in|mm]")]), "-0.300");
  EXPECT_EQ(text(english[at("max_moment_display [kip-ft/ft|kN·m/m]")]), "-0.03");
  EXPECT_EQ(text(english[at("max_shear_display [kip/ft|kN/m]")]), "-0.02");
  EXPECT_EQ(text(english[at("tie_back_forces_display [kip|kN]")]), "41.3;0.00033");
  EXPECT_EQ(text(english[at("tie_back_horizontal_display [kip/ft|kN/m]")]), "0.00;0.00");

  const SummaryRow& si = rows[1];
  EXPECT_EQ(text(si[at("units")]), "SI");
  EXPECT_EQ(real(si[at("max_moment_depth [ft|m]")]), 1.0);
  EXPECT_TRUE(empty(si[at("tie_back_forces [lb|kN]")]));
  // -0.30 m is -300 mm; -900 kN-m and -40 kN on 2 m of wall, per metre.
  EXPECT_EQ(text(si[at("max_deflection_display [in|mm]")]), "-300.0");
  EXPECT_EQ(text(si[at("max_moment_display [kip-ft/ft|kN·m/m]")]), "-450.0");
  EXPECT_EQ(text(si[at("max_shear_display [kip/ft|kN/m]")]), "-20.0");
  EXPECT_TRUE(empty(si[at("tie_back_forces_display [kip|kN]")]));

  EXPECT_EQ(summary_csv_line(english),
            "walls/quay.dat,1,single,\"SHEET PILE, \"\"PZ 27\"\"\",finished,closed,,English,"
            "-0.3,2,-900,4,-40,2,5;12.5,41250.5;0.3333333333333333,"
            "-0.300,-0.03,-0.02,41.3;0.00033,0.00;0.00\n");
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

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string example(const std::string& stem) {
  return read_file(fs::path(LUMBOR_SOURCE_DIR) / "examples" / (stem + ".dat"));
}

// A copy of `text` with `line` replaced by `by`.
std::string with(std::string text, const std::string& line, const std::string& by) {
  const std::size_t at = text.find(line);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << line;
    return text;
  }
  return text.replace(at, line.size(), by);
}

// A layered wall whose rock has no strength: the curve generation stops.
std::string stopping_input() {
  std::string text = with(example("anchored-sheet-pile-layered"), "1 600.0", "6 600.0");
  text = with(text, "0.0637 5.0 0 0.01 0 0", "0.0637 0 0 0.01 100 0");
  return with(text, "0.0637 7.0 0 0.01 0 0", "0.0637 0 0 0.01 100 0");
}

const char* kMalformed = "BROKEN WALL\n1 0 1 1 0 0 X\n";

// The cantilever example allowed 1 in of deflection: its top moves 4.8 in, so
// the run ends with the deflection limit exceeded and no solution.
std::string unsolved_input() {
  return with(example("cantilever-sheet-pile"), "60 6.0 50.0 0.001", "60 6.0 1.0 0.001");
}

class BatchCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = std::string("lumbor-batch-") + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "walls");
    // Reports show the instant of the run: one fixed instant for every run here.
    ::setenv("SOURCE_DATE_EPOCH", "1709802330", 1);
  }
  void TearDown() override {
    ::unsetenv("SOURCE_DATE_EPOCH");
    fs::remove_all(dir_);
  }

  fs::path input(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  int run(std::vector<std::string> args) {
    std::vector<const char*> argv{"lumbor"};
    for (const auto& a : args) argv.push_back(a.c_str());
    out_.str("");
    err_.str("");
    return run_host(static_cast<int>(argv.size()), argv.data(), out_, err_);
  }
  // The summary file's rows, each split at its commas (no quoted text in them
  // but the titles, which are left out here), keyed by file and problem.
  std::map<std::string, std::map<std::string, std::string>> summary(const fs::path& csv) const {
    std::istringstream lines(read_file(csv));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line + "\n", summary_csv_header());
    std::map<std::string, std::map<std::string, std::string>> rows;
    while (std::getline(lines, line)) {
      // The title is quoted when it holds a comma: take it out first.
      const std::size_t quote = line.find('"');
      if (quote != std::string::npos) line.erase(quote, line.rfind('"') - quote + 1);
      std::vector<std::string> cells;
      std::istringstream split(line);
      for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
      if (line.back() == ',') cells.push_back("");
      EXPECT_EQ(cells.size(), kSummaryColumns.size()) << line;
      std::map<std::string, std::string> row;
      for (std::size_t i = 0; i < cells.size() && i < kSummaryColumns.size(); ++i) {
        row[std::string(kSummaryColumns[i])] = cells[i];
      }
      rows[fs::path(row["file"]).filename().string() + "#" + row["problem"]] = row;
    }
    return rows;
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

// Every bundled example and a malformed input in one directory: the malformed
// one gets its message in its row and on the console, the others run to the
// files that lumbor INPUT writes for them.
TEST_F(BatchCommand, ADirectoryRunsEveryInputAsTheSingleCommandWould) {
  std::vector<std::string> stems;
  for (const auto& entry : fs::directory_iterator(fs::path(LUMBOR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".dat") continue;
    stems.push_back(entry.path().stem().string());
    input("walls/" + stems.back() + ".dat", read_file(entry.path()));
  }
  ASSERT_FALSE(stems.empty());
  input("walls/broken.dat", kMalformed);
  input("walls/notes.txt", "not an input");

  std::map<std::string, std::string> single;
  for (const std::string& stem : stems) {
    ASSERT_EQ(run({(dir_ / "walls" / (stem + ".dat")).string(), "--quiet"}), kExitFinished)
        << err_.str();
    for (const char* ext : {".out", ".plt", ".log"}) {
      const fs::path file = dir_ / "walls" / (stem + ext);
      single[stem + ext] = read_file(file);
      fs::remove(file);
    }
  }

  const fs::path csv = dir_ / "summary.csv";
  EXPECT_EQ(run({"batch", (dir_ / "walls").string(), "-j", "4", "--summary", csv.string()}),
            kExitInputError);
  EXPECT_EQ(err_.str(), "lumbor: " + (dir_ / "walls" / "broken.dat").string() +
                            ": the input has an error: ERROR -- INVALID INTEGER 'X' AT LINE 2\n");
  EXPECT_EQ(out_.str(), std::to_string(stems.size() + 1) +
                            " inputs: " + std::to_string(stems.size()) +
                            " solved, 0 no solution, 1 failed; summary in " + csv.string() +
                            "\n");
  for (const auto& [name, text] : single) {
    EXPECT_TRUE(read_file(dir_ / "walls" / name) == text) << name << " differs from lumbor INPUT's";
  }
  EXPECT_FALSE(fs::exists(dir_ / "walls" / "notes.out"));

  const auto rows = summary(csv);
  const auto broken = rows.find("broken.dat#1");
  ASSERT_NE(broken, rows.end());
  EXPECT_EQ(broken->second.at("run_end"), "input_error");
  EXPECT_EQ(broken->second.at("message"), "ERROR -- INVALID INTEGER 'X' AT LINE 2");
  EXPECT_EQ(broken->second.at("max_moment [lb-in|kN-m]"), "");
  for (const std::string& stem : stems) {
    const auto row = rows.find(stem + ".dat#1");
    ASSERT_NE(row, rows.end()) << stem;
    EXPECT_EQ(row->second.at("run_end"), "finished") << stem;
    EXPECT_EQ(row->second.at("message"), "") << stem;
    EXPECT_NE(row->second.at("max_moment [lb-in|kN-m]"), "") << stem;
  }
  // The rows follow the names of the files.
  std::istringstream lines(read_file(csv));
  std::string line, previous;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    EXPECT_LE(previous, line.substr(0, line.find(','))) << line;
    previous = line.substr(0, line.find(','));
  }
}

// Zero when every input is solved; else the largest exit code of the inputs
// that failed; else 6, an input without a solution.
TEST_F(BatchCommand, ExitCodeIsTheWorstOfTheInputs) {
  const std::string good = example("cantilever-sheet-pile");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> inputs;  // name, text ("" none)
    int code;
    const char* counts;  // the last line on the standard output, before the summary's name
  };
  const Case cases[] = {
      {"AllGood", {{"a.dat", good}, {"b.dat", good}}, kExitFinished,
       "2 inputs: 2 solved, 0 no solution, 0 failed"},
      {"OneMalformed", {{"a.dat", good}, {"b.dat", kMalformed}}, kExitInputError,
       "2 inputs: 1 solved, 0 no solution, 1 failed"},
      {"MalformedAndStopped", {{"a.dat", kMalformed}, {"b.dat", stopping_input()}}, kExitStopped,
       "2 inputs: 0 solved, 0 no solution, 2 failed"},
      {"MissingFile", {{"a.dat", stopping_input()}, {"gone.dat", ""}}, kExitFileError,
       "2 inputs: 0 solved, 0 no solution, 2 failed"},
      {"OneUnsolved", {{"a.dat", good}, {"b.dat", unsolved_input()}}, kExitNoSolution,
       "2 inputs: 1 solved, 1 no solution, 0 failed"},
      {"UnsolvedAndMalformed", {{"a.dat", unsolved_input()}, {"b.dat", kMalformed}},
       kExitInputError, "2 inputs: 0 solved, 1 no solution, 1 failed"},
      {"UnsolvedAndMissingFile", {{"a.dat", unsolved_input()}, {"gone.dat", ""}},
       kExitFileError, "2 inputs: 0 solved, 1 no solution, 1 failed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"batch"};
    for (const auto& [name, text] : c.inputs) {
      if (!text.empty()) input(name, text);
      args.push_back((dir_ / name).string());
    }
    const fs::path csv = dir_ / "s.csv";
    args.insert(args.end(), {"-j", "2", "--summary", csv.string()});
    EXPECT_EQ(run(args), c.code) << c.name << "\n" << err_.str();
    EXPECT_EQ(out_.str(), std::string(c.counts) + "; summary in " + csv.string() + "\n") << c.name;
    const auto rows = summary(csv);
    EXPECT_EQ(rows.size(), c.inputs.size()) << c.name;
    for (const auto& [name, text] : c.inputs) fs::remove(dir_ / name);
  }
}

TEST_F(BatchCommand, InputsThatCannotBeRunSafelyAreRefused) {
  const std::string good = example("cantilever-sheet-pile");
  // The same input twice is run once.
  const fs::path a = input("a.dat", good);
  EXPECT_EQ(run({"batch", a.string(), (dir_ / "." / "a.dat").string()}), kExitFinished);
  EXPECT_NE(err_.str().find("is given more than once; it is run once"), std::string::npos);
  EXPECT_EQ(out_.str(), "1 input: 1 solved, 0 no solution, 0 failed\n");

  // b.out would write its report over itself, b.txt and b.dat theirs over the
  // input b.out; c.dat its files over those of c.txt.
  const fs::path b_out = input("b.out", good);
  const fs::path b_txt = input("b.txt", good);
  const fs::path b_dat = input("b.dat", good);
  const fs::path c_txt = input("c.txt", good);
  const fs::path c_dat = input("c.dat", good);
  EXPECT_EQ(run({"batch", b_out.string(), b_txt.string(), b_dat.string(), c_txt.string(),
                 c_dat.string()}),
            kExitFileError);
  EXPECT_EQ(read_file(b_out), good);
  for (const fs::path& refused : {b_out, b_txt, b_dat}) {
    EXPECT_NE(err_.str().find(refused.string() + ": its results file " + b_out.string() +
                              " is an input data file of the batch\n"),
              std::string::npos)
        << err_.str();
  }
  EXPECT_NE(err_.str().find(c_dat.string() + ": its results file " + (dir_ / "c.out").string() +
                            " is also that of " + c_txt.string() + "\n"),
            std::string::npos)
      << err_.str();
  EXPECT_EQ(out_.str(), "5 inputs: 1 solved, 0 no solution, 4 failed\n");

  // A summary that would overwrite an input runs nothing.
  fs::remove(dir_ / "a.out");
  EXPECT_EQ(run({"batch", a.string(), "--summary", a.string()}), kExitFileError);
  EXPECT_EQ(read_file(a), good);
  EXPECT_FALSE(fs::exists(dir_ / "a.out"));
}

// A directory where the report should go: the input is not run, its other
// files are not written, and the row and the console say so.
TEST_F(BatchCommand, AResultsFileThatCannotBeWrittenFailsItsInput) {
  const fs::path a = input("a.dat", example("cantilever-sheet-pile"));
  fs::create_directories(dir_ / "a.out");
  const fs::path csv = dir_ / "s.csv";
  EXPECT_EQ(run({"batch", a.string(), "--summary", csv.string()}), kExitFileError);
  const std::string message =
      "cannot write the report file " + (dir_ / "a.out").string() + ": it is a directory";
  EXPECT_EQ(err_.str(), "lumbor: " + a.string() + ": " + message + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "a.plt"));
  EXPECT_TRUE(fs::is_directory(dir_ / "a.out"));
  const auto rows = summary(csv);
  ASSERT_EQ(rows.count("a.dat#"), 1u);
  EXPECT_EQ(rows.at("a.dat#").at("run_end"), "not_started");
  EXPECT_EQ(rows.at("a.dat#").at("message"), message);
}

TEST_F(BatchCommand, WrongArgumentsAreRefused) {
  const std::string a = input("a.dat", example("cantilever-sheet-pile")).string();
  fs::create_directories(dir_ / "empty");
  const std::vector<std::string> cases[] = {
      {"batch"},
      {"batch", a, "-j"},
      {"batch", a, "-j", "0"},
      {"batch", a, "-j", "x"},
      {"batch", a, "-j", "2x"},
      {"batch", a, "-j", std::to_string(kMaxBatchWorkers + 1)},
      {"batch", a, "--summary"},
      {"batch", a, "--fast"},
      {"batch", (dir_ / "empty").string()},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(run(args), kExitUsage) << args.back();
    EXPECT_FALSE(err_.str().empty()) << args.back();
    EXPECT_FALSE(fs::exists(dir_ / "a.out")) << args.back();
  }
  EXPECT_EQ(run({"batch", "--help"}), kExitFinished);
  EXPECT_NE(out_.str().find("lumbor batch DIR|FILES"), std::string::npos);
}

}  // namespace
}  // namespace lumbor::host

namespace lumbor::host {
namespace {

// A text that a spreadsheet would take for a formula stays text behind an
// apostrophe inside its quotes; other texts and the numbers are as they were.
TEST(BatchSummary, CellsThatASpreadsheetWouldTakeForFormulasStayText) {
  const struct {
    const char* title;
    const char* cell;
  } cases[] = {
      {"=HYPERLINK(\"http://x\",\"A\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"A\"\")\""},
      {"+1+1", "\"'+1+1\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
      {"\tTAB", "\"'\tTAB\""},
      {"\rCR", "\"'\rCR\""},
      {"QUAY WALL = 2", "QUAY WALL = 2"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SummaryRow row;
    row[at("title")] = std::string(c.title);
    row[at("max_moment [lb-in|kN-m]")] = -900.5;
    row[at("tie_back_forces [lb|kN]")] = std::string("-41250.5;2");
    // The display columns stay empty: the row holds no unit system.
    EXPECT_EQ(summary_csv_line(row),
              std::string(",,,") + c.cell + ",,,,,,,-900.5,,,,,-41250.5;2,,,,,\n")
        << c.title;
  }
}

// A CSV cell as a spreadsheet reads it back: quoted when it holds a comma, a
// quote or a line end.
std::string csv_cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string cell = "\"";
  for (char c : text) cell += c == '"' ? std::string("\"\"") : std::string(1, c);
  return cell + "\"";
}

// Each input that `lumbor INPUT` refuses, the batch refuses with the same
// message in its row, whether named or found in a directory, and runs the
// others: a name with a line break or too long for the report's record, a
// link that leads nowhere, a FIFO and a directory named like an input.
TEST_F(BatchCommand, InputsTheSingleRunRefusesAreRefusedInTheirRowsWithItsMessage) {
  const fs::path walls = dir_ / "walls";
  const std::string good = example("cantilever-sheet-pile");
  input("walls/good.dat", good);
  const std::string long_stem(255 - (walls.string().size() + 1) - 4 + 10, 'w');
  ASSERT_LE(long_stem.size() + 4, 255u);
  const struct {
    const char* name;
    fs::path path;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"line break", walls / "two\nlines.dat", [&](const fs::path& p) { input(fs::relative(p, dir_).string(), good); }},
      {"long name", walls / (long_stem + ".dat"), [&](const fs::path& p) { input(fs::relative(p, dir_).string(), good); }},
      {"dangling link", walls / "gone.dat", [&](const fs::path& p) { fs::create_symlink(dir_ / "nothing.dat", p); }},
      {"FIFO", walls / "pipe.dat", [&](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"directory", walls / "folder.dat", [&](const fs::path& p) { fs::create_directory(p); }},
  };
  std::vector<std::pair<std::string, std::string>> messages;  // case, what the single run says
  for (const auto& c : cases) {
    c.make(c.path);
    EXPECT_EQ(run({c.path.string()}), kExitFileError) << c.name;
    const std::string said = err_.str();
    ASSERT_EQ(said.rfind("lumbor: ", 0), 0u) << c.name << ": " << said;
    messages.emplace_back(c.name, said.substr(8, said.size() - 9));
  }
  const fs::path csv = dir_ / "s.csv";
  for (const bool listed : {true, false}) {
    std::vector<std::string> args{"batch"};
    if (listed) {
      args.push_back(walls.string());
    } else {
      // A directory named on the command line is one to list, not an input.
      for (const auto& c : cases) {
        if (!fs::is_directory(c.path)) args.push_back(c.path.string());
      }
      args.push_back((walls / "good.dat").string());
    }
    args.insert(args.end(), {"--summary", csv.string()});
    EXPECT_EQ(run(args), kExitFileError) << err_.str();
    const int refused = listed ? 5 : 4;
    EXPECT_EQ(out_.str(), std::to_string(refused + 1) + " inputs: 1 solved, 0 no solution, " +
                              std::to_string(refused) + " failed; summary in " + csv.string() +
                              "\n");
    const std::string summary = read_file(csv);
    for (const auto& [name, message] : messages) {
      if (!listed && name == std::string("directory")) continue;
      EXPECT_NE(summary.find(",not_started,," + csv_cell(message) + ","), std::string::npos)
          << name << ": " << message << "\n" << summary;
    }
    EXPECT_TRUE(fs::exists(walls / "good.out"));
    fs::remove(walls / "good.out");
  }
}

}  // namespace
}  // namespace lumbor::host
