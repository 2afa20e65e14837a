#include "host/host.h"

#include <sys/mman.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/working_file.h"
#include "engine/guarded_run.h"
#include "engine/run.h"
#include "engine/run_control.h"
#include "host/batch.h"
#include "host/design_command.h"
#include "host/results_json.h"
#include "host/results_page.h"
#include "host/run_summary.h"
#include "lumbor/lumbor.h"

namespace lumbor::host {
namespace fs = std::filesystem;
namespace {

// The longest name a record of the run-control file holds: a report names its
// files within that bound whichever host started its run.
constexpr std::size_t kNameColumns = 255;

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
         "       lumbor design INPUT [--fos] [--embedment [TARGET]] ...\n"
         "                                    factor of safety, required embedment and\n"
         "                                    utilisation (see lumbor design --help)\n"
         "       lumbor --help | --version\n\n"
         "With INPUT, the report STEM.out, the plot data STEM.plt and the iteration log\n"
         "STEM.log are written beside INPUT (or in DIR); --json also writes the results\n"
         "as STEM.json, --html a page with their charts as STEM.html. A summary of the\n"
         "results goes to the standard output unless --quiet is given.\n"
         "Exit codes: 0 the run ended normally; 1 wrong arguments; 2 the input had an\n"
         "error (see the report); 3 the run stopped; 4 a file could not be opened or written;\n"
         "5 the run ended on a failure it did not expect (the console says why).\n";
}

// Room of the buffer of each file the run writes, as in the engine's run on
// NAMES.dat: a report goes out in a few writes.
constexpr std::size_t kFileBuffer = std::size_t{1} << 16;

// The names of the working files, as their messages show them. The files
// themselves are kept in memory for the length of the run.
constexpr const char* kPyCurveFile = "pycurves.tmp";
constexpr const char* kEarthPressureFile = "pressure.tmp";

// The buffers of the files a run writes, mapped with the pages of the first
// `filled` bytes in place: one system call rather than a page fault for every
// 4 KiB the report and the plot data fill. The iteration log mostly fills a
// page or two of its buffer, which take their page faults as it does.
class FileBuffers {
 public:
  FileBuffers(std::size_t size, std::size_t filled) : size_(size) {
    void* mapped =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      data_ = static_cast<char*>(mapped);
      // A kernel without the call faults the pages in as they fill.
      (void)::madvise(mapped, filled, MADV_POPULATE_WRITE);
    } else {
      fallback_ = std::make_unique_for_overwrite<char[]>(size);
      data_ = fallback_.get();
    }
  }
  ~FileBuffers() {
    if (!fallback_) ::munmap(data_, size_);
  }
  FileBuffers(const FileBuffers&) = delete;
  FileBuffers& operator=(const FileBuffers&) = delete;
  char* get() const { return data_; }

 private:
  std::size_t size_;
  char* data_ = nullptr;
  std::unique_ptr<char[]> fallback_;
};

bool ended_with_files(engine::RunEnd end) {
  return end == engine::RunEnd::Finished || end == engine::RunEnd::NegativeCount ||
         end == engine::RunEnd::InputError || end == engine::RunEnd::Stopped;
}

// Says on the console why the run could not start, as the engine says it, and
// gives the outcome of a run that was not carried out.
engine::RunOutcome not_started(std::string reason, std::ostream& err) {
  // A control byte in a file name must not reach the console.
  for (char& c : reason) {
    if ((c >= 0 && c < ' ') || c == 0x7f) c = '?';
  }
  err << " lumbor: " << reason << "\n";
  engine::RunOutcome outcome;
  outcome.end = engine::RunEnd::NotStarted;
  outcome.code = LUMBOR_NOT_RUN;
  outcome.text = std::move(reason);
  return outcome;
}

// Opens the input data file and the report, plot data and iteration log of
// `files` and runs the engine on them; the working files stay in memory. The
// report headers show the names as given.
engine::RunOutcome run_on_files(const RunFiles& files, std::ostream& err) {
  // Declared before the streams, so that it outlives their last flush.
  const FileBuffers buffers(3 * kFileBuffer, 2 * kFileBuffer);
  std::ifstream input;
  std::ofstream report, plot, log;
  // The engine's reader takes the input in large blocks of its own.
  input.rdbuf()->pubsetbuf(nullptr, 0);
  input.open(files.input, std::ios::binary);
  if (!input) return not_started("cannot open the input data file " + files.input.string(), err);
  const struct {
    std::ofstream& stream;
    const fs::path& path;
    const char* role;
  } outputs[] = {{report, files.report, "report file"},
                 {plot, files.plot, "plot-data file"},
                 {log, files.log, "iteration log"}};
  // A results file that is the input data file itself would be emptied before
  // a line of the input was read: the wall data would be lost.
  for (const auto& o : outputs) {
    std::error_code ignored;
    if (fs::equivalent(files.input, o.path, ignored)) {
      return not_started(
          std::string("the ") + o.role + " " + o.path.string() + " is the input data file", err);
    }
  }
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    outputs[i].stream.rdbuf()->pubsetbuf(buffers.get() + i * kFileBuffer,
                                         static_cast<std::streamsize>(kFileBuffer));
    outputs[i].stream.open(outputs[i].path, std::ios::binary | std::ios::trunc);
    if (!outputs[i].stream) {
      return not_started(
          std::string("cannot open the ") + outputs[i].role + " " + outputs[i].path.string(), err);
    }
  }

  engine::RunControl names;
  names.version_label = engine::own_version_label();
  names.names = {files.input.string(), files.report.string(), files.plot.string(),
                 files.log.string(),   kPyCurveFile,          kEarthPressureFile};
  common::WorkingFileStore working_files;
  engine::RunOutcome outcome;
  try {
    engine::Run run(engine::RunStreams{input, report, plot, log, std::move(names), working_files},
                    err, engine::AnalysisInstant::from_environment());
    outcome = engine::execute_guarded(run, err);
  } catch (const std::exception& e) {
    // Memory ran out while the run was set up.
    err << " lumbor: the run ended unexpectedly: " << e.what() << "\n";
    outcome = engine::RunOutcome{};
    outcome.end = engine::RunEnd::Unexpected;
    outcome.code = LUMBOR_NOT_RUN;
    outcome.text = e.what();
  }

  // The engine has checked what it handed to the files; their last block goes
  // out as they close, and a failure then is a write failure as well.
  input.close();
  std::string failure;
  for (const auto& o : outputs) {
    const bool said = o.stream.fail() && outcome.end == engine::RunEnd::WriteFailed;
    o.stream.close();
    if (!o.stream.fail() || said) continue;
    err << " lumbor: the " << o.role << " could not be written completely\n";
    if (failure.empty()) {
      failure = std::string("the ") + o.role + " could not be written completely";
    }
  }
  if (!failure.empty() && ended_with_files(outcome.end)) {
    outcome.end = engine::RunEnd::WriteFailed;
    outcome.code = LUMBOR_NOT_RUN;
    outcome.text = failure;
  }
  return outcome;
}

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
    // The report header shows each name on a line of its own.
    if (name.find_first_of("\n\r") != std::string::npos) {
      err << "lumbor: the file name \"" << name << "\" holds a line break; rename the file\n";
      return kExitFileError;
    }
  }

  const engine::RunOutcome outcome = run_on_files(files, err);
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
  if (args.front() == "design") return run_design({args.begin() + 1, args.end()}, out, err);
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
