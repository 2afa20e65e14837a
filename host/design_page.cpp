/*
 * Builds the HTML design panel, made of inline SVG charts and sentences, and splices it into the
 * results page. `chart` draws one 360 by 260 figure on linear axes, labelling only the two ends of
 * each axis. `design_panel` collects the points for three kinds of chart: F per stage, utilisation
 * or bending stress against depth for each solved stage, and F against tip depth in the embedment
 * search. Depths are converted with the first problem's unit system. `with_design_panel` places
 * the finished section before the page's last `</body>`.
 */
#include "host/design_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "host/design_json.h"
#include "host/results_json.h"

namespace lumbor::host {
namespace {

// Prints with `%g` to 3 significant digits by default (12.345 gives "12.3"); coordinates pass 6.
std::string number(double v, int digits = 3) {
  if (!std::isfinite(v)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

// Escapes the four characters that matter in element text and in double-quoted attribute values.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

struct Point {
  double x, y;
};

// One chart: points joined (or not) on linear axes; with `downward` the y axis
// grows down the page, as depth does.
std::string chart(const std::string& title, const std::string& x_label, const std::string& y_label,
                  const std::vector<Point>& points, bool joined, bool downward,
                  std::optional<double> x_mark = std::nullopt) {
  // The figure's width and height, then the left, right, top and bottom margins, which leave a
  // plot area of 292 by 192.
  constexpr double W = 360, H = 260, L = 56, R = 12, T = 28, B = 40;
  std::string svg =
      "<figure class=\"design-chart\"><svg xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"360\" height=\"260\" role=\"img\" aria-label=\"" +
      escaped(title) + "\">";
  svg += "<text x=\"" + number(W / 2) + "\" y=\"16\" text-anchor=\"middle\" font-size=\"13\">" +
         escaped(title) + "</text>";
  if (points.empty()) {
    svg +=
        "<text x=\"180\" y=\"130\" text-anchor=\"middle\" font-size=\"12\">nothing to draw</text>";
    return svg + "</svg></figure>";
  }
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
  for (const Point& p : points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // The mark widens the x range, so the line at utilisation 1.0 stays inside the chart even when
  // every value is below 1.
  if (x_mark) {
    x0 = std::min(x0, *x_mark);
    x1 = std::max(x1, *x_mark);
  }
  // A zero-width range is widened by 1 on each side so that `sx` never divides by zero: a single
  // point at x = 2 gives the range 1 to 3.
  if (x1 - x0 <= 0) {
    x0 -= 1;
    x1 += 1;
  }
  if (y1 - y0 <= 0) {
    y0 -= 1;
    y1 += 1;
  }
  // Maps x0 to 56 and x1 to 348.
  const auto sx = [&](double x) { return L + (x - x0) / (x1 - x0) * (W - L - R); };
  const auto sy = [&](double y) {
    const double f = (y - y0) / (y1 - y0);
    // When `downward` is set, y0 sits at the top (28) and y1 at 220; otherwise y0 sits at the
    // bottom (220).
    return downward ? T + f * (H - T - B) : H - B - f * (H - T - B);
  };
  svg += "<rect x=\"" + number(L) + "\" y=\"" + number(T) + "\" width=\"" + number(W - L - R) +
         "\" height=\"" + number(H - T - B) + "\" fill=\"none\" stroke=\"#888\"/>";
  for (const double x : {x0, x1}) {
    svg += "<text x=\"" + number(sx(x), 6) + "\" y=\"" + number(H - B + 14) +
           "\" text-anchor=\"middle\" font-size=\"11\">" + number(x) + "</text>";
  }
  for (const double y : {y0, y1}) {
    svg += "<text x=\"" + number(L - 4) + "\" y=\"" + number(sy(y) + 4, 6) +
           "\" text-anchor=\"end\" font-size=\"11\">" + number(y) + "</text>";
  }
  svg += "<text x=\"" + number((L + W - R) / 2) + "\" y=\"" + number(H - 6) +
         "\" text-anchor=\"middle\" font-size=\"12\">" + escaped(x_label) + "</text>";
  // The y label is rotated about the point (12, 124) so that it reads upward beside the axis.
  svg += "<text x=\"12\" y=\"" + number((T + H - B) / 2) +
         "\" text-anchor=\"middle\" font-size=\"12\" transform=\"rotate(-90 12 " +
         number((T + H - B) / 2) + ")\">" + escaped(y_label) + "</text>";
  if (x_mark) {
    svg += "<line x1=\"" + number(sx(*x_mark), 6) + "\" x2=\"" + number(sx(*x_mark), 6) +
           "\" y1=\"" + number(T) + "\" y2=\"" + number(H - B) +
           "\" stroke=\"#c33\" stroke-dasharray=\"4 3\"/>";
  }
  // Profiles are drawn as one polyline, and scattered results as circles.
  if (joined) {
    svg += "<polyline fill=\"none\" stroke=\"#2563eb\" stroke-width=\"1.5\" points=\"";
    for (const Point& p : points) svg += number(sx(p.x), 6) + "," + number(sy(p.y), 6) + " ";
    svg += "\"/>";
  } else {
    for (const Point& p : points) {
      svg += "<circle cx=\"" + number(sx(p.x), 6) + "\" cy=\"" + number(sy(p.y), 6) +
             "\" r=\"3.5\" fill=\"#2563eb\"/>";
    }
  }
  return svg + "</svg></figure>";
}

}  // namespace

std::string design_panel(const design::DesignAnswers& a) {
  const int IUNIT = a.base.record.problems.empty() ? 1 : a.base.record.problems.front().IUNIT;
  const UnitNames u = unit_names(IUNIT);
  std::string html = "<section id=\"design\" class=\"design-panel\"><h2>Design answers</h2>";
  html += "<div class=\"design-charts\" style=\"display:flex;flex-wrap:wrap;gap:12px\">";
  if (a.factor_of_safety) {
    std::vector<Point> f;
    for (const design::StageFactor& s : a.factor_of_safety->stages) {
      // `NotDefined` stages are left out; the bound states are plotted at their stored `F`.
      if (s.state != design::FactorState::NotDefined) f.push_back({double(s.problem), s.F});
    }
    html +=
        chart("Factor of safety by strength reduction", "stage (problem)", "F", f, false, false);
  }
  for (const design::StageUtilisation& s : a.utilisation) {
    if (!s.solved) continue;
    std::vector<Point> p;
    bool by_utilisation = false;
    // If any station has a utilisation, the whole chart plots utilisation and leaves out stations
    // without one; otherwise it plots bending stress.
    for (const auto& st : s.stations) by_utilisation = by_utilisation || st.utilisation;
    for (const auto& st : s.stations) {
      const auto v = by_utilisation ? st.utilisation : st.stress;
      // The value runs along x and the depth along y, with depth growing down the page.
      if (v) p.push_back({by_utilisation ? *v : *v, shown_depth(IUNIT, st.X)});
    }
    html +=
        chart("Problem " + std::to_string(s.problem) +
                  (by_utilisation ? ": moment utilisation M/(S fy)" : ": bending stress M/S"),
              by_utilisation ? "utilisation" : std::string("stress (") + stress_unit(IUNIT) + ")",
              "depth (" + u.depth + ")", p, true, true,
              by_utilisation ? std::optional<double>(1.0) : std::nullopt);
  }
  if (a.embedment) {
    std::vector<Point> p;
    for (const design::LengthTried& l : a.embedment->tried) {
      // Lengths without a factor are not plotted.
      if (l.F) p.push_back({shown_depth(IUNIT, l.length), *l.F});
    }
    html += chart("Embedment search: F against tip depth", "tip depth (" + u.depth + ")", "F", p,
                  false, false);
  }
  html += "</div>";
  if (a.factor_of_safety && a.factor_of_safety->governing) {
    html +=
        "<p>Governing stage: problem " + std::to_string(*a.factor_of_safety->governing) + ".</p>";
  }
  if (a.embedment && a.embedment->found) {
    const design::Embedment& e = *a.embedment;
    // Lengths are shown to 5 significant digits, and the target to 3.
    html += "<p>Required wall length for F &ge; " + number(e.target) + ": " +
            number(shown_depth(IUNIT, e.length), 5) + " " + u.depth + " (embedment " +
            number(shown_depth(IUNIT, e.length - e.excavation), 5) + " " + u.depth +
            " below the excavation).</p>";
  }
  // Notes are escaped because they are free text.
  for (const std::string& n : a.notes) html += "<p>" + escaped(n) + "</p>";
  return html + "</section>\n";
}

std::string with_design_panel(std::string page, const std::string& panel) {
  // The last `</body>` is used; a page without one gets the panel appended at its end.
  const std::size_t end = page.rfind("</body>");
  if (end == std::string::npos) return page + panel;
  page.insert(end, panel);
  return page;
}

}  // namespace lumbor::host
