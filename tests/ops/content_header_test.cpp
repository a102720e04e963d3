/*
 * Pins the byte layout of the ".header" file written beside a package folder, which name lengths
 * are accepted, and that an unwritable location is reported as failure.
 */
#include "ops/content_header.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace core {
namespace {

TEST(ContentHeader, NameLengthDecidesWhetherItIsWritten) {
  test::TempFolder root;
  std::array<uint8_t, 256> displayName{};
  // Every byte differs, so a shifted or reordered copy shows.
  for (size_t i = 0; i < displayName.size(); ++i) displayName[i] = static_cast<uint8_t>(i);
  // 1 and 42 are the ends of the accepted range; a refused length must leave no file behind.
  struct Case {
    size_t nameLength;
    bool written;
  } cases[] = {{0, false}, {1, true}, {42, true}, {43, false}};
  for (const auto& c : cases) {
    const std::wstring folder = root / ("pkg" + std::to_string(c.nameLength));
    const std::string name(c.nameLength, 'N');
    EXPECT_EQ(WriteContentHeader(0x01020304, displayName, folder, name), c.written) << c.nameLength;
    const auto bytes = test::ReadText(folder + L".header");
    ASSERT_EQ(bytes.has_value(), c.written);
    if (!bytes) continue;
    // 8 + 256 + 44 bytes: two big-endian words, the display name, then the NUL-padded name (42
    // letters leave two NULs).
    ASSERT_EQ(bytes->size(), 308u);
    EXPECT_EQ(bytes->substr(0, 8), std::string("\0\0\0\1\1\2\3\4", 8));
    EXPECT_EQ(bytes->substr(8, 256), std::string(displayName.begin(), displayName.end()));
    EXPECT_EQ(bytes->substr(264), name + std::string(44 - name.size(), '\0'));
  }
}

TEST(ContentHeader, AnUnwritableFolderFails) {
  std::array<uint8_t, 256> displayName{};
  EXPECT_FALSE(WriteContentHeader(2, displayName, L"/nonexistent/folder/pkg", "pkg"));
}

}  // namespace
}  // namespace core
