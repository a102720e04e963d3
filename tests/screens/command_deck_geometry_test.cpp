// The deck's measurements: its width, the slot column and the shortened labels.
#include "screens/command_deck_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DeckWidth, IsAThirdOfTheWindowBetween260And340) {
  const struct {
    float window;
    float scale;
    float deck;
  } cases[] = {
      {700, 1, 260},     {787, 1, 260},  {788, 1, 260.04f}, {900, 1, 297},
      {1030, 1, 339.9f}, {1031, 1, 340}, {1040, 1, 340},     {2560, 1, 340},
      // At scale 2 both limits double; the third of the window does not.
      {1200, 2, 520},    {1800, 2, 594}, {2400, 2, 680},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ui::DeckWidth(c.window, c.scale), c.deck, 0.01f)
        << c.window << " px at scale " << c.scale;
  }
}

TEST(SlotColumn, SlotsAreAtMost52HighAnd7ApartCentredInTheArea) {
  const struct {
    float top, bottom, scale;
    float slotTop, height;
  } cases[] = {
      // 1040 x 660: the area 96..584 has room to spare, so the block sits in its middle.
      {96, 584, 1, 166.5f, 52},
      // Exactly six 52-high slots and five gaps.
      {96, 96 + 347, 1, 96, 52},
      // A short area shrinks the slots and the block starts at the top.
      {96, 96 + 275, 1, 96, 40},
      {192, 192 + 976, 2, 333, 104},
  };
  for (const auto& c : cases) {
    const ui::SlotColumn column = ui::LayOutSlots(c.top, c.bottom, c.scale);
    EXPECT_NEAR(column.top, c.slotTop, 0.01f) << c.top << ".." << c.bottom;
    EXPECT_NEAR(column.height, c.height, 0.01f) << c.top << ".." << c.bottom;
    EXPECT_NEAR(column.step, c.height + 7 * c.scale, 0.01f);
    // The block never leaves the area.
    EXPECT_LE(column.top + 5 * column.step + column.height, c.bottom + 0.01f);
  }
}

TEST(DeckHint, FitsOnlyWithRoomToSpare) {
  // 24 of margins and 32 between title and hint.
  EXPECT_TRUE(ui::DeckHintFits(340, 150, 133.9f, 1));
  EXPECT_FALSE(ui::DeckHintFits(340, 150, 134, 1));
  EXPECT_FALSE(ui::DeckHintFits(680, 300, 268, 2));
}

// Every character 10 wide except "W" (30) and the two-byte "É" (10).
float FakeWidth(std::string_view text) {
  float width = 0;
  for (const char c : text) {
    if (c == 'W') width += 30;
    else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += 10;
  }
  return width;
}

TEST(ShortenLabel, DropsCharactersUntilTheLabelFitsAndMarksTheCut) {
  const struct {
    const char* label;
    float room;
    float spacing;
    const char* shown;
  } cases[] = {
      {"LAUNCH GAME", 200, 1, "LAUNCH GAME"},       // 110 + 11 fits
      {"LAUNCH GAME", 121, 1, "LAUNCH GAME"},       // exactly the room
      {"LAUNCH GAME", 120.9f, 1, "LAUNCH GAM..."},  // one over: the last character goes
      {"LAUNCH GAME", 55, 1, "LAUNC..."},
      {"LAUNCH GAME", 0, 1, "L..."},                // never empty
      {"W", 5, 1, "W"},                             // one character is never cut
      {"WIDE", 20, 0, "W..."},                      // a first character wider than the room
      {"", 0, 1, ""},
      // Whole UTF-8 characters go, never half of one.
      {"CAF\xC3\x89S", 45, 0, "CAF\xC3\x89..."},
      {"CAF\xC3\x89S", 35, 0, "CAF..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::ShortenLabel(c.label, c.room, c.spacing, FakeWidth), c.shown)
        << c.label << " in " << c.room;
  }
}

TEST(ShortenMiddle, CutsTheMiddleUntilTheTextFitsAndKeepsBothEnds) {
  const struct {
    const char* text;
    float room;
    const char* shown;
  } cases[] = {
      {"/home/player/Games/VantrelRecomp", 400, "/home/player/Games/VantrelRecomp"},
      {"/home/player/Games/VantrelRecomp", 320, "/home/player/Games/VantrelRecomp"},  // exact
      {"ABCDEFGHIJKL", 110, "ABCD...IJKL"},
      {"ABCDEFGHIJ", 99, "ABC...HIJ"},
      {"/home/player/Games/VantrelRecomp", 200, "/home/pl...relRecomp"},
      {"ABCDEFGHIJ", 0, "..."},
      // Whole UTF-8 characters go, also where the halves meet inside one.
      {"AB\xC3\x89\xC3\x89\xC3\x89\xC3\x89", 59, "A...\xC3\x89"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::ShortenMiddle(c.text, c.room, FakeWidth), c.shown) << c.text << " in " << c.room;
  }
}

TEST(DisplayedSlotLabel, TheSecondSlotOffersTheUpdateCheckOnceInstalled) {
  EXPECT_EQ(ui::DisplayedSlotLabel(1, "INSTALL GAME FILES", true), "CHECK FOR UPDATES");
  EXPECT_EQ(ui::DisplayedSlotLabel(1, "INSTALL GAME FILES", false), "INSTALL GAME FILES");
  EXPECT_EQ(ui::DisplayedSlotLabel(1, "GET GAME", true), "GET GAME");
  EXPECT_EQ(ui::DisplayedSlotLabel(1, "INSTALL GAME FILES ", true), "INSTALL GAME FILES ");
  EXPECT_EQ(ui::DisplayedSlotLabel(0, "INSTALL GAME FILES", true), "INSTALL GAME FILES");
}

}  // namespace
