// The log panel's text: the tail of "vantrel.log" around the 256 KiB limit, and what a missing or
// unreadable log gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screens/game_log.h"
#include "screens/log_panel.h"
#include "screens/screens.h"
#include "shell/launcher_state.h"
#include "support/temp_folder.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

constexpr size_t kLimit = 262144;
const std::string kMarker = "(start of the log cut: showing the last 256 KB)\n";

// Numbered lines "line 000001: ..." of 64 bytes each, n bytes in all (the last line may be cut).
std::string Lines(size_t n, char fill = '.') {
  std::string text;
  for (int i = 1; text.size() < n; ++i) {
    char head[32];
    std::snprintf(head, sizeof head, "line %06d: ", i);
    text += head + std::string(64 - 13 - 1, fill) + "\n";
  }
  text.resize(n);
  return text;
}

struct TailCase {
  const char* name;
  std::string file;
  std::string shown;
};

TEST(GameLogTail, KeepsTheLastQuarterMebibyteFromItsFirstCompleteLine) {
  const std::string exact = Lines(kLimit);
  // One byte over the limit: the tail starts one byte into the first line, which goes.
  const std::string rest = Lines(kLimit - 63, 'r');
  const std::string oneOver = std::string(63, 'a') + "\n" + rest;
  ASSERT_EQ(oneOver.size(), kLimit + 1);
  const std::string noLineFeed = "the start\n" + std::string(kLimit + 5000, 'x');
  const std::string longTail = Lines(3 * kLimit + 17);

  const TailCase cases[] = {
      {"empty", "", ""},
      {"small", "one\ntwo\n", "one\ntwo\n"},
      {"exactly the limit", exact, exact},
      {"one byte more", oneOver, kMarker + rest},
      {"no line feed in the tail", noLineFeed, std::string(kLimit, 'x')},
      {"far longer", longTail,
       kMarker + longTail.substr(longTail.find('\n', longTail.size() - kLimit) + 1)},
  };
  test::TempFolder root;
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteText(root.path() / "vantrel.log", c.file);
    const std::string shown = ReadGameLogTail(root / "vantrel.log");
    EXPECT_EQ(shown.size(), c.shown.size());
    EXPECT_TRUE(shown == c.shown) << shown.substr(0, 120);
    EXPECT_LE(shown.size(), kLimit + kMarker.size());
  }
}

TEST(GameLogTail, AMissingOrUnreadableLogIsEmpty) {
  test::TempFolder root;
  EXPECT_EQ(ReadGameLogTail(root / "vantrel.log"), "");
  // A folder where the log should be opens but cannot be read.
  fs::create_directories(root.path() / "vantrel.log");
  EXPECT_EQ(ReadGameLogTail(root / "vantrel.log"), "");
}

TEST(GameLogPanel, LoadsFromTheInstallFolderOnly) {
  test::TempFolder root;
  test::WriteText(root.path() / "vantrel.log", "[boot] ok\n");
  State.install_dir = root.wide();
  LoadGameLog();
  EXPECT_EQ(LoadedGameLog(), "[boot] ok\n");

  // Without an install a reload empties the text, whatever was loaded before.
  State.install_dir.clear();
  LoadGameLog();
  EXPECT_EQ(LoadedGameLog(), "");

  // The log is gone: the text empties too.
  State.install_dir = root.wide();
  fs::remove(root.path() / "vantrel.log");
  LoadGameLog();
  EXPECT_EQ(LoadedGameLog(), "");
  State.install_dir.clear();
}

}  // namespace
}  // namespace ui
