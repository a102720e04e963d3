// Feeds arbitrary settings files to the INI reader and writer the settings panels use (IniRead and
// IniWrite), with one write between two reads. A write changes one key only: any other key reads
// the same before and after it. And a plain value written is the value read back.
//
// Input: one byte picking the key written, one picking the key read, the value (up to the first
// line feed), then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ini_values.h"
#include "scratch_folder.h"
#include "settings/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::IniInput input;
  if (!fuzz::ParseIniInput(data, size, input)) return 0;
  const std::filesystem::path path = fuzz::ScratchFolder("ini") / "settings.ini";
  if (!fuzz::PutFile(path, reinterpret_cast<const uint8_t*>(input.file.data()),
                     input.file.size())) {
    std::abort();
  }
  const std::wstring file = path.wstring();
  const std::string before = core::IniRead(file, input.readSection, input.readKey, fuzz::kAbsent);
  const bool stored = core::IniWrite(file, input.writtenSection, input.writtenKey, input.value);
  const std::string after = core::IniRead(file, input.readSection, input.readKey, fuzz::kAbsent);

  if (!input.SameKey()) {
    if (after != before) std::abort();
  } else if (stored && fuzz::IsPlain(input.value)) {
    if (after != input.value) std::abort();
  }
  return 0;
}
