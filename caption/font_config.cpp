#include "caption/font_config.h"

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
std::atomic<bool> closingRegistered{false};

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

// At unload or exit, for a process that never shaped a text (nothing registered later).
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

LibraryCall::LibraryCall() {
  callsInside.fetch_add(1);
  open_ = !closing.load();
  // A refused call is not waited for.
  if (!open_) callsInside.fetch_sub(1);
}

LibraryCall::~LibraryCall() {
  if (open_) callsInside.fetch_sub(1);
}

bool LibraryCall::Registered() { return closingRegistered.load(std::memory_order_acquire); }

std::mutex& LibraryCall::FirstShaping() {
  static std::mutex lock;
  return lock;
}

void LibraryCall::AfterShaping() {
  // atexit in a shared library runs when it is unloaded too.
  std::call_once(registered, [] {
    std::atexit(Close);
    closingRegistered.store(true, std::memory_order_release);
  });
}

}  // namespace textburn::caption
