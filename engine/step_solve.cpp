#include "engine/steps.h"

namespace lumbor::engine {

void solve_step(Problem&) {}
void plot_results_block_step(Problem&, int, int&) {}

}  // namespace lumbor::engine
