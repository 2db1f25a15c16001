// The Windows font lookup's choices, on a list of faces of the test's own rather than the
// registry's: patterns read as fontconfig writes them, the face each pattern gets (the nearest
// slant, then weight, then width, as fontconfig ranks them; generic names; substitutes) and the
// order fallbacks are tried in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caption/windows_fonts.h"

namespace textburn::caption {
namespace {

TEST(WindowsFonts, PatternsReadAsFontconfigWritesThem) {
  const struct {
    const char* pattern;
    bool parsed;
    const char* family;
    bool bold;
    bool italic;
  } cases[] = {
      {"DejaVu Sans", true, "DejaVu Sans", false, false},
      {"DejaVu Sans:bold", true, "DejaVu Sans", true, false},
      {"DejaVu Serif:bold:italic", true, "DejaVu Serif", true, true},
      {"Arial-12:style=Bold Italic", true, "Arial", true, true},
      {"Arial:weight=200", true, "Arial", true, false},
      {"Arial:weight=80:slant=100", true, "Arial", false, true},
      {"Arial:slant=0:style=Oblique", true, "Arial", false, true},
      {"Segoe UI,Arial:bold", true, "Segoe UI", true, false},
      {"A\\:B", true, "A:B", false, false},
      {"  Padded  ", true, "Padded", false, false},
      {"Courier 10 Pitch", true, "Courier 10 Pitch", false, false},
      {"", true, "", false, false},
      {":bold", true, "", true, false},
      {"-12", false, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    WindowsFontPattern pattern;
    EXPECT_EQ(ParseWindowsFontPattern(c.pattern, &pattern), c.parsed);
    if (!c.parsed) continue;
    EXPECT_EQ(pattern.family, c.family);
    EXPECT_EQ(pattern.bold, c.bold);
    EXPECT_EQ(pattern.italic, c.italic);
  }
}

// DejaVu as the Linux fonts package has it: the light and condensed faces share the family.
std::vector<InstalledFace> Faces() {
  return {
      {"ExtraLight.ttf", 0, "DejaVu Sans", 200, 5, false},
      {"Condensed.ttf", 0, "DejaVu Sans", 400, 3, false},
      {"Sans.ttf", 0, "DejaVu Sans", 400, 5, false},
      {"Bold.ttf", 0, "DejaVu Sans", 700, 5, false},
      {"Oblique.ttf", 0, "DejaVu Sans", 400, 5, true},
      {"CondensedBoldOblique.ttf", 0, "DejaVu Sans", 700, 3, true},
      {"Serif.ttc", 1, "DejaVu Serif", 400, 5, false},
      {"tahoma.ttf", 0, "Tahoma", 400, 5, false},
      {"cour.ttf", 0, "Courier New", 400, 5, false},
      {"Fallback.ttf", 0, "Droid Sans Fallback", 400, 5, false},
      {"other.ttf", 0, "Other", 400, 5, false},
  };
}

TEST(WindowsFonts, EachPatternGetsTheNearestFace) {
  const std::vector<InstalledFace> faces = Faces();
  const struct {
    const char* family;
    bool bold;
    bool italic;
    const char* path;
    bool substituted;
  } cases[] = {
      {"DejaVu Sans", false, false, "Sans.ttf", false},
      {"dejavu sans", false, false, "Sans.ttf", false},
      {"DejaVu Sans", true, false, "Bold.ttf", false},
      {"DejaVu Sans", false, true, "Oblique.ttf", false},
      // Slant before weight: the bold oblique asked for is nearer than the upright bold.
      {"DejaVu Sans", true, true, "CondensedBoldOblique.ttf", false},
      {"DejaVu Serif", false, false, "Serif.ttc", false},
      {"DejaVu Serif", true, false, "Serif.ttc", false},
      {"sans-serif", false, false, "Sans.ttf", true},
      {"", false, false, "Sans.ttf", false},
      {"serif", false, false, "Serif.ttc", true},
      {"monospace", false, false, "cour.ttf", true},
      {"Tahoma", false, false, "tahoma.ttf", false},
      {"No Such Family", false, false, "Sans.ttf", true},
      {"No Such Family", true, false, "Bold.ttf", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
    WindowsFontPattern pattern;
    pattern.family = c.family;
    pattern.bold = c.bold;
    pattern.italic = c.italic;
    bool substituted = !c.substituted;
    const int chosen = ChooseWindowsFace(faces, pattern, &substituted);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(faces[static_cast<std::size_t>(chosen)].path, c.path);
    EXPECT_EQ(substituted, c.substituted);
  }
  // Without any sans-serif family the first face stands in; without faces there is none.
  const std::vector<InstalledFace> odd = {faces[10], faces[7]};
  WindowsFontPattern unknown;
  unknown.family = "Missing";
  bool substituted = false;
  EXPECT_EQ(ChooseWindowsFace(odd, unknown, &substituted), 1) << "Tahoma is a sans-serif";
  EXPECT_EQ(ChooseWindowsFace({faces[10]}, unknown, &substituted), 0);
  EXPECT_TRUE(substituted);
  EXPECT_EQ(ChooseWindowsFace({}, unknown, &substituted), -1);
}

TEST(WindowsFonts, FallbacksStartWithTheFamilyThenWideCoverage) {
  const std::vector<InstalledFace> faces = Faces();
  WindowsFontPattern pattern;
  pattern.family = "Tahoma";
  const std::vector<std::size_t> order = WindowsFallbackOrder(faces, pattern);
  std::vector<std::string> paths;
  for (std::size_t i : order) paths.push_back(faces[i].path);
  // Tahoma itself, DejaVu Sans (nearest style first: width, weight, then slant away), then the
  // CJK fallback of the coverage list, then the rest in list order.
  const std::vector<std::string> expected = {"tahoma.ttf",
                                             "Sans.ttf",
                                             "Condensed.ttf",
                                             "ExtraLight.ttf",
                                             "Bold.ttf",
                                             "Oblique.ttf",
                                             "CondensedBoldOblique.ttf",
                                             "Fallback.ttf",
                                             "Serif.ttc",
                                             "cour.ttf",
                                             "other.ttf"};
  EXPECT_EQ(paths, expected);
}

}  // namespace
}  // namespace textburn::caption
