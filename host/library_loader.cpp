/*
 * Finds the shared library, loads it and looks up its createI export, through which Create later
 * makes objects. Load takes an explicit path as given; for an empty one it tries
 * DefaultLibraryPaths in order and stops at the first file that opens. Load has to succeed before
 * Create can return an object. Both report failure through the error string, which must not be
 * null.
 */
#include "host/library_loader.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "host/native_path.h"

// Set by the build: the library's file name, and the path from the installed program's
// folder to the installed library folder.
#ifndef TEXTBURN_LIBRARY_FILE
#define TEXTBURN_LIBRARY_FILE ""
#endif
#ifndef TEXTBURN_RELATIVE_LIBDIR
#define TEXTBURN_RELATIVE_LIBDIR "../lib"
#endif

namespace textburn::host {

namespace {

bool Exists(const std::string& path) {
  if (std::FILE* file = OpenFile(path, "rb")) {
    std::fclose(file);
    return true;
  }
  return false;
}

std::string ProgramDirectory() {
#if defined(_WIN32)
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  // A result equal to the buffer size means the path was cut short, so it is refused like a
  // failure; "." then makes the search relative to the current directory.
  if (length == 0 || length >= MAX_PATH * 4) return ".";
  std::string path = Utf8Path(std::wstring(buffer, length));
#else
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminator and silently truncates, so a completely filled buffer counts as
  // failure and the string is cut to the returned length.
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return ".";
  path.resize(static_cast<std::size_t>(length));
#endif
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The file this program was built with first, then the name a development install links.
std::vector<std::string> LibraryNames() {
#if defined(_WIN32)
  const std::string plain = "textburn.dll";
#else
  const std::string plain = "libtextburn.so";
#endif
  std::vector<std::string> names;
  // The build's name is skipped when empty or equal to the plain one, so no candidate is a bare
  // folder or the same name twice.
  if (std::strlen(TEXTBURN_LIBRARY_FILE) && plain != TEXTBURN_LIBRARY_FILE) {
    names.push_back(TEXTBURN_LIBRARY_FILE);
  }
  names.push_back(plain);
  return names;
}

std::string LastLoadError() {
#if defined(_WIN32)
  return "Windows error " + std::to_string(GetLastError());
#else
  const char* message = dlerror();
  return message ? message : "unknown error";
#endif
}

}  // namespace

std::vector<std::string> DefaultLibraryPaths() {
  const std::string directory = ProgramDirectory();
  std::vector<std::string> paths;
  // Folder order outranks name order: for a program in /opt/t/bin, both names are tried there
  // before /opt/t/bin/../lib.
  for (const std::string& folder :
       {directory, directory + "/" TEXTBURN_RELATIVE_LIBDIR, directory + "/../lib"}) {
    for (const std::string& name : LibraryNames()) {
      paths.push_back(folder + "/" + name);
    }
  }
  return paths;
}

bool LoadedLibrary::Load(const std::string& path, std::string* error) {
  std::string chosen = path;
  if (chosen.empty()) {
    std::string looked;
    for (const std::string& candidate : DefaultLibraryPaths()) {
      if (Exists(candidate)) {
        chosen = candidate;
        break;
      }
      looked += (looked.empty() ? "" : ", ") + candidate;
    }
    if (chosen.empty()) {
      *error = "no textburn library found (looked for " + looked + "); use --library PATH";
      return false;
    }
  }
#if defined(_WIN32)
  HMODULE module = LoadLibraryW(WidePath(chosen).c_str());
  handle_ = module;
#else
  // A name without a slash would make dlopen search the system paths; we mean a file.
  if (chosen.find('/') == std::string::npos) chosen = "./" + chosen;
  // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails the load
  // instead of a later call; RTLD_LOCAL keeps its symbols out of later loads.
  handle_ = dlopen(chosen.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  if (!handle_) {
    *error = chosen + ": cannot load the library: " + LastLoadError();
    return false;
  }
#if defined(_WIN32)
  FARPROC symbol = GetProcAddress(module, "createI");
  // Through the generic function type, so the compiler sees the conversion is meant.
  create_ = reinterpret_cast<CreateIFunction>(reinterpret_cast<void (*)()>(symbol));
#else
  void* symbol = dlsym(handle_, "createI");
  static_assert(sizeof symbol == sizeof create_, "data and function pointers differ in size");
  // Copies the bytes because C++ does not guarantee a cast from an object pointer to a function
  // pointer.
  std::memcpy(&create_, &symbol, sizeof create_);
#endif
  // Stored before the export check, so path() names the file even when createI is missing.
  path_ = chosen;
  if (!create_) {
    *error = chosen + ": the library has no createI export";
    return false;
  }
  return true;
}

OverlayPointer LoadedLibrary::Create(std::string* error) const {
  OverlayPointer overlay(create_ ? create_() : nullptr);
  if (!overlay) *error = path_ + ": createI returned no object";
  return overlay;
}

}  // namespace textburn::host
