#include "host/results_page.h"

#include "host/page_assets.h"

namespace lumbor::host {
namespace {

using json = nlohmann::ordered_json;

// The document as the text of a script element: a "<" inside a string could
// otherwise close the element ("</script>") and let the rest of a title run as
// markup; as \u003c it reads back the same.
std::string inline_json(const json& doc) {
  const std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// A comment that holds the licence, without anything that would end the comment.
std::string licence_comment(std::string_view licence) {
  std::string text(licence);
  for (std::size_t at = 0; (at = text.find("*/", at)) != std::string::npos;) text.replace(at, 2, "* /");
  return "/* uPlot 1.6.32, vendored in third_party/uplot:\n" + text + "*/\n";
}

}  // namespace

std::string results_page(const json& doc, const engine::RunRecord* record) {
  using assets::text;
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>lumbor results</title>\n<style>\n";
  page += text(assets::uplot_style, assets::uplot_style_size);
  page += "\n</style>\n<style>\n";
  page += text(assets::page_style, assets::page_style_size);
  page += "\n</style>\n";
  // Errors of the page's scripts are kept, for the page's own status line.
  page +=
      "<script>window.__lumborErrors=[];window.addEventListener('error',function(e){"
      "window.__lumborErrors.push(String(e.message));});</script>\n";
  page += "</head>\n<body>\n<header>\n<h1>lumbor results</h1>\n";
  page += "<p id=\"input-file\"></p>\n<p id=\"run-end\"></p>\n";
  page += "<p class=\"signs\">Signs: deflection, load, shear and net force are positive toward "
          "the excavation; slope is dw/dx with x the depth downward; moment is EI·w''. "
          "A tie back's force is negative when it pulls the wall toward the backfill (a "
          "tie back in tension); a strut's or restraint's force is its spring times the "
          "deflection, positive (the strut in compression) when the wall moves toward the "
          "excavation. Moments, forces and stiffness are per foot (metre) of wall; "
          "the soil reaction and earth pressure are pressures on the wall.</p>\n";
  page += "<nav id=\"index\"></nav>\n</header>\n";
  page += "<main id=\"results\"></main>\n";
  page += "<footer>Charts drawn with uPlot 1.6.32 (MIT licence, inside this page). "
          "Point at a chart to read depth and value; click a legend entry to show or hide "
          "its curve.</footer>\n";
  page += "<pre id=\"render-status\" hidden>{\"state\":\"loading\"}</pre>\n";
  page += "<script type=\"application/json\" id=\"results-data\">";
  page += inline_json(page_data(doc, record));
  page += "</script>\n<script>\n";
  page += licence_comment(text(assets::uplot_licence, assets::uplot_licence_size));
  page += text(assets::uplot_script, assets::uplot_script_size);
  page += "\n</script>\n<script>\n";
  page += text(assets::page_script, assets::page_script_size);
  page += "\n</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace lumbor::host
