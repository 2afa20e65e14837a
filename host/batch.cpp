#include "host/batch.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <charconv>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/memory_run.h"
#include "host/atomic_file.h"
#include "host/batch_summary.h"
#include "host/host.h"
#include "host/run_names.h"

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
  bool done = false;  // ran, or refused: not left over by an interrupt
};

// The text of an input data file; nothing, with `why` set, when it cannot be
// read. It is opened without waiting (an input replaced by a FIFO after it was
// listed must not hold the batch) and read only when it is a regular file.
std::optional<std::string> read_input(const fs::path& path, std::string& why) {
  const int fd = open_input(path, why);
  if (fd < 0) {
    why = "cannot read the input data file " + path.string() + ": " + why;
    return std::nullopt;
  }
  struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
  } descriptor{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > kMaxBatchInputBytes) {
    why = "the input data file is larger than " + std::to_string(kMaxBatchInputBytes >> 20) +
          " MB " + path.string();
    return std::nullopt;
  }
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read the input data file " + path.string();
      return std::nullopt;
    }
    if (n == 0) break;
    // A file that grew past the bound while it was read.
    if (text.size() + static_cast<std::size_t>(n) > kMaxBatchInputBytes) {
      why = "the input data file is larger than " + std::to_string(kMaxBatchInputBytes >> 20) +
            " MB " + path.string();
      return std::nullopt;
    }
    text.append(block, static_cast<std::size_t>(n));
  }
  return text;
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
    outcome.text = why;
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
    // The three files replace the previous ones as a set, or none does.
    if (outcome.end == engine::RunEnd::Finished || outcome.end == engine::RunEnd::NegativeCount ||
        outcome.end == engine::RunEnd::InputError || outcome.end == engine::RunEnd::Stopped) {
      AtomicFile report, plot, log;
      const struct {
        AtomicFile& file;
        const fs::path& path;
        const std::string& contents;
      } files[] = {{report, job.report, result.report},
                   {plot, job.plot, result.plot},
                   {log, job.log, result.log}};
      std::string failure;
      for (const auto& f : files) {
        std::string refused;
        if (!f.file.create(f.path, refused) || !f.file.write(f.contents)) {
          failure = "cannot write " + f.path.string() + (refused.empty() ? "" : ": " + refused);
          break;
        }
      }
      AtomicFile* const set[] = {&report, &plot, &log};
      std::string refused;
      if (failure.empty() && !replace_targets(set, refused)) failure = "cannot write " + refused;
      if (!failure.empty()) {
        outcome.end = engine::RunEnd::WriteFailed;
        outcome.text = failure + "; the previous results are left as they were";
      }
    }
  }
  job.code = exit_code(outcome);
  job.failure = job.code == kExitNoSolution ? "a problem has no solution (see its report)"
                                            : failure_line(outcome);
  job.rows = summary_rows(outcome, job.label);
  job.done = true;
}

// The input files a path names: a directory's *.dat entries sorted by name,
// or the path itself. An entry that is no regular file (a link that leads
// nowhere, a FIFO) is listed too, to be refused in its row.
std::vector<fs::path> inputs_named(const std::string& arg, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(arg, ec)) return {fs::path(arg)};
  std::vector<fs::path> found;
  for (fs::directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".dat") found.push_back(it->path());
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
      // The names the report would show, and the files it would write: the
      // single run refuses the same.
      for (const fs::path& p : {job.input, job.report, job.plot, job.log}) {
        if (!job.refused.empty()) break;
        if (std::optional<std::string> why = refused_file_name(p.string())) job.refused = *why;
      }
      if (!job.refused.empty()) continue;
      if (ec) {
        job.refused = "cannot read the input data file " + path.string();
      } else if (std::optional<std::string> why = unreadable_input(job.input)) {
        job.refused = "cannot read the input data file " + path.string() + ": " + *why;
      }
      const std::pair<const char*, const fs::path*> targets[] = {
          {"report file", &job.report}, {"plot-data file", &job.plot}, {"iteration log", &job.log}};
      for (const auto& [role, target] : targets) {
        if (!job.refused.empty()) break;
        if (std::optional<std::string> why = unwritable_target(*target)) {
          job.refused = std::string("cannot write the ") + role + " " + target->string() + ": " + *why;
        }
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
    job.done = true;
  }
  return jobs;
}

// Runs the jobs not refused on `workers` threads, the calling one among them.
// After an interrupt no job begins; those under way end and write their files.
void run_jobs(std::vector<Job>& jobs, unsigned workers, const engine::AnalysisInstant& instant) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs.size() && InterruptWatch::caught() == 0; i = next++) {
      Job& job = jobs[i];
      if (!job.refused.empty()) continue;
      try {
        run_job(job, instant);
      } catch (const std::exception& e) {
        // Memory ran out around the run (reading the input, keeping the rows).
        job.code = kExitUnexpected;
        job.failure = std::string("the run ended unexpectedly: ") + e.what();
        job.rows.clear();
        job.done = true;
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
         "Each input's files replace the previous ones together, or not at all. On an\n"
         "interrupt (SIGINT, SIGTERM) the runs under way end, no other starts, and the\n"
         "summary's last row says how many inputs did not run (exit code 130 or 143).\n"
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
    if (const std::optional<std::string> why = unwritable_target(*options.summary)) {
      err << "lumbor: cannot write the summary file " << options.summary->string() << ": " << *why
          << "\n";
      return kExitFileError;
    }
  }

  unsigned workers = options.workers;
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  workers = static_cast<unsigned>(std::min<std::size_t>(workers, jobs.size()));
  // An interrupt lets the runs under way end and write their files, and
  // starts no other; the summary then says what ran. One that comes while the
  // summary is written finds the runs done and is let go.
  const InterruptWatch watch(InterruptWatch::Mode::Note);
  run_jobs(jobs, workers, engine::AnalysisInstant::from_environment());
  const int interrupt = InterruptWatch::caught();

  // A failed input weighs more than one without a solution, which weighs more
  // than one solved: the exit code is that of the worst.
  int code = kExitFinished;
  std::size_t unsolved = 0, failed = 0, left = 0;
  for (const Job& job : jobs) {
    if (!job.done) {
      ++left;
      continue;
    }
    if (job.code == kExitFinished) continue;
    std::string label = job.label;
    // A control byte in a file name must not reach the console.
    for (char& c : label) {
      if ((c >= 0 && c < ' ') || c == 0x7f) c = '?';
    }
    std::string failure = job.failure;
    for (char& c : failure) {
      if ((c >= 0 && c < ' ') || c == 0x7f) c = '?';
    }
    err << "lumbor: " << label << ": " << failure << "\n";
    if (job.code == kExitNoSolution) {
      ++unsolved;
      continue;
    }
    ++failed;
    code = std::max(code, job.code);
  }
  if (failed == 0 && unsolved > 0) code = kExitNoSolution;
  const std::string interruption =
      interrupt == 0 ? std::string()
                     : std::string("the batch was interrupted by ") +
                           (interrupt == SIGINT ? "SIGINT" : "SIGTERM") + "; " +
                           std::to_string(left) + (left == 1 ? " input" : " inputs") +
                           " did not run";
  bool summary_written = false;
  if (options.summary) {
    std::string csv = summary_csv_header();
    for (const Job& job : jobs) {
      for (const SummaryRow& row : job.rows) csv += summary_csv_line(row);
    }
    if (interrupt != 0) csv += summary_csv_line(interrupted_row(interruption));
    std::string why;
    summary_written = write_file_atomically(*options.summary, csv, true, why);
    if (!summary_written) {
      err << "lumbor: cannot write the summary file " << options.summary->string() << ": " << why
          << "\n";
      code = code == kExitNoSolution ? kExitFileError : std::max(code, kExitFileError);
    }
  }
  const std::size_t ran = jobs.size() - left;
  out << jobs.size() << (jobs.size() == 1 ? " input" : " inputs") << ": "
      << ran - failed - unsolved << " solved, " << unsolved << " no solution, " << failed
      << " failed";
  if (interrupt != 0) out << ", " << left << " did not run";
  if (summary_written) out << "; summary in " << options.summary->string();
  out << "\n";
  if (interrupt != 0) {
    err << "lumbor: " << interruption << "\n";
    return 128 + interrupt;
  }
  return code;
}

}  // namespace lumbor::host
