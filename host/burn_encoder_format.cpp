/*
 * Chooses a pixel format the encoder accepts and converts frames to it. EncoderFormat makes the
 * choice; Open then sets up the scaler and a buffer pool, and settles which matrix and range the
 * output carries. Convert uses all of these for each frame, so it needs an Open that returned
 * true.
 */
#include "host/burn_encoder_format.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace textburn::host {

namespace {

bool IsRgb(AVPixelFormat format) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  return desc && (desc->flags & AV_PIX_FMT_FLAG_RGB);
}

// True for formats whose values span the full range by definition, whatever range a frame is
// tagged with.
bool TakesFullRange(AVPixelFormat format) {
  if (IsRgb(format)) return true;
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

}  // namespace

AVPixelFormat EncoderFormat(const AVCodec* codec, AVPixelFormat source) {
  if (!codec->pix_fmts) return source;
  // An exact match returns before the search for the nearest format, so such frames need no
  // conversion.
  for (const AVPixelFormat* known = codec->pix_fmts; *known != AV_PIX_FMT_NONE; ++known) {
    if (*known == source) return source;
  }
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(source);
  const bool alpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
  return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, source, alpha, nullptr);
}

EncoderConversion::~EncoderConversion() {
  sws_freeContext(context_);
  // Uninit only gives up the pool's own hold: its memory is freed once the last outstanding buffer
  // comes back, so frames the encoder still keeps stay valid.
  av_buffer_pool_uninit(&pool_);
}

bool EncoderConversion::Open(AVPixelFormat from, AVPixelFormat to, int width, int height,
                             AVColorSpace matrix, AVColorRange range, int threads,
                             std::string* error) {
  const char* fromName = av_get_pix_fmt_name(from);
  const char* toName = av_get_pix_fmt_name(to);
  if (!sws_isSupportedInput(from) || !sws_isSupportedOutput(to)) {
    *error = std::string("libswscale cannot convert ") + (fromName ? fromName : "unknown") +
             " to " + (toName ? toName : "unknown");
    return false;
  }
  // Allocated and initialised in separate steps because the thread count is an option that must be
  // set before sws_init_context.
  context_ = sws_alloc_context();
  // The alignment of 64 must equal the one in Convert, or the planes would not fit the buffer. A
  // yuv420p frame 1918 wide gets luma lines of 1920 bytes and chroma lines of 960.
  const int bytes = av_image_get_buffer_size(to, width, height, 64);
  pool_ = bytes > 0 ? av_buffer_pool_init(static_cast<std::size_t>(bytes), nullptr) : nullptr;
  if (!context_ || !pool_) {
    *error = "out of memory";
    return false;
  }
  // What ffmpeg's own conversions are made with; libswscale's threads cut the frame in slices.
  av_opt_set_int(context_, "srcw", width, 0);
  av_opt_set_int(context_, "srch", height, 0);
  av_opt_set_int(context_, "src_format", from, 0);
  av_opt_set_int(context_, "dstw", width, 0);
  av_opt_set_int(context_, "dsth", height, 0);
  av_opt_set_int(context_, "dst_format", to, 0);
  av_opt_set_int(context_, "sws_flags", SWS_BICUBIC, 0);
  av_opt_set_int(context_, "threads", threads, 0);
  if (sws_init_context(context_, nullptr, nullptr) < 0) {
    *error = std::string("libswscale cannot convert ") + fromName + " to " + toName;
    return false;
  }
  // libswscale's tables are indexed as AVColorSpace is; a matrix applies only where one side is
  // R'G'B', and between two Y'CbCr formats only the range is converted.
  const bool fullIn = range == AVCOL_RANGE_JPEG || TakesFullRange(from);
  if (IsRgb(to)) {
    matrix_ = AVCOL_SPC_RGB;
    range_ = AVCOL_RANGE_JPEG;
  } else if (IsRgb(from)) {
    // The matrix tag of an R'G'B' source names no Y'CbCr matrix to carry over, so the height
    // decides: 576 rows still take BT.601, 720 take BT.709.
    matrix_ = height > 576 ? AVCOL_SPC_BT709 : AVCOL_SPC_BT470BG;
    range_ = TakesFullRange(to) ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  } else {
    matrix_ = matrix;
    // Full range input stays full even if the target is not a yuvj format, and limited input is
    // expanded when it is.
    range_ = TakesFullRange(to) || fullIn ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  }
  // The input side uses the source's matrix and range, the output side those chosen above.
  // Brightness 0 with contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point,
  // leaves the picture otherwise unchanged.
  sws_setColorspaceDetails(context_, sws_getCoefficients(matrix), fullIn ? 1 : 0,
                           sws_getCoefficients(matrix_), range_ == AVCOL_RANGE_JPEG ? 1 : 0, 0,
                           1 << 16, 1 << 16);
  to_ = to;
  width_ = width;
  height_ = height;
  return true;
}

bool EncoderConversion::Convert(const AVFrame* frame, AVFrame* out, std::string* error) {
  AVBufferRef* buffer = av_buffer_pool_get(pool_);
  if (!buffer) {
    *error = "out of memory";
    return false;
  }
  // From here `out` owns the buffer, and unreferencing it hands the buffer back to the pool; the
  // failure path below relies on that.
  out->buf[0] = buffer;
  out->format = to_;
  out->width = width_;
  out->height = height_;
  // With the buffer and plane pointers in place, sws_scale_frame writes into the pool's memory
  // instead of allocating its own.
  av_image_fill_arrays(out->data, out->linesize, buffer->data, to_, width_, height_, 64);
  // Time and tags only: copying the side data would allocate per frame.
  out->pts = frame->pts;
  out->pict_type = frame->pict_type;
  out->sample_aspect_ratio = frame->sample_aspect_ratio;
  // Taken from Open and not from the frame, since the conversion may have changed the matrix.
  out->colorspace = matrix_;
  out->color_primaries = frame->color_primaries;
  out->color_trc = frame->color_trc;
  out->chroma_location = frame->chroma_location;
  if (sws_scale_frame(context_, out, frame) < 0) {
    av_frame_unref(out);
    *error = "libswscale could not convert a frame for the encoder";
    return false;
  }
  out->color_range = range_;
  return true;
}

}  // namespace textburn::host
