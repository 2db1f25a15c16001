#include "host/banded_blend.h"

#if defined(TEXTBURN_HOST_CAPTION)

#include <algorithm>
#include <system_error>

namespace textburn::host {

namespace {

// Bands start on rows that begin a block of rows in every plane of every format (chroma rows
// of 4:2:0 cover two), so a chroma sample's block never straddles two bands and its weight is
// the one a blend of the whole frame finds.
constexpr std::int32_t kRowAlignment = 16;
// Below about this many image pixels a frame a band, a thread's hand-off costs more than the
// blend it takes over.
constexpr std::int64_t kPixelsPerBand = 48 * 1024;
// Bands per thread, taken in turn by whichever thread is free: on a busy machine a thread that
// is not running holds up only the band it took, and the caller takes those no one has.
constexpr int kBandsPerThread = 4;

}  // namespace

BandedBlend::BandedBlend(int threads) {
  threads = std::max(threads, 1);
  all_.resize(static_cast<std::size_t>(threads == 1 ? 1 : threads * kBandsPerThread));
  for (Band& band : all_) {
    band.handle.reset(textburn_caption_new());
    if (!band.handle) {
      startError_ = "the caption engine could not start";
      return;
    }
  }
  try {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error& failure) {
    startError_ = std::string("a blending thread could not start: ") + failure.what();
  }
}

BandedBlend::~BandedBlend() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool BandedBlend::Ready(std::string* error) const {
  if (startError_.empty()) return true;
  *error = startError_;
  return false;
}

void BandedBlend::Keep(const std::vector<textburn_image>& images) {
  images_ = &images;
  changed_ = true;
}

// Cuts the frame's rows into bands of about equal work (image pixels), as many as the work
// pays for.
void BandedBlend::Cut(std::int32_t height) {
  const auto rows = static_cast<std::size_t>(height);
  rowWork_.assign(rows + 1, 0);
  std::int64_t total = 0;
  for (const textburn_image& image : *images_) {
    const std::int64_t top = std::max<std::int64_t>(image.y, 0);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{image.y} + image.height, height);
    const std::int64_t left = std::max<std::int64_t>(image.x, 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{image.x} + image.width, frame_.width);
    if (top >= bottom || left >= right) continue;
    rowWork_[static_cast<std::size_t>(top)] += right - left;
    rowWork_[static_cast<std::size_t>(bottom)] -= right - left;
    total += (bottom - top) * (right - left);
  }
  const auto count = static_cast<std::int64_t>(
      std::clamp<std::int64_t>(total / kPixelsPerBand, 1, static_cast<std::int64_t>(all_.size())));
  bands_.clear();
  std::int64_t width = 0, done = 0;
  std::int32_t top = 0;
  std::size_t next = 0;
  for (std::int32_t row = 0; row < height && next + 1 < static_cast<std::size_t>(count); ++row) {
    width += rowWork_[static_cast<std::size_t>(row)];
    done += width;
    if (done * count < total * static_cast<std::int64_t>(next + 1)) continue;
    const std::int32_t cut = (row + 1 + kRowAlignment / 2) / kRowAlignment * kRowAlignment;
    if (cut <= top || cut >= height) continue;
    all_[next].top = top;
    all_[next].bottom = cut;
    bands_.push_back(&all_[next++]);
    top = cut;
  }
  all_[next].top = top;
  all_[next].bottom = height;
  bands_.push_back(&all_[next]);
  cutHeight_ = height;
}

bool BandedBlend::RunBand(std::size_t index) {
  Band& band = *bands_[index];
  if (changed_) {
    band.images.clear();
    for (const textburn_image& image : *images_) {
      const std::int64_t first = std::max<std::int64_t>(0, std::int64_t{band.top} - image.y);
      const std::int64_t end =
          std::min<std::int64_t>(image.height, std::int64_t{band.bottom} - image.y);
      if (end <= first || image.width <= 0) continue;
      textburn_image part = image;
      part.coverage = image.coverage + static_cast<std::ptrdiff_t>(first) * image.stride;
      part.height = static_cast<std::int32_t>(end - first);
      part.y = static_cast<std::int32_t>(image.y + first - band.top);
      band.images.push_back(part);
    }
    if (textburn_caption_keep_images(band.handle.get(), band.images.data(), band.images.size()) !=
        TEXTBURN_OK) {
      band.error = textburn_caption_last_error(band.handle.get());
      return false;
    }
  }
  // The band as a frame of its own: its top row first in every plane.
  textburn_frame part = frame_;
  part.height = band.bottom - band.top;
  if (const textburn_format_info* info = textburn_format_get_info(frame_.format)) {
    for (int p = 0; p < info->planes && p < 3; ++p) {
      if (part.plane[p])
        part.plane[p] +=
            static_cast<std::ptrdiff_t>(band.top >> info->row_shift[p]) * part.stride[p];
    }
  }
  // The matrix a whole frame of this height would take (caption.h's rule for AUTO), not a band's.
  if (part.matrix == TEXTBURN_MATRIX_AUTO)
    part.matrix = frame_.height > 576 ? TEXTBURN_MATRIX_BT709 : TEXTBURN_MATRIX_BT601;
  if (textburn_caption_blend_kept_images_planes(band.handle.get(), &part, planes_) == TEXTBURN_OK)
    return true;
  band.error = textburn_caption_last_error(band.handle.get());
  return false;
}

// A band is taken by moving the ticket on from its index, never past the count the same
// ticket holds: a thread that comes late to one blend cannot take a band of the next that it
// did not see counted.
void BandedBlend::TakeBands() {
  std::uint64_t ticket = ticket_.load();
  for (;;) {
    const std::uint64_t count = ticket >> 32, band = ticket & 0xFFFFFFFFu;
    if (band >= count) return;
    if (!ticket_.compare_exchange_weak(ticket, ticket + 1)) continue;
    RunBand(static_cast<std::size_t>(band));
    if (left_.fetch_sub(1) == 1) {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
    ticket = ticket_.load();
  }
}

void BandedBlend::Work() {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    TakeBands();
  }
}

bool BandedBlend::Blend(const textburn_frame& frame, std::uint32_t planes, std::string* error) {
  if (!Ready(error)) return false;
  if (!images_) return true;
  // A frame the library cannot describe is refused by one blend of the whole frame.
  const textburn_format_info* info = textburn_format_get_info(frame.format);
  frame_ = frame;
  planes_ = planes;
  if (changed_ || frame.height != cutHeight_) {
    changed_ = true;
    if (!info || frame.height <= 0) {
      all_[0].top = 0;
      all_[0].bottom = frame.height;
      bands_.assign(1, &all_[0]);
      cutHeight_ = -1;
    } else {
      Cut(frame.height);
    }
  }
  for (Band* band : bands_) band->error.clear();
  left_.store(bands_.size());
  ticket_.store(std::uint64_t{bands_.size()} << 32);
  if (bands_.size() > 1) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++generation_;
    }
    start_.notify_all();
  }
  TakeBands();
  // For bands other threads took and are still blending (one late to the last blend may have
  // taken even the only band of this one).
  if (left_.load() != 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return left_.load() == 0; });
  }
  changed_ = false;
  for (Band* band : bands_) {
    if (!band->error.empty()) {
      *error = band->error;
      // Kept anew at the next blend: a band that failed may hold none.
      changed_ = true;
      return false;
    }
  }
  return true;
}

}  // namespace textburn::host

#endif
