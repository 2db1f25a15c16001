/*
 * A function-local static loads the configuration on the first call; a failed load stays null and
 * is not retried.
 */
#include "caption/font_config.h"

#include <memory>

#include "caption/ft_handles.h"

namespace textburn::caption {

FcConfig* SharedFontConfig() {
  static const std::unique_ptr<FcConfig, CDeleter<FcConfig, FcConfigDestroy>> config(
      FcInitLoadConfigAndFonts());
  return config.get();
}

}  // namespace textburn::caption
