/*
 * Paints captions onto frames by way of an intermediate pixel format, changing only the parts of
 * the frame the paint altered. Open runs once and chooses that format, then makes the conversions
 * and the three working frames. After that each frame goes through Begin, the caller's painting
 * and Finish, in that order. Begin and Finish share the working frames, so one object handles one
 * frame at a time.
 */
#include "host/burn_convert.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "textburn/caption.h"

namespace textburn::host {

namespace {

AVFrame* NewFrame(AVPixelFormat format, int width, int height) {
  AVFrame* frame = av_frame_alloc();
  if (!frame) return nullptr;
  frame->format = format;
  frame->width = width;
  frame->height = height;
  // On failure av_frame_free also sets the pointer to null, so the caller receives null and never
  // a frame without buffers.
  if (av_frame_get_buffer(frame, 0) < 0) av_frame_free(&frame);
  return frame;
}

// Point sampling and exact rounding: the round trip of a sample the caption leaves alone
// comes as near to it as the formats allow (and the comparison in Finish keeps it anyway).
SwsContext* NewConversion(AVPixelFormat from, AVPixelFormat to, int width, int height) {
  return sws_getContext(width, height, from, width, height, to,
                        SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
}

void Convert(SwsContext* context, const AVFrame* from, AVFrame* to) {
  sws_scale(context, from->data, from->linesize, 0, from->height, to->data, to->linesize);
}

}  // namespace

ConvertedPaint::~ConvertedPaint() {
  // FFmpeg's free functions accept null, so an object whose Open stopped halfway can be destroyed
  // as well.
  sws_freeContext(there_);
  sws_freeContext(back_);
  av_frame_free(&painted_);
  av_frame_free(&unpainted_);
  av_frame_free(&returned_);
}

bool ConvertedPaint::Open(AVPixelFormat source, int width, int height, std::string* error) {
  const char* name = av_get_pix_fmt_name(source);
  const std::string named = name ? name : "unknown";
  // The source must work in both directions, since frames are converted from it and back to it.
  if (!sws_isSupportedInput(source) || !sws_isSupportedOutput(source)) {
    *error = "frames of pixel format " + named + " cannot be painted or converted";
    return false;
  }
  std::vector<AVPixelFormat> candidates;
  for (std::size_t i = 0; const textburn_format_info* info = textburn_format_at(i); ++i) {
    if (!info->ffmpeg_name) continue;
    const AVPixelFormat format = av_get_pix_fmt(info->ffmpeg_name);
    if (format != AV_PIX_FMT_NONE && sws_isSupportedInput(format) &&
        sws_isSupportedOutput(format)) {
      candidates.push_back(format);
    }
  }
  // The search reads up to this terminator. With no usable candidate it is the sole entry, and the
  // result is AV_PIX_FMT_NONE, handled below.
  candidates.push_back(AV_PIX_FMT_NONE);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(source);
  const bool alpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
  paintFormat_ = avcodec_find_best_pix_fmt_of_list(candidates.data(), source, alpha, nullptr);
  if (paintFormat_ == AV_PIX_FMT_NONE) {
    *error = "frames of pixel format " + named + " cannot be painted or converted";
    return false;
  }
  source_ = source;
  there_ = NewConversion(source, paintFormat_, width, height);
  back_ = NewConversion(paintFormat_, source, width, height);
  painted_ = NewFrame(paintFormat_, width, height);
  unpainted_ = NewFrame(source, width, height);
  returned_ = NewFrame(source, width, height);
  if (!there_ || !back_ || !painted_ || !unpainted_ || !returned_) {
    *error = "out of memory";
    return false;
  }
  for (int c = 0; desc && c < desc->nb_components; ++c) {
    // Components sharing a plane take the largest step: in yuyv422 luma steps 2 bytes and chroma
    // 4, giving a unit of 4. Bitstream formats count steps in bits, so they are compared byte by
    // byte.
    int& unit = unit_[desc->comp[c].plane];
    unit = std::max(unit, (desc->flags & AV_PIX_FMT_FLAG_BITSTREAM) ? 1 : desc->comp[c].step);
  }
  return true;
}

AVFrame* ConvertedPaint::Begin(const AVFrame* frame) {
  Convert(there_, frame, painted_);
  // The reference must be made before the caller paints, because painting overwrites the only
  // converted copy.
  Convert(back_, painted_, unpainted_);
  return painted_;
}

// Both conversions back use the same context, so they differ only through the paint. If the
// decoder's sample is 100 and both give 99, the frame keeps 100; if the painted one gives 180, the
// frame takes 180.
void ConvertedPaint::Finish(AVFrame* frame) {
  Convert(back_, painted_, returned_);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(source_);
  for (int plane = 0; plane < 4 && frame->data[plane]; ++plane) {
    // Planes 1 and 2 hold subsampled chroma, rounded up: 5 luma rows at a shift of 1 have 3 chroma
    // rows.
    const int rows = plane == 1 || plane == 2 ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h)
                                              : frame->height;
    // Counts picture bytes without the padding, as line sizes may differ between the frames.
    const int bytes = av_image_get_linesize(source_, frame->width, plane);
    const int unit = std::max(unit_[plane], 1);
    for (int row = 0; row < rows; ++row) {
      const std::uint8_t* before =
          unpainted_->data[plane] + std::ptrdiff_t{row} * unpainted_->linesize[plane];
      const std::uint8_t* after =
          returned_->data[plane] + std::ptrdiff_t{row} * returned_->linesize[plane];
      std::uint8_t* out = frame->data[plane] + std::ptrdiff_t{row} * frame->linesize[plane];
      // Whole rows the caption missed are the common case: one compare each.
      if (std::memcmp(before, after, static_cast<std::size_t>(bytes)) == 0) continue;
      for (int at = 0; at + unit <= bytes; at += unit) {
        if (std::memcmp(before + at, after + at, static_cast<std::size_t>(unit)) != 0) {
          // The whole unit is copied even if one byte differs, so a two-byte sample never mixes
          // halves of two values.
          std::memcpy(out + at, after + at, static_cast<std::size_t>(unit));
        }
      }
    }
  }
}

}  // namespace textburn::host
