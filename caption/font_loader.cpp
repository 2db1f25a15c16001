#include "caption/font_loader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "caption/font_bytes.h"
#include "caption/font_file.h"

namespace textburn::caption {

namespace {

// A font file read into memory when it is opened, shared with the other faces of the same file
// (font_bytes.h), or a large one read through its descriptor a piece at a time as FreeType asks;
// never mapped: a file cut short or rewritten
// while it is loaded (as `cp` over it does) cannot fault on pages that are gone, and one read
// piece by piece reads short, which FreeType reports as an error.
struct FileStream {
  FT_StreamRec stream{};
  FontFile file;
  FontBytes bytes;  // the whole file, or null
};

// Files up to this size are held whole: glyphs then load without a system call each.
constexpr unsigned long kHeldWhole = 16ul << 20;

unsigned long ReadFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                       unsigned long count) {
  auto* file = static_cast<FileStream*>(stream->descriptor.pointer);
  // A count of 0 asks whether the offset can be reached: 0 for yes.
  if (count == 0) return offset > stream->size ? 1 : 0;
  if (file->bytes) {
    const std::vector<unsigned char>& bytes = *file->bytes;
    if (offset >= bytes.size()) return 0;
    const unsigned long n = std::min<unsigned long>(count, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, n);
    return n;
  }
  return static_cast<unsigned long>(file->file.ReadAt(offset, buffer, count));
}

// FreeType calls it when the face is done with, or when opening the face failed.
void CloseFile(FT_Stream stream) { delete static_cast<FileStream*>(stream->descriptor.pointer); }

}  // namespace

bool OpenFace(FT_Library library, const std::string& path, std::int32_t faceIndex, FtFace* face,
              std::string* message, FontReading reading) {
  if (faceIndex < 0 || faceIndex > 0xFFFF) {
    *message = "face index " + std::to_string(faceIndex) + " is out of range";
    return false;
  }
  auto file = std::make_unique<FileStream>();
  if (!file->file.Open(path, message)) return false;
  if (file->file.size() > 0xFFFFFFFFu) {
    *message = "font file " + path + " is too large";
    return false;
  }
  file->stream.size = static_cast<unsigned long>(file->file.size());
  if (reading == FontReading::kAsSized && file->stream.size <= kHeldWhole) {
    file->bytes = ReadFontBytes(file->file);
    if (!file->bytes) {
      *message = "cannot read font file " + path;
      return false;
    }
    // Nothing more is read through it.
    file->file.Close();
  }
  file->stream.descriptor.pointer = file.get();
  file->stream.read = ReadFile;
  file->stream.close = CloseFile;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &file.release()->stream;
  FT_Face opened = nullptr;
  // From here FreeType owns the stream: it closes it with the face, or at once on failure.
  const FT_Error error = FT_Open_Face(library, &args, faceIndex, &opened);
  face->reset(opened);
  if (error == FT_Err_Invalid_Argument && faceIndex > 0) {
    *message = "font file " + path + " has no face " + std::to_string(faceIndex);
    return false;
  }
  if (error) {
    *message = "font file " + path + " (face " + std::to_string(faceIndex) +
               ") cannot be read: FreeType error " + std::to_string(error);
    return false;
  }
  // Bitmap strikes are scaled to the size asked for only where they are colour glyphs.
  if (!FT_IS_SCALABLE(opened) && !(FT_HAS_COLOR(opened) && FT_HAS_FIXED_SIZES(opened))) {
    face->reset();
    *message = "font file " + path + " has only bitmap strikes; a scalable font is needed";
    return false;
  }
  return true;
}

}  // namespace textburn::caption
