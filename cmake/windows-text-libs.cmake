# FreeType, HarfBuzz and FriBidi (and zlib and libspng) for Windows, as tools/windows-text-libs
# builds them: static
# libraries of Debian's sources in <folder>/<arch>/{include,lib}. The folder is
# TEXTBURN_WINDOWS_LIBS (or that environment variable), else build/windows-libs of the source
# tree, else the machine's cache that CI keeps between runs.
set(TEXTBURN_WINDOWS_LIBS "$ENV{TEXTBURN_WINDOWS_LIBS}" CACHE PATH
    "Where tools/windows-text-libs put the Windows text libraries")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(textburn_windows_arch x86_64)
else()
  set(textburn_windows_arch i686)
endif()
set(textburn_windows_libs_dir "")
foreach(folder ${TEXTBURN_WINDOWS_LIBS} ${PROJECT_SOURCE_DIR}/build/windows-libs
        /var/cache/textburn/windows-libs)
  if(EXISTS ${folder}/${textburn_windows_arch}/.built)
    set(textburn_windows_libs_dir ${folder}/${textburn_windows_arch})
    break()
  endif()
endforeach()
if(NOT textburn_windows_libs_dir)
  message(FATAL_ERROR "The Windows text libraries for ${textburn_windows_arch} are not built: "
          "run tools/windows-text-libs (or set TEXTBURN_WINDOWS_LIBS to where it put them)")
endif()
message(STATUS "Windows text libraries: ${textburn_windows_libs_dir}")

add_library(textburn_text_libs INTERFACE)
target_include_directories(textburn_text_libs SYSTEM INTERFACE
  ${textburn_windows_libs_dir}/include/freetype2
  ${textburn_windows_libs_dir}/include/harfbuzz
  ${textburn_windows_libs_dir}/include/fribidi)
target_link_libraries(textburn_text_libs INTERFACE
  ${textburn_windows_libs_dir}/lib/libharfbuzz.a
  ${textburn_windows_libs_dir}/lib/libfreetype.a
  ${textburn_windows_libs_dir}/lib/libpng.a
  ${textburn_windows_libs_dir}/lib/libz.a
  ${textburn_windows_libs_dir}/lib/libfribidi.a)

# zlib and libspng, for the command line's PNG pictures.
add_library(textburn_png_libs INTERFACE)
target_include_directories(textburn_png_libs SYSTEM INTERFACE ${textburn_windows_libs_dir}/include)
target_compile_definitions(textburn_png_libs INTERFACE SPNG_STATIC)
target_link_libraries(textburn_png_libs INTERFACE
  ${textburn_windows_libs_dir}/lib/libspng.a
  ${textburn_windows_libs_dir}/lib/libz.a)
