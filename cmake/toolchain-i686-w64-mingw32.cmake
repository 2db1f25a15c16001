# Cross-builds textburn for 32-bit Windows with the MinGW-w64 toolchain, and runs the test
# programs under Wine: every test binary goes through the build's own wine-run script, which
# keeps its Wine prefix inside the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TEXTBURN_MINGW_TRIPLE i686-w64-mingw32)
# The posix thread model: GoogleTest needs std::mutex, which the win32 model's libstdc++ lacks.
# Everything is linked statically, so no thread library DLL is needed at run time either.
set(CMAKE_C_COMPILER ${TEXTBURN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TEXTBURN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TEXTBURN_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${TEXTBURN_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${TEXTBURN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The script is written into the build folder by tests/windows/CMakeLists.txt; tests only run
# after the build, by which time it exists.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# Test programs run under Wine straight from the build folder: link the GCC runtime and
# libstdc++ into each, so that no MinGW DLL has to be found on Wine's search path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# SSE2, which every Windows the DLL supports requires: wide stores in the paint kernels and
# SSE arithmetic instead of x87.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
