# Installs the caption library and its header, with a CMake package
# (find_package(textburn-caption) gives the imported target textburn::caption) and the
# pkg-config file textburn-caption.pc.
include(CMakePackageConfigHelpers)

install(TARGETS textburn_caption EXPORT textburnCaptionTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/textburn)
set_target_properties(textburn_caption PROPERTIES EXPORT_NAME caption)

set(textburn_caption_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/textburn-caption)
install(EXPORT textburnCaptionTargets NAMESPACE textburn::
        DESTINATION ${textburn_caption_cmake_dir})

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/textburn-captionConfig.cmake.in [=[
@PACKAGE_INIT@
include("${CMAKE_CURRENT_LIST_DIR}/textburnCaptionTargets.cmake")
check_required_components(textburn-caption)
]=])
configure_package_config_file(${CMAKE_CURRENT_BINARY_DIR}/textburn-captionConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/textburn-captionConfig.cmake
  INSTALL_DESTINATION ${textburn_caption_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/textburn-captionConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/textburn-captionConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/textburn-captionConfigVersion.cmake
        DESTINATION ${textburn_caption_cmake_dir})

# As for textburn.pc, the prefix is found from the file's own place, and a host built with the
# plain pkg-config line finds the installed library.
file(RELATIVE_PATH textburn_caption_pc_to_prefix
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" textburn_caption_pc_to_prefix "${textburn_caption_pc_to_prefix}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/textburn-caption.pc.in [=[
prefix=${pcfiledir}/@textburn_caption_pc_to_prefix@
libdir=${prefix}/@CMAKE_INSTALL_LIBDIR@
includedir=${prefix}/@CMAKE_INSTALL_INCLUDEDIR@

Name: textburn-caption
Description: Anti-aliased captions in any script, outlined, boxed and placed, painted in place into video frames
Version: @PROJECT_VERSION@
Libs: -L${libdir} -Wl,-rpath,${libdir} -ltextburn-caption
Cflags: -I${includedir}
]=])
configure_file(${CMAKE_CURRENT_BINARY_DIR}/textburn-caption.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/textburn-caption.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/textburn-caption.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
