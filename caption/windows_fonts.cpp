/*
 * Answers font patterns and per-character fallback from the fonts registered with Windows. The
 * first lookup reads the registry, opens the listed files with FreeType and keeps one entry per
 * face in a shared list. ResolveFontPattern parses a pattern, chooses a face from that list and
 * hands the parsed pattern on in the source, and FontFallback sorts the same list by such a
 * pattern and searches it for a face holding a character. Faces are referred to by their index in
 * the list, which does not change once built. Character ranges are read on demand under the list's
 * lock.
 */
#include "caption/windows_fonts.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>

#include "caption/font_config.h"
#include "caption/font_fallback.h"
#include "caption/ft_handles.h"

#include FT_TRUETYPE_TABLES_H

namespace textburn::caption {

namespace {

// Folds ASCII letters alone; the bytes of other UTF-8 characters pass unchanged, so names outside
// ASCII match only byte for byte.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Only `text` is folded, so `word` must be given in lower case.
bool Contains(const std::string& text, const char* word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  return lower.find(word) != std::string::npos;
}

// The families a generic name stands for, in the order they are tried.
// DejaVu first, as fontconfig has it, so that where it is installed a caption is drawn as on Linux.
const char* const kSans[] = {
    "DejaVu Sans",         "Segoe UI", "Arial", "Tahoma", "Verdana", "Liberation Sans",
    "Microsoft Sans Serif"};
const char* const kSerif[] = {"DejaVu Serif", "Times New Roman", "Cambria", "Liberation Serif"};
const char* const kMono[] = {"DejaVu Sans Mono", "Consolas", "Courier New", "Liberation Mono"};
// Families that cover many scripts between them, tried for fallback after the caption's own.
const char* const kCoverage[] = {
    "DejaVu Sans",     "Segoe UI",        "Arial",      "Tahoma",           "Microsoft Sans Serif",
    "Segoe UI Symbol", "Segoe UI Emoji",  "Nirmala UI", "Leelawadee UI",    "Ebrima",
    "Gadugi",          "Microsoft YaHei", "Yu Gothic",  "Malgun Gothic",    "SimSun",
    "MS Gothic",       "Gulim",           "Noto Sans",  "Noto Sans CJK SC", "Droid Sans Fallback"};

bool IsAlias(const std::string& family, std::initializer_list<const char*> aliases) {
  for (const char* alias : aliases)
    if (SameName(family, alias)) return true;
  return false;
}

// The families to try for `family`: itself, or the list a generic name stands for.
std::vector<std::string> FamiliesFor(const std::string& family, bool* generic) {
  *generic = true;
  // An empty family counts as generic and gets the sans list, so a pattern such as ":bold" still
  // has families to try.
  if (family.empty() || IsAlias(family, {"sans-serif", "sans"}))
    return {std::begin(kSans), std::end(kSans)};
  if (IsAlias(family, {"serif"})) return {std::begin(kSerif), std::end(kSerif)};
  if (IsAlias(family, {"monospace", "mono"})) return {std::begin(kMono), std::end(kMono)};
  *generic = false;
  return {family};
}

// Slant counts before weight, weight before width (a weight class is at most 1000 away).
int StyleDistance(const InstalledFace& face, const WindowsFontPattern& pattern) {
  // For an upright regular pattern, a 400 face of width 3 scores 2, a 300 face of width 5 scores
  // 1000 and an italic 400 face 100000. Weights lie in 1 to 1000 and widths in 1 to 9, so weight
  // and width together stay below 7000 and can't outweigh a wrong slant.
  const int weight = std::abs(face.weight - (pattern.bold ? 700 : 400));
  return (face.italic != pattern.italic ? 100000 : 0) + weight * 10 + std::abs(face.width - 5);
}

// The nearest style of `family` in the list, or -1.
int NearestOfFamily(const std::vector<InstalledFace>& faces, const std::string& family,
                    const WindowsFontPattern& pattern) {
  int best = -1;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (!SameName(faces[i].family, family)) continue;
    // The strict comparison keeps the earlier face on a tie, so the choice follows the list's
    // order.
    if (best < 0 || StyleDistance(faces[i], pattern) < StyleDistance(faces[best], pattern))
      best = static_cast<int>(i);
  }
  return best;
}

// Sets flags and never clears them, so several words add up. The words are searched for as
// substrings: "SemiBold" counts as bold, while "Regular" changes nothing.
void ApplyStyleWord(const std::string& word, WindowsFontPattern* out) {
  if (Contains(word, "bold") || Contains(word, "black") || Contains(word, "heavy"))
    out->bold = true;
  if (Contains(word, "italic") || Contains(word, "oblique")) out->italic = true;
}

// A face's characters as sorted ranges, read once.
using Ranges = std::vector<std::pair<char32_t, char32_t>>;

Ranges ReadRanges(FT_Face face) {
  Ranges ranges;
  FT_UInt glyph = 0;
  // FreeType returns codes in ascending order and sets the glyph to 0 at the end, so the ranges
  // come out sorted and disjoint, as the binary search in InstalledFaceCovers needs. Codes 0x41,
  // 0x42, 0x43 and 0x61 give (0x41, 0x43) and (0x61, 0x61).
  for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
       c = FT_Get_Next_Char(face, c, &glyph)) {
    const auto code = static_cast<char32_t>(c);
    if (!ranges.empty() && ranges.back().second + 1 == code) {
      ranges.back().second = code;
    } else {
      ranges.emplace_back(code, code);
    }
  }
  return ranges;
}

// `faces` is complete before the list is shared and is read without the lock. `ranges` runs
// parallel to it, index for index.
struct FontList {
  std::vector<InstalledFace> faces;
  std::mutex lock;  // over what follows
  FtLibrary library;
  std::vector<std::unique_ptr<Ranges>> ranges;  // per face, null until read
};

// The flag fires once, so no new list is made after FreeWindowsFontList has emptied the pointer:
// that call must come after the last lookup.
std::once_flag listed;
std::atomic<FontList*> shared{nullptr};

std::wstring FontsFolder() {
  wchar_t windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
  // more means that nothing usable was written.
  if (length == 0 || length >= MAX_PATH) return L"C:\\Windows\\Fonts\\";
  return std::wstring(windows, length) + L"\\Fonts\\";
}

bool IsFontFile(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring extension = name.substr(dot + 1);
  for (wchar_t& c : extension)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return extension == L"ttf" || extension == L"otf" || extension == L"ttc" || extension == L"otc";
}

// The files one registry key lists, as full paths.
void ListRegistryFonts(HKEY root, const std::wstring& folder, std::vector<std::string>* files) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return;
  std::vector<wchar_t> name(16384);
  std::vector<wchar_t> data(MAX_PATH * 2);
  for (DWORD i = 0;; ++i) {
    // The call overwrites both lengths with what it stored. Without setting them back, a short
    // entry would shrink the room offered to the next.
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    DWORD type = 0;
    const LONG status = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // An entry that can't be read, such as one too long for the buffer, is skipped and the listing
    // goes on.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    // Registry strings carry their length in bytes and may or may not include a terminating zero,
    // so zeros at the end are stripped before the extension is tested.
    std::wstring file(data.data(), dataBytes / sizeof(wchar_t));
    while (!file.empty() && file.back() == L'\0') file.pop_back();
    if (file.empty() || !IsFontFile(file)) continue;
    // "C:\x.ttf" and "\\server\x.ttf" are taken as they are; a bare "arial.ttf" is looked for in
    // the fonts folder.
    const bool absolute = file.size() > 2 && (file[1] == L':' || file[0] == L'\\');
    files->push_back(Utf8FromWide(absolute ? file : folder + file));
  }
  RegCloseKey(key);
}

FontList* MakeFontList() {
  auto list = std::make_unique<FontList>();
  FT_Library library = nullptr;
  // Without FreeType the list is empty rather than null, so callers simply see no installed fonts.
  if (FT_Init_FreeType(&library)) return list.release();
  list->library.reset(library);
  std::vector<std::string> files;
  const std::wstring folder = FontsFolder();
  ListRegistryFonts(HKEY_LOCAL_MACHINE, folder, &files);
  ListRegistryFonts(HKEY_CURRENT_USER, folder, &files);
  // A file listed twice (per machine and per user) counts once.
  std::sort(files.begin(), files.end());
  // unique() drops neighbours only, hence the sort, which also makes the order of faces
  // independent of the registry's.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  for (const std::string& file : files) {
    std::string ignored;
    // `count` starts at 1 so that the first face is opened, and that face tells how many there
    // are: a collection of three goes on to indexes 1 and 2. A face that fails to open ends its
    // file.
    for (std::int32_t index = 0, count = 1; index < count; ++index) {
      FtFace face;
      if (!OpenFace(library, file, index, &face, &ignored, FontReading::kInPieces)) break;
      // FreeType reads the bits above the low 16 of a face index as a named instance, so the count
      // is capped to keep indexes below them.
      count = static_cast<std::int32_t>(std::min<FT_Long>(face->num_faces, 0xFFFF));
      if (!face->family_name) continue;
      InstalledFace installed;
      installed.path = file;
      installed.index = index;
      installed.family = face->family_name;
      installed.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2));
      // FreeType marks a missing OS/2 table with version 0xFFFF. Then, or with a weight outside 1
      // to 1000, the bold flag decides between 700 and 400; a width outside 1 to 9 counts as 5,
      // the normal width.
      if (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) {
        installed.weight = os2->usWeightClass;
        installed.width = os2->usWidthClass >= 1 && os2->usWidthClass <= 9 ? os2->usWidthClass : 5;
      } else {
        installed.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
      }
      list->faces.push_back(std::move(installed));
    }
  }
  list->ranges.resize(list->faces.size());
  return list.release();
}

// Threads that arrive while the first is building the list wait in call_once, so none sees a null
// pointer or a partial list.
FontList& SharedFontList() {
  std::call_once(listed, [] { shared.store(MakeFontList()); });
  return *shared.load();
}

}  // namespace

// Invalidates references obtained from InstalledFaces. A second call deletes null, which does
// nothing.
void FreeWindowsFontList() { delete shared.exchange(nullptr); }

// Malformed UTF-8 gives an empty string, because MB_ERR_INVALID_CHARS makes the measuring call
// fail. The length is passed explicitly, so no terminating zero is counted.
std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), length);
  return wide;
}

// With no flags set, an unpaired surrogate becomes U+FFFD instead of failing the conversion.
std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

// "Noto Sans-12:weight=200:italic" gives the family "Noto Sans", bold because 200 is at least 150,
// and italic from the bare word. Unknown keys are ignored.
bool ParseWindowsFontPattern(const std::string& pattern, WindowsFontPattern* out) {
  *out = WindowsFontPattern{};
  // The family runs to the first unescaped colon; of a list, the first; a size after a dash
  // is of no concern to the lookup.
  std::string family;
  std::size_t i = 0;
  for (; i < pattern.size() && pattern[i] != ':'; ++i) {
    // A backslash makes the next character literal, so "A\:B" is the family "A:B"; one at the very
    // end is kept as itself.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      family += pattern[++i];
    } else if (pattern[i] == ',') {
      while (i < pattern.size() && pattern[i] != ':') ++i;
      // Leaves `i` on the colon, or at the end, where the element loop below expects it.
      break;
    } else {
      family += pattern[i];
    }
  }
  // Only digits and dots after the last dash make a size: "Arial-12" becomes "Arial", while
  // "Semi-Bold" and "Arial-" stay whole.
  const std::size_t dash = family.rfind('-');
  if (dash != std::string::npos && dash + 1 < family.size() &&
      family.find_first_not_of("0123456789.", dash + 1) == std::string::npos)
    family.erase(dash);
  while (!family.empty() && family.back() == ' ') family.pop_back();
  while (!family.empty() && family.front() == ' ') family.erase(0, 1);
  out->family = family;
  // `i` stands on the colon before each element. A missing next colon is clamped to the pattern's
  // end, which finishes the loop; a colon at the very end yields an empty element that sets
  // nothing.
  while (i < pattern.size()) {
    const std::size_t end = std::min(pattern.find(':', i + 1), pattern.size());
    const std::string element = pattern.substr(i + 1, end - i - 1);
    const std::size_t equals = element.find('=');
    if (equals == std::string::npos) {
      ApplyStyleWord(element, out);
    } else {
      const std::string key = element.substr(0, equals);
      const std::string value = element.substr(equals + 1);
      if (SameName(key, "weight") || SameName(key, "style") || SameName(key, "slant")) {
        // atoi gives 0 for a word, so "weight=bold" passes the numeric tests by and is settled by
        // ApplyStyleWord.
        const int number = std::atoi(value.c_str());
        if (SameName(key, "weight") && number >= 150) out->bold = true;
        if (SameName(key, "slant") && number > 0) out->italic = true;
        ApplyStyleWord(value, out);
      }
    }
    i = end;
  }
  // An empty family is accepted if the pattern is empty or starts with its elements, as ":bold"
  // does. ",Arial" or "-12:bold" is refused, having text before the colon but no family.
  return !family.empty() || pattern.empty() || pattern[0] == ':';
}

// Returns an index into `faces`, or -1 if there are none. Family order counts before style: the
// first family with a face wins, even if a later one has a closer style. `substituted` is set when
// a named family is missing and also when a generic name was resolved, but not for an empty
// family.
int ChooseWindowsFace(const std::vector<InstalledFace>& faces, const WindowsFontPattern& pattern,
                      bool* substituted) {
  *substituted = false;
  if (faces.empty()) return -1;
  bool generic = false;
  for (const std::string& family : FamiliesFor(pattern.family, &generic)) {
    const int found = NearestOfFamily(faces, family, pattern);
    if (found >= 0) {
      *substituted = generic && !pattern.family.empty();
      return found;
    }
  }
  *substituted = !pattern.family.empty();
  for (const char* family : kSans) {
    const int found = NearestOfFamily(faces, family, pattern);
    if (found >= 0) return found;
  }
  // With no sans family installed either, the first face in the list is better than none.
  return 0;
}

// Returns every face, best first. For "Arial" the groups are Arial 0, DejaVu Sans 1, Segoe UI 2
// and so on; faces of unlisted families share the last group, 21, so they are still tried. Within
// a group the nearest style leads.
std::vector<std::size_t> WindowsFallbackOrder(const std::vector<InstalledFace>& faces,
                                              const WindowsFontPattern& pattern) {
  bool generic = false;
  std::vector<std::string> families = FamiliesFor(pattern.family, &generic);
  families.insert(families.end(), std::begin(kCoverage), std::end(kCoverage));
  auto group = [&](const InstalledFace& face) {
    // The first match counts, so a family that is both asked for and in kCoverage keeps its
    // earlier place.
    for (std::size_t k = 0; k < families.size(); ++k)
      if (SameName(face.family, families[k])) return k;
    return families.size();
  };
  std::vector<std::size_t> order(faces.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::size_t groupA = group(faces[a]);
    const std::size_t groupB = group(faces[b]);
    if (groupA != groupB) return groupA < groupB;
    return StyleDistance(faces[a], pattern) < StyleDistance(faces[b], pattern);
  });
  return order;
}

const std::vector<InstalledFace>& InstalledFaces() { return SharedFontList().faces; }

// `face` must be a valid index into InstalledFaces(); it is not checked. The first question about
// a face reads its whole character map, later ones search the stored ranges.
bool InstalledFaceCovers(std::size_t face, char32_t c) {
  FontList& list = SharedFontList();
  // Held while the font is opened too, since FreeType doesn't allow faces to be opened and closed
  // on one library from several threads at once.
  std::lock_guard<std::mutex> hold(list.lock);
  std::unique_ptr<Ranges>& ranges = list.ranges[face];
  if (!ranges) {
    // Stored before the file is opened, so a font that can't be opened covers nothing and is not
    // tried again.
    ranges = std::make_unique<Ranges>();
    FtFace opened;
    std::string ignored;
    if (list.library && OpenFace(list.library.get(), list.faces[face].path, list.faces[face].index,
                                 &opened, &ignored, FontReading::kInPieces))
      *ranges = ReadRanges(opened.get());
  }
  // Finds the first range starting after `c`; only the one before it can hold `c`. With (0x41,
  // 0x43) and (0x61, 0x61), 0x50 lands on the second, and the first ends at 0x43, so it is not
  // covered.
  const auto after = std::upper_bound(
      ranges->begin(), ranges->end(), c,
      [](char32_t code, const std::pair<char32_t, char32_t>& range) { return code < range.first; });
  return after != ranges->begin() && c <= std::prev(after)->second;
}

bool ResolveFontPattern(const FontRequest& request, FontSource* source, std::string* message) {
  auto pattern = std::make_unique<WindowsFontPattern>();
  if (!ParseWindowsFontPattern(request.pattern, pattern.get())) {
    *message = "font pattern \"" + request.pattern + "\" cannot be parsed";
    return false;
  }
  // The request can add bold or italic but not take away what the pattern asks for.
  pattern->bold = pattern->bold || request.bold;
  pattern->italic = pattern->italic || request.italic;
  const std::vector<InstalledFace>& faces = InstalledFaces();
  bool substituted = false;
  const int chosen = ChooseWindowsFace(faces, *pattern, &substituted);
  if (chosen < 0) {
    *message = "no font matches \"" + request.pattern + "\" (no fonts are installed)";
    return false;
  }
  const InstalledFace& face = faces[static_cast<std::size_t>(chosen)];
  // `source` is written only from here on, so a failed lookup leaves it untouched.
  source->path = face.path;
  source->faceIndex = face.index;
  source->substitute = substituted ? face.family : std::string();
  source->pattern = std::move(pattern);
  return true;
}

// The family stays empty, so fallback for a font given as a file starts with the sans families in
// the file's requested style.
FallbackPattern FallbackPatternForFile(const FontRequest& request) {
  auto pattern = std::make_unique<WindowsFontPattern>();
  pattern->bold = request.bold;
  pattern->italic = request.italic;
  return pattern;
}

// Positions returned by Find before this call no longer apply; sorting waits for the next Find.
void FontFallback::Reset(FallbackPattern pattern) {
  pattern_ = std::move(pattern);
  fonts_.clear();
  sorted_ = false;
}

void FontFallback::Sort() {
  // Set even without a pattern: the order then stays empty and Find returns -1 without sorting
  // again.
  sorted_ = true;
  if (pattern_) fonts_ = WindowsFallbackOrder(InstalledFaces(), *pattern_);
}

// Returns a position in the fallback order, not an index into InstalledFaces(); Path and FaceIndex
// take that position. The search stops at the first hit, so fonts further down are not opened for
// it.
int FontFallback::Find(char32_t c) {
  if (!sorted_) Sort();
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (InstalledFaceCovers(fonts_[i], c)) return static_cast<int>(i);
  return -1;
}

// `position` must come from a successful Find since the last Reset; -1 is not handled.
std::string FontFallback::Path(int position) const {
  return InstalledFaces()[fonts_[static_cast<std::size_t>(position)]].path;
}

std::int32_t FontFallback::FaceIndex(int position) const {
  return InstalledFaces()[fonts_[static_cast<std::size_t>(position)]].index;
}

bool FindColourFont(std::string* path, std::int32_t* faceIndex) {
  // Windows' own colour emoji (layers of outlines), else a colour font installed beside it.
  for (const char* family : {"Segoe UI Emoji", "Noto Color Emoji"}) {
    // Families are the outer loop, so Segoe UI Emoji wins wherever the two stand in the list. The
    // outputs stay untouched if neither is found.
    for (const InstalledFace& face : InstalledFaces()) {
      if (!SameName(face.family, family)) continue;
      *path = face.path;
      *faceIndex = face.index;
      return true;
    }
  }
  return false;
}

}  // namespace textburn::caption
