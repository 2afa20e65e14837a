/*
 * Drives one engine run: it opens the run-control file and the files it names, or takes streams
 * its caller holds, then reads one problem after another until the end-of-problem code ends the
 * run. Each problem pass adds its record to `record_` before reading, resets the problem data but
 * carries the control records, and runs the analysis steps in order. Input errors and a negative
 * count are caught inside, so the closing lines and the last results block of the plot data are
 * still written; a stop skips them and only closes the outputs. Write failures found after closing
 * turn the end into a write failure.
 */
#include "engine/run.h"

#include <algorithm>
#include <system_error>

#include "common/errors.h"
#include "common/limits.h"
#include "common/units.h"
#include "engine/problem.h"
#include "engine/problem_end.h"
#include "engine/report_framing.h"
#include "engine/steps.h"
#include "input/control.h"
#include "lumbor/lumbor.h"

namespace lumbor::engine {
namespace {

// An absolute name is kept as it stands; a relative one is joined to the directory that holds
// NAMES.dat.
std::filesystem::path resolve(const std::filesystem::path& directory, const std::string& name) {
  const std::filesystem::path p(name);
  return p.is_absolute() ? p : directory / p;
}

// Room of each file's buffer: a report goes out in a few writes. A larger
// buffer saves no time, since every page of it is new memory to the process.
constexpr std::size_t kFileBuffer = std::size_t{1} << 16;

}  // namespace

Run::Run(std::filesystem::path directory, std::ostream& console, AnalysisInstant instant)
    : directory_(std::move(directory)), console_(console), instant_(instant) {}

Run::Run(RunStreams streams, std::ostream& console, AnalysisInstant instant)
    : console_(console),
      instant_(instant),
      names_(std::move(streams.names)),
      working_files_(&streams.working_files),
      input_(&streams.input),
      report_out_(&streams.report),
      plot_out_(&streams.plot),
      log_out_(&streams.log) {}

bool Run::open_files() {
  // Returns false so that each check can end open_files() with `return cannot(...)`; the reason
  // also becomes the run's end text.
  const auto cannot = [this](std::string reason) {
    // Names come from a file the host wrote; control bytes in one must not
    // reach the console.
    for (char& c : reason) {
      // The `c >= 0` test passes bytes that read as negative where char is signed, so only the
      // ASCII controls and DEL are replaced.
      if ((c >= 0 && c < ' ') || c == 0x7f) c = '?';
    }
    console_ << " lumbor: " << reason << "\n";
    end_text_ = reason;
    return false;
  };
  auto rc = read_run_control(directory_, console_);
  if (!rc) return cannot("cannot open the run-control file NAMES.dat");
  names_ = std::move(*rc);
  const char* roles[] = {"input data file", "report file",    "plot-data file",
                         "iteration log",   "p-y curve file", "earth-pressure file"};
  // Only the first four roles must be named; the p-y curve file and the earth-pressure file may be
  // left out.
  for (std::size_t i = 0; i < 4; ++i) {
    if (!names_.names[i] || names_.names[i]->empty()) {
      return cannot(std::string("NAMES.dat holds no name for the ") + roles[i]);
    }
  }
  // The reader takes the input in large blocks of its own: the input file
  // needs no buffer besides.
  input_file_.rdbuf()->pubsetbuf(nullptr, 0);
  // One block of three buffers of 65536 bytes each; the report takes offset 0, the plot data
  // 65536, the log 131072.
  file_buffers_.reset(new char[3 * kFileBuffer]);  // left unset: the streams fill it
  std::filebuf* buffered[] = {report_file_.rdbuf(), plot_file_.rdbuf(), log_file_.rdbuf()};
  for (std::size_t i = 0; i < 3; ++i) {
    buffered[i]->pubsetbuf(file_buffers_.get() + i * kFileBuffer,
                           static_cast<std::streamsize>(kFileBuffer));
  }
  const std::filesystem::path input_path = resolve(directory_, *names_.input());
  input_file_.open(input_path, std::ios::binary);
  if (!input_file_) return cannot("cannot open the input data file " + *names_.input());
  // A file the run writes that is the input data file itself would be emptied
  // before a line of the input was read: the wall data would be lost.
  for (std::size_t i = 1; i < 6; ++i) {
    if (!names_.names[i] || names_.names[i]->empty()) continue;
    std::error_code ignored;
    if (std::filesystem::equivalent(input_path, resolve(directory_, *names_.names[i]), ignored)) {
      return cannot(std::string("the ") + roles[i] + " " + *names_.names[i] +
                    " is the input data file");
    }
  }
  std::ofstream* outputs[] = {&report_file_, &plot_file_, &log_file_};
  for (std::size_t i = 0; i < 3; ++i) {
    // Opened only after the check above, since the truncation would empty a file that was also the
    // input.
    outputs[i]->open(resolve(directory_, *names_.names[i + 1]), std::ios::binary | std::ios::trunc);
    if (!*outputs[i]) {
      return cannot(std::string("cannot open the ") + roles[i + 1] + " " + *names_.names[i + 1]);
    }
  }
  reader_.emplace(input_file_);
  reader_->trace_into(input_trace_);
  return true;
}

int Run::execute() {
  // A run on streams opens nothing: its reader takes the caller's input directly.
  if (working_files_ != nullptr) {
    reader_.emplace(*input_);
    reader_->trace_into(input_trace_);
  } else if (!open_files()) {
    return LUMBOR_NOT_RUN;
  }
  // Set only once the input is available, so a run that could not open its files keeps NotStarted.
  end_ = RunEnd::Finished;
  try {
    try {
      bool another = true;
      while (another) {
        problem_pass();
        const ProblemEnd end = problem_end(KEND_, data_.control.NSTAGE);
        another = end != ProblemEnd::RunEnds;
        // Before the next problem, the results block of the plot data is written, sized by the
        // long-term block count when a long-term problem follows and by the stage count otherwise.
        if (another) {
          Problem problem{*reader_, report_, log_, *plot_out_, problem_console(), data_,
                          common::UnitSystem::of(data_.control.IUNIT), solver_, w_, names_,
                          directory_, {}, &solve_time_};
          plot_results_block_step(
              problem, end == ProblemEnd::LongTermFollows ? kLongTermBlockCount : NSTAGE_copy_,
              last_full_rows_);
        }
      }
    } catch (const common::InputError& error) {
      // The message goes to the record of the problem being read, then to the report with a
      // five-space indent, its detail line and the blank lines the error asks for.
      note(ResultMessage::Kind::Error, error.what());
      report_.empty_lines(2);
      report_.line("     " + std::string(error.what()));
      if (!error.detail.empty()) report_.line("     " + error.detail);
      report_.empty_lines(error.trailing_empty_lines);
      data_.solution.valid = false;
      end_ = RunEnd::InputError;
      end_text_ = error.full_text();
    } catch (const common::EndOfRun&) {
      data_.solution.valid = false;
      end_ = RunEnd::NegativeCount;
    }
    // Reached after a normal end, an input error or a negative count alike.
    end_of_run();
  } catch (const common::Stop& stop) {
    end_ = RunEnd::Stopped;
    end_text_ = stop.code;
    note(ResultMessage::Kind::Stop, stop.code.empty() ? "STOP" : "STOP " + stop.code);
    console_ << (stop.code.empty() ? std::string("STOP") : "STOP " + stop.code) << "\n";
    close_outputs();
    return LUMBOR_NOT_RUN;
  }
  // Checked after the outputs are closed or flushed, so a failure in the last flush is caught as
  // well.
  if (!files_written_cleanly()) {
    end_ = RunEnd::WriteFailed;
    return LUMBOR_NOT_RUN;
  }
  return LUMBOR_RUN_ENDED;
}

void Run::problem_pass() {
  common::FreeReader& reader = *reader_;
  // The record comes first, so that a title that cannot be read is told in it.
  ProblemRecord& record = record_.problems.emplace_back();
  // The number is taken before the title is read, and the counter moves only after the read
  // succeeds, so a title that fails leaves the counter unchanged.
  record.number = problem_counter_ + 1;
  const std::string title = reader.read_title(70);
  ++problem_counter_;
  if (problem_counter_ == 1) run_title_ = title;
  record.title = title;

  // Every problem carries all of its tables. The control records are read
  // over the values the problem before left: a field they leave empty (",,",
  // "r*" or a "/" before it) keeps that value. The unit system starts afresh.
  common::Control carried = std::move(data_.control);
  // Everything but the control records starts empty; the unit system, the specified deflection
  // points and the record line numbers start afresh as well.
  data_ = common::Data{};
  data_.control = std::move(carried);
  data_.control.TITLE = title;
  data_.control.IUNIT = 1;
  data_.control.points.clear();
  data_.control.record_1_line = data_.control.record_2_line = 0;
  KEND_ = kKendLastOfRun;
  common::Control& control = data_.control;
  input::read_control_record_1(reader, control);

  if (problem_counter_ > 1) report_.empty_lines(2);
  write_report_header(report_, names_, instant_.when());
  Problem problem{reader, report_, log_, *plot_out_, problem_console(), data_,
                  common::UnitSystem::of(control.IUNIT), solver_, w_, names_, directory_,
                  HeadingInput{problem_counter_, control.NSTAGE, title, run_title_}, &solve_time_,
                  &record, working_files_};
  record.NSTAGE = control.NSTAGE;
  // NSTAGE of 2 or more makes a stage; otherwise the first problem is single and any later one
  // long-term, e.g. problem 2 with NSTAGE 0.
  record.kind = control.NSTAGE >= 2       ? ProblemKind::Stage
                : problem_counter_ <= 1 ? ProblemKind::Single
                                        : ProblemKind::LongTerm;
  record.heading = heading_text(problem.heading);
  record.IUNIT = control.IUNIT;
  report_.empty_lines(1);
  write_heading_form(report_, problem.heading);
  log_.empty_lines(1);
  write_heading_form(log_, problem.heading);
  NSTAGE_copy_ = control.NSTAGE;
  // Checked after the header and heading are written, so the report shows which problem the error
  // belongs to.
  if (control.IUNIT != 1 && control.IUNIT != 2) {
    throw common::input_error("ERROR -- UNIT SYSTEM IUNIT = ", control.IUNIT,
                              " IS NEITHER 1 (ENGLISH) NOR 2 (SI)")
        .at(reader.line_number());
  }

  input::echo_control_record_1(report_, control);
  input::read_control_record_2(reader, report_, control, problem.units);
  // The adjustment comes before count_run_work() and the grid copies below, so both the bounds and
  // the record see the adjusted grid.
  if (adjustment_ != nullptr) move_tip_of_grid(control, *adjustment_);
  problem.adjustment = adjustment_;
  count_run_work(control);
  common::Stations& stations = data_.stations;
  stations.N = control.NINC;
  stations.h = control.HINC;
  stations.length = control.NINC * control.HINC;
  record.N = control.NINC;
  record.h = control.HINC;
  record.XEXC = control.XEXC;
  record.WSTRIP = control.WSTRIP;
  record.DEFTOL = control.DEFTOL;
  for (common::StationArray* a : {&stations.EI, &stations.Q, &stations.S, &stations.T,
                                  &stations.R, &stations.P}) {
    a->reset(stations.N);
  }
  input::read_specified_deflections(reader, report_, control, problem.units);
  solver_.prepare(stations.N, stations.h, control.points);

  // A negative count ends the run through execute()'s NegativeCount branch; zero skips the wall
  // and soil steps but still runs the curve and solve steps.
  if (control.NWSEC < 0) throw common::EndOfRun{};
  if (control.NWSEC == 0) {
    report_.empty_lines(1);
    report_.line(std::string(20, ' '));
  } else {
    wall_model_step(problem);
    if (adjustment_ != nullptr) move_tip_of_wall(data_.wall, control, *adjustment_);
    station_data_step(problem);
    soil_and_pressure_step(problem);
    check_below_wall_step(problem);
  }
  py_curves_step(problem);
  solve_step(problem);
  if (facts_ != nullptr) facts_->push_back(
      {control, data_.wall, problem.strengths_reduced, data_.supports.tie_backs});
  // The end-of-problem code read last is what execute() uses to choose whether another problem
  // follows.
  reader.read(KEND_);
}

void Run::note(ResultMessage::Kind kind, std::string text) {
  if (record_.problems.empty()) return;  // the run ended before its first problem
  // Leading spaces are dropped; text of spaces only becomes an empty message.
  const std::size_t indent = text.find_first_not_of(' ');
  record_.problems.back().messages.push_back(
      {kind, indent == std::string::npos ? std::string() : text.substr(indent)});
}

void Run::end_of_run() {
  write_closing_line(report_);
  write_closing_line(log_);
  Problem problem{*reader_, report_, log_, *plot_out_, problem_console(), data_,
                  common::UnitSystem::of(data_.control.IUNIT), solver_, w_, names_, directory_, {}, &solve_time_};
  plot_results_block_step(problem, NSTAGE_copy_, last_full_rows_);
  close_outputs();
}

void Run::close_outputs() {
  report_.write_pending();
  log_.write_pending();
  // The caller's streams are flushed, never closed, so the caller can still read them.
  if (working_files_ != nullptr) {
    for (std::ostream* out : {report_out_, plot_out_, log_out_}) out->flush();
    return;
  }
  report_file_.close();
  input_file_.close();
  plot_file_.close();
  log_file_.close();
}

void Run::count_run_work(const common::Control& control) {
  // MAXIT below 1 counts as one iteration; NINC 40 with MAXIT 100 adds 41 stations and 4100
  // station solves.
  const long long stations = static_cast<long long>(control.NINC) + 1;
  const long long iterations = std::max(control.MAXIT, 1);
  run_station_solves_ += stations * iterations;
  run_iterations_ += iterations;
  run_stations_ += stations;
  const struct {
    long long total, limit;
    const char* what;
  } bounds[] = {
      {run_station_solves_, common::kMaxRunStationSolves,
       "STATION SOLVES (INCREMENTS + 1 TIMES MAXIMUM ITERATIONS)"},
      {run_iterations_, common::kMaxRunIterations, "ITERATIONS (ITERATION LOG LINES)"},
      {run_stations_, common::kMaxRunStations, "STATIONS OF RESULTS"},
  };
  for (const auto& b : bounds) {
    // The totals add up over all problems read so far, so a problem can be refused for the work of
    // earlier ones.
    if (b.total > b.limit) {
      throw common::input_error(
          "ERROR -- THE PROBLEMS OF THIS INPUT FILE TOGETHER ASK FOR TOO MUCH WORK")
          .with_detail("WITH PROBLEM " + std::to_string(problem_counter_) + " THEY ASK FOR " +
                       std::to_string(b.total) + " " + b.what + ", AT MOST " +
                       std::to_string(b.limit) + " IN ONE RUN (CONTROL RECORD 2" +
                       common::at_line(control.record_2_line) + ")");
    }
  }
}

bool Run::files_written_cleanly() {
  const std::pair<std::ostream*, const char*> outputs[] = {
      {report_out_, "report file"}, {plot_out_, "plot-data file"}, {log_out_, "iteration log"}};
  bool clean = true;
  for (const auto& [file, role] : outputs) {
    // Every output is checked and each failing one is told on the console; the end text keeps the
    // last of them.
    if (file->fail()) {
      console_ << " lumbor: the " << role << " could not be written completely\n";
      end_text_ = std::string("the ") + role + " could not be written completely";
      clean = false;
    }
  }
  return clean;
}

}  // namespace lumbor::engine
