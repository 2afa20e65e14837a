#include "host/host.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/guarded_run.h"
#include "host/batch.h"
#include "host/results_json.h"
#include "host/results_page.h"
#include "host/run_summary.h"

namespace lumbor::host {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kNameColumns = 255;  // a name in NAMES.dat holds at most this many characters

// What `lumbor INPUT` is asked to do beyond the run itself.
struct Options {
  std::string out_dir;
  bool json = false;   // write STEM.json
  bool html = false;   // write STEM.html
  bool quiet = false;  // no summary on stdout
};

void usage(std::ostream& out) {
  out << "Usage: lumbor                      run the engine on NAMES.dat in the current directory\n"
         "       lumbor INPUT [--out-dir DIR] [--json] [--html] [--quiet]\n"
         "                                    analyse the input data file INPUT\n"
         "       lumbor batch DIR|FILES... [-j N] [--summary out.csv]\n"
         "                                    analyse many input data files at once\n"
         "                                    (see lumbor batch --help)\n"
         "       lumbor --help | --version\n\n"
         "With INPUT, the report STEM.out, the plot data STEM.plt and the iteration log\n"
         "STEM.log are written beside INPUT (or in DIR); --json also writes the results\n"
         "as STEM.json, --html a page with their charts as STEM.html. A summary of the\n"
         "results goes to the standard output unless --quiet is given.\n"
         "Exit codes: 0 the run ended normally; 1 wrong arguments; 2 the input had an\n"
         "error (see the report); 3 the run stopped; 4 a file could not be opened or written;\n"
         "5 the run ended on a failure it did not expect (the console says why).\n";
}

// The files the run leaves in its working directory: the run-control file
// and the two working files it names.
constexpr const char* kWorkingFiles[] = {"NAMES.dat", "pycurves.tmp", "pressure.tmp"};

// An interrupted run (Ctrl-C, SIGTERM) must still remove its private working
// directory. The handler may only call what is safe in a signal handler, so the
// paths it removes are spelt out beforehand in fixed buffers: the one piece of
// process-wide state of the host, since a signal reaches no object.
constexpr std::size_t kPathRoom = 4096;
char g_work_dir[kPathRoom];
char g_work_files[std::size(kWorkingFiles)][kPathRoom];
volatile std::sig_atomic_t g_work_armed = 0;

extern "C" void remove_work_and_reraise(int signal_number) {
  if (g_work_armed != 0) {
    for (const char* file : g_work_files) ::unlink(file);
    ::rmdir(g_work_dir);
  }
  // End as the signal would have ended the program, so the caller sees it.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

bool copy_path(const std::string& path, char (&buffer)[kPathRoom]) {
  if (path.size() >= kPathRoom) return false;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

// Where the working directory goes: TMPDIR when it is set and not empty, else
// /tmp. Unlike the library's own lookup this never throws: a TMPDIR naming a
// missing directory or a file is reported as such.
struct TemporaryRoot {
  fs::path path;
  bool from_environment = false;
};

TemporaryRoot temporary_root() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') return {tmpdir, true};
  return {"/tmp", false};
}

// A private working directory, removed with everything in it when the run is
// over or interrupted. `failure` says why it could not be made.
class WorkingDirectory {
 public:
  WorkingDirectory() {
    const TemporaryRoot root = temporary_root();
    const std::string named =
        root.path.string() + (root.from_environment ? " (named by TMPDIR)" : "");
    std::error_code ec;
    const fs::file_status status = fs::status(root.path, ec);
    if (!fs::exists(status)) {
      failure_ = "cannot create a working directory in " + named + ": it does not exist";
      return;
    }
    if (!fs::is_directory(status)) {
      failure_ = "cannot create a working directory in " + named + ": it is not a directory";
      return;
    }
    std::string pattern = (root.path / "lumbor-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
      failure_ = "cannot create a working directory in " + named + ": " + std::strerror(errno);
      return;
    }
    path_ = buffer.data();
    arm_signals();
  }
  ~WorkingDirectory() {
    disarm_signals();
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  const fs::path& path() const { return path_; }
  const std::string& failure() const { return failure_; }

 private:
  void arm_signals() {
    bool copied = copy_path(path_.string(), g_work_dir);
    for (std::size_t i = 0; i < std::size(kWorkingFiles); ++i) {
      copied = copied && copy_path((path_ / kWorkingFiles[i]).string(), g_work_files[i]);
    }
    if (!copied) return;  // a path this long is refused by the names check anyway
    g_work_armed = 1;
    struct sigaction action {};
    action.sa_handler = remove_work_and_reraise;
    sigemptyset(&action.sa_mask);
    for (const int s : kCleanUpSignals) ::sigaction(s, &action, nullptr);
    armed_ = true;
  }
  void disarm_signals() {
    if (!armed_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int s : kCleanUpSignals) ::sigaction(s, &action, nullptr);
    g_work_armed = 0;
  }

  static constexpr int kCleanUpSignals[] = {SIGINT, SIGTERM, SIGHUP};
  fs::path path_;
  std::string failure_;
  bool armed_ = false;
};

// Writes `text` to `path` whole, or leaves no file there.
bool write_whole_file(const fs::path& path, const std::string& text) {
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (file) return true;
  }
  std::error_code ignored;
  fs::remove(path, ignored);
  return false;
}

int analyse_file(const std::string& input_arg, const Options& options, std::ostream& out,
                 std::ostream& err) {
  const std::string& out_dir_arg = options.out_dir;
  std::error_code ec;
  const fs::path input = fs::absolute(input_arg, ec);
  if (ec || !fs::is_regular_file(input, ec)) {
    err << "lumbor: cannot read the input data file " << input_arg << "\n";
    return kExitFileError;
  }
  const fs::path out_dir =
      out_dir_arg.empty() ? input.parent_path() : fs::absolute(out_dir_arg, ec);
  if (ec || !fs::is_directory(out_dir, ec)) {
    err << "lumbor: the output directory " << out_dir_arg << " does not exist\n";
    return kExitFileError;
  }
  const std::string stem = input.stem().string();
  const fs::path report = out_dir / (stem + ".out");
  const fs::path plot = out_dir / (stem + ".plt");
  const fs::path log = out_dir / (stem + ".log");
  RunFiles files{input, report, plot, log, std::nullopt, std::nullopt};
  if (options.json) files.json = out_dir / (stem + ".json");
  if (options.html) files.html = out_dir / (stem + ".html");
  for (const auto& extra : {files.json, files.html}) {
    std::error_code ignored;
    if (extra && fs::equivalent(input, *extra, ignored)) {
      err << "lumbor: the results file " << extra->string()
          << " would overwrite the input data file; rename the input\n";
      return kExitFileError;
    }
  }
  for (const fs::path& p : {input, report, plot, log}) {
    const std::string name = p.string();
    if (name.size() > kNameColumns) {
      err << "lumbor: the file name " << name << " is longer than " << kNameColumns
          << " characters\n";
      return kExitFileError;
    }
    // NAMES.dat holds one name a line and the engine drops trailing blanks: such
    // a name would reach the engine as another file's name.
    if (name.find_first_of("\n\r") != std::string::npos || name.back() == ' ' ||
        name.back() == '\t') {
      err << "lumbor: the file name \"" << name
          << "\" holds a line break or ends in a blank; rename the file\n";
      return kExitFileError;
    }
  }

  WorkingDirectory work;
  if (work.path().empty()) {
    err << "lumbor: " << work.failure() << "\n";
    return kExitFileError;
  }
  {
    std::string label = LUMBOR_VERSION_LABEL;
    label.resize(12, ' ');
    std::ofstream names(work.path() / "NAMES.dat", std::ios::binary);
    names << label << "\n"
          << input.string() << "\n"
          << report.string() << "\n"
          << plot.string() << "\n"
          << log.string() << "\n"
          << "pycurves.tmp\n"
          << "pressure.tmp\n";
    if (!names.flush()) {
      err << "lumbor: cannot write NAMES.dat in the working directory\n";
      return kExitFileError;
    }
  }

  const engine::RunOutcome outcome =
      engine::run_guarded(work.path(), err, engine::AnalysisInstant::from_environment());
  int code = exit_code(outcome.end);

  // The results documents say how the run ended, whatever the end.
  const auto write_document = [&](std::optional<fs::path>& path, const std::string& text) {
    if (!path) return;
    if (!write_whole_file(*path, text)) {
      err << "lumbor: cannot write " << path->string() << "\n";
      path.reset();
      if (code == kExitFinished) code = kExitFileError;
    }
  };
  if (files.json || files.html) {
    const nlohmann::ordered_json doc = results_document(outcome, files);
    if (files.json) write_document(files.json, results_json_text(doc));
    if (files.html) write_document(files.html, results_page(doc));
  }

  bool reported = true;
  switch (outcome.end) {
    case engine::RunEnd::Finished:
    case engine::RunEnd::NegativeCount:
    case engine::RunEnd::InputError:
    case engine::RunEnd::Stopped:
      break;
    case engine::RunEnd::NotStarted:
    case engine::RunEnd::WriteFailed:
    case engine::RunEnd::Unexpected:
      // The engine has already said on the console what failed.
      reported = false;
      break;
  }
  if (reported && !options.quiet) {
    write_summary(out, outcome.record, files);
    if (outcome.end == engine::RunEnd::Finished) out << "The run ended normally.\n";
    if (outcome.end == engine::RunEnd::NegativeCount) {
      out << "The run ended at a negative count in the input, as the input asks.\n";
    }
  }
  if (outcome.end == engine::RunEnd::InputError) {
    err << "lumbor: the input has an error: " << outcome.text << "\n";
  }
  if (outcome.end == engine::RunEnd::Stopped) {
    err << "lumbor: the run stopped (code " << (outcome.text.empty() ? "none" : outcome.text)
        << "); the report holds the data read up to the stop\n";
  }
  return code;
}

}  // namespace

int exit_code(engine::RunEnd end) {
  switch (end) {
    case engine::RunEnd::Finished:
    case engine::RunEnd::NegativeCount:
      return kExitFinished;
    case engine::RunEnd::InputError:
      return kExitInputError;
    case engine::RunEnd::Stopped:
      return kExitStopped;
    case engine::RunEnd::NotStarted:
    case engine::RunEnd::WriteFailed:
      return kExitFileError;
    case engine::RunEnd::Unexpected:
      return kExitUnexpected;
  }
  return kExitUnexpected;
}

int run_host(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Without an argument the host is a front end like any other: the exit code
  // is the entry point's return code.
  if (args.empty()) {
    return engine::run_guarded(".", err, engine::AnalysisInstant::from_environment()).code;
  }
  // A batch; an input data file named "batch" is given as ./batch.
  if (args.front() == "batch") return run_batch({args.begin() + 1, args.end()}, out, err);
  std::string input;
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      usage(out);
      return kExitFinished;
    }
    if (a == "--version") {
      out << "lumbor " << LUMBOR_VERSION_LABEL << "\n";
      return kExitFinished;
    }
    if (a == "--out-dir") {
      if (i + 1 >= args.size()) {
        err << "lumbor: --out-dir needs a directory\n";
        return kExitUsage;
      }
      options.out_dir = args[++i];
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "--html") {
      options.html = true;
    } else if (a == "--quiet" || a == "-q") {
      options.quiet = true;
    } else if (!a.empty() && a[0] == '-') {
      err << "lumbor: unknown option " << a << " (see lumbor --help)\n";
      return kExitUsage;
    } else if (input.empty()) {
      input = a;
    } else {
      err << "lumbor: only one input data file may be given (see lumbor --help)\n";
      return kExitUsage;
    }
  }
  if (input.empty()) {
    err << "lumbor: no input data file given (see lumbor --help)\n";
    return kExitUsage;
  }
  return analyse_file(input, options, out, err);
}

}  // namespace lumbor::host
