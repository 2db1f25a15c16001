// textburn: burns a line of text into BMP pictures and raw video streams through the
// textburn library, loaded at run time as any video host loads it.
#include <cstdio>
#include <string>
#include <vector>

#include "host/caption_engine.h"
#include "host/commands.h"
#include "host/report.h"

#if defined(TEXTBURN_HOST_BURN)
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#if defined(_WIN32)
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>
#endif

namespace {

const char kProgramHelp[] =
    "Usage: textburn COMMAND [options]\n"
    "Burns captions into pictures and video frames.\n"
    "Commands:\n"
    "  demo [OUT.bmp]             make a test picture with two sample lines (demo.bmp)\n"
    "  image IN OUT --text TEXT ...   burn a caption into a BMP or PNG picture\n"
    "  video --text TEXT ...          burn a caption, timecode or subtitles into frames,\n"
    "                                 standard input (YUV4MPEG2 or raw) to standard output\n"
#if defined(TEXTBURN_HOST_BURN)
    "  burn IN OUT --text TEXT ...    burn a caption into a video file, audio copied\n"
#endif
    "Run 'textburn COMMAND --help' for a command's options; 'textburn --version' for the\n"
    "version.\n";

// The arguments as UTF-8. Windows hands main() its arguments in the ANSI code page, which
// would lose characters before we convert the text to the font's character set.
std::vector<std::string> Arguments(int argc, char** argv) {
#if defined(_WIN32)
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide) {
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
      const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      std::string argument(length > 0 ? static_cast<std::size_t>(length) : 1, '\0');
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), length, nullptr, nullptr);
      argument.resize(argument.size() - 1);
      arguments.push_back(argument);
    }
    LocalFree(wide);
    return arguments;
  }
#endif
  return std::vector<std::string>(argv + 1, argv + argc);
}

#if defined(TEXTBURN_HOST_BURN)
// `burn` runs as a program of its own beside this one: ffmpeg's libraries and all they load
// would otherwise start with every command, and their start is not the same from run to run.
int RunBurnProgram(char** argv) {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    return textburn::host::ReportFailure("burn: cannot find this program's folder");
  }
  path.resize(static_cast<std::size_t>(length));
  path = path.substr(0, path.find_last_of('/') + 1) + TEXTBURN_BURN_PROGRAM;
  argv[1] = path.data();
  execv(path.c_str(), argv + 1);
  return textburn::host::ReportFailure(path + ": " + std::strerror(errno));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace textburn::host;
  std::vector<std::string> arguments = Arguments(argc, argv);
  if (arguments.empty()) return ReportUsage("", "no command given");
  const std::string command = arguments[0];
  arguments.erase(arguments.begin());
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kProgramHelp, stdout);
    return kExitSuccess;
  }
  if (command == "--version" || command == "-V" || command == "version") {
    std::printf("textburn %s\n", TEXTBURN_VERSION);
#if defined(TEXTBURN_HOST_CAPTION)
    std::printf("caption engine %s\n", textburn_caption_version());
#endif
    return kExitSuccess;
  }
  if (command == "demo") return RunDemo(arguments);
  if (command == "image") return RunImage(arguments);
  if (command == "video") return RunVideo(arguments);
#if defined(TEXTBURN_HOST_BURN)
  if (command == "burn") return RunBurnProgram(argv);
#endif
  return ReportUsage("", "unknown command '" + command + "'");
}
