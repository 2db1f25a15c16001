# Installs the library and its two headers for host authors, with a CMake package
# (find_package(textburn) gives the imported target textburn::textburn) and a pkg-config file.
include(CMakePackageConfigHelpers)

target_include_directories(textburn INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS textburn EXPORT textburnTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/textburn)

set(textburn_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/textburn)
install(EXPORT textburnTargets NAMESPACE textburn:: DESTINATION ${textburn_cmake_dir})

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/textburnConfig.cmake.in [=[
@PACKAGE_INIT@
include("${CMAKE_CURRENT_LIST_DIR}/textburnTargets.cmake")
check_required_components(textburn)
]=])
configure_package_config_file(${CMAKE_CURRENT_BINARY_DIR}/textburnConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/textburnConfig.cmake INSTALL_DESTINATION ${textburn_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/textburnConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/textburnConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/textburnConfigVersion.cmake
        DESTINATION ${textburn_cmake_dir})

# The rpath lets a host built with the plain pkg-config line find the library in any prefix.
# The prefix is found from the file's own place, so the file stays right when the prefix is
# chosen at install time (cmake --install --prefix).
file(RELATIVE_PATH textburn_pc_to_prefix
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" textburn_pc_to_prefix "${textburn_pc_to_prefix}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/textburn.pc.in [=[
prefix=${pcfiledir}/@textburn_pc_to_prefix@
libdir=${prefix}/@CMAKE_INSTALL_LIBDIR@
includedir=${prefix}/@CMAKE_INSTALL_INCLUDEDIR@

Name: textburn
Description: @PROJECT_DESCRIPTION@
Version: @PROJECT_VERSION@
Libs: -L${libdir} -Wl,-rpath,${libdir} -ltextburn
Cflags: -I${includedir}
]=])
configure_file(${CMAKE_CURRENT_BINARY_DIR}/textburn.pc.in ${CMAKE_CURRENT_BINARY_DIR}/textburn.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/textburn.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
