#include "caption/font_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "caption/font_config.h"

namespace textburn::caption {

namespace {

const char* StringOf(const FcPattern* pattern, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch) return nullptr;
  return reinterpret_cast<const char*>(value);
}

// Whether any family of the matched font is the one asked for.
bool HasFamily(const FcPattern* font, const char* wanted) {
  for (int n = 0;; ++n) {
    const char* family = StringOf(font, FC_FAMILY, n);
    if (!family) return false;
    if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family),
                           reinterpret_cast<const FcChar8*>(wanted)) == 0)
      return true;
  }
}

// A font file read into memory of the face's own when it is opened (a large one through its
// descriptor, a piece at a time as FreeType asks), never mapped: a file cut short or rewritten
// while it is loaded (as `cp` over it does) cannot fault on pages that are gone, and one read
// piece by piece reads short, which FreeType reports as an error.
struct FileStream {
  FT_StreamRec stream{};
  int descriptor = -1;
  std::vector<unsigned char> bytes;  // the whole file, or empty
};

// Files up to this size are held whole: glyphs then load without a system call each.
constexpr unsigned long kHeldWhole = 16ul << 20;

bool ReadWhole(int descriptor, std::vector<unsigned char>* bytes) {
  std::size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t got =
        pread(descriptor, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

unsigned long ReadFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                       unsigned long count) {
  auto* file = static_cast<FileStream*>(stream->descriptor.pointer);
  // A count of 0 asks whether the offset can be reached: 0 for yes.
  if (count == 0) return offset > stream->size ? 1 : 0;
  if (!file->bytes.empty()) {
    if (offset >= file->bytes.size()) return 0;
    const unsigned long n = std::min<unsigned long>(count, file->bytes.size() - offset);
    std::memcpy(buffer, file->bytes.data() + offset, n);
    return n;
  }
  unsigned long done = 0;
  while (done < count) {
    const ssize_t got =
        pread(file->descriptor, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<unsigned long>(got);
  }
  return done;
}

// FreeType calls it when the face is done with, or when opening the face failed.
void CloseFile(FT_Stream stream) {
  auto* file = static_cast<FileStream*>(stream->descriptor.pointer);
  if (file->descriptor >= 0) ::close(file->descriptor);
  delete file;
}

}  // namespace

bool ResolveFontPattern(const FontRequest& request, FontSource* source, std::string* message) {
  FcPatternHandle pattern(FcNameParse(reinterpret_cast<const FcChar8*>(request.pattern.c_str())));
  if (!pattern) {
    *message = "font pattern \"" + request.pattern + "\" cannot be parsed";
    return false;
  }
  const char* asked = StringOf(pattern.get(), FC_FAMILY);
  const std::string wanted = asked ? asked : "";
  if (request.bold) {
    FcPatternDel(pattern.get(), FC_WEIGHT);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
  }
  if (request.italic) {
    FcPatternDel(pattern.get(), FC_SLANT);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
  }
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(SharedFontConfig(), pattern.get(), FcMatchPattern)) {
    *message = "fontconfig could not complete the font pattern";
    return false;
  }
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternHandle match(FcFontMatch(SharedFontConfig(), pattern.get(), &result));
  const char* file = match ? StringOf(match.get(), FC_FILE) : nullptr;
  if (!file) {
    *message = "no font matches \"" + request.pattern + "\"";
    return false;
  }
  int index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  source->path = file;
  // Only the face index counts: fontconfig keeps named instances of variable fonts above it.
  source->faceIndex = index & 0xFFFF;
  source->substitute.clear();
  if (!wanted.empty() && !HasFamily(match.get(), wanted.c_str())) {
    const char* family = StringOf(match.get(), FC_FAMILY);
    source->substitute = family ? family : file;
  }
  source->pattern = std::move(pattern);
  return true;
}

bool OpenFace(FT_Library library, const std::string& path, std::int32_t faceIndex, FtFace* face,
              std::string* message) {
  if (faceIndex < 0 || faceIndex > 0xFFFF) {
    *message = "face index " + std::to_string(faceIndex) + " is out of range";
    return false;
  }
  // Not blocking, so that a FIFO given as a font is refused rather than waited on.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat status {};
  if (descriptor < 0 || fstat(descriptor, &status) != 0) {
    if (descriptor >= 0) ::close(descriptor);
    *message = "cannot open font file " + path;
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    *message = "font file " + path + " is not a regular file";
    return false;
  }
  auto file = std::make_unique<FileStream>();
  file->descriptor = descriptor;
  file->stream.size = static_cast<unsigned long>(status.st_size);
  if (file->stream.size <= kHeldWhole) {
    file->bytes.resize(file->stream.size);
    if (!ReadWhole(descriptor, &file->bytes)) {
      ::close(descriptor);
      *message = "cannot read font file " + path;
      return false;
    }
    // Nothing more is read through it.
    ::close(descriptor);
    file->descriptor = -1;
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
  if (!FT_IS_SCALABLE(opened)) {
    face->reset();
    *message = "font file " + path + " has only bitmap strikes; a scalable font is needed";
    return false;
  }
  return true;
}

}  // namespace textburn::caption
