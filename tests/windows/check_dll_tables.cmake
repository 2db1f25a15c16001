# Fails unless the DLL exports exactly one name, createI, and imports from no DLL but
# KERNEL32, GDI32 and msvcrt (GDI32 must be among them: the text is drawn with the real GDI);
# with FORMAT, also unless objdump reads it as that file format (pei-i386, pei-x86-64).
#   cmake -DOBJDUMP=<objdump> -DDLL=<file> [-DFORMAT=<format>] -P check_dll_tables.cmake
cmake_minimum_required(VERSION 3.25)
set(ALLOWED_IMPORTS KERNEL32.DLL GDI32.DLL MSVCRT.DLL)
set(REQUIRED_IMPORTS GDI32.DLL)
set(EXPORTS createI)
include(${CMAKE_CURRENT_LIST_DIR}/pe_tables.cmake)

message("format: ${format}")
message("exports: ${exports}")
message("imports: ${imports}")
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
