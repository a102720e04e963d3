#include "screens/command_deck_geometry.h"

#include <algorithm>

namespace ui {
namespace {

constexpr int kSlots = 6;
constexpr float kSlotGap = 7;
constexpr float kMaxSlotHeight = 52;

// The length of the UTF-8 sequence that ends text, or 1 for a stray byte.
size_t LastCharacterLength(std::string_view text) {
  size_t length = 1;
  while (length < text.size() && length < 4 &&
         (static_cast<unsigned char>(text[text.size() - length]) & 0xC0) == 0x80) {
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
  return std::min(340 * scale, std::max(260 * scale, 0.33f * windowWidth));
}

SlotColumn LayOutSlots(float areaTop, float areaBottom, float scale) {
  const float area = areaBottom - areaTop;
  const float gaps = (kSlots - 1) * kSlotGap * scale;
  SlotColumn column;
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

std::string DisplayedSlotLabel(int slot, std::string_view label, bool installed) {
  if (slot == 1 && installed && label == "INSTALL GAME FILES") return "CHECK FOR UPDATES";
  return std::string(label);
}

}  // namespace ui
