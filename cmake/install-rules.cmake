# Installs the core as a CMake package: its static library, its public
# headers and an exported target, so another project can write
#   find_package(argline 0.1 REQUIRED CONFIG)
#   target_link_libraries(app PRIVATE argline::core)
# and call argline::run_parser without Node.js.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ARGLINE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/argline)

install(TARGETS argline_core
  EXPORT arglineTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
)
install(DIRECTORY core/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT arglineTargets
  NAMESPACE argline::
  DESTINATION ${ARGLINE_CMAKE_DIR}
)

configure_package_config_file(
  cmake/arglineConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/arglineConfig.cmake
  INSTALL_DESTINATION ${ARGLINE_CMAKE_DIR}
)
# 0.x releases may change the interface between minor versions.
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/arglineConfigVersion.cmake
  COMPATIBILITY SameMinorVersion
)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/arglineConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/arglineConfigVersion.cmake
  DESTINATION ${ARGLINE_CMAKE_DIR}
)
