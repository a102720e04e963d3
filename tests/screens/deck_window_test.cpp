// The command deck in the running launcher: where its pixels land at two window sizes, slots
// clicked, labels renamed, restored and reset, and the game started from the deck. Needs an X
// display (the test command provides Xvfb); the interactive tests run on a private one each.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/launcher_window.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Rgb = test::WindowImage::Rgb;

bool IsGreen(Rgb c) { return c.r < 80 && c.g > 180 && c.b < 160; }
bool IsCyan(Rgb c) { return c.r < 80 && c.g > 160 && c.b > 180; }
bool IsRed(Rgb c) { return c.r > 200 && c.g < 90 && c.b < 90; }

class DeckWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dataDir()); }

  fs::path dataDir() const { return home_.path() / ".local/share/VantrelRecomp"; }

  test::LauncherWindow::Env Env() const {
    return {{"HOME", home_.path().string()},
            {"XDG_DATA_HOME", std::nullopt},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"VNR_UPDATE_API", "https://127.0.0.1:9/latest"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"VNR_LAUNCHER_SIZE", "760x500"}};
  }

  std::string LauncherIni() const { return test::ReadText(dataDir() / "launcher.ini").value_or(""); }

  bool IniSettles(const std::function<bool(const std::string&)>& settled) const {
    return test::WaitUntil([&] { return settled(LauncherIni()); }, std::chrono::seconds(10));
  }

  test::TempFolder home_;
};

// The interactive tests use a small window, which a software renderer draws fastest. At 760 x 500
// and scale 1 the deck is 260 wide; its slot area 96..424 holds six slots of (328 - 35) / 6 high,
// 7 apart from y = 96, and 236 wide from x = 30.
constexpr float kSlotHeight = (328.0f - 35) / 6;
constexpr int kSlotX = 30 + 236 / 2;
int SlotTop(int slot) { return static_cast<int>(96 + (kSlotHeight + 7) * static_cast<float>(slot)); }
int SlotY(int slot) {
  return static_cast<int>(96 + (kSlotHeight + 7) * static_cast<float>(slot) + kSlotHeight / 2);
}

// Pixels of the deck where its geometry puts them: the accent bars of slots 01, 03 and 06 at
// their middles and none in the gap after slot 01, and the deck's right edge.
struct DeckPlaces {
  int width, height;
  int deckRight;   // 18 + deck width
  float slotTop;   // the first slot's top
};

void ExpectDeckPixels(const test::WindowImage& image, const DeckPlaces& at) {
  auto mid = [&](int slot) { return static_cast<int>(at.slotTop + 59.0f * static_cast<float>(slot) + 26); };
  // The accent bar runs from x = 30 to 33.
  EXPECT_TRUE(IsGreen(image.At(31, mid(0)))) << at.width << ": slot 01";
  EXPECT_TRUE(IsCyan(image.At(31, mid(2)))) << at.width << ": slot 03";
  EXPECT_TRUE(IsRed(image.At(31, mid(5)))) << at.width << ": slot 06";
  const int gap = static_cast<int>(at.slotTop + 52 + 3.5f);
  EXPECT_FALSE(IsGreen(image.At(31, gap))) << at.width << ": the gap below slot 01";
  EXPECT_TRUE(IsGreen(image.At(31, gap - 5))) << at.width << ": slot 01's bottom";
  // The deck's outline on its right edge: brighter than the column gap beside it.
  const int y = mid(3);
  int edge = 0;
  for (int x = at.deckRight - 1; x <= at.deckRight + 1; ++x) edge = std::max(edge, image.At(x, y).b);
  EXPECT_GT(edge, image.At(at.deckRight + 7, y).b + 25) << at.width << ": deck's right edge";
  EXPECT_LT(image.At(at.deckRight - 8, y).b, edge - 25) << at.width << ": inside the deck";
}

TEST_F(DeckWindowTest, HomeScreenShotsPutTheDeckWhereItsGeometrySays) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  const DeckPlaces sizes[] = {
      // 780 wide: the deck keeps its 260; the slot area 96..464 centres the slots at 106.5.
      {780, 540, 18 + 260, 106.5f},
      // 1100 wide: the deck stops at 340; the area 96..644 centres them at 196.5.
      {1100, 720, 18 + 340, 196.5f},
  };
  for (const DeckPlaces& size : sizes) {
    auto env = Env();
    env["VNR_LAUNCHER_SIZE"] = std::to_string(size.width) + "x" + std::to_string(size.height);
    const test::LauncherShot shot = test::TakeLauncherShot(env, home_.path() / "shot.bmp");
    ASSERT_EQ(shot.run.exitCode, 0) << shot.run.err;
    const auto& image = shot.image;
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, size.width);
    ASSERT_EQ(image->height, size.height);
    ExpectDeckPixels(*image, size);
  }
}

// Amber pixels where a slot's label input shows: 236 - 46 wide from x = 44, one below the slot's
// middle.
int LabelInputAmber(const test::LauncherWindow& launcher, int slot) {
  const auto image = launcher.Grab();
  if (!image) return 0;
  return image->Count(44, SlotY(slot), 234, SlotY(slot) + 26,
                      [](Rgb c) { return c.r > 200 && c.g > 140 && c.g < 210 && c.b < 60; });
}

// Starts relabelling a slot with one double-click and waits until its input has the keys, with the
// old label selected so that typing replaces it. The input takes the keys a few frames after it
// shows; until then "select all" goes nowhere, so it is pressed again until the selection shows.
// Returns what went wrong, or an empty text.
std::string StartRenaming(test::LauncherWindow& launcher, int slot) {
  int amber = 0;
  auto inputShows = [&] {
    amber = LabelInputAmber(launcher, slot);
    return amber > 150;
  };
  // The selection's cyan under the amber text.
  int selection = 0;
  auto labelSelected = [&] {
    const auto image = launcher.Grab();
    selection = image ? image->Count(44, SlotY(slot) + 3, 234, SlotY(slot) + 21, [](Rgb c) {
      return c.r < 30 && c.g > 55 && c.g < 110 && c.b > 70 && c.b < 130;
    }) : 0;
    return selection > 100;
  };
  launcher.DoubleClick(kSlotX, SlotY(slot));
  if (!test::WaitUntil(inputShows, std::chrono::seconds(10))) {
    return "no label input after a double-click (" + std::to_string(amber) + " amber pixels)";
  }
  const bool selected = test::WaitUntil(
      [&] {
        launcher.Key("ctrl+a");
        return labelSelected();
      },
      std::chrono::seconds(15));
  if (!selected) return "the label was never selected (" + std::to_string(selection) + " pixels)";
  return std::string();
}

// Green pixels along a slot's top edge: the outline of the active slot.
int GreenTopEdge(const test::WindowImage& image, int slot) {
  const int top = SlotTop(slot);
  return image.Count(60, top - 1, 260, top + 2, IsGreen);
}

TEST_F(DeckWindowTest, SlotsDispatchAndLabelsAreRenamedRestoredAndReset) {
  if (!test::LauncherWindow::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
  test::LauncherWindow launcher;
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, Env(), error)) << error;

  // Slot 03 opens the video panel: it becomes the active slot, and the console band shrinks to
  // its height behind panels (96 instead of 111), which moves the progress bar from y = 371 down
  // to y = 386.
  launcher.Click(kSlotX, SlotY(2));
  launcher.MoveTo(600, 200);
  auto image = launcher.Grab();
  ASSERT_TRUE(image.has_value());
  EXPECT_GT(GreenTopEdge(*image, 2), 150);
  EXPECT_LT(GreenTopEdge(*image, 1), 10);
  EXPECT_TRUE(IsCyan(image->At(309, 386)));
  EXPECT_FALSE(IsCyan(image->At(309, 371)));

  // A double-click on slot 02 and a typed name: Enter stores it in upper case.
  ASSERT_EQ(StartRenaming(launcher, 1), "");
  launcher.Type("hangar");
  launcher.Key("Return");
  EXPECT_TRUE(IniSettles([](const std::string& ini) {
    return ini.find("Slot2=HANGAR\n") != std::string::npos;
  })) << LauncherIni();

  // Escape while typing puts the stored name back and leaves the input: the keys typed after
  // it go nowhere. Slot 04 is clicked after them: once it is the active slot, the launcher has
  // taken in the keys before the click.
  ASSERT_EQ(StartRenaming(launcher, 1), "");
  launcher.Type("zzz");
  launcher.Key("Escape");
  EXPECT_TRUE(test::WaitUntil([&] { return LabelInputAmber(launcher, 1) < 20; },
                              std::chrono::seconds(10)))
      << "Escape left the label input open";
  launcher.Type("qq");
  launcher.Key("Return");
  launcher.Click(kSlotX, SlotY(3));
  launcher.MoveTo(600, 200);
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        const auto shot = launcher.Grab();
        return shot && GreenTopEdge(*shot, 3) > 150;
      },
      std::chrono::seconds(10)));
  EXPECT_NE(LauncherIni().find("Slot2=HANGAR\n"), std::string::npos) << LauncherIni();

  // "RESET DEFAULTS", right-aligned to the deck's inner edge below the lower rule.
  launcher.Click(18 + 260 - 12 - 20, 500 - 44 - 24 + 6 + 6);
  EXPECT_TRUE(IniSettles([](const std::string& ini) {
    return ini.find("Slot") == std::string::npos;
  })) << LauncherIni();

  // A double-click on slot 06 renames it and leaves the launcher running: its first click
  // waits out the double-click time instead of closing. Escape leaves the input as it was.
  ASSERT_EQ(StartRenaming(launcher, 5), "");
  launcher.Key("Escape");
  EXPECT_TRUE(test::WaitUntil([&] { return LabelInputAmber(launcher, 5) < 20; },
                              std::chrono::seconds(10)))
      << "Escape left the label input open";
  ASSERT_TRUE(launcher.Running()) << "the double-click closed the launcher";

  // Slot 06 closes the launcher.
  launcher.Click(kSlotX, SlotY(5));
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(30000, code));
  EXPECT_EQ(code, 0);
}

// How bright a slot's fill is at its left end, left of its text: brighter when it is pressed.
int LeftFillBrightness(const test::WindowImage& image, int slot) {
  int sum = 0;
  int count = 0;
  for (int y = SlotTop(slot) + 6; y < SlotTop(slot) + static_cast<int>(kSlotHeight) - 6; ++y) {
    for (int x = 36; x < 44; ++x, ++count) {
      const Rgb c = image.At(x, y);
      sum += c.r + c.g + c.b;
    }
  }
  return count > 0 ? sum / count : 0;
}

// On frames as slow as a busy laptop's the double-click time that a click on LAUNCH GAME, VERIFY
// INTEGRITY or EXIT waits out grows to most of a second: the slot shows the click at once, pressed
// in its accent, and the action comes when the wait ends. Without an install, LAUNCH GAME and
// VERIFY INTEGRITY are refused, which is no dispatch: neither becomes the active slot.
TEST_F(DeckWindowTest, OnSlowFramesAWaitingSlotShowsItsPressAtOnceAndARefusedOneStaysInactive) {
  if (!test::LauncherWindow::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
  test::LauncherWindow launcher;
  std::string error;
  auto env = Env();
  env["VNR_LAUNCHER_SLOW_FRAMES"] = "0.25";  // four frames a second
  ASSERT_TRUE(launcher.Start({"--window"}, env, error)) << error;
  struct Row {
    const char* slotName;
    int slot;
    bool refused;
    // The action's sign in the window; none for a refusal that only says why.
    std::function<bool(const std::optional<test::WindowImage>&)> acted;
  };
  const Row rows[] = {
      {"VERIFY INTEGRITY", 4, true, nullptr},
      // The install panel: the console band shrinks, its progress bar moves down to y = 386.
      {"LAUNCH GAME", 0, true,
       [](const auto& image) { return image && IsCyan(image->At(309, 386)); }},
      {"EXIT ORVX", 5, false, [](const auto& image) { return !image.has_value(); }},
  };
  for (const Row& row : rows) {
    launcher.MoveTo(kSlotX, SlotY(row.slot));
    const auto hovered = launcher.Grab();
    ASSERT_TRUE(hovered.has_value());
    const int rest = LeftFillBrightness(*hovered, row.slot);
    launcher.ClickNow();
    // Grabs are counted: the pressed look must show in one before the action's sign does.
    int grabs = 0;
    int pressedAt = 0;
    int actedAt = 0;
    const bool ended = test::WaitUntil(
        [&] {
          ++grabs;
          const auto image = launcher.Grab();
          if (row.acted && row.acted(image)) {
            actedAt = grabs;
            return true;
          }
          const bool pressed = image && LeftFillBrightness(*image, row.slot) > rest + 20;
          if (pressed && pressedAt == 0) pressedAt = grabs;
          // A refusal that only speaks has ended once the pressed look came and went.
          return !row.acted && pressedAt > 0 && !pressed;
        },
        std::chrono::seconds(10));
    EXPECT_GT(pressedAt, 0) << row.slotName << ": no pressed look before the action";
    ASSERT_TRUE(ended) << row.slotName << ": the wait did not end (grab " << grabs << ")";
    if (row.refused) {
      launcher.MoveTo(600, 200);
      const auto image = launcher.Grab();
      ASSERT_TRUE(image.has_value());
      EXPECT_LT(GreenTopEdge(*image, row.slot), 10) << row.slotName << " became the active slot";
    }
  }
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(30000, code));
  EXPECT_EQ(code, 0);
}

// --- Keys -----------------------------------------------------------------------------------

// The focus frame: ImGui's navigation cursor in the theme's amber, 2 pixels thick and 4 outside
// the item, whose top and bottom edges are the only long amber runs on a screen without an active
// amber pill (text is amber only glyph by glyph).
bool IsAmber(Rgb c) { return c.r > 200 && c.g > 140 && c.g < 210 && c.b < 60; }

struct AmberRun {
  int y, x0, x1;  // [x0, x1)
};

std::vector<AmberRun> LongAmberRuns(const test::WindowImage& image) {
  std::vector<AmberRun> runs;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width;) {
      int end = x;
      while (end < image.width && IsAmber(image.At(end, y))) ++end;
      if (end - x >= 40) runs.push_back({y, x, end});
      x = end + 1;
    }
  }
  return runs;
}

// Where the focus should rest: a point inside the item, at 760 x 500 and scale 1.
struct Place {
  const char* name;
  int x, y;
};

// The one focus frame on screen surrounds at: an amber run above it and one below, within a
// slot's height, and no long amber run anywhere else. Empty when so, else what is seen.
std::string OneFrameAround(const test::WindowImage& image, const Place& at) {
  bool above = false;
  bool below = false;
  std::string elsewhere;
  for (const AmberRun& run : LongAmberRuns(image)) {
    const bool covers = run.x0 <= at.x && at.x < run.x1 && std::abs(run.y - at.y) < 40;
    above |= covers && run.y < at.y;
    below |= covers && run.y > at.y;
    if (!covers && elsewhere.size() < 200) {
      elsewhere += " y " + std::to_string(run.y) + " x " + std::to_string(run.x0) + ".." +
                   std::to_string(run.x1);
    }
  }
  if (above && below && elsewhere.empty()) return std::string();
  return std::string("no frame around ") + at.name + (above ? "" : " (none above)") +
         (below ? "" : " (none below)") + (elsewhere.empty() ? "" : "; amber runs at" + elsewhere);
}

// A key as a person presses it: tapped (held 0) or held down for a while.
struct Press {
  const char* key;
  double heldSeconds = 0;
};

struct KeyWalk {
  const char* name;
  const char* slowFrames;  // VNR_LAUNCHER_SLOW_FRAMES, or null for the machine's own pace
  std::vector<Press> keys;
  Place focus;
};

Place SlotPlace(int slot) {
  static const char* const kNames[] = {"slot 01", "slot 02", "slot 03",
                                       "slot 04", "slot 05", "slot 06"};
  return {kNames[slot], kSlotX, SlotY(slot)};
}

// The first row of the video and the controls panels (their first combo), the first disc's field
// of the install panel, the view's pills above the target strip (EDIT LABELS left of ADD TO STEAM,
// right-aligned 14 in from the view's right edge at 742) and the header's leftmost pill.
constexpr Place kSettingsFirstRow{"the panel's first row", 600, 133};
constexpr Place kFirstDiscField{"the first disc's field", 468, 178};
constexpr Place kViewEditLabels{"EDIT LABELS in the view", 593, 279};
constexpr Place kViewAddToSteam{"ADD TO STEAM in the view", 684, 279};
constexpr Place kHeaderGameLog{"GAME LOG in the header", 340, 23};

// Keys walk the screen as a person presses them, and the focus frame shows where they rest: one
// amber frame, on slots as on pills and panel rows.
TEST_F(DeckWindowTest, KeysWalkTheScreenAndOneFocusFrameShowsWhereTheyRest) {
  if (!test::LauncherWindow::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
  const KeyWalk walks[] = {
      // Frames of 0.2 s took the release of a quarter-second press in late, and ImGui's repeat,
      // counted in frame time, stepped on.
      {"a quarter-second press on slow frames steps once", "0.2",
       {{"Down"}, {"Down", 0.25}}, SlotPlace(2)},
      // The system's repeat carries a held key on; RESET DEFAULTS below EXIT is off the path.
      {"Down held runs down the deck and stops on EXIT", nullptr, {{"Down", 2.0}}, SlotPlace(5)},
      {"Up from the deck frames a header pill", nullptr, {{"Up"}}, kHeaderGameLog},
      // Down from a slot whose panel is open goes to the panel's first row, which ImGui's own
      // choice missed (the sixth row, V-Sync, beside slot 03; the deck's next slot beside 04).
      {"Down from slot 02 enters the install panel", nullptr,
       {{"Down"}, {"Return"}, {"Down"}}, kFirstDiscField},
      {"Down from slot 03 enters the video panel", nullptr,
       {{"Down"}, {"Down"}, {"Return"}, {"Down"}}, kSettingsFirstRow},
      {"Down from slot 04 enters the controls panel", nullptr,
       {{"Down"}, {"Down"}, {"Down"}, {"Return"}, {"Down"}}, kSettingsFirstRow},
      // At 760 the view offers EDIT LABELS and ADD TO STEAM, which Right and Tab both reach.
      {"Right from the deck reaches EDIT LABELS", nullptr,
       {{"Down"}, {"Down"}, {"Down"}, {"Right"}}, kViewEditLabels},
      {"Right from EDIT LABELS reaches ADD TO STEAM", nullptr,
       {{"Down"}, {"Down"}, {"Down"}, {"Right"}, {"Right"}}, kViewAddToSteam},
      {"Tab from EDIT LABELS reaches ADD TO STEAM", nullptr,
       {{"Down"}, {"Down"}, {"Down"}, {"Right"}, {"Tab"}}, kViewAddToSteam},
  };
  for (const KeyWalk& walk : walks) {
    SCOPED_TRACE(walk.name);
    auto env = Env();
    env["VNR_LAUNCHER_SLOW_FRAMES"] = walk.slowFrames ? std::optional<std::string>(walk.slowFrames)
                                                      : std::nullopt;
    test::LauncherWindow launcher;
    std::string error;
    ASSERT_TRUE(launcher.Start({"--window"}, env, error)) << error;
    for (const Press& press : walk.keys) {
      if (press.heldSeconds > 0) {
        launcher.HoldKey(press.key, press.heldSeconds);
      } else {
        launcher.Key(press.key);
      }
      launcher.Pause(0.3);  // a person's pace between keys
    }
    // The focus has come to rest there once two grabs a second apart (five slow frames) show it.
    std::string seen;
    int showing = 0;
    const bool rests = test::WaitUntil(
        [&] {
          const auto image = launcher.Grab();
          seen = image ? OneFrameAround(*image, walk.focus) : "no grab";
          showing = seen.empty() ? showing + 1 : 0;
          if (showing >= 2) return true;
          launcher.Pause(1.0);
          return false;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(rests) << seen;
  }
}

TEST_F(DeckWindowTest, LaunchGameWaitsForTheRunningJobThenStartsTheGameAndCloses) {
  if (!test::LauncherWindow::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
  // An install whose game notes that it ran, and whose image is a sparse terabyte: the verify job
  // started from slot 05 hashes it until the test cuts it short, so a job runs for as long as
  // needed. (A pipe would serve no more: the program refuses to wait on one.)
  const fs::path dir = home_.path() / "Vantrel Install";
  const fs::path started = home_.path() / "started";
  test::WriteText(dir / "vantrel.exe", "#!/bin/sh\ntouch '" + started.string() + "'\n");
  fs::permissions(dir / "vantrel.exe", fs::perms::owner_all);
  fs::create_directories(dir / "game");
  const fs::path image = dir / "game" / "default.img";
  test::WriteText(image, "");
  fs::resize_file(image, uintmax_t{1} << 40);
  test::WriteText(home_.path() / ".config/VantrelRecomp/registry.ini",
                  "[Software\\VantrelRecomp]\nInstallLocation=" + dir.string() + "\n");

  test::LauncherWindow launcher;
  std::string error;
  ASSERT_TRUE(launcher.Start({"--window"}, Env(), error)) << error;
  launcher.Click(kSlotX, SlotY(4));
  launcher.Click(kSlotX, SlotY(0));
  launcher.Pause(1.0);
  EXPECT_FALSE(fs::exists(started)) << "the game started while the verify job ran";
  ASSERT_TRUE(launcher.Running());

  // With the image cut short the job reaches its end at its next read and finishes.
  fs::resize_file(image, 0);
  launcher.Pause(1.0);

  launcher.Click(kSlotX, SlotY(0));
  EXPECT_TRUE(test::WaitUntil([&] { return fs::exists(started); }, std::chrono::seconds(10)));
  int code = -1;
  ASSERT_TRUE(launcher.WaitForExit(30000, code));
  EXPECT_EQ(code, 0);
}

}  // namespace
