#include "shell/field_text.h"

#include <cstring>

namespace ui {

std::string_view FitToField(std::string_view text, size_t capacity) {
  if (capacity == 0) return {};
  if (text.size() < capacity) return text;
  size_t cut = capacity - 1;
  // A continuation byte at the cut belongs to a character that does not fit whole.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

void SetFieldText(char* field, size_t capacity, std::string_view text) {
  if (capacity == 0) return;
  const std::string_view fitted = FitToField(text, capacity);
  std::memcpy(field, fitted.data(), fitted.size());
  field[fitted.size()] = '\0';
}

}  // namespace ui
