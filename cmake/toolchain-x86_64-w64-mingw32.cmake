# Cross-builds textburn for 64-bit Windows with the MinGW-w64 toolchain, and runs the test
# programs under 64-bit Wine: every test binary goes through the build's own wine-run script,
# which keeps its Wine prefix inside the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TEXTBURN_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain-common.cmake)
