// The fontconfig configuration (on Windows the font list) every caption shares: loaded once per
// process (loading scans the font directories' caches, or the installed fonts' names) and used from
// any thread (fontconfig locks inside). It is freed when the process exits or the library is
// unloaded, so that nothing of it is left behind, but only once no call that may use it is inside
// the library: such calls are counted (LibraryCall), and one that comes after the library has begun
// closing is refused. Otherwise a thread still shaping when `main` returns would find the
// configuration (and HarfBuzz's own static objects, freed by handlers of their own at exit) gone
// under it. The closing is registered at the first call, after HarfBuzz has been made to register
// those handlers, so that it runs before them (handlers run in the reverse order of their
// registration).
#ifndef TEXTBURN_CAPTION_FONT_CONFIG_H
#define TEXTBURN_CAPTION_FONT_CONFIG_H

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

namespace textburn::caption {

#ifndef _WIN32
// Null when fontconfig cannot load its configuration; for use inside a LibraryCall.
FcConfig* SharedFontConfig();
#else
// Frees the Windows font list (windows_fonts.cpp) at the library's closing.
void FreeWindowsFontList();
#endif

// One call into the library that may reach fontconfig or HarfBuzz, counted while it lasts.
class LibraryCall {
 public:
  LibraryCall();
  ~LibraryCall();
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;
  // False once the library is closing: the call must do nothing and fail.
  bool open() const { return open_; }

 private:
  bool open_;
};

}  // namespace textburn::caption

#endif
