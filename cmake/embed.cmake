# Turns the file IN into OUT, a C++ source that defines the byte array NAME
# (with NAME_size) in lumbor::host::assets, so that the command-line program
# carries the file inside itself.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
"// Made by cmake/embed.cmake from ${IN}; do not edit.\n"
"#include <cstddef>\n"
"namespace lumbor::host::assets {\n"
"extern const unsigned char ${NAME}[] = {\n${bytes}0x00};\n"
"extern const std::size_t ${NAME}_size = ${size};\n"
"}  // namespace lumbor::host::assets\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
