#include "engine/memory_run.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <exception>
#include <optional>
#include <sstream>
#include <utility>

#include "common/text_streams.h"
#include "common/working_file.h"
#include "engine/run.h"
#include "engine/run_control.h"
#include "lumbor/lumbor.h"

namespace lumbor::engine {
namespace {

// A text of the run: kept in a string when asked for, else thrown away as it
// is written.
class OutputText {
 public:
  explicit OutputText(bool keep) {
    if (keep) kept_.emplace();
  }
  std::ostream& stream() { return kept_ ? static_cast<std::ostream&>(*kept_) : discarded_; }
  std::string take() { return kept_ ? std::move(*kept_).str() : std::string(); }

 private:
  std::optional<std::ostringstream> kept_;
  common::DiscardBuffer nowhere_;
  std::ostream discarded_{&nowhere_};
};

RunControl memory_names(const MemoryRunRequest& request) {
  RunControl names;
  names.version_label = own_version_label();
  names.names = {name_as_recorded(request.input_name), name_as_recorded(request.report_name),
                 name_as_recorded(request.plot_name),  name_as_recorded(request.log_name),
                 std::string(kMemoryPyCurveFile),      std::string(kMemoryEarthPressureFile)};
  return names;
}

MemoryRunResult perform(const MemoryRunRequest& request) {
  MemoryRunResult result;
  std::ostringstream console;
  try {
    common::TextViewBuffer input_text(request.input);
    std::istream input(&input_text);
    OutputText report(request.keep_report), plot(request.keep_plot), log(request.keep_log);
    common::WorkingFileStore working_files;
    Run run(RunStreams{input, report.stream(), plot.stream(), log.stream(), memory_names(request),
                       working_files},
            console, request.instant);
    run.trace_input_into(request.trace);
    run.adjust(request.adjustment, request.facts);
    result.outcome = execute_guarded(run, console);
    result.report = report.take();
    result.plot = plot.take();
    result.log = log.take();
  } catch (const std::exception& e) {
    // Memory ran out while the run was set up or its texts were handed over;
    // said as execute_guarded says a failure it did not expect.
    result = MemoryRunResult{};
    result.outcome.end = RunEnd::Unexpected;
    result.outcome.code = LUMBOR_NOT_RUN;
    result.outcome.text = e.what();
    console << " lumbor: the run ended unexpectedly: " << e.what() << "\n";
  }
  result.console = std::move(console).str();
  return result;
}

}  // namespace

MemoryRunResult run_in_memory(const MemoryRunRequest& request) noexcept {
  try {
    return perform(request);
  } catch (...) {
    // Not even the console text could be kept: the outcome alone says it.
    MemoryRunResult result;
    result.outcome.end = RunEnd::Unexpected;
    result.outcome.code = LUMBOR_NOT_RUN;
    return result;
  }
}

void keep_freed_memory_for_next_runs() noexcept {
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
  // The free memory at the top of a heap is handed back only beyond 64 MiB,
  // and blocks up to 16 MiB (the stations of the longest wall) come from the
  // heaps rather than from mappings of their own, each unmapped when freed.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
}

}  // namespace lumbor::engine
