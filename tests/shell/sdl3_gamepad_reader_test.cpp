// The launcher's gamepad reader driven through SDL3's virtual gamepads, with an ImGui context as
// the window has one: each button and axis of the gamepad table reaches its own ImGui key and no other,
// with the dead zone and the analog formulas; nothing reads as held while another window has the
// focus; the pad and the subsystem are let go while the game starts and taken back when it did not;
// pads that come and go are followed; SDL's event queue is emptied only where no window reads it.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/gamepad.h"
#ifdef _WIN32
#include "shell/win32_d3d11/xinput_dll.h"
#endif

namespace ui {
namespace {

struct ButtonCase {
  SDL_GamepadButton button;
  ImGuiKey key;
};

constexpr ButtonCase kButtonTable[] = {
    {SDL_GAMEPAD_BUTTON_START, ImGuiKey_GamepadStart},
    {SDL_GAMEPAD_BUTTON_BACK, ImGuiKey_GamepadBack},
    {SDL_GAMEPAD_BUTTON_WEST, ImGuiKey_GamepadFaceLeft},
    {SDL_GAMEPAD_BUTTON_EAST, ImGuiKey_GamepadFaceRight},
    {SDL_GAMEPAD_BUTTON_NORTH, ImGuiKey_GamepadFaceUp},
    {SDL_GAMEPAD_BUTTON_SOUTH, ImGuiKey_GamepadFaceDown},
    {SDL_GAMEPAD_BUTTON_DPAD_LEFT, ImGuiKey_GamepadDpadLeft},
    {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, ImGuiKey_GamepadDpadRight},
    {SDL_GAMEPAD_BUTTON_DPAD_UP, ImGuiKey_GamepadDpadUp},
    {SDL_GAMEPAD_BUTTON_DPAD_DOWN, ImGuiKey_GamepadDpadDown},
    {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, ImGuiKey_GamepadL1},
    {SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, ImGuiKey_GamepadR1},
    {SDL_GAMEPAD_BUTTON_LEFT_STICK, ImGuiKey_GamepadL3},
    {SDL_GAMEPAD_BUTTON_RIGHT_STICK, ImGuiKey_GamepadR3},
};

constexpr ImGuiKey kAnalogKeys[] = {
    ImGuiKey_GamepadL2,          ImGuiKey_GamepadR2,          ImGuiKey_GamepadLStickLeft,
    ImGuiKey_GamepadLStickRight, ImGuiKey_GamepadLStickUp,    ImGuiKey_GamepadLStickDown,
    ImGuiKey_GamepadRStickLeft,  ImGuiKey_GamepadRStickRight, ImGuiKey_GamepadRStickUp,
    ImGuiKey_GamepadRStickDown,
};

// One axis moved to a reading (as SDL reads it: sticks -32768..32767, triggers 0..32767) and the
// one analog key it moves; ImGuiKey_None when none may move. Triggers read value / 32767; a stick's
// side (v - 8000) / 24767 or (v + 8000) / -24768; a key is held above 0.1.
struct AxisCase {
  SDL_GamepadAxis axis;
  int reading;
  ImGuiKey key;
  float value;
  bool held;
};

constexpr AxisCase kAxisTable[] = {
    {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767, ImGuiKey_GamepadL2, 1.0f, true},
    {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 16384, ImGuiKey_GamepadL2, 16384 / 32767.0f, true},
    {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 3000, ImGuiKey_GamepadL2, 3000 / 32767.0f, false},
    {SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767, ImGuiKey_GamepadR2, 1.0f, true},
    {SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 3500, ImGuiKey_GamepadR2, 3500 / 32767.0f, true},
    {SDL_GAMEPAD_AXIS_LEFTX, -32768, ImGuiKey_GamepadLStickLeft, 1.0f, true},
    {SDL_GAMEPAD_AXIS_LEFTX, 32767, ImGuiKey_GamepadLStickRight, 1.0f, true},
    {SDL_GAMEPAD_AXIS_LEFTX, 20384, ImGuiKey_GamepadLStickRight, 12384 / 24767.0f, true},
    {SDL_GAMEPAD_AXIS_LEFTX, -20384, ImGuiKey_GamepadLStickLeft, 0.5f, true},
    // The edge of the dead zone, and either side of the 0.1 that holds a key.
    {SDL_GAMEPAD_AXIS_LEFTX, 8000, ImGuiKey_None, 0.0f, false},
    {SDL_GAMEPAD_AXIS_LEFTX, -8000, ImGuiKey_None, 0.0f, false},
    {SDL_GAMEPAD_AXIS_LEFTX, 8001, ImGuiKey_GamepadLStickRight, 1 / 24767.0f, false},
    {SDL_GAMEPAD_AXIS_LEFTX, 10476, ImGuiKey_GamepadLStickRight, 2476 / 24767.0f, false},
    {SDL_GAMEPAD_AXIS_LEFTX, 10480, ImGuiKey_GamepadLStickRight, 2480 / 24767.0f, true},
    {SDL_GAMEPAD_AXIS_LEFTY, -32768, ImGuiKey_GamepadLStickUp, 1.0f, true},
    {SDL_GAMEPAD_AXIS_LEFTY, 32767, ImGuiKey_GamepadLStickDown, 1.0f, true},
    {SDL_GAMEPAD_AXIS_LEFTY, 7999, ImGuiKey_None, 0.0f, false},
    {SDL_GAMEPAD_AXIS_RIGHTX, -32768, ImGuiKey_GamepadRStickLeft, 1.0f, true},
    {SDL_GAMEPAD_AXIS_RIGHTX, 32767, ImGuiKey_GamepadRStickRight, 1.0f, true},
    {SDL_GAMEPAD_AXIS_RIGHTY, -32768, ImGuiKey_GamepadRStickUp, 1.0f, true},
    {SDL_GAMEPAD_AXIS_RIGHTY, 32767, ImGuiKey_GamepadRStickDown, 1.0f, true},
    {SDL_GAMEPAD_AXIS_RIGHTY, -7999, ImGuiKey_None, 0.0f, false},
};

bool IsTrigger(SDL_GamepadAxis axis) {
  return axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER;
}

// SDL reads a trigger's whole raw range -32768..32767 as 0..32767.
std::int16_t RawFor(SDL_GamepadAxis axis, int reading) {
  return static_cast<std::int16_t>(IsTrigger(axis) ? reading * 2 - 32768 : reading);
}

float Analog(ImGuiKey key) { return ImGui::GetKeyData(key)->AnalogValue; }

// A virtual gamepad, set as a player would hold it.
class VirtualPad {
 public:
  explicit VirtualPad(const char* name) {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.name = name;
    id_ = SDL_AttachVirtualJoystick(&desc);
    if (id_ != 0) joystick_ = SDL_OpenJoystick(id_);
  }
  ~VirtualPad() { Detach(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return joystick_ != nullptr; }
  SDL_JoystickID id() const { return id_; }
  // The reader's own handle on this pad: null once it let go of it.
  SDL_Gamepad* ReadersGamepad() const { return SDL_GetGamepadFromID(id_); }

  void Press(SDL_GamepadButton button, bool down) {
    SDL_SetJoystickVirtualButton(joystick_, button, down);
  }
  void Move(SDL_GamepadAxis axis, int reading) {
    SDL_SetJoystickVirtualAxis(joystick_, axis, RawFor(axis, reading));
  }
  // Unplugged, whatever it held.
  void Detach() {
    if (joystick_ != nullptr) SDL_CloseJoystick(joystick_);
    if (id_ != 0) SDL_DetachVirtualJoystick(id_);
    joystick_ = nullptr;
    id_ = 0;
  }

 private:
  SDL_JoystickID id_ = 0;
  SDL_Joystick* joystick_ = nullptr;
};

// The GUI context the reader feeds, as the window makes it.
class GuiContext {
 public:
  GuiContext() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(400, 300);
    io.DeltaTime = 1.0f / 60;
#ifdef IMGUI_HAS_TEXTURES
    // ImGui 1.92 builds the fonts as a renderer that takes textures asks for them; nothing is
    // drawn here.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
#else
    io.Fonts->Build();
#endif
  }
  ~GuiContext() { ImGui::DestroyContext(); }
  GuiContext(const GuiContext&) = delete;
  GuiContext& operator=(const GuiContext&) = delete;
};

bool BackendHasGamepad() {
  return (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad) != 0;
}

// The test holds SDL's joystick subsystem itself, which the virtual pads live in, so that they
// outlast the reader's gamepad subsystem when the reader lets it go.
class GamepadReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_JOYSTICK)) << SDL_GetError();
#ifdef _WIN32
    // SDL unloads the XInput library when its gamepad subsystem stops, under Wine while Wine's own
    // thread still runs in it; the launcher keeps the library loaded once the pads start, and so
    // does this test.
    ui::KeepXInputLoaded();
#endif
  }
  void TearDown() override {
    reader_.Shutdown();
    pads_.clear();
    SDL_Quit();
  }

  VirtualPad& Attach(const char* name = "virtual pad") {
    pads_.push_back(std::make_unique<VirtualPad>(name));
    EXPECT_TRUE(pads_.back()->attached()) << SDL_GetError();
    return *pads_.back();
  }

  // One frame with the pad read as the window reads it.
  void Frame(bool focused = true) {
    reader_.Update(focused);
    ImGui::NewFrame();
    ImGui::EndFrame();
  }

  // Every key of the table reads as released with analog 0, but `held`.
  static void ExpectOnlyHeld(ImGuiKey held, const std::string& what) {
    for (const ButtonCase& c : kButtonTable) {
      EXPECT_EQ(ImGui::IsKeyDown(c.key), c.key == held) << ImGui::GetKeyName(c.key) << ", " << what;
    }
    for (ImGuiKey key : kAnalogKeys) {
      EXPECT_EQ(ImGui::IsKeyDown(key), key == held) << ImGui::GetKeyName(key) << ", " << what;
      if (key != held) {
        EXPECT_EQ(Analog(key), 0.0f) << ImGui::GetKeyName(key) << ", " << what;
      }
    }
  }

  static int QueuedEvents() { return ImGui::GetCurrentContext()->InputEventsQueue.Size; }

  GuiContext gui_;
  Gamepad reader_;
  std::vector<std::unique_ptr<VirtualPad>> pads_;
};

TEST_F(GamepadReader, EachButtonOfTheTableHoldsItsOwnKeyAlone) {
  VirtualPad& pad = Attach();
  ASSERT_TRUE(reader_.Start(Gamepad::SdlEvents::Flush)) << SDL_GetError();
  Frame();
  ASSERT_NE(pad.ReadersGamepad(), nullptr);
  EXPECT_TRUE(BackendHasGamepad());
  for (const ButtonCase& c : kButtonTable) {
    const std::string what = std::string(SDL_GetGamepadStringForButton(c.button)) + " pressed";
    pad.Press(c.button, true);
    Frame();
    ExpectOnlyHeld(c.key, what);
    EXPECT_TRUE(ImGui::IsKeyPressed(c.key, false)) << what;
    Frame();
    EXPECT_FALSE(ImGui::IsKeyPressed(c.key, false)) << what << ": held on is no new press";
    pad.Press(c.button, false);
    Frame();
    ExpectOnlyHeld(ImGuiKey_None, what + " and let go");
  }
}

TEST_F(GamepadReader, EachAxisOfTheTableMovesItsOwnKeyPastTheDeadZone) {
  VirtualPad& pad = Attach();
  ASSERT_TRUE(reader_.Start(Gamepad::SdlEvents::Flush)) << SDL_GetError();
  Frame();
  for (const AxisCase& c : kAxisTable) {
    const std::string what =
        std::string(SDL_GetGamepadStringForAxis(c.axis)) + " at " + std::to_string(c.reading);
    pad.Move(c.axis, c.reading);
    Frame();
    for (ImGuiKey key : kAnalogKeys) {
      // A trigger's reading comes from twice its range, so it may land one below.
      const float tolerance = IsTrigger(c.axis) ? 1.5f / 32767 : 1e-6f;
      EXPECT_NEAR(Analog(key), key == c.key ? c.value : 0.0f, tolerance)
          << ImGui::GetKeyName(key) << ", " << what;
      EXPECT_EQ(ImGui::IsKeyDown(key), key == c.key && c.held)
          << ImGui::GetKeyName(key) << ", " << what;
    }
    pad.Move(c.axis, 0);
    Frame();
    ExpectOnlyHeld(ImGuiKey_None, what + " and back at rest");
  }
}

TEST_F(GamepadReader, NothingIsHeldWhileAnotherWindowHasTheFocus) {
  VirtualPad& pad = Attach();
  ASSERT_TRUE(reader_.Start(Gamepad::SdlEvents::Flush)) << SDL_GetError();
  // SDL takes a trigger held as the gamepad opens for its rest, so the pad is opened first.
  Frame();
  pad.Press(SDL_GAMEPAD_BUTTON_SOUTH, true);
  pad.Move(SDL_GAMEPAD_AXIS_LEFTX, 32767);
  pad.Move(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
  Frame();
  ASSERT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
  ASSERT_EQ(Analog(ImGuiKey_GamepadLStickRight), 1.0f);
  ASSERT_NEAR(Analog(ImGuiKey_GamepadR2), 1.0f, 1.5f / 32767);

  Frame(false);
  ExpectOnlyHeld(ImGuiKey_None, "out of focus");
  EXPECT_EQ(Analog(ImGuiKey_GamepadLStickRight), 0.0f);
  EXPECT_EQ(Analog(ImGuiKey_GamepadR2), 0.0f);
  // Still open, and read again with the focus back.
  EXPECT_NE(pad.ReadersGamepad(), nullptr);
  Frame(true);
  EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
  EXPECT_EQ(Analog(ImGuiKey_GamepadLStickRight), 1.0f);
}

// The release before the game starts, with the gamepad subsystem started by the reader (as on
// Windows) or by someone else before it (a window on SDL), which the reader then leaves up.
TEST_F(GamepadReader, LetGoForTheGameAndTakenBackWhenItDidNotStart) {
  for (const bool subsystemOurs : {true, false}) {
    SCOPED_TRACE(subsystemOurs ? "the reader's subsystem" : "someone else's subsystem");
    if (!subsystemOurs) {
      ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
    }
    VirtualPad& pad = Attach();
    ASSERT_TRUE(reader_.Start(Gamepad::SdlEvents::Flush)) << SDL_GetError();
    pad.Press(SDL_GAMEPAD_BUTTON_SOUTH, true);
    Frame();
    ASSERT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));

    reader_.Release();
    EXPECT_EQ(pad.ReadersGamepad(), nullptr) << "the pad is closed";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMEPAD) != 0, !subsystemOurs);
    EXPECT_FALSE(BackendHasGamepad());
    // Whatever the pad does now is not the launcher's: not even the release of what it held.
    pad.Press(SDL_GAMEPAD_BUTTON_SOUTH, false);
    pad.Press(SDL_GAMEPAD_BUTTON_EAST, true);
    const int queued = QueuedEvents();
    reader_.Update(true);
    EXPECT_EQ(QueuedEvents(), queued);
    ImGui::NewFrame();
    ImGui::EndFrame();
    EXPECT_FALSE(BackendHasGamepad());
    EXPECT_EQ(pad.ReadersGamepad(), nullptr);
    // ImGui itself lets go of every gamepad key of a backend without a gamepad.
    ExpectOnlyHeld(ImGuiKey_None, "let go for the game");

    reader_.Reclaim();
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMEPAD), 0u);
    Frame();
    EXPECT_TRUE(BackendHasGamepad());
    EXPECT_NE(pad.ReadersGamepad(), nullptr);
    ExpectOnlyHeld(ImGuiKey_GamepadFaceRight, "east held after the reclaim");

    reader_.Shutdown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMEPAD) != 0, !subsystemOurs) << "after the shutdown";
    pads_.clear();
    if (!subsystemOurs) SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
  }
}

TEST_F(GamepadReader, FollowsTheFirstPadAsPadsComeAndGo) {
  ASSERT_TRUE(reader_.Start(Gamepad::SdlEvents::Flush)) << SDL_GetError();
  Frame();
  EXPECT_TRUE(BackendHasGamepad()) << "the subsystem is up, with or without a pad";
  ExpectOnlyHeld(ImGuiKey_None, "no pad");

  // Plugged in after the start: found; the second one is not read while the first is there.
  VirtualPad& first = Attach("first pad");
  VirtualPad& second = Attach("second pad");
  Frame();
  ASSERT_NE(first.ReadersGamepad(), nullptr);
  EXPECT_EQ(second.ReadersGamepad(), nullptr);
  second.Press(SDL_GAMEPAD_BUTTON_NORTH, true);
  first.Press(SDL_GAMEPAD_BUTTON_SOUTH, true);
  Frame();
  ExpectOnlyHeld(ImGuiKey_GamepadFaceDown, "south on the first pad, north on the second");

  // Unplugged with its button held: closed, and the pad still there taken instead.
  first.Detach();
  Frame();
  EXPECT_NE(second.ReadersGamepad(), nullptr);
  ExpectOnlyHeld(ImGuiKey_GamepadFaceUp, "the first pad gone");

  second.Press(SDL_GAMEPAD_BUTTON_NORTH, false);
  second.Move(SDL_GAMEPAD_AXIS_LEFTY, -32768);
  Frame();
  ASSERT_EQ(Analog(ImGuiKey_GamepadLStickUp), 1.0f);
  const SDL_JoystickID secondId = second.id();
  second.Detach();
  Frame();
  EXPECT_EQ(SDL_GetGamepadFromID(secondId), nullptr) << "the last pad gone is closed";
  ExpectOnlyHeld(ImGuiKey_None, "every pad gone");
}

// A window on SDL's own event pump reads SDL's events (its window's among them); one that pumps
// its own messages leaves SDL's queue to the reader to empty.
TEST_F(GamepadReader, EmptiesSdlsEventQueueOnlyWhereNoWindowReadsIt) {
  struct Case {
    Gamepad::SdlEvents events;
    bool leftQueued;
  };
  for (const Case& c : {Case{Gamepad::SdlEvents::Flush, false},
                        Case{Gamepad::SdlEvents::ReadByWindow, true}}) {
    SCOPED_TRACE(c.leftQueued ? "read by the window" : "flushed");
    ASSERT_TRUE(reader_.Start(c.events)) << SDL_GetError();
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    VirtualPad& pad = Attach();
    SDL_Event own{};
    own.type = SDL_EVENT_USER;
    ASSERT_TRUE(SDL_PushEvent(&own)) << SDL_GetError();
    pad.Move(SDL_GAMEPAD_AXIS_LEFTX, 32767);
    Frame();
    EXPECT_EQ(SDL_HasEvent(SDL_EVENT_USER), c.leftQueued);
    EXPECT_EQ(SDL_HasEvent(SDL_EVENT_GAMEPAD_ADDED), c.leftQueued);
    EXPECT_EQ(Analog(ImGuiKey_GamepadLStickRight), 1.0f) << "read either way";
    reader_.Shutdown();
    pads_.clear();
    Frame();
  }
}

// Started where nothing of SDL ran before (the Windows window), the reader sets the hint that lets
// pads be read in the background and, at exit, quits SDL; where something else runs SDL, only
// what the reader started stops.
TEST(GamepadReaderShutdown, QuitsSdlOnlyWhenItStartedIt) {
  GuiContext gui;
  ASSERT_EQ(SDL_WasInit(0), 0u);
  {
    Gamepad reader;
    ASSERT_TRUE(reader.Start(Gamepad::SdlEvents::Flush)) << SDL_GetError();
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMEPAD), 0u);
    EXPECT_TRUE(BackendHasGamepad());
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS), "1");
    reader.Shutdown();
    EXPECT_EQ(SDL_WasInit(0), 0u);
    EXPECT_EQ(SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS), nullptr)
        << "SDL itself quit, its hints with it";
  }
  {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
    Gamepad reader;
    ASSERT_TRUE(reader.Start(Gamepad::SdlEvents::ReadByWindow)) << SDL_GetError();
    reader.Shutdown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMEPAD), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u) << "someone else's SDL is left running";
    SDL_Quit();
  }
}

}  // namespace
}  // namespace ui
