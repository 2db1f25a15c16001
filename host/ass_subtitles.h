// ASS and SSA subtitle files rendered with libass, with the file's own styles, positions and
// effects: per frame, the list of one-colour coverage images that the compose layer blends.
#ifndef TEXTBURN_HOST_ASS_SUBTITLES_H
#define TEXTBURN_HOST_ASS_SUBTITLES_H

#if defined(TEXTBURN_HOST_CAPTION)

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "textburn/caption.h"

namespace textburn::host {

#if !defined(TEXTBURN_HOST_LIBASS)
// Why an .ass or .ssa file is refused where libass is not built in.
inline constexpr char kAssNeedsLibass[] =
    "ASS and SSA subtitles need libass, which this build of textburn lacks (.srt and .vtt files "
    "work)";
#endif

class AssSubtitles {
 public:
  AssSubtitles();
  ~AssSubtitles();
  AssSubtitles(const AssSubtitles&) = delete;
  AssSubtitles& operator=(const AssSubtitles&) = delete;

  // Reads the file and sets up rendering for frames of width x height.
  bool Load(const std::string& path, std::int32_t width, std::int32_t height, std::string* error);
  // The images shown at `ms`, back to front. The list stays valid until the next call;
  // `changed` false: the same list, of the same images, as the call before.
  const std::vector<textburn_image>& Render(std::int64_t ms, bool* changed);

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::vector<textburn_image> images_;
  bool rendered_ = false;
};

}  // namespace textburn::host

#endif
#endif
