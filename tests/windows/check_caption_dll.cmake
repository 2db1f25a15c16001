# Fails unless the DLL's one export table names exactly the functions the header declares (every
# entry of the address table named, none by ordinal alone) and it imports from no DLL but
# KERNEL32, ADVAPI32 (the registry's font list) and msvcrt; with FORMAT, also unless objdump
# reads it as that file format.
#   cmake -DOBJDUMP=<objdump> -DDLL=<file> -DHEADER=<caption.h> [-DFORMAT=<format>] -P ...
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/caption_functions.cmake)
textburn_caption_functions(${HEADER} EXPORTS)
set(ALLOWED_IMPORTS KERNEL32.DLL ADVAPI32.DLL MSVCRT.DLL)
set(REQUIRED_IMPORTS "")
include(${CMAKE_CURRENT_LIST_DIR}/pe_tables.cmake)

list(LENGTH exports nameCount)
list(LENGTH EXPORTS declaredCount)
message("format: ${format}")
message("exports: ${nameCount} of ${declaredCount} declared")
message("imports: ${imports}")
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
