// `lumbor studio`: the page it writes, and its refusals.
#include "host/studio_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/command_fixture.h"
#include "host/host.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

class StudioCommandTest : public test_support::CommandTest {
 protected:
  StudioCommandTest() : CommandTest("lumbor-studio-", {"studio"}) {}
};

TEST_F(StudioCommandTest, WritesOneSelfContainedPage) {
  // An empty page means this build carries no studio, so there is nothing to write or inspect.
  if (studio_page().empty()) GTEST_SKIP() << "the studio was not built with this program";
  const fs::path target = dir_ / "studio.html";
  ASSERT_EQ(run({"-o", target.string()}), kExitFinished) << err_.str();
  std::ifstream in(target, std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  const std::string text = page.str();
  // The engine, the description of the input and the scripts are inside; the
  // page names nothing it would have to fetch.
  for (const char* part : {"id=\"engine-wasm\"", "id=\"engine-glue\"", "id=\"input-grammar\"",
                           "id=\"worker-script\"", "lumborCharts", "readInput"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  for (const char* outside : {"src=\"http", "href=\"http", "<link ", "import("}) {
    EXPECT_EQ(text.find(outside), std::string::npos) << outside;
  }
  // The engine's bytes in base64: "AGFzbQ" is the WebAssembly magic "\0asm".
  EXPECT_NE(text.find("id=\"engine-wasm\">AGFzbQ"), std::string::npos);
  // 2 << 20 is 2 MiB, an upper bound on the whole page with the engine embedded in it.
  EXPECT_LT(text.size(), std::size_t{2} << 20);
  // The page must end up under its own name, with no .partial file left beside it.
  EXPECT_FALSE(fs::exists(dir_ / "studio.html.partial"));
}

TEST_F(StudioCommandTest, RefusesWhatItCannotDo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const std::string directory = dir_.string();
  const std::string missing = (dir_ / "no" / "such" / "studio.html").string();
  const Case cases[] = {
      {"an unknown argument", {"--frobnicate"}, kExitUsage, "unknown argument --frobnicate"},
      {"-o without a name", {"-o"}, kExitUsage, "-o needs a file name"},
      {"a directory as the page", {"-o", directory}, kExitFileError, "is a directory"},
      {"a folder that does not exist", {"-o", missing}, kExitFileError, "cannot write"},
  };
  for (const Case& c : cases) {
    // The file-error cases need a page to write, so they are skipped when the studio is not built;
    // usage errors are still checked.
    if (c.code == kExitFileError && studio_page().empty()) continue;
    EXPECT_EQ(run(c.args), c.code) << c.name;
    // err_ is searched for the expected text after each run, so every case's message is checked
    // against what that run wrote.
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << c.name << ": " << err_.str();
  }
  // A write into a folder that does not exist must fail without leaving a .partial file there.
  EXPECT_FALSE(fs::exists(missing + ".partial"));
}

}  // namespace
}  // namespace lumbor::host
