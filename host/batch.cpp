#include "host/batch.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/memory_run.h"
#include "host/batch_summary.h"
#include "host/host.h"

namespace lumbor::host {
namespace fs = std::filesystem;
namespace {

struct BatchOptions {
  std::vector<std::string> paths;
  unsigned workers = 0;  // 0: one per core
  std::optional<fs::path> summary;
};

// One input of the batch and what became of it.
struct Job {
  std::string label;  // the input as the user named it, for the summary and the console
  fs::path input;     // absolute
  fs::path report, plot, log;
  std::string refused;  // why the input is not run; empty when it is
  // Filled by the worker that runs it.
  int code = kExitFinished;
  std::string failure;  // the console line of an input that did not end normally
  std::vector<SummaryRow> rows;
};

// Writes `text` to `path` whole, or leaves no file there.
bool write_whole_file(const fs::path& path, const std::string& text) {
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (file) return true;
  }
  std::error_code ignored;
  fs::remove(path, ignored);
  return false;
}

// The text of an input data file; nothing, with `why` set, when it cannot be read.
std::optional<std::string> read_input(const fs::path& path, std::string& why) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > kMaxBatchInputBytes) {
    why = "the input data file is larger than " + std::to_string(kMaxBatchInputBytes >> 20) + " MB";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    why = "cannot read the input data file";
    return std::nullopt;
  }
  return std::move(text).str();
}

std::string failure_line(const engine::RunOutcome& outcome) {
  switch (outcome.end) {
    case engine::RunEnd::Finished:
    case engine::RunEnd::NegativeCount:
      return "";
    case engine::RunEnd::InputError:
      return "the input has an error: " + outcome.text;
    case engine::RunEnd::Stopped:
      return "the run stopped (code " + (outcome.text.empty() ? "none" : outcome.text) +
             "); the report holds the data read up to the stop";
    case engine::RunEnd::NotStarted:
    case engine::RunEnd::WriteFailed:
      return outcome.text;
    case engine::RunEnd::Unexpected:
      return "the run ended unexpectedly" + (outcome.text.empty() ? "" : ": " + outcome.text);
  }
  return outcome.text;
}

// Runs one input in memory and writes its three files beside it.
void run_job(Job& job, const engine::AnalysisInstant& instant) {
  engine::RunOutcome outcome;
  std::string why;
  const std::optional<std::string> text = read_input(job.input, why);
  if (!text) {
    outcome.end = engine::RunEnd::NotStarted;
    outcome.text = why + " " + job.input.string();
  } else {
    engine::MemoryRunRequest request;
    request.input = *text;
    request.input_name = job.input.string();
    request.report_name = job.report.string();
    request.plot_name = job.plot.string();
    request.log_name = job.log.string();
    request.keep_report = request.keep_plot = request.keep_log = true;
    request.instant = instant;
    engine::MemoryRunResult result = engine::run_in_memory(request);
    outcome = std::move(result.outcome);
    const std::pair<const fs::path*, const std::string*> files[] = {
        {&job.report, &result.report}, {&job.plot, &result.plot}, {&job.log, &result.log}};
    for (const auto& [path, contents] : files) {
      if (write_whole_file(*path, *contents)) continue;
      // The run may have ended otherwise; a results file missing is worse.
      if (outcome.end == engine::RunEnd::Finished || outcome.end == engine::RunEnd::NegativeCount ||
          outcome.end == engine::RunEnd::InputError || outcome.end == engine::RunEnd::Stopped) {
        outcome.end = engine::RunEnd::WriteFailed;
        outcome.text = "cannot write " + path->string();
      }
    }
  }
  job.code = exit_code(outcome);
  job.failure = job.code == kExitNoSolution ? "a problem has no solution (see its report)"
                                            : failure_line(outcome);
  job.rows = summary_rows(outcome, job.label);
}

// The input files a path names: a directory's *.dat files sorted by name, or
// the path itself.
std::vector<fs::path> inputs_named(const std::string& arg, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(arg, ec)) return {fs::path(arg)};
  std::vector<fs::path> found;
  for (fs::directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->path().extension() == ".dat" && it->is_regular_file(type_ec)) {
      found.push_back(it->path());
    }
  }
  if (ec) {
    err << "lumbor: cannot list the directory " << arg << ": " << ec.message() << "\n";
  } else if (found.empty()) {
    err << "lumbor: no input data file (*.dat) in " << arg << "\n";
  }
  std::sort(found.begin(), found.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return found;
}

// The path that names one file however it was written: two names of one
// input compare equal.
fs::path identity(const fs::path& p) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(p, ec);
  return ec ? fs::absolute(p, ec).lexically_normal() : canonical;
}

// The jobs of the batch, with the inputs that cannot be run refused and said.
std::vector<Job> plan_jobs(const BatchOptions& options, std::ostream& err) {
  std::vector<Job> jobs;
  std::vector<fs::path> seen_inputs;
  for (const std::string& arg : options.paths) {
    for (const fs::path& path : inputs_named(arg, err)) {
      const fs::path id = identity(path);
      if (std::find(seen_inputs.begin(), seen_inputs.end(), id) != seen_inputs.end()) {
        err << "lumbor: " << path.string() << " is given more than once; it is run once\n";
        continue;
      }
      seen_inputs.push_back(id);
      Job& job = jobs.emplace_back();
      job.label = path.string();
      std::error_code ec;
      job.input = fs::absolute(path, ec);
      const std::string stem = job.input.stem().string();
      const fs::path dir = job.input.parent_path();
      job.report = dir / (stem + ".out");
      job.plot = dir / (stem + ".plt");
      job.log = dir / (stem + ".log");
      if (ec || !fs::is_regular_file(job.input, ec)) {
        job.refused = "cannot read the input data file " + path.string();
      }
    }
  }
  // A results file that is an input of the batch, or another input's results
  // file, would be overwritten while it is read or written.
  std::vector<std::pair<fs::path, const Job*>> outputs;
  for (Job& job : jobs) {
    if (!job.refused.empty()) continue;
    for (const fs::path& out : {job.report, job.plot, job.log}) {
      const fs::path id = identity(out);
      if (std::find(seen_inputs.begin(), seen_inputs.end(), id) != seen_inputs.end()) {
        job.refused = "its results file " + out.string() + " is an input data file of the batch";
        break;
      }
      const auto other = std::find_if(outputs.begin(), outputs.end(),
                                      [&id](const auto& o) { return o.first == id; });
      if (other != outputs.end()) {
        job.refused =
            "its results file " + out.string() + " is also that of " + other->second->label;
        break;
      }
    }
    if (!job.refused.empty()) continue;
    for (const fs::path& out : {job.report, job.plot, job.log}) {
      outputs.emplace_back(identity(out), &job);
    }
  }
  for (Job& job : jobs) {
    if (job.refused.empty()) continue;
    engine::RunOutcome outcome;
    outcome.end = engine::RunEnd::NotStarted;
    outcome.text = job.refused;
    job.code = exit_code(outcome.end);
    job.failure = job.refused;
    job.rows = summary_rows(outcome, job.label);
  }
  return jobs;
}

// Runs the jobs not refused on `workers` threads, the calling one among them.
void run_jobs(std::vector<Job>& jobs, unsigned workers, const engine::AnalysisInstant& instant) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      Job& job = jobs[i];
      if (!job.refused.empty()) continue;
      try {
        run_job(job, instant);
      } catch (const std::exception& e) {
        // Memory ran out around the run (reading the input, keeping the rows).
        job.code = kExitUnexpected;
        job.failure = std::string("the run ended unexpectedly: ") + e.what();
        job.rows.clear();
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < workers; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the work
    }
  }
  work();
  for (std::thread& thread : threads) thread.join();
}

std::optional<unsigned> worker_count(const std::string& text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 1 || value > kMaxBatchWorkers) return std::nullopt;
  return value;
}

}  // namespace

void batch_usage(std::ostream& out) {
  out << "Usage: lumbor batch DIR|FILES... [-j N] [--summary out.csv]\n"
         "Analyses every *.dat file of DIR (in the order of their names) or every FILE\n"
         "given, N at a time (default: one per core), each with its report STEM.out, plot\n"
         "data STEM.plt and iteration log STEM.log beside it, as lumbor INPUT writes them.\n"
         "--summary writes one row per problem to a CSV file: the outcome, any error\n"
         "message, the largest deflection, moment and shear with their depths and the\n"
         "tie-back forces. An input that fails is named on the standard error.\n"
         "The last line counts the inputs solved (every problem has a solution), those\n"
         "with no solution (the run ended, but a problem has none) and those that failed.\n"
         "Exit code: 0 when every input is solved; else the largest exit code of the\n"
         "inputs that failed (see lumbor --help); else 6, some input has no solution.\n";
}

int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BatchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      batch_usage(out);
      return kExitFinished;
    }
    if (a == "-j" || a == "--summary") {
      if (i + 1 >= args.size()) {
        err << "lumbor: " << a << (a == "-j" ? " needs a number of workers" : " needs a file name")
            << " (see lumbor batch --help)\n";
        return kExitUsage;
      }
      const std::string& value = args[++i];
      if (a == "--summary") {
        options.summary = value;
        continue;
      }
      const std::optional<unsigned> workers = worker_count(value);
      if (!workers) {
        err << "lumbor: -j " << value << " is not a number of workers from 1 to "
            << kMaxBatchWorkers << "\n";
        return kExitUsage;
      }
      options.workers = *workers;
    } else if (!a.empty() && a[0] == '-') {
      err << "lumbor: unknown option " << a << " (see lumbor batch --help)\n";
      return kExitUsage;
    } else {
      options.paths.push_back(a);
    }
  }
  if (options.paths.empty()) {
    err << "lumbor: batch needs a directory or input data files (see lumbor batch --help)\n";
    return kExitUsage;
  }

  std::vector<Job> jobs = plan_jobs(options, err);
  if (jobs.empty()) {
    err << "lumbor: the batch holds no input data file\n";
    return kExitUsage;
  }
  if (options.summary) {
    const fs::path id = identity(*options.summary);
    for (const Job& job : jobs) {
      for (const fs::path& p : {job.input, job.report, job.plot, job.log}) {
        if (identity(p) == id) {
          err << "lumbor: the summary file " << options.summary->string() << " would overwrite "
              << p.string() << "\n";
          return kExitFileError;
        }
      }
    }
  }

  unsigned workers = options.workers;
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  workers = static_cast<unsigned>(std::min<std::size_t>(workers, jobs.size()));
  run_jobs(jobs, workers, engine::AnalysisInstant::from_environment());

  // A failed input weighs more than one without a solution, which weighs more
  // than one solved: the exit code is that of the worst.
  int code = kExitFinished;
  std::size_t unsolved = 0, failed = 0;
  for (const Job& job : jobs) {
    if (job.code == kExitFinished) continue;
    err << "lumbor: " << job.label << ": " << job.failure << "\n";
    if (job.code == kExitNoSolution) {
      ++unsolved;
      continue;
    }
    ++failed;
    code = std::max(code, job.code);
  }
  if (failed == 0 && unsolved > 0) code = kExitNoSolution;
  if (options.summary) {
    std::string csv = summary_csv_header();
    for (const Job& job : jobs) {
      for (const SummaryRow& row : job.rows) csv += summary_csv_line(row);
    }
    if (!write_whole_file(*options.summary, csv)) {
      err << "lumbor: cannot write the summary file " << options.summary->string() << "\n";
      code = code == kExitNoSolution ? kExitFileError : std::max(code, kExitFileError);
    }
  }
  out << jobs.size() << (jobs.size() == 1 ? " input" : " inputs") << ": "
      << jobs.size() - failed - unsolved << " solved, " << unsolved << " no solution, " << failed
      << " failed";
  if (options.summary) out << "; summary in " << options.summary->string();
  out << "\n";
  return code;
}

}  // namespace lumbor::host
