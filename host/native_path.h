// Paths come from the command line as UTF-8. On Windows the file functions that take char
// paths read them in the ANSI code page instead, so every path goes through these.
#ifndef TEXTBURN_HOST_NATIVE_PATH_H
#define TEXTBURN_HOST_NATIVE_PATH_H

#include <cstdio>
#include <string>

namespace textburn::host {

#if defined(_WIN32)
// The UTF-16 form the wide Windows functions take; empty for text that is not UTF-8.
std::wstring WidePath(const std::string& utf8);
// UTF-8 from a wide Windows path.
std::string Utf8Path(const std::wstring& wide);
#endif

std::FILE* OpenFile(const std::string& path, const char* mode);
void RemoveFile(const std::string& path);

}  // namespace textburn::host

#endif
