/*
 * Converts paths between UTF-8 and UTF-16 on Windows and opens or removes files through the wide
 * functions there; elsewhere the bytes go to the C library unchanged. Both conversions call the
 * system twice, first to measure, then to fill a string of that size.
 */
#include "host/native_path.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace textburn::host {

#if defined(_WIN32)

std::wstring WidePath(const std::string& utf8) {
  // The explicit length leaves the terminator out of the count: "é.bmp" is 6 bytes in and 5 units
  // out.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), length);
  return wide;
}

std::string Utf8Path(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::wstring wide = WidePath(path);
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  // An empty or invalid UTF-8 path gives null, so callers see an ordinary failed open.
  return wide.empty() ? nullptr : _wfopen(wide.c_str(), wideMode.c_str());
}

void RemoveFile(const std::string& path) { _wremove(WidePath(path).c_str()); }

#else

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

#endif

}  // namespace textburn::host
