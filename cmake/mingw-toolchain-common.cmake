# What both MinGW-w64 toolchain files share, once TEXTBURN_MINGW_TRIPLE names the target.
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
