/*
 * Runs the design command: it parses the arguments into options, reads the input file, names the
 * output files beside it, has `design::answer` produce every answer in one call, and then writes
 * the files and a console summary. `run_design` drives the whole path. The report, plot and log
 * are always written, and the JSON and HTML files only on request, each through an atomic write.
 * The three `write_` helpers only format answers that already exist. The exit code starts from the
 * end of the base run and becomes the file-error code only when a write fails after a finished
 * run.
 */
#include "host/design_command.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "common/display_units.h"
#include "design/design.h"
#include "engine/memory_run.h"
#include "host/atomic_file.h"
#include "host/batch.h"
#include "host/design_json.h"
#include "host/design_page.h"
#include "host/host.h"
#include "host/results_json.h"
#include "host/results_page.h"

namespace lumbor::host {
namespace fs = std::filesystem;
namespace {

// Parsed options. An empty `target` means no embedment search. `yield` is keyed by cross-section
// number and `capacity` by tie-back number.
struct DesignOptions {
  std::string input;
  bool fos = false;
  std::optional<double> target;
  // A later N=VALUE for the same N replaces the earlier one, because `numbered_value` assigns by
  // key.
  std::map<int, double> yield, capacity;
  bool json = false, html = false;
};

// A positive finite number written whole, or nothing.
std::optional<double> positive_number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // `errno` is cleared so that a range error from this call alone is seen: "1e999" overflows and
  // is refused, and a value too small to hold, such as "1e-400", may be refused the same way.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // `end` must reach the end of the text, so "2.5x" and "2.5 " are refused; "0" and negative
  // values fail the `v > 0.0` test.
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || !(v > 0.0)) {
    return std::nullopt;
  }
  return v;
}

// "N=VALUE" with N a number from 1 and VALUE a positive number.
bool numbered_value(const std::string& text, std::map<int, double>& into) {
  const std::size_t eq = text.find('=');
  // At most six digits may come before '=', which keeps `n` within 999999 and inside an int; "=5"
  // is refused because `eq` is 0.
  if (eq == std::string::npos || eq == 0 || eq > 6) return false;
  int n = 0;
  for (std::size_t i = 0; i < eq; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
  }
  const auto v = positive_number(text.substr(eq + 1));
  // "0=5" is refused here, while leading zeros are accepted, so "01=5" is read as number 1.
  if (n < 1 || !v) return false;
  into[n] = *v;
  return true;
}

// Writes `text` beside `path` and renames it over it when whole; a path that
// is no regular file is refused and left as it is.
bool write_file(const fs::path& path, const std::string& text, std::string& why) {
  return write_file_atomically(path, text, false, why);
}

// Non-finite values are shown as words; for example fixed(1.2345, 2) gives "1.23".
std::string fixed(double v, int decimals) {
  if (!std::isfinite(v)) return "not a number";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Four significant digits in fixed point, as an engineer reads a figure: no
// exponent, whole numbers for the large forces and moments.
std::string general(double v) {
  if (!std::isfinite(v)) return "not a number";
  const double a = std::fabs(v);
  // The decimals are 3 minus the floor of log10|v|, clamped to 0..6: 12.345 gives 2 decimals
  // ("12.35"), 0.012345 gives 5 ("0.01235"), and 45678 gives -1, clamped to 0 ("45678"). Values
  // under 0.001 keep 6 decimals and so show fewer than four significant digits.
  const int decimals =
      a == 0.0 ? 0 : std::clamp(3 - static_cast<int>(std::floor(std::log10(a))), 0, 6);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// "1 run", "12 runs".
std::string runs_text(int runs) { return std::to_string(runs) + (runs == 1 ? " run" : " runs"); }

// Prints one line per stage. The value of F is printed only for `Found`; the two bound states
// print the bound constant in place of `s.F`, and `NotDefined` prints only the note.
void write_factor(std::ostream& out, const design::FactorOfSafety& f) {
  out << "Factor of safety by strength reduction (to " << fixed(design::kFactorStep, 2) << ", "
      << runs_text(f.runs) << "):\n";
  for (const design::StageFactor& s : f.stages) {
    out << "  problem " << s.problem << ": ";
    switch (s.state) {
      case design::FactorState::Found:
        out << "F = " << fixed(s.F, 2) << "  (" << s.note << ")";
        break;
      case design::FactorState::AboveLargest:
        out << "F > " << fixed(design::kLargestFactor, 2) << "  (" << s.note << ")";
        break;
      case design::FactorState::BelowSmallest:
        out << "F < " << fixed(design::kSmallestFactor, 2)
            << ": no solution within the deflection limit  (" << s.note << ")";
        break;
      case design::FactorState::NotDefined:
        out << s.note;
        break;
    }
    out << "\n";
  }
  if (f.governing) out << "  governing: problem " << *f.governing << "\n";
}

// The display units of problem `number` of the run as given (its unit system
// and wall width), or of its first problem.
common::DisplayUnits display_units(const engine::RunRecord& record, int number) {
  // If no problem carries `number`, `chosen` stays at the first problem: with problems 1, 2, 3 and
  // number 2, the first pass takes problem 1 and the second pass matches and stops. An empty
  // record falls back to unit system 1 with width 0.
  const engine::ProblemRecord* chosen = nullptr;
  for (const engine::ProblemRecord& p : record.problems) {
    if (chosen == nullptr || p.number == number) chosen = &p;
    if (p.number == number) break;
  }
  return chosen == nullptr ? common::DisplayUnits::of(1, 0.0)
                           : common::DisplayUnits::of(chosen->IUNIT, chosen->WSTRIP);
}

void write_embedment(std::ostream& out, const design::Embedment& e,
                     const engine::RunRecord& record) {
  // Number 0 gives the first problem's units unless some problem is numbered 0.
  const common::DisplayUnits units = display_units(record, 0);
  using common::Shown;
  const char* depth = units.unit(Shown::Depth);
  out << "Required embedment for F >= " << fixed(e.target, 2) << " (" << runs_text(e.runs)
      << "):\n";
  if (e.found) {
    // The embedment is the wall length minus the excavation depth, both shown in depth units.
    out << "  wall length " << units.with_unit(Shown::Depth, e.length) << " (tip moved "
        << e.tip_increments << " increments), embedment "
        << units.with_unit(Shown::Depth, e.length - e.excavation) << " below the excavation at "
        << units.with_unit(Shown::Depth, e.excavation) << "\n";
    // F and the shorter-length F share one line, which is ended only when F itself was printed.
    if (e.F) out << "  F = " << fixed(*e.F, 2) << " at that length";
    if (e.F_shorter) out << ", " << fixed(*e.F_shorter, 2) << " one increment shorter";
    if (e.F) out << "\n";
    if (e.shortest_allowed) {
      out << "  the shortest wall the excavation and the last wall section allow\n";
    }
    for (const design::StageAtLength& s : e.stages) {
      out << "  problem " << s.problem << ": ";
      if (s.solved) {
        // Each stage's figures use the units of its own problem.
        const common::DisplayUnits d = display_units(record, s.problem);
        out << "largest moment " << d.with_unit(Shown::Moment, s.largest_moment) << " at "
            << d.with_unit(Shown::Depth, s.moment_depth) << ", largest deflection "
            << d.with_unit(Shown::Deflection, s.largest_deflection) << " at "
            << d.with_unit(Shown::Depth, s.deflection_depth) << "\n";
      } else {
        out << "no solution with the strengths as given\n";
      }
    }
  }
  if (!e.note.empty()) out << "  " << e.note << "\n";
  // Each tried length prints its F, "-" when it has none, a ">" in front when it lies above the
  // largest factor, and a "*" after it when it falls short of the target, for example "1.43*".
  if (!e.tried.empty()) {
    out << "  lengths tried (" << depth << ", F):";
    for (const design::LengthTried& l : e.tried) {
      out << " " << units.text(Shown::Depth, l.length) << " " << (l.above_largest ? "> " : "")
          << (l.F ? fixed(*l.F, 2) : std::string("-")) << (l.meets ? "" : "*") << ";";
    }
    out << " (* short of the target)\n";
  }
  // Notes for individual lengths follow the list, one per line.
  for (const design::LengthTried& l : e.tried) {
    if (!l.note.empty()) {
      out << "  at " << units.with_unit(Shown::Depth, l.length) << ": " << l.note << "\n";
    }
  }
}

void write_utilisation(std::ostream& out, const design::DesignAnswers& a) {
  using common::Shown;
  const engine::RunRecord& record = a.base.record;
  // The first problem's unit system, or 1 when there are no problems, the same rule `units_of` in
  // design_json uses.
  const int IUNIT = record.problems.empty() ? 1 : record.problems.front().IUNIT;
  // The section modulus and the bending stress stay in the units the yield
  // stress is given in.
  out << "Bending (M/S: section modulus in " << section_modulus_unit(IUNIT) << ", stress in "
      << stress_unit(IUNIT) << "):\n";
  for (const design::StageUtilisation& s : a.utilisation) {
    out << "  problem " << s.problem << ": ";
    if (!s.solved) {
      out << "no solution\n";
      continue;
    }
    if (!s.peak) {
      out << "no section modulus known for the wall's cross sections\n";
      continue;
    }
    // `peak` is an index into `stations`, not a station number.
    const design::StationUtilisation& p = s.stations[static_cast<std::size_t>(*s.peak)];
    const common::DisplayUnits d = display_units(record, s.problem);
    out << "peak at " << d.with_unit(Shown::Depth, p.X) << " (station " << p.station
        << ", cross section " << p.cross_section << "): M = " << d.with_unit(Shown::Moment, p.M)
        << ", S = " << general(p.S.value_or(0.0)) << ", M/S = " << general(p.stress.value_or(0.0));
    if (p.utilisation) out << ", utilisation " << fixed(*p.utilisation, 3);
    out << "\n";
  }
  // The tie-back table is printed only when there are tie backs.
  if (a.tie_backs.empty()) return;
  const common::DisplayUnits units = display_units(record, 0);
  out << "Tie backs (force per tie back, " << units.unit(Shown::TieBackForce)
      << "; tension positive):\n";
  out << "  problem  tie back  prestress      force     change   capacity  utilisation\n";
  for (const design::TieBackForce& t : a.tie_backs) {
    const common::DisplayUnits d = display_units(record, t.problem);
    const auto force = [&d](double v) { return d.text(Shown::TieBackForce, v); };
    // The `c_str()` pointers come from temporaries that live until the end of the full expression,
    // so they stay valid for the whole `snprintf` call.
    char row[200];
    std::snprintf(row, sizeof row, "  %7d  %8d  %9s  %9s  %9s  %9s  %11s\n", t.problem, t.number,
                  force(t.prestress).c_str(), force(t.force).c_str(), force(t.change).c_str(),
                  t.capacity ? force(*t.capacity).c_str() : "-",
                  t.utilisation ? fixed(*t.utilisation, 3).c_str() : "-");
    out << row;
  }
}

}  // namespace

void design_usage(std::ostream& out) {
  out << "Usage: lumbor design INPUT [--fos] [--embedment [TARGET]] [--yield CS=VALUE ...]\n"
         "                    [--anchor-capacity K=VALUE ...] [--json] [--html]\n"
         "Analyses INPUT as `lumbor INPUT` does (STEM.out, STEM.plt, STEM.log) and answers:\n"
         "  --fos                 the factor of safety by strength reduction, per problem\n"
         "  --embedment [TARGET]  the shortest wall whose every stage has F >= TARGET\n"
         "                        (default 1.5), found by moving the tip\n"
         "  (without either, both are answered)\n"
         "  --yield CS=VALUE      yield stress of cross section CS: utilisation M/(S fy)\n"
         "  --anchor-capacity K=VALUE  capacity of tie back K (force per tie back)\n"
         "  --json, --html        STEM.json and STEM.html with a design section\n";
}

int run_design(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  DesignOptions o;
  bool asked = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help is answered at once, whatever other arguments are given.
    if (a == "--help" || a == "-h") {
      design_usage(out);
      return kExitFinished;
    }
    if (a == "--fos") {
      o.fos = asked = true;
    } else if (a == "--embedment") {
      asked = true;
      // The next argument is taken as the target only when it is made solely of digits, '.', 'e',
      // 'E' and '+'. So "--embedment 1.3" sets 1.3, while "--embedment wall.dat" keeps the default
      // and leaves wall.dat as the input.
      o.target = design::kDefaultTarget;
      if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' &&
          args[i + 1].find_first_not_of("0123456789.eE+") == std::string::npos) {
        const auto t = positive_number(args[++i]);
        // A target must be above 0 and no more than `kLargestFactor`.
        if (!t || *t > design::kLargestFactor) {
          err << "lumbor design: the embedment target " << args[i]
              << " is not a factor above 0 and at most " << design::kLargestFactor << "\n";
          return kExitUsage;
        }
        o.target = *t;
      }
    } else if (a == "--yield" || a == "--anchor-capacity") {
      std::map<int, double>& into = a == "--yield" ? o.yield : o.capacity;
      const char* what = a == "--yield" ? "a cross-section number and a positive yield stress"
                                        : "a tie-back number and a positive capacity";
      bool any = false;
      // Takes every following argument that holds '=' and does not start with '-'. So "--yield
      // 1=250 2=300 wall.dat" takes two pairs and stops at wall.dat, and at least one pair is
      // required.
      while (i + 1 < args.size() && args[i + 1].find('=') != std::string::npos &&
             args[i + 1][0] != '-') {
        if (!numbered_value(args[++i], into)) {
          err << "lumbor design: " << a << " wants N=VALUE with " << what << ", not " << args[i]
              << "\n";
          return kExitUsage;
        }
        any = true;
      }
      if (!any) {
        err << "lumbor design: " << a << " wants N=VALUE with " << what << "\n";
        return kExitUsage;
      }
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--html") {
      o.html = true;
    } else if (!a.empty() && a[0] == '-') {
      err << "lumbor design: unknown option " << a << " (see lumbor design --help)\n";
      return kExitUsage;
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      err << "lumbor design: only one input data file may be given\n";
      return kExitUsage;
    }
  }
  if (o.input.empty()) {
    err << "lumbor design: no input data file given (see lumbor design --help)\n";
    return kExitUsage;
  }
  // `asked` is set only by --fos and --embedment, so with neither of them (even with --yield or
  // --json) both answers are given.
  if (!asked) {
    o.fos = true;
    o.target = design::kDefaultTarget;
  }

  std::error_code ec;
  // An absolute path makes `parent_path` a real directory even for a bare file name such as
  // "wall.dat", whose own parent would be empty.
  const fs::path input = fs::absolute(o.input, ec);
  if (ec || !fs::is_regular_file(input, ec)) {
    err << "lumbor design: cannot read the input data file " << o.input << "\n";
    return kExitFileError;
  }
  // If `file_size` fails it returns the all-ones value, which exceeds the limit, so the failure is
  // reported with the size message; `>> 20` turns bytes into MiB.
  if (fs::file_size(input, ec) > kMaxBatchInputBytes || ec) {
    err << "lumbor design: the input data file " << o.input << " is larger than "
        << (kMaxBatchInputBytes >> 20) << " MiB\n";
    return kExitFileError;
  }
  std::string text;
  {
    // Binary mode leaves the bytes unchanged. The stream is checked after the read, and an
    // unopened file gives the read error.
    std::ifstream file(input, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad() || !file.is_open()) {
      err << "lumbor design: cannot read the input data file " << o.input << "\n";
      return kExitFileError;
    }
  }
  const fs::path dir = input.parent_path();
  const std::string stem = input.stem().string();
  // The outputs sit beside the input with its stem: /w/wall.dat gives /w/wall.out, /w/wall.plt and
  // /w/wall.log.
  RunFiles files{input,        dir / (stem + ".out"), dir / (stem + ".plt"), dir / (stem + ".log"),
                 std::nullopt, std::nullopt};
  if (o.json) files.json = dir / (stem + ".json");
  if (o.html) files.html = dir / (stem + ".html");
  // Refuses to run if any output would be the input file itself, for example an input named
  // wall.out; `equivalent` with an error code reports false for an output that does not exist yet.
  for (const auto& p : {files.report, files.plot, files.log}) {
    if (fs::equivalent(input, p, ec)) {
      err << "lumbor design: " << p.string() << " would overwrite the input data file\n";
      return kExitFileError;
    }
  }
  for (const auto& extra : {files.json, files.html}) {
    if (extra && fs::equivalent(input, *extra, ec)) {
      err << "lumbor design: " << extra->string() << " would overwrite the input data file\n";
      return kExitFileError;
    }
  }

  // The answers run the engine dozens of times, each run taking and freeing
  // the same large station tables (a design of the bundled staged or
  // soldier-pile wall takes about half the time when the heap keeps them).
  engine::keep_freed_memory_for_next_runs();

  design::DesignRequest request;
  request.input = text;
  request.factor_of_safety = o.fos;
  request.embedment_target = o.target;
  request.yield = o.yield;
  request.anchor_capacity = o.capacity;
  request.as_given.input_name = input.string();
  request.as_given.report_name = files.report.string();
  request.as_given.plot_name = files.plot.string();
  request.as_given.log_name = files.log.string();
  // The analysis as given keeps its report, plot and log text, and these are written below as
  // STEM.out, STEM.plt and STEM.log.
  request.as_given.keep_report = request.as_given.keep_plot = request.as_given.keep_log = true;
  request.as_given.instant = engine::AnalysisInstant::from_environment();
  // The single call that makes every run; the answers hold the base run, the file texts and each
  // requested answer.
  const design::DesignAnswers answers = design::answer(request);

  // A failed write turns only a finished run's code into the file-error code, so an input-error
  // code survives.
  int code = exit_code(answers.base.end);
  const auto write = [&](const fs::path& path, const std::string& content) {
    std::string why;
    if (!write_file(path, content, why)) {
      err << "lumbor design: cannot write " << path.string() << (why.empty() ? "" : ": " + why)
          << "\n";
      if (code == kExitFinished) code = kExitFileError;
      return false;
    }
    return true;
  };
  // All three files are written even after an input error; a failed write is reported and the
  // later writes are still tried.
  write(files.report, answers.report);
  write(files.plot, answers.plot);
  write(files.log, answers.log);
  if (files.json || files.html) {
    // One document is built with the design section added and is shared by the JSON file and the
    // HTML page, where the panel goes in before the closing body tag.
    nlohmann::ordered_json doc = results_document(answers.base, files);
    doc["design"] = design_section(answers);
    if (files.json) write(*files.json, results_json_text(doc));
    if (files.html) write(*files.html, with_design_panel(results_page(doc), design_panel(answers)));
  }

  out << "Design answers for " << o.input << " (" << runs_text(answers.runs) << " in all)\n";
  for (const std::string& n : answers.notes) out << "  " << n << "\n";
  if (answers.factor_of_safety) write_factor(out, *answers.factor_of_safety);
  if (answers.embedment) write_embedment(out, *answers.embedment, answers.base.record);
  write_utilisation(out, answers);
  // The input error is reported after the summary, which has already been printed.
  if (answers.base.end == engine::RunEnd::InputError) {
    err << "lumbor design: the input has an error: " << answers.base.text << "\n";
  }
  return code;
}

}  // namespace lumbor::host
