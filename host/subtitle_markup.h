// A SubRip or WebVTT cue's styling tags turned into the caption library's markup, as ffmpeg's
// subtitles filter (libass) shows them.
//
// SubRip: <b> <i> <u> <s> (any case) and <font color= face= size=> (a colour as #RRGGBB,
// RRGGBB, 0xRRGGBB or a CSS name; a size in the units of ffmpeg's 288-line script, so size=16
// is the cue's own size); <br> a line break; other tags that start with a letter are dropped,
// their text kept, and a '<' that starts no tag is text. Each tag switches its style on or off
// on its own, as libass reads them, so tags that cross (<b><i>..</b>..</i>) style what they
// cover. Override blocks: {\anN} (the first of a cue) and {\pos(x,y)} (in that script's
// 384x288 units) place the cue; {\i} {\b} {\u} {\s} {\c&HBBGGRR&} {\fs} {\fn} {\r} style it;
// other overrides and blocks without a backslash are dropped; \N is a line break, \h a
// no-break space. (ffmpeg 5.1 passes overrides besides the first {\anN} on only in cues that
// hold one {\anN}; here they always count.) "&amp;" stays as written, as ffmpeg shows it.
//
// WebVTT: <b> <i> <u>; <c.class>, <v Name>, <lang>, <ruby>, <rt> and timestamp tags are dropped,
// their text kept (so are unknown tags); the references &amp; &lt; &gt; &nbsp; &lrm; &rlm; are
// read; braces are text.
#ifndef TEXTBURN_HOST_SUBTITLE_MARKUP_H
#define TEXTBURN_HOST_SUBTITLE_MARKUP_H

#include <functional>
#include <string>
#include <vector>

#include "host/subtitle_placement.h"

namespace textburn::host {

struct CueText {
  std::string markup;  // for textburn_caption_set_markup
  std::string plain;   // the same text without styles
};

// How much larger a face's em is than the caption's own font's for lines of one height: libass
// sizes a font by its line's height, so a face of taller lines than the caption's takes a smaller
// em (the ratio of the caption's line height to the face's, each per em).
using FaceScale = std::function<double(const std::string& face)>;

// `text` is the cue's lines joined by '\n'; `sizeUnit` the pixels of one unit of a SubRip font
// size, in the caption's own font. A stretch in another face (face=, \fn) is sized by
// `faceScale` where one is given. A SubRip cue's {\an} and {\pos} go into `placement`. What is
// dropped with a reason (a colour that cannot be read) adds a line to `problems`.
CueText SubRipMarkup(const std::string& text, double sizeUnit, CuePlacement* placement,
                     std::vector<std::string>* problems, const FaceScale& faceScale = {});
CueText WebVttMarkup(const std::string& text);

}  // namespace textburn::host

#endif
