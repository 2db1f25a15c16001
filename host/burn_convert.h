// Frames of a pixel format the caption library's format table lacks, painted through the
// table's nearest format: libswscale converts the frame there, the caption is painted, and the
// result is converted back. Only the samples where the painted conversion back differs from
// the unpainted one are taken into the frame, so every sample the caption does not reach stays
// the decoder's, whatever the round trip does to it.
#ifndef TEXTBURN_HOST_BURN_CONVERT_H
#define TEXTBURN_HOST_BURN_CONVERT_H

#include <string>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace textburn::host {

class ConvertedPaint {
 public:
  ConvertedPaint() = default;
  ConvertedPaint(const ConvertedPaint&) = delete;
  ConvertedPaint& operator=(const ConvertedPaint&) = delete;
  ~ConvertedPaint();

  // Picks the format to paint in and makes every buffer and conversion once; false with
  // `error` when no format of the table can be reached and left both ways.
  bool Open(AVPixelFormat source, int width, int height, std::string* error);
  AVPixelFormat paintFormat() const { return paintFormat_; }

  // The frame converted, to be painted; `frame` must stay unchanged until Finish.
  AVFrame* Begin(const AVFrame* frame);
  // Takes the painted samples into `frame` (writable).
  void Finish(AVFrame* frame);

 private:
  AVPixelFormat source_ = AV_PIX_FMT_NONE;
  AVPixelFormat paintFormat_ = AV_PIX_FMT_NONE;
  SwsContext* there_ = nullptr;
  SwsContext* back_ = nullptr;
  AVFrame* painted_ = nullptr;    // the frame in the paint format
  AVFrame* unpainted_ = nullptr;  // its conversion back before painting
  AVFrame* returned_ = nullptr;   // and after
  int unit_[4] = {};              // bytes of one sample (or packed pixel) by plane
};

}  // namespace textburn::host

#endif
