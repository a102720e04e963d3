// ui::DrawGlobe: the home screen's turning wireframe Earth in the main view, back to front:
//
//   ring and ticks     a scale around the globe
//   orbit, satellite   a dashed tilted ellipse and a dot running along it
//   body, glow, rim    stacked discs that light the upper left, and the outline
//   graticule          parallels every 30 degrees and meridians every 30 degrees
//   land, markers      the continents as dots, the five sites as pulsing rings
//   overlay            (home screen only) read-out, target strip, Add-to-Steam pill, dragging
//
// Behind a panel everything is drawn at a quarter of its strength and the globe cannot be held.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "screens/frame.h"
#include "screens/globe_math.h"
#include "screens/screens.h"
#include "screens/widgets.h"
#include "shell/launcher_state.h"
#include "shell/links.h"
#include "shell/sound_cues.h"

namespace ui {
namespace {

using globe::kPi;

globe::ViewState g_view;

constexpr float kDegree = kPi / 180.0f;

// Draws every colour with its alpha scaled by the globe's strength.
class Painter {
 public:
  Painter(ImDrawList* list, float strength) : list_(list), strength_(strength) {}

  Color operator()(Color color) const {
    if (strength_ >= 1.0f) return color;
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(color);
    c.w *= strength_;
    return ImGui::ColorConvertFloat4ToU32(c);
  }
  ImDrawList* list() const { return list_; }

 private:
  ImDrawList* list_;
  float strength_;
};

ImVec2 At(const globe::ScreenPoint& p) { return ImVec2(p.x, p.y); }

// The orbit: an ellipse of 1.34 R by 0.34 R about the centre, tilted by about 19.5 degrees.
ImVec2 OrbitPoint(ImVec2 c, float r, float angle) {
  constexpr float kCos = 0.942755f;
  constexpr float kSin = -0.333487f;
  const float x = 1.34f * r * std::cos(angle);
  const float y = 0.34f * r * std::sin(angle);
  return ImVec2(c.x + x * kCos - y * kSin, c.y + x * kSin + y * kCos);
}

void DrawScale(const Painter& paint, ImVec2 c, float r) {
  ImDrawList* list = paint.list();
  list->AddCircle(c, r + Px(16), paint(0x29FFE500), 96, Px(1));
  for (int k = 0; k < 36; ++k) {
    const bool major = k % 3 == 0;
    const float angle = static_cast<float>(k) * 10 * kDegree;
    const float inner = r + Px(major ? 11 : 14);
    const float outer = r + Px(19);
    const ImVec2 dir(std::cos(angle), std::sin(angle));
    list->AddLine(ImVec2(c.x + dir.x * inner, c.y + dir.y * inner),
                  ImVec2(c.x + dir.x * outer, c.y + dir.y * outer),
                  paint(major ? 0x80FFE500 : 0x33FFE500), Px(1));
  }
}

void DrawOrbit(const Painter& paint, ImVec2 c, float r, float clock) {
  ImDrawList* list = paint.list();
  constexpr int kDashSteps = 4;
  const Color dash = paint(0x3866FF00);
  for (int k = 0; k < 48; ++k) {
    const float start = static_cast<float>(k) * 7.5f * kDegree;
    for (int i = 0; i <= kDashSteps; ++i) {
      const float t = start + 3.75f * kDegree * static_cast<float>(i) / kDashSteps;
      list->PathLineTo(OrbitPoint(c, r, t));
    }
    list->PathStroke(dash, 0, Px(1));
  }
  list->AddCircleFilled(OrbitPoint(c, r, 0.45f * clock), Px(2.8f), paint(ColGreen), 12);
}

// Seven discs, each smaller and nudged towards the upper left, light the globe from there.
void DrawBody(const Painter& paint, ImVec2 c, float r) {
  static constexpr Color kLayers[7] = {0x8C201204, 0x06FFE500, 0x06FFE500, 0x07FFE500,
                                       0x07FFE500, 0x08FFE500, 0x08FFE500};
  for (int k = 0; k < 7; ++k) {
    const float f = static_cast<float>(k) / 7;
    const float e = 0.7071f * 0.22f * r * f;
    const float radius = r * (1 - 0.75f * f) - 0.3f * 0.22f * r * f;
    paint.list()->AddCircleFilled(ImVec2(c.x - e, c.y - e), radius, paint(kLayers[k]), 96);
  }
  paint.list()->AddCircle(c, r, paint(0x8CFFE500), 128, Px(1.3f));
}

// A line of constant latitude or longitude, joined only between samples that both face the
// viewer, so that the far side stays hidden.
template <typename PointAt>
void DrawFacingLine(const Painter& paint, int samples, PointAt pointAt, Color color,
                    float thickness) {
  globe::ScreenPoint previous = pointAt(0);
  for (int i = 1; i < samples; ++i) {
    const globe::ScreenPoint next = pointAt(i);
    if (previous.Faces() && next.Faces()) {
      paint.list()->AddLine(At(previous), At(next), color, thickness);
    }
    previous = next;
  }
}

void DrawGraticule(const Painter& paint, const globe::Projection& projection) {
  for (int latitude = -60; latitude <= 60; latitude += 30) {
    const bool equator = latitude == 0;
    DrawFacingLine(
        paint, 61,
        [&](int i) {
          return projection.AtDegrees(static_cast<float>(latitude),
                                      static_cast<float>(-180 + 6 * i));
        },
        paint(equator ? 0x57FFE500 : 0x24FFE500), Px(equator ? 1.1f : 0.8f));
  }
  for (int longitude = -180; longitude < 180; longitude += 30) {
    DrawFacingLine(
        paint, 35,
        [&](int i) {
          return projection.AtDegrees(static_cast<float>(-85 + 5 * i),
                                      static_cast<float>(longitude));
        },
        paint(0x24FFE500), Px(0.8f));
  }
}

// Land dots fade towards the limb.
void DrawLand(const Painter& paint, const globe::Projection& projection, float r) {
  const float half = Px(1.3f);
  for (const globe::LandPoint& point : globe::kLandPoints) {
    const globe::ScreenPoint p = projection.AtDegrees(point.latitude, point.longitude);
    if (!p.Faces()) continue;
    const float alpha = std::round((p.depth / r * 0.65f + 0.25f) * 255);
    const Color color = WithAlpha(ColCyan, static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 255.0f)));
    paint.list()->AddRectFilled(ImVec2(p.x - half, p.y - half), ImVec2(p.x + half, p.y + half),
                                paint(color));
  }
}

void DrawMarkers(const Painter& paint, const globe::Projection& projection, float clock) {
  ImDrawList* list = paint.list();
  ImFont* hud = State.FontHud;
  for (int j = 0; j < globe::kMarkerCount; ++j) {
    const globe::Marker& marker = globe::kMarkers[static_cast<size_t>(j)];
    const globe::ScreenPoint p = projection.AtDegrees(marker.latitude, marker.longitude);
    // Markers just behind the limb still show, so that one does not blink out at the edge.
    if (p.depth <= -8) continue;
    const bool selected = j == g_view.selectedMarker;
    const float pulse = std::sin(clock + static_cast<float>(j)) * 2.2f + (selected ? 7 : 4.5f);
    list->AddCircle(At(p), Px(std::max(pulse, 2.0f)), paint(selected ? 0xB366FF00 : 0x73FFE500),
                    32, Px(1.2f));
    list->AddCircleFilled(At(p), Px(selected ? 3.2f : 2.2f),
                          paint(selected ? ColGreen : ColCyan), 12);
    if (selected && p.depth > 10) {
      const std::string_view label = globe::ShortName(marker.name);
      list->AddText(hud, hud->LegacySize, ImVec2(p.x + Px(8), p.y - Px(5)), paint(ColGreen),
                    label.data(), label.data() + label.size());
    }
  }
}

// --- Home screen only ------------------------------------------------------------------------

void HoldGlobe(ImVec2 min, ImVec2 max) {
  ImGui::SetCursorScreenPos(min);
  // Only a mouse can turn the globe, so keyboard and gamepad navigation pass it by instead of
  // framing the whole view.
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav | ImGuiItemFlags_NoNavDefaultFocus, true);
  // The Steam pill, placed later over the globe, still takes its clicks.
  ImGui::SetNextItemAllowOverlap();
  ImGui::InvisibleButton("##globe", ImVec2(max.x - min.x, max.y - min.y));
  ImGui::PopItemFlag();
  g_view.dragging = ImGui::IsItemActive();
  if (g_view.dragging) {
    const ImVec2 delta = ImGui::GetIO().MouseDelta;
    globe::Drag(g_view, delta.x, delta.y);
  }
}

void DrawText(ImDrawList* list, ImVec2 pos, Color color, std::string_view text) {
  ImFont* hud = State.FontHud;
  list->AddText(hud, hud->LegacySize, pos, color, text.data(), text.data() + text.size());
}

void DrawReadOut(ImDrawList* list, ImVec2 min, ImVec2 max) {
  ImFont* hud = State.FontHud;
  const float line1 = min.y + Px(10);
  const float line2 = line1 + Px(3) + hud->LegacySize;
  DrawText(list, ImVec2(min.x + Px(14), line1), ColCyan, "SAT-LINK // ORBITAL RECON 04");
  DrawText(list, ImVec2(min.x + Px(14), line2), ColCyan,
           globe::CentreReadOut(g_view.yaw, g_view.pitch));

  const float right = max.x - Px(14);
  constexpr std::string_view kEngine = "STATIC RECOMP // XENON \xE2\x86\x92 X64";
  const float engineLeft = right - TextWidth(hud, kEngine);
  DrawText(list, ImVec2(engineLeft - TextWidth(hud, "ENGINE: "), line1), ColMuted, "ENGINE: ");
  DrawText(list, ImVec2(engineLeft, line1), ColGreen, kEngine);
  constexpr std::string_view kHint = "DRAG GLOBE TO ROTATE";
  DrawText(list, ImVec2(right - TextWidth(hud, kHint), line2), ColMuted, kHint);
}

// Returns the strip's top edge.
float DrawTargetStrip(ImDrawList* list, ImVec2 min, ImVec2 max) {
  ImFont* hud = State.FontHud;
  const ImVec2 stripMin(min.x + Px(14), max.y - Px(34));
  const ImVec2 stripMax(max.x - Px(14), max.y - Px(10));
  list->AddRectFilled(stripMin, stripMax, 0xD9130A03);
  list->AddRect(stripMin, stripMax, 0x40FFE500, 0.0f, 0, Px(1));
  const float y = (stripMin.y + stripMax.y - hud->LegacySize) / 2;
  const int marker = g_view.selectedMarker;
  const std::string node =
      std::string("NODE: ") + globe::kMarkers[static_cast<size_t>(marker)].name;
  const std::string status =
      std::string("STATUS: ") + globe::MarkerStatus(marker, !State.install_dir.empty());
  DrawText(list, ImVec2(stripMin.x + Px(10), y), ColGreen, node);
  const float nodeWidth = TextWidth(hud, node);
  const float statusWidth = TextWidth(hud, status);
  if (stripMax.x - stripMin.x > nodeWidth + statusWidth + Px(30)) {
    DrawText(list, ImVec2(stripMax.x - Px(10) - statusWidth, y), ColCyan, status);
  }
  return stripMin.y;
}

// A pill of the view, and what pressing it does.
struct ViewPill {
  const char* id;
  const char* text;
  Color accent;
  bool active;
  void (*press)();
};

void PressSteam() {
  SoundClick();
  StartSteam();
}

// Offers Add to Steam in the view when the header has no room for it or shows the update instead,
// and beside it, right to left, the game log and the label editing that a narrow header left out.
void DrawMissingPills(float right, float stripTop) {
  const bool busy = SteamCommandBusy();
  const bool editing = LabelEditMode();
  const ViewPill all[] = {
      {"##steam", busy ? "ADDING TO STEAM..." : "ADD TO STEAM", ColGreen, busy, PressSteam},
      {"##vlog", "GAME LOG", ColAmber, false, OpenGameLog},
      {"##vedit", editing ? "DONE EDITING" : "EDIT LABELS", ColAmber, editing, ToggleLabelEditing},
  };
  const bool shown[] = {!Layout.headerShowsSteam, !Layout.headerShowsLog, !Layout.headerShowsEdit};
  // Placed from the right, but submitted from the left: Tab follows the order of submission, and
  // the pills read left to right.
  float lefts[std::size(all)] = {};
  for (size_t i = 0; i < std::size(all); ++i) {
    if (!shown[i]) continue;
    lefts[i] = right - HeaderPillWidth(all[i].text);
    right = lefts[i] - Px(8);
  }
  const float top = stripTop - Px(30);
  for (size_t i = std::size(all); i-- > 0;) {
    if (!shown[i]) continue;
    const ViewPill& pill = all[i];
    if (HeaderPill(pill.id, pill.text, ImVec2(lefts[i], top), pill.accent, pill.active)) pill.press();
  }
}

void DrawOverlay(ImVec2 min, ImVec2 max) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  DrawReadOut(list, min, max);
  const float stripTop = DrawTargetStrip(list, min, max);
  DrawMissingPills(max.x - Px(14), stripTop);
}

}  // namespace

void DrawGlobe() {
  const bool home = State.current_screen == Screen::Home;
  const ImVec2 min = Layout.viewMin;
  const ImVec2 max = Layout.viewMax;
  globe::Advance(g_view, ImGui::GetIO().DeltaTime);

  const globe::GlobeFrame frame = globe::GlobeFrameFor(min.x, min.y, max.x, max.y);
  const ImVec2 c(frame.centreX, frame.centreY);
  const float r = frame.radius;
  const globe::Projection projection(c.x, c.y, r, g_view.yaw, g_view.pitch);
  const Painter paint(ImGui::GetWindowDrawList(), home ? 1.0f : 0.25f);

  DrawScale(paint, c, r);
  DrawOrbit(paint, c, r, g_view.clock);
  DrawBody(paint, c, r);
  DrawGraticule(paint, projection);
  DrawLand(paint, projection, r);
  DrawMarkers(paint, projection, g_view.clock);

  if (home) {
    HoldGlobe(min, max);
    DrawOverlay(min, max);
  } else {
    g_view.dragging = false;
  }
}

void SelectGlobeMarker(int marker) { globe::SelectMarker(g_view, marker); }

}  // namespace ui
