// ui::DrawFrame: the one full-window ImGui window that holds the whole launcher.
//
//   1. Background      gradient, grid, border and corner brackets
//   2. Header bar      emblem, title, pills right to left, uplink button, window buttons
//   3. Footer bar      build facts, install folder, UTC clock
//   4. Right column    main view (globe or panel host) and the console band
//   5. Scan lines      a faint overlay over everything
#include "screens/frame.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>

#include "core/locations.h"
#include "platform/text.h"
#include "screens/command_deck_geometry.h"
#include "screens/panels.h"
#include "screens/screens.h"
#include "screens/widgets.h"
#include "settings/game_settings.h"
#include "shell/key_repeat.h"
#include "shell/launcher_prefs_ui.h"
#include "shell/launcher_state.h"
#include "shell/links.h"
#include "shell/sound_cues.h"
#include "shell/window_control.h"

namespace ui {

// Builds the whole launcher window anew each frame as one immediate-mode pass, so a click is found
// and acted on by the same call that draws its item. DrawFrame sets the order: header and footer
// first, then the column bounds, then the command deck, whose returned right edge places the main
// view and console. What one part measures reaches the others through Layout and State, so a value
// must be written before the part that reads it runs. Changing State.current_screen is all it
// takes to switch between the globe and a panel.
FrameLayout Layout;

namespace {

// Unscaled lengths; they go through Px where they are used.
constexpr float kHeaderHeight = 46;
constexpr float kFooterHeight = 30;
constexpr float kPillHeight = 22;
// Centres a pill in the header: (46 - 22) / 2 = 12.
constexpr float kPillTop = 12;
constexpr float kScrollbarGap = 8;

constexpr const char* kSkipOnText =
    "Launcher skipped at start: the game starts directly. Hold Shift while starting to see the "
    "launcher.";
constexpr const char* kSkipTooltip =
    "Start the game directly. Hold Shift while starting to see the launcher. Also in-game: F1, "
    "Update.";

// Passes the end pointer explicitly because a string_view need not end in a zero. The size comes
// from the font itself, so the text has the same size that TextWidth is asked about for this font.
void Text(ImDrawList* list, ImFont* font, ImVec2 pos, Color color, std::string_view text) {
  list->AddText(font, font->LegacySize, pos, color, text.data(), text.data() + text.size());
}

// The release data is looked at only once the check flag reads 1; the order of the two operands
// keeps an unfinished check from being read.
bool ReleaseIsNewer() {
  return State.release_checked.load() == 1 && State.shared_release.newer;
}

// Both callers ask ReleaseIsNewer first, so the version is read only from a finished check.
std::string UpdateAvailableText() {
  return "UPDATE v" + State.shared_release.version + " AVAILABLE";
}

// --- 1. Background --------------------------------------------------------------------------

void DrawBackground(float w, float h) {
  // The background list lies behind all windows. It shows through because the launcher's window is
  // opened with NoBackground.
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  list->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(w, h), 0xFF1E1107, 0xFF0E0804, 0xFF1B1006,
                                0xFF0E0804);
  const float step = Px(28);
  for (float x = step; x < w; x += step) list->AddLine(ImVec2(x, 0), ImVec2(x, h), 0x06FFE500);
  for (float y = step; y < h; y += step) list->AddLine(ImVec2(0, y), ImVec2(w, y), 0x06FFE500);
  list->AddRect(ImVec2(0.5f, 0.5f), ImVec2(w - 0.5f, h - 0.5f), 0x66FFE500, 0.0f, 0, 1.0f);
  // Corner brackets, each two strokes along the window's edges.
  const float in = Px(5);
  const float arm = Px(14);
  const Color bracket = 0xD9FFE500;
  const float t = Px(2);
  // Corners run clockwise from the top left. Corner 2 is right and bottom, so its strokes start at
  // (w - in, h - in) and both arms are negative, running left and up into the window.
  for (int corner = 0; corner < 4; ++corner) {
    const bool right = corner == 1 || corner == 2;
    const bool bottom = corner >= 2;
    const ImVec2 c(right ? w - in : in, bottom ? h - in : in);
    const float dx = right ? -arm : arm;
    const float dy = bottom ? -arm : arm;
    list->AddLine(c, ImVec2(c.x + dx, c.y), bracket, t);
    list->AddLine(c, ImVec2(c.x, c.y + dy), bracket, t);
  }
}

// --- 2. Header bar --------------------------------------------------------------------------

void DrawEmblem(ImDrawList* list) {
  // 23 is half the header's height of 46, so the emblem is centred in the bar; the title's two
  // lines are placed around the same middle.
  const ImVec2 c(Px(34), Px(23));
  if (State.emblem_texture != nullptr) {
    const float half = Px(17);
    const auto texture = static_cast<ImTextureID>(reinterpret_cast<std::uintptr_t>(State.emblem_texture));
    list->AddImage(texture, ImVec2(c.x - half, c.y - half),
                   ImVec2(c.x + half, c.y + half));
    return;
  }
  // A dashed ring: 24 arcs of 15 degrees with every third one left out.
  constexpr float kDegree = 3.14159265f / 180.0f;
  // Arcs 0 and 1 cover 0 to 30 degrees and arc 2, from 30 to 45, is left out, so the ring repeats
  // as a 30 degree dash and a 15 degree gap, eight times round.
  for (int k = 0; k < 24; ++k) {
    if (k % 3 == 2) continue;
    list->PathArcTo(c, Px(10.5f), static_cast<float>(k) * 15 * kDegree,
                    static_cast<float>(k + 1) * 15 * kDegree, 4);
    list->PathStroke(ColCyan, 0, Px(1.2f));
  }
  // Offsets from the emblem's centre in unscaled units; Px is applied when the dots are drawn.
  const ImVec2 dots[3] = {{0, -4.8f}, {-4.2f, 2.5f}, {4.2f, 2.5f}};
  for (const ImVec2& d : dots) {
    list->AddCircleFilled(ImVec2(c.x + Px(d.x), c.y + Px(d.y)), Px(2.5f), ColGreen, 12);
  }
  list->AddCircleFilled(c, Px(1.1f), ColCyan, 8);
}

// Draws the title block and returns the title's right edge.
float DrawTitle(ImDrawList* list) {
  ImFont* label = State.FontLabel;
  SpacedText(label, ImVec2(Px(58), Px(23) - label->LegacySize + Px(1)), ColCyan,
             "MERIDAX // 3V-ORVX", 2);
  ImFont* hud = State.FontHud;
  const float y = Px(25);
  const char* lead = "KELDERWICK \xE2\x80\xA2 ";
  Text(list, hud, ImVec2(Px(58), y), ColMuted, lead);
  const float project = Px(58) + TextWidth(hud, lead);
  Text(list, hud, ImVec2(project, y), ColGreen, "PROJECT VANTREL 360");
  // The measured string ends in a space that the drawn one lacks, which leaves the word gap before
  // the last piece.
  Text(list, hud, ImVec2(project + TextWidth(hud, "PROJECT VANTREL 360 "), y), ColMuted, "RECOMP");
  // Measured along the second line, with 16 of clearance added. The header uses this edge as the
  // limit that its pills may not cross.
  return project + TextWidth(hud, "PROJECT VANTREL 360 RECOMP") + Px(16);
}

// Three buttons of 40 side by side, starting 124, 84 and 44 from the right edge and so ending 4
// short of it. The pill row starts at 134, which leaves 10 between the two groups.
void DrawWindowButtons(float w) {
  const ImVec2 size(Px(40), Px(kHeaderHeight) - 2);
  if (WindowButton("##min", WindowButtonKind::Minimise, ImVec2(w - Px(4 + 120), 1), size)) {
    MinimiseWindow();
  }
  if (WindowButton("##max", WindowButtonKind::Maximise, ImVec2(w - Px(4 + 80), 1), size)) {
    ToggleMaximiseWindow();
  }
  if (WindowButton("##close", WindowButtonKind::Close, ImVec2(w - Px(4 + 40), 1), size)) {
    State.quit_requested = true;
  }
}

bool SkipLauncherIsOn() { return core::SkipLauncherSwitchOn(core::UserSettingsPath()); }

// Writes the opposite of the value the pill was drawn with. When the write fails it returns before
// the click sound and the success message, so only the reason is given.
void ToggleSkipLauncher(bool wasOn) {
  std::string error;
  if (!core::WriteSkipLauncher(core::UserSettingsPath(), !wasOn, error)) {
    AddConsoleLine("The start-up choice was not saved (" + error + ").", ColAmber);
    return;
  }
  SoundClick();
  if (wasOn) {
    AddConsoleLine("Launcher will show at start.", ColAmber);
  } else {
    AddConsoleLine(kSkipOnText, ColGreen);
  }
}

void ToggleSound() { ToggleSoundCues(); }

}  // namespace

// Shared by the header's pill and outside callers, so that opening the log always switches the
// screen and loads the log together.
void OpenGameLog() {
  State.current_screen = Screen::Log;
  LoadGameLog();
  SoundClick();
}

void ToggleLabelEditing() {
  const bool wasOn = LabelEditMode();
  if (wasOn) {
    // Edit mode has all the slots' inputs open at once, so ending it commits every slot and not
    // only the one last typed in.
    for (int slot = 0; slot < core::kSlotCount; ++slot) CommitSlotLabel(slot);
  }
  // This also drops a slot opened for renaming by a double-click, so the two ways of editing do
  // not overlap.
  SetLabelEditMode(!wasOn);
  SoundClick();
  if (wasOn) {
    AddConsoleLine("Command deck labels saved.", ColConsole);
  } else {
    AddConsoleLine("Command deck label edit mode enabled.", ColAmber);
  }
}

namespace {

// The Add-to-Steam worker leaves one message; the console shows each exactly once.
void RelaySteamResult() {
  // An empty string means there is nothing to report, which is the usual case as this runs with
  // every header.
  const std::string message = TakeSteamMessage();
  if (message.empty()) return;
  // The colour depends on the message's first five characters: text starting with "Added" is green
  // and everything else amber. A message shorter than that simply compares unequal.
  AddConsoleLine(message, message.compare(0, 5, "Added") == 0 ? ColGreen : ColAmber);
}

// Lays the header items out right to left from rightEdge; an item that would reach left of the
// title is skipped, and the next one is tried at the same edge.
class PillRow {
 public:
  PillRow(float rightEdge, float titleRight) : right_(rightEdge), limit_(titleRight) {}

  // The left edge for an item of this width, or a negative value when it does not fit.
  float Place(float width) const {
    const float left = right_ - width;
    // With the edge at 800, the limit at 690 and a width of 100, the item goes to 700. At scale 1
    // the edge then moves to 692, where an item 60 wide would start at 632 and gets -1. Landing
    // exactly on the limit still fits. The limit is the title's right edge, which is positive, so
    // a real position is never mistaken for the refusal.
    return left < limit_ ? -1.0f : left;
  }
  // Call this only for an item that was really drawn. Skipped items must leave the edge alone so
  // that a narrower one can still use the room.
  void Taken(float left) { right_ = left - Px(8); }
  float Limit() const { return limit_; }
  // The left edge of the items placed so far (at first, of what lies right of rightEdge).
  float Left() const { return right_ + Px(8); }

 private:
  float right_;
  float limit_;
};

// A pill without room submits no ImGui item at all and reports no click. Callers that ask about
// the last item afterwards must therefore check first that the pill was placed.
bool Pill(PillRow& row, const char* id, const std::string& text, Color accent, bool active) {
  const float left = row.Place(HeaderPillWidth(text));
  if (left < 0) return false;
  const bool clicked = HeaderPill(id, text, ImVec2(left, Px(kPillTop)), accent, active);
  row.Taken(left);
  return clicked;
}

void DrawUplink(ImDrawList* list, PillRow& row) {
  ImFont* hud = State.FontHud;
  // Read once, so that text, colours and the click's action agree within the frame. A newer
  // release takes this place over from the Steam command.
  const bool update = ReleaseIsNewer();
  const std::string text = update ? UpdateAvailableText()
                           : SteamCommandBusy() ? "ADDING TO STEAM..."
                                                    : "ADD TO STEAM";
  const float width = TextWidth(hud, text) + Px(16);
  const float left = row.Place(width);
  // Cleared before the early return, so a button that found no room is not reported as shown.
  Layout.headerShowsSteam = false;
  if (left < 0) return;
  const ImVec2 min(left, Px(kPillTop));
  const ImVec2 max(left + width, Px(kPillTop + kPillHeight));
  ImGui::SetCursorScreenPos(min);
  // InvisibleButton stays out of keyboard and gamepad navigation unless EnableNav is given.
  const bool clicked = ImGui::InvisibleButton("##uplink", ImVec2(width, Px(kPillHeight)),
                                               ImGuiButtonFlags_EnableNav);
  const bool hovered = ImGui::IsItemHovered();
  const Color accent = update ? ColAmber : ColGreen;
  list->AddRectFilled(min, max,
                      update ? (hovered ? 0x4000B3FF : 0x1A00B3FF)
                             : (hovered ? 0x3866FF00 : 0x1266FF00));
  list->AddRect(min, max, update ? ColAmber : (hovered ? ColGreen : 0x4066FF00), 0.0f, 0, 1.0f);
  Text(list, hud, ImVec2(left + Px(8), min.y + (Px(kPillHeight) - hud->LegacySize) / 2), accent,
       text);
  row.Taken(left);
  Layout.headerShowsSteam = !update;
  if (clicked) {
    SoundClick();
    if (update) {
      State.current_screen = Screen::Update;
    } else {
      StartSteam();
    }
  }

  const char* badge = "TARGET: 4B2E91D7 X360";
  const float badgeWidth = TextWidth(hud, badge) + Px(16);
  const float badgeLeft = left - Px(8) - badgeWidth;
  // The badge is decoration: it is drawn only where it clears the title, and it is never marked as
  // taken, so it does not count towards the width of the header's items.
  if (badgeLeft > row.Limit()) {
    const ImVec2 bmin(badgeLeft, min.y);
    const ImVec2 bmax(badgeLeft + badgeWidth, max.y);
    list->AddRectFilled(bmin, bmax, 0x0FFFE500);
    list->AddRect(bmin, bmax, ColHairline, 0.0f, 0, 1.0f);
    Text(list, hud, ImVec2(badgeLeft + Px(8), min.y + (Px(kPillHeight) - hud->LegacySize) / 2),
         ColCyan, badge);
  }
}

void DrawHeader(float w) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float h = Px(kHeaderHeight);
  State.header_height = h;
  list->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(0.45f * w, h), 0x1CFFE500, 0xF2120A04,
                                0xF2120A04, 0x1CFFE500);
  list->AddRectFilledMultiColor(ImVec2(0.45f * w, 0), ImVec2(w - 1, h), 0xF2120A04, 0x1266FF00,
                                0x1266FF00, 0xF2120A04);
  list->AddLine(ImVec2(0, h), ImVec2(w, h), ColHairline, 1.0f);
  DrawEmblem(list);
  Layout.titleRight = DrawTitle(list);
  DrawWindowButtons(w);

  // The order of the calls below is the order of priority. On a narrow window the items placed
  // first keep their room and later ones drop out, unless they are small enough for what remains.
  // The title must be drawn before this, as it supplies the limit.
  PillRow row(w - Px(134), Layout.titleRight);
  if (Pill(row, "##sfx", State.sfx_enabled ? "SFX: ON" : "SFX: OFF", ColAmber, false)) {
    ToggleSound();
  }
  // One reading serves the pill's width, text and lit state as well as the toggle, so they cannot
  // disagree within a frame.
  const bool skip = SkipLauncherIsOn();
  // Asked before the pill is drawn, because drawing it moves the row's edge.
  const float skipLeft = row.Place(HeaderPillWidth(skip ? "SKIP LAUNCHER: ON" : "SKIP LAUNCHER: OFF"));
  if (Pill(row, "##skip", skip ? "SKIP LAUNCHER: ON" : "SKIP LAUNCHER: OFF", ColGreen, skip)) {
    ToggleSkipLauncher(skip);
  }
  // IsItemHovered speaks of the last item submitted. Without the check on skipLeft, a pill that
  // found no room would show its tooltip over whichever item came before it.
  if (skipLeft >= 0 && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kSkipTooltip);
  RelaySteamResult();
  if (Pill(row, "##readme", "README", ColAmber, State.current_screen == Screen::Readme)) {
    State.current_screen = Screen::Readme;
    SoundClick();
  }
  // Must come before the Pill call, which moves the edge; asked afterwards, it would tell whether
  // a second pill of that width fits.
  Layout.headerShowsLog = row.Place(HeaderPillWidth("GAME LOG")) >= 0;
  if (Pill(row, "##log", "GAME LOG", ColAmber, State.current_screen == Screen::Log)) {
    OpenGameLog();
  }
  const bool editing = LabelEditMode();
  const char* editText = editing ? "DONE EDITING" : "EDIT LABELS";
  Layout.headerShowsEdit = row.Place(HeaderPillWidth(editText)) >= 0;
  if (Pill(row, "##edit", editText, ColAmber, editing)) ToggleLabelEditing();
  DrawUplink(list, row);
  // Measured from the window's right edge to the leftmost item placed, window buttons included.
  State.header_items_width = w - row.Left();
}

// --- 3. Footer bar --------------------------------------------------------------------------

void DrawFooter(float w, float h) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float top = h - Px(kFooterHeight);
  list->AddRectFilled(ImVec2(1, top), ImVec2(w - 1, h - 1), 0xF50F0803);
  list->AddLine(ImVec2(0, top), ImVec2(w, top), 0x38FFE500, 1.0f);
  ImFont* hud = State.FontHud;
  const float y = top + (Px(kFooterHeight) - hud->LegacySize) / 2;
  float x = Px(22);
  // Draws a caption and its value at x and moves x past them plus a gap of 16. x is captured by
  // reference, so the items must be called in their order from left to right.
  auto item = [&](std::string_view caption, const std::string& value, Color color) {
    Text(list, hud, ImVec2(x, y), ColMuted, caption);
    x += TextWidth(hud, caption);
    Text(list, hud, ImVec2(x, y), color, value);
    x += TextWidth(hud, value) + Px(16);
  };
  item("DEV: ", "KELDERWICK", ColCyan);
  item("ARCH: ", "PPC64 \xE2\x86\x92 X86_64", ColCyan);
  item("BUILD: ", std::string("v") + core::kBuildVersion, ColGreen);
  // Comes before the install folder, so that the link's width is already taken off the room left
  // for the path.
  if (ReleaseIsNewer()) {
    const std::string link = UpdateAvailableText();
    const float width = TextWidth(hud, link);
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    const bool clicked = ImGui::InvisibleButton("##fupd", ImVec2(width, hud->LegacySize),
                                                 ImGuiButtonFlags_EnableNav);
    const Color color = ImGui::IsItemHovered() ? ColWhite : ColAmber;
    Text(list, hud, ImVec2(x, y), color, link);
    list->AddLine(ImVec2(x, y + hud->LegacySize + 1), ImVec2(x + width, y + hud->LegacySize + 1),
                  color, 1.0f);
    x += width + Px(16);
    if (clicked) {
      State.current_screen = Screen::Update;
      SoundClick();
    }
  }
  char clock[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime may return null. The zeroed time then stays and the clock reads 00:00:00.
  if (const std::tm* converted = std::gmtime(&now)) utc = *converted;
  std::strftime(clock, sizeof clock, "UTC %H:%M:%S", &utc);
  // The clock is placed before the install folder because its left edge bounds the path's room.
  const float clockLeft = w - Px(22) - TextWidth(hud, clock);
  Text(list, hud, ImVec2(clockLeft, y), ColMuted, clock);

  if (State.install_dir.empty()) {
    item("INSTALL: ", "NONE", ColAmber);
  } else {
    // A long install path gives up its middle rather than run into the clock.
    const float room = clockLeft - Px(16) - x - TextWidth(hud, "INSTALL: ");
    // With the clock at 1100, x at 500 and a caption 60 wide, the path gets 1100 - 16 - 500 - 60 =
    // 524 at scale 1.
    item("INSTALL: ",
         ShortenMiddle(platform::WideToUtf8(State.install_dir), room,
                       [hud](std::string_view text) { return TextWidth(hud, text); }),
         ColGreen);
  }
}

// --- 4. Right column ------------------------------------------------------------------------

void DrawBackLink() {
  ImFont* font = ImGui::GetFont();
  const char* text = "BACK TO MAP";
  const float w = TextWidth(font, text);
  // The cursor is put back here after the link is drawn, so the panel's content starts on the same
  // line as if the link took no space.
  const ImVec2 saved = ImGui::GetCursorScreenPos();
  // The panel's scroll bar runs right of the content: the link keeps clear of it.
  const float contentRight = saved.x + ImGui::GetContentRegionAvail().x - Px(kScrollbarGap);
  const float x = contentRight - (w + Px(12));
  const float y = saved.y;
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  const bool clicked = ImGui::InvisibleButton("##back", ImVec2(w + Px(12), font->LegacySize + 2),
                                               ImGuiButtonFlags_EnableNav);
  const bool hovered = ImGui::IsItemHovered();
  // The gamepad's B, or Escape where no input or popup would take it, leaves the panel.
  const bool leaveKey = ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false) ||
                        (ImGui::IsKeyPressed(ImGuiKey_Escape, false) && !ImGui::IsAnyItemActive());
  // While any popup is open neither key leaves the panel, so the press that closes a popup does
  // not close the panel with it.
  const bool pad = leaveKey && !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopup);
  const Color color = hovered ? ColAmber : ColCyan;
  const float m = y + font->LegacySize / 2;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddTriangleFilled(ImVec2(x, m), ImVec2(x + Px(7), m - Px(4.5f)),
                          ImVec2(x + Px(7), m + Px(4.5f)), color);
  Text(list, font, ImVec2(x + Px(12), y), color, text);
  ImGui::SetCursorScreenPos(saved);
  if (clicked || pad) {
    // The deck has already been drawn in this frame. It notices the return to Home in the next one
    // and then gives the focus back to a slot if the keys or gamepad were in use.
    State.current_screen = Screen::Home;
    SoundClick();
  }
}

void DrawPanel() {
  // BACK TO MAP may have set the screen to Home just before this in the same frame, so the lookup
  // must allow for no panel; nothing is drawn then.
  if (const Panel* panel = FindPanel(State.current_screen)) panel->draw();
}

// A request left by the deck when Down is pressed on the slot whose panel is open. The deck is
// drawn before the right column, so the panel host can serve it in the same frame.
bool g_focusFirstPanelRow = false;

// Hands the focus to the next item submitted, as a Tab would, but without activating it: a text
// field that takes the focus this way does not start editing.
void FocusNextItem() {
  // The navigation window is set first, since the request is resolved there. A tabbing count of 1
  // means the very next item, so nothing focusable may be submitted between this call and the
  // intended one.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGui::SetNavWindow(ImGui::GetCurrentWindow());
  ImGui::NavMoveRequestSubmit(ImGuiDir_None, ImGuiDir_Down,
                              ImGuiNavMoveFlags_IsTabbing | ImGuiNavMoveFlags_FocusApi,
                              ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
  g.NavTabbingDir = 1;
  g.NavTabbingCounter = 1;
}

void DrawPanelHost(ImVec2 min, ImVec2 max) {
  ImGui::SetCursorScreenPos(ImVec2(min.x + Px(18), min.y + Px(14)));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, 0u);
  const ImVec2 size(max.x - min.x - Px(36), max.y - min.y - Px(28));
  // NavFlattened lets the arrows pass between the panel and the deck as if both were in one
  // window. EndChild is due whatever BeginChild returns, so it stands outside the block.
  if (ImGui::BeginChild("##panel", size, ImGuiChildFlags_NavFlattened)) {
    DrawBackLink();
    // Placed after the back link and before the panel, so that the focus lands on the panel's
    // first row and not on the link.
    if (g_focusFirstPanelRow) FocusNextItem();
    g_focusFirstPanelRow = false;
    DrawPanel();
    DrawPanelScrollCues();
  }
  ImGui::EndChild();
  ImGui::PopStyleColor();
}

void DrawMainView(ImVec2 min, ImVec2 max) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ChamferedFrame(list, min, max, Px(14), 0, Px(14), 0, ColViewFill, ColHairline);
  Layout.viewMin = min;
  Layout.viewMax = max;
  // One pixel inside the frame on each side, so the globe cannot paint over the outline.
  list->PushClipRect(ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, max.y - 1), true);
  DrawGlobe();
  list->PopClipRect();
  // Reset for each frame because the scroll cues only ever add to these flags; a closed panel
  // would otherwise leave its last answer behind.
  Layout.panelMoreAbove = Layout.panelMoreBelow = false;
  if (State.current_screen != Screen::Home) DrawPanelHost(min, max);
}

void DrawConsoleLines(float x0, float width, float top, float bottom) {
  ImGui::SetCursorScreenPos(ImVec2(x0, top));
  PushFontAtItsSize(State.FontConsole);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, 0u);
  // No stop for Tab or the arrows, neither in the console nor on it as an item of the frame: it
  // holds nothing to press, and a focus resting on it would frame it beside the item that the
  // keys came from.
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
  if (ImGui::BeginChild("##log", ImVec2(width, bottom - top), ImGuiChildFlags_None,
                        ImGuiWindowFlags_NoNav)) {
    // A console that was showing its end keeps showing it, also when a wrapped line or the
    // scroll bar's arrival makes the content taller after the jump to the end. One scrolled up
    // to read stays where the player put it while new lines arrive.
    const bool following = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;
    for (const ConsoleLine& line : State.console_lines) {
      ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(ColMuted), "[%s]", line.time.c_str());
      ImGui::SameLine();
      ImGui::PushStyleColor(ImGuiCol_Text, line.color);
      // A wrap position of 0 wraps at the right edge of the content region, so long lines grow
      // downwards.
      ImGui::PushTextWrapPos(0.0f);
      // Unformatted, so a percent sign in a path or an error message is printed as it is.
      ImGui::TextUnformatted(line.text.c_str(), line.text.c_str() + line.text.size());
      ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
    }
    // Aligns the position after the last line with the bottom of the view, so it must follow the
    // loop.
    if (following) ImGui::SetScrollHereY(1.0f);
    State.console_scroll_pending = false;
  }
  ImGui::EndChild();
  ImGui::PopItemFlag();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void DrawConsoleBand(ImVec2 min, ImVec2 max) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ChamferedFrame(list, min, max, 0, Px(12), 0, 0, ColFrameFill, ColHairline);
  ImFont* hud = State.FontHud;
  const float x0 = min.x + Px(13);
  const float y0 = min.y + Px(10);
  const float inner = max.x - min.x - Px(26);

  ImVec4 dot = ImGui::ColorConvertU32ToFloat4(State.status_color);
  if (State.job_busy.load()) {
    // While a job runs the dot's alpha swings between 0.35 and 1 of its own value, about once
    // every 1.6 seconds (2 pi / 4). At a sine of 0 the factor is 0.35 + 0.65 * 0.5 = 0.675.
    dot.w *= 0.35f + 0.65f * (0.5f + 0.5f * std::sin(4.0f * static_cast<float>(ImGui::GetTime())));
  }
  list->AddCircleFilled(ImVec2(x0 + Px(3.5f), y0 + hud->LegacySize / 2), Px(3.5f),
                        ImGui::ColorConvertFloat4ToU32(dot), 12);
  SpacedText(hud, ImVec2(x0 + Px(14), y0), ColCyan, State.status_text, 0.5f);
  char pct[16];
  std::snprintf(pct, sizeof pct, "%d%%", static_cast<int>(std::lround(State.job_progress)));
  Text(list, hud, ImVec2(x0 + inner - TextWidth(hud, pct), y0), ColGreen, pct);

  const float barTop = y0 + hud->LegacySize + Px(1);
  const ImVec2 barMin(x0, barTop);
  const ImVec2 barMax(x0 + inner, barTop + Px(7));
  list->AddRectFilled(barMin, barMax, 0x14FFE500);
  list->AddRect(barMin, barMax, 0x40FFE500, 0.0f, 0, 1.0f);
  // Progress runs from 0 to 100: 50 in a bar 400 wide fills 200. The clamp keeps a value outside
  // that range from drawing beyond the bar.
  const float filled = std::clamp(State.job_progress, 0.0f, 100.0f) * inner / 100.0f;
  if (filled > 1) {
    list->AddRectFilledMultiColor(ImVec2(barMin.x + 1, barMin.y + 1),
                                  ImVec2(barMin.x + filled - 1, barMax.y - 1), ColCyan, ColGreen,
                                  ColGreen, ColCyan);
  }
  DrawConsoleLines(x0, inner, barTop + Px(14), max.y - Px(8));
}

void DrawRightColumn(float deckRight, float w) {
  const float top = Layout.columnTop;
  const float bottom = Layout.columnBottom;
  const float left = deckRight + Px(14);
  const float right = w - Px(18);
  const float span = bottom - top;
  // An open panel gets more height at the console's cost. At scale 1 a column of 600 gives a
  // console of 168 on Home and 120 beside a panel; a column of 300 would give 84 and 60, which the
  // lower bounds raise to 110 and 96. The main view takes the rest less a gap of 12, so 420 on
  // Home in the first case.
  const float band = State.current_screen == Screen::Home
                         ? std::clamp(0.28f * span, Px(110), Px(180))
                         : std::clamp(0.2f * span, Px(96), Px(130));
  DrawMainView(ImVec2(left, top), ImVec2(right, bottom - band - Px(12)));
  DrawConsoleBand(ImVec2(left, bottom - band), ImVec2(right, bottom));
}

// --- 5. Scan lines --------------------------------------------------------------------------

void DrawScanLines(float w, float h) {
  // The foreground list is drawn over all windows, tooltips and popups included, and takes no
  // input.
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const float step = Px(3);
  for (float y = 0; y < h; y += step) list->AddLine(ImVec2(0, y), ImVec2(w, y), 0x06FFE500);
}

// Some item hovered or held at the end of the frame. A press on the window's bare ground holds
// the window itself until the release, which is no item: the header's free stretch stays the
// caption for the double-click's second press.
bool AnItemIsHot() {
  const ImGuiID ground = ImGui::GetCurrentWindow()->MoveId;
  return ImGui::IsAnyItemHovered() || (ImGui::IsAnyItemActive() && ImGui::GetActiveID() != ground);
}

}  // namespace

void FocusFirstPanelRow() { g_focusFirstPanelRow = true; }

// The flags are combined with OR, so several scrolling areas can report within one frame and a
// later one without overflow does not erase an earlier answer.
void DrawPanelScrollCues() {
  const ScrollCues cues = DrawScrollCues();
  Layout.panelMoreAbove |= cues.above;
  Layout.panelMoreBelow |= cues.below;
}

// Needs a current ImGui context. The flags are added to those already set.
void EnableNavigation() {
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  TurnOffFrameKeyRepeat(ImGui::GetIO());
}

void DrawFrame() {
  static bool firstFrame = true;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float w = display.x;
  const float h = display.y;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(display);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // Only once, so that keys work without a first click; asking again in later frames would take
  // the focus away from an open popup.
  if (firstFrame) ImGui::SetNextWindowFocus();
  firstFrame = false;
  ImGui::Begin("##orvx", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Begin has already read the padding. Taking it off here keeps child windows and popups from
  // inheriting zero padding.
  ImGui::PopStyleVar();

  DrawBackground(w, h);
  // Drawn before the deck, so a click that ends label editing already shows plain slots in this
  // frame.
  DrawHeader(w);
  DrawFooter(w, h);
  // Must be set before the deck and the right column, which both read these bounds. At scale 1 the
  // columns run from 60 to h - 44.
  Layout.columnTop = Px(kHeaderHeight + 14);
  Layout.columnBottom = h - Px(kFooterHeight + 14);
  const float deckRight = DrawCommandDeck();
  DrawRightColumn(deckRight, w);
  DrawScanLines(w, h);

  // Runs after all items have been submitted, so the hover and active state cover the whole frame,
  // and before End, because it compares against the current window's own id.
  State.header_hot = AnItemIsHot();
  ImGui::End();
}

}  // namespace ui
