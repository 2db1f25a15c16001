// Loads the frei0r filter as a host does (the library by its path, then its f0r_ entry points by
// name), paints a fixed table of captions into frames and prints the filter's description and a
// digest of each frame it wrote, one line each. Built for Linux and for Windows, so that the
// Linux filter's lines and the Windows DLL's under Wine can be compared: the same font files
// give the same bytes. Fails (status 1) where an entry point is missing, a frame is left
// unpainted or the filter writes outside its frame, so that two filters that both do nothing do
// not agree by accident.
//   textburn_frei0r_digests FILTER FONT_FOLDER
#include <frei0r.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
void* Open(const char* path) {
  // The path as a host takes it from FREI0R_PATH: made whole, in UTF-16.
  const int size = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), size);
  wchar_t full[MAX_PATH];
  if (GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr) == 0) return nullptr;
  return reinterpret_cast<void*>(LoadLibraryW(full));
}
void* Symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
#else
void* Open(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void* Symbol(void* library, const char* name) { return dlsym(library, name); }
#endif

struct Filter {
  int (*init)() = nullptr;
  void (*deinit)() = nullptr;
  void (*pluginInfo)(f0r_plugin_info_t*) = nullptr;
  void (*paramInfo)(f0r_param_info_t*, int) = nullptr;
  f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
  void (*destruct)(f0r_instance_t) = nullptr;
  void (*setParam)(f0r_instance_t, f0r_param_t, int) = nullptr;
  void (*getParam)(f0r_instance_t, f0r_param_t, int) = nullptr;
  void (*update)(f0r_instance_t, double, const uint32_t*, uint32_t*) = nullptr;
};

template <typename F>
bool Find(void* library, F* f, const char* name) {
  *f = reinterpret_cast<F>(Symbol(library, name));
  if (!*f) std::fprintf(stderr, "the filter has no %s\n", name);
  return *f != nullptr;
}

// A parameter value as the table writes it: a string, a number (double or bool) or a colour.
struct Value {
  const char* name;
  const char* text;
  double number;
  float rgb[3];
};

struct Case {
  const char* name;
  unsigned width;
  unsigned height;
  Value values[8];  // up to the first with no name
};

// Font values name files in the folder given; the filter gets their paths (which hold a /).
const Case kCases[] = {
    {"plain", 160, 48, {{"text", "Hamburgefonstiv", 0, {}}, {"font", "DejaVuSans.ttf", 0, {}}}},
    {"outline-box",
     161,
     51,
     {{"text", "Outline (box)", 0, {}},
      {"font", "DejaVuSans-Bold.ttf", 0, {}},
      {"size", nullptr, 18, {}},
      {"outline", nullptr, 2, {}},
      {"outline-colour", nullptr, 0, {0.1f, 0.2f, 0.3f}},
      {"box", nullptr, 1, {}},
      {"box-colour", nullptr, 0, {0.9f, 0.9f, 0.2f}}}},
    {"hebrew-arabic",
     160,
     64,
     {{"text", "שלום עולם\nمرحبا بالعالم", 0, {}},
      {"font", "DejaVuSans.ttf", 0, {}},
      {"size", nullptr, 16, {}},
      {"colour", nullptr, 0, {1.0f, 0.5f, 0.0f}},
      {"alignment", "center", 0, {}},
      {"y", nullptr, 0.5, {}}}},
    {"cjk-wrapped",
     120,
     72,
     {{"text", "中文字幕测试中文字幕", 0, {}},
      {"font", "DroidSansFallbackFull.ttf", 0, {}},
      {"size", nullptr, 16, {}},
      {"wrap", nullptr, 70, {}},
      {"opacity", nullptr, 0.7, {}}}},
    {"thai-wrapped",
     120,
     72,
     {{"text", "ภาษาไทยง่ายมาก", 0, {}},
      {"font", "Garuda.ttf", 0, {}},
      {"size", nullptr, 16, {}},
      {"wrap", nullptr, 60, {}}}},
    // Moves with the host's time and counts its frames: each update paints another frame.
    {"moving-template",
     160,
     48,
     {{"text", "frame %{frame}", 0, {}},
      {"font", "DejaVuSans.ttf", 0, {}},
      {"size", nullptr, 14, {}},
      {"x-expression", "5+t*37.3", 0, {}},
      {"alpha-expression", "0.4+t/4", 0, {}}}},
};

constexpr double kTimes[] = {0.0, 0.04, 1.5};
// Pixels written past the frame are caught here.
constexpr std::size_t kGuard = 64;
constexpr uint32_t kGuardWord = 0xA5C3E10Fu;

std::uint64_t Digest(const uint32_t* words, std::size_t count) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the bytes, R G B A
  for (std::size_t i = 0; i < count; ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (words[i] >> shift) & 0xFFu;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

bool Set(const Filter& f, f0r_instance_t instance, int count, const Value& v,
         const std::string& fonts) {
  f0r_param_info_t info{};
  for (int i = 0; i < count; ++i) {
    f.paramInfo(&info, i);
    if (std::strcmp(info.name, v.name) != 0) continue;
    if (info.type == F0R_PARAM_STRING) {
      std::string text = std::strcmp(v.name, "font") == 0 ? fonts + "/" + v.text : v.text;
      f0r_param_string value = text.data();
      f.setParam(instance, &value, i);
    } else if (info.type == F0R_PARAM_COLOR) {
      f0r_param_color_t colour{v.rgb[0], v.rgb[1], v.rgb[2]};
      f.setParam(instance, &colour, i);
    } else {
      double number = v.number;
      f.setParam(instance, &number, i);
    }
    return true;
  }
  std::fprintf(stderr, "the filter has no parameter %s\n", v.name);
  return false;
}

int PaintCases(const Filter& f, int paramCount, const std::string& fonts) {
  int failures = 0;
  for (const Case& c : kCases) {
    f0r_instance_t instance = f.construct(c.width, c.height);
    if (!instance) {
      std::fprintf(stderr, "%s: no instance\n", c.name);
      ++failures;
      continue;
    }
    for (const Value& v : c.values) {
      if (v.name && !Set(f, instance, paramCount, v, fonts)) ++failures;
    }
    const std::size_t pixels = std::size_t{c.width} * c.height;
    std::vector<uint32_t> in(pixels);
    for (std::size_t i = 0; i < pixels; ++i)
      in[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8 & 0x3F3F3Fu);
    std::vector<uint32_t> out(pixels + 2 * kGuard, kGuardWord);
    for (double t : kTimes) {
      f.update(instance, t, in.data(), out.data() + kGuard);
      bool guarded = true;
      for (std::size_t i = 0; i < kGuard; ++i)
        guarded = guarded && out[i] == kGuardWord && out[kGuard + pixels + i] == kGuardWord;
      const bool painted = std::memcmp(out.data() + kGuard, in.data(), pixels * 4) != 0;
      if (!guarded || !painted) {
        std::fprintf(stderr, "%s at %g: %s\n", c.name, t,
                     guarded ? "nothing painted" : "written outside the frame");
        ++failures;
      }
      std::printf("%s t=%g %016llx\n", c.name, t,
                  static_cast<unsigned long long>(Digest(out.data() + kGuard, pixels)));
    }
    f.destruct(instance);
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: textburn_frei0r_digests FILTER FONT_FOLDER\n");
    return 2;
  }
  void* library = Open(argv[1]);
  if (!library) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  Filter f;
  const bool found =
      Find(library, &f.init, "f0r_init") && Find(library, &f.deinit, "f0r_deinit") &&
      Find(library, &f.pluginInfo, "f0r_get_plugin_info") &&
      Find(library, &f.paramInfo, "f0r_get_param_info") &&
      Find(library, &f.construct, "f0r_construct") && Find(library, &f.destruct, "f0r_destruct") &&
      Find(library, &f.setParam, "f0r_set_param_value") &&
      Find(library, &f.getParam, "f0r_get_param_value") && Find(library, &f.update, "f0r_update");
  // The library stays loaded until the process ends: unloaded, the text libraries' process-wide
  // state would read as leaks to LeakSanitizer.
  if (!found || !f.init()) return 1;
  f0r_plugin_info_t info{};
  f.pluginInfo(&info);
  std::printf("plugin %s type %d colour model %d frei0r %d version %d.%d params %d\n", info.name,
              info.plugin_type, info.color_model, info.frei0r_version, info.major_version,
              info.minor_version, info.num_params);
  for (int i = 0; i < info.num_params; ++i) {
    f0r_param_info_t param{};
    f.paramInfo(&param, i);
    std::printf("param %d %s type %d\n", i, param.name, param.type);
  }
  const int failures = PaintCases(f, info.num_params, argv[2]);
  f.deinit();
  std::fprintf(stderr, "%zu captions painted, %d failures\n", std::size(kCases), failures);
  return failures == 0 ? 0 : 1;
}
