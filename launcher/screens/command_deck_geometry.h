// The command deck's measurements, apart from any drawing so that they can be checked on their
// own. Every length is in device pixels; scale is the UI scale (1.0 at 96 DPI).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ui {

// The deck's width for a window this wide: a third of the window, kept between 260 and 340.
float DeckWidth(float windowWidth, float scale);

// The six slots' height and the top of the first, centred in the slot area between areaTop and
// areaBottom; a slot is never taller than 52 and the slots are 7 apart.
struct SlotColumn {
  float top = 0;
  float height = 0;
  float step = 0;  // from one slot's top to the next one's
};
SlotColumn LayOutSlots(float areaTop, float areaBottom, float scale);

// Whether the hint fits on the title's line of a deck this wide.
bool DeckHintFits(float deckWidth, float titleWidth, float hintWidth, float scale);

// The label as the deck shows it in room wide: while it has more than one character and its
// width plus spacing per character exceeds the room, the last character goes, and "..." marks a
// shortened label. Characters are whole UTF-8 sequences; width measures a piece of text.
std::string ShortenLabel(std::string_view label, float room, float spacing,
                         const std::function<float(std::string_view)>& width);

// Text cut in its middle to fit room, "..." where the cut is: both ends of a path stay, the
// drive or home folder and the install folder's own name. Characters are whole UTF-8 sequences.
std::string ShortenMiddle(std::string_view text, float room,
                          const std::function<float(std::string_view)>& width);

// What a slot shows for its stored label: the second slot offers the update check instead of the
// install once the game is installed, unless the user gave it a name of their own.
std::string DisplayedSlotLabel(int slot, std::string_view label, bool installed);

}  // namespace ui
