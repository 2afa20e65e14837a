#include "host/batch.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/memory_run.h"
#include "host/atomic_file.h"
#include "host/batch_plan.h"
#include "host/batch_summary.h"
#include "host/host.h"
#include "host/progress_line.h"
#include "host/results_json.h"
#include "host/results_page.h"
#include "host/run_names.h"
#include "host/summary_stream.h"

namespace lumbor::host {
namespace fs = std::filesystem;
namespace {

struct BatchOptions {
  std::vector<std::string> paths;
  unsigned workers = 0;  // 0: one per core
  std::optional<fs::path> summary;
  std::optional<fs::path> out_dir;
  bool json = false, html = false;
  bool quiet = false;     // no counts and no progress: only failures are told
  bool progress = false;  // a progress line also when the standard error is no terminal
  bool resume = false;    // inputs whose results are newer are not run again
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

// What became of one input, held until the rows of the inputs before it are
// written.
struct Finished {
  int code = kExitFinished;
  std::string failure;  // the console line of an input that did not end normally
  std::vector<SummaryRow> rows;
  bool skipped = false;  // a resumed batch found its results newer than it
};

Finished refused(const std::string& label, const std::string& why) {
  engine::RunOutcome outcome;
  outcome.end = engine::RunEnd::NotStarted;
  outcome.text = why;
  Finished f;
  f.code = exit_code(outcome.end);
  f.failure = why;
  f.rows = summary_rows(outcome, label);
  return f;
}

// The names of the results files, by their extension, as their messages say them.
const char* role_of(const std::string& extension) {
  if (extension == ".out") return "report file";
  if (extension == ".plt") return "plot-data file";
  if (extension == ".log") return "iteration log";
  if (extension == ".json") return "results file";
  return "results page";
}

// Every results file is there, a regular file, and newer than the input.
bool results_are_newer(const fs::path& input, const std::vector<fs::path>& results) {
  struct stat in {};
  if (::stat(input.c_str(), &in) != 0) return false;
  for (const fs::path& r : results) {
    struct stat st {};
    if (::stat(r.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_mtim.tv_sec < in.st_mtim.tv_sec ||
        (st.st_mtim.tv_sec == in.st_mtim.tv_sec && st.st_mtim.tv_nsec <= in.st_mtim.tv_nsec)) {
      return false;
    }
  }
  return true;
}

// Looks at input `index` and its results files as they are now, and runs it
// in memory; its files replace the previous ones as a set, or none does.
Finished run_input(const BatchPlan& plan, std::size_t index, bool resume,
                   const engine::AnalysisInstant& instant) {
  const BatchInput& in = plan.inputs[index];
  if (const std::string* why = plan.refusal(in)) return refused(in.label, *why);
  const fs::path input = plan.input_path(in);
  std::vector<fs::path> results;
  for (const std::string& extension : plan.extensions) {
    results.push_back(plan.results_path(in, extension));
  }
  // The names the report would show, and the files it would write: the
  // single run refuses the same.
  for (const fs::path* p : {&input, &std::as_const(results)[0], &std::as_const(results)[1],
                            &std::as_const(results)[2]}) {
    if (std::optional<std::string> why = refused_file_name(p->string())) {
      return refused(in.label, *why);
    }
  }
  if (std::optional<std::string> why = unreadable_input(input)) {
    return refused(in.label, "cannot read the input data file " + in.label + ": " + *why);
  }
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (std::optional<std::string> why = unwritable_target(results[i])) {
      return refused(in.label, std::string("cannot write the ") + role_of(plan.extensions[i]) +
                                   " " + results[i].string() + ": " + *why);
    }
    struct stat own {};
    if (::lstat(results[i].c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
      if (std::optional<std::string> why = plan.link_refusal(index, results[i])) {
        return refused(in.label, *why);
      }
    }
  }
  if (resume && results_are_newer(input, results)) {
    Finished f;
    f.skipped = true;
    f.rows.push_back(
        skipped_row(in.label, "its results files are newer than the input; it was not run again"));
    return f;
  }

  engine::RunOutcome outcome;
  std::string why;
  const std::optional<std::string> text = read_input(input, why);
  if (!text) {
    outcome.end = engine::RunEnd::NotStarted;
    outcome.text = why;
  } else {
    engine::MemoryRunRequest request;
    request.input = *text;
    request.input_name = input.string();
    request.report_name = results[0].string();
    request.plot_name = results[1].string();
    request.log_name = results[2].string();
    request.keep_report = request.keep_plot = request.keep_log = true;
    request.instant = instant;
    engine::MemoryRunResult result = engine::run_in_memory(request);
    outcome = std::move(result.outcome);
    if (outcome.end == engine::RunEnd::Finished || outcome.end == engine::RunEnd::NegativeCount ||
        outcome.end == engine::RunEnd::InputError || outcome.end == engine::RunEnd::Stopped) {
      // The results document and page as lumbor INPUT writes them.
      RunFiles files{input, results[0], results[1], results[2], std::nullopt, std::nullopt};
      std::vector<std::string> contents{std::move(result.report), std::move(result.plot),
                                        std::move(result.log)};
      for (std::size_t i = 3; i < results.size(); ++i) {
        (plan.extensions[i] == ".json" ? files.json : files.html) = results[i];
      }
      if (files.json || files.html) {
        const nlohmann::ordered_json doc = results_document(outcome, files);
        for (std::size_t i = 3; i < results.size(); ++i) {
          contents.push_back(plan.extensions[i] == ".json" ? results_json_text(doc)
                                                           : results_page(doc, &outcome.record));
        }
      }
      std::vector<AtomicFile> written(results.size());
      std::vector<AtomicFile*> set;
      std::string failure;
      for (std::size_t i = 0; i < results.size(); ++i) {
        std::string refusal;
        if (!written[i].create(results[i], refusal) || !written[i].write(contents[i])) {
          failure = "cannot write " + results[i].string() + (refusal.empty() ? "" : ": " + refusal);
          break;
        }
        set.push_back(&written[i]);
      }
      std::string refusal;
      if (failure.empty() && !replace_targets(set, refusal)) failure = "cannot write " + refusal;
      if (!failure.empty()) {
        outcome.end = engine::RunEnd::WriteFailed;
        outcome.text = failure + "; the previous results are left as they were";
      }
    }
  }
  Finished f;
  f.code = exit_code(outcome);
  f.failure = f.code == kExitNoSolution ? "a problem has no solution (see its report)"
                                        : failure_line(outcome);
  f.rows = summary_rows(outcome, in.label);
  return f;
}

// A control byte in a file name or message must not reach the console.
std::string printable(std::string text) {
  for (char& c : text) {
    if ((c >= 0 && c < ' ') || c == 0x7f) c = '?';
  }
  return text;
}

// Hands the inputs out in their order and writes what became of each in that
// order: its rows to the summary file, its failure to the console. A result
// that comes before those of earlier inputs waits for them, and no input is
// handed out more than `window` places ahead of the first one not yet
// written: at most `window` inputs' rows are held at any time.
class InOrder {
 public:
  InOrder(const BatchPlan& plan, std::size_t window, SummaryStream* summary, std::ostream& err,
          ProgressLine& progress)
      : plan_(plan),
        window_(window),
        slots_(window),
        summary_(summary),
        err_(err),
        progress_(progress) {
    counts_.total = plan.inputs.size();
  }

  // The next input to run; nothing when every input is handed out, or after
  // an interrupt.
  std::optional<std::size_t> take() {
    std::unique_lock lock(mutex_);
    // A signal cannot wake the wait: it is looked for a few times a second.
    while (next_ < counts_.total && next_ >= written_ + window_ && InterruptWatch::caught() == 0) {
      room_.wait_for(lock, std::chrono::milliseconds(100));
    }
    if (next_ >= counts_.total || InterruptWatch::caught() != 0) return std::nullopt;
    return next_++;
  }

  void finish(std::size_t index, Finished&& finished) {
    std::lock_guard lock(mutex_);
    slots_[index % window_] = std::move(finished);
    std::string csv;
    while (written_ < next_ && slots_[written_ % window_]) {
      Finished& f = *slots_[written_ % window_];
      for (const SummaryRow& row : f.rows) csv += summary_csv_line(row);
      ++counts_.done;
      if (f.skipped) {
        ++counts_.skipped;
      } else if (f.code != kExitFinished) {
        progress_.clear();
        err_ << "lumbor: " << printable(plan_.inputs[written_].label) << ": "
             << printable(f.failure) << "\n";
        if (f.code == kExitNoSolution) {
          ++counts_.unsolved;
        } else {
          ++counts_.failed;
          code_ = std::max(code_, f.code);
        }
      }
      slots_[written_ % window_].reset();
      ++written_;
    }
    if (summary_ != nullptr && !csv.empty()) summary_->append(csv);
    progress_.update(counts_);
    room_.notify_all();
  }

  const BatchCounts& counts() const { return counts_; }
  int worst_code() const { return code_; }

 private:
  const BatchPlan& plan_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::size_t window_;
  std::vector<std::optional<Finished>> slots_;
  std::size_t next_ = 0, written_ = 0;
  SummaryStream* summary_;
  std::ostream& err_;
  ProgressLine& progress_;
  BatchCounts counts_;
  int code_ = kExitFinished;
};

// Runs the inputs on `workers` threads, the calling one among them. After an
// interrupt no input begins; those under way end and write their files.
void run_inputs(const BatchPlan& plan, InOrder& order, unsigned workers, bool resume,
                const engine::AnalysisInstant& instant) {
  const auto work = [&] {
    while (const std::optional<std::size_t> i = order.take()) {
      Finished finished;
      try {
        finished = run_input(plan, *i, resume, instant);
      } catch (const std::exception& e) {
        // Memory ran out around the run (reading the input, keeping the rows).
        finished = Finished{};
        finished.code = kExitUnexpected;
        finished.failure = std::string("the run ended unexpectedly: ") + e.what();
      }
      order.finish(*i, std::move(finished));
    }
  };
  // Each worker runs one input after another: the memory a run frees is
  // kept for the next.
  engine::keep_freed_memory_for_next_runs();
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
  out << "Usage: lumbor batch DIR|FILES... [-j N] [--summary out.csv] [--out-dir DIR]\n"
         "                    [--json] [--html] [--resume] [--quiet] [--progress]\n"
         "Analyses every *.dat file of DIR (in the order of their names) or every FILE\n"
         "given, N at a time (default: one per core), each with its report STEM.out, plot\n"
         "data STEM.plt and iteration log STEM.log beside it, as lumbor INPUT writes them;\n"
         "--json and --html also write STEM.json and STEM.html. Runs begin once the\n"
         "inputs are listed, and each input's files are written as soon as it ends.\n"
         "--out-dir puts the results in DIR (created with its parents) instead, laid out\n"
         "as the inputs are below the deepest folder that holds them all: one folder's\n"
         "inputs go straight into DIR, a/x.dat and b/y.dat into DIR/a and DIR/b.\n"
         "An input whose results would be another's, or an input of the batch, is refused.\n"
         "--summary writes one row per problem to a CSV file, in the order of the inputs,\n"
         "as the inputs end: the outcome, any error message, the largest deflection,\n"
         "moment and shear with their depths and the tie-back forces.\n"
         "--resume runs again only the inputs whose results files are not all there and\n"
         "newer than the input; the others keep their files and have a row \"skipped\".\n"
         "An input that fails is named on the standard error as it ends. On a terminal\n"
         "the standard error shows how far the batch has come (done, failed, no solution,\n"
         "inputs a second, time left); --progress shows it also in a log, every 10 s.\n"
         "The last line counts the inputs solved (every problem has a solution), those\n"
         "with no solution (the run ended, but a problem has none), those that failed\n"
         "and those skipped; --quiet leaves it and the progress out.\n"
         "Each input's files replace the previous ones together, or not at all. On an\n"
         "interrupt (SIGINT, SIGTERM) the runs under way end, no other starts, the\n"
         "summary keeps the rows of every input done and its last row says how many did\n"
         "not run (exit code 130 or 143).\n"
         "Exit code: 0 when every input is solved (or skipped); else the largest exit\n"
         "code of the inputs that failed (see lumbor --help); else 6, some input has no\n"
         "solution.\n";
}

int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BatchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      batch_usage(out);
      return kExitFinished;
    }
    if (a == "-j" || a == "--summary" || a == "--out-dir") {
      if (i + 1 >= args.size()) {
        err << "lumbor: " << a
            << (a == "-j"          ? " needs a number of workers"
                : a == "--out-dir" ? " needs a directory"
                                   : " needs a file name")
            << " (see lumbor batch --help)\n";
        return kExitUsage;
      }
      const std::string& value = args[++i];
      if (a == "--summary") {
        options.summary = value;
        continue;
      }
      if (a == "--out-dir") {
        options.out_dir = value;
        continue;
      }
      const std::optional<unsigned> workers = worker_count(value);
      if (!workers) {
        err << "lumbor: -j " << value << " is not a number of workers from 1 to "
            << kMaxBatchWorkers << "\n";
        return kExitUsage;
      }
      options.workers = *workers;
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "--html") {
      options.html = true;
    } else if (a == "--quiet" || a == "-q") {
      options.quiet = true;
    } else if (a == "--progress") {
      options.progress = true;
    } else if (a == "--resume") {
      options.resume = true;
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

  // An interrupt lets the runs under way end and write their files, and
  // starts no other; the summary then says what ran. One that comes while the
  // inputs are listed starts none.
  const InterruptWatch watch(InterruptWatch::Mode::Note);
  std::string fatal;
  const std::optional<BatchPlan> plan =
      plan_batch({options.paths, options.out_dir, options.json, options.html}, err, fatal);
  if (!plan) {
    err << "lumbor: " << fatal << "\n";
    return kExitFileError;
  }
  if (plan->inputs.empty()) {
    err << "lumbor: the batch holds no input data file\n";
    return kExitUsage;
  }
  SummaryStream summary;
  if (options.summary) {
    if (const std::optional<fs::path> file = plan->file_of_the_batch(*options.summary)) {
      err << "lumbor: the summary file " << options.summary->string() << " would overwrite "
          << file->string() << "\n";
      return kExitFileError;
    }
    std::string why;
    if (!summary.open(*options.summary, summary_csv_header(), why)) {
      err << "lumbor: cannot write the summary file " << options.summary->string() << ": " << why
          << "\n";
      return kExitFileError;
    }
  }

  unsigned workers = options.workers;
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  workers = static_cast<unsigned>(std::min<std::size_t>(workers, plan->inputs.size()));
  const bool terminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
  ProgressLine progress(
      err, options.progress ? (terminal ? ProgressLine::Mode::Terminal : ProgressLine::Mode::Lines)
           : terminal && !options.quiet ? ProgressLine::Mode::Terminal
                                        : ProgressLine::Mode::None);
  // A slow input holds back the rows of those after it: 256 results a worker
  // may wait for it before the workers wait too.
  InOrder order(*plan, std::size_t{256} * workers, options.summary ? &summary : nullptr, err,
                progress);
  if (InterruptWatch::caught() == 0) {
    run_inputs(*plan, order, workers, options.resume, engine::AnalysisInstant::from_environment());
  }
  const int interrupt = InterruptWatch::caught();
  const BatchCounts& counts = order.counts();
  progress.finish(counts);

  // A failed input weighs more than one without a solution, which weighs more
  // than one solved: the exit code is that of the worst.
  int code = order.worst_code();
  if (counts.failed == 0 && counts.unsolved > 0) code = kExitNoSolution;
  const std::size_t left = counts.total - counts.done;
  const std::string interruption = interrupt == 0
                                       ? std::string()
                                       : std::string("the batch was interrupted by ") +
                                             (interrupt == SIGINT ? "SIGINT" : "SIGTERM") + "; " +
                                             std::to_string(left) +
                                             (left == 1 ? " input" : " inputs") + " did not run";
  bool summary_written = false;
  if (options.summary) {
    if (interrupt != 0) summary.append(summary_csv_line(interrupted_row(interruption)));
    std::string why;
    summary_written = summary.finish(why);
    if (!summary_written) {
      err << "lumbor: cannot write the summary file " << options.summary->string() << ": " << why
          << "\n";
      code = code == kExitNoSolution ? kExitFileError : std::max(code, kExitFileError);
    }
  }
  if (!options.quiet) {
    out << counts.total << (counts.total == 1 ? " input" : " inputs") << ": "
        << counts.done - counts.failed - counts.unsolved - counts.skipped << " solved, "
        << counts.unsolved << " no solution, " << counts.failed << " failed";
    if (counts.skipped > 0) out << ", " << counts.skipped << " skipped";
    if (interrupt != 0) out << ", " << left << " did not run";
    if (summary_written) out << "; summary in " << options.summary->string();
    out << "\n";
  }
  if (interrupt != 0) {
    err << "lumbor: " << interruption << " (" << counts.done << " of " << counts.total
        << " inputs done)\n";
    return 128 + interrupt;
  }
  return code;
}

}  // namespace lumbor::host
