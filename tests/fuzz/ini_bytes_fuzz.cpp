// The INI engine on a settings file's bytes in memory, as the file functions apply it between
// reading a file and writing it back, in both of the file's encodings: UTF-8 (or Latin-1), and
// UTF-16LE after its byte-order mark. A write changes one key only: any other key reads the same
// before and after it; a plain value written is the value read back; and the edited bytes keep
// the file's encoding.
//
// Input: as ini_file_fuzz's. A first byte of 128 or more also stores the file as UTF-16LE, each
// of its bytes one code unit, so that the other encoding is met as often as the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ini_values.h"
#include "platform/linux/ini_engine.h"

namespace {

constexpr std::string_view kUtf16Bom = "\xFF\xFE";

std::string AsUtf16(std::string_view bytes) {
  std::string wide(kUtf16Bom);
  for (const char c : bytes) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::IniInput input;
  if (!fuzz::ParseIniInput(data, size, input)) return 0;
  const std::string original = data[0] >= 128 ? AsUtf16(input.file) : std::string(input.file);
  const std::string before =
      platform::IniBytesGetString(original, input.readSection, input.readKey, fuzz::kAbsent);
  std::string edited = original;
  const platform::IniEdit edit =
      platform::IniBytesSetString(edited, input.writtenSection, input.writtenKey, input.value);
  const std::string after =
      platform::IniBytesGetString(edited, input.readSection, input.readKey, fuzz::kAbsent);

  if (edit != platform::IniEdit::Changed && edited != original) std::abort();
  if (edited.starts_with(kUtf16Bom) != original.starts_with(kUtf16Bom)) std::abort();
  if (!input.SameKey()) {
    if (after != before) std::abort();
  } else if (edit != platform::IniEdit::Refused && fuzz::IsPlain(input.value)) {
    if (after != input.value) std::abort();
  }
  return 0;
}
