# Writes a file's bytes into a C++ header as a string_view, byte for byte:
#   cmake -DIN=FILE -DOUT=HEADER -DNAME=Identifier -P embed.cmake
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
# Lines of 16 bytes.
string(REGEX REPLACE "(\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..)" "\\1\"\n    \"" escaped "${escaped}")
file(WRITE "${OUT}.tmp"
  "#pragma once\n// Generated from ${IN}; do not edit.\n#include <string_view>\n\n"
  "inline constexpr char ${NAME}Bytes[] =\n    \"${escaped}\";\n"
  "inline constexpr std::string_view ${NAME}{${NAME}Bytes, sizeof ${NAME}Bytes - 1};\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
