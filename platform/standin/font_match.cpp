#include "platform/standin/font_match.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/standin/face_name.h"

namespace textburn::standin {

int EffectiveWeight(const LOGFONTA& description) {
  if (description.lfWeight <= 0) return 400;
  return description.lfWeight > 1000 ? 1000 : int(description.lfWeight);
}

namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The generic family GDI falls back on when the face is not installed: the pitch and family
// byte says serif, sans or monospace.
const char* GenericFamily(std::uint8_t pitchAndFamily) {
  if ((pitchAndFamily & 0x03) == 1) return "monospace";  // FIXED_PITCH
  switch (pitchAndFamily & 0xF0) {
    case 0x10:
      return "serif";  // FF_ROMAN
    case 0x30:
      return "monospace";  // FF_MODERN
    default:
      return "sans-serif";  // FF_SWISS, FF_DONTCARE and the rest
  }
}

}  // namespace

FaceMatcher::~FaceMatcher() {
  if (config_) FcConfigDestroy(config_);
}

bool FaceMatcher::Match(const LOGFONTA& description, MatchedFace& matched) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!loaded_) {
    loaded_ = true;
    config_ = FcInitLoadConfigAndFonts();
  }
  if (!config_) return false;

  Pattern wanted(FcPatternCreate());
  if (!wanted) return false;
  const std::string name = FaceNameUtf8(description);
  // The face first, then the generic family: fontconfig tries family values in order, and its
  // metric aliases (Arial to Liberation Sans and the like) are inserted right after the name.
  if (!name.empty())
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddString(wanted.get(), FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(GenericFamily(description.lfPitchAndFamily)));
  // Below 600 is not bold, however near: keep such a weight from pulling in a bold face.
  const int weight = EffectiveWeight(description);
  const int asked = weight < kBoldWeight && weight > 500 ? 500 : weight;
  FcPatternAddInteger(wanted.get(), FC_WEIGHT, FcWeightFromOpenType(asked));
  FcPatternAddInteger(wanted.get(), FC_SLANT,
                      description.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config_, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());

  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config_, wanted.get(), &result));
  if (!found) return false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  matched.file = reinterpret_cast<const char*>(file);
  int index = 0;
  matched.index =
      FcPatternGetInteger(found.get(), FC_INDEX, 0, &index) == FcResultMatch ? index : 0;

  return true;
}

}  // namespace textburn::standin
