/*
 * Turns the batch's paths into a plan: folders are listed (each one's .dat entries sorted by
 * name), plain paths are taken as single inputs, and each input records its folder and whether it
 * is a symbolic link. Each folder gets an absolute and a canonical path and an output folder,
 * which is the folder itself or its mirror under the output directory. Inputs with one identity
 * are dropped after their first place. Two hash-sorted indexes map input identities and
 * extensionless results identities to input numbers. Inputs whose results would be an input, or
 * another input's results, are refused. The BatchPlan lookups rely on these indexes being built
 * first.
 */
#include "host/batch_plan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace lumbor::host {
namespace fs = std::filesystem;
namespace {

// The parts of a file's name as std::filesystem tells them (a name that
// begins with its only dot has no extension), taken from the text itself: a
// million names are looked at without building a path of each.
std::string_view file_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
std::size_t extension_dot(std::string_view name) {
  // ".profile" has its dot at 0 and so no extension; "x.tar.dat" yields ".dat"; ".." and a name
  // without a dot yield an empty extension at the name's end.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return name.size();
  return dot;
}
std::string_view stem_of(std::string_view path) {
  // For "dir/x.dat" the stem is "x" and the extension ".dat".
  const std::string_view name = file_name(path);
  return name.substr(0, extension_dot(name));
}
std::string_view extension_of(std::string_view path) {
  const std::string_view name = file_name(path);
  return name.substr(extension_dot(name));
}
// `folder` and `name` joined as the operator / of std::filesystem joins them.
std::string joined(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  // An empty folder gives the bare name, and a folder already ending in '/' gets no second slash.
  if (!folder.empty() && folder.back() != '/') path += '/';
  path += name;
  return path;
}

std::uint64_t hash_of(const std::string& identity) {
  // Equal identities hash equal, but equal hashes do not prove equal identities, so every lookup
  // also compares the text.
  return std::hash<std::string_view>{}(identity);
}

// `p` made absolute and tidied: no "." or "..", no slash at its end.
fs::path tidy(const fs::path& p) {
  std::error_code ec;
  // The error of absolute is ignored. lexically_normal leaves "/a/b/" with an empty file name, so
  // it becomes "/a/b"; the root "/" has no relative path and stays as it is.
  fs::path normal = fs::absolute(p, ec).lexically_normal();
  if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
  return normal;
}

std::string canonical_text(const fs::path& p) {
  std::error_code ec;
  // When resolution fails, the path's own text stands as its identity.
  const fs::path canonical = fs::weakly_canonical(p, ec);
  return (ec ? p : canonical).string();
}

// The inputs listed in order, each with the folder it lies in, as named.
struct Listing {
  std::vector<BatchInput> inputs;
  std::vector<std::string> folder_names;  // as named, for the folders of `inputs`
};

std::uint32_t folder_index(Listing& listing, std::unordered_map<std::string, std::uint32_t>& index,
                           const std::string& name) {
  // A name seen before keeps its first number; a new one gets the next number, so folder_names
  // stays in step with the numbers.
  const auto [at, added] = index.emplace(name, static_cast<std::uint32_t>(index.size()));
  if (added) listing.folder_names.push_back(name);
  return at->second;
}

Listing list_inputs(const std::vector<std::string>& paths, std::ostream& err) {
  Listing listing;
  std::unordered_map<std::string, std::uint32_t> index;
  for (const std::string& arg : paths) {
    std::error_code ec;
    // Anything not a directory, including a missing path, is listed as one input; its checks come
    // when it runs.
    if (!fs::is_directory(arg, ec)) {
      BatchInput& input = listing.inputs.emplace_back();
      input.label = arg;
      // A bare "x.dat" has an empty parent, so its folder is ".".
      const fs::path parent = fs::path(arg).parent_path();
      input.folder = folder_index(listing, index, parent.empty() ? "." : parent.string());
      struct stat own {};
      input.link = ::lstat(arg.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
      continue;
    }
    // A folder's entries in the order of their names; an entry that is no
    // regular file (a link that leads nowhere, a FIFO) is listed too, to be
    // refused in its row.
    const std::uint32_t folder = folder_index(listing, index, arg);
    const std::size_t first = listing.inputs.size();
    DIR* const entries = ::opendir(arg.c_str());
    int error = entries == nullptr ? errno : 0;
    while (entries != nullptr) {
      // readdir returns null both at the end and on an error; only a nonzero errno marks the
      // error.
      errno = 0;
      const dirent* entry = ::readdir(entries);
      if (entry == nullptr) {
        error = errno;
        break;
      }
      const std::string_view name = entry->d_name;
      // A file named just ".dat" has no extension by the rule above and is skipped.
      if (extension_of(name) != ".dat") continue;
      BatchInput& input = listing.inputs.emplace_back();
      input.label = joined(arg, name);
      input.folder = folder;
      if (entry->d_type == DT_LNK) {
        input.link = true;
      } else if (entry->d_type == DT_UNKNOWN) {
        struct stat own {};
        input.link = ::lstat(input.label.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
      }
    }
    if (entries != nullptr) ::closedir(entries);
    if (error != 0) {
      err << "lumbor: cannot list the directory " << arg << ": "
          << std::generic_category().message(error) << "\n";
    } else if (listing.inputs.size() == first) {
      err << "lumbor: no input data file (*.dat) in " << arg << "\n";
    }
    // All entries share the folder's name before their own: the labels sort
    // as the names do.
    std::sort(listing.inputs.begin() + static_cast<std::ptrdiff_t>(first), listing.inputs.end(),
              [](const BatchInput& a, const BatchInput& b) { return a.label < b.label; });
  }
  return listing;
}

// The deepest folder that holds all of `folders`.
fs::path common_base(const std::vector<BatchFolder>& folders) {
  // The caller calls this only with at least one folder. For /w/a and /w/b the result is /w.
  fs::path base = folders.front().absolute;
  for (const BatchFolder& f : folders) {
    fs::path shared;
    auto a = base.begin(), b = f.absolute.begin();
    // Paths are compared by component: /w/ab and /w/a share only /w.
    for (; a != base.end() && b != f.absolute.end() && *a == *b; ++a, ++b) shared /= *a;
    base = shared;
  }
  return base;
}

using NameIndex = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// The inputs whose name hashes to that of `identity` and whose name is it.
template <typename Name>
std::vector<std::uint32_t> named(const NameIndex& names, const std::string& identity,
                                 const Name& name_of) {
  std::vector<std::uint32_t> found;
  const std::uint64_t h = hash_of(identity);
  // The pairs are sorted by hash, then by number, so this is the first pair with hash h, and
  // matches come in increasing number.
  auto it = std::lower_bound(names.begin(), names.end(), std::pair{h, std::uint32_t{0}});
  for (; it != names.end() && it->first == h; ++it) {
    if (name_of(it->second) == identity) found.push_back(it->second);
  }
  return found;
}

}  // namespace

fs::path BatchPlan::input_path(const BatchInput& input) const {
  return folders[input.folder].absolute / file_name(input.label);
}

fs::path BatchPlan::results_path(const BatchInput& input, const std::string& extension) const {
  return folders[input.folder].out / (std::string(stem_of(input.label)) + extension);
}

std::string BatchPlan::input_identity(const BatchInput& input) const {
  // A link's identity is where it leads, so two names for one file match. Other inputs join their
  // folder's canonical path to their own name, so no file is resolved one by one.
  if (input.link) return canonical_text(input_path(input));
  return joined(folders[input.folder].canonical, file_name(input.label));
}

std::string BatchPlan::results_identity(const BatchInput& input) const {
  // The identity has no extension, so one key stands for all of an input's results files.
  return joined(folders[input.folder].out_canonical, stem_of(input.label));
}

std::optional<std::uint32_t> BatchPlan::input_named(const std::string& identity) const {
  const auto found =
      named(input_names, identity, [this](std::uint32_t i) { return input_identity(inputs[i]); });
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<std::uint32_t> BatchPlan::results_named(const std::string& identity) const {
  const auto found = named(results_names, identity,
                           [this](std::uint32_t i) { return results_identity(inputs[i]); });
  if (found.empty()) return std::nullopt;
  // Several inputs may share a results name; the lowest number is the one listed first.
  return *std::min_element(found.begin(), found.end());
}

std::optional<fs::path> BatchPlan::file_of_the_batch(const fs::path& path) const {
  // The path is tidied and resolved the way identities are, so a relative or linked name of a
  // batch file still matches.
  const fs::path id = canonical_text(tidy(path));
  if (const std::optional<std::uint32_t> i = input_named(id.string())) {
    return input_path(inputs[*i]);
  }
  const std::string extension = id.extension().string();
  if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
    if (const std::optional<std::uint32_t> i =
            results_named(fs::path(id).replace_extension().string())) {
      return results_path(inputs[*i], extension);
    }
  }
  return std::nullopt;
}

std::optional<std::string> BatchPlan::link_refusal(std::size_t index, const fs::path& path) const {
  const fs::path id = canonical_text(path);
  if (input_named(id.string())) {
    return "its results file " + path.string() + " leads to an input data file of the batch";
  }
  const std::string extension = id.extension().string();
  if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
    return std::nullopt;
  }
  const auto owners = named(results_names, fs::path(id).replace_extension().string(),
                            [this](std::uint32_t i) { return results_identity(inputs[i]); });
  // A link that leads to the input's own results is allowed.
  for (const std::uint32_t owner : owners) {
    if (owner != index) {
      return "its results file " + path.string() + " leads to that of " + inputs[owner].label;
    }
  }
  return std::nullopt;
}

std::optional<BatchPlan> plan_batch(const BatchPlanRequest& request, std::ostream& err,
                                    std::string& fatal) {
  Listing listing = list_inputs(request.paths, err);
  BatchPlan plan;
  // The first three extensions are in this order because the runner takes results 0, 1 and 2 as
  // report, plot data and log, and any further ones as JSON or HTML.
  plan.extensions = {".out", ".plt", ".log"};
  if (request.json) plan.extensions.push_back(".json");
  if (request.html) plan.extensions.push_back(".html");
  for (const std::string& name : listing.folder_names) {
    BatchFolder& folder = plan.folders.emplace_back();
    folder.absolute = tidy(name);
    folder.canonical = canonical_text(folder.absolute);
    folder.out = folder.absolute;
    folder.out_canonical = folder.canonical;
  }
  if (request.out_dir && !plan.folders.empty()) {
    const fs::path root = tidy(*request.out_dir);
    const fs::path base = common_base(plan.folders);
    for (BatchFolder& folder : plan.folders) {
      // With base /w, folder /w/a goes to ROOT/a; a single folder is its own base, so its results
      // go straight into ROOT.
      folder.out = tidy(root / folder.absolute.lexically_relative(base));
      std::error_code ec;
      fs::create_directories(folder.out, ec);
      if (ec || !fs::is_directory(folder.out, ec)) {
        fatal = "cannot create the output directory " + folder.out.string() +
                (ec ? ": " + ec.message() : ": it is not a directory");
        return std::nullopt;
      }
      // Resolved only after it is created, so the canonical text exists.
      folder.out_canonical = canonical_text(folder.out);
    }
  }

  // An input named twice (or by two names) is run once, where it first comes.
  plan.inputs = std::move(listing.inputs);
  std::vector<std::uint64_t> hashes(plan.inputs.size());
  NameIndex by_name(plan.inputs.size());
  for (std::uint32_t i = 0; i < plan.inputs.size(); ++i) {
    hashes[i] = hash_of(plan.input_identity(plan.inputs[i]));
    by_name[i] = {hashes[i], i};
  }
  // Sorting brings equal hashes together, so only the inputs sharing a hash are compared by text.
  std::sort(by_name.begin(), by_name.end());
  std::vector<bool> repeated(plan.inputs.size(), false);
  for (std::size_t a = 0; a < by_name.size();) {
    std::size_t b = a + 1;
    while (b < by_name.size() && by_name[b].first == by_name[a].first) ++b;
    if (b - a > 1) {
      // The first of each name keeps it (the hash is shared by one name but
      // for a rare clash).
      std::vector<std::uint32_t> group;
      for (std::size_t i = a; i < b; ++i) group.push_back(by_name[i].second);
      // In order of listing, so the first place of each identity is kept.
      std::sort(group.begin(), group.end());
      std::vector<std::string> firsts;
      for (const std::uint32_t i : group) {
        std::string id = plan.input_identity(plan.inputs[i]);
        if (std::find(firsts.begin(), firsts.end(), id) != firsts.end()) {
          repeated[i] = true;
        } else {
          firsts.push_back(std::move(id));
        }
      }
    }
    a = b;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < plan.inputs.size(); ++i) {
    if (repeated[i]) {
      err << "lumbor: " << plan.inputs[i].label << " is given more than once; it is run once\n";
      continue;
    }
    // The kept inputs move forward in order, and their hashes move with them.
    if (kept != i) {
      hashes[kept] = hashes[i];
      plan.inputs[kept] = std::move(plan.inputs[i]);
    }
    ++kept;
  }
  plan.inputs.resize(kept);
  hashes.resize(kept);
  plan.input_names.resize(kept);
  plan.results_names.resize(kept);
  // The indexes are built from the new numbers after compaction.
  for (std::uint32_t i = 0; i < kept; ++i) {
    plan.input_names[i] = {hashes[i], i};
    plan.results_names[i] = {hash_of(plan.results_identity(plan.inputs[i])), i};
  }
  std::sort(plan.input_names.begin(), plan.input_names.end());
  std::sort(plan.results_names.begin(), plan.results_names.end());

  const auto refuse = [&plan](BatchInput& input, std::string why) {
    // Refusal 0 means none; otherwise it is one more than the reason's place in refusals, and only
    // the first reason is kept.
    if (input.refusal != 0) return;
    plan.refusals.push_back(std::move(why));
    input.refusal = static_cast<std::uint32_t>(plan.refusals.size());
  };
  // A results file that is an input of the batch would be overwritten while
  // it is read: every input with that file among its results is refused.
  for (const BatchInput& input : plan.inputs) {
    // Only inputs given with a results extension can collide. Given "r.out" and "r.dat" in one
    // folder, the key ".../r" matches r.dat's results, so r.dat is refused.
    const std::string extension(extension_of(input.label));
    if (std::find(plan.extensions.begin(), plan.extensions.end(), extension) ==
        plan.extensions.end()) {
      continue;
    }
    const std::string key = fs::path(plan.input_identity(input)).replace_extension().string();
    for (const std::uint32_t owner : named(plan.results_names, key, [&plan](std::uint32_t i) {
           return plan.results_identity(plan.inputs[i]);
         })) {
      BatchInput& refused = plan.inputs[owner];
      refuse(refused, "its results file " + plan.results_path(refused, extension).string() +
                          " is an input data file of the batch");
    }
  }
  // Two inputs with one set of results files: the first that may run keeps them.
  for (std::size_t a = 0; a < plan.results_names.size();) {
    std::size_t b = a + 1;
    while (b < plan.results_names.size() &&
           plan.results_names[b].first == plan.results_names[a].first) {
      ++b;
    }
    if (b - a > 1) {
      std::vector<std::uint32_t> group;
      for (std::size_t i = a; i < b; ++i) group.push_back(plan.results_names[i].second);
      std::sort(group.begin(), group.end());
      std::vector<std::uint32_t> owners;  // those keeping their files, one per name
      for (const std::uint32_t i : group) {
        BatchInput& input = plan.inputs[i];
        // A refused input claims no files, so the next input listed under that name may keep them.
        if (input.refusal != 0) continue;
        const std::string id = plan.results_identity(input);
        const auto owner = std::find_if(owners.begin(), owners.end(), [&](std::uint32_t o) {
          return plan.results_identity(plan.inputs[o]) == id;
        });
        if (owner == owners.end()) {
          owners.push_back(i);
          continue;
        }
        // The message names the input's first results file, its report.
        refuse(input, "its results file " +
                          plan.results_path(input, plan.extensions.front()).string() +
                          " is also that of " + plan.inputs[*owner].label);
      }
    }
    a = b;
  }
  return plan;
}

}  // namespace lumbor::host
