/*
 * Walks a JSON description of the input data file's records over a source of reads, naming each
 * read by its record and its place in the file. The constructor parses the description into
 * records and fields, indexed by key. walk() drives a Walker over a TextSource, which reads the
 * input text with the free-format reader; name() drives it over a TraceSource, which hands out the
 * reads an engine run recorded. As it goes, the Walker keeps the integer fields read so far, and
 * Condition tests them to choose branches, row counts, an end of the run and whether another
 * problem follows. A failed read or an end-of-run condition throws EndOfWalk, which run() catches
 * so that the reads made so far are returned.
 */
#include "host/input_grammar.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <variant>

#include "common/errors.h"
#include "common/free_reader.h"
#include "common/text_streams.h"
#include "host/page_assets.h"

namespace lumbor::host {
namespace {

using json = nlohmann::json;
using Value = common::TracedRead::Value;

// The values of the integer fields read so far, by name: the counts and options
// that the conditions of the description test.
using Fields = std::map<std::string, long long, std::less<>>;

// A condition of the description: fields compared with integers, joined by &&
// and || with parentheses.
class Condition {
 public:
  // Only a view of the text and a reference to the fields are kept, so both must outlive the
  // condition; the walker uses each one as a temporary.
  Condition(std::string_view text, const Fields& fields) : text_(text), fields_(fields) {}

  // The whole text must parse: "A == 1 B" fails on the trailing "B". Any nonzero value holds.
  bool holds() {
    const long long v = any();
    skip_blanks();
    if (at_ != text_.size()) fail("unexpected text");
    return v != 0;
  }

 private:
  // || binds loosest, then &&, then one comparison. The right side is parsed before the left value
  // is tested, so parsing always moves past it even when the result is already known.
  long long any() {
    long long v = all();
    while (take("||")) v = (all() != 0) || (v != 0);
    return v;
  }
  long long all() {
    long long v = comparison();
    while (take("&&")) v = (comparison() != 0) && (v != 0);
    return v;
  }
  // The two-character operators are tried before "<" and ">", so "<=" is not taken as "<" with a
  // stray "=". Only one comparison is taken, so "a < b < c" leaves text behind and holds() fails.
  long long comparison() {
    const long long left = operand();
    for (const char* op : {"==", "!=", "<=", ">=", "<", ">"}) {
      if (!take(op)) continue;
      const long long right = operand();
      const std::string_view o(op);
      if (o == "==") return left == right;
      if (o == "!=") return left != right;
      if (o == "<=") return left <= right;
      if (o == ">=") return left >= right;
      if (o == "<") return left < right;
      return left > right;
    }
    return left;
  }
  // A word is an optional minus followed by letters, digits and underscores. It counts as a number
  // when it ends in a digit and starts with a digit or a minus, so "-3" gives -3 and "12" gives
  // 12, while "N2" is looked up as a field. A field not read yet counts as 0.
  long long operand() {
    skip_blanks();
    if (take("(")) {
      const long long v = any();
      if (!take(")")) fail("a parenthesis is not closed");
      return v;
    }
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) {
      ++at_;
    }
    const std::string_view word = text_.substr(start, at_ - start);
    if (word.empty()) fail("an operand is missing");
    if (std::isdigit(static_cast<unsigned char>(word.back())) &&
        (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-')) {
      return std::stoll(std::string(word));
    }
    const auto found = fields_.find(word);
    return found == fields_.end() ? 0 : found->second;
  }
  // Only spaces are skipped; a tab is not a blank here.
  bool take(std::string_view op) {
    skip_blanks();
    if (text_.substr(at_, op.size()) != op) return false;
    at_ += op.size();
    return true;
  }
  void skip_blanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  [[noreturn]] void fail(const char* what) const {
    throw std::runtime_error("the condition \"" + std::string(text_) +
                             "\" of the input grammar: " + what);
  }

  std::string_view text_;
  const Fields& fields_;
  std::size_t at_ = 0;
};

// "text" gives a string, "integer" an int and any other type a double. Without "initial" the value
// is "", 0 or 0.0.
Value initial_of(const json& field, const std::string& type) {
  if (type == "text") return field.contains("initial") ? field["initial"].get<std::string>() : "";
  if (type == "integer") return field.contains("initial") ? field["initial"].get<int>() : 0;
  return field.contains("initial") ? field["initial"].get<double>() : 0.0;
}

std::string code_text(const json& key_value) { return key_value.get<std::string>(); }

// Where the reads of a walk come from.
class ReadSource {
 public:
  virtual ~ReadSource() = default;
  // The next read of `record`, its fields first set to `start`; false when
  // there is none (the file or the trace has ended, or a value was refused),
  // with `why` said.
  virtual bool next(const GrammarRecord& record, const std::vector<Value>& start,
                    common::TracedRead& out, std::string& why) = 0;
};

// Reads the input text with the engine's free-format reader.
class TextSource : public ReadSource {
 public:
  // The members are declared in the order buffer_, in_, reader_, because each one is built on the
  // one before it.
  explicit TextSource(std::string_view text) : buffer_(text), in_(&buffer_), reader_(in_) {
    reader_.trace_into(&trace_);
  }
  // Each field of a copy of `start` is handed to the reader through a pointer to its own variant
  // alternative, so a value the input leaves out keeps its start value. Only InputError becomes
  // false; any other exception, such as the one for more than 12 fields, passes on. The single
  // read is moved out and the trace cleared, so the trace never grows.
  bool next(const GrammarRecord& record, const std::vector<Value>& start, common::TracedRead& out,
            std::string& why) override {
    try {
      if (record.key == "TITLE") {
        reader_.read_title(70);
      } else {
        std::vector<Value> values = start;
        std::vector<common::FreeReader::Field> fields;
        fields.reserve(values.size());
        for (Value& v : values) {
          std::visit([&](auto& x) { fields.emplace_back(&x); }, v);
        }
        read_list(fields);
      }
    } catch (const common::InputError& error) {
      why = error.what();
      return false;
    }
    out = std::move(trace_.reads.back());
    trace_.reads.clear();
    return true;
  }

 private:
  // read_fields takes its fields as a list written out; a record holds at most
  // a few dozen.
  void read_list(const std::vector<common::FreeReader::Field>& f) {
    // The macro writes one case for each field count from 1 to 12, each passing that many fields
    // as a braced list.
    switch (f.size()) {
      case 0:
        reader_.read_fields({});
        return;
#define LUMBOR_FIELDS_CASE(N, ...)      \
  case N:                               \
    reader_.read_fields({__VA_ARGS__}); \
    return;
        LUMBOR_FIELDS_CASE(1, f[0])
        LUMBOR_FIELDS_CASE(2, f[0], f[1])
        LUMBOR_FIELDS_CASE(3, f[0], f[1], f[2])
        LUMBOR_FIELDS_CASE(4, f[0], f[1], f[2], f[3])
        LUMBOR_FIELDS_CASE(5, f[0], f[1], f[2], f[3], f[4])
        LUMBOR_FIELDS_CASE(6, f[0], f[1], f[2], f[3], f[4], f[5])
        LUMBOR_FIELDS_CASE(7, f[0], f[1], f[2], f[3], f[4], f[5], f[6])
        LUMBOR_FIELDS_CASE(8, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7])
        LUMBOR_FIELDS_CASE(9, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8])
        LUMBOR_FIELDS_CASE(10, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9])
        LUMBOR_FIELDS_CASE(11, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10])
        LUMBOR_FIELDS_CASE(12, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10],
                           f[11])
#undef LUMBOR_FIELDS_CASE
      default:
        throw std::runtime_error("a record of the input grammar has " + std::to_string(f.size()) +
                                 " fields; the walk reads at most 12");
    }
  }

  common::TextViewBuffer buffer_;
  std::istream in_;
  common::FreeReader reader_;
  common::ReadTrace trace_;
};

// Hands out the reads the engine made, one after another.
class TraceSource : public ReadSource {
 public:
  explicit TraceSource(const common::ReadTrace& trace) : trace_(trace) {}
  // A read fits only when its count of values, its title flag and the variant alternative of every
  // value match the start values; an int where a double is expected does not fit. On a mismatch
  // at_ does not advance.
  bool next(const GrammarRecord& record, const std::vector<Value>& start, common::TracedRead& out,
            std::string& why) override {
    if (at_ == trace_.reads.size()) return false;
    const common::TracedRead& read = trace_.reads[at_];
    bool fits = read.values.size() == start.size() && read.title == (record.key == "TITLE");
    for (std::size_t i = 0; fits && i < start.size(); ++i) {
      fits = read.values[i].index() == start[i].index();
    }
    if (!fits) {
      why = "the read at line " + std::to_string(read.first_line) + " holds " +
            std::to_string(read.values.size()) + " values where the " + record.label + " has " +
            std::to_string(start.size()) + " fields of other types";
      return false;
    }
    out = read;
    ++at_;
    return true;
  }

 private:
  const common::ReadTrace& trace_;
  std::size_t at_ = 0;
};

// Thrown to unwind the recursive walk in one step from any depth.
struct EndOfWalk {};

}  // namespace

// record() returns a pointer into `records` through `index`. The pointer stays valid because the
// vector is filled only in the constructor.
struct InputGrammar::Impl {
  std::string text;
  json doc;
  std::vector<GrammarRecord> records;
  std::map<std::string, std::size_t, std::less<>> index;
};

namespace {

// One walk of the description over a source of reads.
class Walker {
 public:
  Walker(const InputGrammar& grammar, const json& doc, ReadSource& source)
      : grammar_(grammar), doc_(doc), source_(source) {}

  // Each problem starts with its fields, carried values and place cleared and KEND set to 0, so
  // one problem's counts do not leak into the next; the first problem is numbered 1. NSTAGE is 0
  // when it was never read. A problem ended by EndOfWalk pushes no stage count.
  GrammarWalk run() {
    try {
      for (;;) {
        ++walk_.problems;
        fields_.clear();
        carried_.clear();
        fields_["KEND"] = 0;
        place_ = {"problem " + std::to_string(walk_.problems)};
        items(doc_["problem"]);
        walk_.stages.push_back(static_cast<int>(fields_["NSTAGE"]));
        if (!Condition(doc_["run"]["next_problem_when"].get<std::string>(), fields_).holds()) break;
      }
    } catch (const EndOfWalk&) {
    }
    return std::move(walk_);
  }

 private:
  void items(const json& list) {
    for (const json& item : list) one(item);
  }

  void one(const json& item) {
    if (item.contains("read")) {
      read(item, "");
    } else if (item.contains("table")) {
      table(item);
    } else if (item.contains("end_run_when")) {
      if (Condition(item["end_run_when"].get<std::string>(), fields_).holds()) {
        walk_.ended_by_count = true;
        throw EndOfWalk{};
      }
    } else if (item.contains("when")) {
      if (Condition(item["when"].get<std::string>(), fields_).holds()) {
        items(item["then"]);
      } else if (item.contains("else")) {
        items(item["else"]);
      }
    } else if (item.contains("for_each")) {
      const std::string name = item["for_each"].get<std::string>();
      // The count comes from an earlier table of this name; a name no table has set gives no rows.
      const int n = rows_[name];
      for (int i = 1; i <= n; ++i) {
        place_.push_back(row_labels_[name] + " " + std::to_string(i));
        items(item["rows"]);
        place_.pop_back();
      }
    } else {
      throw std::runtime_error(
          "an item of the input grammar is neither a read, a condition, "
          "a table nor a for_each: " +
          item.dump());
    }
  }

  // The count record is read first, so its value is in the fields when end_run_when and the count
  // are checked. A negative count gives no rows, e.g. -2 becomes 0. With a row label "row" and a
  // count of 3 the rows are named "row 1" to "row 3". A header is read only when there is at least
  // one row.
  void table(const json& item) {
    const std::string name = item["table"].get<std::string>();
    const std::string row_label = item["row_label"].get<std::string>();
    if (item.contains("count_record")) one(item["count_record"]);
    if (item.contains("end_run_when") &&
        Condition(item["end_run_when"].get<std::string>(), fields_).holds()) {
      walk_.ended_by_count = true;
      throw EndOfWalk{};
    }
    const std::string count = item["count"].get<std::string>();
    const long long asked = fields_.contains(count) ? fields_[count] : 0;
    const int n = static_cast<int>(std::max(asked, 0LL));
    rows_[name] = n;
    row_labels_[name] = row_label;
    if (n > 0 && item.contains("header")) one(item["header"]);
    const bool carried = item.value("carried", false);
    // A row of one record is named by its number alone.
    const bool single = item["rows"].size() == 1 && item["rows"][0].contains("read");
    for (int i = 1; i <= n; ++i) {
      const std::string row = row_label + " " + std::to_string(i);
      if (single) {
        read(item["rows"][0], carried ? name : "", row);
        continue;
      }
      place_.push_back(row);
      for (const json& row_item : item["rows"]) {
        if (row_item.contains("read")) {
          read(row_item, carried ? name : "");
        } else {
          one(row_item);
        }
      }
      place_.pop_back();
    }
  }

  // One record; `carried_in` names the table whose rows share one record
  // variable (a value a row leaves empty keeps the one of the row before).
  void read(const json& item, const std::string& carried_in, const std::string& row = "") {
    const GrammarRecord* record = grammar_.record(item["read"].get<std::string>());
    if (record == nullptr) {
      throw std::runtime_error("the input grammar reads an unknown record " + item["read"].dump());
    }
    std::string carry_key = carried_in;
    if (carry_key.empty() && item.value("carried", false)) carry_key = "record " + record->key;
    std::vector<Value> start;
    const auto kept = carry_key.empty() ? carried_.end() : carried_.find(carry_key);
    if (kept != carried_.end()) {
      start = kept->second;
    } else {
      for (const GrammarField& f : record->fields) start.push_back(f.initial);
    }
    NamedRead named;
    named.record = record;
    named.problem = walk_.problems;
    std::string why;
    // A refused or missing read is kept as the walk's error and ends the walk; the reads made
    // before it stay.
    if (!source_.next(*record, start, named.read, why)) {
      walk_.error = why;
      throw EndOfWalk{};
    }
    if (!carry_key.empty()) carried_[carry_key] = named.read.values;
    // Only int values become fields, so the conditions test counts and options but never real
    // numbers.
    for (std::size_t i = 0; i < record->fields.size() && i < named.read.values.size(); ++i) {
      if (const int* v = std::get_if<int>(&named.read.values[i]))
        fields_[record->fields[i].name] = *v;
    }
    std::string place;
    for (const std::string& p : place_) place += p + ", ";
    // The place joins the enclosing places with ", " and ends with the row, else the item's label,
    // else the record's label.
    named.place = place + (!row.empty()             ? row
                           : item.contains("label") ? item["label"].get<std::string>()
                                                    : record->label);
    walk_.reads.push_back(std::move(named));
  }

  const InputGrammar& grammar_;
  const json& doc_;
  ReadSource& source_;
  GrammarWalk walk_;
  Fields fields_;
  std::map<std::string, std::vector<Value>> carried_;
  std::map<std::string, int> rows_;
  std::map<std::string, std::string> row_labels_;
  std::vector<std::string> place_;
};

}  // namespace

InputGrammar InputGrammar::built_in() {
  return InputGrammar(assets::text(assets::input_grammar, assets::input_grammar_size));
}

// Any json::exception, including a missing key met by at(), becomes a runtime_error that names the
// input grammar.
InputGrammar::InputGrammar(std::string_view json_text) : impl_(std::make_unique<Impl>()) {
  impl_->text = std::string(json_text);
  try {
    impl_->doc = json::parse(impl_->text);
    // The records follow the order in which the json object iterates its keys, and records() keeps
    // that order.
    for (const auto& [key, r] : impl_->doc.at("records").items()) {
      GrammarRecord record;
      record.key = key;
      record.label = r.at("label").get<std::string>();
      for (const json& f : r.at("fields")) {
        GrammarField field;
        field.name = f.at("name").get<std::string>();
        field.type = f.at("type").get<std::string>();
        field.meaning = f.value("meaning", "");
        if (f.contains("unit")) {
          const json& u = impl_->doc.at("units").at(f["unit"].get<std::string>());
          field.unit_english = u.at("english").get<std::string>();
          field.unit_si = u.at("si").get<std::string>();
        }
        if (f.contains("printed")) {
          field.printed_english = f["printed"].value("english", "");
          field.printed_si = f["printed"].value("si", "");
        }
        field.range = f.value("range", "");
        for (const char* what : {"codes", "sentinels"}) {
          if (!f.contains(what)) continue;
          // Codes and sentinels are both lists of key and text pairs, filled from the field's
          // object of the same name.
          auto& list = std::string_view(what) == "codes" ? field.codes : field.sentinels;
          for (const auto& [k, v] : f[what].items()) list.emplace_back(k, code_text(v));
        }
        field.initial = initial_of(f, field.type);
        // A field counts as used unless it says otherwise.
        field.used = f.value("used", true);
        record.fields.push_back(std::move(field));
      }
      impl_->index[key] = impl_->records.size();
      impl_->records.push_back(std::move(record));
    }
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("the input grammar cannot be read: ") + e.what());
  }
}

InputGrammar::~InputGrammar() = default;
InputGrammar::InputGrammar(InputGrammar&&) noexcept = default;

const GrammarRecord* InputGrammar::record(std::string_view key) const {
  const auto found = impl_->index.find(key);
  return found == impl_->index.end() ? nullptr : &impl_->records[found->second];
}

const std::vector<GrammarRecord>& InputGrammar::records() const { return impl_->records; }

const std::string& InputGrammar::text() const { return impl_->text; }

// Walks the input text itself; an unreadable value ends the walk with its reader message.
GrammarWalk InputGrammar::walk(std::string_view input) const {
  TextSource source(input);
  return Walker(*this, impl_->doc, source).run();
}

// Walks the reads an engine run recorded, so that each one is named by its record and place.
GrammarWalk InputGrammar::name(const common::ReadTrace& trace) const {
  TraceSource source(trace);
  return Walker(*this, impl_->doc, source).run();
}

// An IUNIT of 2 gives the SI unit; any other value gives the English one.
std::string unit_of(const GrammarField& field, int IUNIT) {
  return IUNIT == 2 ? field.unit_si : field.unit_english;
}

}  // namespace lumbor::host
