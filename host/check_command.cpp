/*
 * Runs `lumbor check`: run_check reads one input data file whole, and check_text hands its text to
 * check. check walks the text with the built-in grammar to list each record read, and runs the
 * engine on the same text in memory only to collect the messages its reading gives. as_text or
 * as_json then renders the filled Checked, and the exit code comes from its error flag. The string
 * views in Checked point into that text, so it must outlive the rendering.
 */
#include "host/check_command.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>
#include <variant>

#include "engine/memory_run.h"
#include "host/host.h"
#include "host/input_grammar.h"
#include "host/results_json.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Largest input data file the check reads: it is held whole in memory.
constexpr std::uintmax_t kMaxCheckInputBytes = 256ull << 20;

void check_usage(std::ostream& out) {
  out << "Usage: lumbor check INPUT [--json]\n\n"
         "Reads the input data file INPUT as the engine reads it and shows every record:\n"
         "its line, the name, value and unit of each field, and what the field means;\n"
         "then the problems and stages found and every warning and error the run\n"
         "gives. No file is written. --json writes the same as JSON for tools.\n"
         "Exit codes: 0 the input reads cleanly (warnings may be shown); 1 wrong\n"
         "arguments; 2 the input has an error; 4 the file cannot be read.\n";
}

// A line as it may be shown: control bytes as '?'.
std::string shown_line(std::string_view line) {
  std::string text(line);
  for (char& c : text) {
    // char may be signed, so bytes from 0x80 up are negative here and stay as they are; this keeps
    // UTF-8 text intact, and only the ASCII control bytes (except tab) and DEL become '?'.
    if ((c >= 0 && c < ' ' && c != '\t') || c == 0x7f) c = '?';
  }
  return text;
}

// A real in the shortest form that reads back to the same double.
std::string real_text(double v) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  std::string text(buffer, result.ptr);
  // to_chars writes 2.0 as "2", so ".0" is added to keep it a real; "1e+21", "nan" and "inf"
  // already hold one of these letters and are left alone.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string value_text(const common::TracedRead::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&v)) return real_text(*d);
  std::string text = std::get<std::string>(v);
  // A title of blanks only gives npos, and npos + 1 wraps to 0, so the whole text is erased and
  // shown as ''.
  text.erase(text.find_last_not_of(' ') + 1);  // the title's padding
  return "'" + shown_line(text) + "'";
}

json value_json(const common::TracedRead::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const double* d = std::get_if<double>(&v)) {
    // NaN is the one value unequal to itself, and infinity minus itself is NaN. JSON has no
    // literal for either, so they go out as text such as "inf".
    if (*d != *d || *d - *d != 0.0) return real_text(*d);  // not a number or infinite
    return *d;
  }
  return std::get<std::string>(v);
}

// The lines of the input, without their line endings.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // A final line feed ends the loop with start equal to the size, so no empty last line is
    // added; the '\r' is dropped for files with CRLF endings.
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// How a problem stands in its file, as the report heads it.
std::string problem_kind(int number, int NSTAGE) {
  // For example, problem 1 with NSTAGE 0 is "single", problem 3 with NSTAGE 1 is "long term", and
  // any problem with NSTAGE 2 or more is "stage".
  if (NSTAGE >= 2) return "stage";
  return number <= 1 ? "single" : "long term";
}

struct Checked {
  // Members are built in declaration order and destroyed in reverse, so the grammar exists before
  // walk and is still alive while walk is destroyed.
  InputGrammar grammar = InputGrammar::built_in();  // the walk's reads point into it
  GrammarWalk walk;
  engine::MemoryRunResult run;
  std::vector<std::string_view> lines;
  bool error = false;
};

void check(const std::string& text, Checked& c) {
  c.walk = c.grammar.walk(text);
  // The engine reads the same text in memory, so that every message its
  // reading gives is shown; its results are not.
  engine::MemoryRunRequest request;
  request.input = text;
  request.instant = engine::AnalysisInstant::from_environment();
  c.run = engine::run_in_memory(request);
  c.lines = lines_of(text);
  const engine::RunEnd end = c.run.outcome.end;
  // NegativeCount counts as a normal end here, as Finished does; any other end, or any grammar
  // read error, marks the input as having an error.
  c.error = !c.walk.error.empty() ||
            (end != engine::RunEnd::Finished && end != engine::RunEnd::NegativeCount);
}

// What the value of an option or code means, where the description says: ": sand".
std::string coded(const GrammarField& field, const common::TracedRead::Value& v) {
  const int* code = std::get_if<int>(&v);
  if (code == nullptr) return "";
  // Keys are compared as text with the decimal form of the code: key "2" matches the code 2, but a
  // key "02" would not.
  for (const auto& [key, meaning] : field.codes) {
    if (key == std::to_string(*code)) return ": " + meaning;
  }
  return "";
}

std::string as_text(const std::string& name, const Checked& c) {
  std::ostringstream out;
  out << "Check of " << name << "\n";
  int problem = 0;
  // Units start as English until a CONTROL1 record gives its first value; each later CONTROL1
  // replaces it, so each problem's fields show that problem's units.
  int IUNIT = 1;
  for (const NamedRead& r : c.walk.reads) {
    if (r.problem != problem) {
      problem = r.problem;
      out << "\nProblem " << problem << "\n";
    }
    if (r.record->key == "CONTROL1" && !r.read.values.empty()) {
      if (const int* u = std::get_if<int>(&r.read.values[0])) IUNIT = *u;
    }
    out << "\n";
    for (int line = r.read.first_line; line <= r.read.last_line; ++line) {
      // Read lines count from 1; a line past the end of the text is shown empty instead of read
      // out of range.
      const std::size_t i = static_cast<std::size_t>(line - 1);
      out << "  line " << line << ": "
          << (i < c.lines.size() ? shown_line(c.lines[i]) : std::string()) << "\n";
    }
    out << "    " << r.place << "\n";
    const auto& fields = r.record->fields;
    for (std::size_t k = 0; k < fields.size() && k < r.read.values.size(); ++k) {
      std::string value = value_text(r.read.values[k]);
      const std::string unit = unit_of(fields[k], IUNIT);
      if (!unit.empty()) value += " " + unit;
      std::string named = "      " + fields[k].name;
      // The name is padded to at least 16 characters and the name with its value to at least 36,
      // always with one or two spaces after. For example, "      NSTAGE" (12 characters) becomes
      // 16 characters long.
      named.resize(std::max<std::size_t>(named.size() + 1, 16), ' ');
      std::string shown = named + value;
      shown.resize(std::max<std::size_t>(shown.size() + 2, 36), ' ');
      out << shown << fields[k].meaning << coded(fields[k], r.read.values[k]) << "\n";
    }
  }
  const std::size_t read_to =
      c.walk.reads.empty() ? 0 : static_cast<std::size_t>(c.walk.reads.back().read.last_line);
  // Lines after the last record are reported only when the walk ended without an error, since
  // after an error the reading simply stopped.
  if (c.walk.error.empty() && read_to < c.lines.size()) {
    out << "\n  lines " << read_to + 1 << " to " << c.lines.size()
        << " follow the last problem and are not read\n";
  }

  out << "\n" << c.walk.problems << (c.walk.problems == 1 ? " problem" : " problems");
  for (std::size_t i = 0; i < c.walk.stages.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    out << (i == 0 ? ": " : ", ") << "problem " << number << " "
        << problem_kind(number, c.walk.stages[i]);
    if (c.walk.stages[i] >= 2) out << " of " << c.walk.stages[i] << " stages";
  }
  out << "\n";
  bool any = false;
  const auto& problems = c.run.outcome.record.problems;
  // Messages are numbered by their problem's position in the run's record, starting at 1.
  for (std::size_t i = 0; i < problems.size(); ++i) {
    for (const engine::ResultMessage& m : problems[i].messages) {
      if (!any) out << "\nMessages of the run\n";
      any = true;
      out << "  problem " << i + 1 << ", " << message_kind(m.kind) << ": " << m.text << "\n";
    }
  }
  if (!c.walk.error.empty()) out << "\nThe file cannot be read on: " << c.walk.error << "\n";
  if (c.run.outcome.end == engine::RunEnd::Unexpected) {
    out << "\nThe run ended on a failure it did not expect: " << c.run.outcome.text << "\n";
  }
  out << "\n" << (c.error ? "The input has an error." : "The input reads cleanly.") << "\n";
  return out.str();
}

std::string as_json(const std::string& name, const Checked& c) {
  json doc;
  doc["input"] = name;
  doc["ok"] = !c.error;
  json problems = json::array();
  int IUNIT = 1;
  for (const NamedRead& r : c.walk.reads) {
    // Problems are added until there is one for r.problem, so the records of problem n go into
    // element n - 1, and a problem with no record of its own still gets an entry. NSTAGE is 0 when
    // the walk gave no stage count for it.
    while (static_cast<int>(problems.size()) < r.problem) {
      const int number = static_cast<int>(problems.size()) + 1;
      const std::size_t i = static_cast<std::size_t>(number - 1);
      const int NSTAGE = i < c.walk.stages.size() ? c.walk.stages[i] : 0;
      problems.push_back({{"number", number},
                          {"kind", problem_kind(number, NSTAGE)},
                          {"NSTAGE", NSTAGE},
                          {"records", json::array()}});
    }
    if (r.record->key == "CONTROL1" && !r.read.values.empty()) {
      if (const int* u = std::get_if<int>(&r.read.values[0])) IUNIT = *u;
    }
    json lines = json::array();
    for (int line = r.read.first_line; line <= r.read.last_line; ++line) {
      const std::size_t i = static_cast<std::size_t>(line - 1);
      lines.push_back(i < c.lines.size() ? shown_line(c.lines[i]) : std::string());
    }
    json fields = json::array();
    const auto& grammar_fields = r.record->fields;
    for (std::size_t k = 0; k < grammar_fields.size() && k < r.read.values.size(); ++k) {
      fields.push_back({{"name", grammar_fields[k].name},
                        {"value", value_json(r.read.values[k])},
                        {"unit", unit_of(grammar_fields[k], IUNIT)},
                        {"meaning", grammar_fields[k].meaning}});
    }
    problems.back()["records"].push_back({{"record", r.record->key},
                                          {"label", r.record->label},
                                          {"place", r.place},
                                          {"first_line", r.read.first_line},
                                          {"last_line", r.read.last_line},
                                          {"lines", lines},
                                          {"fields", fields}});
  }
  doc["problems"] = problems;
  json messages = json::array();
  const auto& run_problems = c.run.outcome.record.problems;
  for (std::size_t i = 0; i < run_problems.size(); ++i) {
    for (const engine::ResultMessage& m : run_problems[i].messages) {
      messages.push_back({{"problem", i + 1}, {"kind", message_kind(m.kind)}, {"text", m.text}});
    }
  }
  doc["messages"] = messages;
  doc["read_error"] = c.walk.error;
  // Indent 1 with non-ASCII kept; the bytes from 0x80 up that shown_line keeps may not be valid
  // UTF-8, and replace writes a substitute character instead of throwing.
  return doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string check_text(const std::string& name, const std::string& text, bool json, int& code) {
  Checked c;
  check(text, c);
  code = c.error ? kExitInputError : kExitFinished;
  return json ? as_json(name, c) : as_text(name, c);
}

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string input;
  bool json = false;
  for (const std::string& a : args) {
    // Arguments are taken in order: a help option answers at once, but an unknown option or a
    // second input met before it returns the usage code first.
    if (a == "--help" || a == "-h") {
      check_usage(out);
      return kExitFinished;
    }
    if (a == "--json") {
      json = true;
    } else if (!a.empty() && a[0] == '-') {
      err << "lumbor: unknown option " << a << " of check (see lumbor check --help)\n";
      return kExitUsage;
    } else if (input.empty()) {
      input = a;
    } else {
      err << "lumbor: check takes one input data file (see lumbor check --help)\n";
      return kExitUsage;
    }
  }
  if (input.empty()) {
    err << "lumbor: check needs an input data file (see lumbor check --help)\n";
    return kExitUsage;
  }
  std::error_code ec;
  if (!fs::is_regular_file(input, ec)) {
    err << "lumbor: cannot read the input data file " << input << "\n";
    return kExitFileError;
  }
  const std::uintmax_t size = fs::file_size(input, ec);
  // When the size cannot be read, ec is set and the limit is not checked; the open and read below
  // decide instead.
  if (!ec && size > kMaxCheckInputBytes) {
    err << "lumbor: the input data file " << input << " is larger than "
        << (kMaxCheckInputBytes >> 20) << " MB\n";
    return kExitFileError;
  }
  std::ifstream in(input, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // A file that cannot be opened leaves `in` failed; the read into `text` then never happens.
  if (!in || in.bad()) {
    err << "lumbor: cannot read the input data file " << input << "\n";
    return kExitFileError;
  }
  int code = kExitFinished;
  // Moving out of the ostringstream takes its buffer, so the whole file's text is not copied
  // again.
  out << check_text(input, std::move(text).str(), json, code);
  return code;
}

}  // namespace lumbor::host
