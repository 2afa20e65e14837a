/*
 * Writes the starter input files of the new command. starter chooses the kind of wall and gathers
 * StarterLine rows from wall and tie_back, where Units picks each value in SI or English units.
 * starter_input turns the rows into text: the values, padded to a column, then a slash, the field
 * names that the built-in InputGrammar gives for the record, and the note. run_new reads the
 * arguments, then prints that text or writes it to a new file. The file is first written as a
 * partial file and then hard-linked into place, so a file that already exists is not replaced.
 */
#include "host/new_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <sstream>
#include <system_error>

#include "host/host.h"
#include "host/input_grammar.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;

// One line of a starter input: the record it holds (a key of the input
// description), its values and what they set.
struct StarterLine {
  std::string record;
  std::string values;
  std::string note;
};

// The values of one wall in one unit system.
struct Units {
  // True picks the first argument of pick, the SI value.
  bool si;
  const char* pick(const char* si_value, const char* english_value) const {
    return si ? si_value : english_value;
  }
};

// What the starter's earth-pressure option does, as the input description
// says of its code: "KEP 3: earth pressure generated, apparent-pressure
// envelope above the excavation, ...".
std::string earth_pressure_note(int KEP) {
  // The codes are held as strings, so the number is compared as text: KEP 3 is looked up as "3".
  const std::string code = std::to_string(KEP);
  // A description is fetched on each call, and wall calls this once per problem, so the staged
  // starter does it twice.
  const InputGrammar grammar = InputGrammar::built_in();
  // When there is no CONTROL1 record, no KEP field or no matching code, the loop finds nothing and
  // the bare "KEP n" below is returned.
  if (const GrammarRecord* record = grammar.record("CONTROL1")) {
    for (const GrammarField& field : record->fields) {
      if (field.name != "KEP") continue;
      for (const auto& [value, meaning] : field.codes) {
        if (value == code) return "KEP " + code + ": earth pressure " + meaning;
      }
    }
  }
  return "KEP " + code;
}

// A sheet-pile wall of 10 m (32 ft) in one layer of medium dense sand, earth
// pressure and p-y curves generated; `excavation` is HFREE in the length unit,
// `ties` the tie-back lines, `restraints` the restraint rows.
std::vector<StarterLine> wall(const Units& u, const std::string& title, int KEP,
                              const std::string& excavation, const std::vector<StarterLine>& ties,
                              const std::vector<StarterLine>& restraints, int NSTAGE, int KEND) {
  std::vector<StarterLine> lines;
  lines.push_back({"TITLE", title, ""});
  // The first value is 2 for SI and 1 for English, the IUNIT numbering that unit_of uses. KEP is
  // the sixth value, NSTAGE the ninth and the tie count the eleventh. For example, the SI tied
  // wall gives "2 0 1 1 0 2 2 0 0 0 1 0".
  lines.push_back({"CONTROL1",
                   std::string(u.pick("2", "1")) + " 0 1 1 0 " + std::to_string(KEP) + " 2 0 " +
                       std::to_string(NSTAGE) + " 0 " + std::to_string(ties.size()) + " 0",
                   std::string(u.pick("SI units; ", "English units; ")) + earth_pressure_note(KEP) +
                       "; KPYOP 2: p-y curves generated"});
  // The excavation is spliced in as the fifth value. In English the length unit is the inch: 96
  // increments of 4.0 make 384 in (32 ft), so the cantilever's 156.0 is 13 ft.
  lines.push_back({"CONTROL2",
                   std::string(u.pick("100 0.1 0.5 1.0E-5 ", "96 4.0 20.0 0.0004 ")) + excavation +
                       u.pick(" 1.0 10.0 100 0 0", " 12.0 384.0 100 0 0"),
                   u.pick("100 increments of 0.1 m: a 10 m wall, analysed per metre",
                          "96 increments of 4 in: a 32 ft wall, analysed per foot")});
  lines.push_back(
      {"WALL_SECTION", u.pick("0.0 10.0 1", "0.0 32.0 1"),
       u.pick("cross section 1 from the top to 10 m", "cross section 1 from the top to 32 ft")});
  lines.push_back({"SECTION_HEAD", "1 1 6 0", "sheet piling, elastic"});
  lines.push_back({"SECTION_NAME", u.pick("'AZ 18 SHEET PILE'", "'PZ 27 SHEET PILING'"), ""});
  lines.push_back({"DIMENSIONS", u.pick("0 0 630 380 0 0 9.5 9.5", "0 0 18.0 12.0 0 0 0.375 0.375"),
                   u.pick("width, depth, flange and web in mm (shown only)",
                          "width, depth, flange and web in inches (shown only)")});
  lines.push_back({"PROPERTIES_TOP",
                   u.pick("0 0 0 3.4E8 0 0 0 0 2.0E8 0 0 0", "0 0 0 184.2 0 0 0 0 29.0E6 0 0 0"),
                   u.pick("P4 = I in mm4 per metre, P9 = E in kN/m2; KTAPER 0",
                          "P4 = I in in4 per foot, P9 = E in psi; KTAPER 0")});
  lines.push_back({"CATALOGUE", "0 0 0 0 0", ""});
  lines.push_back({"CATALOGUE_NAME", u.pick("'AZ 18'", "'PZ27'"), ""});
  lines.push_back({"LEVEL_COUNT", "0 0", "no moment-curvature table for an elastic section"});
  lines.push_back({"LOAD_COUNT", "0", "no loads: the earth pressure is generated"});
  // This counts only the restraint rows, because the tie backs are counted in CONTROL1.
  lines.push_back({"RESTRAINT_COUNT", std::to_string(restraints.size()),
                   ties.empty() ? "" : "the tie backs follow the restraints"});
  // Restraint rows come first and tie backs after them, the order the RESTRAINT_COUNT note gives.
  lines.insert(lines.end(), restraints.begin(), restraints.end());
  lines.insert(lines.end(), ties.begin(), ties.end());
  // It starts with the same excavation string as CONTROL2, so the two depths cannot disagree.
  lines.push_back({"WALL_AND_WATER",
                   excavation + u.pick(" 1.0 1.0 1000.0 1000.0 1.0 0 0.0 0.0",
                                       " 12.0 12.0 1000.0 1000.0 1.0 0 0.0 0.0"),
                   "excavation depth; widths; water tables at 1000: no water"});
  lines.push_back({"SURCHARGE", "0 0 0 0 0 0", "no surcharge"});
  lines.push_back({"SURCHARGE_COUNT", "0", ""});
  lines.push_back({"LAYER_COUNT", "1 1 0", "one layer, static loading"});
  // The English 600.0 is in inches, which is the 50 ft of the note.
  lines.push_back(
      {"LAYER_ID", u.pick("4 15.0", "4 600.0"), u.pick("sand down to 15 m", "sand down to 50 ft")});
  const char* sand = u.pick("18.0 0 32.0 0 24000.0 0", "0.0694 0 32.0 0 90.0 0");
  const char* sand_note = u.pick("top: 18 kN/m3, phi 32 deg, k = 24000 kN/m3",
                                 "top: 120 pcf, phi 32 deg, k = 90 lb/in3");
  // The top and bottom rows share one set of values, so the layer is uniform with depth.
  lines.push_back({"LAYER_VALUES", sand, sand_note});
  lines.push_back({"LAYER_VALUES", sand, "bottom: the same"});
  // Single problems pass KEND 0. The staged starter passes 1 and then 2 with NSTAGE 2, so the
  // second problem is the last stage.
  lines.push_back(
      {"END", std::to_string(KEND),
       KEND == 0 ? "the last problem" : "the next stage follows, unless KEND = NSTAGE"});
  return lines;
}

// The same single tie-back row is used by the tied wall and by stage 2 of the staged one.
StarterLine tie_back(const Units& u) {
  return {"TIE_BACK",
          u.pick("1.5 0.0005 2.0E8 6.0 15.0 2.5 100.0", "5.0 1.0 29.0E6 20.0 15.0 8.0 20000.0"),
          u.pick("at 1.5 m: 500 mm2 tendon, 6 m unbonded, 15 deg, every 2.5 m, 100 kN prestress",
                 "at 5 ft: 1 in2 tendon, 20 ft unbonded, 15 deg, every 8 ft, 20 kips prestress")};
}

// An unknown kind returns an empty list, which starter_input turns into nullopt.
std::vector<StarterLine> starter(const std::string& kind, const Units& u) {
  if (kind == "cantilever") {
    // KEP 2, with no ties and no restraints, NSTAGE 0 and KEND 0: one problem excavated to 4.0 m
    // or 156 in.
    return wall(u, "CANTILEVER SHEET-PILE WALL IN SAND", 2, u.pick("4.0", "156.0"), {}, {}, 0, 0);
  }
  if (kind == "tied") {
    return wall(u, "TIED SHEET-PILE WALL IN SAND", 2, u.pick("5.0", "192.0"), {tie_back(u)}, {}, 0,
                0);
  }
  // The stations count increments from the top. In SI, 0.1 m steps put station 10 at 1 m and
  // station 30 at 3 m. In English, 4 in steps put station 9 at 36 in (3 ft) and station 30 at 120
  // in (10 ft).
  if (kind == "braced") {
    // Two levels of struts as transverse springs at their stations.
    const std::vector<StarterLine> struts = {
        {"RESTRAINT", u.pick("10 10 1 50000.0 0", "9 9 1 300000.0 0"),
         u.pick("strut at 1 m (station 10)", "strut at 3 ft (station 9)")},
        {"RESTRAINT", u.pick("30 30 1 50000.0 0", "30 30 1 300000.0 0"),
         u.pick("strut at 3 m (station 30)", "strut at 10 ft (station 30)")}};
    // KEP 3 takes the apparent-pressure code, unlike the other kinds, which use KEP 2.
    return wall(u, "BRACED SHEET-PILE WALL IN SAND, APPARENT PRESSURE", 3, u.pick("5.0", "192.0"),
                {}, struts, 0, 0);
  }
  // Two whole problems, each with its own TITLE: stage 1 is a cantilever to 2.0 m (84 in = 7 ft),
  // and stage 2 is tied back and excavated to 5.0 m (192 in = 16 ft).
  if (kind == "staged") {
    std::vector<StarterLine> lines =
        wall(u, "STAGE 1: CANTILEVER TO THE FIRST LEVEL", 2, u.pick("2.0", "84.0"), {}, {}, 2, 1);
    const std::vector<StarterLine> second =
        wall(u, "STAGE 2: TIED BACK, EXCAVATED TO THE FINAL LEVEL", 2, u.pick("5.0", "192.0"),
             {tie_back(u)}, {}, 2, 2);
    lines.insert(lines.end(), second.begin(), second.end());
    return lines;
  }
  return {};
}

void new_usage(std::ostream& out) {
  out << "Usage: lumbor new cantilever|tied|braced|staged [--si|--english] [-o FILE]\n\n"
         "Writes a starter input data file that runs as written: a sheet-pile wall in\n"
         "sand with earth pressure and p-y curves generated, every line commented with\n"
         "the names of its fields. --si (the default) or --english chooses the units;\n"
         "-o FILE writes it to FILE, which must not exist yet, else it goes to the\n"
         "standard output. docs/input.md explains every field.\n";
}

}  // namespace

// These must stay the same as the names that starter accepts, or a listed kind would produce
// nothing.
std::vector<std::string> starter_kinds() { return {"cantilever", "tied", "braced", "staged"}; }

std::optional<std::string> starter_input(const std::string& kind, bool si) {
  const std::vector<StarterLine> lines = starter(kind, Units{si});
  if (lines.empty()) return std::nullopt;
  const InputGrammar grammar = InputGrammar::built_in();
  std::ostringstream out;
  for (const StarterLine& line : lines) {
    // A title line is written as it is, with no slash and no field names after it.
    if (line.record == "TITLE") {
      out << line.values << "\n";
      continue;
    }
    // After the values, a slash ends the record: the names of its fields and
    // the note are not read.
    std::string text = line.values;
    // This pads to at least two spaces after the values and to at least 40 characters. For
    // example, "0 0" becomes 40 characters with the slash in column 41, while 60 characters of
    // values get two spaces and the slash in column 63.
    text.resize(std::max<std::size_t>(text.size() + 2, 40), ' ');
    text += "/";
    // A key that the description lacks still gets the slash and the note, but no names.
    if (const GrammarRecord* record = grammar.record(line.record)) {
      for (const GrammarField& field : record->fields) text += " " + field.name;
    }
    if (!line.note.empty()) text += ": " + line.note;
    out << text << "\n";
  }
  return out.str();
}

int run_new(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string kind, output;
  // SI is the default, and the last of --si or --english wins.
  bool si = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help ends the parse at once, unless an earlier argument has already returned an error.
    if (a == "--help" || a == "-h") {
      new_usage(out);
      return kExitFinished;
    }
    if (a == "--si") {
      si = true;
    } else if (a == "--english") {
      si = false;
    } else if (a == "-o") {
      if (i + 1 >= args.size()) {
        err << "lumbor: -o needs a file name (see lumbor new --help)\n";
        return kExitUsage;
      }
      // The next argument is taken as the name even when it starts with a dash.
      output = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      err << "lumbor: unknown option " << a << " of new (see lumbor new --help)\n";
      return kExitUsage;
    } else if (kind.empty()) {
      kind = a;
    } else {
      err << "lumbor: new takes one kind of wall (see lumbor new --help)\n";
      return kExitUsage;
    }
  }
  // With no kind given, no starter is built and the same message is written without the "(not
  // ...)" part.
  const std::optional<std::string> text = kind.empty() ? std::nullopt : starter_input(kind, si);
  if (!text) {
    err << "lumbor: new needs a kind of wall: cantilever, tied, braced or staged"
        << (kind.empty() ? "" : " (not " + kind + ")") << "\n";
    return kExitUsage;
  }
  if (output.empty()) {
    out << *text;
    return kExitFinished;
  }
  // Written beside its place and renamed when complete; an existing file is
  // never replaced.
  std::error_code ec;
  // Any status but not_found refuses the name. That includes a dangling symbolic link and a status
  // that cannot be read, which gives file_type::none.
  if (fs::symlink_status(output, ec).type() != fs::file_type::not_found) {
    err << "lumbor: " << output << " exists already; it is not replaced\n";
    return kExitFileError;
  }
  const fs::path target(output);
  // The process id keeps two runs that write the same target from sharing one partial file.
  const fs::path partial = target.string() + ".partial-" + std::to_string(::getpid());
  {
    // Made anew (never a file of the same name that was there): only what was
    // made here is removed.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    // The loop writes until every byte is out. An EINTR retries, and any other error or a
    // zero-byte write stops it.
    for (std::size_t done = 0; written && done < text->size();) {
      const ssize_t n = ::write(fd, text->data() + done, text->size() - done);
      if (n < 0 && errno == EINTR) continue;
      written = n > 0;
      if (written) done += static_cast<std::size_t>(n);
    }
    // A failing close also counts as a failed write, because errors of buffered writes can show up
    // there.
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written) {
      // The partial file is removed only when this call made it, which fd >= 0 shows.
      if (fd >= 0) fs::remove(partial, ec);
      err << "lumbor: cannot write " << output << "\n";
      return kExitFileError;
    }
  }
  // A hard link fails where the name was taken meanwhile, where a rename would replace it.
  fs::create_hard_link(partial, target, ec);
  std::error_code ignored;
  // The partial name is removed either way. After a link the data stays reachable under the
  // target.
  fs::remove(partial, ignored);
  if (ec) {
    err << "lumbor: cannot write " << output << (ec == std::errc::file_exists ? " (it exists)" : "")
        << "\n";
    return kExitFileError;
  }
  out << "lumbor: wrote " << output << "\n";
  return kExitFinished;
}

}  // namespace lumbor::host
