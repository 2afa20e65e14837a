// A batch that streams: the inputs listed and checked by their names, the
// results put in an output folder in the inputs' layout, the JSON and HTML
// files as the single run writes them, a resumed batch, the progress line,
// and the summary rows kept however the batch ends. And the single run on the
// standard streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/batch_plan.h"
#include "host/batch_summary.h"
#include "host/host.h"
#include "host/progress_line.h"

extern char** environ;

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string example(const std::string& stem) {
  return read_file(fs::path(LUMBOR_SOURCE_DIR) / "examples" / (stem + ".dat"));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The `column` cell of a summary line, as a spreadsheet reads it.
std::string cell(const std::string& line, std::string_view column) {
  std::size_t at = 0;
  while (kSummaryColumns[at] != column) ++at;
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  EXPECT_EQ(cells.size(), kSummaryColumns.size()) << line;
  return at < cells.size() ? cells[at] : std::string();
}

class StreamingBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("lumbor-stream-") + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("SOURCE_DATE_EPOCH", "1709802330", 1);
  }
  void TearDown() override {
    ::unsetenv("SOURCE_DATE_EPOCH");
    fs::remove_all(dir_);
  }
  int run(const std::vector<std::string>& args, const std::string& stdin_text = "") {
    std::vector<const char*> argv{"lumbor"};
    for (const auto& a : args) argv.push_back(a.c_str());
    std::istringstream in(stdin_text);
    out_.str("");
    err_.str("");
    return run_host(static_cast<int>(argv.size()), argv.data(), in, out_, err_);
  }
  fs::path dir_;
  std::ostringstream out_, err_;
};

// Inputs in two folders go to the same two folders below the output folder,
// which is made with its parents; one folder's inputs go straight into it.
// The results are those of lumbor INPUT with the same output folder, JSON and
// HTML among them, and nothing is written beside the inputs.
TEST_F(StreamingBatch, OutDirKeepsTheInputsLayoutAndHoldsWhatTheSingleRunWrites) {
  const std::string good = example("cantilever-sheet-pile");
  const std::string tied = example("tied-soldier-pile");
  write_file(dir_ / "in/a/x.dat", good);
  write_file(dir_ / "in/b/y.dat", tied);
  const fs::path out = dir_ / "results" / "deep";
  ASSERT_EQ(run({"batch", (dir_ / "in/a").string(), (dir_ / "in/b/y.dat").string(), "--out-dir",
                 out.string(), "--json", "--html", "--quiet"}),
            kExitFinished)
      << err_.str();
  EXPECT_EQ(out_.str(), "");
  const char* const extensions[] = {".out", ".plt", ".log", ".json", ".html"};
  for (const auto& [input, stem, folder] :
       {std::tuple{dir_ / "in/a/x.dat", "x", "a"}, std::tuple{dir_ / "in/b/y.dat", "y", "b"}}) {
    const fs::path single = dir_ / "single" / folder;
    ASSERT_EQ(run({input.string(), "--out-dir", single.string(), "--json", "--html", "--quiet"}),
              kExitFinished);
    for (const char* ext : extensions) {
      const std::string name = std::string(stem) + ext;
      EXPECT_FALSE(fs::exists(input.parent_path() / name)) << name;
      ASSERT_TRUE(fs::exists(out / folder / name)) << name;
      // The files name themselves: the single run's, moved to the batch's folder.
      std::string expected = read_file(single / name);
      for (std::size_t at; (at = expected.find(single.string())) != std::string::npos;) {
        expected.replace(at, single.string().size(), (out / folder).string());
      }
      EXPECT_TRUE(read_file(out / folder / name) == expected) << name;
    }
  }

  // One folder: its inputs' results straight into the output folder.
  ASSERT_EQ(run({"batch", (dir_ / "in/a").string(), "--out-dir", (dir_ / "flat").string()}),
            kExitFinished);
  EXPECT_TRUE(fs::exists(dir_ / "flat/x.out"));
  EXPECT_EQ(out_.str(), "1 input: 1 solved, 0 no solution, 0 failed\n");
}

// Names are checked against one another across folders and the output
// folder: two inputs whose results would fall on one name, a summary that
// would overwrite a results file, and a results file that is a link to an
// input or to another input's results file.
TEST_F(StreamingBatch, NamesThatMeetAreRefused) {
  const std::string good = example("cantilever-sheet-pile");
  write_file(dir_ / "in/x.dat", good);
  write_file(dir_ / "in/x.txt", good);
  write_file(dir_ / "in/y.dat", good);
  write_file(dir_ / "in/z.dat", good);
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  fs::create_symlink(dir_ / "in/y.dat", out / "y.log");
  write_file(out / "x.out", "previous");
  fs::create_symlink(out / "x.out", out / "z.out");
  const std::vector<std::string> inputs{(dir_ / "in/x.dat").string(), (dir_ / "in/x.txt").string(),
                                        (dir_ / "in/y.dat").string(), (dir_ / "in/z.dat").string()};
  std::vector<std::string> args{"batch"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  args.insert(args.end(), {"--out-dir", out.string()});

  std::vector<std::string> with_summary = args;
  with_summary.insert(with_summary.end(), {"--summary", (out / "x.plt").string()});
  EXPECT_EQ(run(with_summary), kExitFileError);
  EXPECT_EQ(err_.str(), "lumbor: the summary file " + (out / "x.plt").string() +
                            " would overwrite " + (out / "x.plt").string() + "\n");
  EXPECT_EQ(read_file(out / "x.out"), "previous");

  EXPECT_EQ(run(args), kExitFileError);
  EXPECT_EQ(err_.str(), "lumbor: " + inputs[1] + ": its results file " + (out / "x.out").string() +
                            " is also that of " + inputs[0] + "\n" + "lumbor: " + inputs[2] +
                            ": its results file " + (out / "y.log").string() +
                            " leads to an input data file of the batch\n" + "lumbor: " + inputs[3] +
                            ": its results file " + (out / "z.out").string() +
                            " leads to that of " + inputs[0] + "\n");
  EXPECT_EQ(read_file(dir_ / "in/y.dat"), good);
  EXPECT_TRUE(fs::is_symlink(out / "z.out"));
}

// A resumed batch runs again only the inputs whose results are not all there
// or not newer than the input, and lists the others as skipped.
TEST_F(StreamingBatch, ResumeRunsOnlyWhatIsNotDone) {
  const std::string good = example("cantilever-sheet-pile");
  for (const char* stem : {"a", "b", "c", "d"})
    write_file(dir_ / "w" / (std::string(stem) + ".dat"), good);
  const fs::path csv = dir_ / "s.csv";
  const std::vector<std::string> args{"batch",    (dir_ / "w").string(), "--json",
                                      "--resume", "--summary",           csv.string()};
  ASSERT_EQ(run(args), kExitFinished) << err_.str();
  EXPECT_EQ(out_.str(),
            "4 inputs: 4 solved, 0 no solution, 0 failed; summary in " + csv.string() + "\n");

  // b changed after its results; c lost its log; d's JSON is a directory.
  fs::last_write_time(dir_ / "w/b.dat",
                      fs::last_write_time(dir_ / "w/b.out") + std::chrono::seconds(10));
  fs::remove(dir_ / "w/c.log");
  const std::string a_report = read_file(dir_ / "w/a.out");
  fs::last_write_time(dir_ / "w/a.out",
                      fs::last_write_time(dir_ / "w/a.out") + std::chrono::seconds(20));
  const auto a_time = fs::last_write_time(dir_ / "w/a.out");
  fs::remove(dir_ / "w/d.json");
  fs::create_directory(dir_ / "w/d.json");

  EXPECT_EQ(run(args), kExitFileError) << err_.str();
  EXPECT_EQ(out_.str(), "4 inputs: 2 solved, 0 no solution, 1 failed, 1 skipped; summary in " +
                            csv.string() + "\n");
  EXPECT_EQ(fs::last_write_time(dir_ / "w/a.out"), a_time);
  EXPECT_TRUE(fs::exists(dir_ / "w/c.log"));
  const std::vector<std::string> rows = lines_of(read_file(csv));
  ASSERT_EQ(rows.size(), 5u);
  const struct {
    const char* stem;
    const char* run_end;
  } expected[] = {{"a", "skipped"}, {"b", "finished"}, {"c", "finished"}, {"d", "not_started"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cell(rows[i + 1], "file"),
              (dir_ / "w" / (std::string(expected[i].stem) + ".dat")).string());
    EXPECT_EQ(cell(rows[i + 1], "run_end"), expected[i].run_end) << expected[i].stem;
  }
  EXPECT_EQ(cell(rows[1], "message"),
            "its results files are newer than the input; it was not run again");
  EXPECT_EQ(read_file(dir_ / "w/a.out"), a_report);
}

// The text of the progress line, worked out by hand.
TEST(ProgressText, CountsRateAndTimeLeft) {
  const struct {
    BatchCounts counts;
    double seconds;
    const char* text;
  } cases[] = {
      {{100000, 0, 0, 0, 0}, 0.0, "0 of 100000 inputs done, 0 failed, 0 no solution"},
      // 1200 runs in 0.5 s: 2400 a second; 98800 left take 41.2 s.
      {{100000, 1200, 3, 1, 0},
       0.5,
       "1200 of 100000 inputs done, 3 failed, 1 no solution, 2400 a second, about 42 s left"},
      // 30 skipped count as done, not in the rate: 20 run in 8 s is 2.5 a
      // second; 950 left take 380 s, 6.3 min.
      {{1000, 50, 0, 0, 30},
       8.0,
       "50 of 1000 inputs done, 0 failed, 0 no solution, 30 skipped, 2.5 a second, about 7 min "
       "left"},
      // 1 a second, 7200 left: two hours.
      {{7210, 10, 0, 2, 0},
       10.0,
       "10 of 7210 inputs done, 0 failed, 2 no solution, 1.0 a second, about 2 h 0 min left"},
      {{1, 1, 1, 0, 0}, 0.25, "1 of 1 input done, 1 failed, 0 no solution, 4.0 a second"},
  };
  for (const auto& c : cases) EXPECT_EQ(progress_text(c.counts, c.seconds), c.text);
}

// On a terminal the line is redrawn in place: not before its time, a shorter
// line blanks what is left of the longer one, a message first blanks the line,
// and the last state ends with a line feed.
TEST(ProgressLineOnATerminal, IsRedrawnInPlace) {
  std::ostringstream err;
  ProgressLine line(err, ProgressLine::Mode::Terminal);
  const BatchCounts many{100000, 0, 0, 0, 0}, few{9, 0, 0, 0, 0};
  const std::string long_text = "lumbor: 0 of 100000 inputs done, 0 failed, 0 no solution";
  const std::string short_text = "lumbor: 0 of 9 inputs done, 0 failed, 0 no solution";
  line.update(many);
  EXPECT_EQ(err.str(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  line.update(many);
  EXPECT_EQ(err.str(), "\r" + long_text);
  err.str("");
  line.finish(few);
  EXPECT_EQ(err.str(),
            "\r" + short_text + std::string(long_text.size() - short_text.size(), ' ') + "\n");
  err.str("");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  line.update(few);
  line.clear();
  EXPECT_EQ(err.str(), "\r" + short_text + "\r" + std::string(short_text.size(), ' ') + "\r");
}

// Not on a terminal, the progress is shown only when asked for, as plain
// lines; --quiet leaves out the counts but not the failures.
TEST_F(StreamingBatch, ProgressAndQuiet) {
  write_file(dir_ / "w/a.dat", example("cantilever-sheet-pile"));
  write_file(dir_ / "w/b.dat", "BROKEN WALL\n1 0 1 1 0 0 X\n");
  const std::string failure = "lumbor: " + (dir_ / "w/b.dat").string() +
                              ": the input has an error: ERROR -- INVALID INTEGER 'X' AT LINE 2\n";
  EXPECT_EQ(run({"batch", (dir_ / "w").string()}), kExitInputError);
  EXPECT_EQ(err_.str(), failure);
  EXPECT_EQ(run({"batch", (dir_ / "w").string(), "--progress"}), kExitInputError);
  const std::vector<std::string> lines = lines_of(err_.str());
  ASSERT_EQ(lines.size(), 2u) << err_.str();
  EXPECT_EQ(lines[0] + "\n", failure);
  EXPECT_EQ(lines[1].rfind("lumbor: 2 of 2 inputs done, 1 failed, 0 no solution, ", 0), 0u)
      << lines[1];
  EXPECT_EQ(lines[1].find("left"), std::string::npos);
  EXPECT_EQ(run({"batch", (dir_ / "w").string(), "--quiet"}), kExitInputError);
  EXPECT_EQ(err_.str(), failure);
  EXPECT_EQ(out_.str(), "");
}

// lumbor as a child process, its standard streams on /dev/null.
pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(LUMBOR_HOST_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, LUMBOR_HOST_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A batch killed outright (no handler runs) keeps the summary rows of the
// inputs that ended before it, whole and in order: they are written as the
// inputs end, not at the end of the batch.
TEST_F(StreamingBatch, ABatchKilledOutrightKeepsTheRowsOfWhatEnded) {
  constexpr int kInputs = 40;
  const std::string text = example("tied-soldier-pile");
  for (int k = 0; k < kInputs; ++k)
    write_file(dir_ / "w" / ("w" + std::to_string(100 + k) + ".dat"), text);
  const fs::path csv = dir_ / "s.csv";
  const pid_t pid = spawn({"batch", (dir_ / "w").string(), "-j", "1", "--summary", csv.string()});
  // Once the fifth input's report is there, the four before it have ended.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(dir_ / "w/w104.out") && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string summary = read_file(csv);
  ASSERT_FALSE(summary.empty());
  EXPECT_EQ(summary.back(), '\n');
  const std::vector<std::string> rows = lines_of(summary);
  EXPECT_EQ(rows.front() + "\n", summary_csv_header());
  int reports = 0;
  for (int k = 0; k < kInputs; ++k)
    reports += fs::exists(dir_ / "w" / ("w" + std::to_string(100 + k) + ".out"));
  if (WIFEXITED(status)) GTEST_SKIP() << "the batch ended before it was killed";
  // One row per input ended: those with their files, but for the one whose
  // row was on its way.
  EXPECT_GE(rows.size() - 1, 4u);
  EXPECT_LE(rows.size() - 1, static_cast<std::size_t>(reports));
  EXPECT_GE(rows.size(), static_cast<std::size_t>(reports));
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(cell(rows[i], "file"),
              (dir_ / "w" / ("w" + std::to_string(99 + i) + ".dat")).string());
    EXPECT_EQ(cell(rows[i], "run_end"), "finished");
  }
}

// `lumbor -` reads the input from the standard input; the header names it so,
// and its files take the stem "stdin". --stdout (or --report -) puts the
// report on the standard output, with the other files written as usual; the
// report is that of the same input read from a file but for the names.
TEST_F(StreamingBatch, TheSingleRunOnTheStandardStreams) {
  const std::string text = example("cantilever-sheet-pile");
  write_file(dir_ / "file/job.dat", text);
  ASSERT_EQ(run({(dir_ / "file/job.dat").string(), "--quiet"}), kExitFinished);
  const std::string from_file = read_file(dir_ / "file/job.out");

  const fs::path out = dir_ / "made" / "for" / "it";
  ASSERT_EQ(run({"-", "--out-dir", out.string(), "--json"}, text), kExitFinished) << err_.str();
  const std::string report = read_file(out / "stdin.out");
  EXPECT_NE(report.find("     Name of input data file     : (standard input)\n"),
            std::string::npos);
  EXPECT_NE(out_.str().find("The run ended normally."), std::string::npos);
  EXPECT_TRUE(fs::exists(out / "stdin.plt"));
  EXPECT_TRUE(fs::exists(out / "stdin.json"));
  EXPECT_NE(read_file(out / "stdin.json").find("\"input\": \"(standard input)\""),
            std::string::npos);
  // Below the header's names the reports are the same.
  const auto after_names = [](const std::string& r) {
    return r.substr(r.find("Time and Date of Analysis"));
  };
  EXPECT_TRUE(after_names(report) == after_names(from_file));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-", "--stdout", "--out-dir", (dir_ / "s").string()},
        std::vector<std::string>{"--report", "-", "-", "--out-dir", (dir_ / "s").string()}}) {
    ASSERT_EQ(run(args, text), kExitFinished) << err_.str();
    EXPECT_NE(out_.str().find("     Name of output file         : (standard output)\n"),
              std::string::npos);
    EXPECT_TRUE(after_names(out_.str()) == after_names(from_file));
    EXPECT_FALSE(fs::exists(dir_ / "s/stdin.out"));
    EXPECT_EQ(read_file(dir_ / "s/stdin.plt"), read_file(dir_ / "file/job.plt"));
  }
  // The report of an input read from a file, on the standard output.
  ASSERT_EQ(run({(dir_ / "file/job.dat").string(), "--stdout"}), kExitFinished);
  EXPECT_TRUE(after_names(out_.str()) == after_names(from_file));

  EXPECT_EQ(run({"-", "--report", "x.out"}), kExitUsage);
  EXPECT_NE(err_.str().find("--report takes -"), std::string::npos);
  // An input error read from the standard input is told as any other.
  EXPECT_EQ(run({"-", "--out-dir", out.string()}, "BROKEN WALL\n1 0 1 1 0 0 X\n"), kExitInputError);
  EXPECT_NE(read_file(out / "stdin.out").find("INVALID INTEGER 'X' AT LINE 2"), std::string::npos);
}

// A hundred thousand inputs in one folder, a few of them meeting by name, are
// listed and checked in seconds (each name against all others would take
// hours). Run by hand or as a slow test.
TEST(BatchPlanAtScale, DISABLED_AHundredThousandInputsAreListedAndCheckedInSeconds) {
  constexpr int kInputs = 100000;
  const fs::path dir = fs::temp_directory_path() / ("lumbor-plan-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "w");
  for (int k = 0; k < kInputs; ++k) {
    std::ofstream(dir / "w" / ("v" + std::to_string(k) + ".dat"));
  }
  // v7.out is an input: v7.dat would write over it; v9.txt's results are v9.dat's.
  std::ofstream(dir / "w" / "v7.out");
  std::ofstream(dir / "w" / "v9.txt");
  BatchPlanRequest request;
  request.paths = {(dir / "w").string(), (dir / "w" / "v7.out").string(),
                   (dir / "w" / "v9.txt").string(), (dir / "w" / "v5.dat").string()};
  std::ostringstream err;
  std::string fatal;
  const auto start = std::chrono::steady_clock::now();
  const std::optional<BatchPlan> plan = plan_batch(request, err, fatal);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove_all(dir);
  ASSERT_TRUE(plan);
  std::cout << "listed and checked " << plan->inputs.size() << " inputs in " << seconds << " s\n";
  EXPECT_LT(seconds, 20.0);  // a few seconds on a busy machine
  ASSERT_EQ(plan->inputs.size(), static_cast<std::size_t>(kInputs) + 2);
  EXPECT_EQ(err.str(), "lumbor: " + (dir / "w" / "v5.dat").string() +
                           " is given more than once; it is run once\n");
  std::set<std::string> refused;
  for (const BatchInput& input : plan->inputs) {
    if (plan->refusal(input)) refused.insert(fs::path(input.label).filename().string());
  }
  EXPECT_EQ(refused, (std::set<std::string>{"v7.dat", "v7.out", "v9.txt"}));
  // The folder's inputs in the order of their names.
  EXPECT_EQ(fs::path(plan->inputs[0].label).filename(), "v0.dat");
  EXPECT_EQ(fs::path(plan->inputs[1].label).filename(), "v1.dat");
  EXPECT_EQ(fs::path(plan->inputs[2].label).filename(), "v10.dat");
}

}  // namespace
}  // namespace lumbor::host
