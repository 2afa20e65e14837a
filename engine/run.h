#pragma once
// One run of the engine: the run-control file, the four files of the run and
// the problem loop. Nothing outlives a Run.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/data.h"
#include "common/free_reader.h"
#include "common/report_writer.h"
#include "common/station_array.h"
#include "common/working_file.h"
#include "engine/analysis_instant.h"
#include "engine/problem_adjustment.h"
#include "engine/results_record.h"
#include "engine/run_control.h"
#include "solver/difference_solver.h"

namespace lumbor::engine {

// How a run ended, for hosts that want more than the entry point's code.
// `Unexpected` is set only by the guarded entry (engine/guarded_run.h), for a
// failure that the run itself did not expect.
enum class RunEnd {
  Finished,
  InputError,
  NegativeCount,
  Stopped,
  NotStarted,
  WriteFailed,
  Unexpected
};

// What a run works with when its caller holds the texts: it reads `input`,
// writes `report`, `plot` and `log`, shows `names` in its report headers and
// keeps its working files in `working_files` under the names `names` gives
// them. No file is opened. A stream that fails is told as a write failure.
struct RunStreams {
  std::istream& input;
  std::ostream& report;
  std::ostream& plot;
  std::ostream& log;
  RunControl names;
  common::WorkingFileStore& working_files;
};

class Run {
 public:
  // `directory` holds NAMES.dat; relative file names resolve against it.
  // `console` receives the few console lines of a run; `instant` is the date
  // and time the report headers show.
  Run(std::filesystem::path directory, std::ostream& console, AnalysisInstant instant);
  // A run on streams its caller holds.
  Run(RunStreams streams, std::ostream& console, AnalysisInstant instant);
  virtual ~Run() = default;

  // Performs the run. Returns 0 when it ended (finished or ended by an input
  // error shown in the report), 2 when it could not start or was stopped.
  int execute();

  // Keeps the console to what tells of a failure: the progress lines and the
  // warnings of the problems (which the report and the record carry) are not
  // shown. Call before execute().
  void set_quiet(bool quiet) { quiet_ = quiet; }

  RunEnd end() const { return end_; }
  // The report message of an input error, the stop code, or the console reason.
  const std::string& end_text() const { return end_text_; }
  const RunControl& names() const { return names_; }
  // The time the run spent in its nonlinear solves, for hosts and benchmarks
  // that weigh it against the whole run.
  std::chrono::nanoseconds solve_time() const { return solve_time_; }
  // The results as data, one record per problem begun.
  const RunRecord& record() const { return record_; }
  RunRecord take_record() { return std::move(record_); }
  // Every read operation of the input data file goes to `trace` as well (none
  // when null); set before execute().
  void trace_input_into(common::ReadTrace* trace) { input_trace_ = trace; }
  // Runs every problem with `adjustment` made to its parsed records; when
  // `facts` is given, each problem's control records and wall are added to it.
  void adjust(const ProblemAdjustment* adjustment, std::vector<ProblemFacts>* facts) {
    adjustment_ = adjustment;
    facts_ = facts;
  }

 protected:
  // One problem, from its title to its end-of-problem code.
  virtual void problem_pass();

 private:
  bool open_files();
  void end_of_run();
  // Hands what the report, the plot data and the log hold to their files and
  // closes them with the input (flushes the streams of a run on streams).
  void close_outputs();
  bool files_written_cleanly();
  // Adds the work of the problem whose control records were just read to the
  // run's; refuses the problem when the run would exceed a bound.
  void count_run_work(const common::Control& control);
  // Adds a message to the record of the problem being analysed.
  void note(ResultMessage::Kind kind, std::string text);

  std::filesystem::path directory_;
  std::ostream& console_;
  bool quiet_ = false;
  std::ostream silent_{nullptr};  // takes what a quiet run does not show
  // The console the steps of a problem write to.
  std::ostream& problem_console() { return quiet_ ? silent_ : console_; }
  AnalysisInstant instant_;
  RunControl names_;
  // The input is read and the three files are written in large blocks, and
  // flushed only when they close.
  // Declared before the streams, so that it outlives their last flush.
  std::unique_ptr<char[]> file_buffers_;
  std::ifstream input_file_;
  std::ofstream report_file_, plot_file_, log_file_;
  // The streams the run reads and writes: its files, or those handed to it.
  common::WorkingFileStore* working_files_ = nullptr;  // set for a run on streams
  std::istream* input_ = &input_file_;
  std::ostream* report_out_ = &report_file_;
  std::ostream* plot_out_ = &plot_file_;
  std::ostream* log_out_ = &log_file_;
  std::optional<common::FreeReader> reader_;
  common::ReadTrace* input_trace_ = nullptr;
  common::ReportWriter report_{*report_out_};
  common::ReportWriter log_{*log_out_};

  common::Data data_;
  solver::DifferenceSolver solver_;
  common::StationArray w_;  // carried from problem to problem

  // Carried for the length of the run.
  int problem_counter_ = 0;
  std::string run_title_;
  int last_full_rows_ = 0;
  // The work the run's problems have asked for so far (common/limits.h).
  long long run_station_solves_ = 0;
  long long run_iterations_ = 0;
  long long run_stations_ = 0;
  int KEND_ = 0;
  int NSTAGE_copy_ = 0;
  RunEnd end_ = RunEnd::NotStarted;
  std::string end_text_;
  std::chrono::nanoseconds solve_time_{0};
  RunRecord record_;
  const ProblemAdjustment* adjustment_ = nullptr;
  std::vector<ProblemFacts>* facts_ = nullptr;
};

}  // namespace lumbor::engine
