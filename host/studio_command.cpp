/*
 * Builds the studio as one HTML page and writes it for `lumbor studio`. studio_page lays down
 * fixed markup, then inlines the built-in assets: style sheets, data scripts under ids, the
 * engine's WebAssembly as base64, and the executable scripts. script_text escapes every embedded
 * text so it cannot end its script element early. run_studio parses the arguments, builds the page
 * and writes it atomically to the target, returning the host's exit codes.
 */
#include "host/studio_command.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "host/atomic_file.h"
#include "host/host.h"
#include "host/page_assets.h"
#include "host/studio_assets.h"

namespace lumbor::host {
namespace fs = std::filesystem;
namespace {

std::string_view asset(const unsigned char* bytes, std::size_t size) {
  return assets::text(bytes, size);
}

// A text inside a script element: "</script" would close the element early
// (in a string of a script, or a title); in a script "<\/" reads as "</",
// and in JSON "\u003c" reads as "<".
std::string script_text(std::string_view text, bool json) {
  std::string out;
  out.reserve(text.size() + 64);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' && json) {
      out += "\\u003c";
      continue;
    }
    out += text[i];
    // The '<' is already copied, so a backslash added here turns "</script" into "<\/script"; i +
    // 7 < size makes sure all eight characters of "</script" are there.
    if (text[i] == '<' && i + 7 < text.size() && text[i + 1] == '/') {
      std::string word(text.substr(i + 2, 6));
      // The six letters are lowercased first, so "</SCRIPT" and "</Script" are escaped as well.
      for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (word == "script") out += '\\';
    }
  }
  return out;
}

unsigned byte(char c) { return static_cast<unsigned char>(c); }

// Standard base64 with '=' padding, needed because the WebAssembly bytes are binary and its output
// holds no '<'. For 5 input bytes, one full group gives 4 digits and the 2 left over give 3 digits
// and '=', 8 in all.
std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Each pass packs three bytes into a 24-bit value and emits four 6-bit digits, high bits first.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = byte(bytes[i]) << 16 | byte(bytes[i + 1]) << 8 | byte(bytes[i + 2]);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes remain: two leave one '=', one leaves "==".
  if (i < bytes.size()) {
    unsigned v = byte(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= byte(bytes[i + 1]) << 8;
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// A comment that holds the licence, without anything that would end the comment.
std::string licence_comment(std::string_view licence) {
  std::string text(licence);
  for (std::size_t at = 0; (at = text.find("*/", at)) != std::string::npos;) text.replace(at, 2, "* /");
  return "/* uPlot 1.6.32, vendored in third_party/uplot:\n" + text + "*/\n";
}

// Appends a script element of the given type and id with the body as given; callers escape the
// body first.
void script(std::string& page, std::string_view id, std::string_view type, const std::string& body) {
  page += "<script type=\"";
  page += type;
  page += "\" id=\"";
  page += id;
  page += "\">";
  page += body;
  page += "</script>\n";
}

void usage(std::ostream& out) {
  out << "Usage: lumbor studio [-o FILE]\n\n"
         "Writes lumbor studio, one page (lumbor-studio.html, or FILE) that holds the\n"
         "engine: open it in a browser, from disk, with no server and no network, to\n"
         "edit an input data file in forms or as text and see the analysis follow.\n";
}

}  // namespace

// Reserving four thirds of the WebAssembly size covers its base64 growth, and one MiB more covers
// everything else.
std::string studio_page() {
  using assets::text;
  // Without the WebAssembly build the page is not made, and run_studio reports that.
  if (assets::studio_engine_wasm_size == 0) return {};
  std::string page;
  page.reserve(assets::studio_engine_wasm_size * 4 / 3 + (1 << 20));
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>lumbor studio</title>\n<style>\n";
  page += text(assets::uplot_style, assets::uplot_style_size);
  page += "\n</style>\n<style>\n";
  page += asset(assets::studio_style, assets::studio_style_size);
  page += "\n</style>\n";
  // Errors of the page's scripts are kept, for the page's status.
  page +=
      "<script>window.__lumborErrors=[];window.addEventListener('error',function(e){"
      "window.__lumborErrors.push(String(e.message));});</script>\n";
  page += "</head>\n<body>\n<header>\n<h1>lumbor studio</h1>\n<div class=\"toolbar\">"
          "<button id=\"new-wall\" type=\"button\">New wall</button>"
          "<label class=\"button\">Open&hellip;<input type=\"file\" id=\"open-file\"></label>"
          "<button id=\"save-file\" type=\"button\">Save</button></div>\n"
          "<span id=\"file-name\"></span>\n<span id=\"run-state\"></span>\n</header>\n";
  page += "<main class=\"studio\">\n"
          "<section id=\"forms-pane\"><h2>Input records</h2><div id=\"field-help\">"
          "Point at or click into a field to read what it means.</div><div id=\"forms\"></div></section>\n"
          "<section id=\"text-pane\"><h2>Input text</h2><div class=\"text-view\">"
          "<textarea id=\"input-text\" spellcheck=\"false\" wrap=\"off\" aria-label=\"input text\"></textarea>"
          "<div id=\"line-notes\" aria-label=\"record of each line\"></div></div></section>\n"
          "<section id=\"results-pane\"><nav id=\"tabs\" role=\"tablist\"></nav><ul id=\"messages\"></ul>"
          "<div id=\"charts\"></div><details id=\"report\"><summary>Report</summary>"
          "<pre id=\"report-text\"></pre></details></section>\n</main>\n";
  page += "<footer>lumbor studio: the engine runs in this page. Charts drawn with uPlot 1.6.32 "
          "(MIT licence, inside this page).</footer>\n";
  // The status starts as loading, as JSON text in a hidden element.
  page += "<pre id=\"studio-status\" hidden>{\"state\":\"loading\"}</pre>\n";
  // The browser does not run a script element of type application/json or text/plain. Its text
  // stays in the page, readable by its id, which is why the grammar, start wall, engine and worker
  // are stored this way.
  script(page, "input-grammar", "application/json",
         script_text(asset(assets::studio_input_grammar, assets::studio_input_grammar_size), true));
  script(page, "start-wall", "text/plain",
         script_text(asset(assets::studio_start_wall, assets::studio_start_wall_size), false));
  // The base64 text is inlined with no escaping, since its digits include neither '<' nor '/'.
  script(page, "engine-wasm", "text/plain",
         base64(asset(assets::studio_engine_wasm, assets::studio_engine_wasm_size)));
  script(page, "engine-glue", "text/plain",
         script_text(asset(assets::studio_engine_glue, assets::studio_engine_glue_size), false));
  script(page, "engine-call", "text/plain",
         script_text(asset(assets::studio_engine_call, assets::studio_engine_call_size), false));
  script(page, "worker-script", "text/plain",
         script_text(asset(assets::studio_worker_script, assets::studio_worker_script_size), false));
  // The four executable scripts run in document order, so each runs after the ones placed before
  // it.
  page += "<script>\n";
  page += licence_comment(text(assets::uplot_licence, assets::uplot_licence_size));
  page += script_text(text(assets::uplot_script, assets::uplot_script_size), false);
  page += "\n</script>\n<script>\n";
  page += script_text(text(assets::page_script, assets::page_script_size), false);
  page += "\n</script>\n<script>\n";
  page += script_text(asset(assets::studio_grammar_script, assets::studio_grammar_script_size), false);
  page += "\n</script>\n<script>\n";
  page += script_text(asset(assets::studio_page_script, assets::studio_page_script_size), false);
  page += "\n</script>\n</body>\n</html>\n";
  return page;
}

// Returns kExitFinished, kExitUsage or kExitFileError.
int run_studio(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string target = "lumbor-studio.html";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help is answered at once, whatever arguments follow.
    if (a == "--help" || a == "-h") {
      usage(out);
      return kExitFinished;
    }
    if (a == "-o" || a == "--output") {
      // The name must be present and not empty. The next argument is consumed, and a later -o
      // overrides an earlier one.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err << "lumbor: " << a << " needs a file name\n";
        return kExitUsage;
      }
      target = args[++i];
    } else {
      err << "lumbor: unknown argument " << a << " for lumbor studio (see lumbor studio --help)\n";
      return kExitUsage;
    }
  }
  // The page is built before the target is looked at, so a program without the studio is reported
  // first.
  const std::string page = studio_page();
  if (page.empty()) {
    err << "lumbor: the studio was not built with this program (the WebAssembly build needs "
           "Emscripten's em++, which tools/ensure-toolchain installs)\n";
    return kExitFileError;
  }
  std::error_code ec;
  // With an error_code, a path that cannot be examined, including one that does not exist, gives
  // false and goes on to the write.
  if (fs::is_directory(target, ec)) {
    err << "lumbor: " << target << " is a directory; give a file name with -o\n";
    return kExitFileError;
  }
  // Written beside its target and renamed when complete: an interrupted
  // write leaves no half page under the name, and a path that is no regular
  // file is refused as it is.
  std::string why;
  if (!write_file_atomically(fs::path(target), page, false, why)) {
    err << "lumbor: cannot write " << target << (why.empty() ? "" : ": " + why) << "\n";
    return kExitFileError;
  }
  // The size is in whole KiB by integer division: a page of 2,000,000 bytes is shown as 1953 KiB.
  out << "lumbor studio written to " << target << " (" << page.size() / 1024
      << " KiB); open it in a browser.\n";
  return kExitFinished;
}

}  // namespace lumbor::host
