# Writes a C++ source that defines one wide string constant holding a text file unchanged.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=Constant -DHEADER=dir/header.h -P embed_wide_text.cmake
# The text must be ASCII (entities and \u escapes stand for anything else), so that each
# byte is one wide character whatever the compiler's source and execution character sets.
foreach(var INPUT OUTPUT NAME HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_wide_text: ${var} not given")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")
set(line 1)
foreach(byte IN LISTS bytes)
  if(byte MATCHES "^[89a-f]")
    message(FATAL_ERROR "${INPUT}:${line}: not ASCII (byte 0x${byte})")
  endif()
  if(byte STREQUAL "0a")
    math(EXPR line "${line} + 1")
  endif()
endforeach()

file(READ "${INPUT}" text)
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REPLACE "\t" "\\t" text "${text}")
string(REPLACE "\n" "\\n\"\n    L\"" text "${text}")

get_filename_component(source "${INPUT}" NAME)
set(content "// Generated from ${source} by embed_wide_text.cmake at build time; edit the source.
#include \"${HEADER}\"

extern const wchar_t ${NAME}[] =
    L\"${text}\";
")
file(WRITE "${OUTPUT}" "${content}")
