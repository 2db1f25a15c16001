// Frames for an encoder that does not take the decoder's pixel format: converted after the
// paint to the format of the encoder's list that ffmpeg itself would choose (the least loss),
// by libswscale with the bicubic filter ffmpeg's own conversions use, in buffers of a pool
// made once (the encoder may hold a frame past its call).
#ifndef TEXTBURN_HOST_BURN_ENCODER_FORMAT_H
#define TEXTBURN_HOST_BURN_ENCODER_FORMAT_H

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace textburn::host {

// The format `codec` is given frames of `source` in: `source` where the codec takes it or
// names no formats, else the nearest of its list.
AVPixelFormat EncoderFormat(const AVCodec* codec, AVPixelFormat source);

class EncoderConversion {
 public:
  EncoderConversion() = default;
  EncoderConversion(const EncoderConversion&) = delete;
  EncoderConversion& operator=(const EncoderConversion&) = delete;
  ~EncoderConversion();

  // Makes the conversion of width x height frames `from` to `to` on `threads` threads (0: as
  // many as libswscale takes). Y'CbCr is read with the matrix and range the source's tags say;
  // R'G'B' made into Y'CbCr takes BT.709 above 576 rows and BT.601 otherwise, in limited range
  // (full for the yuvj formats); R'G'B' is made in full range.
  bool Open(AVPixelFormat from, AVPixelFormat to, int width, int height, AVColorSpace matrix,
            AVColorRange range, int threads, std::string* error);
  // `frame` converted into `out` (unreferenced), with its time and the converted tags.
  bool Convert(const AVFrame* frame, AVFrame* out, std::string* error);
  // The tags of the converted frames, for the encoder.
  AVColorSpace matrix() const { return matrix_; }
  AVColorRange range() const { return range_; }

 private:
  SwsContext* context_ = nullptr;
  AVBufferPool* pool_ = nullptr;
  AVPixelFormat to_ = AV_PIX_FMT_NONE;
  AVColorSpace matrix_ = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range_ = AVCOL_RANGE_UNSPECIFIED;
  int width_ = 0, height_ = 0;
};

}  // namespace textburn::host

#endif
