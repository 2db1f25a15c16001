// Owns one platform font and its selection into one drawing context, and undoes both on
// every way out of the operation that made it.
#ifndef TEXTBURN_TEXT_FONT_HOLDER_H
#define TEXTBURN_TEXT_FONT_HOLDER_H

#include "platform/gdi.h"

namespace textburn {

class FontHolder {
 public:
  explicit FontHolder(const GdiApi& gdi);
  ~FontHolder();
  FontHolder(const FontHolder&) = delete;
  FontHolder& operator=(const FontHolder&) = delete;

  void SetDefaults();
  void Create(LOGFONTA from);
  void Select(HDC into);
  void Free();

  HDC dc = nullptr;
  LOGFONTA description{};
  HFONT fontHandle = nullptr;
  HGDIOBJ previous = nullptr;

 private:
  const GdiApi& gdi;
};

}  // namespace textburn

#endif
