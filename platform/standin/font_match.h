// Finds the installed face that fontconfig judges closest to a GDI font description.
#ifndef TEXTBURN_PLATFORM_STANDIN_FONT_MATCH_H
#define TEXTBURN_PLATFORM_STANDIN_FONT_MATCH_H

#include <string>

#include "textburn/logfont.h"

namespace textburn::standin {

struct MatchedFace {
  std::string file;
  int index = 0;
};

// GDI reads weights from 600 up as bold.
constexpr int kBoldWeight = 600;

// The weight GDI uses for a description: FW_DONTCARE (0) is normal; out of range is clamped.
int EffectiveWeight(const LOGFONTA& description);

// False only when fontconfig has no face at all. Must be called under the stand-in's lock.
bool MatchFace(const LOGFONTA& description, MatchedFace& matched);

}  // namespace textburn::standin

#endif
