// The fontconfig configuration (on Windows the font list) every caption shares: loaded once per
// process (loading scans the font directories' caches, or the installed fonts' names) and used from
// any thread (fontconfig locks inside). It is freed when the process exits or the library is
// unloaded, so that nothing of it is left behind, but only once no call that may use it is inside
// the library: such calls are counted (LibraryCall), and one that comes after the library has begun
// closing is refused. Otherwise a thread still shaping when `main` returns would find the
// configuration (and HarfBuzz's own static objects, freed by handlers of their own at exit) gone
// under it.
#ifndef TEXTBURN_CAPTION_FONT_CONFIG_H
#define TEXTBURN_CAPTION_FONT_CONFIG_H

#include <mutex>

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
  static bool Registered();
  static std::mutex& FirstShaping();
  static void AfterShaping();

 public:
  LibraryCall();
  ~LibraryCall();
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;
  // False once the library is closing: the call must do nothing and fail.
  bool open() const { return open_; }
  // Once a text has been shaped, HarfBuzz has registered the handlers that free its static
  // objects at exit; the library's own closing is registered after them, so that it runs
  // first and waits for the calls still inside. Until then calls that may shape run one at a
  // time: two threads shaping their first texts at once would have HarfBuzz register a handler
  // after the closing (the first language inserted by the slower one), which then ran first
  // and freed what the other was reading.
  template <typename Call>
  static auto Shaping(bool shapes, Call call) -> decltype(call()) {
    if (Registered()) return call();
    std::lock_guard<std::mutex> hold(FirstShaping());
    if (Registered()) return call();
    auto status = call();
    if (status == 0 && shapes) AfterShaping();
    return status;
  }

 private:
  bool open_;
};

}  // namespace textburn::caption

#endif
