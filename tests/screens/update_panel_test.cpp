// What the update panel says of a finished check, and of none: a launcher started by a setup to
// update an install makes no check, and must not report its empty record as a failed one.
#include "screens/update_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "core/workers.h"
#include "shell/launcher_state.h"
#include "shell/startup.h"
#include "support/temp_folder.h"

namespace ui {
namespace {

TEST(UpdatePanelCheck, SaysWhatTheCheckFoundOrThatNoneWasMade) {
  core::Release none;
  none.ok = none.no_release = true;
  core::Release same;
  same.ok = true;
  same.version = "0.1.1";
  core::Release failed;
  failed.error = "no connection to the forge";
  core::Release hostile;
  hostile.error = "bad\nline\x1b[2J";
  struct Case {
    const char* name;
    core::Release release;
    bool checkMade;
    std::string text;
    Color color;
  };
  const Case cases[] = {
      {"no check made", core::Release{}, false, "No check for updates has been made yet.", ColText},
      {"nothing published", none, true, "You have the latest version.", ColGreen},
      {"the latest installed", same, true, "You have the latest version.", ColGreen},
      {"a failed check", failed, true,
       "Could not check for updates: no connection to the forge", ColAmber},
      {"a failure's text escaped", hostile, true, "Could not check for updates: bad\\nline\\x1b[2J",
       ColAmber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckOutcome outcome = DescribeCheck(c.release, c.checkMade);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.color, c.color);
  }
}

// The launcher a setup starts to update an install: its update runs (and fails here, on a folder
// without an install), no check is made, and the panel says so; a check asked for then is made.
TEST(UpdatePanelCheck, AnUpdateStartedBySetupMakesNoCheckUntilOneIsAskedFor) {
  test::TempFolder root;
  State.release_check_made = false;
  StartLauncherWork(root / "no install", false);
  core::JoinWorkers();
  ASSERT_EQ(State.release_checked.load(), 1);
  EXPECT_FALSE(State.release_check_made);
  EXPECT_EQ(DescribeCheck(State.shared_release, State.release_check_made).text,
            "No check for updates has been made yet.");

  StartReleaseCheck();  // no server answers on the test's loopback address
  core::JoinWorkers();
  ASSERT_EQ(State.release_checked.load(), 1);
  EXPECT_EQ(DescribeCheck(State.shared_release, State.release_check_made).text,
            "Could not check for updates: no connection to the forge");
}

}  // namespace
}  // namespace ui
