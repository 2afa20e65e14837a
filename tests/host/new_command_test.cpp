// `lumbor new`: every starter input runs as written to a solution, and the
// comment of each line names the fields the engine reads from it.
#include "host/new_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/memory_run.h"
#include "host/check_command.h"
#include "host/host.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

// These tests check the `new` command from four sides. Every starter input, in SI and English
// units, must run in memory through the engine to finished, valid, closed problems. Each starter
// line must name, in its `/` comment, the fields `check_text` reports for it. `run_new` must write
// its file only where none exists. Arguments it cannot use must give the usage exit, a message on
// the error stream and nothing on the output stream.
TEST(NewCommandTest, EveryStarterRunsAsWrittenToASolution) {
  for (const std::string& kind : starter_kinds()) {
    for (const bool si : {true, false}) {
      const std::string text = starter_input(kind, si).value();
      engine::MemoryRunRequest request;
      request.input = text;
      const engine::MemoryRunResult run = engine::run_in_memory(request);
      EXPECT_EQ(run.outcome.end, engine::RunEnd::Finished) << kind << si << run.outcome.text;
      const auto& problems = run.outcome.record.problems;
      ASSERT_FALSE(problems.empty());
      // The staged starter holds two problems (its two stages); each of the other kinds holds one.
      EXPECT_EQ(problems.size(), kind == "staged" ? 2u : 1u) << kind;
      for (const auto& problem : problems) {
        EXPECT_TRUE(problem.valid()) << kind << " " << (si ? "SI" : "English");
        // IUNIT is read as 2 for the SI starter and 1 for the English one, so each problem's unit
        // flag must match the `si` loop variable.
        EXPECT_EQ(problem.IUNIT, si ? 2 : 1);
        EXPECT_EQ(problem.outcome, common::Outcome::Closed) << kind;
      }
    }
  }
}

// Only the SI starters are checked here; the English ones are assumed to carry the same comments.
TEST(NewCommandTest, EveryLineNamesTheFieldsTheEngineReadsFromIt) {
  for (const std::string& kind : starter_kinds()) {
    const std::string text = starter_input(kind, true).value();
    // Starting at -1 makes the check below fail if `check_text` never sets the exit code.
    int code = -1;
    const auto doc = nlohmann::json::parse(check_text("new", text, true, code));
    EXPECT_EQ(code, kExitFinished);
    for (const auto& problem : doc["problems"]) {
      for (const auto& record : problem["records"]) {
        if (record["record"] == "TITLE") continue;
        // A record must sit on one line, because only that line's comment is searched for its
        // field names.
        EXPECT_EQ(record["first_line"], record["last_line"]);
        // For fields IUNIT then KEP the string becomes "/ IUNIT KEP". The line must hold the names
        // in the engine's field order, separated by single spaces.
        std::string names = "/";
        for (const auto& field : record["fields"]) names += " " + field["name"].get<std::string>();
        EXPECT_NE(record["lines"][0].get<std::string>().find(names), std::string::npos)
            << kind << ": " << record["lines"][0];
      }
    }
  }
}

// The note of control record 1 says what the starter's earth-pressure option
// does: the braced wall takes the apparent-pressure envelope, the others the
// pressure generated from the soil data.
TEST(NewCommandTest, ControlRecordNoteSaysWhatTheEarthPressureOptionDoes) {
  const struct {
    const char* kind;
    const char* note;
  } cases[] = {
      {"cantilever", "; KEP 2: earth pressure generated from the soil data; KPYOP 2"},
      {"tied", "; KEP 2: earth pressure generated from the soil data; KPYOP 2"},
      {"staged", "; KEP 2: earth pressure generated from the soil data; KPYOP 2"},
      {"braced",
       "; KEP 3: earth pressure generated, apparent-pressure envelope above the excavation, "
       "no surcharge term in the net pressure; KPYOP 2"},
  };
  for (const auto& c : cases) {
    for (const bool si : {true, false}) {
      std::istringstream text(starter_input(c.kind, si).value());
      std::string line;
      int found = 0;
      while (std::getline(text, line)) {
        // Only lines whose comment names IUNIT are taken as control record 1; `found` counts them
        // so a starter without such a line fails at the end.
        if (line.find("/ IUNIT ") == std::string::npos) continue;
        ++found;
        EXPECT_NE(line.find(c.note), std::string::npos) << c.kind << ": " << line;
      }
      EXPECT_GE(found, 1) << c.kind;
    }
  }
}

TEST(NewCommandTest, WritesToAFileThatDoesNotExistYetAndNeverReplacesOne) {
  // The process id in the folder name keeps test runs that happen at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("lumbor-new-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path target = dir / "wall.dat";
  std::ostringstream out, err;
  EXPECT_EQ(run_new({"tied", "--english", "-o", target.string()}, out, err), kExitFinished);
  std::ifstream in(target, std::ios::binary);
  std::ostringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), starter_input("tied", false).value());
  // The second call targets the same path with another kind. It must end with a file error and
  // leave the bytes of the first call untouched, which the comparison below checks.
  EXPECT_EQ(run_new({"cantilever", "-o", target.string()}, out, err), kExitFileError);
  EXPECT_NE(err.str().find("exists already; it is not replaced"), std::string::npos);
  std::ifstream again(target, std::ios::binary);
  std::ostringstream kept;
  kept << again.rdbuf();
  EXPECT_EQ(kept.str(), written.str());
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
  // Cleanup runs even after a failed EXPECT, since none of the checks above stops the test early.
  fs::remove_all(dir);
}

TEST(NewCommandTest, ArgumentsThatCannotBeUsedAreRefused) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "new needs a kind of wall: cantilever, tied, braced or staged\n"},
      {{"sheet"}, "(not sheet)"},
      {{"tied", "braced"}, "new takes one kind of wall"},
      {{"tied", "--metric"}, "unknown option --metric"},
      {{"tied", "-o"}, "-o needs a file name"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(run_new(c.args, out, err), kExitUsage);
    // The message is matched as a substring, so "(not sheet)" only has to appear somewhere inside
    // the longer refusal text.
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // A refused call must write nothing to standard output, whatever it reports on the error
    // stream.
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace lumbor::host
