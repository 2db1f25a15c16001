/*
 * Turns the plug-in's text options from parsed arguments into a TextOptions and passes them to an
 * overlay. AddTextOptionKinds declares the option names, ReadTextOptions checks and converts their
 * values, and ApplyTextOptions makes the setter calls. Colour, position and font are left alone
 * when not asked for, and a setter whose value is unset is not called. The text and the face name
 * are both converted to the code page of the character set, so that option is read before either.
 */
#include "host/text_options.h"

#include <cstring>

#include "host/charset.h"

namespace textburn::host {

namespace {

constexpr std::int32_t kBoldOptionWeight = 700;  // FW_BOLD, what --bold asks for
// The library draws no larger: a larger size would be drawn at this one without a word.
constexpr std::int64_t kMaxCharacterHeight = 1000;
constexpr std::int64_t kMaxPosition = 1 << 20;

// Any one of these, even --charset alone, makes ReadTextOptions build a font; with none of them it
// returns before that step.
const char* const kFontOptions[] = {"font",      "size",      "bold",   "italic",
                                    "underline", "strikeout", "charset"};

}  // namespace

const char kTextOptionsHelp[] =
    "With --plugin, the plug-in's own options instead:\n"
    "  --text TEXT        one line, UTF-8, converted to the code page of --charset\n"
    "  --pos X,Y          top-left pixel of the text, from the picture's top-left (default 0,0)\n"
    "  --color COLOUR     #RRGGBB, #RGB, R,G,B or a CSS name such as gold (default 0,128,0)\n"
    "  --font FACE        font face name\n"
    "  --size PX          character height in pixels\n"
    "  --bold --italic --underline --strikeout\n"
    "  --charset CHARSET  character set: a name (ansi, russian, greek, easteurope, shiftjis, ...)\n"
    "                     or a number 0-255; the text is converted to its code page\n"
    "  Without any font option the library's default font is used.\n"
    "  --library PATH     the textburn library to load (default: the one beside this program)\n";

// true marks an option that takes a value, false a plain switch. A name here must match the one
// ReadTextOptions asks for.
void AddTextOptionKinds(std::vector<OptionKind>* kinds) {
  kinds->insert(kinds->end(), {{"text", true},
                               {"pos", true},
                               {"color", true},
                               {"font", true},
                               {"size", true},
                               {"bold", false},
                               {"italic", false},
                               {"underline", false},
                               {"strikeout", false},
                               {"charset", true},
                               {"library", true}});
}

bool ReadTextOptions(const ParsedArguments& arguments, TextOptions* options, std::string* error) {
  if (!arguments.Has("text") || arguments.Value("text").empty()) {
    *error = "--text is required and must not be empty";
    return false;
  }
  if (arguments.Has("color")) {
    Rgb colour;
    // The parser's message goes behind the option's name, so the user sees which value was
    // refused.
    if (!ParseColour(arguments.Value("color"), &colour, error)) {
      *error = "--color: " + *error;
      return false;
    }
    options->colour = colour;
  }
  if (arguments.Has("pos")) {
    std::int64_t x, y;
    if (!ParseIntegerPair(arguments.Value("pos"), ',', 0, kMaxPosition, &x, &y)) {
      *error = "--pos: expected X,Y with whole numbers 0 to " + std::to_string(kMaxPosition) +
               ", got '" + arguments.Value("pos") + "'";
      return false;
    }
    options->position = std::make_pair(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  }

  // Stays at the ANSI set without --charset; the text, the font's lfCharSet and the face name all
  // use this one value.
  std::uint8_t charset = kAnsiCharset;
  if (arguments.Has("charset") && !ParseCharset(arguments.Value("charset"), &charset, error)) {
    *error = "--charset: " + *error;
    return false;
  }
  if (!ConvertToCharset(arguments.Value("text"), charset, &options->text, error)) {
    *error = "--text: " + *error;
    return false;
  }

  bool wantsFont = false;
  for (const char* name : kFontOptions) wantsFont = wantsFont || arguments.Has(name);
  if (!wantsFont) return true;

  LOGFONTA font;
  // Zeroed, so options not given keep 0, and the face name copied in below stays terminated.
  std::memset(&font, 0, sizeof font);
  font.lfCharSet = charset;
  if (arguments.Has("size")) {
    std::int64_t size;
    if (!ParseInteger(arguments.Value("size"), 1, kMaxCharacterHeight, &size)) {
      *error = "--size: expected a character height 1 to " + std::to_string(kMaxCharacterHeight) +
               " pixels, got '" + arguments.Value("size") + "'";
      return false;
    }
    font.lfHeight = -static_cast<std::int32_t>(size);  // negative: character height, not cell
  }
  if (arguments.Has("bold")) font.lfWeight = kBoldOptionWeight;
  font.lfItalic = arguments.Has("italic");
  font.lfUnderline = arguments.Has("underline");
  font.lfStrikeOut = arguments.Has("strikeout");
  if (arguments.Has("font")) {
    std::string face;
    if (!ConvertToCharset(arguments.Value("font"), charset, &face, error)) {
      *error = "--font: " + *error;
      return false;
    }
    // lfFaceName holds 32 bytes with the terminator, so 31 is the limit. It counts converted
    // bytes: a shiftjis face of 16 two-byte characters is 32 bytes and refused.
    if (face.size() >= sizeof font.lfFaceName) {
      *error =
          "--font: face name longer than " + std::to_string(sizeof font.lfFaceName - 1) + " bytes";
      return false;
    }
    std::memcpy(font.lfFaceName, face.data(), face.size());
  }
  // Stored only after every part has been accepted; an earlier failure leaves options->font alone.
  options->font = font;
  return true;
}

void ApplyTextOptions(OverlayInterface& overlay, const TextOptions& options) {
  // The length is passed beside the pointer and counts bytes in the converted code page, not
  // characters.
  overlay.SetText(options.text.c_str(), static_cast<std::int32_t>(options.text.size()));
  if (options.colour)
    overlay.SetColor(options.colour->red, options.colour->green, options.colour->blue);
  if (options.position) overlay.SetPosition(options.position->first, options.position->second);
  if (options.font) overlay.SetFont(*options.font);
}

}  // namespace textburn::host
