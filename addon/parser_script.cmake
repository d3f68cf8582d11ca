# Puts the module's script together from the shared reader and filler and
# parser_function.js, as one C++ string: parser_script_source.hpp in the
# build folder. Each shared file is an ES module; here its body runs in a
# function of its own, strict as module code is, and gives back what it
# exports. The exported `parser` is the one sloppy function, so that it has
# the own properties a native function has (`arguments` and `caller`).
set(ARGLINE_SCRIPT_MODULES
  ${PROJECT_SOURCE_DIR}/boundary/read_input.mjs
  ${PROJECT_SOURCE_DIR}/boundary/fill_result.mjs
)
set(ARGLINE_SCRIPT_MAKER ${CMAKE_CURRENT_SOURCE_DIR}/parser_function.js)

set(script "(function (parse, isArray, isError) {\nvar entry;\nvar made = (function () {\n'use strict';\n")
foreach(module IN LISTS ARGLINE_SCRIPT_MODULES)
  file(READ ${module} source)
  set(source "\n${source}")
  string(REGEX MATCHALL "\nexport (class|function|const) [A-Za-z_$][A-Za-z0-9_$]*" exports "${source}")
  set(names "")
  foreach(export IN LISTS exports)
    string(REGEX REPLACE ".* " "" name "${export}")
    list(APPEND names ${name})
  endforeach()
  list(JOIN names ", " names)
  string(REPLACE "\nexport " "\n" source "${source}")
  if(source MATCHES "\n(import|export)[ {]")
    message(FATAL_ERROR "${module}: the module's script takes no import or export list")
  endif()
  string(APPEND script "const { ${names} } = (function () {${source}\nreturn { ${names} };\n})();\n")
endforeach()
file(READ ${ARGLINE_SCRIPT_MAKER} maker)
string(APPEND script "${maker}\nreturn makeParser(parse, isArray, isError, function () { return entry; });\n})();\n"
  "var run = made[0];\n"
  "entry = function parser() { return run(arguments[0], arguments[1]); };\n"
  "return [entry, made[1]];\n})")
if(script MATCHES "\\)argline_script\"")
  message(FATAL_ERROR "the module's script holds the end of its C++ string literal")
endif()

set(ARGLINE_SCRIPT_HEADER ${CMAKE_CURRENT_BINARY_DIR}/generated/parser_script_source.hpp)
file(WRITE ${ARGLINE_SCRIPT_HEADER}.new
  "// Made by addon/parser_script.cmake; do not edit.\n#pragma once\n#include <string_view>\n"
  "namespace argline::addon {\ninline constexpr std::string_view kParserScriptSource = R\"argline_script("
  "${script})argline_script\";\n}  // namespace argline::addon\n")
configure_file(${ARGLINE_SCRIPT_HEADER}.new ${ARGLINE_SCRIPT_HEADER} COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${ARGLINE_SCRIPT_MODULES} ${ARGLINE_SCRIPT_MAKER})
