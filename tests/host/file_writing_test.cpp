// The files the host writes: a file replaces only a missing path or a regular
// file (a link to one is followed and kept), a failed or refused write leaves
// every path as it was and no temporary file behind, and an interrupted run
// or batch leaves each input's previous set of files or its new set whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/atomic_file.h"
#include "host/batch_summary.h"
#include "host/command_fixture.h"
#include "host/host.h"

extern char** environ;

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

using test_support::read_file;
using test_support::write_file;
std::string example(const std::string& name) { return test_support::example_text(name); }

// A folder of its own per test, removed after it.
class Folder : public test_support::CommandTest {
 protected:
  Folder() : CommandTest("lumbor-files-", {}) {}

  // The names in a folder that begin with a dot: the temporary files.
  static std::vector<std::string> hidden_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (!n.empty() && n[0] == '.') names.push_back(n);
    }
    return names;
  }
};

// ---- a table of targets ---------------------------------------------------------------

// What stands at a target before a write, how to make it and how to see that
// it is still as it was.
struct Target {
  const char* name;
  bool writable;  // a file may take its place
  bool needs_root;
  std::function<void(const fs::path& place, const fs::path& aside)> make;
};

const std::string kOld = "THE PREVIOUS FILE\n";

void make_target(const char* kind, const fs::path& at) {
  const std::string k = kind;
  if (k == "regular file") {
    write_file(at, kOld);
  } else if (k == "empty directory") {
    fs::create_directory(at);
  } else if (k == "non-empty directory") {
    fs::create_directory(at);
    write_file(at / "kept.txt", kOld);
  } else if (k == "device node") {
    // The null device's numbers: harmless should a write ever reach it.
    ASSERT_EQ(::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << std::strerror(errno);
  } else if (k == "FIFO") {
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
  }
  // "missing": nothing.
}

// What a path is now, as a line to compare: its type, its link, its contents.
std::string what_is_at(const fs::path& at) {
  std::string s;
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(at, ec);
  if (fs::is_symlink(own)) s += "link to " + fs::read_symlink(at).string() + "; ";
  const fs::file_status st = fs::status(at, ec);
  switch (st.type()) {
    case fs::file_type::not_found:
      return s + "missing";
    case fs::file_type::regular:
      return s + "file: " + read_file(at);
    case fs::file_type::directory: {
      s += "directory:";
      for (const auto& e : fs::directory_iterator(at)) s += " " + e.path().filename().string();
      return s;
    }
    case fs::file_type::character:
      return s + "device";
    case fs::file_type::fifo:
      return s + "FIFO";
    default:
      return s + "other";
  }
}

struct TargetCase {
  std::string name;
  const char* kind;
  bool through_link;
  bool writable;
};

std::vector<TargetCase> target_cases() {
  std::vector<TargetCase> cases;
  const std::pair<const char*, bool> kinds[] = {
      {"regular file", true},         {"missing", true},      {"empty directory", false},
      {"non-empty directory", false}, {"device node", false}, {"FIFO", false}};
  for (const auto& [kind, writable] : kinds) {
    for (const bool link : {false, true}) {
      std::string name = std::string(link ? "LinkTo_" : "") + kind;
      for (char& c : name) {
        if (c == ' ' || c == '-') c = '_';
      }
      // A link that leads to no file is refused: only a regular file is followed.
      cases.push_back({name, kind, link, writable && !(link && std::string(kind) == "missing")});
    }
  }
  return cases;
}

class Targets : public Folder, public ::testing::WithParamInterface<TargetCase> {
 protected:
  // Puts the case's target at `place` (through a link from `place` to a path
  // in a folder aside when the case asks for one). Returns false to skip.
  bool make(const fs::path& place) {
    const TargetCase& c = GetParam();
    if (std::string(c.kind) == "device node" && ::geteuid() != 0) return false;
    fs::path at = place;
    if (c.through_link) {
      fs::create_directories(dir_ / "aside");
      at = dir_ / "aside" / place.filename();
      fs::create_symlink(at, place);
    }
    make_target(c.kind, at);
    return true;
  }
  // Every path of the folder (but the temporary files, which must not be
  // there) as it stands.
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      all[e.path().lexically_relative(dir_).string()] = what_is_at(e.path());
    }
    return all;
  }
};

TEST_P(Targets, AFileReplacesOnlyARegularFileAndARefusalLeavesThePathAsItWas) {
  const TargetCase& c = GetParam();
  const fs::path place = dir_ / "target.txt";
  if (!make(place)) GTEST_SKIP() << "making a device node needs root";
  const auto before = snapshot();
  std::string why;
  const bool written = write_file_atomically(place, "THE NEW FILE\n", false, why);
  EXPECT_EQ(written, c.writable) << why;
  auto expected = before;
  if (c.writable) {
    const fs::path written_to = c.through_link ? dir_ / "aside" / "target.txt" : place;
    expected[written_to.lexically_relative(dir_).string()] = "file: THE NEW FILE\n";
    if (c.through_link) {
      expected["target.txt"] = "link to " + written_to.string() + "; file: THE NEW FILE\n";
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(place)) == c.through_link);
    EXPECT_EQ(read_file(place), "THE NEW FILE\n");
  } else {
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(snapshot(), expected);
}

// The command refuses, before the run, a results file of each kind it may not
// replace, naming it, and leaves every file of the previous run as it was.
TEST_P(Targets, TheCommandRefusesAResultsFileItMayNotReplaceBeforeItRuns) {
  const TargetCase& c = GetParam();
  write_file(dir_ / "job.dat", example("cantilever-sheet-pile"));
  for (const char* ext : {".out", ".plt", ".log"})
    write_file(dir_ / (std::string("job") + ext), kOld);
  const fs::path place = dir_ / "job.json";
  if (!make(place)) GTEST_SKIP() << "making a device node needs root";
  const auto before = snapshot();
  const int code = run({(dir_ / "job.dat").string(), "--json", "--quiet"});
  if (c.writable) {
    EXPECT_EQ(code, kExitFinished) << err_.str();
    EXPECT_NE(read_file(dir_ / "job.out"), kOld);
    EXPECT_EQ(read_file(place).substr(0, 1), "{");
  } else {
    EXPECT_EQ(code, kExitFileError);
    EXPECT_EQ(
        err_.str().rfind("lumbor: cannot write the results file " + place.string() + ": it is ", 0),
        0u)
        << err_.str();
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_TRUE(hidden_names(dir_).empty());
}

// The summary of a batch likewise: refused before the batch runs.
TEST_P(Targets, TheBatchRefusesASummaryItMayNotReplaceBeforeItRuns) {
  const TargetCase& c = GetParam();
  write_file(dir_ / "job.dat", example("cantilever-sheet-pile"));
  const fs::path place = dir_ / "summary.csv";
  if (!make(place)) GTEST_SKIP() << "making a device node needs root";
  const auto before = snapshot();
  const int code = run({"batch", (dir_ / "job.dat").string(), "--summary", place.string()});
  if (c.writable) {
    EXPECT_EQ(code, kExitFinished) << err_.str();
    EXPECT_EQ(read_file(place).rfind("file,problem,", 0), 0u);
    EXPECT_NE(out_.str().find("; summary in " + place.string()), std::string::npos);
  } else {
    EXPECT_EQ(code, kExitFileError);
    EXPECT_EQ(
        err_.str().rfind("lumbor: cannot write the summary file " + place.string() + ": it is ", 0),
        0u)
        << err_.str();
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_TRUE(hidden_names(dir_).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Targets, ::testing::ValuesIn(target_cases()),
                         [](const auto& case_info) { return case_info.param.name; });

// ---- failed writes ----------------------------------------------------------------------

// A file system that takes no more than `bytes` of any file this process
// writes: the write of a larger file fails part way, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previous_handler_;
};

TEST_F(Folder, AWriteThatFailsPartWayLeavesThePreviousSetAndNoTemporaryFile) {
  const std::string good = example("tied-soldier-pile");
  write_file(dir_ / "job.dat", good);
  const char* const set[] = {".out", ".plt", ".log", ".json"};
  for (const char* ext : set) write_file(dir_ / (std::string("job") + ext), kOld);
  {
    // The report of the tied wall is some tens of kilobytes; its first block fits.
    const FileSizeLimit limit(4096);
    EXPECT_EQ(run({(dir_ / "job.dat").string(), "--json", "--quiet"}), kExitFileError);
  }
  EXPECT_NE(err_.str().find("could not be written completely"), std::string::npos) << err_.str();
  for (const char* ext : set) EXPECT_EQ(read_file(dir_ / (std::string("job") + ext)), kOld) << ext;
  EXPECT_TRUE(hidden_names(dir_).empty());

  // The same in a batch: the input's row says so, and its previous files stay.
  {
    const FileSizeLimit limit(4096);
    EXPECT_EQ(run({"batch", (dir_ / "job.dat").string()}), kExitFileError);
  }
  EXPECT_NE(err_.str().find("the previous results are left as they were"), std::string::npos)
      << err_.str();
  for (const char* ext : set) EXPECT_EQ(read_file(dir_ / (std::string("job") + ext)), kOld) << ext;
  EXPECT_TRUE(hidden_names(dir_).empty());

  // And a summary that cannot be written is not said to be there.
  {
    const FileSizeLimit limit(16);
    EXPECT_EQ(run({"batch", (dir_ / "job.dat").string(), "--summary", (dir_ / "s.csv").string()}),
              kExitFileError);
  }
  EXPECT_NE(err_.str().find("cannot write the summary file " + (dir_ / "s.csv").string()),
            std::string::npos);
  EXPECT_EQ(out_.str().find("summary in"), std::string::npos) << out_.str();
  EXPECT_FALSE(fs::exists(dir_ / "s.csv"));
  EXPECT_TRUE(hidden_names(dir_).empty());
}

TEST_F(Folder, ANewFileKeepsThePermissionsOfTheOneItReplaces) {
  write_file(dir_ / "a.txt", kOld);
  fs::permissions(dir_ / "a.txt", fs::perms::owner_read | fs::perms::owner_write);
  std::string why;
  ASSERT_TRUE(write_file_atomically(dir_ / "a.txt", "NEW", false, why)) << why;
  EXPECT_EQ(fs::status(dir_ / "a.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// An input is looked at once it is open: a FIFO in its place is refused at
// once rather than waited on.
TEST_F(Folder, AnInputThatIsNoRegularFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe.dat").c_str(), 0600), 0);
  std::string why;
  EXPECT_EQ(open_input(dir_ / "pipe.dat", why), -1);
  EXPECT_EQ(why, "it is a FIFO");
  fs::create_symlink(dir_ / "nothing.dat", dir_ / "dangling.dat");
  EXPECT_EQ(open_input(dir_ / "dangling.dat", why), -1);
  EXPECT_EQ(why, "it is a symbolic link that leads to no file");
  write_file(dir_ / "good.dat", "WALL\n");
  const int fd = open_input(dir_ / "good.dat", why);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
}

// ---- interrupts -------------------------------------------------------------------------

// The command-line program, started on `args`; returns its wait status.
struct Child {
  pid_t pid = -1;
  explicit Child(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(LUMBOR_HOST_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child starts with the default handling of the signals sent to it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    EXPECT_EQ(posix_spawn(&pid, LUMBOR_HOST_PATH, &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  int wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
};

// Stands for "once the first input's files are replaced" among the delays.
constexpr std::chrono::microseconds kAfterTheFirstInput{-1};

const std::vector<std::chrono::microseconds> kDelays = {
    std::chrono::microseconds(0),     std::chrono::microseconds(300),
    std::chrono::microseconds(1000),  std::chrono::microseconds(2000),
    std::chrono::microseconds(4000),  std::chrono::microseconds(8000),
    std::chrono::microseconds(16000), std::chrono::microseconds(40000)};

// `lumbor INPUT --json --html` on a changed input, interrupted at several
// points: the five files are the previous run's or this run's, all of them,
// and no temporary file is left.
TEST_F(Folder, AnInterruptedRunLeavesThePreviousSetOrTheNewOneWhole) {
  write_file(dir_ / "job.dat", read_file(fs::path(LUMBOR_SOURCE_DIR) / "bench" / "inputs" /
                                         "pile-matlock-n2000.dat"));
  const char* const set[] = {".out", ".plt", ".log", ".json", ".html"};
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const auto delay : kDelays) {
      for (const char* ext : set) write_file(dir_ / (std::string("job") + ext), kOld);
      Child child({(dir_ / "job.dat").string(), "--json", "--html", "--quiet"});
      std::this_thread::sleep_for(delay);
      ::kill(child.pid, signal);
      const int status = child.wait();
      const std::string at =
          "signal " + std::to_string(signal) + " after " + std::to_string(delay.count()) + " us";
      int old = 0;
      for (const char* ext : set) old += read_file(dir_ / (std::string("job") + ext)) == kOld;
      if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), signal) << at;
        EXPECT_TRUE(old == 0 || old == 5) << at << ": " << old << " of 5 files are the previous";
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitFinished) << at;
        EXPECT_EQ(old, 0) << at;
      }
      EXPECT_TRUE(hidden_names(dir_).empty()) << at;
    }
  }
}

// A batch over fifty inputs with the previous results beside them, interrupted
// at several points: each input has its previous three files or its new
// three, the summary has a row for every input that ran and a last row saying
// the batch was interrupted and how many did not run, and the count agrees
// with the files.
TEST_F(Folder, AnInterruptedBatchLeavesEachInputsSetWholeAndASummaryThatSaysSo) {
  constexpr int kInputs = 50;
  const std::string text = example("tied-soldier-pile");
  const fs::path inputs = dir_ / "walls";
  fs::create_directories(inputs);
  const fs::path csv = dir_ / "summary.csv";
  const char* const set[] = {".out", ".plt", ".log"};
  int interrupted = 0;
  // Beside the fixed delays, one signal sent once the first input's files are
  // replaced: the batch then certainly runs, however slowly it started (under
  // the sanitizers a start takes longer than every fixed delay).
  std::vector<std::chrono::microseconds> delays = kDelays;
  delays.push_back(kAfterTheFirstInput);
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const auto delay : delays) {
      for (int k = 0; k < kInputs; ++k) {
        const std::string stem = "w" + std::to_string(100 + k);
        write_file(inputs / (stem + ".dat"), text);
        for (const char* ext : set) write_file(inputs / (stem + ext), kOld);
      }
      write_file(csv, kOld);
      Child child({"batch", inputs.string(), "-j", "1", "--summary", csv.string()});
      if (delay == kAfterTheFirstInput) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (read_file(inputs / "w100.out") == kOld &&
               std::chrono::steady_clock::now() < give_up) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      } else {
        std::this_thread::sleep_for(delay);
      }
      ::kill(child.pid, signal);
      const int status = child.wait();
      const std::string at =
          "signal " + std::to_string(signal) + " after " + std::to_string(delay.count()) + " us";
      int whole_old = 0, whole_new = 0;
      for (int k = 0; k < kInputs; ++k) {
        int old = 0;
        for (const char* ext : set) {
          old += read_file(inputs / ("w" + std::to_string(100 + k) + ext)) == kOld;
        }
        EXPECT_TRUE(old == 0 || old == 3)
            << at << ": input " << k << " has " << old << " of 3 previous files";
        (old == 3 ? whole_old : whole_new)++;
      }
      EXPECT_TRUE(hidden_names(inputs).empty()) << at;
      EXPECT_TRUE(hidden_names(dir_).empty()) << at;
      const std::string summary = read_file(csv);
      if (WIFSIGNALED(status)) {
        // Ended before it began to note signals (nothing written) or after it
        // ended (everything written).
        EXPECT_TRUE((summary == kOld && whole_new == 0) ||
                    (summary.rfind("file,problem,", 0) == 0 && whole_new == kInputs))
            << at;
        continue;
      }
      ASSERT_TRUE(WIFEXITED(status)) << at;
      std::vector<std::string> lines;
      std::istringstream in(summary);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      ASSERT_FALSE(lines.empty()) << at;
      EXPECT_EQ(lines.front().rfind("file,problem,", 0), 0u) << at;
      if (WEXITSTATUS(status) == kExitFinished) {
        EXPECT_EQ(whole_new, kInputs) << at;
        EXPECT_EQ(lines.size(), 1u + kInputs) << at;
        continue;
      }
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << at;
      ++interrupted;
      // One row per input that ran (one problem each), then the last row.
      EXPECT_EQ(lines.size(), static_cast<std::size_t>(whole_new) + 2u) << at;
      const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
      const std::string expected_last = ",,,,interrupted,,the batch was interrupted by " + name +
                                        "; " + std::to_string(whole_old) +
                                        (whole_old == 1 ? " input" : " inputs") +
                                        " did not run,,,,,,,,,,,,,,";
      EXPECT_EQ(lines.back(), expected_last) << at;
    }
  }
  // Some of the signals came while the batch ran.
  EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace lumbor::host
