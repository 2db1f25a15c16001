# The caption suites on Windows, each program one test under Wine (textburn_add_suite). Left
# out: the memory suite (fork), installing (pkg-config) and the exit test (fork-free, but its
# timing under Wine's process start is another test's matter).
add_executable(textburn_caption_tests
  caption_fixture.cpp
  utf8_text_test.cpp
  markup_test.cpp
  markup_paint_test.cpp
  wrap_test.cpp
  glyph_cache_test.cpp
  scripts_test.cpp
  fonts_test.cpp
  formats_test.cpp
  placement_test.cpp
  rollback_test.cpp
  layout_test.cpp
  paint_test.cpp
  images_test.cpp
  mono_test.cpp
  per_frame_test.cpp
  expression_test.cpp
  motion_test.cpp
  threads_test.cpp
  text_template_test.cpp
  hdr_test.cpp
  emoji_test.cpp
  emoji_paint_test.cpp
  colour_fonts_test.cpp
  colour_compare.cpp
  # The coverage suite's model of every format, for the colour glyphs' paint.
  ${PROJECT_SOURCE_DIR}/tests/compose/coverage/blend_model.cpp
  # The Windows font lookup's own choices.
  windows_fonts_test.cpp
)
target_include_directories(textburn_caption_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/compose/coverage)
# The colour fonts made by tests/fonts/make_colour_fonts.py.
target_compile_definitions(textburn_caption_tests PRIVATE
  TEXTBURN_TEST_FONTS="${PROJECT_SOURCE_DIR}/tests/fonts")
target_link_libraries(textburn_caption_tests PRIVATE
  textburn_caption_engine textburn_test_support gtest_main Threads::Threads)
textburn_add_suite(caption textburn_caption_tests)
# The engine is linked into the program: the Thai dictionary goes beside it.
textburn_thai_dictionary_beside(textburn_caption_tests)

# The interface from C, against textburn-caption.dll.
add_executable(textburn_caption_c_test c_api_test.c)
set_target_properties(textburn_caption_c_test PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON
                                                         C_EXTENSIONS OFF)
target_link_libraries(textburn_caption_c_test PRIVATE textburn_caption)
add_test(NAME caption_c_api COMMAND textburn_caption_c_test)

# Export and import tables of textburn-caption.dll; the fixture DLL (one stray export, an import
# from USER32, none of the header's functions) shows that the check notices.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(textburn_caption_pe_format pei-x86-64)
else()
  set(textburn_caption_pe_format pei-i386)
endif()
set(textburn_caption_dll_check ${PROJECT_SOURCE_DIR}/tests/windows/check_caption_dll.cmake)
add_test(NAME caption_dll_tables
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${TEXTBURN_OBJDUMP}
                 -DDLL=$<TARGET_FILE:textburn_caption> -DFORMAT=${textburn_caption_pe_format}
                 -DHEADER=${PROJECT_SOURCE_DIR}/include/textburn/caption.h
                 -P ${textburn_caption_dll_check})
add_test(NAME caption_dll_tables_reject_fixture
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${TEXTBURN_OBJDUMP}
                 -DDLL=$<TARGET_FILE:textburn_bad_tables_fixture> -DFORMAT=pei-none
                 -DHEADER=${PROJECT_SOURCE_DIR}/include/textburn/caption.h
                 -P ${textburn_caption_dll_check})
set_tests_properties(caption_dll_tables_reject_fixture PROPERTIES
  PASS_REGULAR_EXPRESSION
  "file format pei-.*, not pei-none.*unexpected import: USER32.dll.*unexpected export: extraExport.*not exported: textburn_caption_new")

# The bytes of a table of captions (outline, box, shadow, several scripts and colour emoji, each
# with a font file of its own) in every format, against the Linux engine's: the Linux build's
# program and this one under Wine, on the same font files.
add_executable(textburn_paint_digests paint_digests.cpp)
target_link_libraries(textburn_paint_digests PRIVATE textburn_caption)
set(textburn_digest_fonts
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf
  /usr/share/fonts/truetype/tlwg/Garuda.ttf
  /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)
add_test(NAME caption_paints_as_linux
         COMMAND ${CMAKE_COMMAND} -DLINUX_PROGRAM=${TEXTBURN_LINUX_BUILD}/tests/caption/textburn_paint_digests
                 -DWINDOWS_PROGRAM=$<TARGET_FILE:textburn_paint_digests> -DWINE_RUN=${CMAKE_BINARY_DIR}/wine-run
                 -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/paint-digests "-DFONTS=${textburn_digest_fonts}"
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/compare_paint_digests.cmake)
