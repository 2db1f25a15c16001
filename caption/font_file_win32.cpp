/*
 * Opens font files through Windows handles and reads them at given offsets. Opening closes any
 * earlier file, then fills the fields once the handle proves to be a disk file with a known size.
 * The identity is filled last and may stay empty, in which case the file's bytes are not shared
 * between faces.
 */
#include <windows.h>

#include <string>

#include "caption/font_file.h"
#include "caption/windows_fonts.h"

namespace textburn::caption {

bool FontFile::Open(const std::string& path, std::string* message) {
  Close();
  const std::wstring wide = WideFromUtf8(path);
  if (wide.empty()) {
    *message = "cannot open font file " + path;
    return false;
  }
  // CreateFileW called this way fails on a directory too; asking first gives that case its own
  // message. A path whose attributes cannot be read goes on to CreateFileW, which reports the
  // failure.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *message = "font file " + path + " is not a regular file";
    return false;
  }
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *message = "cannot open font file " + path;
    return false;
  }
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    *message = "font file " + path + " is not a regular file";
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file, &information)) {
    // Joins two 32-bit halves into one decimal number: high 1 and low 2 give 4294967298.
    const auto word = [](DWORD high, DWORD low) {
      return std::to_string((static_cast<std::uint64_t>(high) << 32) | low);
    };
    identity_ =
        std::to_string(information.dwVolumeSerialNumber) + ":" +
        word(information.nFileIndexHigh, information.nFileIndexLow) + ":" + std::to_string(size_) +
        ":" +
        word(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime);
  }
  return true;
}

std::size_t FontFile::ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    // ReadFile at an offset of its own: no shared file position between threads.
    OVERLAPPED at{};
    const std::uint64_t where = offset + done;
    at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    const std::size_t left = count - done;
    // ReadFile takes a 32-bit count, so larger requests go in pieces of at most 1 GiB; 2.5 GiB
    // takes at least three rounds.
    const DWORD ask = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD got = 0;
    // At the end of the file a read with an offset fails rather than returning 0 bytes; either way
    // the loop ends with what it has.
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer + done, ask, &got, &at) || got == 0)
      break;
    done += got;
  }
  return done;
}

void FontFile::Close() {
  if (handle_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
  size_ = 0;
  identity_.clear();
}

}  // namespace textburn::caption
