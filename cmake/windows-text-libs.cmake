# FreeType, HarfBuzz and FriBidi (with zlib and libpng), libthai and libdatrie, libass and libspng
# for Windows, as tools/windows-text-libs builds them: static libraries of Debian's sources in
# <folder>/<stamp>/<arch>/{include,lib,share}, where the stamp (which the script prints) names
# this tree's script and the source versions, so that another branch's libraries are never taken.
# The folder is TEXTBURN_WINDOWS_LIBS (or that environment variable), else build/windows-libs of
# the source tree, else the machine's cache that CI keeps between runs.
set(TEXTBURN_WINDOWS_LIBS "$ENV{TEXTBURN_WINDOWS_LIBS}" CACHE PATH
    "Where tools/windows-text-libs put the Windows text libraries")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(textburn_windows_arch x86_64)
else()
  set(textburn_windows_arch i686)
endif()
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/windows-text-libs --stamp
                OUTPUT_VARIABLE textburn_windows_stamp ERROR_VARIABLE stampErrors
                RESULT_VARIABLE stampStatus OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT stampStatus EQUAL 0)
  message(FATAL_ERROR "tools/windows-text-libs --stamp failed: ${stampErrors}")
endif()
# The script and the versions it builds are inputs: a change configures anew.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/tools/windows-text-libs)
set(textburn_windows_libs_dir "")
foreach(folder ${TEXTBURN_WINDOWS_LIBS} ${PROJECT_SOURCE_DIR}/build/windows-libs
        /var/cache/textburn/windows-libs)
  if(EXISTS ${folder}/${textburn_windows_stamp}/${textburn_windows_arch}/.built)
    set(textburn_windows_libs_dir ${folder}/${textburn_windows_stamp}/${textburn_windows_arch})
    break()
  endif()
endforeach()
if(NOT textburn_windows_libs_dir)
  message(FATAL_ERROR "The Windows text libraries for ${textburn_windows_arch} (stamp "
          "${textburn_windows_stamp}) are not built: run tools/windows-text-libs (or set "
          "TEXTBURN_WINDOWS_LIBS to where it put them)")
endif()
message(STATUS "Windows text libraries: ${textburn_windows_libs_dir}")

add_library(textburn_text_libs INTERFACE)
target_include_directories(textburn_text_libs SYSTEM INTERFACE
  ${textburn_windows_libs_dir}/include
  ${textburn_windows_libs_dir}/include/freetype2
  ${textburn_windows_libs_dir}/include/harfbuzz
  ${textburn_windows_libs_dir}/include/fribidi)
target_link_libraries(textburn_text_libs INTERFACE
  ${textburn_windows_libs_dir}/lib/libharfbuzz.a
  ${textburn_windows_libs_dir}/lib/libfreetype.a
  ${textburn_windows_libs_dir}/lib/libpng.a
  ${textburn_windows_libs_dir}/lib/libz.a
  ${textburn_windows_libs_dir}/lib/libfribidi.a
  ${textburn_windows_libs_dir}/lib/libthai.a
  ${textburn_windows_libs_dir}/lib/libdatrie.a)
# libthai's dictionary, which the engine finds beside the DLL or program that holds it: copied
# there after each link of such a TARGET.
set(TEXTBURN_THAI_DICTIONARY ${textburn_windows_libs_dir}/share/libthai/thbrk.tri CACHE INTERNAL
    "libthai's dictionary for the Windows builds")
function(textburn_thai_dictionary_beside target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TEXTBURN_THAI_DICTIONARY}
            $<TARGET_FILE_DIR:${target}>/thbrk.tri)
endfunction()

# zlib and libspng, for the command line's PNG pictures.
add_library(textburn_png_libs INTERFACE)
target_include_directories(textburn_png_libs SYSTEM INTERFACE ${textburn_windows_libs_dir}/include)
target_compile_definitions(textburn_png_libs INTERFACE SPNG_STATIC)
target_link_libraries(textburn_png_libs INTERFACE
  ${textburn_windows_libs_dir}/lib/libspng.a
  ${textburn_windows_libs_dir}/lib/libz.a)

# libass, for the command line's ASS and SSA subtitles; its DirectWrite font lookup draws on GDI.
add_library(textburn_ass_libs INTERFACE)
target_include_directories(textburn_ass_libs SYSTEM INTERFACE ${textburn_windows_libs_dir}/include)
target_link_libraries(textburn_ass_libs INTERFACE
  ${textburn_windows_libs_dir}/lib/libass.a textburn_text_libs gdi32)
