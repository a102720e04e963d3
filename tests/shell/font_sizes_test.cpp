// The sizes the launcher's fonts are drawn at. ImGui draws text at whole pixel sizes and rounds a
// fractional size to the nearest one, which would grow 14.5 px text to 15 px and push it past the
// room laid out for it; the launcher loads each role at the whole size at or below its scaled
// size, and its text is then drawn and measured at exactly the size it was loaded at. Expected
// widths come straight from stb_truetype.
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_truetype.h>

#include <cmath>
#include <string>

#include "platform/fonts.h"
#include "screens/widgets.h"
#include "shell/fonts_theme.h"
#include "shell/launcher_state.h"
#include "support/imgui_context.h"
#include "support/temp_folder.h"

namespace ui {
namespace {

TEST(FontPixels, IsTheWholeSizeAtOrBelowTheScaledSize) {
  struct Case { float size, scale, pixels; };
  const Case cases[] = {
      {15.0f, 1.0f, 15.0f},  {14.5f, 1.0f, 14.0f},   {12.5f, 1.0f, 12.0f},  {11.5f, 1.0f, 11.0f},
      {19.0f, 1.25f, 23.0f}, {14.5f, 1.25f, 18.0f},  {15.0f, 1.5f, 22.0f},  {14.5f, 1.5f, 21.0f},
      {12.0f, 1.75f, 21.0f}, {16.0f, 1.125f, 18.0f}, {11.5f, 2.0f, 23.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(FontPixels(c.size, c.scale), c.pixels) << c.size << " x " << c.scale;
}

// The width of text in one font at one size, as stb_truetype lays it out.
float ReferenceWidth(const std::string& file, float pixels, const char* text) {
  const std::optional<std::string> bytes = test::ReadText(file);
  if (!bytes) return -1;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  stbtt_fontinfo info{};
  if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0))) return -1;
  const float scale = stbtt_ScaleForPixelHeight(&info, pixels);
  float width = 0;
  for (const char* c = text; *c != 0; ++c) {
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&info, *c, &advance, &bearing);
    width += scale * static_cast<float>(advance);
  }
  return width;
}

class FontSizes : public ::testing::TestWithParam<float> {
 protected:
  void SetUp() override {
    State.ui_scale = GetParam();
    BuildFonts();
    ApplyTheme();
  }
  void TearDown() override { State.ui_scale = 1; }

  test::ImGuiContextForTests imgui_{800, 600};
};

TEST_P(FontSizes, EachRoleIsDrawnAndMeasuredAtTheSizeItWasLoadedAt) {
  // The body role's families, as the launcher tries them.
  const std::string file =
      FontFileFor({{"Bahnschrift", "Segoe UI", "DejaVu Sans Condensed"}, false, 15.0f});
  ASSERT_FALSE(file.empty()) << "DejaVu is one of the launcher's dependencies";
  ImGui::NewFrame();
  ImGui::Begin("text");
  for (ImFont* font : {State.FontBody, State.FontHeading, State.FontLabel, State.FontConsole,
                       State.FontHud}) {
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->LegacySize, std::floor(font->LegacySize)) << "a whole size";
    PushFontAtItsSize(font);
    EXPECT_EQ(ImGui::GetFontSize(), font->LegacySize) << "ImGui's widgets draw it at its size";
    ImGui::PopFont();
  }
  // The body font, measured by the screens and by ImGui alike.
  const char* text = "LAUNCH GAME";
  const float expected = ReferenceWidth(file, State.FontBody->LegacySize, text);
  EXPECT_FLOAT_EQ(State.FontBody->CalcTextSizeA(State.FontBody->LegacySize, 1e6f, 0, text).x,
                  expected);
  PushFontAtItsSize(State.FontBody);
  EXPECT_EQ(ImGui::CalcTextSize(text).x, std::ceil(expected)) << "ImGui rounds a width up";
  ImGui::PopFont();
  ImGui::End();
  ImGui::EndFrame();
}

INSTANTIATE_TEST_SUITE_P(UiScales, FontSizes, ::testing::Values(1.0f, 1.25f, 1.5f));

}  // namespace
}  // namespace ui
