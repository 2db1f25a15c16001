// textburn_dll_bench [--frames=N]: the DLL's Process beside the plain loop over a run list
// found beforehand, built with the same compiler and flags, on masks the real GDI draws. Runs
// under Wine through the build's runner:
//   cmake --preset mingw -DTEXTBURN_BUILD_BENCH=ON && cmake --build --preset mingw
//   build/mingw/wine-run build/mingw/bin/textburn_dll_bench.exe
// Each scene's mask comes from the DLL's own Prepare and, for the run list, from the same
// Prepare in a statically linked object; the two must paint the same bytes before anything is
// timed. Process and the loop take turns, a block of frames each, and each is timed on its own.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_scenes.h"
#include "overlay/overlay_seam.h"
#include "overlay/text_overlay.h"
#include "platform/gdi.h"
#include "run_list_kernel.h"
#include "textburn/textburn.h"

namespace textburn::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Scene {
  const FormatCase* format;
  bool bottomUp;
  FrameSize size;
  int chars;
  int pixels;
};

struct Result {
  double process;  // microseconds per frame
  double listed;
  double medianRatio;  // of Process to the loop, over blocks of frames
};

CreateIFunction LoadCreateI() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dll(path, length);
  const std::size_t slash = dll.find_last_of("\\/");
  dll = (slash == std::string::npos ? std::string() : dll.substr(0, slash + 1)) + "textburn.dll";
  HMODULE module = LoadLibraryA(dll.c_str());
  if (!module) return nullptr;
  return reinterpret_cast<CreateIFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, "createI")));
}

bool Run(CreateIFunction create, const Scene& s, int frames, Result& result) {
  const std::string text = SampleText(s.chars);
  const LOGFONTA font = BenchFont(s.pixels);
  std::int32_t width = s.size.width;
  std::int32_t height = s.bottomUp ? s.size.height : -s.size.height;
  std::uint16_t bits = s.format->bits;

  // The DLL's object, set up as a host would.
  OverlayInterface* dll = create();
  if (!dll) return false;
  dll->SetFrameFormat(&width, &height, &bits);
  dll->SetPixelFormat(s.format->code);
  dll->SetColor(200, 100, 50);
  dll->SetPosition(TextX(), TextY(s.size.height));
  dll->SetText(text.c_str(), static_cast<std::int32_t>(text.size()));
  dll->SetFont(font);
  const bool prepared = dll->Prepare() == 1;

  // The same text through the same GDI in a linked object, whose mask the run list is made of.
  TextOverlay mine(PlatformGdi());
  mine.SetFrameFormat(&width, &height, &bits);
  mine.SetPixelFormat(s.format->code);
  mine.SetColor(200, 100, 50);
  mine.SetText(text.c_str(), static_cast<std::int32_t>(text.size()));
  mine.SetFont(font);
  if (!prepared || mine.Prepare() != 1) {
    DestroyOverlay(dll);
    return false;
  }
  const FrameLayout& layout = OverlaySeam::Layout(mine);
  const TextMask& mask = OverlaySeam::Mask(mine);
  std::uint8_t colour[4] = {};
  OverlaySeam::Writer(mine)->WritePixel(colour);

  const std::size_t bytes = static_cast<std::size_t>(layout.stride) * s.size.height;
  std::vector<std::uint8_t> frame(bytes, 0x5A), listedFrame(bytes, 0x5A);
  const PaintTarget target{frame.data(),    layout.width,    layout.height,
                           layout.stride,   layout.bottomUp, s.format->bits / 8,
                           mask.bits.get(), mask.width,      mask.height,
                           mask.stride,     TextX(),         TextY(s.size.height)};
  const std::vector<ListedRun> runs = ListRuns(target);
  const bool painted = dll->Process(frame.data()) == 1;
  RunListPaint(runs, listedFrame.data(), target.bytesPerPixel, colour);
  if (!painted || frame != listedFrame) {
    std::fprintf(stderr, "%s: the DLL and the run list wrote different bytes\n", s.format->name);
    DestroyOverlay(dll);
    return false;
  }

  // Blocks of frames, Process's and the loop's taking turns; the median of the blocks' ratios
  // is what a moment of load on the machine moves least.
  constexpr int kBlock = 50;
  double process = 0, listed = 0;
  std::vector<double> ratios;
  for (int done = 0; done < frames; done += kBlock) {
    const Clock::time_point t0 = Clock::now();
    for (int k = 0; k < kBlock; ++k) dll->Process(frame.data());
    const Clock::time_point t1 = Clock::now();
    for (int k = 0; k < kBlock; ++k) RunListPaint(runs, frame.data(), target.bytesPerPixel, colour);
    const Clock::time_point t2 = Clock::now();
    const double p = std::chrono::duration<double>(t1 - t0).count();
    const double l = std::chrono::duration<double>(t2 - t1).count();
    process += p;
    listed += l;
    ratios.push_back(p / l);
  }
  std::sort(ratios.begin(), ratios.end());
  const double blocks = static_cast<double>(ratios.size()) * kBlock;
  result = {process * 1e6 / blocks, listed * 1e6 / blocks, ratios[ratios.size() / 2]};
  DestroyOverlay(dll);
  return true;
}

}  // namespace
}  // namespace textburn::bench

int main(int argc, char** argv) {
  using namespace textburn::bench;
  int frames = 20000;
  for (int k = 1; k < argc; ++k)
    if (std::strncmp(argv[k], "--frames=", 9) == 0) frames = std::max(1, std::atoi(argv[k] + 9));
  const CreateIFunction create = LoadCreateI();
  if (!create) {
    std::fprintf(stderr, "textburn.dll or its createI not found\n");
    return 1;
  }
  std::printf("%-30s %10s %10s %8s %12s\n", "scene (format/rows/frame/text)", "Process us",
              "List us", "P/List", "median P/List");
  int failed = 0;
  for (const FormatCase& format : kFormats)
    for (bool bottomUp : {true, false}) {
      const Scene scene{&format, bottomUp, {1920, 1080}, 40, 48};
      Result r{};
      const std::string name =
          std::string(format.name) + (bottomUp ? "/bu" : "/td") + "/1920x1080/40ch/48px";
      if (!Run(create, scene, frames, r)) {
        std::printf("%-30s failed\n", name.c_str());
        ++failed;
        continue;
      }
      std::printf("%-30s %10.2f %10.2f %8.2f %12.2f\n", name.c_str(), r.process, r.listed,
                  r.process / r.listed, r.medianRatio);
    }
  return failed ? 1 : 0;
}
