# Cross-builds textburn for 32-bit Windows with the MinGW-w64 toolchain, and runs the test
# programs under Wine: every test binary goes through the build's own wine-run script, which
# keeps its Wine prefix inside the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TEXTBURN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain-common.cmake)

# SSE2, which every Windows the DLL supports requires: wide stores in the paint kernels and
# SSE arithmetic instead of x87.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
