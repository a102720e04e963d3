// Fonts at fractional pixel sizes: the atlas that ImGui builds must hold the font at exactly the
// asked size. The expected metrics come straight from stb_truetype for that size, the way ImGui
// lays a font out (advance = scale * advance width, ascent = trunc(scale * ascent + 1), glyph top =
// bitmap box top + ascent).
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_truetype.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "shell/font_scale.h"
#include "shell/fonts_theme.h"
#include "shell/launcher_state.h"
#include "support/temp_folder.h"

namespace ui {
namespace {

TEST(FontLayoutFactor, IsTheSmallestPowerOfTwoThatMakesTheSizeWhole) {
  struct Case { float pixels; int factor; };
  const Case cases[] = {{15.0f, 1}, {14.5f, 2}, {22.5f, 2}, {18.75f, 4}, {18.125f, 8},
                        {14.0625f, 16}, {14.03125f, 0}, {14.3f, 0}};
  for (const Case& c : cases) EXPECT_EQ(FontLayoutFactor(c.pixels), c.factor) << c.pixels;
}

// What stb_truetype says about one font at one size.
struct Reference {
  stbtt_fontinfo info{};
  std::string bytes;
  float scale = 0;

  bool Load(const std::string& file, float pixels) {
    const std::optional<std::string> read = test::ReadText(file);
    if (!read) return false;
    bytes = *read;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0))) return false;
    scale = stbtt_ScaleForPixelHeight(&info, pixels);
    return true;
  }
  float Advance(int codepoint) const {
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&info, codepoint, &advance, &bearing);
    return scale * static_cast<float>(advance);
  }
  float Ascent() const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    return std::trunc(static_cast<float>(ascent) * scale + 1);
  }
  float Descent() const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    return std::trunc(static_cast<float>(descent) * scale - 1);
  }
  // Top of the glyph's bitmap as the launcher rasterises it (two samples across, one down).
  float GlyphTop(int codepoint) const {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBoxSubpixel(&info, codepoint, scale * 2, scale, 0, 0, &x0, &y0, &x1,
                                        &y1);
    return static_cast<float>(y0) + Ascent();
  }
};

class FractionalFont : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    State.ui_scale = 1;
    file_ = platform::FindFontFile("DejaVu Sans", false);
    ASSERT_FALSE(file_.empty()) << "DejaVu Sans is one of the launcher's dependencies";
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // Builds an atlas holding the font at each size the way the launcher loads it.
  std::vector<ImFont*> Build(const std::vector<float>& sizes) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    UseFractionalFontSizes(atlas);
    std::vector<ImFont*> fonts;
    for (const float size : sizes) fonts.push_back(LoadFont({{"DejaVu Sans", "DejaVu Sans", "DejaVu Sans"}, false, size}));
    EXPECT_TRUE(atlas.Build());
    return fonts;
  }

  void ExpectLaidOutAt(const ImFont& font, float pixels) {
    Reference reference;
    ASSERT_TRUE(reference.Load(file_, pixels));
    EXPECT_EQ(font.FontSize, pixels);
    EXPECT_EQ(font.Ascent, reference.Ascent()) << pixels;
    EXPECT_EQ(font.Descent, reference.Descent()) << pixels;
    for (const int codepoint : {'W', 'i', 'H', 'g', '0'}) {
      const ImFontGlyph* glyph = font.FindGlyphNoFallback(static_cast<ImWchar>(codepoint));
      ASSERT_NE(glyph, nullptr);
      EXPECT_EQ(glyph->AdvanceX, reference.Advance(codepoint)) << pixels << " " << char(codepoint);
      EXPECT_EQ(font.GetCharAdvance(static_cast<ImWchar>(codepoint)), glyph->AdvanceX);
      EXPECT_EQ(glyph->Y0, reference.GlyphTop(codepoint)) << pixels << " " << char(codepoint);
    }
  }

  std::string file_;
};

TEST_F(FractionalFont, WholeAndFractionalSizesAreLaidOutAtExactlyTheirSize) {
  // 14.5 and 12.5 are the launcher's label and console sizes; 18.125 is 14.5 at a scale of 1.25;
  // 15 and 19 build as ImGui builds them anyway.
  const std::vector<float> sizes = {15.0f, 14.5f, 12.5f, 11.5f, 18.125f, 19.0f};
  const std::vector<ImFont*> fonts = Build(sizes);
  for (size_t i = 0; i < sizes.size(); ++i) ExpectLaidOutAt(*fonts[i], sizes[i]);
}

TEST_F(FractionalFont, ARebuildOfTheAtlasKeepsTheSizes) {
  const std::vector<ImFont*> fonts = Build({14.5f});
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.ClearTexData();
  ASSERT_TRUE(atlas.Build());
  ExpectLaidOutAt(*fonts[0], 14.5f);
}

TEST_F(FractionalFont, TextIsMeasuredAtTheFractionalSize) {
  const std::vector<ImFont*> fonts = Build({14.5f});
  Reference reference;
  ASSERT_TRUE(reference.Load(file_, 14.5f));
  const char* text = "LAUNCH GAME";
  float expected = 0;
  for (const char* c = text; *c != 0; ++c) expected += reference.Advance(*c);
  const ImVec2 size = fonts[0]->CalcTextSizeA(14.5f, 1e6f, 0, text);
  EXPECT_FLOAT_EQ(size.x, expected);
  EXPECT_EQ(size.y, 14.5f);
  // The ellipsis that clipped text ends with is measured from the scaled glyphs too.
  const ImFontGlyph* ellipsis = fonts[0]->FindGlyph(fonts[0]->EllipsisChar);
  ASSERT_NE(ellipsis, nullptr);
  ASSERT_EQ(fonts[0]->EllipsisCharCount, 1);
  EXPECT_EQ(fonts[0]->EllipsisWidth, ellipsis->X1);
  EXPECT_LT(fonts[0]->EllipsisWidth, 14.5f);
}

}  // namespace
}  // namespace ui
