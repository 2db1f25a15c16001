// The logical-font record a host hands to SetFont. On Windows it is the platform's own LOGFONTA;
// elsewhere we declare one with the same field order and sizes, so a description built on one
// side means the same on the other.
#ifndef TEXTBURN_LOGFONT_H
#define TEXTBURN_LOGFONT_H

#if defined(_WIN32)
#include <windows.h>
#else
#include <stdint.h>

struct LOGFONTA {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[32];
};
#endif

#ifdef __cplusplus
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA must keep the platform's size");
#endif

#endif
