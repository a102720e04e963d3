// The command deck in the left column: six command slots that start the game, open the panels,
// verify the install and exit, with labels the user can rename in place.
//
//   Frame     title and hint, rules, the six slots, the active slot and "RESET DEFAULTS"
//   Slot      button (or input while relabelling), gradient, cut outline, accent bar, tag,
//             label, chevron
//   Dispatch  console line, globe marker, sound, then the slot's action
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/locations.h"
#include "ops/launch.h"
#include "ops/verify.h"
#include "platform/text.h"
#include "screens/command_deck_geometry.h"
#include "screens/frame.h"
#include "screens/screens.h"
#include "screens/widgets.h"
#include "shell/launcher_prefs_ui.h"
#include "shell/launcher_state.h"
#include "shell/sound_cues.h"
#include "shell/window_control.h"

namespace ui {
namespace {

// Slot 06's tag reads as a warmer red than its accent.
constexpr Color kExitTag = 0xFF727BFF;
// The one slot that ends the launcher.
constexpr int kExitSlot = 5;
// The label input's buffer: 26 characters and the terminating zero.
constexpr size_t kLabelInputBytes = 27;

struct Slot {
  const char* tag;
  Color accent;
  int marker;  // the globe marker that the slot turns to
};

constexpr std::array<Slot, core::kSlotCount> kSlots = {{
    {"SLOT 01", ColGreen, 4},
    {"SLOT 02", ColCyan, 0},
    {"SLOT 03", ColCyan, 1},
    {"SLOT 04", ColCyan, 2},
    {"SLOT 05", ColCyan, 3},
    {"SLOT 06", ColRed, 4},
}};

struct DeckState {
  bool editMode = false;
  int editingSlot = -1;  // the slot relabelled after a double-click
  int activeSlot = -1;   // the last slot dispatched
  int hoveredSlot = -1;  // as of the previous frame, for the tick
  // A click on a slot whose action cannot be taken back waits here until the double-click time
  // has passed, so that a double-click meant to rename never starts, verifies or exits first.
  int pendingSlot = -1;
  double pendingClickTime = 0;  // ImGui time of the click
  // The label as the input had it when it took the keys: a rename that ends with it unchanged
  // (Escape, or Enter on the same text) renamed nothing.
  int labelInputSlot = -1;
  std::string labelBeforeInput;
  // The screen the last frame showed, and the slot that takes the keyboard and gamepad focus
  // this frame (-1: none) after they left a panel.
  Screen shownScreen = Screen::Home;
  int focusSlot = -1;
};

DeckState g_deck;

const Slot& SlotAt(int slot) { return kSlots.at(static_cast<size_t>(slot)); }

char* LabelBuffer(int slot) { return State.slot_labels.at(static_cast<size_t>(slot)).data(); }

bool Installed() { return !State.install_dir.empty(); }

// Installed and not found damaged: the install panel has nothing to offer but a repair.
bool InstallIntact() { return Installed() && !State.install_damaged; }

void Text(ImDrawList* list, ImFont* font, ImVec2 pos, Color color, std::string_view text) {
  list->AddText(font, font->LegacySize, pos, color, text.data(), text.data() + text.size());
}

// --- Dispatch -------------------------------------------------------------------------------

constexpr const char* kWaitForJob = "Wait for the current operation to finish.";

// Why the slot's action cannot run now, or null when it can.
const char* RefusalOf(int slot) {
  if (slot == 0 && !Installed())
    return "The game is not installed yet: set it up from your discs first.";
  if (slot == 4 && !Installed()) return "Nothing to verify: the game is not installed.";
  if ((slot == 0 || slot == 4) && State.job_busy.load()) return kWaitForJob;
  return nullptr;
}

// A refused action was not dispatched: the active slot, the globe and the console's dispatch
// line stay as they were, and only the reason is said. Starting the game without an install
// leads to where one is made.
void Refuse(int slot, const char* reason) {
  AddConsoleLine(reason, ColAmber);
  if (slot == 0 && !Installed()) State.current_screen = Screen::Install;
}

void PlaySlotCue(int slot) {
  if (slot == kExitSlot) {
    SoundFall();
  } else {
    SoundClick();
  }
}

void LaunchFromDeck() {
  // The game opens the controller itself and must not find it held by the launcher.
  ReleaseGamepad();
  if (!core::LaunchGame(State.install_dir)) {
    ReclaimGamepad();  // the launcher stays open, so its controller keeps working
    AddConsoleLine("Could not start vantrel.exe.", ColAmber);
    return;
  }
  State.status_text = "MISSION LAUNCHED // HANDING OFF TO VANTREL.EXE";
  State.status_color = ColGreen;
  AddConsoleLine("Game started: " +
                     platform::WideToUtf8(State.install_dir + platform::NativePath(L"/vantrel.exe")),
                 ColGreen);
  State.quit_requested = true;
}

void OpenInstallOrUpdate() {
  if (!InstallIntact()) {
    State.current_screen = Screen::Install;
    return;
  }
  State.current_screen = Screen::Update;
  // A finished check is repeated; one still running will answer on its own.
  if (State.release_checked.load() == 1) StartReleaseCheck();
}

void VerifyFromDeck() {
  const std::wstring dir = State.install_dir;
  StartJob("verify", [dir](core::OperationContext& context) { core::VerifyInstall(context, dir); });
}

// --- Labels ---------------------------------------------------------------------------------

void CommitLabel(int slot) {
  CommitSlotLabel(slot);
  const bool unchanged =
      g_deck.labelInputSlot == slot && g_deck.labelBeforeInput == LabelBuffer(slot);
  if (unchanged) return;
  AddConsoleLine(std::string("Renamed [") + SlotAt(slot).tag + "] -> \"" + LabelBuffer(slot) + "\"",
                 ColAmber);
}

void ResetLabels() {
  for (int slot = 0; slot < core::kSlotCount; ++slot) {
    core::SetSlotLabel(State.slot_labels.at(static_cast<size_t>(slot)),
                       core::DefaultSlotLabel(slot));
    CommitSlotLabel(slot);
  }
  g_deck.editMode = false;
  g_deck.editingSlot = -1;
  SoundClick();
  AddConsoleLine("Command deck labels restored to factory defaults.", ColConsole);
}

// The label input over the slot's buffer: Enter commits (and ends edit mode), and so does leaving
// the input of a slot opened by a double-click; Escape there first puts the old text back.
void DrawLabelInput(int slot, ImVec2 pos, float width) {
  const bool editingThis = g_deck.editingSlot == slot;
  ImGui::SetCursorScreenPos(pos);
  ImGui::SetNextItemWidth(width);
  ImGui::PushStyleColor(ImGuiCol_Text, ColAmber);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, 0xF20F0802);
  ImGui::PushStyleColor(ImGuiCol_Border, ColAmber);
  if (editingThis && !ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
  const std::string before = LabelBuffer(slot);
  const bool enter = ImGui::InputText(
      "##lbl", LabelBuffer(slot), kLabelInputBytes,
      ImGuiInputTextFlags_CharsUppercase | ImGuiInputTextFlags_EnterReturnsTrue);
  if (ImGui::IsItemActivated()) {
    g_deck.labelInputSlot = slot;
    g_deck.labelBeforeInput = before;
  }
  const bool left = ImGui::IsItemDeactivated();
  ImGui::PopStyleColor(3);

  if (enter || (editingThis && left)) {
    CommitLabel(slot);
    if (g_deck.editingSlot == slot) g_deck.editingSlot = -1;
    if (enter && g_deck.editMode) g_deck.editMode = false;
  }
  // Escape on a slot marked for relabelling whose input never took the keys: drop every edit.
  if (g_deck.editingSlot == slot && ImGui::IsKeyPressed(ImGuiKey_Escape, true)) {
    LoadLauncherPreferences();
    g_deck.editingSlot = -1;
  }
}

// --- Clicks -------------------------------------------------------------------------------

// Opening a panel is undone by BACK TO MAP; starting the game, a verify or leaving is not.
bool ActsAtOnce(int slot) { return slot == 1 || slot == 2 || slot == 3; }

// The slot's action, or the reason it cannot run now.
void RunSlot(int slot) {
  if (const char* reason = RefusalOf(slot)) {
    Refuse(slot, reason);
    return;
  }
  const Slot& info = SlotAt(slot);
  g_deck.activeSlot = slot;
  SelectGlobeMarker(info.marker);
  AddConsoleLine(std::string("DISPATCH [") + info.tag + "] :: \"" + SlotLabel(slot) + "\"", ColCyan);
  switch (slot) {
    case 0: LaunchFromDeck(); break;
    case 1: OpenInstallOrUpdate(); break;
    case 2: State.current_screen = Screen::Video; break;
    case 3: State.current_screen = Screen::Controls; break;
    case 4: VerifyFromDeck(); break;
    case kExitSlot: State.quit_requested = true; break;
    default: break;
  }
}

// The waiting slot's cue sounded with its click; its action runs now.
void RunPendingSlot() {
  const int slot = g_deck.pendingSlot;
  g_deck.pendingSlot = -1;
  if (slot >= 0) RunSlot(slot);
}

// A mouse click on a slot that cannot be taken back waits out the double-click time; keys and
// the gamepad, which cannot double-click, act at once.
void ClickSlot(int slot) {
  const bool mouse = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  if (mouse && g_deck.pendingSlot == slot) {
    // A second click on the waiting slot before its time ran out: a double-click that frames
    // too slow for ImGui's timing split in two. It renames, as an unsplit one does.
    g_deck.pendingSlot = -1;
    g_deck.editingSlot = slot;
    return;
  }
  RunPendingSlot();  // a click elsewhere: the earlier one was not half of a double-click
  if (ActsAtOnce(slot) || !mouse) {
    Dispatch(slot);
    return;
  }
  // The click is taken at once, by its cue and the slot's pressed look, however long the wait.
  PlaySlotCue(slot);
  g_deck.pendingSlot = slot;
  g_deck.pendingClickTime = ImGui::GetTime();
}

// While the button is down again, the press may be the second half of a double-click.
void RunPendingSlotWhenDue() {
  if (g_deck.pendingSlot < 0 || ImGui::IsMouseDown(ImGuiMouseButton_Left)) return;
  if (ImGui::GetTime() - g_deck.pendingClickTime > ImGui::GetIO().MouseDoubleClickTime) {
    RunPendingSlot();
  }
}

// --- Drawing --------------------------------------------------------------------------------

// Keys or the gamepad that leave a panel come back to the slot that opened it (slot 01 when
// none did), so that the next arrow starts from the deck and not from where the panel was.
void FocusDeckAfterPanel() {
  const bool leftPanel = g_deck.shownScreen != Screen::Home && State.current_screen == Screen::Home;
  g_deck.shownScreen = State.current_screen;
  const bool navigating = ImGui::GetCurrentContext()->NavCursorVisible;
  g_deck.focusSlot = leftPanel && navigating ? std::max(g_deck.activeSlot, 0) : -1;
}

// Whether the panel that the slot opens is the one on screen.
bool SlotPanelOpen(int slot) {
  switch (slot) {
    case 1: return State.current_screen == Screen::Install || State.current_screen == Screen::Update;
    case 2: return State.current_screen == Screen::Video;
    case 3: return State.current_screen == Screen::Controls;
    default: return false;
  }
}

// Down on a slot whose panel is open goes into the panel at its first row. ImGui's own choice
// would be the nearest item below the slot, which lies anywhere in the panel, or nowhere.
void EnterPanelOnDown(int slot, ImGuiID id) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool downFromHere = g.NavId == id && g.NavMoveSubmitted && g.NavMoveDir == ImGuiDir_Down;
  if (downFromHere && SlotPanelOpen(slot)) FocusFirstPanelRow();
}

// An invisible button that also reads as hovered while keyboard or gamepad navigation rests on it,
// and as held while the button is pressed on it.
bool SlotButton(int slot, ImVec2 pos, ImVec2 size, bool& hovered, bool& held) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImGuiID id = window->GetID("##slot");
  const ImRect box(pos, ImVec2(pos.x + size.x, pos.y + size.y));
  ImGui::SetCursorScreenPos(pos);
  ImGui::ItemSize(size);
  hovered = false;
  held = false;
  if (!ImGui::ItemAdd(box, id)) return false;
  if (g_deck.focusSlot == slot) ImGui::SetFocusID(id, window);
  EnterPanelOnDown(slot, id);
  return ImGui::ButtonBehavior(box, id, &hovered, &held, 0);
}

// The focus frame that every other item gets from ImGui, drawn over the slot's own drawing (a
// hovered slot leans into where it would lie beneath).
void DrawSlotFocus(ImVec2 min, ImVec2 max) {
  ImGui::RenderNavCursor(ImRect(min, max), ImGui::GetCurrentWindow()->GetID("##slot"));
}

void DrawSlotOutline(ImDrawList* list, ImVec2 min, ImVec2 max, Color color, float thickness) {
  const float cut = Px(10);
  const ImVec2 points[6] = {
      {min.x + cut, min.y}, {max.x, min.y}, {max.x, max.y - cut},
      {max.x - cut, max.y}, {min.x, max.y}, {min.x, min.y + cut},
  };
  list->AddPolyline(points, 6, color, ImDrawFlags_Closed, thickness);
}

Color SlotLeftColor(int slot, bool hovered, bool active, bool pressed) {
  if (pressed) return WithAlpha(SlotAt(slot).accent, 0x73);
  if (active) return 0x3366FF00;
  if (!hovered) return 0x17FFE500;
  if (slot == 0) return 0x2E66FF00;
  if (slot == kExitSlot) return 0x29303BFF;
  return 0x38FFE500;
}

// Draws one slot at (x, y) and returns whether it was hovered.
bool DrawSlot(int slot, float x, float y, float w, float h) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const Slot& info = SlotAt(slot);
  const bool editing = g_deck.editMode || g_deck.editingSlot == slot;
  bool hovered = false;
  bool held = false;
  bool clicked = false;
  if (editing) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    ImGui::Dummy(ImVec2(w, h));
  } else {
    clicked = SlotButton(slot, ImVec2(x, y), ImVec2(w, h), hovered, held);
    if (slot == 0) ImGui::SetItemDefaultFocus();
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      g_deck.editingSlot = slot;
      if (g_deck.pendingSlot == slot) g_deck.pendingSlot = -1;
      clicked = false;
    }
  }
  const bool active = g_deck.activeSlot == slot;
  // Pressed: held down, or clicked and waiting out the double-click time. It sits back in place,
  // lit in its accent, until its action runs.
  const bool pressed = held || (clicked && !ActsAtOnce(slot)) || g_deck.pendingSlot == slot;

  const float s = hovered && !pressed ? Px(3) : 0;
  const ImVec2 min(x + s, y);
  const ImVec2 max(x + w + s, y + h);
  const bool lit = hovered || active || pressed;
  list->AddRectFilledMultiColor(ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, max.y - 1),
                                SlotLeftColor(slot, hovered, active, pressed),
                                lit ? 0xF52E1C0A : 0xEB211307, lit ? 0xF52E1C0A : 0xEB211307,
                                SlotLeftColor(slot, hovered, active, pressed));
  DrawSlotOutline(list, min, max, hovered || pressed ? info.accent : active ? ColGreen : 0x57FFE500,
                  pressed ? Px(2) : 1.0f);
  list->AddRectFilled(min, ImVec2(min.x + Px(3), max.y), info.accent);

  const float mid = y + h / 2;
  ImFont* hud = State.FontHud;
  SpacedText(hud, ImVec2(min.x + Px(14), mid - hud->LegacySize - Px(1)),
             slot == kExitSlot ? kExitTag : info.accent, std::string("[") + info.tag + "]", 0.6f);

  const ImVec2 labelPos(min.x + Px(14), mid + Px(1));
  ImFont* label = State.FontLabel;
  if (editing) {
    PushFontAtItsSize(label);
    DrawLabelInput(slot, labelPos, w - Px(46));
    ImGui::PopFont();
  } else {
    const std::string shown =
        ShortenLabel(SlotLabel(slot), w - Px(50), Px(1.1f),
                     [label](std::string_view text) { return TextWidth(label, text); });
    SpacedText(label, labelPos, ColWhite, shown, 1.1f);
  }

  const ImVec2 anchor(max.x - Px(16) + (hovered ? Px(2) : 0), mid);
  list->AddTriangleFilled(ImVec2(anchor.x - Px(4.5f), anchor.y - Px(5.4f)),
                          ImVec2(anchor.x - Px(4.5f), anchor.y + Px(5.4f)),
                          ImVec2(anchor.x + Px(5.4f), anchor.y), hovered ? ColCyan : ColMuted);

  if (!editing) DrawSlotFocus(min, max);
  if (clicked) ClickSlot(slot);
  return hovered;
}

void DrawDeckTitle(ImDrawList* list, float top, float left, float right, float deckWidth) {
  ImFont* hud = State.FontHud;
  const char* title = "// COMMAND DECK [06]";
  SpacedText(hud, ImVec2(left, top), ColCyan, title, 1);
  const char* hint = g_deck.editMode ? "TYPE NEW LABELS" : "DBL-CLICK TO RENAME";
  const float hintWidth = TextWidth(hud, hint);
  if (DeckHintFits(deckWidth, TextWidth(hud, title), hintWidth, State.ui_scale)) {
    Text(list, hud, ImVec2(right - hintWidth, top), g_deck.editMode ? ColAmber : ColMuted, hint);
  }
}

void DrawDeckFooter(ImDrawList* list, float top, float left, float right) {
  ImFont* hud = State.FontHud;
  char active[32];
  if (g_deck.activeSlot < 0) {
    std::snprintf(active, sizeof active, "ACTIVE SLOT: NONE");
  } else {
    std::snprintf(active, sizeof active, "ACTIVE SLOT: 0%d", g_deck.activeSlot + 1);
  }
  Text(list, hud, ImVec2(left, top), ColMuted, active);

  const char* reset = "RESET DEFAULTS";
  const float width = TextWidth(hud, reset);
  const ImVec2 pos(right - width, top);
  ImGui::SetCursorScreenPos(pos);
  // Off the keys' and the gamepad's path, as the window buttons are: one Down too many from EXIT
  // must not throw away every label without a word.
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
  const bool clicked = ImGui::InvisibleButton("##reset", ImVec2(width, hud->LegacySize + 2));
  ImGui::PopItemFlag();
  const Color color = ImGui::IsItemHovered() ? ColAmber : ColCyan;
  Text(list, hud, pos, color, reset);
  const float underline = top + hud->LegacySize + 1;
  list->AddLine(ImVec2(pos.x, underline), ImVec2(pos.x + width, underline), color, 1.0f);
  if (clicked) ResetLabels();
}

}  // namespace

std::string SlotLabel(int slot) {
  return DisplayedSlotLabel(slot, LabelBuffer(slot), InstallIntact());
}

void Dispatch(int slot) {
  PlaySlotCue(slot);
  RunSlot(slot);
}

bool LabelEditMode() { return g_deck.editMode; }

void SetLabelEditMode(bool on) {
  g_deck.editMode = on;
  g_deck.editingSlot = -1;
}

float DrawCommandDeck() {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float deckWidth = DeckWidth(display.x, State.ui_scale);
  const float top = Layout.columnTop;
  const float bottom = Layout.columnBottom;
  const float deckLeft = Px(18);
  const float deckRight = deckLeft + deckWidth;
  const float left = Px(30);
  const float right = deckRight - Px(12);
  ImDrawList* list = ImGui::GetWindowDrawList();

  ChamferedFrame(list, ImVec2(deckLeft, top), ImVec2(deckRight, bottom), 0, Px(12), 0, Px(12),
                 ColFrameFill, ColHairline);
  DrawDeckTitle(list, top + Px(10), left, right, deckWidth);
  list->AddLine(ImVec2(left, top + Px(28)), ImVec2(right, top + Px(28)), 0x2EFFE500, 1.0f);
  list->AddLine(ImVec2(left, bottom - Px(24)), ImVec2(right, bottom - Px(24)), 0x26FFE500, 1.0f);

  FocusDeckAfterPanel();
  const SlotColumn column = LayOutSlots(top + Px(36), bottom - Px(24 + 8), State.ui_scale);
  int hovered = -1;
  for (int slot = 0; slot < core::kSlotCount; ++slot) {
    ImGui::PushID(slot);
    const float y = column.top + static_cast<float>(slot) * column.step;
    if (DrawSlot(slot, left, y, right - left, column.height)) hovered = slot;
    ImGui::PopID();
  }
  if (hovered != -1 && hovered != g_deck.hoveredSlot) SoundTick();
  g_deck.hoveredSlot = hovered;
  RunPendingSlotWhenDue();

  DrawDeckFooter(list, bottom - Px(24 - 6), left, right);
  return deckRight;
}

}  // namespace ui
