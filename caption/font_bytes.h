// Font files read whole, shared by every face opened from the same file while any of them holds
// it: captions in one font keep one copy of it, and a face opened while another holds its file
// reads nothing. A file is the same while its identity (device, file number, size and times of
// its last change) is; a file rewritten is read again.
#ifndef TEXTBURN_CAPTION_FONT_BYTES_H
#define TEXTBURN_CAPTION_FONT_BYTES_H

#include <memory>
#include <vector>

#include "caption/font_file.h"

namespace textburn::caption {

using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;

// The whole of `file` (open), from the faces holding it or read now; null when it reads short.
// A file whose platform gives no identity is read for the caller alone.
FontBytes ReadFontBytes(const FontFile& file);

}  // namespace textburn::caption

#endif
