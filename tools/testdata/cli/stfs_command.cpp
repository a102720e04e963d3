// vnr-testdata stfs: an STFS package holding the files below a folder, each folder as a directory
// entry ahead of its contents (names sorted, so the same folder gives the same package).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../stfs_writer.h"
#include "commands.h"

namespace testdata::cli {
namespace {

namespace fs = std::filesystem;

// UTF-8 to UTF-16, for the display name; a broken sequence becomes U+FFFD.
std::u16string Utf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells the sequence length. 0 marks a byte that cannot start one: a
    // continuation byte (0x80 to 0xBF) or 0xF8 and above.
    const size_t length = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3
                        : lead < 0xF8 ? 4 : 0;
    // The mask keeps the lead byte's payload bits. For E2 82 AC the length is 3 and the mask 0x0F,
    // leaving 2; the loop then appends six bits twice, giving 0x82 and then 0x20AC, the euro sign.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    bool ok = length != 0 && i + length <= text.size();
    for (size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    if (!ok) {
      out.push_back(u'\uFFFD');
      // Skips only the one bad byte, so a valid character right after it is still decoded.
      ++i;
      continue;
    }
    i += length;
    // Codes above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600: its upper bits
    // 0x3D give D83D, its lower ten bits 0x200 give DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

// Accepts digits with or without "0x", as stoul does in base 16. Text left over after the number
// is refused, and so is a value over 32 bits, which stoul lets through where unsigned long has 64.
// On failure value keeps what it had.
bool ParseHex(const std::string& text, uint32_t& value) {
  try {
    size_t used = 0;
    const unsigned long parsed = std::stoul(text, &used, 16);
    if (used != text.size() || parsed > UINT32_MAX) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
  } catch (...) {
    return false;
  }
}

// Adds a folder's contents depth first below parent. The AddDirectory call is an argument of the
// recursive call, so the entry is made before anything inside it, and its result becomes the
// parent there. Items that are neither folders nor regular files are left out.
bool AddFolder(StfsBuilder& builder, const fs::path& folder, int parent, std::string& error) {
  std::vector<fs::directory_entry> items;
  std::error_code failure;
  for (const auto& item : fs::directory_iterator(folder, failure)) items.push_back(item);
  // The iterator reports a failed listing through this code instead of throwing, so it has to be
  // looked at before the items are used.
  if (failure) {
    error = "cannot list " + folder.string();
    return false;
  }
  std::sort(items.begin(), items.end());
  for (const auto& item : items) {
    const std::string name = item.path().filename().string();
    if (item.is_directory()) {
      if (!AddFolder(builder, item.path(), builder.AddDirectory(name, parent), error)) return false;
    } else if (item.is_regular_file()) {
      std::ifstream in(item.path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in && !in.eof()) {
        error = "cannot read " + item.path().string();
        return false;
      }
      builder.AddFile(name, content, parent);
    }
  }
  return true;
}

}  // namespace

int RunStfs(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  std::string out, from, text;
  if (!TakeOption(args, "--out", out) || !TakeOption(args, "--from", from)) {
    return Fail("stfs needs --out and --from");
  }
  StfsBuilder builder;
  if (TakeOption(args, "--magic", text)) {
    // The tag is four characters long, so CON is padded with a space; the padded form is accepted
    // as given too.
    if (text == "CON") text = "CON ";
    if (text != "LIVE" && text != "PIRS" && text != "CON ") return Fail("unknown magic " + text);
    builder.magic = text;
  }
  // ParseHex runs only when the option was given; otherwise the builder's own default stands.
  if (TakeOption(args, "--title-id", text) && !ParseHex(text, builder.titleId)) {
    return Fail("--title-id takes a hexadecimal number, got " + text);
  }
  if (TakeOption(args, "--content-type", text) && !ParseHex(text, builder.contentType)) {
    return Fail("--content-type takes a hexadecimal number, got " + text);
  }
  if (TakeOption(args, "--display-name", text)) builder.displayName = Utf16(text);
  if (!args.empty()) return Fail("unexpected argument " + args.front());

  std::string error;
  // The package is written only once the whole folder tree has been added.
  if (!AddFolder(builder, from, kStfsRoot, error) || !builder.Write(out, error)) return Fail(error);
  return 0;
}

}  // namespace testdata::cli
