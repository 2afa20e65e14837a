#pragma once
// Every allocation of a test program that links this file is counted, so that a test can
// show that a piece of work allocates nothing.

namespace lumbor::testing_support {

long allocations_so_far();

}  // namespace lumbor::testing_support
