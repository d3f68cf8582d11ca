# The addon's script, as one C++ string: parser_script_source.hpp in the
# build folder, written by write_parser_script.mjs from parser_entry.mjs and
# the shared modules it imports (linked by scripts/link-modules.mjs).
find_program(ARGLINE_NODE NAMES node nodejs REQUIRED)
file(GLOB ARGLINE_SCRIPT_MODULES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/boundary/*.mjs
  ${CMAKE_CURRENT_SOURCE_DIR}/*.mjs)
set(ARGLINE_SCRIPT_HEADER ${CMAKE_CURRENT_BINARY_DIR}/generated/parser_script_source.hpp)
add_custom_command(
  OUTPUT ${ARGLINE_SCRIPT_HEADER}
  COMMAND ${ARGLINE_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/write_parser_script.mjs ${ARGLINE_SCRIPT_HEADER}
  DEPENDS ${ARGLINE_SCRIPT_MODULES} ${PROJECT_SOURCE_DIR}/scripts/link-modules.mjs
  COMMENT "Linking the addon's script"
  VERBATIM)
add_custom_target(argline_parser_script DEPENDS ${ARGLINE_SCRIPT_HEADER})
