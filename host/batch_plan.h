#pragma once
// The inputs of a batch, listed and checked against one another by their
// names before the first run: an input given twice is run once, and an input
// whose results files are an input of the batch or another input's results
// files is refused. Each folder is resolved once and each input compared by
// the hash of its name, so that a million inputs are listed and checked in
// seconds (sorting, not comparing every pair). What needs the file itself (is
// it readable, may its results replace what is there) is looked at when its
// turn to run comes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lumbor::host {

// A folder that holds inputs of the batch, and the one their results go to.
struct BatchFolder {
  std::filesystem::path absolute;  // as named, made absolute
  std::string canonical;           // with its links followed
  std::filesystem::path out;       // where its inputs' results files go
  std::string out_canonical;
};

struct BatchInput {
  std::string label;          // the input as the user named it (or as listed in a folder)
  std::uint32_t folder = 0;   // in BatchPlan::folders
  bool link = false;          // a symbolic link: known by the file it leads to
  std::uint32_t refusal = 0;  // 1 + its index in BatchPlan::refusals; 0 when it may run
};

struct BatchPlanRequest {
  std::vector<std::string> paths;                // folders and input data files
  std::optional<std::filesystem::path> out_dir;  // where the results go, in the inputs' layout
  bool json = false, html = false;               // the results files beside the three
};

class BatchPlan {
 public:
  std::vector<BatchFolder> folders;
  std::vector<BatchInput> inputs;
  std::vector<std::string> refusals;
  // The extensions of the results files of every input, the report's first.
  std::vector<std::string> extensions;

  std::filesystem::path input_path(const BatchInput& input) const;
  std::filesystem::path results_path(const BatchInput& input, const std::string& extension) const;
  const std::string* refusal(const BatchInput& input) const {
    return input.refusal == 0 ? nullptr : &refusals[input.refusal - 1];
  }
  // Why input `index` may not write its results file `path`, which is a
  // symbolic link: it leads to an input of the batch, or to another input's
  // results file. Nothing when the link may be followed.
  std::optional<std::string> link_refusal(std::size_t index,
                                          const std::filesystem::path& path) const;
  // The file of the batch (an input or a results file) that `path` names, if any.
  std::optional<std::filesystem::path> file_of_the_batch(const std::filesystem::path& path) const;

  // Hashes of the inputs' names and of their results files' names (output
  // folder and stem), sorted, with the input each belongs to.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> input_names, results_names;

  std::string input_identity(const BatchInput& input) const;
  std::string results_identity(const BatchInput& input) const;  // folder and stem
  std::optional<std::uint32_t> input_named(const std::string& identity) const;
  std::optional<std::uint32_t> results_named(const std::string& identity) const;
};

// Lists the inputs of `request`: a folder's *.dat entries in the order of
// their names, or the path itself. A path given twice, or two names of one
// file, is said on `err` and run once. With an output folder, it is created
// (with its parents) and each input's results go to the same place relative
// to it as the input lies relative to the deepest folder that holds every
// input. Nothing, with `fatal` set, when the output folder cannot be made.
std::optional<BatchPlan> plan_batch(const BatchPlanRequest& request, std::ostream& err,
                                    std::string& fatal);

}  // namespace lumbor::host
