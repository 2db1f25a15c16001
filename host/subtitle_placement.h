// Where a subtitle cue goes, as its file says it: SubRip's {\an1}..{\an9} and {\pos(x,y)}, and
// WebVTT's cue settings (line, position, size, align). Kept in fractions of the frame, so one
// reading serves every frame size, and turned into the caption's placement in pixels once the
// frame, the margins and the font's line height are known.
#ifndef TEXTBURN_HOST_SUBTITLE_PLACEMENT_H
#define TEXTBURN_HOST_SUBTITLE_PLACEMENT_H

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace textburn::host {

struct CuePlacement {
  // The point of the cue's block that is placed: its column (0 left, 1 centre, 2 right), to
  // which its lines are aligned too, and its row (0 top, 1 middle, 2 bottom).
  int column = 1;
  int row = 2;
  // The room across, in fractions of the frame's width (a WebVTT cue box): the lines wrap in it
  // and the block keeps to its column's side of it. NaN: the frame inside the margins.
  double boxLeft = NAN;
  double boxWidth = NAN;
  // A fixed place for the block's point, in fractions of the frame (SubRip {\pos}, a WebVTT line
  // percentage). NaN: along that axis at the margins (and, down, stacked with other cues).
  double x = NAN;
  double y = NAN;
  // A WebVTT line number: the block's top that many lines below the frame's top (0 and up), or
  // its bottom that many lines less one above the frame's bottom (-1 and down), as browsers
  // count them: from the video's edges, not from the margins.
  std::optional<std::int32_t> line;

  // Cues placed at an edge or on a line give way to each other (a WebVTT cue on a line taken
  // moves on, line by line, as browsers lay cues out); a cue given its place stays there.
  bool Stacked() const { return std::isnan(y); }
  // Which way it gives way: down from the top, else up.
  bool GivesWayDown() const { return line ? *line >= 0 : row == 0; }
  bool operator==(const CuePlacement& other) const;
};

// SubRip's {\anN}: the numeric keypad's layout, 1 bottom left to 9 top right.
CuePlacement KeypadPlacement(int keypad);

// Reads a WebVTT cue's settings (the text after its end time) into `placement`. A setting that
// is not known, or has a value that cannot be read, is left out as WebVTT says, with one line in
// `problems` naming it.
void ReadWebVttSettings(const std::string& settings, CuePlacement* placement,
                        std::vector<std::string>* problems);

// The caption's placement for a cue in a frame of `width` by `height`: the caption's anchor,
// margins and offset, and the width its lines wrap at. `marginX` and `marginY` are the
// caption's own, left and right and top and bottom; `lineHeight` the height of one of its lines,
// for WebVTT's line numbers.
struct CaptionPlace {
  int anchor = 7;  // a textburn_anchor
  int align = 1;   // a textburn_align
  std::int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  std::int32_t dx = 0, dy = 0;
  std::int32_t wrapWidth = 0;  // the room across, inside the margins
  bool operator==(const CaptionPlace& other) const;
};
CaptionPlace PlaceCue(const CuePlacement& placement, std::int32_t width, std::int32_t height,
                      std::int32_t marginX, std::int32_t marginY, std::int32_t lineHeight);

}  // namespace textburn::host

#endif
