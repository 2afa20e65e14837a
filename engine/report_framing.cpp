/*
 * Writes the fixed text that frames a report: a banner with the version label, the input, output
 * and plot file names split into parts, the date and time of the analysis, each problem's heading
 * and the closing line. write_report_header takes its names from RunControl and its time from a
 * std::tm, and writes nothing of the solution. heading_text picks one of three forms from the
 * stage count and problem counter, and write_heading_form places that text after an empty line
 * with a six-blank indent.
 */
#include "engine/report_framing.h"

#include <string_view>

#include "common/format.h"

namespace lumbor::engine {
namespace {

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};

// Pads with blanks or truncates to exactly 70 columns, so a title never pushes text past its field
// and a short one is filled out.
std::string first_70(std::string s) {
  s.resize(70, ' ');
  return s;
}

void file_line(common::ReportWriter& report, std::string_view label, const std::string& value) {
  report.line("     " + std::string(label) + value);
}

}  // namespace

void write_report_header(common::ReportWriter& report, const RunControl& names, const std::tm& when) {
  const std::string equals = "     " + std::string(73, '=');
  const std::string dashes = "     " + std::string(73, '-');
  const std::string indent(20, ' ');
  report.line(equals);
  report.empty_lines(1);
  report.line(indent + "  LUMBOR for Windows, Version " + names.version_label);
  report.empty_lines(1);
  report.line(indent + "   A Program for the Analysis of ");
  report.line(indent + "   Flexible Retaining Walls ");
  report.empty_lines(1);
  report.line(equals);
  report.empty_lines(2);

  // A name that is not set gives empty parts, so its line shows the label alone and nothing after
  // it.
  const auto split = [](const std::optional<std::string>& name) {
    return name ? split_path(*name) : PathParts{};
  };
  const PathParts input = split(names.input());
  const PathParts output = split(names.report());
  const PathParts plot = split(names.plot());
  file_line(report, "Path to file locations      : ", input.drive + input.directory);
  file_line(report, "Name of input data file     : ", input.name + input.extension);
  file_line(report, "Name of output file         : ", output.name + output.extension);
  file_line(report, "Name of plot output file    : ", plot.name + plot.extension);
  report.empty_lines(1);

  report.line(dashes);
  report.line(std::string(26, ' ') + "Time and Date of Analysis");
  report.line(dashes);
  report.empty_lines(1);
  // tm_mon counts from zero; a month outside 1 to 12 leaves out the whole date line rather than
  // indexing past kMonths.
  const int month = when.tm_mon + 1;
  if (month >= 1 && month <= 12) {
    report.blanks(15)
        .text("Date:  ")
        .text(kMonths[month - 1])
        .text(" ")
        .text(common::format_integer_zero_filled(2, when.tm_mday))
        .text(", ")
        .integer(4, when.tm_year + 1900)
        .blanks(5)
        .text("Time:  ")
        .text(common::format_integer_zero_filled(2, when.tm_hour))
        .text(":")
        .text(common::format_integer_zero_filled(2, when.tm_min))
        .text(":")
        .text(common::format_integer_zero_filled(2, when.tm_sec));
    report.end_line();
  }
}

// A staged run (NSTAGE of 2 or more) shows the counter in two columns and the run title; otherwise
// the first problem shows its own title and any later one is the long-term problem, titled from
// the run.
std::string heading_text(const HeadingInput& in) {
  if (in.NSTAGE >= 2) {
    return "Stage No :" + common::format_integer(2, in.problem_counter) + "  " +
           first_70(in.run_title);
  }
  if (in.problem_counter <= 1) return first_70(in.problem_title);
  return "Long Term :  " + first_70(in.run_title);
}

void write_heading_form(common::ReportWriter& out, const HeadingInput& in) {
  out.empty_lines(1);
  out.blanks(6).text(heading_text(in));
  out.end_line();
}

void write_closing_line(common::ReportWriter& out) {
  out.empty_lines(2);
  out.line("     END OF ANALYSIS" + std::string(29, ' '));
}

}  // namespace lumbor::engine
