#pragma once
// Files the results page inlines, built into the program (cmake/embed.cmake):
// the charting library uPlot with its style sheet and licence (third_party/uplot),
// and the page's own script and style sheet.
#include <cstddef>
#include <string_view>

namespace lumbor::host::assets {

extern const unsigned char uplot_script[];
extern const std::size_t uplot_script_size;
extern const unsigned char uplot_style[];
extern const std::size_t uplot_style_size;
extern const unsigned char uplot_licence[];
extern const std::size_t uplot_licence_size;
extern const unsigned char page_script[];
extern const std::size_t page_script_size;
extern const unsigned char page_style[];
extern const std::size_t page_style_size;
// The description of the input data file (input/grammar.json).
extern const unsigned char input_grammar[];
extern const std::size_t input_grammar_size;

inline std::string_view text(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace lumbor::host::assets
