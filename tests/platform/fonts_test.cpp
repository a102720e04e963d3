/*
 * Checks that a font family and weight resolve to the matching file, compared by the path's ending
 * because the font folder differs between machines; the DejaVu fonts must be installed.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first: for a text shorter than the tail, such as an empty answer, the
  // subtraction would wrap around.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(FindFontFile, FindsTheFamilyInTheAskedWeight) {
  struct Case { const char* family; bool bold; const char* file; };
  const Case cases[] = {
      {"DejaVu Sans Mono", false, "/DejaVuSansMono.ttf"},
      {"DejaVu Sans Mono", true, "/DejaVuSansMono-Bold.ttf"},
      {"dejavu sans", false, "/DejaVuSans.ttf"},
      {"DejaVu Sans Condensed", true, "/DejaVuSansCondensed-Bold.ttf"},
  };
  for (const auto& c : cases) {
    EXPECT_PRED2(EndsWith, platform::FindFontFile(c.family, c.bold), c.file) << c.family;
  }
}

TEST(FindFontFile, NeverAnswersWithASubstitute) {
  EXPECT_EQ(platform::FindFontFile("Vantrel No Such Family", false), "");
  EXPECT_EQ(platform::FindFontFile("", false), "");
}

}  // namespace
