// Kept images (libass's) blended on several threads, each thread in a band of the frame's rows
// of its own: heavy typesetting puts hundreds of overlapping images on a frame, and one thread
// blending them all is what a frame waits for. Every band's handle keeps the parts of the
// images in its rows, so the bytes are those of one blend of the whole list.
#ifndef TEXTBURN_HOST_BANDED_BLEND_H
#define TEXTBURN_HOST_BANDED_BLEND_H

#if defined(TEXTBURN_HOST_CAPTION)

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/caption_engine.h"
#include "textburn/caption.h"

namespace textburn::host {

class BandedBlend {
 public:
  // Blends on up to `threads` threads (at least 1), the calling thread one of them.
  explicit BandedBlend(int threads);
  ~BandedBlend();
  BandedBlend(const BandedBlend&) = delete;
  BandedBlend& operator=(const BandedBlend&) = delete;

  // False when a handle or a thread could not be made.
  bool Ready(std::string* error) const;
  // The images (back to front) to blend into the frames to come; they, and the coverage they
  // point at, must stay as they are until the next call. Bands are cut at the next Blend.
  void Keep(const std::vector<textburn_image>& images);
  // Blends the kept images into `frame`'s planes (textburn_caption_blend_kept_images_planes's
  // bits), as one handle blending the whole list would. Allocates nothing unless the images
  // changed since the last Blend.
  bool Blend(const textburn_frame& frame, std::uint32_t planes, std::string* error);

  // The bands the last Blend used.
  int bands() const { return static_cast<int>(bands_.size()); }

 private:
  struct Band {
    std::int32_t top = 0, bottom = 0;
    CaptionPointer handle;
    std::vector<textburn_image> images;  // the parts in [top, bottom), placed from `top`
    std::string error;
  };
  void Cut(std::int32_t height);
  bool RunBand(std::size_t index);
  // Blends bands not taken yet until none is left.
  void TakeBands();
  void Work();

  std::vector<Band> all_;     // a few per thread, handles made once
  std::vector<Band*> bands_;  // those the last cut gave rows
  std::vector<std::int64_t> rowWork_;
  const std::vector<textburn_image>* images_ = nullptr;
  bool changed_ = false;
  std::int32_t cutHeight_ = -1;
  textburn_frame frame_{};
  std::uint32_t planes_ = 0;

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  std::uint64_t generation_ = 0;
  // The bands of the blend under way, above the next band to take.
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<std::size_t> left_{0};  // bands not blended yet
  bool stop_ = false;
  std::string startError_;
};

}  // namespace textburn::host

#endif
#endif
