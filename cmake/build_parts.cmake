# The parts that need packages beyond the core's: the tests, the GStreamer element, the frei0r
# filter and the Python package. Each is an option of AUTO, ON or OFF. AUTO builds the part when
# its packages are found and otherwise says so in one status line naming the Debian packages it
# needs; ON makes that an error, so a build that must have the part cannot quietly lack it; OFF
# leaves it out without looking.

# Declares the option NAME, AUTO unless the cache or the command line says otherwise.
function(textburn_part_option name description)
  set(${name} AUTO CACHE STRING "${description}: AUTO (if its packages are found), ON or OFF")
  set_property(CACHE ${name} PROPERTY STRINGS AUTO ON OFF)
endfunction()

# Sets VARIABLE to whether the part is to be looked for: AUTO or a true value.
function(textburn_part_wanted name variable)
  string(TOUPPER "${${name}}" value)
  if(value STREQUAL "AUTO" OR ${name})
    set(${variable} TRUE PARENT_SCOPE)
  else()
    set(${variable} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Sets VARIABLE to whether PART (its name in messages) is built, given FOUND, whether what it
# needs was found, and PACKAGES, the Debian packages that install it.
function(textburn_part_decide name part found packages variable)
  set(${variable} FALSE PARENT_SCOPE)
  textburn_part_wanted(${name} wanted)
  if(NOT wanted)
    message(STATUS "${part}: not built (${name}=${${name}})")
    return()
  endif()
  if(found)
    set(${variable} TRUE PARENT_SCOPE)
    return()
  endif()
  list(JOIN packages " " names)
  string(TOUPPER "${${name}}" value)
  if(value STREQUAL "AUTO")
    message(STATUS "${part}: not built, it needs the Debian packages ${names} "
                   "(tools/install-deps installs them; -D${name}=ON makes this an error)")
  else()
    message(FATAL_ERROR "${part} needs the Debian packages ${names}: install them "
                        "(tools/install-deps) or configure with -D${name}=OFF")
  endif()
endfunction()
