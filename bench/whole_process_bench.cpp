// Whole runs of a free-head pile in soft clay on 101 user p-y curves, with 100,
// 400 and 2000 increments, timed two ways side by side: as the `lumbor` command
// (a whole process: start-up, reading, solving, writing, ending) and as the
// engine called in this process. Each result shows the bytes the run wrote and
// the share of the time spent in the nonlinear solve.
//
//   bench_whole_process [--baseline=PATH] [benchmark flags]
//
// --baseline adds the same whole-process runs of another build of the command,
// so that two builds are measured in one sitting.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr int kIncrements[] = {100, 400, 2000};

fs::path input_path(int n) {
  return fs::path(LUMBOR_SOURCE_DIR) / "bench" / "inputs" /
         ("pile-matlock-n" + std::to_string(n) + ".dat");
}

// A working directory of its own for one benchmark, removed at its end.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : path_(fs::temp_directory_path() /
              ("lumbor-bench-" + name + "-" + std::to_string(static_cast<long>(getpid())))) {
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The bytes of the report, the plot data and the iteration log of a run.
double bytes_written(const fs::path& directory, const std::string& stem) {
  std::uintmax_t total = 0;
  for (const char* extension : {".out", ".plt", ".log"}) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(directory / (stem + extension), ec);
    if (!ec) total += size;
  }
  return static_cast<double>(total);
}

// Removes the files of the run before. Rewriting a file that the run before
// wrote a moment ago waits, when it is emptied, until the file system has
// written the old contents out; on a busy disk that wait is longer than the
// whole run. Parametric studies write new files, so the runs here do too.
void remove_outputs(const fs::path& directory, const std::string& stem) {
  for (const char* extension : {".out", ".plt", ".log"}) {
    std::error_code ignored;
    fs::remove(directory / (stem + extension), ignored);
  }
}

// Runs `program INPUT --out-dir DIR` and waits for it; its exit code, or -1.
// The processor time it took (user and system) is added to `cpu`.
int run_command(const std::string& program, const fs::path& input, const fs::path& out_dir,
                std::chrono::microseconds& cpu) {
  const std::string input_text = input.string();
  const std::string out_text = out_dir.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                             const_cast<char*>(input_text.c_str()), const_cast<char*>("--out-dir"),
                             const_cast<char*>(out_text.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  cpu += std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  return WEXITSTATUS(status);
}

// The time of the nonlinear solve in one in-process run of the input.
double solve_seconds(int n) {
  Scratch scratch("solve");
  std::ofstream(scratch.path() / "NAMES.dat")
      << "BENCH\n"
      << input_path(n).string() << "\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
  std::ostringstream console;
  lumbor::engine::Run run(scratch.path(), console, lumbor::engine::AnalysisInstant::fixed(0));
  run.execute();
  return std::chrono::duration<double>(run.solve_time()).count();
}

void whole_process(benchmark::State& state, const std::string& program, int n) {
  Scratch scratch("process");
  const fs::path input = input_path(n);
  std::chrono::steady_clock::duration elapsed{0};
  std::chrono::microseconds cpu{0};
  for (auto _ : state) {
    state.PauseTiming();
    remove_outputs(scratch.path(), input.stem().string());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const int code = run_command(program, input, scratch.path(), cpu);
    elapsed += std::chrono::steady_clock::now() - start;
    if (code != 0) {
      state.SkipWithError("the command did not end normally");
      return;
    }
  }
  state.counters["bytes_written"] = bytes_written(scratch.path(), input.stem().string());
  // The processor time of the command itself; the rest of its time it waits,
  // mostly for the file system.
  state.counters["process_cpu_ms"] = std::chrono::duration<double, std::milli>(cpu).count() /
                                     static_cast<double>(state.iterations());
  // The solve is timed in this process: its share of one whole run.
  state.counters["solve_share"] = solve_seconds(n) * static_cast<double>(state.iterations()) /
                                  std::chrono::duration<double>(elapsed).count();
}

void in_process(benchmark::State& state, int n) {
  Scratch scratch("engine");
  std::ofstream(scratch.path() / "NAMES.dat")
      << "BENCH\n"
      << input_path(n).string() << "\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
  std::ostringstream console;
  std::chrono::steady_clock::duration solving{0};
  std::chrono::steady_clock::duration elapsed{0};
  for (auto _ : state) {
    state.PauseTiming();
    remove_outputs(scratch.path(), "job");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    lumbor::engine::Run run(scratch.path(), console, lumbor::engine::AnalysisInstant::fixed(0));
    const int code = run.execute();
    elapsed += std::chrono::steady_clock::now() - start;
    if (code != 0 || run.end() != lumbor::engine::RunEnd::Finished) {
      state.SkipWithError("the run did not end normally");
      return;
    }
    solving += run.solve_time();
  }
  state.counters["bytes_written"] = bytes_written(scratch.path(), "job");
  state.counters["solve_share"] = std::chrono::duration<double>(solving).count() /
                                  std::chrono::duration<double>(elapsed).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string baseline;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--baseline=", 11) == 0) {
      baseline = argv[i] + 11;
    } else {
      args.push_back(argv[i]);
    }
  }
  for (const int n : kIncrements) {
    const std::string suffix = "/n" + std::to_string(n);
    benchmark::RegisterBenchmark(("WholeProcess" + suffix).c_str(), whole_process,
                                 std::string(LUMBOR_HOST_PATH), n)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (!baseline.empty()) {
      benchmark::RegisterBenchmark(("WholeProcessBaseline" + suffix).c_str(), whole_process,
                                   baseline, n)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark(("InProcess" + suffix).c_str(), in_process, n)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
