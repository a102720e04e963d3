/*
 * Turns each font role into an ImGui font at a whole pixel size and sets the style that widgets
 * are drawn with. BuildFonts empties the atlas and loads the roles through LoadFont, which gets
 * its file from FontFileFor and its size from FontPixels. The fonts and the theme both depend on
 * State.ui_scale, so a change of scale needs BuildFonts and ApplyTheme run again, between frames.
 */
#include "shell/fonts_theme.h"

#include <imgui.h>

#include <cmath>

#include "platform/fonts.h"
#include "shell/launcher_state.h"

namespace ui {
namespace {

// Latin-1, general punctuation (dashes, bullet, ellipsis), arrows and the geometric block shapes
// that the screens draw with. Static: the atlas keeps a pointer to it.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2030, 0x2190, 0x2199,
                                0x25B0, 0x25FF, 0};

// A condensed grotesque for the interface, a monospace for the console and the HUD captions.
constexpr FontRole kBody{{"Bahnschrift", "Segoe UI", "DejaVu Sans Condensed"}, false, 15.0f};
constexpr FontRole kHeading{{"Bahnschrift", "Segoe UI", "DejaVu Sans Condensed"}, true, 19.0f};
constexpr FontRole kLabel{{"Bahnschrift", "Segoe UI", "DejaVu Sans Condensed"}, true, 14.5f};
constexpr FontRole kConsole{{"Consolas", "Courier New", "DejaVu Sans Mono"}, false, 12.5f};
constexpr FontRole kHud{{"Consolas", "Courier New", "DejaVu Sans Mono"}, false, 11.5f};

ImVec4 Rgba(int r, int g, int b, int a) {
  return ImVec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f);
}

}  // namespace

// Rounds down: 14.5 at scale 1 gives 14, and 15 at 1.25 makes 18.75 and gives 18. The 1e-3 absorbs
// float error, so that 17.9999 comes out as 18 and not 17.
float FontPixels(float size, float scale) { return std::floor(size * scale + 1e-3f); }

std::string FontFileFor(const FontRole& role) {
  for (const char* family : role.families) {
    std::string file = platform::FindFontFile(family, role.bold);
    if (!file.empty()) return file;
  }
  return {};
}

ImFont* LoadFont(const FontRole& role) {
  ImGuiIO& io = ImGui::GetIO();
  ImFontConfig config;
  config.OversampleH = 2;
  // Set in the config as well as passed to AddFontFromFileTTF, because AddFontDefault below has
  // only the config to take the size from.
  config.SizePixels = FontPixels(role.size, State.ui_scale);
  const std::string file = FontFileFor(role);
  if (!file.empty()) {
    if (ImFont* font =
            io.Fonts->AddFontFromFileTTF(file.c_str(), config.SizePixels, &config, kGlyphRanges)) {
      return font;
    }
  }
  // Reached when no family has a file, and also when the file found does not load; later families
  // are not tried then.
  return io.Fonts->AddFontDefault(&config);
}

// The renderer backend uploads the atlas's glyphs as the frames ask for them.
void BuildFonts() {
  ImGuiIO& io = ImGui::GetIO();
  // Clear frees the fonts that the State pointers and io.FontDefault still refer to, so all of
  // them must be set again before the next frame.
  io.Fonts->Clear();
  State.FontBody = LoadFont(kBody);
  State.FontHeading = LoadFont(kHeading);
  State.FontLabel = LoadFont(kLabel);
  State.FontConsole = LoadFont(kConsole);
  State.FontHud = LoadFont(kHud);
  io.FontDefault = State.FontBody;
}

void ApplyTheme() {
  ImGuiStyle& style = ImGui::GetStyle();
  style = ImGuiStyle();
  ImGui::StyleColorsDark(&style);
  style.WindowRounding = style.ChildRounding = style.PopupRounding = 0;
  style.FrameRounding = style.GrabRounding = style.ScrollbarRounding = 0;
  style.ChildBorderSize = 1;
  style.FrameBorderSize = 1;
  style.FramePadding = ImVec2(8, 4);
  style.ItemSpacing = ImVec2(8, 6);
  style.ScrollbarSize = 6;

  ImVec4* colors = style.Colors;
  colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(ColText);
  colors[ImGuiCol_TextDisabled] = ImGui::ColorConvertU32ToFloat4(ColMuted);
  colors[ImGuiCol_ChildBg] = Rgba(2, 8, 15, 153);
  colors[ImGuiCol_PopupBg] = Rgba(5, 13, 23, 250);
  colors[ImGuiCol_Border] = Rgba(0, 229, 255, 71);
  colors[ImGuiCol_FrameBg] = Rgba(2, 8, 15, 230);
  colors[ImGuiCol_FrameBgHovered] = Rgba(0, 229, 255, 31);
  colors[ImGuiCol_FrameBgActive] = Rgba(0, 229, 255, 51);
  colors[ImGuiCol_ScrollbarBg] = Rgba(0, 0, 0, 0);
  colors[ImGuiCol_ScrollbarGrab] = Rgba(0, 229, 255, 71);
  colors[ImGuiCol_ScrollbarGrabHovered] = Rgba(0, 229, 255, 115);
  colors[ImGuiCol_CheckMark] = ImGui::ColorConvertU32ToFloat4(ColGreen);
  // One colour at three strengths: alpha is about 0.10 at rest, 0.24 hovered and 0.36 pressed.
  colors[ImGuiCol_Button] = Rgba(0, 229, 255, 26);
  colors[ImGuiCol_ButtonHovered] = Rgba(0, 229, 255, 61);
  colors[ImGuiCol_ButtonActive] = Rgba(0, 229, 255, 92);
  colors[ImGuiCol_Header] = Rgba(0, 229, 255, 41);
  colors[ImGuiCol_HeaderHovered] = Rgba(0, 229, 255, 66);
  colors[ImGuiCol_HeaderActive] = Rgba(0, 229, 255, 92);
  colors[ImGuiCol_TextSelectedBg] = Rgba(0, 229, 255, 77);
  // The frame around the item that keys or the gamepad rest on.
  colors[ImGuiCol_NavCursor] = ImGui::ColorConvertU32ToFloat4(ColAmber);

  // Has to come after the sizes above, which are unscaled. At 1.25 the frame padding of 8 by 4
  // becomes 10 by 5.
  style.ScaleAllSizes(State.ui_scale);
}

}  // namespace ui
