// libFuzzer entry: the read-back of a p-y curve file with arbitrary contents
// (fuzz/harness.h).
#include "fuzz/work_directory_entry.h"

LUMBOR_FUZZ_WORK_DIRECTORY_ENTRY(lumbor::fuzz::py_curve_file_input)
