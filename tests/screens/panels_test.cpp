// The panel table: one row per panel, whole, and the start panel that VNR_LAUNCHER_PANEL names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/panels.h"
#include "shell/launcher_state.h"
#include "shell/startup.h"
#include "support/temp_folder.h"

namespace ui {
namespace {

// Folds a row into one string, so a single vector comparison checks number, name and draw function
// together: a row without a draw function gains a suffix and no longer equals "1 install".
std::string Describe(const Panel& panel) {
  return std::to_string(static_cast<int>(panel.screen)) + " " + panel.name +
         (panel.draw != nullptr ? "" : " (draws nothing)");
}

TEST(PanelTable, ListsEveryScreenButHomeOnceInScreenOrderWithItsNameAndDraw) {
  const std::vector<std::string> expected = {"1 install", "2 video", "3 controls",
                                             "4 update",  "5 log",   "6 readme"};
  std::vector<std::string> actual;
  for (const Panel& panel : PanelTable()) actual.push_back(Describe(panel));
  EXPECT_EQ(actual, expected);
  // Ties the list to the enum: a screen inserted ahead of Readme moves its value to 7 while six
  // rows are expected.
  ASSERT_EQ(static_cast<int>(Screen::Readme), static_cast<int>(expected.size()))
      << "a screen was added without its row";
}

TEST(PanelTable, FindsEachScreensRowAndNoneForHome) {
  EXPECT_EQ(FindPanel(Screen::Home), nullptr);
  for (const Panel& panel : PanelTable()) {
    const Panel* found = FindPanel(panel.screen);
    ASSERT_NE(found, nullptr) << panel.name;
    // Compares addresses, so two rows for the same screen would fail here even with equal
    // contents.
    EXPECT_EQ(found, &panel) << panel.name;
  }
}

TEST(StartPanel, TheNamedPanelOpensAndAnyOtherNameLeavesTheHomeScreen) {
  struct Case {
    const char* value;
    Screen expected;
  };
  // Names match exactly: a capital letter or a trailing space is enough to end on Home.
  const Case cases[] = {
      {"install", Screen::Install}, {"video", Screen::Video},   {"controls", Screen::Controls},
      {"update", Screen::Update},   {"log", Screen::Log},       {"readme", Screen::Readme},
      {"Update", Screen::Home},     {"home", Screen::Home},     {"", Screen::Home},
      {"install ", Screen::Home},
  };
  for (const Case& c : cases) {
    test::ScopedEnv env({{"VNR_LAUNCHER_PANEL", std::string(c.value)}});
    // Starting away from Home shows that an unknown name actively resets the screen.
    State.current_screen = Screen::Log;
    ReadStartOptions(PanelTable());
    EXPECT_EQ(State.current_screen, c.expected) << '"' << c.value << '"';
  }
  // State is shared with other tests, so the screen is put back.
  State.current_screen = Screen::Home;
}

TEST(StartPanel, WithoutTheVariableTheScreenStaysAsItWas) {
  test::ScopedEnv env({{"VNR_LAUNCHER_PANEL", std::nullopt}});
  // A screen other than Home, so an unwanted reset would show.
  State.current_screen = Screen::Video;
  ReadStartOptions(PanelTable());
  EXPECT_EQ(State.current_screen, Screen::Video);
  State.current_screen = Screen::Home;
}

}  // namespace
}  // namespace ui
