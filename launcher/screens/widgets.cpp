#include "screens/widgets.h"

#include <imgui_internal.h>

#include <cfloat>
#include <string>

#include "screens/command_deck_geometry.h"
#include "shell/launcher_state.h"
#include "shell/sound_cues.h"

namespace ui {
namespace {

constexpr float kPillHeight = 22;

void DrawText(ImDrawList* list, ImFont* font, ImVec2 pos, Color color, std::string_view text) {
  list->AddText(font, font->LegacySize, pos, color, text.data(), text.data() + text.size());
}

// Left and Right from a pill run along its row. ImGui scores a sideways move from the height the
// focus came in at (a deck slot's middle, say), which can lie below the core of a pill 22 high,
// so that the next pill along counts as below it and is never reached.
void ScoreSidewaysFromMiddle(ImGuiID id, const ImRect& box) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.NavId != id) return;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->RootWindowForNav->NavPreferredScoringPosRel[g.NavLayer].y =
      ImGui::WindowRectAbsToRel(window, box).GetCenter().y;
}

}  // namespace

float Px(float logical) { return logical * State.ui_scale; }

float TextWidth(ImFont* font, std::string_view text) {
  return font->CalcTextSizeA(font->LegacySize, FLT_MAX, 0.0f, text.data(), text.data() + text.size())
      .x;
}

// The 18 is two side margins of 9, the same 9 at which HeaderPill starts its text; change them
// together or the text sits off centre.
float HeaderPillWidth(std::string_view text) { return TextWidth(State.FontHud, text) + Px(18); }

bool HeaderPill(const char* id, std::string_view text, ImVec2 pos, Color accent, bool active) {
  const ImVec2 size(HeaderPillWidth(text), Px(kPillHeight));
  ImGui::SetCursorScreenPos(pos);
  const bool clicked = ImGui::InvisibleButton(id, size, ImGuiButtonFlags_EnableNav);
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 max(pos.x + size.x, pos.y + size.y);
  ScoreSidewaysFromMiddle(ImGui::GetItemID(), ImRect(pos, max));
  const Color fill = active ? 0x2900B3FF : hovered ? 0x29FFE500 : 0xE61D1106;
  const Color border = active ? accent : hovered ? ColCyan : ColHairline;
  const Color text_color = active ? accent : hovered ? ColWhite : ColText;
  list->AddRectFilled(pos, max, fill);
  list->AddRect(pos, max, border, 0.0f, 0, 1.0f);
  ImFont* font = State.FontHud;
  DrawText(list, font, ImVec2(pos.x + Px(9), pos.y + (size.y - font->LegacySize) / 2), text_color,
           text);
  return clicked;
}

bool WindowButton(const char* id, WindowButtonKind kind, ImVec2 pos, ImVec2 size) {
  ImGui::SetCursorScreenPos(pos);
  // Keys and the gamepad never land here: an arrow too many must not minimise or close.
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
  const bool clicked = ImGui::InvisibleButton(id, size);
  ImGui::PopItemFlag();
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 max(pos.x + size.x, pos.y + size.y);
  // Only the close button turns red under the pointer; the other two get the cyan tint that
  // hovered pills use.
  if (hovered) list->AddRectFilled(pos, max, kind == WindowButtonKind::Close ? 0xBF303BFF : 0x29FFE500);
  const Color glyph = hovered ? ColWhite : ColText;
  const ImVec2 c(pos.x + size.x / 2, pos.y + size.y / 2);
  // Half the glyph's extent: each symbol spans 10 logical pixels around the button's centre,
  // whatever the button's size.
  const float h = Px(5);
  switch (kind) {
    case WindowButtonKind::Minimise:
      list->AddLine(ImVec2(c.x - h, c.y), ImVec2(c.x + h, c.y), glyph, Px(1.2f));
      break;
    case WindowButtonKind::Maximise:
      list->AddRect(ImVec2(c.x - h, c.y - h), ImVec2(c.x + h, c.y + h), glyph, 0.0f, 0, Px(1.2f));
      break;
    case WindowButtonKind::Close:
      list->AddLine(ImVec2(c.x - h, c.y - h), ImVec2(c.x + h, c.y + h), glyph, Px(1.4f));
      list->AddLine(ImVec2(c.x - h, c.y + h), ImVec2(c.x + h, c.y - h), glyph, Px(1.4f));
      break;
  }
  return clicked;
}

// A non-zero accent colours the border only; the three fills are then the same green whatever the
// accent is, so an amber accent would still give a green button.
bool ThemedButton(const char* label, Color accent, bool enabled) {
  const bool neutral = accent == 0;
  ImGui::PushStyleColor(ImGuiCol_Button, neutral ? 0x1AFFE500 : 0x2966FF00);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, neutral ? 0x3DFFE500 : 0x4D66FF00);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, neutral ? 0x5CFFE500 : 0x7366FF00);
  ImGui::PushStyleColor(ImGuiCol_Border, neutral ? 0x80FFE500 : accent);
  // The disabled scope encloses just the button and is closed before the colours are popped, so it
  // cannot leak into the widgets that follow.
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::Button(label);
  ImGui::EndDisabled();
  ImGui::PopStyleColor(4);
  if (clicked) SoundClick();
  return clicked;
}

void PanelHeading(const char* title, const char* subtitle, Color subtitleColor) {
  PushFontAtItsSize(State.FontHeading);
  ImGui::PushStyleColor(ImGuiCol_Text, ColCyan);
  ImGui::TextUnformatted(title);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  if (subtitle != nullptr) {
    PushFontAtItsSize(State.FontHud);
    ImGui::PushStyleColor(ImGuiCol_Text, subtitleColor);
    // A subtitle wider than the panel gives up its middle (the install path's), keeping its start
    // and the version at its end; the whole text shows under the pointer.
    ImFont* hud = State.FontHud;
    const std::string shown =
        ShortenMiddle(subtitle, ImGui::GetContentRegionAvail().x,
                      [hud](std::string_view text) { return TextWidth(hud, text); });
    ImGui::TextUnformatted(shown.c_str());
    if (shown != subtitle && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", subtitle);
    ImGui::PopStyleColor();
    ImGui::PopFont();
  }
  ImGui::Spacing();
}

// The extra is added after the last character as well: three 7-pixel characters with an extra of 2
// at scale 1 measure 27, not 25. Code that centres or right-aligns by this width includes that
// trailing gap.
float SpacedTextWidth(ImFont* font, std::string_view text, float extra) {
  float width = 0;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    unsigned int codepoint = 0;
    const int length = ImTextCharFromUtf8(&codepoint, at, end);
    // A length of zero would leave the position where it is and loop forever, so decoding ends
    // there.
    if (length <= 0) break;
    width += TextWidth(font, std::string_view(at, static_cast<size_t>(length))) + Px(extra);
    at += length;
  }
  return width;
}

// Steps through the text exactly as SpacedTextWidth does, so a change to the advance belongs in
// both. It writes straight to the draw list and submits no ImGui item, so the layout cursor stays
// put.
void SpacedText(ImFont* font, ImVec2 pos, Color color, std::string_view text, float extra) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    unsigned int codepoint = 0;
    const int length = ImTextCharFromUtf8(&codepoint, at, end);
    if (length <= 0) break;
    const std::string_view glyph(at, static_cast<size_t>(length));
    DrawText(list, font, pos, color, glyph);
    pos.x += TextWidth(font, glyph) + Px(extra);
    at += length;
  }
}

void ChamferedFrame(ImDrawList* list, ImVec2 min, ImVec2 max, float topLeft, float topRight,
                    float bottomRight, float bottomLeft, Color fill, Color outline) {
  // Two points per corner, clockwise from the top edge, which is the winding ImGui expects for its
  // anti-aliased fill. With min at (0, 0) and a top-left cut of 10, the first point is (10, 0) and
  // the last (0, 10). A cut of 0 makes a corner's two points coincide.
  const ImVec2 points[8] = {
      {min.x + topLeft, min.y},     {max.x - topRight, min.y},
      {max.x, min.y + topRight},    {max.x, max.y - bottomRight},
      {max.x - bottomRight, max.y}, {min.x + bottomLeft, max.y},
      {min.x, max.y - bottomLeft},  {min.x, min.y + topLeft},
  };
  list->AddConvexPolyFilled(points, 8, fill);
  list->AddPolyline(points, 8, outline, ImDrawFlags_Closed, 1.0f);
}

void HudText(const char* text, Color color) {
  PushFontAtItsSize(State.FontHud);
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

ScrollCues DrawScrollCues() {
  // Measured on what was drawn rather than on the scroll range: ImGui can stop the scroll a pixel
  // short of its end, where only the window's padding is out of view.
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 min = window->Pos;
  const ImVec2 max(min.x + window->Size.x - ImGui::GetStyle().ScrollbarSize,
                   min.y + window->Size.y);
  const ScrollCues cues{window->Scroll.y >= 1, window->DC.CursorMaxPos.y > max.y + 1};

  ImDrawList* list = window->DrawList;
  // Low enough to leave a row that fits whole untouched, and to hold the hint.
  const float fade = Px(16);
  const Color clear = WithAlpha(ColViewFill, 0);
  if (cues.above) {
    list->AddRectFilledMultiColor(min, ImVec2(max.x, min.y + fade), ColViewFill, ColViewFill,
                                  clear, clear);
  }
  if (cues.below) {
    list->AddRectFilledMultiColor(ImVec2(min.x, max.y - fade), max, clear, clear, ColViewFill,
                                  ColViewFill);
    ImFont* font = State.FontConsole;
    const char* hint = "MORE BELOW";
    const ImVec2 hintSize = font->CalcTextSizeA(font->LegacySize, FLT_MAX, 0, hint);
    const float caret = Px(4.5f);
    const float right = max.x - Px(6);
    const float y = max.y - hintSize.y - Px(1);
    const float m = y + hintSize.y * 0.5f;
    // The hint sits on a plate of its own: the half-hidden row below it (a combo's arrow at the
    // row's right end) never shows through beside the caret.
    const float plateLeft = right - 2 * caret - Px(12) - hintSize.x;
    list->AddRectFilled(ImVec2(plateLeft, y - Px(2)), max, WithAlpha(ColViewFill, 0xFF));
    list->AddLine(ImVec2(plateLeft, y - Px(2)), ImVec2(max.x, y - Px(2)), ColHairline, 1.0f);
    list->AddTriangleFilled(ImVec2(right - 2 * caret, m - caret * 0.6f),
                            ImVec2(right, m - caret * 0.6f), ImVec2(right - caret, m + caret * 0.6f),
                            ColCyan);
    DrawText(list, font, ImVec2(right - 2 * caret - Px(6) - hintSize.x, y), ColCyan, hint);
  }
  return cues;
}

}  // namespace ui
