#include <windows.h>

#include <string>

#include "caption/line_breaks.h"

namespace textburn::caption {

namespace {

// thbrk.tri beside the module, in the ANSI code page libthai opens it in; empty where that code
// page cannot name it.
std::string DictionaryPath() {
  // The module the engine is in: textburn-caption.dll, the frei0r filter's DLL or a program
  // that links the engine's objects.
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&OpenThaiDictionary), &module)) {
    return {};
  }
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  path.resize(slash == std::wstring::npos ? 0 : slash + 1);
  path += L"thbrk.tri";
  // libthai opens the file with fopen, in the ANSI code page: a folder whose name that code page
  // cannot hold gets no dictionary rather than another file.
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, nullptr, 0,
                                       nullptr, &lossy);
  if (size <= 1 || lossy) return {};
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, narrow.data(), size, nullptr,
                      &lossy);
  narrow.resize(static_cast<std::size_t>(size - 1));
  return lossy ? std::string() : narrow;
}

}  // namespace

ThBrk* OpenThaiDictionary() {
  const std::string path = DictionaryPath();
  return path.empty() ? nullptr : th_brk_new(path.c_str());
}

}  // namespace textburn::caption
