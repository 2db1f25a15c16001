// The face name of a font description as fontconfig wants it: UTF-8, read from at most the
// record's 32 bytes whether or not they hold a terminator.
#ifndef TEXTBURN_PLATFORM_STANDIN_FACE_NAME_H
#define TEXTBURN_PLATFORM_STANDIN_FACE_NAME_H

#include <cstddef>
#include <string>

#include "textburn/logfont.h"

namespace textburn::standin {

constexpr std::size_t kFaceNameBytes = sizeof(LOGFONTA::lfFaceName);

// Bytes before the first zero, or all 32 when there is none.
std::size_t FaceNameLength(const LOGFONTA& description);

// The name through the code page of the description's character set; control characters and
// bytes the page leaves undefined are dropped, so garbage still makes a valid (if unknown) name.
std::string FaceNameUtf8(const LOGFONTA& description);

}  // namespace textburn::standin

#endif
