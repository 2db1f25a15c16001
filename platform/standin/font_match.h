// Finds the installed face that fontconfig judges closest to a GDI font description.
#ifndef TEXTBURN_PLATFORM_STANDIN_FONT_MATCH_H
#define TEXTBURN_PLATFORM_STANDIN_FONT_MATCH_H

#include <fontconfig/fontconfig.h>

#include <mutex>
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

// Asks fontconfig, through a configuration of its own, for the face closest to a description.
// The configuration is loaded at the first match and destroyed with this; the process's
// default configuration, which a host may use itself, is left alone. Matches run one at a
// time: they happen only when the font cache misses.
class FaceMatcher {
 public:
  FaceMatcher() = default;
  ~FaceMatcher();
  FaceMatcher(const FaceMatcher&) = delete;
  FaceMatcher& operator=(const FaceMatcher&) = delete;

  // False only when fontconfig has no face at all.
  bool Match(const LOGFONTA& description, MatchedFace& matched);

 private:
  std::mutex lock_;
  bool loaded_ = false;
  FcConfig* config_ = nullptr;
};

}  // namespace textburn::standin

#endif
