# Fails unless the frei0r filter's DLL exports exactly the entry points a frei0r filter has (all
# but f0r_update2, which only mixers need) and imports from no DLL but KERNEL32, ADVAPI32 (the
# registry's font list) and msvcrt; with FORMAT, also unless objdump reads it as that format.
#   cmake -DOBJDUMP=<objdump> -DDLL=<file> [-DFORMAT=<format>] -P check_frei0r_dll.cmake
cmake_minimum_required(VERSION 3.25)
set(EXPORTS f0r_construct f0r_deinit f0r_destruct f0r_get_param_info f0r_get_param_value
    f0r_get_plugin_info f0r_init f0r_set_param_value f0r_update)
set(ALLOWED_IMPORTS KERNEL32.DLL ADVAPI32.DLL MSVCRT.DLL)
set(REQUIRED_IMPORTS "")
include(${CMAKE_CURRENT_LIST_DIR}/pe_tables.cmake)

message("format: ${format}")
message("exports: ${exports}")
message("imports: ${imports}")
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
