#include "caption/font_config.h"

#include <hb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace textburn::caption {

namespace {

// Trivially destructible, so they stay usable however late a call comes.
std::atomic<int> callsInside{0};
std::atomic<bool> closing{false};
#ifndef _WIN32
std::atomic<FcConfig*> shared{nullptr};
std::once_flag loaded;
#endif
std::once_flag registered;

// Frees the configuration once the calls inside have left. Calls take microseconds to
// milliseconds; one that has not left after two seconds is stuck (its thread stopped, say),
// and the configuration is then left to the process rather than freed under it.
void Close() {
  if (closing.exchange(true)) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (callsInside.load() != 0) {
    if (std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
#ifdef _WIN32
  FreeWindowsFontList();
#else
  if (FcConfig* config = shared.exchange(nullptr)) FcConfigDestroy(config);
#endif
}

// HarfBuzz registers the exit handlers that free its static lists (languages, shapers,
// Unicode functions) when it first uses each. Used here first, they are registered before the
// closing, which so runs before them and waits for the calls inside. Otherwise the first text
// shaped, on whatever thread and by whatever call, registered one after the closing, and an
// exit during that call freed the language list under it.
void RegisterClosing() {
  hb_language_from_string("en", -1);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, "a", 1, 0, 1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(hb_font_get_empty(), buffer, nullptr, 0);
  hb_buffer_destroy(buffer);
  // atexit in a shared library runs when it is unloaded too.
  std::atexit(Close);
}

// At unload or exit, for a process that never called in (nothing registered later).
struct Teardown {
  ~Teardown() { Close(); }
} teardown;

}  // namespace

#ifndef _WIN32
FcConfig* SharedFontConfig() {
  std::call_once(loaded, [] { shared.store(FcInitLoadConfigAndFonts()); });
  return shared.load();
}
#endif

LibraryCall::LibraryCall() : open_(!closing.load()) {
  // Once closing, a call is refused without touching the count: a host thread that keeps
  // calling would otherwise keep it above 0 and hold the closing to its deadline.
  if (!open_) return;
  callsInside.fetch_add(1);
  open_ = !closing.load();
  // A refused call is not waited for.
  if (!open_) {
    callsInside.fetch_sub(1);
    return;
  }
  std::call_once(registered, RegisterClosing);
}

LibraryCall::~LibraryCall() {
  if (open_) callsInside.fetch_sub(1);
}

}  // namespace textburn::caption
