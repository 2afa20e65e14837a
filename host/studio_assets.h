#pragma once
// Files the studio page inlines, built into the program (web/CMakeLists.txt):
// the engine compiled to WebAssembly with its glue, the studio's scripts and
// style sheet, the description of the input and the wall a new page starts
// from. Where the WebAssembly build was not made, the engine's two files are
// empty.
#include <cstddef>

namespace lumbor::host::assets {

#define LUMBOR_STUDIO_ASSET(name)        \
  extern const unsigned char name[];     \
  extern const std::size_t name##_size;
LUMBOR_STUDIO_ASSET(studio_engine_wasm)
LUMBOR_STUDIO_ASSET(studio_engine_glue)
LUMBOR_STUDIO_ASSET(studio_engine_call)
LUMBOR_STUDIO_ASSET(studio_input_grammar)
LUMBOR_STUDIO_ASSET(studio_grammar_script)
LUMBOR_STUDIO_ASSET(studio_worker_script)
LUMBOR_STUDIO_ASSET(studio_page_script)
LUMBOR_STUDIO_ASSET(studio_style)
LUMBOR_STUDIO_ASSET(studio_start_wall)
#undef LUMBOR_STUDIO_ASSET

}  // namespace lumbor::host::assets
