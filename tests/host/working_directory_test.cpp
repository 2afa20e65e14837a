// The command `lumbor INPUT` seen from outside the process: it keeps its
// working files in memory and writes its results beside their places until
// the run ends, so that the run neither needs TMPDIR nor leaves a file behind,
// not even when it is interrupted; and, linked whole with its
// own start files, it still ends a run on an input error with its message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"

extern char** environ;

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

const char* kGoodInput =
    "WALL\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10.0 0.001 0 12 120 30 0 0\n0\n";

// A directory of the test's own, made unique by mkdtemp and removed after it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "lumbor-host-wd-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& e : fs::directory_iterator(path_, ignored)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The host program started in `cwd` with TMPDIR set to `tmpdir`; its standard
// error goes to `err_file`.
pid_t start_host(const std::vector<std::string>& args, const std::string& tmpdir,
                 const fs::path& cwd, const fs::path& err_file) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("TMPDIR=", 0) != 0) env_text.emplace_back(*e);
  }
  env_text.push_back("TMPDIR=" + tmpdir);
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);

  std::vector<std::string> argv_text{LUMBOR_HOST_PATH};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::string text_of(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A directory in which not even this process can create one: a read-only
// directory, or, for a user whom permissions do not stop, /sys.
std::string unwritable_directory(const fs::path& scratch) {
  const fs::path dir = scratch / "read-only";
  fs::create_directory(dir);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  if (::mkdir((dir / "probe").c_str(), 0700) != 0) return dir.string();
  ::rmdir((dir / "probe").c_str());
  return "/sys";
}

// What `dir` holds, by name in order.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct TmpdirCase {
  const char* name;
  std::string (*tmpdir)(const fs::path& scratch);
};

class UnusableTmpdir : public ::testing::TestWithParam<TmpdirCase> {};

// A TMPDIR that could hold no directory is no concern of a run.
TEST_P(UnusableTmpdir, RunEndsNormallyAndLeavesNothingThere) {
  ScratchDirectory scratch;
  ASSERT_FALSE(scratch.path().empty());
  const fs::path job = scratch.path() / "job.dat";
  std::ofstream(job) << kGoodInput;
  const std::string tmpdir = GetParam().tmpdir(scratch.path());
  const bool tmpdir_existed = fs::exists(tmpdir);
  const std::vector<std::string> in_tmpdir =
      fs::is_directory(tmpdir) ? names_in(tmpdir) : std::vector<std::string>{};
  const fs::path cwd = scratch.path() / "cwd";
  fs::create_directory(cwd);
  const fs::path err_file = scratch.path() / "stderr.txt";

  const pid_t pid = start_host({job.string(), "--quiet"}, tmpdir, cwd, err_file);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kExitFinished) << text_of(err_file);
  EXPECT_EQ(text_of(err_file), "");
  EXPECT_NE(text_of(scratch.path() / "job.out").find("END OF ANALYSIS"), std::string::npos);
  EXPECT_EQ(fs::exists(tmpdir), tmpdir_existed);
  if (fs::is_directory(tmpdir)) {
    EXPECT_EQ(names_in(tmpdir), in_tmpdir);
  }
  EXPECT_TRUE(fs::is_empty(cwd));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableTmpdir,
                         ::testing::Values(TmpdirCase{"Missing",
                                                      [](const fs::path& s) {
                                                        return (s / "no-such-directory").string();
                                                      }},
                                           TmpdirCase{"RegularFile",
                                                      [](const fs::path& s) {
                                                        std::ofstream(s / "a-file") << "x";
                                                        return (s / "a-file").string();
                                                      }},
                                           TmpdirCase{"ReadOnly", unwritable_directory}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Whether process `pid` holds `file` open.
bool holds_open(pid_t pid, const fs::path& file) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code unreadable;
    if (fs::read_symlink(fd.path(), unreadable) == file) return true;
  }
  return false;
}

// A long run caught in the engine's hands (its input still open) is
// interrupted: the program ends by the signal and leaves no working file in
// TMPDIR, in its current directory or beside its input, and no temporary
// results file either.
TEST(InterruptedRun, LeavesNoWorkingFiles) {
  std::ifstream long_input(fs::path(LUMBOR_SOURCE_DIR) / "bench" / "inputs" /
                           "pile-matlock-n2000.dat");
  std::ostringstream long_text;
  long_text << long_input.rdbuf();
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path tmpdir = scratch.path() / "tmp";
    const fs::path cwd = scratch.path() / "cwd";
    fs::create_directory(tmpdir);
    fs::create_directory(cwd);
    const fs::path job = scratch.path() / "job.dat";
    std::ofstream(job) << long_text.str();

    // The run lasts some tens of milliseconds: it is looked for until it is
    // caught with its input open, on a few tries.
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
      const pid_t pid =
          start_host({job.string()}, tmpdir.string(), cwd, scratch.path() / "stderr.txt");
      ASSERT_GT(pid, 0);
      for (int i = 0; i < 100000 && !caught; ++i) {
        caught = holds_open(pid, job);
        if (!caught && ::waitpid(pid, nullptr, WNOHANG) == pid) break;
      }
      if (!caught) {
        ::waitpid(pid, nullptr, 0);
        for (const char* ext : {".out", ".plt", ".log"}) {
          fs::remove(scratch.path() / (std::string("job") + ext));
        }
        continue;
      }
      ::kill(pid, signal_number);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      // Caught as it ended, the run may have written its files.
      if (WIFEXITED(status)) {
        caught = false;
        for (const char* ext : {".out", ".plt", ".log"}) {
          fs::remove(scratch.path() / (std::string("job") + ext));
        }
        continue;
      }
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    }
    ASSERT_TRUE(caught) << "the run was never caught with its input open";
    EXPECT_TRUE(fs::is_empty(tmpdir)) << "a file was left in TMPDIR";
    EXPECT_TRUE(fs::is_empty(cwd)) << "a file was left in the current directory";
    EXPECT_EQ(names_in(scratch.path()),
              (std::vector<std::string>{"cwd", "job.dat", "stderr.txt", "tmp"}));
  }
}

// An input error is thrown as an exception and caught where the run ends: the
// command, linked statically with the start file of ordinary programs, must
// find its unwind tables through the table the linker adds.
TEST(CommandProcess, EndsARunOnAnInputErrorWithItsMessage) {
  ScratchDirectory scratch;
  ASSERT_FALSE(scratch.path().empty());
  const fs::path job = scratch.path() / "job.dat";
  std::ofstream(job) << "WALL\n1 0 0 0 0 0 3 0 0 0 0 0\n";
  const fs::path err_file = scratch.path() / "stderr.txt";
  const pid_t pid = start_host({job.string()}, scratch.path().string(), scratch.path(), err_file);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kExitInputError);
  const std::string message = "ERROR -- INPUT DATA FILE ENDS AT LINE 2, MORE DATA EXPECTED";
  EXPECT_NE(text_of(err_file).find(message), std::string::npos) << text_of(err_file);
  const std::string report = text_of(scratch.path() / "job.out");
  EXPECT_NE(report.find("     " + message + "\n"), std::string::npos) << report;
  EXPECT_TRUE(report.ends_with("     END OF ANALYSIS" + std::string(29, ' ') + "\n")) << report;
}

}  // namespace
}  // namespace lumbor::host
