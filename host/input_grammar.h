#pragma once
// The description of the input data file (input/grammar.json, built into the
// program): its records and fields, and the walk that names every read of an
// input file by it. The check command, the starter inputs and the test that
// holds the engine's readers to the description all use it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/read_trace.h"

namespace lumbor::host {

struct GrammarField {
  std::string name;
  std::string type;  // "integer", "real" or "text"
  std::string meaning;
  std::string unit_english, unit_si;        // as written in the input; empty when none
  std::string printed_english, printed_si;  // as the report shows it, where it differs
  std::string range;
  std::vector<std::pair<std::string, std::string>> codes, sentinels;
  common::TracedRead::Value initial;
  bool used = true;
};

struct GrammarRecord {
  std::string key;    // CONTROL1, LOAD, ...
  std::string label;  // "control record 1"
  std::vector<GrammarField> fields;
};

// One read operation of an input file, named by the description.
struct NamedRead {
  const GrammarRecord* record = nullptr;  // in the InputGrammar that walked: keep it alive
  std::string place;                      // where it stands: "problem 1, cross section 2, head"
  int problem = 1;
  common::TracedRead read;
};

// How a walk ended.
struct GrammarWalk {
  std::vector<NamedRead> reads;
  int problems = 0;
  std::vector<int> stages;      // NSTAGE of each problem
  bool ended_by_count = false;  // a count or option that ends the run (a negative count)
  std::string error;            // the reader's message when the file could not be read
};

class InputGrammar {
 public:
  // The description built into the program.
  static InputGrammar built_in();
  // A description from its JSON text; throws std::runtime_error naming what is wrong.
  explicit InputGrammar(std::string_view json_text);
  ~InputGrammar();
  InputGrammar(InputGrammar&&) noexcept;

  const GrammarRecord* record(std::string_view key) const;
  const std::vector<GrammarRecord>& records() const;
  // The text of the description, as built in.
  const std::string& text() const;

  // Reads `input` as the description says, problem after problem, and names
  // every read operation; a value the reader refuses, or the end of the file
  // inside a record, ends the walk with the reader's message.
  GrammarWalk walk(std::string_view input) const;

  // Names the read operations of `trace` (what the engine read) by walking the
  // description over their values: the engine's reads taken one after another
  // in place of the file's.
  GrammarWalk name(const common::ReadTrace& trace) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The unit of `field` in the unit system IUNIT (1 English, 2 SI), as written in the input.
std::string unit_of(const GrammarField& field, int IUNIT);

}  // namespace lumbor::host
