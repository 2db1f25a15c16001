// Emoji sequences in a line of code points: the stretches drawn as one colour glyph from one
// emoji face (a base with its variation selector 16, skin-tone modifier and tags, joined by
// zero-width joiners to more; a flag of two regional indicators; a keycap), after the
// sequences of Unicode's emoji data. A base of text presentation by default (U+263A, a digit)
// is an emoji only when a sequence asks for it.
#ifndef TEXTBURN_CAPTION_EMOJI_SEQUENCES_H
#define TEXTBURN_CAPTION_EMOJI_SEQUENCES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textburn::caption {

enum EmojiMark : std::uint8_t {
  kNotEmoji = 0,
  kEmojiStart = 1,  // the first code point of a sequence
  kEmojiInside = 2,
};

// Whether `c` has Emoji_Presentation: drawn as an emoji even without a selector.
bool HasEmojiPresentation(char32_t c);

// One mark per code point of text[0, count).
void FindEmojiSequences(const char32_t* text, std::size_t count, std::vector<std::uint8_t>* marks);

}  // namespace textburn::caption

#endif
