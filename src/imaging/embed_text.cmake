# Writes a C++ header that holds a text file as one string constant:
#   cmake -DINPUT=FILE -DOUTPUT=HEADER -DNAME=CONSTANT -P embed_text.cmake
# The header is replaced only when its text changes, so what includes it is
# rebuilt only then.
file(READ "${INPUT}" text)
if(text MATCHES "\\)KORVA_TEXT\"")
    message(FATAL_ERROR "${INPUT} holds the raw string's end )KORVA_TEXT\"")
endif()
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
    "// Made by the build from src/imaging/${source}; edit that file instead.\n"
    "#pragma once\n\nnamespace korva::imaging {\n\n"
    "inline constexpr char ${NAME}[] = R\"KORVA_TEXT(${text})KORVA_TEXT\";\n\n"
    "}  // namespace korva::imaging\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
