#include "host/ass_subtitles.h"

#if defined(TEXTBURN_HOST_LIBASS)

#include <ass/ass.h>

#include <cstdio>
#ifdef _WIN32
#include <vector>

#include "host/file_io.h"
#endif

namespace textburn::host {

namespace {

// libass reports through a callback; only errors are worth a line on standard error, and the
// file's name goes with them.
void QuietMessages(int level, const char* format, va_list args, void*) {
  if (level > 1) return;
  std::fputs("textburn: libass: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

}  // namespace

struct AssSubtitles::State {
  ASS_Library* library = nullptr;
  ASS_Renderer* renderer = nullptr;
  ASS_Track* track = nullptr;
  ~State() {
    // The track and the renderer were made from the library, so they go first. The null tests
    // cover a Load that stopped halfway.
    if (track) ass_free_track(track);
    if (renderer) ass_renderer_done(renderer);
    if (library) ass_library_done(library);
  }
};

AssSubtitles::AssSubtitles() : state_(new State) {}
AssSubtitles::~AssSubtitles() = default;

bool AssSubtitles::Load(const std::string& path, std::int32_t width, std::int32_t height,
                        std::string* error) {
  state_->library = ass_library_init();
  if (!state_->library) {
    *error = "libass could not start";
    return false;
  }
  ass_set_message_cb(state_->library, QuietMessages, nullptr);
  ass_set_extract_fonts(state_->library, 1);
#ifdef _WIN32
  // libass opens a name in the ANSI code page; the file is read here by its UTF-8 name.
  constexpr std::size_t kMaxAssFileBytes = std::size_t{64} << 20;
  std::vector<std::uint8_t> data;
  if (!ReadWholeFile(path, kMaxAssFileBytes, &data, error)) return false;
  state_->track =
      ass_read_memory(state_->library, reinterpret_cast<char*>(data.data()), data.size(), nullptr);
#else
  state_->track = ass_read_file(state_->library, const_cast<char*>(path.c_str()), nullptr);
#endif
  if (!state_->track) {
    *error = path + ": not a readable ASS or SSA file";
    return false;
  }
  if (state_->track->n_events == 0 && state_->track->n_styles == 0) {
    *error = path + ": no styles and no events: not an ASS or SSA file";
    return false;
  }
  state_->renderer = ass_renderer_init(state_->library);
  if (!state_->renderer) {
    *error = "libass could not start its renderer";
    return false;
  }
  ass_set_frame_size(state_->renderer, width, height);
  ass_set_storage_size(state_->renderer, width, height);
  // A style's font is found by family through fontconfig on Linux, DirectWrite on Windows, where
  // "sans-serif" names no family; a family that is missing falls back to what covers the text.
#ifdef _WIN32
  const char* const defaultFamily = "Arial";
#else
  const char* const defaultFamily = "sans-serif";
#endif
  ass_set_fonts(state_->renderer, nullptr, defaultFamily, ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
  images_.reserve(256);
  return true;
}

const std::vector<textburn_image>& AssSubtitles::Render(std::int64_t ms, bool* changed) {
  int change = 0;
  ASS_Image* image = ass_render_frame(state_->renderer, state_->track, ms, &change);
  // The first call has nothing to be the same as.
  *changed = change != 0 || !rendered_;
  rendered_ = true;
  if (!*changed) return images_;
  images_.clear();
  for (; image; image = image->next) {
    if (image->w <= 0 || image->h <= 0) continue;
    // libass's low byte is transparency; ours is opacity.
    const textburn_rgba colour = (image->color & 0xFFFFFF00u) | (0xFFu - (image->color & 0xFFu));
    images_.push_back(
        {image->bitmap, image->w, image->h, image->stride, image->dst_x, image->dst_y, colour});
  }
  return images_;
}

}  // namespace textburn::host

#elif defined(TEXTBURN_HOST_CAPTION)

// Without libass (the Windows build) the options refuse an .ass or .ssa file before a painter
// is made; a caller that comes here anyway gets the same reason.
namespace textburn::host {

struct AssSubtitles::State {};

AssSubtitles::AssSubtitles() = default;
AssSubtitles::~AssSubtitles() = default;

bool AssSubtitles::Load(const std::string& path, std::int32_t, std::int32_t, std::string* error) {
  *error = path + ": " + kAssNeedsLibass;
  return false;
}

const std::vector<textburn_image>& AssSubtitles::Render(std::int64_t, bool* changed) {
  *changed = false;
  return images_;
}

}  // namespace textburn::host

#endif
