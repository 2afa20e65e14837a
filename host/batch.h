#pragma once
// `lumbor batch`: many input data files analysed on worker threads, each run
// held in memory, its report, plot data and iteration log written beside its
// input as `lumbor INPUT` writes them, and one summary row per problem.
#include <ostream>
#include <string>
#include <vector>

namespace lumbor::host {

// Most worker threads a batch may ask for.
inline constexpr unsigned kMaxBatchWorkers = 1024;
// Largest input data file a batch reads: it is held whole in memory while it runs.
inline constexpr unsigned long long kMaxBatchInputBytes = 256ull << 20;

// `args` are the arguments after the word "batch". Returns 0 when every input
// ended normally, else the largest exit code of the single runs (the codes of
// host/host.h); 1 for wrong arguments.
int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

void batch_usage(std::ostream& out);

}  // namespace lumbor::host
