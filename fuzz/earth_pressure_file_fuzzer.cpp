// libFuzzer entry: the read-back of an earth-pressure file with arbitrary contents
// (fuzz/harness.h).
#include "fuzz/work_directory_entry.h"

LUMBOR_FUZZ_WORK_DIRECTORY_ENTRY(lumbor::fuzz::earth_pressure_file_input)
