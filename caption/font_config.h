// The fontconfig configuration every caption shares: loaded once per process (loading scans
// the font directories' caches), used from any thread (fontconfig locks inside), and destroyed
// at exit so that nothing of it is left behind.
#ifndef TEXTBURN_CAPTION_FONT_CONFIG_H
#define TEXTBURN_CAPTION_FONT_CONFIG_H

#include <fontconfig/fontconfig.h>

namespace textburn::caption {

// Null when fontconfig cannot load its configuration.
FcConfig* SharedFontConfig();

}  // namespace textburn::caption

#endif
