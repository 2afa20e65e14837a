#pragma once
// What frames the report: the header that opens every problem, the problem
// heading and the closing line.
#include <ctime>
#include <string>

#include "common/report_writer.h"
#include "engine/run_control.h"

namespace lumbor::engine {

void write_report_header(common::ReportWriter& report, const RunControl& names, const std::tm& when);

struct HeadingInput {
  int problem_counter = 1;
  int NSTAGE = 0;
  std::string problem_title;  // 70 columns
  std::string run_title;      // title of the first problem
};

// The heading line of a problem, without its indent of six blanks.
std::string heading_text(const HeadingInput& in);

// The heading form: an empty line, then the heading line.
void write_heading_form(common::ReportWriter& out, const HeadingInput& in);

// "END OF ANALYSIS" after two empty lines.
void write_closing_line(common::ReportWriter& out);

}  // namespace lumbor::engine
