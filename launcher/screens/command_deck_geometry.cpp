/*
 * Works out the deck's sizes and shortens its texts, each function depending on nothing but its
 * arguments. Text is measured through a callback from the caller, so no font or ImGui call is
 * needed here. The shortening loops cut bytes, and the helpers above them tell how many bytes make
 * one whole UTF-8 character.
 */
#include "screens/command_deck_geometry.h"

#include <algorithm>

namespace ui {
namespace {

constexpr int kSlots = 6;
constexpr float kSlotGap = 7;
constexpr float kMaxSlotHeight = 52;

// The length of the UTF-8 sequence that ends text, or 1 for a stray byte.
size_t LastCharacterLength(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx, so the count walks back over them to the lead byte.
  // For E2 80 A2 at the end it goes 1, 2, 3 and stops at E2.
  size_t length = 1;
  while (length < text.size() && length < 4 &&
         (static_cast<unsigned char>(text[text.size() - length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

// The length of the UTF-8 sequence that starts text.
size_t FirstCharacterLength(std::string_view text) {
  size_t length = 1;
  while (length < text.size() && length < 4 &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

float DeckWidth(float windowWidth, float scale) {
  // At scale 1 a window of 900 gives 297, one of 600 gives 198 raised to 260, and one of 1200
  // gives 396 cut to 340.
  return std::min(340 * scale, std::max(260 * scale, 0.33f * windowWidth));
}

SlotColumn LayOutSlots(float areaTop, float areaBottom, float scale) {
  const float area = areaBottom - areaTop;
  const float gaps = (kSlots - 1) * kSlotGap * scale;
  SlotColumn column;
  // At scale 1 an area of 400 leaves (400 - 35) / 6 = 60.8, capped at 52; the spare 53 is halved,
  // so the first slot starts 26.5 down.
  column.height = std::min((area - gaps) / kSlots, kMaxSlotHeight * scale);
  column.top = areaTop + std::max(0.0f, (area - kSlots * column.height - gaps) / 2);
  column.step = column.height + kSlotGap * scale;
  return column;
}

bool DeckHintFits(float deckWidth, float titleWidth, float hintWidth, float scale) {
  return deckWidth - 24 * scale > titleWidth + hintWidth + 32 * scale;
}

std::string ShortenLabel(std::string_view label, float room, float spacing,
                         const std::function<float(std::string_view)>& width) {
  std::string_view kept = label;
  auto tooWide = [&] {
    return width(kept) + spacing * static_cast<float>(CharacterCount(kept)) > room;
  };
  while (CharacterCount(kept) > 1 && tooWide()) kept.remove_suffix(LastCharacterLength(kept));
  std::string shown(kept);
  if (kept.size() < label.size()) shown += "...";
  return shown;
}

std::string ShortenMiddle(std::string_view text, float room,
                          const std::function<float(std::string_view)>& width) {
  if (width(text) <= room) return std::string(text);
  std::string_view front = text.substr(0, text.size() / 2);
  // The split may fall inside a character: the back starts at the next whole one.
  size_t backStart = front.size();
  while (backStart < text.size() && (static_cast<unsigned char>(text[backStart]) & 0xC0) == 0x80) {
    ++backStart;
  }
  // The front is extended to the same boundary, so the halves meet without losing or repeating a
  // byte.
  front = text.substr(0, backStart);
  std::string_view back = text.substr(backStart);
  auto joined = [&] { return std::string(front) + "..." + std::string(back); };
  while (!(front.empty() && back.empty()) && width(joined()) > room) {
    // The half with more bytes gives way, the front on a tie. With no room at all both empty out
    // and "..." remains.
    if (front.size() >= back.size()) {
      front.remove_suffix(LastCharacterLength(front));
    } else {
      back.remove_prefix(FirstCharacterLength(back));
    }
  }
  return joined();
}

std::string DisplayedSlotLabel(int slot, std::string_view label, bool installed) {
  if (slot == 1 && installed && label == "INSTALL GAME FILES") return "CHECK FOR UPDATES";
  return std::string(label);
}

}  // namespace ui
