#include "host/host.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <istream>
#include <sstream>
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
#include "host/atomic_file.h"
#include "host/batch.h"
#include "host/check_command.h"
#include "host/new_command.h"
#include "host/results_display.h"
#include "host/design_command.h"
#include "host/results_json.h"
#include "host/results_page.h"
#include "host/run_names.h"
#include "host/run_summary.h"
#include "host/studio_command.h"
#include "lumbor/lumbor.h"

namespace lumbor::host {
namespace fs = std::filesystem;
namespace {

// The names of the report header and the results document for the standard
// streams.
constexpr const char* kStandardInputName = "(standard input)";
constexpr const char* kStandardOutputName = "(standard output)";

// What `lumbor INPUT` is asked to do beyond the run itself.
struct Options {
  std::string out_dir;
  bool report_to_stdout = false;  // --stdout or --report -: the report on the standard output
  bool json = false;   // write STEM.json
  bool html = false;   // write STEM.html
  bool quiet = false;  // no summary, progress lines or warnings: only failures are shown
  bool display_units = false;  // --units display: STEM.json adds the display values
};

void usage(std::ostream& out) {
  out << "Usage: lumbor                      run the engine on NAMES.dat in the current directory\n"
         "       lumbor INPUT [--out-dir DIR] [--json [--units display]] [--html] [--quiet]\n"
         "                    [--stdout | --report -]\n"
         "                                    analyse the input data file INPUT (- reads\n"
         "                                    it from the standard input)\n"
         "       lumbor batch DIR|FILES... [-j N] [--summary out.csv] [--out-dir DIR]\n"
         "                    [--json] [--html] [--resume] [--quiet] [--progress]\n"
         "                                    analyse many input data files at once\n"
         "                                    (see lumbor batch --help)\n"
         "       lumbor check INPUT [--json]  show how INPUT is read, record by record\n"
         "       lumbor new cantilever|tied|braced|staged [--si|--english] [-o FILE]\n"
         "                                    write a starter input that runs as written\n"
         "       lumbor studio [-o FILE]      write lumbor studio, a page that edits and\n"
         "                                    analyses a wall in the browser\n"
         "       lumbor design INPUT [--fos] [--embedment [TARGET]] ...\n"
         "                                    factor of safety, required embedment and\n"
         "                                    utilisation (see lumbor design --help)\n"
         "       lumbor --help | --version\n\n"
         "With INPUT, the report STEM.out, the plot data STEM.plt and the iteration log\n"
         "STEM.log are written beside INPUT (or in DIR, created with its parents); an\n"
         "input read from the standard input has the STEM stdin and its files go to DIR\n"
         "or the current directory. --stdout (or --report -) writes the report to the\n"
         "standard output instead of STEM.out, and no summary; the other files are\n"
         "written as usual. --json also writes the results\n"
         "as STEM.json (in the engine's units; --units display adds each problem's values\n"
         "per foot or metre of wall in display units), --html a page with their charts\n"
         "as STEM.html. A summary of the results, in display units, goes to the\n"
         "standard output unless --quiet is given; with --quiet only what tells of a\n"
         "failure reaches the console.\n"
         "Exit codes: 0 the run ended normally and every problem has a solution; 1 wrong\n"
         "arguments; 2 the input had an error (see the report); 3 the run stopped; 4 a file\n"
         "could not be opened or written; 5 the run ended on a failure it did not expect\n"
         "(the console says why); 6 the run ended, but a problem has no solution (the\n"
         "deflection limit was exceeded, or the deflections did not close or are not finite).\n";
}

// Room of the buffer of each file the run writes, as in the engine's run on
// NAMES.dat: a report goes out in a few writes.
constexpr std::size_t kFileBuffer = std::size_t{1} << 16;

// The names of the working files, as their messages show them. The files
// themselves are kept in memory for the length of the run.
constexpr const char* kPyCurveFile = "pycurves.tmp";
constexpr const char* kEarthPressureFile = "pressure.tmp";

// The buffers of the files a run writes, one after another, left unset: the
// streams fill them.
class FileBuffers {
 public:
  explicit FileBuffers(std::size_t size) : data_(std::make_unique_for_overwrite<char[]>(size)) {}
  char* get() const { return data_.get(); }

 private:
  std::unique_ptr<char[]> data_;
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

// The files of one run, each written beside its target and renamed over it
// with the others when the run has ended with them.
struct RunOutputs {
  AtomicFile report, plot, log, json, html;
};

// Opens the input data file and the report, plot data and iteration log of
// `files` and runs the engine on them; the working files stay in memory. The
// report headers show the names as given; the results go to the temporary
// files of `outputs`, which replace nothing yet. With `given_input` the input
// is read from it rather than from the file; with `report_out` the report goes
// there rather than to its file.
engine::RunOutcome run_on_files(const RunFiles& files, RunOutputs& outputs, std::ostream& err,
                                bool quiet, std::istream* given_input, std::ostream* report_out) {
  // Declared before the streams, so that it outlives their last flush.
  const FileBuffers buffers(3 * kFileBuffer);
  // Opened without waiting and looked at once open: what lies there now is
  // what is read, and only a regular file is.
  std::string why;
  struct InputDescriptor {
    int fd = -1;
    ~InputDescriptor() {
      if (fd >= 0) ::close(fd);
    }
  } input_descriptor;
  std::optional<DescriptorInput> input_buffer;
  std::optional<std::istream> input_file;
  if (given_input == nullptr) {
    input_descriptor.fd = open_input(files.input, why);
    if (input_descriptor.fd < 0) {
      return not_started("cannot read the input data file " + files.input.string() + ": " + why,
                         err);
    }
    input_buffer.emplace(input_descriptor.fd);
    input_file.emplace(&*input_buffer);
  }
  std::istream& input = given_input != nullptr ? *given_input : *input_file;
  const struct {
    AtomicFile& file;
    const fs::path& path;
    const char* role;
  } targets[] = {{outputs.report, files.report, "report file"},
                 {outputs.plot, files.plot, "plot-data file"},
                 {outputs.log, files.log, "iteration log"}};
  // A results file that is the input data file itself would take its place:
  // the wall data would be lost.
  for (const auto& o : targets) {
    std::error_code ignored;
    if (given_input == nullptr && fs::equivalent(files.input, o.path, ignored)) {
      return not_started(
          std::string("the ") + o.role + " " + o.path.string() + " is the input data file", err);
    }
  }
  std::optional<DescriptorBuffer> out_buffers[3];
  std::optional<std::ostream> streams[3];
  for (std::size_t i = 0; i < std::size(targets); ++i) {
    if (i == 0 && report_out != nullptr) {
      streams[i].emplace(report_out->rdbuf());
      continue;
    }
    if (!targets[i].file.create(targets[i].path, why)) {
      return not_started(std::string("cannot open the ") + targets[i].role + " " +
                             targets[i].path.string() + ": " + why,
                         err);
    }
    out_buffers[i].emplace(targets[i].file.descriptor(), buffers.get() + i * kFileBuffer,
                           kFileBuffer);
    streams[i].emplace(&*out_buffers[i]);
  }

  engine::RunControl names;
  names.version_label = engine::own_version_label();
  names.names = {files.input.string(), files.report.string(), files.plot.string(),
                 files.log.string(),   kPyCurveFile,          kEarthPressureFile};
  common::WorkingFileStore working_files;
  engine::RunOutcome outcome;
  try {
    engine::Run run(
        engine::RunStreams{input, *streams[0], *streams[1], *streams[2], std::move(names),
                           working_files},
        err, engine::AnalysisInstant::from_environment());
    run.set_quiet(quiet);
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
  // out now, and a failure then is a write failure as well.
  std::string failure;
  for (std::size_t i = 0; i < std::size(targets); ++i) {
    const bool said = streams[i]->fail() && outcome.end == engine::RunEnd::WriteFailed;
    streams[i]->flush();
    if (!streams[i]->fail() || said) continue;
    err << " lumbor: the " << targets[i].role << " could not be written completely\n";
    if (failure.empty()) {
      failure = std::string("the ") + targets[i].role + " could not be written completely";
    }
  }
  if (!failure.empty() && ended_with_files(outcome.end)) {
    outcome.end = engine::RunEnd::WriteFailed;
    outcome.code = LUMBOR_NOT_RUN;
    outcome.text = failure;
  }
  return outcome;
}

// The whole of an input data file read from `in` (the standard input), or
// nothing, with `why` set, when it is larger than a run reads.
std::optional<std::string> read_whole(std::istream& in, std::string& why) {
  std::string text;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    if (text.size() + static_cast<std::size_t>(in.gcount()) > kMaxBatchInputBytes) {
      why = "it is larger than " + std::to_string(kMaxBatchInputBytes >> 20) + " MB";
      return std::nullopt;
    }
    text.append(block, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    why = "it could not be read";
    return std::nullopt;
  }
  return text;
}

int analyse_file(const std::string& input_arg, const Options& options, std::istream& in,
                 std::ostream& out, std::ostream& err) {
  const std::string& out_dir_arg = options.out_dir;
  const bool from_stdin = input_arg == "-";
  std::error_code ec;
  // Read from the standard input, the input has no folder: its results go to
  // the output directory or the current one, named after "stdin".
  const fs::path input = from_stdin ? fs::current_path(ec) / "stdin" : fs::absolute(input_arg, ec);
  if (ec) {
    err << "lumbor: cannot read the input data file " << input_arg << "\n";
    return kExitFileError;
  }
  if (!from_stdin) {
    if (const std::optional<std::string> why = unreadable_input(input)) {
      err << "lumbor: cannot read the input data file " << input_arg << ": " << *why << "\n";
      return kExitFileError;
    }
  }
  fs::path out_dir = input.parent_path();
  if (!out_dir_arg.empty()) {
    out_dir = fs::absolute(out_dir_arg, ec);
    std::error_code ignored;
    const bool there = !ec && fs::exists(out_dir, ignored);
    if (!ec && !there) fs::create_directories(out_dir, ec);
    if (ec || !fs::is_directory(out_dir, ignored)) {
      err << "lumbor: cannot create the output directory " << out_dir_arg << ": "
          << (ec ? ec.message() : "it is not a directory") << "\n";
      return kExitFileError;
    }
  }
  std::optional<std::string> stdin_text;
  if (from_stdin) {
    std::string why;
    stdin_text = read_whole(in, why);
    if (!stdin_text) {
      err << "lumbor: cannot read the input data file from the standard input: " << why << "\n";
      return kExitFileError;
    }
  }
  const std::string stem = input.stem().string();
  const fs::path report =
      options.report_to_stdout ? fs::path(kStandardOutputName) : out_dir / (stem + ".out");
  const fs::path plot = out_dir / (stem + ".plt");
  const fs::path log = out_dir / (stem + ".log");
  RunFiles files{from_stdin ? fs::path(kStandardInputName) : input, report, plot, log,
                 std::nullopt, std::nullopt};
  if (options.json) files.json = out_dir / (stem + ".json");
  if (options.html) files.html = out_dir / (stem + ".html");
  for (const auto& extra : {files.json, files.html}) {
    std::error_code ignored;
    if (extra && !from_stdin && fs::equivalent(input, *extra, ignored)) {
      err << "lumbor: the results file " << extra->string()
          << " would overwrite the input data file; rename the input\n";
      return kExitFileError;
    }
  }
  for (const fs::path& p : {files.input, report, plot, log}) {
    if (const std::optional<std::string> why = refused_file_name(p.string())) {
      err << "lumbor: " << *why << "\n";
      return kExitFileError;
    }
  }
  // A results file may replace only a regular file: a directory, device or
  // FIFO in its place is said before the run, and left as it is.
  const std::pair<const char*, std::optional<fs::path>> roles[] = {
      {"report file", options.report_to_stdout ? std::nullopt : std::optional(report)},
      {"plot-data file", plot},
      {"iteration log", log},
      {"results file", files.json}, {"results page", files.html}};
  for (const auto& [role, path] : roles) {
    if (!path) continue;
    if (const std::optional<std::string> why = unwritable_target(*path)) {
      err << "lumbor: cannot write the " << role << " " << path->string() << ": " << *why
          << "\n";
      return kExitFileError;
    }
  }

  // An interrupt removes the temporary files and leaves the previous results.
  const InterruptWatch watch(InterruptWatch::Mode::RemoveTemporariesAndEnd);
  RunOutputs outputs;
  std::optional<std::istringstream> stdin_input;
  if (stdin_text) stdin_input.emplace(std::move(*stdin_text));
  const engine::RunOutcome outcome =
      run_on_files(files, outputs, err, options.quiet, stdin_input ? &*stdin_input : nullptr,
                   options.report_to_stdout ? &out : nullptr);
  int code = exit_code(outcome);

  // The results of one run replace the previous ones as a set; a run that
  // could not write its files leaves the previous set as it was. The results
  // documents say how the run ended.
  bool replaced = false;
  if (ended_with_files(outcome.end)) {
    bool written = true;
    const auto write_document = [&](AtomicFile& file, const std::optional<fs::path>& path,
                                    const char* role, const auto& make_text) {
      if (!path || !written) return;
      std::string why;
      if (!file.create(*path, why) || !file.write(make_text())) {
        err << "lumbor: cannot write the " << role << " " << path->string()
            << (why.empty() ? "" : ": " + why) << "\n";
        written = false;
      }
    };
    if (files.json || files.html) {
      nlohmann::ordered_json doc = results_document(outcome, files);
      if (options.display_units) add_display_values(doc, outcome.record);
      write_document(outputs.json, files.json, "results file",
                     [&] { return results_json_text(doc); });
      write_document(outputs.html, files.html, "results page",
                     [&] { return results_page(doc, &outcome.record); });
    }
    std::vector<AtomicFile*> set{&outputs.plot, &outputs.log};
    if (!options.report_to_stdout) set.insert(set.begin(), &outputs.report);
    if (files.json) set.push_back(&outputs.json);
    if (files.html) set.push_back(&outputs.html);
    std::string why;
    if (written && !replace_targets(set, why)) {
      err << "lumbor: cannot write " << why << "\n";
      written = false;
    }
    replaced = written;
    if (!written) {
      err << "lumbor: the previous results are left as they were\n";
      if (code == kExitFinished || code == kExitNoSolution) code = kExitFileError;
    }
  }

  bool reported = replaced;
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
  // With the report on the standard output, the summary has no place there.
  if (reported && !options.quiet && !options.report_to_stdout) {
    write_summary(out, outcome.record, files);
    if (outcome.end == engine::RunEnd::Finished) {
      out << (outcome.record.any_unsolved() ? "The run ended; a problem has no solution.\n"
                                            : "The run ended normally.\n");
    }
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

int exit_code(const engine::RunOutcome& outcome) {
  const int code = exit_code(outcome.end);
  if (code == kExitFinished && outcome.record.any_unsolved()) return kExitNoSolution;
  return code;
}

int run_host(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return run_host(argc, argv, std::cin, out, err);
}

int run_host(int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Without an argument the host is a front end like any other: the exit code
  // is the entry point's return code. A person who typed the bare command in
  // a folder without NAMES.dat is shown how to use it, after the entry
  // point's own message.
  if (args.empty()) {
    std::error_code ec;
    const bool names_there = fs::exists(fs::symlink_status("NAMES.dat", ec));
    const int code =
        engine::run_guarded(".", err, engine::AnalysisInstant::from_environment()).code;
    if (!names_there) {
      err << "\n";
      usage(err);
    }
    return code;
  }
  // A batch; an input data file named "batch" is given as ./batch.
  if (args.front() == "batch") return run_batch({args.begin() + 1, args.end()}, out, err);
  if (args.front() == "check") return run_check({args.begin() + 1, args.end()}, out, err);
  if (args.front() == "new") return run_new({args.begin() + 1, args.end()}, out, err);
  if (args.front() == "studio") return run_studio({args.begin() + 1, args.end()}, out, err);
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
    } else if (a == "--stdout") {
      options.report_to_stdout = true;
    } else if (a == "--report") {
      if (i + 1 >= args.size() || args[i + 1] != "-") {
        err << "lumbor: --report takes - (the standard output); the report file is "
               "otherwise STEM.out\n";
        return kExitUsage;
      }
      ++i;
      options.report_to_stdout = true;
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "--html") {
      options.html = true;
    } else if (a == "--quiet" || a == "-q") {
      options.quiet = true;
    } else if (a == "--units") {
      if (i + 1 >= args.size() || (args[i + 1] != "display" && args[i + 1] != "engine")) {
        err << "lumbor: --units needs display or engine\n";
        return kExitUsage;
      }
      options.display_units = args[++i] == "display";
    } else if (a.size() > 1 && a[0] == '-') {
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
  return analyse_file(input, options, in, out, err);
}

}  // namespace lumbor::host
