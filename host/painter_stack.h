// Several captions over one stream: painters that paint in turn, in the order given, into the
// rows any of them names.
#ifndef TEXTBURN_HOST_PAINTER_STACK_H
#define TEXTBURN_HOST_PAINTER_STACK_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/frame_pump.h"

namespace textburn::host {

class PainterStack final : public FramePainter {
 public:
  void Add(std::unique_ptr<FramePainter> painter);
  std::size_t size() const { return painters_.size(); }

  // The band that covers every painter's band; a painter whose band is empty this frame is not
  // asked to paint it.
  bool Prepare(std::int64_t number, Band* band, std::string* error) override;
  bool Paint(int plane, std::string* error) override;

 private:
  std::vector<std::unique_ptr<FramePainter>> painters_;
  std::vector<char> active_;  // by painter, for the frame prepared last
};

}  // namespace textburn::host

#endif
