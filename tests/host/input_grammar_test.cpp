// The description of the input (input/grammar.json) held to the engine's
// readers: for every bundled example, the run corpus and regressions of the
// fuzz targets, and every example cut short at each of its lines, the read
// operations the engine made (values and lines) are those the description
// reads from the same text, named record by record. A reader that takes a field
// the description lacks shifts every value after it and fails here.
#include "host/input_grammar.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/memory_run.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

// The file is read in binary mode, so the engine and the description are given exactly the same
// bytes, line endings included.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Alternatives of different kinds never match. Doubles are compared by their bit patterns, not
// with ==. A NaN read on both sides then counts as the same read, and 0.0 and -0.0 count as
// different reads, unlike with ==.
bool same(const common::TracedRead::Value& a, const common::TracedRead::Value& b) {
  if (a.index() != b.index()) return false;
  if (const double* x = std::get_if<double>(&a)) {
    return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(std::get<double>(b));
  }
  return a == b;
}

std::string shown(const common::TracedRead& read) {
  std::ostringstream out;
  out << "lines " << read.first_line << "-" << read.last_line << ":";
  for (const auto& v : read.values) {
    std::visit([&](const auto& x) { out << " " << x; }, v);
  }
  return out.str();
}

// The reads the engine made during one run, and whether that run reached a normal end.
struct EngineReads {
  common::ReadTrace trace;
  bool finished = false;
};

// The trace is filled through the request's pointer while run_in_memory runs, before the result is
// returned. Both Finished and NegativeCount count as finished, because each is a normal end of the
// input.
EngineReads engine_reads(const std::string& input) {
  EngineReads result;
  engine::MemoryRunRequest request;
  request.input = input;
  request.trace = &result.trace;
  const engine::MemoryRunResult run = engine::run_in_memory(request);
  result.finished = run.outcome.end == engine::RunEnd::Finished ||
                    run.outcome.end == engine::RunEnd::NegativeCount;
  return result;
}

// Empty when the engine's reads agree with the description's walk: the same
// reads for a run the engine finished, the first of them for a run it ended
// early (it stops at its own checks).
std::string disagreement(const common::ReadTrace& engine, const GrammarWalk& walk, bool finished) {
  // If the engine made more reads than the description has, no pairing can agree, so this fails
  // before any comparison.
  const std::size_t n = engine.reads.size();
  if (n > walk.reads.size()) {
    return "the engine made " + std::to_string(n) + " reads, the description " +
           std::to_string(walk.reads.size()) + " (" + walk.error + ")";
  }
  // Pair i must match in value count, first and last line, title, and each value as same()
  // compares them. The first pair that differs is reported together with the description's name
  // for its place.
  for (std::size_t i = 0; i < n; ++i) {
    const common::TracedRead& e = engine.reads[i];
    const NamedRead& g = walk.reads[i];
    bool equal = e.values.size() == g.read.values.size() && e.first_line == g.read.first_line &&
                 e.last_line == g.read.last_line && e.title == g.read.title;
    for (std::size_t k = 0; equal && k < e.values.size(); ++k) {
      equal = same(e.values[k], g.read.values[k]);
    }
    if (!equal) {
      return "read " + std::to_string(i + 1) + ", " + g.place + ": engine " + shown(e) +
             "; description " + shown(g.read);
    }
  }
  // A run the engine ended early may stop anywhere within the description's reads. Only a finished
  // run must use up all of them; walk.reads[n] exists here because n is below the size.
  if (finished && n != walk.reads.size()) {
    return "the finished run made " + std::to_string(n) + " reads, the description " +
           std::to_string(walk.reads.size()) + "; the next: " + walk.reads[n].place;
  }
  return "";
}

// The iteration order of a directory is unspecified, so sorting keeps the cases and their failure
// messages in the same order on every run.
std::vector<fs::path> files_in(const fs::path& folder, const std::string& extension = "") {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension)) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

const fs::path kSource = LUMBOR_SOURCE_DIR;

// Inputs from the examples folder are counted before the corpus and regression files are appended.
// The final check holds finished runs to at least that count, because corpus inputs may end early.
TEST(InputGrammarTest, EveryExampleAndCorpusInputIsReadAsDescribed) {
  const InputGrammar grammar = InputGrammar::built_in();
  std::vector<fs::path> inputs = files_in(kSource / "examples", ".dat");
  const std::size_t examples = inputs.size();
  for (const char* folder : {"fuzz/corpus/run", "fuzz/regressions/run"}) {
    for (const fs::path& p : files_in(kSource / folder)) inputs.push_back(p);
  }
  inputs.push_back(kSource / "python/tests/every-table.dat");
  // Only runs the engine finished are compared in full by disagreement().
  int finished = 0;
  for (const fs::path& path : inputs) {
    const std::string text = file_text(path);
    const EngineReads engine = engine_reads(text);
    finished += engine.finished ? 1 : 0;
    EXPECT_EQ(disagreement(engine.trace, grammar.walk(text), engine.finished), "")
        << path.filename();
  }
  // Every bundled example runs to its end, so their reads are compared whole.
  EXPECT_GE(finished, static_cast<int>(examples));
}

// Every prefix that ends just after a newline becomes its own input. A last line without a newline
// is never cut on its own, and a file that ends in a newline is also checked whole.
TEST(InputGrammarTest, EveryExampleCutShortIsReadAsFarAsTheEngineReadsIt) {
  const InputGrammar grammar = InputGrammar::built_in();
  for (const fs::path& path : files_in(kSource / "examples", ".dat")) {
    const std::string text = file_text(path);
    std::size_t end = 0;
    int line = 0;
    // end moves past each newline it finds, so the next search starts on the following line and
    // the cut keeps the newline.
    while ((end = text.find('\n', end)) != std::string::npos) {
      ++end;
      ++line;
      const std::string cut = text.substr(0, end);
      const EngineReads engine = engine_reads(cut);
      EXPECT_EQ(disagreement(engine.trace, grammar.walk(cut), engine.finished), "")
          << path.filename() << " cut after line " << line;
    }
  }
}

// A description that lacks a field the reader takes no longer agrees with it:
// the drift the test above is there to catch.
TEST(InputGrammarTest, AFieldMissingFromTheDescriptionIsFound) {
  // Each record loses only its last field, in a fresh copy of the built-in description, so every
  // record's case is tested alone.
  const InputGrammar built_in = InputGrammar::built_in();
  const std::string text = file_text(kSource / "examples/cantilever-sheet-pile-sand.dat");
  const EngineReads engine = engine_reads(text);
  ASSERT_TRUE(engine.finished);
  for (const char* record : {"CONTROL2", "WALL_SECTION", "LAYER_VALUES", "END"}) {
    nlohmann::json doc = nlohmann::json::parse(built_in.text());
    auto& fields = doc["records"][record]["fields"];
    fields.erase(fields.end() - 1);
    // The shortened description is rebuilt from its JSON text, just as the built-in one is.
    const InputGrammar shorter(doc.dump());
    // finished is passed as true, so a description that runs out too early also counts as a
    // disagreement.
    EXPECT_NE(disagreement(engine.trace, shorter.walk(text), true), "") << record;
  }
}

// name() labels the engine's own trace with the description's records instead of walking the text.
// Its places are expected in the engine's read order.
TEST(InputGrammarTest, TheEnginesReadsAreNamedByTheirRecords) {
  const InputGrammar grammar = InputGrammar::built_in();
  // The same hand-built wall as the host tests use, on a single user p-y curve with two points and
  // one load row.
  const std::string text =
      "WALL\n1 0 1 1 0 0 1 1 0 0 0 0\n10 12.0 10.0 0.001 0 12 120 30 0 0\n0.0 10.0 1\n"
      "1 1 0 0\n'W'\n0 0 0 0 0 0 0 0\n0 0 0 500 0 0 0 0 29.0E6 0 0 0\n0 0 0 0 0\n'N'\n0 0\n"
      "1\n1 0 3 100 0 0\n0\n5 2 1.0 1.0\n-10 5000\n10 -5000\n0\n";
  const EngineReads engine = engine_reads(text);
  ASSERT_TRUE(engine.finished);
  const GrammarWalk named = grammar.name(engine.trace);
  EXPECT_EQ(named.error, "");
  std::vector<std::string> places;
  for (const NamedRead& r : named.reads) places.push_back(r.place);
  const std::vector<std::string> expected = {"problem 1, title record",
                                             "problem 1, control record 1",
                                             "problem 1, control record 2",
                                             "problem 1, wall section 1",
                                             "problem 1, cross section 1, head",
                                             "problem 1, cross section 1, name",
                                             "problem 1, cross section 1, dimensions",
                                             "problem 1, cross section 1, properties",
                                             "problem 1, cross section 1, catalogue options",
                                             "problem 1, cross section 1, catalogue name",
                                             "problem 1, cross section 1, thrust-level count",
                                             "problem 1, load count",
                                             "problem 1, load row 1",
                                             "problem 1, restraint count",
                                             "problem 1, user p-y curve 1, p-y curve header",
                                             "problem 1, user p-y curve 1, p-y curve point 1",
                                             "problem 1, user p-y curve 1, p-y curve point 2",
                                             "problem 1, end-of-problem record"};
  // Every read is compared in order, so an extra, missing or renamed record fails here.
  EXPECT_EQ(places, expected);
}

}  // namespace
}  // namespace lumbor::host
