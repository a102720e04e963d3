/*
 * Checks the JSON event lines from the emitters through to the sinks that print them. The fixture
 * collects what the emitters send in a vector, so lines can be compared byte for byte; tables
 * cover the escaping, the control-character test and the reading of string fields; the sink tests
 * feed finished lines in and compare the captured standard output. JsonEscape and JsonGetString
 * are also run against each other, since one has to undo the other.
 */
#include "core/events.h"

#include <gtest/gtest.h>

#include "support/capture_stdout.h"

#include <string>
#include <vector>

namespace core {
namespace {

class EventsTest : public ::testing::Test {
 protected:
  // Declared before context_, whose sink writes to it, so it is constructed first and destroyed
  // last. GoogleTest builds a new fixture for each test, so it starts empty.
  std::vector<std::string> lines_;
  OperationContext context_{.EventSink = [this](const std::string& line) { lines_.push_back(line); }};
};

TEST_F(EventsTest, StatusLogAndDoneLinesByteForByte) {
  EmitStatus(context_, "Reading the discs", "info");
  EmitLog(context_, "a \"quoted\" \\ path\nnext", "warn");
  // EmitDone hands back the success flag it was given, so a caller can report and return in one
  // statement.
  EXPECT_TRUE(EmitDone(context_, "install", true, "Installed to /g."));
  EXPECT_FALSE(EmitDone(context_, "verify", false, "x"));
  ASSERT_EQ(lines_.size(), 4u);
  EXPECT_EQ(lines_[0], R"({"ev":"status","text":"Reading the discs","tone":"info"})");
  // In a raw string the backslashes are literal: the line break in the input has to appear as a
  // backslash and an "n", or one event would spread over two lines.
  EXPECT_EQ(lines_[1], R"({"ev":"log","text":"a \"quoted\" \\ path\nnext","tone":"warn"})");
  EXPECT_EQ(lines_[2], R"({"ev":"done","op":"install","ok":true,"text":"Installed to /g."})");
  EXPECT_EQ(lines_[3], R"({"ev":"done","op":"verify","ok":false,"text":"x"})");
}

TEST(JsonEscape, EscapesControlBytesAndPassesUtf8Through) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"tab\there", "tab\\there"},
      {"cr\rlf\n", "cr\\rlf\\n"},
      {std::string("a\x01z"), "a\\u0001z"},
      {std::string("\x1f"), "\\u001f"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xE2\x9C\x93\x7f", "\xE2\x9C\x93\x7f"},
      {"/", "/"},
      {std::string("\0", 1), "\\u0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonEscape(c.in), c.out) << c.in;
}

// Outside text on an output line: nothing in it may end the line or reach the terminal as a
// control sequence, and whatever is printable (Windows paths included) reads as it was.
TEST(EscapeControls, MakesEveryControlCharacterVisibleAndKeepsTheRest) {
  struct Case {
    std::string in, out;
    bool undecodable = false;  // escaped only for bytes that are not UTF-8
  } cases[] = {
      {"x\nInstalled to fake.", "x\\nInstalled to fake."},
      {"tab\tcr\r", "tab\\tcr\\r"},
      {std::string("v0.2.0\0evil", 11), "v0.2.0\\x00evil"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
      {"next\xC2\x85line csi\xC2\x9B", "next\\u0085line csi\\u009b"},
      {"C:\\Games\\caf\xC3\xA9 \xC2\xA0nbsp", "C:\\Games\\caf\xC3\xA9 \xC2\xA0nbsp"},
      {"lone \xC2 and \xFF bytes", "lone \\xc2 and \\xff bytes", true},
      {"raw csi \x9B" "2J", "raw csi \\x9b" "2J", true},
      {"overlong \xC0\xAF slash", "overlong \\xc0\\xaf slash", true},
      {"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80", true},
      {"cut \xE2\x80", "cut \\xe2\\x80", true},
      {"line\xE2\x80\xA8para\xE2\x80\xA9", "line\\u2028para\\u2029"},
      {"\xE2\x80\xAE" "exe.txt", "\\u202e" "exe.txt"},
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
       "\\u202a\\u202b\\u202c\\u202d"},
      {"\xE2\x81\xA6x\xE2\x81\xA9 \xE2\x81\xA7\xE2\x81\xA8",
       "\\u2066x\\u2069 \\u2067\\u2068"},
      {"marks \xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "marks \\u200e\\u200f\\u061c"},
      // Their neighbours are ordinary text.
      {"\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      {"emoji \xF0\x9F\x9A\x80", "emoji \xF0\x9F\x9A\x80"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.in), c.out) << c.in;
    // HasControlCharacters must be true exactly where EscapeControls changes the text, except in
    // the undecodable rows: "lone \xC2" is escaped, yet it holds no control character.
    EXPECT_EQ(HasControlCharacters(c.in), c.in != c.out && !c.undecodable) << c.in;
  }
}

// The four calls before the reset come down to two lines, 42.0 and 42.1. After the reset 42.1 is
// sent a second time. The final 3 after 100 is sent as well, so the throttle looks for a changed
// value and not for a greater one.
TEST_F(EventsTest, ProgressIsThrottledToTenthsAndResets) {
  EmitProgress(context_, 42.0);
  EmitProgress(context_, 42.04);
  EmitProgress(context_, 42.09);
  EmitProgress(context_, 42.1);
  ResetProgress(context_);
  EmitProgress(context_, 42.1);
  EmitProgress(context_, 100);
  EmitProgress(context_, 3);
  const std::vector<std::string> expected = {
      R"({"ev":"progress","pct":42.0})", R"({"ev":"progress","pct":42.1})",
      R"({"ev":"progress","pct":42.1})", R"({"ev":"progress","pct":100.0})",
      R"({"ev":"progress","pct":3.0})"};
  EXPECT_EQ(lines_, expected);
  // Another run's context keeps its own count: its first 3.0 is sent although this one's was last.
  std::vector<std::string> other;
  OperationContext otherContext{.EventSink = [&](const std::string& line) { other.push_back(line); }};
  EmitProgress(otherContext, 3);
  EXPECT_EQ(other, std::vector<std::string>{R"({"ev":"progress","pct":3.0})"});
}

TEST(JsonGetString, Table) {
  struct Case {
    std::string json, key;
    size_t from;
    std::string expected;
  } cases[] = {
      {R"({"ev" : "log"})", "ev", 0, "log"},
      {"{\"ev\"\t:\n\"log\"}", "ev", 0, "log"},
      {R"({"ev":"progress","pct":42.5})", "pct", 0, ""},
      {R"({"a":true})", "a", 0, ""},
      {R"({"a":{"b":"c"}})", "a", 0, ""},
      {R"({"t":"caf\u00e9"})", "t", 0, "caf\xC3\xA9"},
      {R"({"t":"\u0041\u4e2d"})", "t", 0, "A\xE4\xB8\xAD"},
      {R"({"t":"\u12)", "t", 0, "u12"},
      // A character beyond the BMP is a pair of escapes; a surrogate alone is no character.
      {R"({"t":"\ud83d\ude80 go"})", "t", 0, "\xF0\x9F\x9A\x80 go"},
      {R"({"t":"\uD834\uDD1E"})", "t", 0, "\xF0\x9D\x84\x9E"},
      {R"({"t":"\udbff\udfff"})", "t", 0, "\xF4\x8F\xBF\xBF"},
      {R"({"t":"a\ud83d b"})", "t", 0, "a\xEF\xBF\xBD b"},
      {R"({"t":"\ud83d\u0041"})", "t", 0, "\xEF\xBF\xBD" "A"},
      {R"({"t":"\ude80\ud83d"})", "t", 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"({"t":"\ud83d\ude)", "t", 0, "\xEF\xBF\xBD" "ude"},
      {R"({"t":"a\"b\\c\/d\n"})", "t", 0, "a\"b\\c/d\n"},
      {R"({"t":"unterminated)", "t", 0, "unterminated"},
      {R"({"t":"ends in \)", "t", 0, "ends in \\"},
      {R"({"x":"1"} {"x":"2"})", "x", 5, "2"},
      {R"({"x":"1"})", "missing", 0, ""},
      {R"({"x":"1"})", "x", 100, ""},
      {R"({"name":"x","x":"y"})", "x", 0, ""},  // the first "x" is a value, not a key
  };
  for (const auto& c : cases)
    EXPECT_EQ(JsonGetString(c.json, c.key, c.from), c.expected) << c.json << " key " << c.key;
}

TEST(JsonGetString, ReadsBackWhatJsonEscapeWrote) {
  const std::string text = std::string("all \"of\" \\ these\t\r\n\x01\x1f caf\xC3\xA9");
  const std::string json = "{\"text\":\"" + JsonEscape(text) + "\"}";
  EXPECT_EQ(JsonGetString(json, "text"), text);
}

TEST(ConsoleSink, PrintsStatusLogAndDoneButNotProgress) {
  const std::string out = test::CaptureStdout([] {
    ConsoleSink(R"({"ev":"status","text":"Reading the discs","tone":"info"})");
    ConsoleSink(R"({"ev":"progress","pct":12.5})");
    ConsoleSink(R"({"ev":"log","text":"HD Texture Pack unpacked.","tone":"success"})");
    ConsoleSink(R"({"ev":"done","op":"install","ok":true,"text":"Installed to /g."})");
    // An event without a text is not dropped: it prints an empty line, which is the lone line
    // break at the end of the expected output.
    ConsoleSink(R"({"ev":"release"})");
  });
  EXPECT_EQ(out,
            "== Reading the discs\n"
            "HD Texture Pack unpacked.\n"
            "DONE Installed to /g.\n"
            "\n");
}

// A prepare sink keeps its status and fraction for its run, and a new sink starts afresh.
TEST(PrepareSink, ReportsFractionAndStatusThenTheDoneText) {
  const std::string out = test::CaptureStdout([] {
    // The sink is kept in a variable because its state carries over from one event to the next.
    const EventSinkFn sink = PrepareSink();
    sink(R"({"ev":"progress","pct":0.0})");
    sink(R"({"ev":"status","text":"Copying the game files","tone":"info"})");
    sink(R"({"ev":"progress","pct":42.5})");
    // A log text replaces the remembered status. The two events after it bring neither a text nor
    // a percentage, so they repeat this line with the fraction 0.425, which is 42.5 divided by
    // 100.
    sink(R"({"ev":"log","text":"HD Texture Pack unpacked.","tone":"success"})");
    sink(R"({"ev":"release"})");
    sink(R"({"ev":"progress"})");
    // The done event prints its text alone, without the "progress" prefix and the fraction.
    sink(R"({"ev":"done","op":"install","ok":true,"text":"Installed to /g."})");
    PrepareSink()(R"({"ev":"release"})");
  });
  EXPECT_EQ(out,
            "progress 0.000 Starting\n"
            "progress 0.000 Copying the game files\n"
            "progress 0.425 Copying the game files\n"
            "progress 0.425 HD Texture Pack unpacked.\n"
            "progress 0.425 HD Texture Pack unpacked.\n"
            "progress 0.425 HD Texture Pack unpacked.\n"
            "Installed to /g.\n"
            "progress 0.000 Starting\n");
}

}  // namespace
}  // namespace core
