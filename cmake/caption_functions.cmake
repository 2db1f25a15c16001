# The functions include/textburn/caption.h declares (TEXTBURN_CAPTION_API ... name(...)), sorted:
# what textburn-caption.dll exports and its check expects. Usable from a project and from a
# cmake -P script.
function(textburn_caption_functions header variable)
  file(READ ${header} text)
  string(REGEX MATCHALL "TEXTBURN_CAPTION_API [^(]*[ *](textburn_[a-z_0-9]+)\\(" declarations
         "${text}")
  set(names "")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE ".*[ *](textburn_[a-z_0-9]+)\\($" "\\1" name "${declaration}")
    list(APPEND names ${name})
  endforeach()
  list(SORT names)
  set(${variable} ${names} PARENT_SCOPE)
endfunction()
