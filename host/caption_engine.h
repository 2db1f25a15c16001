// A caption handle of the caption engine, set up from the caption options. The engine is built
// for Linux only; elsewhere the commands draw through the plug-in.
#ifndef TEXTBURN_HOST_CAPTION_ENGINE_H
#define TEXTBURN_HOST_CAPTION_ENGINE_H

#include <memory>
#include <string>
#include <vector>

#include "host/caption_options.h"
#include "textburn/caption.h"

namespace textburn::host {

#if defined(TEXTBURN_HOST_CAPTION)
constexpr bool kHaveCaptionEngine = true;

struct CaptionDeleter {
  void operator()(textburn_caption* caption) const { textburn_caption_free(caption); }
};
using CaptionPointer = std::unique_ptr<textburn_caption, CaptionDeleter>;

struct TemplateDeleter {
  void operator()(textburn_template* text) const { textburn_template_free(text); }
};
using TemplatePointer = std::unique_ptr<textburn_template, TemplateDeleter>;

// A caption with every option applied and the text set (it may be empty). A font that had to
// be substituted adds a warning.
CaptionPointer MakeCaption(const CaptionOptions& options, std::vector<std::string>* warnings,
                           std::string* error);
#else
constexpr bool kHaveCaptionEngine = false;
#endif

// Prints each warning as "textburn: warning: ..." on standard error.
void ReportWarnings(const std::vector<std::string>& warnings);

}  // namespace textburn::host

#endif
