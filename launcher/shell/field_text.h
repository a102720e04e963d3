// The launcher's text fields are fixed byte buffers that ImGui edits in place; text put into one
// from outside (a path found, a path picked) is cut to fit.
#pragma once

#include <cstddef>
#include <string_view>

namespace ui {

// The longest start of text that fits a field of capacity bytes with its NUL, ending on a whole
// UTF-8 character.
std::string_view FitToField(std::string_view text, size_t capacity);
// Replaces the field's text with as much of text as fits.
void SetFieldText(char* field, size_t capacity, std::string_view text);

}  // namespace ui
