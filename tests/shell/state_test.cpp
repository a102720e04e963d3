// Event intake, console store, tones and the job runner of the launcher's shared state.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <string>
#include <thread>
#include <vector>

#include "core/events.h"
#include "core/workers.h"
#include "platform/text.h"
#include "shell/launcher_state.h"
#include "shell/sound_cues.h"

namespace ui {
namespace {

// Cues in the order they were asked for. SetUp empties this list and installs RecordCue as the cue
// player, so a test compares the list with what would have been heard, and no sound is made.
std::vector<Cue> g_played;
// The sample bytes are ignored; only which cue was asked for counts.
void RecordCue(Cue cue, const std::vector<std::uint8_t>&) { g_played.push_back(cue); }

class LauncherStateTest : public ::testing::Test {
 protected:
  // State is shared by all tests and outlives each of them, so the fields they depend on are put
  // back here. The table tests also call this by hand before each row, so it must stay safe to run
  // repeatedly within one test.
  void SetUp() override {
    {
      // The queue is only touched under its mutex. An event left over from an earlier test would
      // otherwise be applied by the next drain. The inner block releases the lock before the other
      // fields are reset.
      std::lock_guard<std::mutex> lock(State.event_mutex);
      State.event_queue.clear();
    }
    State.status_text = kStatusIdle;
    State.status_color = ColGreen;
    State.console_lines.clear();
    State.console_scroll_pending = false;
    // Rows whose event must leave the progress alone expect to find this 100 again.
    State.job_progress = 100;
    State.install_dir.clear();
    // A terminator in the first place makes the text buffer an empty string.
    State.install_dir_text[0] = 0;
    State.install_job_dir.clear();
    // Starting on Install lets the install tests tell a move to Home from staying put.
    State.current_screen = Screen::Install;
    State.update_mode = false;
    State.shared_release = core::Release{};
    State.release_checked = 0;
    State.sfx_enabled = true;
    g_played.clear();
    SetCuePlayer(RecordCue);
  }

  // Every line is queued before the single DrainEvents call, so the lines form one batch and are
  // applied in the order given.
  static void Drain(std::initializer_list<const char*> lines) {
    for (const char* line : lines) QueueSink(line);
    DrainEvents();
  }

  // Takes the texts alone, so a comparison does not depend on the time stamp each line carries.
  static std::vector<std::string> ConsoleTexts() {
    std::vector<std::string> texts;
    for (const auto& line : State.console_lines) texts.push_back(line.text);
    return texts;
  }
};

// Tones match exactly and by case: "Warn" and "warning" get the same plain console colour as
// "info" and the empty string.
TEST_F(LauncherStateTest, ToneWordsPickTheirColours) {
  struct Case { const char* tone; Color color; };
  const Case cases[] = {
      {"warn", ColAmber},   {"dispatch", ColCyan}, {"success", ColGreen},
      {"info", ColConsole}, {"", ColConsole},      {"Warn", ColConsole},
      {"warning", ColConsole},
  };
  for (const auto& c : cases) EXPECT_EQ(ToneColor(c.tone), c.color) << c.tone;
}

// Each row gives the whole expected state after one line, so it also checks what must not change:
// a log event leaves the status idle and green. A log without text still adds an empty console
// line, while progress without pct, an unknown kind, a missing kind and text that is not JSON
// change nothing.
TEST_F(LauncherStateTest, EventLinesChangeTheState) {
  struct Case {
    const char* line;
    std::string status;
    Color statusColor;
    float progress;
    std::vector<std::string> console;
  };
  const Case cases[] = {
      {R"({"ev":"status","text":"Copying disc 1 files","tone":"info"})", "COPYING DISC 1 FILES",
       ColConsole, 100, {}},
      // Only ASCII letters are upper-cased; other bytes stay as they are.
      {R"({"ev":"status","text":"caf\u00e9 ok","tone":"warn"})", "CAF\xC3\xA9 OK", ColAmber, 100,
       {}},
      {R"({"ev":"log","text":"Disc 2 opened","tone":"success"})", kStatusIdle, ColGreen, 100,
       {"Disc 2 opened"}},
      {R"({"ev":"log","tone":"warn"})", kStatusIdle, ColGreen, 100, {""}},
      {R"({"ev":"progress","pct":37.5})", kStatusIdle, ColGreen, 37.5f, {}},
      {R"({"ev":"progress","pct":0.4})", kStatusIdle, ColGreen, 0.4f, {}},
      {R"({"ev":"progress"})", kStatusIdle, ColGreen, 100, {}},
      {R"({"ev":"nonsense","text":"x"})", kStatusIdle, ColGreen, 100, {}},
      {R"(not json at all)", kStatusIdle, ColGreen, 100, {}},
      {R"({"text":"no kind"})", kStatusIdle, ColGreen, 100, {}},
  };
  for (const auto& c : cases) {
    // Without a fresh start the rows would leak into each other: the 0.4 set by one progress row
    // would still be there for the next, which has no pct and expects 100.
    SetUp();
    Drain({c.line});
    EXPECT_EQ(State.status_text, c.status) << c.line;
    EXPECT_EQ(State.status_color, c.statusColor) << c.line;
    // The value is a percentage taken as it comes, so 0.4 stays 0.4 and is not read as a fraction
    // of one. The comparison allows for float rounding.
    EXPECT_FLOAT_EQ(State.job_progress, c.progress) << c.line;
    EXPECT_EQ(ConsoleTexts(), c.console) << c.line;
  }
}

// Both events are applied in the same drain, and the second overwrites the text and the colour
// together.
TEST_F(LauncherStateTest, LaterStatusInOneBatchWins) {
  Drain({R"({"ev":"status","text":"first","tone":"warn"})",
         R"({"ev":"status","text":"second","tone":"success"})"});
  EXPECT_EQ(State.status_text, "SECOND");
  EXPECT_EQ(State.status_color, ColGreen);
}

TEST_F(LauncherStateTest, LogLinesKeepTheirColourAndOrder) {
  Drain({R"({"ev":"log","text":"one","tone":"warn"})",
         R"({"ev":"log","text":"two","tone":"dispatch"})"});
  // Fatal on a wrong count, because the lines below index into the list.
  ASSERT_EQ(State.console_lines.size(), 2u);
  EXPECT_EQ(State.console_lines[0].color, ColAmber);
  EXPECT_EQ(State.console_lines[1].color, ColCyan);
  EXPECT_EQ(State.console_lines[1].time.size(), 8u);  // HH:MM:SS
  EXPECT_TRUE(State.console_scroll_pending);
}

// The console colour follows ok alone, while the cue also depends on op and the mode. A verify
// plays Chime or Fall, an update chimes only when it succeeds in update mode, and a failed update
// or a started download stays silent.
TEST_F(LauncherStateTest, DoneEventsReportAndPlay) {
  struct Case {
    const char* line;
    bool updateMode;
    Color color;
    std::vector<Cue> cues;
  };
  const Case cases[] = {
      {R"({"ev":"done","op":"verify","ok":true,"text":"All files match"})", false, ColGreen,
       {Cue::Chime}},
      {R"({"ev":"done","op":"verify","ok":false,"text":"3 files differ"})", false, ColAmber,
       {Cue::Fall}},
      {R"({"ev":"done","op":"update","ok":true,"text":"Updated"})", true, ColGreen, {Cue::Chime}},
      {R"({"ev":"done","op":"update","ok":true,"text":"Updated"})", false, ColGreen, {}},
      {R"({"ev":"done","op":"update","ok":false,"text":"Update failed"})", true, ColAmber, {}},
      {R"({"ev":"done","op":"download","ok":true,"text":"Setup started"})", false, ColGreen, {}},
      // "ok" is found as the exact text "ok":true, so a spaced or quoted value is not success.
      {R"({"ev":"done","op":"verify","ok": true,"text":"x"})", false, ColAmber, {Cue::Fall}},
      {R"({"ev":"done","op":"verify","ok":"true","text":"x"})", false, ColAmber, {Cue::Fall}},
  };
  for (const auto& c : cases) {
    SetUp();
    // Set after SetUp, which turns update mode off.
    State.update_mode = c.updateMode;
    Drain({c.line});
    ASSERT_EQ(State.console_lines.size(), 1u) << c.line;
    // The expected text is read from the event line itself, so the table needs no column for it.
    EXPECT_EQ(State.console_lines[0].text, core::JsonGetString(c.line, "text")) << c.line;
    EXPECT_EQ(State.console_lines[0].color, c.color) << c.line;
    EXPECT_EQ(g_played, c.cues) << c.line;
  }
}

// What the panels say of the install follows the last verify that came to a verdict: a cancelled
// verify, or one that could not read the install, leaves it as it was.
TEST_F(LauncherStateTest, OnlyAVerifysVerdictChangesWhetherTheInstallIsDamaged) {
  // The verdict is carried by the status text. The failing rows all end with the same done event,
  // so ok being false cannot by itself tell a damaged install from a cancelled or unreadable one.
  const char* const damaged = R"({"ev":"status","text":"Install damaged","tone":"warn"})";
  const char* const failedDone = R"({"ev":"done","op":"verify","ok":false,"text":"x"})";
  const struct {
    const char* name;
    bool before;
    std::initializer_list<const char*> lines;
    bool after;
  } cases[] = {
      {"found damaged", false, {damaged, failedDone}, true},
      {"found whole", true,
       {R"({"ev":"status","text":"Install verified","tone":"success"})",
        R"({"ev":"done","op":"verify","ok":true,"text":"x"})"},
       false},
      {"cancelled after a damaged verdict", true,
       {R"({"ev":"status","text":"Verify cancelled","tone":"warn"})", failedDone}, true},
      {"cancelled on a whole install", false,
       {R"({"ev":"status","text":"Verify cancelled","tone":"warn"})", failedDone}, false},
      {"the image unreadable", false,
       {R"({"ev":"status","text":"Verify failed","tone":"warn"})", failedDone}, false},
  };
  for (const auto& c : cases) {
    SetUp();
    // SetUp leaves this field alone, so each row states its own starting value. The rows that
    // expect no change cover both true and false.
    State.install_damaged = c.before;
    Drain(c.lines);
    EXPECT_EQ(State.install_damaged, c.after) << c.name;
  }
}

TEST_F(LauncherStateTest, FinishedInstallAdoptsTheFolderAndGoesHome) {
  // The accented letter checks the conversion both ways: the folder is held as wide text, but the
  // edit field must get the same UTF-8 bytes back.
  State.install_job_dir = platform::Utf8ToWide("/games/vantrel \xC3\xA9");
  // Edited while the install ran: the field goes back to the folder the install was given.
  std::snprintf(State.install_dir_text, kInstallDirTextSize, "%s", "/games/elsewhere");
  Drain({R"({"ev":"done","op":"install","ok":true,"text":"Install complete"})"});
  EXPECT_EQ(State.install_dir, platform::Utf8ToWide("/games/vantrel \xC3\xA9"));
  EXPECT_STREQ(State.install_dir_text, "/games/vantrel \xC3\xA9");
  EXPECT_EQ(State.current_screen, Screen::Home);
  // A successful install adds a second line of its own after the text of the event.
  EXPECT_EQ(ConsoleTexts(),
            (std::vector<std::string>{"Install complete", "Press LAUNCH GAME to play."}));
  EXPECT_EQ(State.console_lines[1].color, ColGreen);
  EXPECT_EQ(g_played, std::vector<Cue>{Cue::Chime});
}

// On failure the folder of the job is not adopted, the screen stays, and the only trace is the
// amber line. Unlike a failed verify, it plays no cue.
TEST_F(LauncherStateTest, FailedInstallKeepsTheOldFolder) {
  State.install_dir = L"/old";
  State.install_job_dir = L"/new";
  Drain({R"({"ev":"done","op":"install","ok":false,"text":"not enough free space"})"});
  EXPECT_EQ(State.install_dir, L"/old");
  EXPECT_EQ(State.current_screen, Screen::Install);
  EXPECT_EQ(ConsoleTexts(), std::vector<std::string>{"not enough free space"});
  EXPECT_EQ(State.console_lines[0].color, ColAmber);
  EXPECT_TRUE(g_played.empty());
}

// With sound on, each of these three events would play a cue.
TEST_F(LauncherStateTest, NoCueIsPlayedWithSoundOff) {
  State.sfx_enabled = false;
  State.install_job_dir = L"/new";
  Drain({R"({"ev":"done","op":"verify","ok":true,"text":"a"})",
         R"({"ev":"done","op":"verify","ok":false,"text":"b"})",
         R"({"ev":"done","op":"install","ok":true,"text":"c"})"});
  SoundTick();
  SoundClick();
  EXPECT_TRUE(g_played.empty());
  // The switch silences the cues only; the finished install is still adopted.
  EXPECT_EQ(State.install_dir, L"/new");
}

TEST_F(LauncherStateTest, ReleaseOutcomesBecomeConsoleLines) {
  struct Case {
    core::Release release;
    std::string text;
    Color color;
    std::vector<Cue> cues;
  };
  core::Release none;
  // Having no release to offer is a successful check with its own message, not a failure.
  none.ok = none.no_release = true;
  core::Release failed;
  failed.error = "no connection to the forge";
  core::Release newer;
  newer.ok = newer.newer = true;
  newer.version = "0.2.0";
  newer.name = "Harbour lights";
  // With an empty name the " - name" part is left out, and the full stop follows the version
  // directly.
  core::Release unnamed = newer;
  unnamed.name.clear();
  core::Release same;
  same.ok = true;
  same.version = "0.1.1";
  // The server's name for a release is its own text: it must not start a console line of its own.
  core::Release hostile = newer;
  // The newline and the escape byte must come out as the visible characters \n and \x1b, so the
  // row expects a single console line.
  hostile.name = "x\n12:00:00 Uplink: version 0.1.1 is the latest.\x1b[2J";
  const Case cases[] = {
      {none, "Uplink: no release published yet. You are on 0.1.1.", ColConsole, {}},
      {failed, "Uplink: update check failed (no connection to the forge).", ColAmber, {}},
      {newer, "UPDATE AVAILABLE: 0.2.0 - Harbour lights. Press UPDATE in the header or the footer.",
       ColAmber, {Cue::Chime}},
      {unnamed, "UPDATE AVAILABLE: 0.2.0. Press UPDATE in the header or the footer.", ColAmber,
       {Cue::Chime}},
      {same, "Uplink: version 0.1.1 is the latest.", ColGreen, {}},
      {hostile,
       "UPDATE AVAILABLE: 0.2.0 - x\\n12:00:00 Uplink: version 0.1.1 is the latest.\\x1b[2J. "
       "Press UPDATE in the header or the footer.",
       ColAmber, {Cue::Chime}},
  };
  for (const auto& c : cases) {
    SetUp();
    PublishRelease(c.release);
    // The flag is already set before the drain that the console line is checked after.
    EXPECT_EQ(State.release_checked.load(), 1);
    DrainEvents();
    ASSERT_EQ(State.console_lines.size(), 1u) << c.text;
    EXPECT_EQ(State.console_lines[0].text, c.text);
    EXPECT_EQ(State.console_lines[0].color, c.color) << c.text;
    EXPECT_EQ(g_played, c.cues) << c.text;
  }
}

// The release check runs on a worker the launcher joins at exit; once joined, its record is
// published (here: no server answers on the test's loopback address).
TEST_F(LauncherStateTest, TheReleaseCheckIsAWorkerThatIsJoined) {
  StartReleaseCheck();
  // Joining first means the worker has finished writing, so the release record can be read below
  // without a race.
  core::JoinWorkers();
  EXPECT_EQ(core::RunningWorkers(), 0);
  ASSERT_EQ(State.release_checked.load(), 1);
  EXPECT_EQ(State.shared_release.error, "no connection to the forge");
  DrainEvents();
  ASSERT_EQ(State.console_lines.size(), 1u);
  EXPECT_EQ(State.console_lines[0].text,
            "Uplink: update check failed (no connection to the forge).");
}

TEST_F(LauncherStateTest, ConsoleKeepsTheLast500Lines) {
  for (int i = 0; i < 501; ++i) AddConsoleLine("line " + std::to_string(i), ColConsole);
  ASSERT_EQ(State.console_lines.size(), 500u);
  EXPECT_EQ(State.console_lines.front().text, "line 1");
  EXPECT_EQ(State.console_lines.back().text, "line 500");
}

// Queuing alone does not touch the console: the second event is sent between two drains and shows
// up only after the later one, behind the first.
TEST_F(LauncherStateTest, EventsQueuedDuringADrainWaitForTheNext) {
  QueueSink(R"({"ev":"log","text":"first","tone":"info"})");
  DrainEvents();
  QueueSink(R"({"ev":"log","text":"second","tone":"info"})");
  EXPECT_EQ(ConsoleTexts(), std::vector<std::string>{"first"});
  DrainEvents();
  EXPECT_EQ(ConsoleTexts(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(LauncherStateTest, OperationEventsReachTheConsoleThroughTheSink) {
  // A reference to the operation State itself holds, so the events take the launcher's own route
  // to the queue and the test connects no sink.
  core::OperationContext& context = State.operation;
  core::ResetProgress(context);
  core::EmitStatus(context, "Verifying files", "info");
  core::EmitProgress(context, 12.5);
  core::EmitDone(context, "verify", true, "All 1,204 files match.");
  DrainEvents();
  EXPECT_EQ(State.status_text, "VERIFYING FILES");
  EXPECT_FLOAT_EQ(State.job_progress, 12.5f);
  // Status and progress add no console line; only the text of the done event does. The comma
  // inside it arrives intact.
  EXPECT_EQ(ConsoleTexts(), std::vector<std::string>{"All 1,204 files match."});
  EXPECT_EQ(State.console_lines[0].color, ColGreen);
}

}  // namespace
}  // namespace ui
