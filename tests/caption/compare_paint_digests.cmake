# Runs the Linux build's textburn_paint_digests and the Windows one under Wine on the same font
# files (copied into a scratch folder, passed by the same relative path) and fails unless they
# print the same lines: the same captions painted into the same bytes. LINUX_ARGS and
# WINDOWS_ARGS go before the font folder (the frei0r digests' filter to load).
#   cmake -DLINUX_PROGRAM=<program> -DWINDOWS_PROGRAM=<program.exe> -DWINE_RUN=<wine-run> -DSCRATCH=<folder>
#         -DFONTS=<file;file...> [-DLINUX_ARGS=...] [-DWINDOWS_ARGS=...] -P compare_paint_digests.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${LINUX_PROGRAM}")
  message(FATAL_ERROR "${LINUX_PROGRAM} is not built: the Linux digests come from the default preset "
          "(cmake --preset default && cmake --build --preset default), or set "
          "TEXTBURN_LINUX_BUILD to a Linux build folder")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/fonts")
file(COPY ${FONTS} DESTINATION "${SCRATCH}/fonts")

execute_process(COMMAND "${LINUX_PROGRAM}" ${LINUX_ARGS} fonts WORKING_DIRECTORY "${SCRATCH}"
                OUTPUT_VARIABLE linux ERROR_VARIABLE linuxErrors RESULT_VARIABLE linuxStatus)
if(NOT linuxStatus EQUAL 0)
  message(FATAL_ERROR "the Linux program failed (${linuxStatus}):\n${linuxErrors}")
endif()
execute_process(COMMAND "${WINE_RUN}" "${WINDOWS_PROGRAM}" ${WINDOWS_ARGS} fonts WORKING_DIRECTORY "${SCRATCH}"
                OUTPUT_VARIABLE windows ERROR_VARIABLE windowsErrors
                RESULT_VARIABLE windowsStatus)
string(REPLACE "\r" "" windows "${windows}")
if(NOT windowsStatus EQUAL 0)
  message(FATAL_ERROR "the Windows program failed under Wine (${windowsStatus}):\n${windowsErrors}")
endif()
string(REGEX MATCHALL "[^\n]+" linuxLines "${linux}")
string(REGEX MATCHALL "[^\n]+" windowsLines "${windows}")
list(LENGTH linuxLines count)
set(differ "")
foreach(line IN LISTS linuxLines)
  if(NOT line IN_LIST windowsLines)
    string(REGEX REPLACE " [0-9a-f]+$" "" what "${line}")
    list(APPEND differ "${what}")
  endif()
endforeach()
list(LENGTH windowsLines windowsCount)
if(differ OR NOT windowsCount EQUAL count)
  list(JOIN differ "\n  " text)
  message(FATAL_ERROR "Windows painted ${windowsCount} frames, Linux ${count}; other bytes in:\n  ${text}")
endif()
message("${count} frames painted the same on Linux and under Wine")
file(REMOVE_RECURSE "${SCRATCH}")
