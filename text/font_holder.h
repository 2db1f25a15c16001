// Owns one platform font and its selection into one drawing context, and undoes both on
// every way out of the operation that made it.
#ifndef TEXTBURN_TEXT_FONT_HOLDER_H
#define TEXTBURN_TEXT_FONT_HOLDER_H

#include "platform/gdi.h"

namespace textburn {

class FontHolder {
 public:
  // The description a holder starts with, until Create replaces it. Prepare never draws in it:
  // without a font of the host's, the drawing context's own font is used.
  static constexpr LONG kDefaultHeight = -12;  // negative: a character height, not a cell
  static constexpr LONG kDefaultWeight = FW_NORMAL;
  static constexpr BYTE kDefaultCharSet = ANSI_CHARSET;
  static constexpr BYTE kDefaultQuality = PROOF_QUALITY;
  static constexpr BYTE kDefaultPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
  static constexpr char kDefaultFaceName[] = "Arial";

  explicit FontHolder(const GdiApi& gdi);
  ~FontHolder();
  FontHolder(const FontHolder&) = delete;
  FontHolder& operator=(const FontHolder&) = delete;

  void SetDefaults();
  void Create(LOGFONTA from);
  void Select(HDC into);
  void Free();

  HDC Dc() const { return dc_; }
  const LOGFONTA& Description() const { return description_; }
  HFONT FontHandle() const { return fontHandle_; }
  // What the font replaced in the drawing context, put back by Free.
  HGDIOBJ Previous() const { return previous_; }

 private:
  HDC dc_ = nullptr;
  LOGFONTA description_{};
  HFONT fontHandle_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  const GdiApi& gdi_;
};

}  // namespace textburn

#endif
