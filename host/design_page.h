#pragma once
// The design panel of the results page: the factor of safety against the
// stage, the bending utilisation (or stress) down the wall and the embedment
// search's factor against the tip depth, drawn as inline SVG so that the
// panel needs nothing of the page's scripts.
#include <string>

#include "design/design.h"

namespace lumbor::host {

// The panel as one <section> element.
std::string design_panel(const design::DesignAnswers& answers);

// `page` with `panel` placed at the end of its body.
std::string with_design_panel(std::string page, const std::string& panel);

}  // namespace lumbor::host
