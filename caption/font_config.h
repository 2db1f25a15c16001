// The fontconfig configuration every caption shares: loaded once per process (loading scans
// the font directories' caches) and used from any thread (fontconfig locks inside). It is freed
// when the process exits or the library is unloaded, so that nothing of it is left behind, but
// only once no call that may use it is inside the library: such calls are counted
// (LibraryCall), and one that comes after the library has begun closing is refused. Otherwise
// a thread still shaping when `main` returns would find the configuration (and HarfBuzz's own
// static objects, freed by handlers of their own at exit) gone under it.
#ifndef TEXTBURN_CAPTION_FONT_CONFIG_H
#define TEXTBURN_CAPTION_FONT_CONFIG_H

#include <fontconfig/fontconfig.h>

namespace textburn::caption {

// Null when fontconfig cannot load its configuration; for use inside a LibraryCall.
FcConfig* SharedFontConfig();

// One call into the library that may reach fontconfig or HarfBuzz, counted while it lasts.
class LibraryCall {
 public:
  LibraryCall();
  ~LibraryCall();
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;
  // False once the library is closing: the call must do nothing and fail.
  bool open() const { return open_; }
  // Once a text has been shaped, HarfBuzz has registered the handlers that free its static
  // objects at exit; the library's own closing is registered after them, so that it runs
  // first and waits for the calls still inside.
  static void AfterShaping();

 private:
  bool open_;
};

}  // namespace textburn::caption

#endif
