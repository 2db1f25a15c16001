// textburn burn: decodes a video file's first video stream with libavcodec, paints the caption
// into each decoded frame in its own pixel format (no conversion), encodes the frames again and
// copies the audio streams packet by packet. The output is written under a temporary name beside
// OUT and renamed only when the whole file is written, so a failure leaves no half file.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "host/caption_engine.h"
#include "host/caption_options.h"
#include "host/command_line.h"
#include "host/commands.h"
#include "host/report.h"
#include "textburn/caption.h"

namespace textburn::host {

namespace {

const char kBurnHelp[] =
    "Usage: textburn burn IN OUT --text TEXT [options]\n"
    "Decodes IN's first video stream, burns the caption into every frame in the frame's own\n"
    "pixel format, encodes it into OUT and copies IN's audio streams unchanged.\n"
    "  --codec NAME    the video encoder (default: the one ffmpeg picks for OUT's extension)\n"
    "  --crf N         the encoder's crf option\n"
    "  --preset NAME   the encoder's preset option\n";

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

// Everything libav hands out, freed in one place whichever way the run ends; the temporary
// file is removed unless the run reached its rename.
struct BurnSession {
  AVFormatContext* input = nullptr;
  AVFormatContext* output = nullptr;
  AVCodecContext* decoder = nullptr;
  AVCodecContext* encoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVPacket* encoded = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  AVDictionary* encoderOptions = nullptr;
  std::string temporary;
  bool kept = false;

  BurnSession() = default;
  BurnSession(const BurnSession&) = delete;
  BurnSession& operator=(const BurnSession&) = delete;
  ~BurnSession() {
    av_dict_free(&encoderOptions);
    av_frame_free(&frame);
    av_packet_free(&encoded);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    avcodec_free_context(&decoder);
    if (output) {
      if (output->pb) avio_closep(&output->pb);
      avformat_free_context(output);
    }
    avformat_close_input(&input);
    if (!temporary.empty() && !kept) std::remove(temporary.c_str());
  }
};

struct BurnRequest {
  std::string in, out;
  std::string codec, crf, preset;
  CaptionOptions caption;
};

// The video stream's index in IN, its stream in OUT, and each copied stream's in OUT (-1: not
// copied).
struct StreamMap {
  int video = -1;
  AVStream* videoOut = nullptr;
  std::vector<int> copied;
};

class Burner {
 public:
  Burner(const BurnRequest& request, BurnSession& session) : request_(request), s_(session) {}

  bool Run(std::int64_t* frames, std::string* error) {
    if (!OpenInput(error) || !OpenOutput(error) || !Pump(error)) return false;
    *frames = frames_;
    return true;
  }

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
    map_.video = av_find_best_stream(s_.input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (map_.video < 0 || !codec) return Fail(in + ": no video stream that can be decoded", error);
    const AVStream* stream = s_.input->streams[map_.video];
    s_.decoder = avcodec_alloc_context3(codec);
    if (!s_.decoder) return Fail("out of memory", error);
    status = avcodec_parameters_to_context(s_.decoder, stream->codecpar);
    // As many threads as ffmpeg itself would take (the context's default is one).
    s_.decoder->thread_count = 0;
    if (status >= 0) status = avcodec_open2(s_.decoder, codec, nullptr);
    if (status < 0) return Fail(in + ": the video decoder: " + AvError(status), error);
    return true;
  }

  bool OpenOutput(std::string* error) {
    const std::string& out = request_.out;
    const AVOutputFormat* format = av_guess_format(nullptr, out.c_str(), nullptr);
    if (!format) return Fail(out + ": no container is known for this extension", error);
    const AVCodec* codec = nullptr;
    if (!request_.codec.empty()) {
      codec = avcodec_find_encoder_by_name(request_.codec.c_str());
      if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) {
        return Fail("--codec: no video encoder named '" + request_.codec + "'", error);
      }
    } else {
      const AVCodecID id =
          av_guess_codec(format, nullptr, out.c_str(), nullptr, AVMEDIA_TYPE_VIDEO);
      codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
      if (!codec) return Fail(out + ": no video encoder for this container; give --codec", error);
    }
    // Beside OUT, so the rename at the end stays on one file system.
    s_.temporary = out + ".textburn-partial";
    int status = avformat_alloc_output_context2(&s_.output, format, nullptr, s_.temporary.c_str());
    if (status < 0) return Fail(out + ": " + AvError(status), error);

    const AVStream* in = s_.input->streams[map_.video];
    AVCodecContext* encoder = s_.encoder = avcodec_alloc_context3(codec);
    if (!encoder) return Fail("out of memory", error);
    const AVCodecContext* decoder = s_.decoder;
    encoder->width = decoder->width;
    encoder->height = decoder->height;
    encoder->pix_fmt = decoder->pix_fmt;
    // The container's aspect ratio where the codec's is not given, as ffmpeg itself takes it.
    encoder->sample_aspect_ratio =
        av_guess_sample_aspect_ratio(s_.input, const_cast<AVStream*>(in), nullptr);
    encoder->color_range = decoder->color_range;
    encoder->colorspace = decoder->colorspace;
    encoder->color_primaries = decoder->color_primaries;
    encoder->color_trc = decoder->color_trc;
    encoder->chroma_sample_location = decoder->chroma_sample_location;
    encoder->time_base = in->time_base;
    encoder->framerate = av_guess_frame_rate(s_.input, const_cast<AVStream*>(in), nullptr);
    encoder->thread_count = 0;
    if (format->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!request_.crf.empty()) av_dict_set(&s_.encoderOptions, "crf", request_.crf.c_str(), 0);
    if (!request_.preset.empty()) {
      av_dict_set(&s_.encoderOptions, "preset", request_.preset.c_str(), 0);
    }
    status = avcodec_open2(encoder, codec, &s_.encoderOptions);
    if (status < 0) {
      return Fail(std::string("the encoder ") + codec->name + " (" +
                      av_get_pix_fmt_name(encoder->pix_fmt) + "): " + AvError(status),
                  error);
    }
    // An option the encoder did not take is left in the dictionary.
    if (const AVDictionaryEntry* left =
            av_dict_get(s_.encoderOptions, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
      return Fail(
          std::string("--") + left->key + ": the encoder " + codec->name + " has no such option",
          error);
    }
    map_.videoOut = avformat_new_stream(s_.output, nullptr);
    if (!map_.videoOut) return Fail("out of memory", error);
    status = avcodec_parameters_from_context(map_.videoOut->codecpar, encoder);
    if (status < 0) return Fail(out + ": " + AvError(status), error);
    map_.videoOut->time_base = encoder->time_base;
    map_.videoOut->sample_aspect_ratio = encoder->sample_aspect_ratio;

    map_.copied.assign(s_.input->nb_streams, -1);
    for (unsigned i = 0; i < s_.input->nb_streams; ++i) {
      const AVStream* source = s_.input->streams[i];
      if (source->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      AVStream* copy = avformat_new_stream(s_.output, nullptr);
      if (!copy) return Fail("out of memory", error);
      status = avcodec_parameters_copy(copy->codecpar, source->codecpar);
      if (status < 0) return Fail(out + ": " + AvError(status), error);
      copy->codecpar->codec_tag = 0;
      copy->time_base = source->time_base;
      map_.copied[i] = copy->index;
    }
    if (!(format->flags & AVFMT_NOFILE)) {
      status = avio_open(&s_.output->pb, s_.temporary.c_str(), AVIO_FLAG_WRITE);
      if (status < 0) return Fail(out + ": " + AvError(status), error);
    }
    status = avformat_write_header(s_.output, nullptr);
    if (status < 0) return Fail(out + ": " + AvError(status), error);
    return true;
  }

  bool Pump(std::string* error) {
    CaptionOptions options = request_.caption;
    options.frameWidth = s_.decoder->width;
    std::vector<std::string> warnings = options.warnings;
    caption_ = MakeCaption(options, &warnings, error);
    if (!caption_) return false;
    ReportWarnings(warnings);
    int status = 0;
    while ((status = av_read_frame(s_.input, s_.packet)) >= 0) {
      const bool ok = Route(error);
      av_packet_unref(s_.packet);
      if (!ok) return false;
    }
    if (status != AVERROR_EOF) return Fail(request_.in + ": " + AvError(status), error);
    if (!Decode(nullptr, error) || !Encode(nullptr, error)) return false;
    status = av_write_trailer(s_.output);
    if (status < 0) return Fail(request_.out + ": " + AvError(status), error);
    if (s_.output->pb) {
      status = avio_closep(&s_.output->pb);
      if (status < 0) return Fail(request_.out + ": " + AvError(status), error);
    }
    if (std::rename(s_.temporary.c_str(), request_.out.c_str()) != 0) {
      return Fail(request_.out + ": " + std::strerror(errno), error);
    }
    s_.kept = true;
    return true;
  }

  bool Route(std::string* error) {
    AVPacket* packet = s_.packet;
    if (packet->stream_index == map_.video) return Decode(packet, error);
    const int to = map_.copied[static_cast<std::size_t>(packet->stream_index)];
    if (to < 0) return true;
    av_packet_rescale_ts(packet, s_.input->streams[packet->stream_index]->time_base,
                         s_.output->streams[to]->time_base);
    packet->stream_index = to;
    packet->pos = -1;
    const int status = av_interleaved_write_frame(s_.output, packet);
    if (status < 0) return Fail(request_.out + ": " + AvError(status), error);
    return true;
  }

  bool Decode(const AVPacket* packet, std::string* error) {
    int status = avcodec_send_packet(s_.decoder, packet);
    if (status < 0 && status != AVERROR_EOF) {
      return Fail(request_.in + ": frame " + std::to_string(frames_) + ": " + AvError(status),
                  error);
    }
    while ((status = avcodec_receive_frame(s_.decoder, s_.frame)) >= 0) {
      const bool ok = PaintFrame(error) && Encode(s_.frame, error);
      av_frame_unref(s_.frame);
      if (!ok) return false;
      ++frames_;
    }
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
      return Fail(request_.in + ": " + AvError(status), error);
    }
    return true;
  }

  bool PaintFrame(std::string* error) {
    AVFrame* frame = s_.frame;
    const AVPixelFormat pixFmt = static_cast<AVPixelFormat>(frame->format);
    const char* name = av_get_pix_fmt_name(pixFmt);
    const textburn_format_info* info = textburn_format_find_ffmpeg(name ? name : "");
    if (!info) {
      return Fail(request_.in + ": frames of pixel format " + (name ? name : "unknown") +
                      " cannot be painted",
                  error);
    }
    if (frame->width != s_.encoder->width || frame->height != s_.encoder->height ||
        pixFmt != s_.encoder->pix_fmt) {
      return Fail(request_.in + ": frame " + std::to_string(frames_) +
                      " changes the frame size or pixel format",
                  error);
    }
    // The decoder may still hold this picture as a reference for the next ones.
    int status = av_frame_make_writable(frame);
    if (status < 0) return Fail(AvError(status), error);
    textburn_frame target;
    textburn_frame_init(&target);
    target.format = info->format;
    target.width = frame->width;
    target.height = frame->height;
    for (int i = 0; i < info->planes && i < 3; ++i) {
      target.plane[i] = frame->data[i];
      target.stride[i] = frame->linesize[i];
    }
    target.matrix = MatrixOf(frame->colorspace);
    target.range =
        frame->color_range == AVCOL_RANGE_JPEG ? TEXTBURN_RANGE_FULL : TEXTBURN_RANGE_LIMITED;
    target.transfer = TransferOf(frame->color_trc);
    target.primaries = PrimariesOf(frame->color_primaries);
    if (textburn_caption_paint(caption_.get(), &target) != TEXTBURN_OK) {
      return Fail(
          "frame " + std::to_string(frames_) + ": " + textburn_caption_last_error(caption_.get()),
          error);
    }
    frame->pts = frame->best_effort_timestamp;
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    return true;
  }

  bool Encode(const AVFrame* frame, std::string* error) {
    int status = avcodec_send_frame(s_.encoder, frame);
    if (status < 0 && status != AVERROR_EOF) {
      return Fail("the encoder: " + AvError(status), error);
    }
    while ((status = avcodec_receive_packet(s_.encoder, s_.encoded)) >= 0) {
      av_packet_rescale_ts(s_.encoded, s_.encoder->time_base, map_.videoOut->time_base);
      s_.encoded->stream_index = map_.videoOut->index;
      status = av_interleaved_write_frame(s_.output, s_.encoded);
      if (status < 0) return Fail(request_.out + ": " + AvError(status), error);
    }
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
      return Fail("the encoder: " + AvError(status), error);
    }
    return true;
  }

  const BurnRequest& request_;
  BurnSession& s_;
  StreamMap map_;
  CaptionPointer caption_;
  std::int64_t frames_ = 0;
};

}  // namespace

int RunBurn(const std::vector<std::string>& arguments) {
  std::vector<OptionKind> kinds = {
      {"help", false}, {"codec", true}, {"crf", true}, {"preset", true}};
  AddCaptionOptionKinds(&kinds);
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(arguments, kinds, &parsed, &error)) return Usage(error);
  if (parsed.Has("help")) {
    std::fputs(kBurnHelp, stdout);
    std::fputs(kCaptionOptionsHelp, stdout);
    return kExitSuccess;
  }
  for (const char* const* name = kPluginOnlyOptions; *name; ++name) {
    if (parsed.Has(*name)) return Usage(std::string("--") + *name + " is not a caption option");
  }
  if (parsed.operands.size() != 2) return Usage("expected IN and OUT");
  BurnRequest request;
  request.in = parsed.operands[0];
  request.out = parsed.operands[1];
  if (parsed.Has("codec")) request.codec = parsed.Value("codec");
  if (parsed.Has("crf")) request.crf = parsed.Value("crf");
  if (parsed.Has("preset")) request.preset = parsed.Value("preset");
  if (!ReadCaptionOptions(parsed, true, &request.caption, &error)) return Usage(error);

  // Every failure is told in one line of our own.
  av_log_set_level(AV_LOG_QUIET);
  const auto start = std::chrono::steady_clock::now();
  BurnSession session;
  if (!session.packet || !session.encoded || !session.frame) return ReportFailure("out of memory");
  Burner burner(request, session);
  std::int64_t frames = 0;
  if (!burner.Run(&frames, &error)) return ReportFailure(error);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "textburn: %lld frames, %.2f s (%.1f fps)\n", static_cast<long long>(frames),
               seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  return kExitSuccess;
}

}  // namespace textburn::host
