// The engine as the studio page calls it, compiled to WebAssembly: one run in
// memory on the text of an input data file, handing back the report, the plot
// data, the iteration log, the results document (JSON) and the console, each
// as the bytes the command-line program would write, and the compact display
// data the results page draws its charts from.
#include <cmath>
#include <cstddef>
#include <ctime>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "engine/memory_run.h"
#include "host/results_json.h"
#include "host/results_page.h"

namespace {

// The texts of one run, in the order the page asks for them by number.
enum Text { kReport, kPlot, kLog, kJson, kConsole, kRunEnd, kPage, kTextCount };

struct StudioRun {
  std::string texts[kTextCount];
  int code = 0;
};

// The next name of a list of names each ended by a line feed.
std::string next_name(std::string_view& names) {
  const std::size_t end = names.find('\n');
  std::string name(names.substr(0, end));
  names.remove_prefix(end == std::string_view::npos ? names.size() : end + 1);
  return name;
}

}  // namespace

extern "C" {

// Analyses `size` bytes of input. `names` holds the input, report, plot-data,
// log and JSON file names as the report header and the document show them,
// each ended by a line feed. With `fixed` the header shows the instant
// `seconds` after 1970 (UTC) rather than the local clock. The run is freed by
// lumbor_studio_free.
StudioRun* lumbor_studio_run(const char* input, std::size_t size, const char* names, int fixed,
                             double seconds) {
  StudioRun* run = new (std::nothrow) StudioRun;
  if (run == nullptr) return nullptr;
  std::string_view list(names);
  lumbor::engine::MemoryRunRequest request;
  request.input = std::string_view(input, size);
  request.input_name = next_name(list);
  request.report_name = next_name(list);
  request.plot_name = next_name(list);
  request.log_name = next_name(list);
  const std::string json_name = next_name(list);
  request.keep_report = request.keep_plot = request.keep_log = true;
  if (fixed != 0 && std::isfinite(seconds)) {
    request.instant = lumbor::engine::AnalysisInstant::fixed(static_cast<std::time_t>(seconds));
  }
  // run_in_memory never throws; what follows may run out of memory, which
  // the page hears of as an unexpected end.
  lumbor::engine::MemoryRunResult result = lumbor::engine::run_in_memory(request);
  lumbor::host::RunFiles files{request.input_name, request.report_name, request.plot_name,
                               request.log_name, std::nullopt, std::nullopt};
  if (!json_name.empty()) files.json = json_name;
  try {
    const nlohmann::ordered_json doc = lumbor::host::results_document(result.outcome, files);
    run->texts[kJson] = lumbor::host::results_json_text(doc);
    run->texts[kPage] = lumbor::host::page_data(doc, &result.outcome.record)
                            .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (const std::exception& e) {
    result.console += std::string(" lumbor: the results document could not be made: ") + e.what() + "\n";
  }
  run->texts[kReport] = std::move(result.report);
  run->texts[kPlot] = std::move(result.plot);
  run->texts[kLog] = std::move(result.log);
  run->texts[kConsole] = std::move(result.console);
  run->texts[kRunEnd] = lumbor::host::run_end_name(result.outcome.end);
  run->code = result.outcome.code;
  return run;
}

const char* lumbor_studio_text(const StudioRun* run, int which) {
  return which >= 0 && which < kTextCount ? run->texts[which].data() : nullptr;
}

std::size_t lumbor_studio_text_size(const StudioRun* run, int which) {
  return which >= 0 && which < kTextCount ? run->texts[which].size() : 0;
}

int lumbor_studio_code(const StudioRun* run) { return run->code; }

void lumbor_studio_free(StudioRun* run) { delete run; }

}  // extern "C"
