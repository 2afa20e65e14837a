// The run held in memory against the run on files: the same texts, the same
// record and the same ends, also with many runs at once in parallel threads.
#include "engine/memory_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "common/text_streams.h"
#include "engine/run.h"
#include "engine/run_control.h"
#include "engine/run_fixture.h"
#include "lumbor/lumbor.h"

namespace lumbor::engine {
namespace {
namespace fs = std::filesystem;
using testing_support::kTestInstant;
using testing_support::RunDirectory;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// What a run ended with, whichever way it ran.
struct Ended {
  RunEnd end = RunEnd::NotStarted;
  int code = -1;
  std::string text, report, plot, log, console;
  RunRecord record;
};

// The run on files: NAMES.dat names the input STEM.dat and the outputs beside
// it, with the working files the memory run names, all relative to `dir`.
// Where a message shows the directory, it is taken out, so that the names
// read as the memory run's do.
Ended file_run(const RunDirectory& dir, const std::string& stem, const std::string& input) {
  dir.write("NAMES.dat", own_version_label() + "\n" + stem + ".dat\n" + stem + ".out\n" + stem +
                             ".plt\n" + stem + ".log\n" + std::string(kMemoryPyCurveFile) + "\n" +
                             std::string(kMemoryEarthPressureFile) + "\n");
  dir.write(stem + ".dat", input);
  std::ostringstream console;
  Run run(dir.path(), console, AnalysisInstant::fixed(kTestInstant));
  const RunOutcome outcome = execute_guarded(run, console);
  const std::string prefix = (dir.path() / "").string();
  const auto local = [&prefix](const std::string& text) { return replaced_all(text, prefix, ""); };
  Ended e{outcome.end,
          outcome.code,
          local(outcome.text),
          local(dir.read(stem + ".out")),
          local(dir.read(stem + ".plt")),
          local(dir.read(stem + ".log")),
          local(console.str()),
          outcome.record};
  for (ProblemRecord& p : e.record.problems) {
    for (ResultMessage& m : p.messages) m.text = local(m.text);
  }
  return e;
}

Ended memory_run(const std::string& stem, const std::string& input) {
  MemoryRunRequest request;
  request.input = input;
  request.input_name = stem + ".dat";
  request.report_name = stem + ".out";
  request.plot_name = stem + ".plt";
  request.log_name = stem + ".log";
  request.keep_report = request.keep_plot = request.keep_log = true;
  request.instant = AnalysisInstant::fixed(kTestInstant);
  MemoryRunResult r = run_in_memory(request);
  return {r.outcome.end,     r.outcome.code,   r.outcome.text,       std::move(r.report),
          std::move(r.plot), std::move(r.log), std::move(r.console), std::move(r.outcome.record)};
}

// Compares two ends field by field, naming the first line where texts part.
void expect_same(const Ended& expected, const Ended& actual, const std::string& what) {
  EXPECT_EQ(expected.end, actual.end) << what;
  EXPECT_EQ(expected.code, actual.code) << what;
  EXPECT_EQ(expected.text, actual.text) << what;
  const std::pair<const std::string*, const std::string*> texts[] = {
      {&expected.report, &actual.report},
      {&expected.plot, &actual.plot},
      {&expected.log, &actual.log},
      {&expected.console, &actual.console}};
  const char* names[] = {"report", "plot data", "log", "console"};
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    const std::string& e = *texts[i].first;
    const std::string& a = *texts[i].second;
    if (e == a) continue;
    std::istringstream es(e), as(a);
    std::string le, la;
    int line = 1;
    while (std::getline(es, le) && std::getline(as, la) && le == la) ++line;
    ADD_FAILURE() << what << ": the " << names[i] << " parts at line " << line << "\n  expected: ["
                  << le << "]\n  actual:   [" << la << "]";
  }
  EXPECT_TRUE(expected.record == actual.record) << what << ": the records differ";
}

struct Example {
  std::string stem, input;
};

std::vector<Example> bundled_examples() {
  std::vector<Example> examples;
  for (const auto& entry : fs::directory_iterator(fs::path(LUMBOR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".dat") continue;
    examples.push_back({entry.path().stem().string(), read_file(entry.path())});
  }
  std::sort(examples.begin(), examples.end(),
            [](const Example& a, const Example& b) { return a.stem < b.stem; });
  return examples;
}

TEST(MemoryRun, EveryBundledExampleGivesTheFileRunsTextsAndRecord) {
  const std::vector<Example> examples = bundled_examples();
  ASSERT_FALSE(examples.empty());
  for (const Example& example : examples) {
    RunDirectory dir;
    const Ended on_files = file_run(dir, example.stem, example.input);
    EXPECT_EQ(on_files.end, RunEnd::Finished) << example.stem << on_files.console;
    // The run held in memory leaves no file behind, not even a working file.
    const std::size_t files_before =
        static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), {}));
    expect_same(on_files, memory_run(example.stem, example.input), example.stem);
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), {})),
              files_before);
  }
}

TEST(MemoryRun, TextsNotAskedForAreLeftEmptyAndTheRecordIsKept) {
  const std::vector<Example> examples = bundled_examples();
  ASSERT_FALSE(examples.empty());
  MemoryRunRequest request;
  request.input = examples.front().input;
  request.instant = AnalysisInstant::fixed(kTestInstant);
  request.keep_plot = true;
  const MemoryRunResult r = run_in_memory(request);
  EXPECT_EQ(r.outcome.end, RunEnd::Finished) << r.console;
  EXPECT_TRUE(r.report.empty());
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(r.plot, memory_run("INPUT", examples.front().input).plot);
  EXPECT_FALSE(r.outcome.record.problems.empty());
}

// Many runs of every example at once, each thread in its own order, must each
// give what the example gives alone.
TEST(MemoryRun, ParallelRunsGiveWhatEachRunGivesAlone) {
  const std::vector<Example> examples = bundled_examples();
  std::vector<Ended> alone;
  for (const Example& example : examples) alone.push_back(memory_run(example.stem, example.input));

  constexpr std::size_t kThreads = 8;
  std::vector<std::vector<Ended>> results(kThreads);
  std::atomic<bool> go{false};
  {
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        std::vector<Ended>& mine = results[t];
        mine.resize(examples.size());
        for (std::size_t k = 0; k < examples.size(); ++k) {
          const std::size_t i = (k + t) % examples.size();
          mine[i] = memory_run(examples[i].stem, examples[i].input);
        }
      });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();
  }
  for (std::size_t t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < examples.size(); ++i) {
      expect_same(alone[i], results[t][i], examples[i].stem + " in thread " + std::to_string(t));
    }
  }
}

// The layered example with one line replaced (or, with an empty `by`, cut
// off from that line on).
std::string layered_with(const std::string& line, const std::string& by, bool cut = false) {
  std::string text =
      read_file(fs::path(LUMBOR_SOURCE_DIR) / "examples" / "anchored-sheet-pile-layered.dat");
  const std::size_t at = text.find(line);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << line;
    return text;
  }
  if (cut) return text.substr(0, at);
  const std::size_t end = text.find('\n', at);
  return text.replace(at, end - at, by);
}

struct FaultCase {
  const char* name;
  std::string input;
  RunEnd end;
  std::string message;  // a piece of the report or the console naming the fault
};

class MemoryRunFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MemoryRunFault, EndsAsTheRunOnFilesEnds) {
  const FaultCase& c = GetParam();
  RunDirectory dir;
  const Ended on_files = file_run(dir, "job", c.input);
  ASSERT_EQ(on_files.end, c.end) << on_files.console;
  EXPECT_NE((on_files.report + on_files.console).find(c.message), std::string::npos)
      << on_files.report << on_files.console;
  expect_same(on_files, memory_run("job", c.input), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MemoryRunFault,
    ::testing::Values(
        FaultCase{"TextInANumber", layered_with("80 6.0 50.0", "80 SIX 50.0 0.001 240.0 12.0"),
                  RunEnd::InputError, "ERROR -- INVALID REAL 'SIX' AT LINE 3"},
        FaultCase{"EndsInsideTheWallData", layered_with("0 0 22.6 14.7", "", true),
                  RunEnd::InputError, "ERROR -- INPUT DATA FILE ENDS AT LINE 6"},
        FaultCase{"NegativeSectionCount", layered_with("1 0 1 1 0 2 2", "1 0 -1 1 0 2 2 0 0 0 1 0"),
                  RunEnd::NegativeCount, "END OF ANALYSIS"},
        // Rock divides by its strength: the generation of the curves stops.
        FaultCase{"RockWithoutStrength",
                  replaced_all(replaced_all(layered_with("1 600.0", "6 600.0"),
                                            "0.0637 5.0 0 0.01 0 0", "0.0637 0 0 0.01 100 0"),
                               "0.0637 7.0 0 0.01 0 0", "0.0637 0 0 0.01 100 0"),
                  RunEnd::Stopped, "STOP"},
        // The earth pressure read back from its working file, times a width
        // near the largest real, is no number.
        FaultCase{"PressureFileTimesTheWidthOverflows",
                  layered_with("240.0 12.0 12.0 144.0", "240.0 1.0E308 12.0 144.0 240.0 1.0 1 0 0"),
                  RunEnd::InputError,
                  "EARTH PRESSURE OF RECORD 9 OF THE EARTH-PRESSURE FILE TIMES THE WIDTH IS TOO "
                  "LARGE"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The names the caller gives show in the report header as NAMES.dat records
// holding them would show them.
TEST(MemoryRun, ReportHeaderShowsTheNamesGiven) {
  const std::vector<Example> examples = bundled_examples();
  ASSERT_FALSE(examples.empty());
  struct NameCase {
    std::string input_name, report_name, path_line, input_line, output_line;
  };
  const NameCase cases[] = {
      {"C:\\walls\\job1.dat", "job1.out", "C:\\walls\\", "job1.dat", "job1.out"},
      {"/home/eng/walls/quay.dat", "quay", "/home/eng/walls/", "quay.dat", "quay"},
      {"job.dat   ", "job.out\nsecond line", "", "job.dat", "job.out"},
      {std::string(300, 'a') + ".dat", "x.out", "", std::string(255, 'a'), "x.out"},
  };
  for (const NameCase& c : cases) {
    MemoryRunRequest request;
    request.input = examples.front().input;
    request.input_name = c.input_name;
    request.report_name = c.report_name;
    request.keep_report = true;
    request.instant = AnalysisInstant::fixed(kTestInstant);
    const std::string report = run_in_memory(request).report;
    for (const std::string& line :
         {"\n     Path to file locations      : " + c.path_line + "\n",
          "\n     Name of input data file     : " + c.input_line + "\n",
          "\n     Name of output file         : " + c.output_line + "\n",
          std::string("\n     Name of plot output file    : INPUT.plt\n")}) {
      EXPECT_NE(report.find(line), std::string::npos) << c.input_name << ": no line" << line;
    }
  }
}

// A stream that takes nothing: every write fails.
class RefusingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// A run on streams handed to it tells a stream that could not be written as a
// failed run, naming the text, as a run on files tells a full disk.
TEST(RunOnStreams, AStreamThatFailsIsAWriteFailure) {
  const std::vector<Example> examples = bundled_examples();
  ASSERT_FALSE(examples.empty());
  const char* roles[] = {"report file", "plot-data file", "iteration log"};
  for (std::size_t failing = 0; failing < 3; ++failing) {
    std::istringstream input(examples.front().input);
    RefusingBuffer refusing;
    std::ostream refused(&refusing);
    std::ostringstream kept[3];
    std::ostream* outputs[3] = {&kept[0], &kept[1], &kept[2]};
    outputs[failing] = &refused;
    RunControl names;
    names.version_label = own_version_label();
    names.names = {"job.dat", "job.out", "job.plt", "job.log", "py.tmp", "ep.tmp"};
    common::WorkingFileStore working_files;
    std::ostringstream console;
    engine::Run run(RunStreams{input, *outputs[0], *outputs[1], *outputs[2], names, working_files},
                    console, AnalysisInstant::fixed(kTestInstant));
    EXPECT_EQ(run.execute(), LUMBOR_NOT_RUN) << roles[failing];
    EXPECT_EQ(run.end(), RunEnd::WriteFailed) << roles[failing];
    EXPECT_TRUE(console.str().ends_with(std::string(" lumbor: the ") + roles[failing] +
                                        " could not be written completely\n"))
        << console.str();
  }
}

// Inputs that reach every corner of a run: the bundled examples, the long
// piles of the benchmarks and the inputs that once broke the engine.
std::vector<Example> examples_and_regressions() {
  std::vector<Example> inputs = bundled_examples();
  const fs::path root(LUMBOR_SOURCE_DIR);
  for (const fs::path& folder : {root / "bench" / "inputs", root / "fuzz" / "regressions" / "run"}) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      inputs.push_back({file.parent_path().filename().string() + "/" + file.filename().string(),
                        read_file(file)});
    }
  }
  return inputs;
}

// A run that keeps no text gives every record, message and end that the run
// keeping its report, plot data and log gives: leaving the texts unformatted
// leaves out nothing the results depend on (the working files still go
// through their printed form).
TEST(MemoryRun, RecordsOnlyGiveWhatTheRunWithItsTextsGives) {
  const std::vector<Example> inputs = examples_and_regressions();
  ASSERT_GT(inputs.size(), bundled_examples().size());
  for (const Example& input : inputs) {
    MemoryRunRequest request;
    request.input = input.input;
    request.instant = AnalysisInstant::fixed(kTestInstant);
    request.keep_report = request.keep_plot = request.keep_log = true;
    const MemoryRunResult with_texts = run_in_memory(request);
    request.keep_report = request.keep_plot = request.keep_log = false;
    const MemoryRunResult records_only = run_in_memory(request);
    EXPECT_FALSE(with_texts.report.empty()) << input.stem;
    EXPECT_TRUE(records_only.report.empty() && records_only.plot.empty() &&
                records_only.log.empty())
        << input.stem;
    EXPECT_EQ(with_texts.outcome.end, records_only.outcome.end) << input.stem;
    EXPECT_EQ(with_texts.outcome.code, records_only.outcome.code) << input.stem;
    EXPECT_EQ(with_texts.outcome.text, records_only.outcome.text) << input.stem;
    EXPECT_EQ(with_texts.console, records_only.console) << input.stem;
    EXPECT_TRUE(with_texts.outcome.record == records_only.outcome.record)
        << input.stem << ": the records differ";
  }
}

// Throws its text away, counting what reaches it.
class CountingDiscard : public common::DiscardBuffer {
 public:
  std::streamsize handed = 0;

 protected:
  int_type overflow(int_type c) override {
    ++handed;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    handed += count;
    return count;
  }
};

// The texts nobody keeps are not formatted at all: not a character of the
// report, the plot data or the log reaches their streams, for inputs that
// write every kind of table (generated curves and pressure, stages, rock).
TEST(RunOnStreams, TextsThrownAwayAreNeverFormatted) {
  for (const Example& example : bundled_examples()) {
    std::istringstream input(example.input);
    CountingDiscard thrown[3];
    std::ostream report(&thrown[0]), plot(&thrown[1]), log(&thrown[2]);
    RunControl names;
    names.version_label = own_version_label();
    names.names = {"job.dat", "job.out", "job.plt", "job.log", "py.tmp", "ep.tmp"};
    common::WorkingFileStore working_files;
    std::ostringstream console;
    engine::Run run(RunStreams{input, report, plot, log, names, working_files}, console,
                    AnalysisInstant::fixed(kTestInstant));
    EXPECT_EQ(run.execute(), LUMBOR_RUN_ENDED) << example.stem << console.str();
    EXPECT_EQ(run.end(), RunEnd::Finished) << example.stem;
    EXPECT_FALSE(run.record().problems.empty()) << example.stem;
    const char* roles[] = {"report", "plot data", "log"};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(thrown[i].handed, 0) << example.stem << ": the " << roles[i] << " was formatted";
    }
  }
}

}  // namespace
}  // namespace lumbor::engine
