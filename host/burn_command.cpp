// textburn burn: decodes a video file's first video stream with libavcodec, paints the captions
// into each decoded frame in its own pixel format, encodes the frames again and copies the
// other streams packet by packet. Reading and decoding, painting, and encoding and writing run
// on three threads joined by bounded queues of frames, so the paint never waits on either end.
// The output is written under a temporary name beside OUT and renamed only when the whole file
// is written, so a failure leaves no half file.
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "host/burn_convert.h"
#include "host/burn_encoder_format.h"
#include "host/burn_queue.h"
#include "host/caption_engine.h"
#include "host/caption_options.h"
#include "host/caption_painters.h"
#include "host/command_line.h"
#include "host/commands.h"
#include "host/file_io.h"
#include "host/progress.h"
#include "host/raw_stream.h"
#include "host/report.h"
#include "textburn/caption.h"

namespace textburn::host {

namespace {

// Frames the painter holds back while the decoder still references them: the decoder lets a
// frame go once the frames that predict from it are decoded, and a frame it has let go is
// painted in place instead of in a copy (a whole frame's bytes, each frame).
// Twelve: copies of 250 frames of x264 veryfast, 100 of x264 medium and 100 of x265 fast fell
// from 241, 89 and 67 to 5 each; six still left 24 of the H.265 frames copied.
constexpr std::size_t kFramesHeld = 12;
// Frames in flight between the threads: enough that a stage's jitter does not stall the others,
// beside those held.
constexpr std::size_t kFramesInFlight = 8 + kFramesHeld;

const char kBurnHelp[] =
    "Usage: textburn burn IN OUT --text TEXT [options] [--caption --text TEXT [options]]...\n"
    "       textburn burn IN OUT --subtitles FILE [options]\n"
    "Decodes IN's first video stream, burns the captions into every frame in the frame's own\n"
    "pixel format, encodes it into OUT and copies IN's audio, subtitle and data streams\n"
    "unchanged (a stream OUT's container cannot hold is left out, with a warning).\n"
    "  --codec NAME       the video encoder (default: the one ffmpeg picks for OUT's extension)\n"
    "  --format NAME      OUT's container, as ffmpeg's -f names it (default: by OUT's extension);\n"
    "                     --format null decodes and paints and writes nothing\n"
    "  --crf N            the encoder's crf option\n"
    "  --preset NAME      the encoder's preset option\n"
    "  --bitrate B        the encoder's bit rate, e.g. 4M or 800k\n"
    "  --threads N        threads of the decoder and of the encoder each, 1 to 64 (default: as\n"
    "                     many as ffmpeg takes)\n"
    "  --encoder-option KEY=VALUE   any other option of the encoder (as ffmpeg's -KEY VALUE);\n"
    "                     may be given more than once\n"
    "  --start-timecode HH:MM:SS:FF   the timecode of the first frame; at 29.97 and 59.94 fps\n"
    "                     ':' before FF means non-drop, ';' drop-frame (default: drop-frame)\n"
    "  --drop-frame       drop-frame timecode (29.97 and 59.94 fps) whatever --start-timecode "
    "says\n"
    "  --white-nits N     where PQ and HLG frames put the caption's white (default 203 cd/m2)\n"
    "  --subtitles FILE   captions from an .srt, .vtt, .ass or .ssa file\n"
    "  --progress         show progress on standard error even when it is not a terminal\n"
    "The frames are timed by IN's frame rate. The text may hold %{frame} (counted from 0),\n"
    "%{timecode}, %{time}, %{pts}, %{pts:hms}, %{localtime:FORMAT} and %{gmtime:FORMAT} as\n"
    "textburn video takes them. Each --caption starts another caption with its own text (or\n"
    "--subtitles), look, place, motion and times; the command's own options may stand\n"
    "anywhere, once.\n";

int Usage(const std::string& message) { return ReportUsage("burn", message); }

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

textburn_matrix MatrixOf(AVColorSpace space) {
  switch (space) {
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return TEXTBURN_MATRIX_BT601;
    case AVCOL_SPC_BT709:
      return TEXTBURN_MATRIX_BT709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return TEXTBURN_MATRIX_BT2020;
    default:
      return TEXTBURN_MATRIX_AUTO;
  }
}

textburn_transfer TransferOf(AVColorTransferCharacteristic transfer) {
  if (transfer == AVCOL_TRC_SMPTE2084) return TEXTBURN_TRANSFER_PQ;
  if (transfer == AVCOL_TRC_ARIB_STD_B67) return TEXTBURN_TRANSFER_HLG;
  return TEXTBURN_TRANSFER_SDR;
}

textburn_primaries PrimariesOf(AVColorPrimaries primaries) {
  if (primaries == AVCOL_PRI_BT2020) return TEXTBURN_PRIMARIES_BT2020;
  if (primaries == AVCOL_PRI_BT709) return TEXTBURN_PRIMARIES_BT709;
  return TEXTBURN_PRIMARIES_AUTO;
}

// ffmpeg's deprecated full-range formats lie as their plain ones do.
AVPixelFormat PlainFormat(AVPixelFormat format, bool* fullRange) {
  *fullRange = true;
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      return AV_PIX_FMT_YUV444P;
    default:
      *fullRange = false;
      return format;
  }
}

// What the demuxer says of IN while it reads the packets (a file cut short, a damaged
// packet), which libav would print in its own words: the first of it is told as one warning
// when the run ends, beside the frames it did burn. Everything else libav says is dropped, so
// that each failure is one line of ours.
class ReaderComplaints {
 public:
  static void Listen(const AVFormatContext* input) {
    std::lock_guard<std::mutex> lock(mutex_);
    input_ = input;
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(Hear);
  }
  static std::string First(int* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    *count = count_;
    return first_;
  }

 private:
  static void Hear(void* from, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_WARNING) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!input_ || from != input_) return;
    if (count_++ > 0) return;
    char line[256];
    int prefix = 0;
    av_log_format_line2(nullptr, level, format, arguments, line, sizeof line, &prefix);
    first_ = line;
    while (!first_.empty() && (first_.back() == '\n' || first_.back() == ' ')) first_.pop_back();
  }

  static inline std::mutex mutex_;
  static inline const AVFormatContext* input_ = nullptr;
  static inline std::string first_;
  static inline int count_ = 0;
};

// An option handed to the encoder, with the option of ours that set it, for a message.
struct EncoderOption {
  std::string option;  // "--crf", "--encoder-option"
  std::string key, value;
};

struct BurnRequest {
  std::string in, out;
  std::string codec, format;
  std::vector<EncoderOption> encoderOptions;
  int codecThreads = 0;  // 0: as many as ffmpeg takes
  std::string startTimecode;
  bool dropFrame = false;
  bool progress = false;
  float whiteNits = 0;
  std::vector<CaptionRequest> captions;
};

// Everything libav hands out, freed in one place whichever way the run ends; the temporary
// file is removed unless the run reached its rename.
struct BurnSession {
  AVFormatContext* input = nullptr;
  AVFormatContext* output = nullptr;
  AVCodecContext* decoder = nullptr;
  AVCodecContext* encoder = nullptr;
  AVPacket* packet = av_packet_alloc();   // the reader's
  AVPacket* encoded = av_packet_alloc();  // the encoder's
  AVFrame* converted = av_frame_alloc();  // a painted frame in the encoder's format
  std::vector<AVFrame*> frames;           // the frames in flight, made once
  AVBufferPool* copies = nullptr;         // buffers for frames the decoder still references
  PendingFile pending;

  BurnSession() {
    for (std::size_t i = 0; i < kFramesInFlight; ++i) frames.push_back(av_frame_alloc());
  }
  BurnSession(const BurnSession&) = delete;
  BurnSession& operator=(const BurnSession&) = delete;
  ~BurnSession() {
    for (AVFrame*& frame : frames) av_frame_free(&frame);
    av_frame_free(&converted);
    av_buffer_pool_uninit(&copies);
    av_packet_free(&encoded);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    avcodec_free_context(&decoder);
    if (output) {
      if (output->pb) avio_closep(&output->pb);
      avformat_free_context(output);
    }
    avformat_close_input(&input);
  }
  bool Made() const {
    for (const AVFrame* frame : frames) {
      if (!frame) return false;
    }
    return packet && encoded && converted;
  }
};

// The first failure of any thread; it ends the others.
class RunError {
 public:
  void Set(const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (message_.empty()) message_ = message;
  }
  std::string Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    return message_;
  }

 private:
  std::mutex mutex_;
  std::string message_;
};

class Burner {
 public:
  Burner(const BurnRequest& request, BurnSession& session)
      : request_(request),
        s_(session),
        free_(kFramesInFlight),
        decoded_(kFramesInFlight),
        painted_(kFramesInFlight) {}

  bool Run(std::string* error) {
    if (!OpenInput(error) || !OpenOutput(error) || !MakePainter(error)) return false;
    for (AVFrame* frame : s_.frames) free_.Push(frame);
    ReaderComplaints::Listen(s_.input);
    progress_.shown = request_.progress || IsTerminal(stderr);
    std::thread reader([this] { ReadAndDecode(); });
    std::thread writer([this] { EncodeAndWrite(); });
    PaintFrames();
    reader.join();
    writer.join();
    if (progress_.shown) {
      progress_.Update(frames_, true);
      std::fputc('\n', stderr);
    }
    *error = failure_.Get();
    return error->empty() && Close(error);
  }

  std::int64_t frames() const { return frames_; }
  std::int64_t painted() const { return painted_count_; }
  double seconds() const { return progress_.Seconds(); }

 private:
  bool Fail(const std::string& message, std::string* error) {
    *error = message;
    return false;
  }

  bool OpenInput(std::string* error) {
    const std::string& in = request_.in;
    int status = avformat_open_input(&s_.input, in.c_str(), nullptr, nullptr);
    if (status < 0) return Fail(in + ": " + AvError(status), error);
    status = avformat_find_stream_info(s_.input, nullptr);
    if (status < 0) return Fail(in + ": " + AvError(status), error);
    const AVCodec* codec = nullptr;
    video_ = av_find_best_stream(s_.input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (video_ < 0 || !codec) return Fail(in + ": no video stream that can be decoded", error);
    const AVStream* stream = s_.input->streams[video_];
    s_.decoder = avcodec_alloc_context3(codec);
    if (!s_.decoder) return Fail("out of memory", error);
    status = avcodec_parameters_to_context(s_.decoder, stream->codecpar);
    // As many threads as ffmpeg itself would take unless told (the context's default is one).
    s_.decoder->thread_count = request_.codecThreads;
    if (status >= 0) status = avcodec_open2(s_.decoder, codec, nullptr);
    if (status < 0) return Fail(in + ": the video decoder: " + AvError(status), error);
    return true;
  }

  const AVCodec* ChooseEncoder(const AVOutputFormat* format, std::string* error) {
    if (!request_.codec.empty()) {
      const AVCodec* codec = avcodec_find_encoder_by_name(request_.codec.c_str());
      if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) {
        Fail("--codec: no video encoder named '" + request_.codec + "'", error);
        return nullptr;
      }
      return codec;
    }
    const AVCodecID id =
        av_guess_codec(format, nullptr, request_.out.c_str(), nullptr, AVMEDIA_TYPE_VIDEO);
    const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
    if (!codec) Fail(request_.out + ": no video encoder for this container; give --codec", error);
    return codec;
  }

  // Frames go to the encoder in the decoder's format, or where it does not take that, converted
  // to the nearest it takes, as ffmpeg converts them, said once.
  bool ChooseEncoderFormat(const AVCodec* codec, std::string* error) {
    AVCodecContext* encoder = s_.encoder;
    const AVCodecContext* decoder = s_.decoder;
    const AVPixelFormat decoded = decodedFormat_ = decoder->pix_fmt;
    encoder->pix_fmt = EncoderFormat(codec, decoded);
    if (encoder->pix_fmt == decoded) return true;
    const char* from = av_get_pix_fmt_name(decoded);
    const char* to = av_get_pix_fmt_name(encoder->pix_fmt);
    const std::string named = from ? from : "unknown";
    if (!to) {
      return Fail(request_.in + ": frames of pixel format " + named + ", which the encoder " +
                      codec->name + " does not take, and no format it takes can be reached",
                  error);
    }
    std::string why;
    if (!toEncoder_.emplace().Open(decoded, encoder->pix_fmt, decoder->width, decoder->height,
                                   decoder->colorspace, decoder->color_range, request_.codecThreads,
                                   &why)) {
      return Fail(request_.in + ": " + why + " for the encoder " + codec->name, error);
    }
    encoder->colorspace = toEncoder_->matrix();
    encoder->color_range = toEncoder_->range();
    ReportWarnings({request_.in + ": frames of pixel format " + named + " are converted to " + to +
                    " by libswscale after the paint: the encoder " + codec->name +
                    " does not take " + named});
    return true;
  }

  // Each option on the encoder's context before it opens, so that a refusal names the option.
  bool SetEncoderOptions(const AVCodec* codec, std::string* error) {
    for (const EncoderOption& option : request_.encoderOptions) {
      const int status =
          av_opt_set(s_.encoder, option.key.c_str(), option.value.c_str(), AV_OPT_SEARCH_CHILDREN);
      if (status == AVERROR_OPTION_NOT_FOUND) {
        return Fail(option.option + ": the encoder " + codec->name + " has no option " + option.key,
                    error);
      }
      if (status < 0) {
        return Fail(option.option + ": the encoder " + codec->name + " takes no " + option.key +
                        " '" + option.value + "': " + AvError(status),
                    error);
      }
    }
    return true;
  }

  bool OpenOutput(std::string* error) {
    const std::string& out = request_.out;
    const AVOutputFormat* format =
        av_guess_format(request_.format.empty() ? nullptr : request_.format.c_str(),
                        request_.format.empty() ? out.c_str() : nullptr, nullptr);
    if (!format) {
      return Fail(request_.format.empty()
                      ? out + ": no container is known for this extension"
                      : "--format: no container named '" + request_.format + "'",
                  error);
    }
    const AVCodec* codec = ChooseEncoder(format, error);
    if (!codec) return false;
    writesFile_ = !(format->flags & AVFMT_NOFILE);
    if (writesFile_ && !s_.pending.Create(out, error)) return false;
    const std::string& target = writesFile_ ? s_.pending.name() : out;
    int status = avformat_alloc_output_context2(&s_.output, format, nullptr, target.c_str());
    if (status < 0) return Fail(out + ": " + AvError(status), error);

    AVStream* in = s_.input->streams[video_];
    AVCodecContext* encoder = s_.encoder = avcodec_alloc_context3(codec);
    if (!encoder) return Fail("out of memory", error);
    const AVCodecContext* decoder = s_.decoder;
    encoder->width = decoder->width;
    encoder->height = decoder->height;
    encoder->pix_fmt = decoder->pix_fmt;
    // The container's aspect ratio where the codec's is not given, as ffmpeg itself takes it.
    encoder->sample_aspect_ratio = av_guess_sample_aspect_ratio(s_.input, in, nullptr);
    encoder->color_range = decoder->color_range;
    encoder->colorspace = decoder->colorspace;
    encoder->color_primaries = decoder->color_primaries;
    encoder->color_trc = decoder->color_trc;
    encoder->chroma_sample_location = decoder->chroma_sample_location;
    encoder->framerate = av_guess_frame_rate(s_.input, in, nullptr);
    // A tick per frame where the rate is known, as ffmpeg gives it: encoders whose rate control
    // counts ticks (mpeg4, for one) would take the container's milliseconds for frames.
    const AVRational rate = encoder->framerate;
    encoder->time_base = rate.num > 0 && rate.den > 0 ? av_inv_q(rate) : in->time_base;
    inputTimeBase_ = in->time_base;
    encoder->thread_count = request_.codecThreads;
    if (format->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!ChooseEncoderFormat(codec, error)) return false;
    if (!SetEncoderOptions(codec, error)) return false;
    status = avcodec_open2(encoder, codec, nullptr);
    if (status < 0) {
      return Fail(std::string("the encoder ") + codec->name + " (" +
                      av_get_pix_fmt_name(encoder->pix_fmt) + "): " + AvError(status),
                  error);
    }
    videoOut_ = avformat_new_stream(s_.output, nullptr);
    if (!videoOut_) return Fail("out of memory", error);
    status = avcodec_parameters_from_context(videoOut_->codecpar, encoder);
    if (status < 0) return Fail(out + ": " + AvError(status), error);
    videoOut_->time_base = encoder->time_base;
    videoOut_->sample_aspect_ratio = encoder->sample_aspect_ratio;
    if (!CopyStreams(format, error)) return false;
    if (writesFile_) {
      status = avio_open(&s_.output->pb, target.c_str(), AVIO_FLAG_WRITE);
      if (status < 0) return Fail(out + ": " + AvError(status), error);
    }
    status = avformat_write_header(s_.output, nullptr);
    if (status == AVERROR_EXPERIMENTAL) {
      return Fail(out + ": " + format->name +
                      " holds one of the streams copied only as an experimental feature; "
                      "choose another container",
                  error);
    }
    if (status < 0) return Fail(out + ": " + AvError(status), error);
    return true;
  }

  // Audio, subtitle, data and attachment streams go over as they are. Audio OUT cannot hold
  // ends the run (a file without its sound is not what was asked); other streams are left out
  // with a line saying why.
  bool CopyStreams(const AVOutputFormat* format, std::string* error) {
    copied_.assign(s_.input->nb_streams, -1);
    for (unsigned i = 0; i < s_.input->nb_streams; ++i) {
      const AVStream* source = s_.input->streams[i];
      const AVMediaType type = source->codecpar->codec_type;
      if (static_cast<int>(i) == video_) continue;
      const char* kind = av_get_media_type_string(type);
      const char* codec = avcodec_get_name(source->codecpar->codec_id);
      const std::string named =
          "stream " + std::to_string(i) + " (" + (kind ? kind : "unknown") + ", " + codec + ")";
      if (type == AVMEDIA_TYPE_VIDEO) {
        ReportWarnings({request_.in + ": " + named + " left out: only the first video stream " +
                        "is burnt and kept"});
        continue;
      }
      // The null container takes nothing but the frames.
      if (!writesFile_) continue;
      if (avformat_query_codec(format, source->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
        const std::string why = named + ": " + format->name + " cannot hold it";
        if (type == AVMEDIA_TYPE_AUDIO) return Fail(request_.in + ": " + why, error);
        ReportWarnings({request_.in + ": " + why + "; left out"});
        continue;
      }
      AVStream* copy = avformat_new_stream(s_.output, nullptr);
      if (!copy) return Fail("out of memory", error);
      int status = avcodec_parameters_copy(copy->codecpar, source->codecpar);
      if (status < 0) return Fail(request_.out + ": " + AvError(status), error);
      copy->codecpar->codec_tag = 0;
      copy->time_base = source->time_base;
      copy->disposition = source->disposition;
      av_dict_copy(&copy->metadata, source->metadata, 0);
      copied_[i] = copy->index;
    }
    return true;
  }

  bool MakePainter(std::string* error) {
    const AVCodecContext* decoder = s_.decoder;
    const AVRational rate = s_.encoder->framerate;
    CaptionStream stream{decoder->width, decoder->height,
                         rate.num > 0 && rate.den > 0 ? FrameRate{rate.num, rate.den} : FrameRate{},
                         request_.startTimecode, request_.dropFrame};
    if (!clock_.times) return Fail("out of memory", error);
    if (const std::optional<std::string> refused = SetClock(request_.captions, stream, &clock_)) {
      // IN's rate is the only one burn has.
      std::string why = *refused;
      const std::string hint = ": give --rate";
      if (why.size() > hint.size() &&
          why.compare(why.size() - hint.size(), hint.size(), hint) == 0) {
        why.replace(why.size() - hint.size(), hint.size(), ", which IN does not give");
      }
      return Fail(request_.in + ": " + why, error);
    }
    textburn_frame_init(&target_);
    target_.width = decoder->width;
    target_.height = decoder->height;
    target_.white_nits = request_.whiteNits;
    painter_ = MakeCaptionPainter(request_.captions, stream, clock_, target_, error);
    return painter_ != nullptr;
  }

  // The reader's and the writer's stages share the muxer.
  bool Write(AVPacket* packet, std::string* error) {
    std::lock_guard<std::mutex> lock(muxer_);
    const int status = av_interleaved_write_frame(s_.output, packet);
    if (status < 0) return Fail(request_.out + ": " + AvError(status), error);
    return true;
  }

  void Abort(const std::string& message) {
    failure_.Set(message);
    free_.Abort();
    decoded_.Abort();
    painted_.Abort();
  }

  // The reader's thread: packets of IN; the video's decoded into frames for the painter, the
  // copied streams' written as they come.
  void ReadAndDecode() {
    std::string error;
    AVFrame* frame = nullptr;
    int status = 0;
    bool ok = free_.Pop(&frame);
    while (ok && (status = av_read_frame(s_.input, s_.packet)) >= 0) {
      ok = Route(&frame, &error);
      av_packet_unref(s_.packet);
    }
    if (ok && status != AVERROR_EOF) {
      error = request_.in + ": " + AvError(status);
      ok = false;
    }
    if (ok) ok = Decode(nullptr, &frame, &error);
    if (!ok) {
      // An empty message: another stage ended the run and said why.
      if (!error.empty()) Abort(error);
      return;
    }
    decoded_.Finish();
  }

  bool Route(AVFrame** frame, std::string* error) {
    AVPacket* packet = s_.packet;
    if (packet->stream_index == video_) return Decode(packet, frame, error);
    const int to = copied_[static_cast<std::size_t>(packet->stream_index)];
    if (to < 0) return true;
    av_packet_rescale_ts(packet, s_.input->streams[packet->stream_index]->time_base,
                         s_.output->streams[to]->time_base);
    packet->stream_index = to;
    packet->pos = -1;
    return Write(packet, error);
  }

  bool Decode(const AVPacket* packet, AVFrame** frame, std::string* error) {
    int status = avcodec_send_packet(s_.decoder, packet);
    if (status < 0 && status != AVERROR_EOF) {
      return Fail(request_.in + ": frame " + std::to_string(decodedCount_) + ": " + AvError(status),
                  error);
    }
    while ((status = avcodec_receive_frame(s_.decoder, *frame)) >= 0) {
      ++decodedCount_;
      if (!decoded_.Push(*frame) || !free_.Pop(frame)) return false;
    }
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
      return Fail(request_.in + ": frame " + std::to_string(decodedCount_) + ": " + AvError(status),
                  error);
    }
    return true;
  }

  // The painter's thread (the caller's).
  void PaintFrames() {
    std::string error;
    AVFrame* frame = nullptr;
    while (decoded_.Pop(&frame)) {
      held_[(heldFirst_ + heldCount_++) % kFramesHeld] = frame;
      if (!PaintHeld(false, &error)) return;
    }
    if (!failure_.Get().empty() || !PaintHeld(true, &error)) return;
    painted_.Finish();
  }

  // Paints and passes on the frames held, oldest first, as long as the oldest is the decoder's
  // no longer, or the hold is full, or `all`. False when the run ends.
  bool PaintHeld(bool all, std::string* error) {
    while (heldCount_ > 0) {
      AVFrame* oldest = held_[heldFirst_];
      if (!all && heldCount_ < kFramesHeld && !av_frame_is_writable(oldest)) return true;
      heldFirst_ = (heldFirst_ + 1) % kFramesHeld;
      --heldCount_;
      if (!PaintFrame(oldest, error)) {
        av_frame_unref(oldest);
        Abort(*error);
        return false;
      }
      ++frames_;
      progress_.Update(frames_, false);
      if (!painted_.Push(oldest)) return false;
    }
    return true;
  }

  // A frame the decoder still holds as a reference is painted in a copy of its own, in
  // buffers of a pool made for it once.
  bool MakeWritable(AVFrame* frame, std::string* error) {
    if (av_frame_is_writable(frame)) return true;
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame->format);
    if (!s_.copies) {
      const int bytes = av_image_get_buffer_size(format, frame->width, frame->height, 64);
      s_.copies =
          bytes > 0 ? av_buffer_pool_init(static_cast<std::size_t>(bytes), nullptr) : nullptr;
    }
    AVBufferRef* buffer = s_.copies ? av_buffer_pool_get(s_.copies) : nullptr;
    if (!buffer) return Fail("out of memory", error);
    std::uint8_t* data[4];
    int linesize[4];
    av_image_fill_arrays(data, linesize, buffer->data, format, frame->width, frame->height, 64);
    av_image_copy(data, linesize, const_cast<const std::uint8_t**>(frame->data), frame->linesize,
                  format, frame->width, frame->height);
    for (AVBufferRef*& held : frame->buf) av_buffer_unref(&held);
    frame->buf[0] = buffer;
    for (int i = 0; i < 4; ++i) {
      frame->data[i] = data[i];
      frame->linesize[i] = linesize[i];
    }
    return true;
  }

  // The frame format to paint in, found on the first frame: the table's, one of ffmpeg's
  // full-range aliases of it, or the nearest the table has through libswscale.
  bool ChooseTarget(const AVFrame* frame, std::string* error) {
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame->format);
    const AVPixelFormat plain = PlainFormat(format, &aliasFullRange_);
    const char* name = av_get_pix_fmt_name(plain);
    info_ = textburn_format_find_ffmpeg(name ? name : "");
    if (info_) return true;
    convert_.emplace();
    if (!convert_->Open(format, frame->width, frame->height, error)) {
      *error = request_.in + ": " + *error;
      return false;
    }
    const char* paint = av_get_pix_fmt_name(convert_->paintFormat());
    info_ = textburn_format_find_ffmpeg(paint);
    ReportWarnings({request_.in + ": frames of pixel format " + (name ? name : "unknown") +
                    " are painted as " + paint + ", converted there and back by libswscale"});
    return true;
  }

  bool PaintFrame(AVFrame* frame, std::string* error) {
    if (frame->width != s_.encoder->width || frame->height != s_.encoder->height ||
        frame->format != decodedFormat_) {
      return Fail(request_.in + ": frame " + std::to_string(frames_) +
                      " changes the frame size or pixel format",
                  error);
    }
    if (!info_ && !ChooseTarget(frame, error)) return false;
    Band band;
    if (!painter_->Prepare(frames_, &band, error)) return false;
    frame->pts = EncoderTime(frame->best_effort_timestamp);
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    if (band.empty()) return true;
    ++painted_count_;
    const AVFrame* painted = frame;
    if (convert_) {
      painted = convert_->Begin(frame);
    } else if (!MakeWritable(frame, error)) {
      return false;
    }
    target_.format = info_->format;
    for (int i = 0; i < 3; ++i) {
      target_.plane[i] = i < info_->planes ? painted->data[i] : nullptr;
      target_.stride[i] = i < info_->planes ? painted->linesize[i] : 0;
    }
    target_.matrix = MatrixOf(frame->colorspace);
    target_.range = frame->color_range == AVCOL_RANGE_JPEG || aliasFullRange_
                        ? TEXTBURN_RANGE_FULL
                        : TEXTBURN_RANGE_LIMITED;
    target_.transfer = TransferOf(frame->color_trc);
    target_.primaries = PrimariesOf(frame->color_primaries);
    // Every plane at once: a decoded frame is whole in memory.
    if (!painter_->Paint(kEveryPlane, error)) {
      *error = "frame " + std::to_string(frames_) + ": " + *error;
      return false;
    }
    if (convert_) {
      if (!MakeWritable(frame, error)) return false;
      convert_->Finish(frame);
    }
    return true;
  }

  // A decoded frame's time in the encoder's ticks; frames that would share a tick (a stream
  // of uneven rate) are put one tick apart, so that none is lost.
  std::int64_t EncoderTime(std::int64_t time) {
    std::int64_t ticks = time == AV_NOPTS_VALUE
                             ? (lastTicks_ == AV_NOPTS_VALUE ? 0 : lastTicks_ + 1)
                             : av_rescale_q(time, inputTimeBase_, s_.encoder->time_base);
    if (lastTicks_ != AV_NOPTS_VALUE && ticks <= lastTicks_) ticks = lastTicks_ + 1;
    return lastTicks_ = ticks;
  }

  // The writer's thread: painted frames encoded and written; each frame goes back to the
  // reader once the encoder has it.
  void EncodeAndWrite() {
    std::string error;
    AVFrame* frame = nullptr;
    while (painted_.Pop(&frame)) {
      bool ok = true;
      if (toEncoder_) {
        ok = toEncoder_->Convert(frame, s_.converted, &error) && Encode(s_.converted, &error);
        av_frame_unref(s_.converted);
      } else {
        ok = Encode(frame, &error);
      }
      av_frame_unref(frame);
      if (!ok) return Abort(error);
      if (!free_.Push(frame)) return;
    }
    if (!failure_.Get().empty()) return;
    if (!Encode(nullptr, &error)) Abort(error);
  }

  bool Encode(const AVFrame* frame, std::string* error) {
    int status = avcodec_send_frame(s_.encoder, frame);
    if (status < 0 && status != AVERROR_EOF) {
      return Fail("the encoder: " + AvError(status), error);
    }
    while ((status = avcodec_receive_packet(s_.encoder, s_.encoded)) >= 0) {
      av_packet_rescale_ts(s_.encoded, s_.encoder->time_base, videoOut_->time_base);
      s_.encoded->stream_index = videoOut_->index;
      if (!Write(s_.encoded, error)) return false;
    }
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
      return Fail("the encoder: " + AvError(status), error);
    }
    return true;
  }

  bool Close(std::string* error) {
    int status = av_write_trailer(s_.output);
    if (status < 0) return Fail(request_.out + ": " + AvError(status), error);
    if (s_.output->pb) {
      status = avio_closep(&s_.output->pb);
      if (status < 0) return Fail(request_.out + ": " + AvError(status), error);
    }
    return !writesFile_ || s_.pending.Keep(error);
  }

  const BurnRequest& request_;
  BurnSession& s_;
  int video_ = -1;                                 // the video stream's index in IN
  AVPixelFormat decodedFormat_ = AV_PIX_FMT_NONE;  // its frames' format, which every frame keeps
  AVStream* videoOut_ = nullptr;                   // and its stream in OUT
  std::vector<int> copied_;                        // each stream's index in OUT; -1: not copied
  bool writesFile_ = true;
  std::mutex muxer_;
  RunError failure_;
  BoundedQueue<AVFrame*> free_, decoded_, painted_;
  std::int64_t decodedCount_ = 0;  // the reader's
  // The painter's.
  StreamClock clock_;
  textburn_frame target_{};
  std::unique_ptr<FramePainter> painter_;
  const textburn_format_info* info_ = nullptr;
  bool aliasFullRange_ = false;
  std::optional<ConvertedPaint> convert_;
  std::optional<EncoderConversion> toEncoder_;  // the writer's
  AVRational inputTimeBase_{1, 1};
  std::int64_t lastTicks_ = AV_NOPTS_VALUE;
  std::int64_t frames_ = 0;
  std::int64_t painted_count_ = 0;
  std::array<AVFrame*, kFramesHeld> held_{};  // decoded frames not painted yet, oldest first
  std::size_t heldFirst_ = 0, heldCount_ = 0;
  Progress progress_{false};
};

// Options of the run rather than of one caption.
bool IsRunOption(const std::string& name) {
  for (const char* run : {"help", "codec", "format", "crf", "preset", "bitrate", "encoder-option",
                          "threads", "start-timecode", "drop-frame", "white-nits", "progress"}) {
    if (name == run) return true;
  }
  return false;
}

// Reads the options into `request`. Returns the exit status when the command ends here (its
// help, or a usage error), nothing when it goes on.
std::optional<int> ReadBurnOptions(const std::vector<std::string>& arguments,
                                   BurnRequest* request) {
  std::vector<OptionKind> kinds = {{"help", false},          {"codec", true},
                                   {"format", true},         {"crf", true},
                                   {"preset", true},         {"bitrate", true},
                                   {"encoder-option", true}, {"threads", true},
                                   {"start-timecode", true}, {"drop-frame", false},
                                   {"white-nits", true},     {"progress", false},
                                   {"subtitles", true}};
  AddCaptionOptionKinds(&kinds);
  AddMotionOptionKinds(&kinds);
  const std::vector<std::vector<std::string>> groups = SplitCaptionGroups(arguments, kinds);
  std::vector<ParsedArguments> captions(groups.size());
  std::string error;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!ParseArguments(groups[i], kinds, &captions[i], &error)) {
      return Usage(groups.size() > 1 ? "caption " + std::to_string(i + 1) + ": " + error : error);
    }
    operands.insert(operands.end(), captions[i].operands.begin(), captions[i].operands.end());
  }
  // The run's own options may stand with any caption, once (--encoder-option as often as
  // wanted, in one group or several).
  ParsedArguments parsed = captions[0];
  for (std::size_t i = 1; i < captions.size(); ++i) {
    for (const OptionKind& kind : kinds) {
      const std::string name = kind.name;
      if (!IsRunOption(name) || !captions[i].Has(name)) continue;
      std::vector<std::string>& values = parsed.values[name];
      if (!values.empty() && name != "encoder-option") {
        return Usage("--" + name + " is given twice: give it once");
      }
      values.insert(values.end(), captions[i].values[name].begin(), captions[i].values[name].end());
    }
  }
  if (parsed.Has("help")) {
    std::fputs(kBurnHelp, stdout);
    std::fputs(kCaptionOptionsHelp, stdout);
    std::fputs(kMotionOptionsHelp, stdout);
    return kExitSuccess;
  }
  for (const char* const* name = kPluginOnlyOptions; *name; ++name) {
    if (parsed.Has(*name)) return Usage(std::string("--") + *name + " is not a caption option");
  }
  if (operands.size() != 2) return Usage("expected IN and OUT");
  request->in = operands[0];
  request->out = operands[1];
  if (parsed.Has("codec")) request->codec = parsed.Value("codec");
  if (parsed.Has("format")) request->format = parsed.Value("format");
  for (const auto& [name, key] : {std::pair<const char*, const char*>{"crf", "crf"},
                                  {"preset", "preset"},
                                  {"bitrate", "b"}}) {
    if (parsed.Has(name)) {
      request->encoderOptions.push_back({std::string("--") + name, key, parsed.Value(name)});
    }
  }
  if (parsed.Has("encoder-option")) {
    for (const std::string& given : parsed.values.at("encoder-option")) {
      const std::size_t equals = given.find('=');
      if (equals == std::string::npos || equals == 0) {
        return Usage("--encoder-option: expected KEY=VALUE, got '" + given + "'");
      }
      request->encoderOptions.push_back(
          {"--encoder-option", given.substr(0, equals), given.substr(equals + 1)});
    }
  }
  if (parsed.Has("threads")) {
    std::int64_t threads = 0;
    if (!ParseInteger(parsed.Value("threads"), 1, 64, &threads)) {
      return Usage("--threads: expected 1 to 64, got '" + parsed.Value("threads") + "'");
    }
    request->codecThreads = static_cast<int>(threads);
  }
  if (parsed.Has("start-timecode")) request->startTimecode = parsed.Value("start-timecode");
  request->dropFrame = parsed.Has("drop-frame");
  request->progress = parsed.Has("progress");
  if (parsed.Has("white-nits")) {
    const std::string& text = parsed.Value("white-nits");
    char* end = nullptr;
    const double nits = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(nits >= 1 && nits <= 10000)) {
      return Usage("--white-nits: expected cd/m2 from 1 to 10000, got '" + text + "'");
    }
    request->whiteNits = static_cast<float>(nits);
  }
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const std::string prefix =
        captions.size() > 1 ? "caption " + std::to_string(i + 1) + ": " : std::string();
    if (const std::optional<std::string> refused =
            ReadCaptionRequest(captions[i], &request->captions)) {
      return Usage(prefix + *refused);
    }
  }
  return std::nullopt;
}

}  // namespace

int RunBurn(const std::vector<std::string>& arguments) {
  BurnRequest request;
  if (const std::optional<int> status = ReadBurnOptions(arguments, &request)) return *status;
  // Every failure is told in one line of our own.
  av_log_set_level(AV_LOG_QUIET);
  BurnSession session;
  if (!session.Made()) return ReportFailure("out of memory");
  Burner burner(request, session);
  std::string error;
  const bool ran = burner.Run(&error);
  int complaints = 0;
  const std::string complaint = ReaderComplaints::First(&complaints);
  if (!ran) return ReportFailure(error);
  if (!complaint.empty()) {
    ReportWarnings({request.in + ": " + complaint +
                    (complaints > 1 ? " (and " + std::to_string(complaints - 1) + " more)" : "") +
                    "; the frames decoded are burnt"});
  }
  const double seconds = burner.seconds();
  std::fprintf(stderr, "textburn: %lld frames, %lld painted, %.2f s (%.1f fps)\n",
               static_cast<long long>(burner.frames()), static_cast<long long>(burner.painted()),
               seconds, seconds > 0 ? static_cast<double>(burner.frames()) / seconds : 0.0);
  return kExitSuccess;
}

}  // namespace textburn::host
