# Makes the colour fonts again in a scratch folder and checks that they are the committed ones,
# so that the fixtures and make_colour_fonts.py cannot drift apart.
#   cmake -DPYTHON=... -DSOURCE=<tests/fonts> -DSCRATCH=<folder> -P check_colour_fonts.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${PYTHON}" "${SOURCE}/make_colour_fonts.py" "${SCRATCH}"
                RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "make_colour_fonts.py failed (${made}): it needs python3-fonttools")
endif()
foreach(font layers.ttf strikes.ttf)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/${font}"
                          "${SOURCE}/${font}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "tests/fonts/${font} is not what make_colour_fonts.py makes: run it")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
