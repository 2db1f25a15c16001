// The C interface to the format table: lookups by value and by name, and the plane layouts of
// one buffer as ffmpeg and GStreamer make them.
#include "compose/format_table.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace textburn {

namespace {

// The member pointer picks which name column to search, so one scan serves both lookups. The match
// is exact and case-sensitive, and a format without a name in that column (V210 for ffmpeg, PAL8
// for GStreamer) is skipped before strcmp would read a null.
const textburn_format_info* FindByName(const char* name, const char* textburn_format_info::*field) {
  if (!name) return nullptr;
  for (const textburn_format_info& info : kFormatTable)
    if (info.*field && std::strcmp(info.*field, name) == 0) return &info;
  return nullptr;
}

// The most bytes a frame may have: its offsets are size_t and its strides ptrdiff_t.
constexpr std::uint64_t kLimit = std::numeric_limits<std::size_t>::max() <
                                         std::uint64_t{std::numeric_limits<std::ptrdiff_t>::max()}
                                     ? std::numeric_limits<std::size_t>::max()
                                     : std::uint64_t{std::numeric_limits<std::ptrdiff_t>::max()};

// Integer division drops the remainder, so 5 to a multiple of 4 gives 8 / 4 * 4 = 8, and 8 stays
// 8. The multiple must not be zero.
std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

}  // namespace textburn

extern "C" {

void textburn_frame_init(textburn_frame* frame) {
  if (!frame) return;
  *frame = textburn_frame{};
  frame->format = TEXTBURN_FORMAT_BGRX;
  frame->matrix = TEXTBURN_MATRIX_AUTO;
  frame->range = TEXTBURN_RANGE_LIMITED;
  frame->palette_index = 10;
  frame->transfer = TEXTBURN_TRANSFER_SDR;
  frame->primaries = TEXTBURN_PRIMARIES_AUTO;
  frame->white_nits = TEXTBURN_DEFAULT_WHITE_NITS;
}

const textburn_format_info* textburn_format_get_info(textburn_format format) {
  return textburn::FindFormat(textburn::RawValue(format));
}

// Null past the end lets a caller walk the table from index 0 until it gets null.
const textburn_format_info* textburn_format_at(size_t index) {
  return index < textburn::kFormatCount ? &textburn::kFormatTable[index] : nullptr;
}

const textburn_format_info* textburn_format_find_ffmpeg(const char* pix_fmt) {
  return textburn::FindByName(pix_fmt, &textburn_format_info::ffmpeg_name);
}

const textburn_format_info* textburn_format_find_gstreamer(const char* name) {
  return textburn::FindByName(name, &textburn_format_info::gstreamer_name);
}

// Planes follow one another without gaps, each starting where the one before ends. The result is
// built in a local and copied out only on success, so a failed call leaves *planes as it was.
textburn_status textburn_format_planes(textburn_format format, int32_t width, int32_t height,
                                       textburn_buffer_layout layout,
                                       textburn_buffer_planes* planes) {
  using textburn::kLimit;
  using textburn::RoundUp;
  if (!planes) return TEXTBURN_ERROR_ARGUMENT;
  const textburn_format_info* info = textburn_format_get_info(format);
  const int style = textburn::RawValue(layout);
  if (!info || width <= 0 || height <= 0 ||
      (style != TEXTBURN_BUFFER_FFMPEG && style != TEXTBURN_BUFFER_GSTREAMER))
    return TEXTBURN_ERROR_FORMAT;
  const bool gstreamer = style == TEXTBURN_BUFFER_GSTREAMER;
  // GStreamer lays the planes out for a height of whole chroma blocks, and its 10-bit 4:2:2
  // for an even height although the chroma is not halved down.
  const unsigned heightShift =
      info->format == TEXTBURN_FORMAT_I422_10LE ? 1u : static_cast<unsigned>(info->chroma_y_shift);
  // For I420 of height 5 this is 6 for GStreamer, so luma takes 6 rows and chroma 3; for ffmpeg
  // luma takes 5 and chroma still 3.
  const std::uint64_t rowsFor =
      gstreamer ? RoundUp(static_cast<std::uint64_t>(height), std::uint64_t{1} << heightShift)
                : static_cast<std::uint64_t>(height);
  textburn_buffer_planes result{};
  std::uint64_t offset = 0;
  for (int p = 0; p < info->planes; ++p) {
    // A partly filled block counts whole: v210 at width 1280 needs 27 blocks of 48 pixels, a
    // stride of 27 * 128 = 3456 bytes.
    const std::uint64_t blocks = RoundUp(static_cast<std::uint64_t>(width),
                                         static_cast<std::uint64_t>(info->block_width[p])) /
                                 static_cast<std::uint64_t>(info->block_width[p]);
    std::uint64_t stride = blocks * static_cast<std::uint64_t>(info->block_bytes[p]);
    if (gstreamer) stride = RoundUp(stride, 4);
    const std::uint64_t rows =
        RoundUp(static_cast<std::uint64_t>(height), std::uint64_t{1} << info->row_shift[p]) >>
        info->row_shift[p];
    // The rows the plane occupies in the buffer, padding included; rows above counts only those
    // that carry picture, and is what the caller gets.
    const std::uint64_t laidRows =
        RoundUp(rowsFor, std::uint64_t{1} << info->row_shift[p]) >> info->row_shift[p];
    result.offset[p] = static_cast<std::size_t>(offset);
    result.stride[p] = static_cast<std::size_t>(stride);
    result.rows[p] = static_cast<std::int32_t>(rows);
    // A stride below 2^34 and rows below 2^31: the product fits 64 bits; the sum is checked.
    const std::uint64_t bytes = stride * laidRows;
    // Testing bytes first keeps kLimit - bytes from wrapping. As laidRows is at least 1, passing
    // also proves that the stride stored above fitted its type.
    if (bytes > kLimit || offset > kLimit - bytes) return TEXTBURN_ERROR_TOO_LARGE;
    offset += bytes;
  }
  result.size = static_cast<std::size_t>(offset);
  *planes = result;
  return TEXTBURN_OK;
}

// The frame points into the buffer, which must hold the size textburn_format_planes reports for
// the same arguments and outlive the frame's use. On an error the frame is left untouched.
textburn_status textburn_frame_from_buffer(textburn_frame* frame, textburn_format format,
                                           int32_t width, int32_t height,
                                           textburn_buffer_layout layout, uint8_t* buffer) {
  if (!frame || !buffer) return TEXTBURN_ERROR_ARGUMENT;
  textburn_buffer_planes planes;
  const textburn_status status = textburn_format_planes(format, width, height, layout, &planes);
  if (status != TEXTBURN_OK) return status;
  // This resets the whole frame, so it has to come before the fields below are set.
  textburn_frame_init(frame);
  frame->format = format;
  frame->width = width;
  frame->height = height;
  // Not null here: the layout call above has already found this format.
  const int count = textburn_format_get_info(format)->planes;
  for (int p = 0; p < count; ++p) {
    frame->plane[p] = buffer + planes.offset[p];
    frame->stride[p] = static_cast<std::ptrdiff_t>(planes.stride[p]);
  }
  return TEXTBURN_OK;
}

}  // extern "C"
