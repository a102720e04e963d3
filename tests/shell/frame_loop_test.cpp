// The frame loop both windows share, run against a host that records what the loop asks of it:
// the order of a frame, the screenshot frame, the minimised window, and the frame policy (no wait
// of its own where the swap waits for the display, the display's rate where it cannot, a few
// frames a second out of focus with no job). Also the border hit test both windows answer from.
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "screens/frame.h"
#include "shell/border_hit_test.h"
#include "shell/fonts_theme.h"
#include "shell/frame_loop.h"
#include "shell/gamepad.h"
#include "shell/launcher_state.h"
#include "support/imgui_context.h"
#include "support/temp_folder.h"

namespace ui {
namespace {

// Answers the loop as a window would and ends it after a number of frames.
class RecordingHost : public FrameHost {
 public:
  int framesToRun = 5;
  bool minimised = false;
  bool focused = true;
  bool waitsForRefresh = true;
  std::vector<std::string> calls;
  std::vector<double> waits;
  int presented = 0;

  void PumpEvents() override {
    calls.push_back("pump");
    if (presented >= framesToRun || pumps_++ > 200) State.quit_requested = true;
  }
  bool Minimised() const override { return minimised; }
  bool Focused() const override { return focused; }
  void NewFrame() override {
    calls.push_back("new frame");
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1040, 660);
    io.DeltaTime = 1.0f / 60;
  }
  void Render(ImDrawData* drawData) override {
    calls.push_back(drawData != nullptr && drawData->Valid ? "render" : "render nothing");
  }
  bool ReadFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) override {
    calls.push_back("read");
    width = 2;
    height = 1;
    rgba = {1, 2, 3, 255, 4, 5, 6, 255};
    return true;
  }
  void Present() override {
    calls.push_back("present");
    ++presented;
  }
  bool WaitsForRefresh() const override { return waitsForRefresh; }
  double RefreshHz() const override { return 50; }
  void WaitForEvents(double seconds) override {
    waits.push_back(seconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }

 private:
  int pumps_ = 0;
};

class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    State.ui_scale = 1;
    State.quit_requested = false;
    State.job_busy = false;
    BuildFonts();
    ApplyTheme();
  }
  void TearDown() override {
    pad_.Close();
    State.quit_requested = false;
    State.job_busy = false;
  }
  test::ImGuiContextForTests imgui_{1040, 660};
  Gamepad pad_;
};

TEST_F(FrameLoop, EachFrameTakesEventsThenDrawsThenPresents) {
  RecordingHost host;
  host.framesToRun = 2;
  RunFrameLoop(host, pad_, {}, DrawFrame);
  const std::vector<std::string> expected = {"pump", "new frame", "render", "present",
                                             "pump", "new frame", "render", "present", "pump"};
  EXPECT_EQ(host.calls, expected);
  EXPECT_TRUE(host.waits.empty()) << "the swap waits for the display: the loop adds no wait";
}

TEST_F(FrameLoop, TheScreenshotFrameIsWrittenAndEndsTheLoop) {
  test::TempFolder folder;
  const std::filesystem::path shot = folder.path() / "shot.bmp";
  RecordingHost host;
  host.framesToRun = 1000;
  StartOptions options;
  options.shotPath = shot.string();
  RunFrameLoop(host, pad_, options, DrawFrame);
  EXPECT_EQ(host.presented, kShotFrame);
  ASSERT_EQ(host.calls.at(host.calls.size() - 2), "read") << "read before it is presented";
  const std::optional<std::string> bmp = test::ReadText(shot);
  ASSERT_TRUE(bmp.has_value());
  EXPECT_EQ(bmp->substr(0, 2), "BM");
  EXPECT_TRUE(host.waits.empty()) << "a screenshot is taken as fast as frames come";
}

TEST_F(FrameLoop, AMinimisedWindowDrawsNothing) {
  RecordingHost host;
  host.minimised = true;
  host.framesToRun = 0;
  RunFrameLoop(host, pad_, {}, DrawFrame);
  EXPECT_EQ(host.presented, 0);
  for (const std::string& call : host.calls) EXPECT_EQ(call, "pump");
}

TEST_F(FrameLoop, WithoutAWaitingSwapFramesArePacedToTheDisplayAndOutOfFocusToTheIdleRate) {
  struct Case {
    const char* name;
    bool focused, jobBusy, waitsForRefresh;
    double period;  // 0: the loop adds no wait
  };
  const Case cases[] = {
      {"focused, swap waits", true, false, true, 0},
      {"focused, swap cannot wait", true, false, false, 1.0 / 50},
      {"out of focus, no job", false, false, true, 1.0 / kIdleUnfocusedHz},
      {"out of focus, no job, swap cannot wait", false, false, false, 1.0 / kIdleUnfocusedHz},
      {"out of focus, a job runs", false, true, true, 0},
      {"out of focus, a job runs, swap cannot wait", false, true, false, 1.0 / 50},
  };
  for (const Case& c : cases) {
    const double limit = FrameRateLimit(c.focused, c.jobBusy, c.waitsForRefresh, 50);
    EXPECT_DOUBLE_EQ(limit > 0 ? 1.0 / limit : 0, c.period) << c.name;

    RecordingHost host;
    host.focused = c.focused;
    host.waitsForRefresh = c.waitsForRefresh;
    host.framesToRun = 3;
    State.quit_requested = false;
    State.job_busy = c.jobBusy;
    RunFrameLoop(host, pad_, {}, DrawFrame);
    if (c.period == 0) {
      EXPECT_TRUE(host.waits.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(host.waits.size(), 3u) << c.name << ": a wait after every frame";
    // The first wait is the whole period; the others are what the frame left of it.
    EXPECT_NEAR(host.waits[0], c.period, 1e-9) << c.name;
    for (const double wait : host.waits) EXPECT_LE(wait, c.period + 1e-9) << c.name;
  }
}

TEST(BorderHitTest, BordersResizeTheHeaderDragsAndAMaximisedWindowHasNoBorders) {
  State.ui_scale = 1;
  State.header_height = 46;
  State.header_hot = false;
  struct Case {
    int x, y;
    bool maximised;
    WindowZone zone;
  };
  // A 1040 x 660 window; the border is 6 pixels at scale 1.
  const Case cases[] = {
      {0, 0, false, WindowZone::TopLeft},       {1039, 0, false, WindowZone::TopRight},
      {0, 659, false, WindowZone::BottomLeft},  {1039, 659, false, WindowZone::BottomRight},
      {3, 300, false, WindowZone::Left},        {1034, 300, false, WindowZone::Right},
      {500, 5, false, WindowZone::Top},         {500, 654, false, WindowZone::Bottom},
      {6, 6, false, WindowZone::Caption},       {500, 45, false, WindowZone::Caption},
      {500, 46, false, WindowZone::Client},     {1033, 300, false, WindowZone::Client},
      {0, 0, true, WindowZone::Caption},        {1039, 659, true, WindowZone::Client},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoneAt(c.x, c.y, 1040, 660, c.maximised), c.zone) << c.x << "," << c.y;
  }
  // A widget under the pointer takes the header's press; at scale 1.5 the border is 9 pixels.
  State.header_hot = true;
  EXPECT_EQ(ZoneAt(500, 20, 1040, 660, false), WindowZone::Client);
  State.header_hot = false;
  // The buttons and pills on the right are known by place too, measured from the right edge: a
  // press on one is no drag even before a frame has seen the pointer there, also when the window
  // changed size since that frame.
  State.header_items_width = 400;
  EXPECT_EQ(ZoneAt(639, 20, 1040, 660, false), WindowZone::Caption);
  EXPECT_EQ(ZoneAt(640, 20, 1040, 660, false), WindowZone::Client);
  EXPECT_EQ(ZoneAt(1100, 20, 1600, 1000, true), WindowZone::Caption);
  EXPECT_EQ(ZoneAt(1300, 20, 1600, 1000, true), WindowZone::Client);
  State.header_items_width = 0;
  State.ui_scale = 1.5f;
  EXPECT_EQ(ZoneAt(8, 300, 1040, 660, false), WindowZone::Left);
  EXPECT_EQ(ZoneAt(9, 300, 1040, 660, false), WindowZone::Client);
  State.ui_scale = 1;
}

}  // namespace
}  // namespace ui
