/*
 * Drives the key store through write and read pairs, with values addressed by a key path and a
 * name. Each test points HOME at its own temporary folder, so the store file starts out absent and
 * the user's real settings stay untouched. Some tests also look at registry.ini directly, which
 * ties them to its place and its quoted name="value" form.
 */
#include "platform/key_store.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

TEST(KeyStore, WritesAndReadsPerKeyValues) {
  test::TempFolder root;
  // With XDG_CONFIG_HOME unset, the store falls back to .config under HOME, where the last check
  // of this test looks for the file.
  test::ScopedEnv env{{"HOME", root.path().string()}, {"XDG_CONFIG_HOME", std::nullopt}};
  std::wstring value;
  EXPECT_FALSE(KeyStoreRead(L"Software\\VantrelRecomp", L"InstallLocation", value));
  // Outer spaces and inner quotes must survive the quoting that the file puts around a value.
  ASSERT_TRUE(KeyStoreWrite(L"Software\\VantrelRecomp", L"InstallLocation", L" /g/with \"q\" "));
  ASSERT_TRUE(KeyStoreWrite(L"Software\\VantrelRecomp", L"Version", L"0.1.1"));
  // The same name under another key, written later: reading Version below must still give 0.1.1,
  // not 9.
  ASSERT_TRUE(KeyStoreWrite(L"Software\\Other", L"Version", L"9"));
  ASSERT_TRUE(KeyStoreWrite(L"Software\\VantrelRecomp", L"Empty", L""));
  EXPECT_TRUE(KeyStoreRead(L"Software\\VantrelRecomp", L"InstallLocation", value));
  EXPECT_EQ(value, L" /g/with \"q\" ");
  EXPECT_TRUE(KeyStoreRead(L"software\\vantrelrecomp", L"VERSION", value));
  EXPECT_EQ(value, L"0.1.1");
  // The variable still holds 0.1.1 here, so the read must both succeed and clear it: a stored
  // empty value differs from a missing one.
  EXPECT_TRUE(KeyStoreRead(L"Software\\VantrelRecomp", L"Empty", value));
  EXPECT_EQ(value, L"");
  EXPECT_FALSE(KeyStoreRead(L"Software\\VantrelRecomp", L"Missing", value));
  EXPECT_TRUE(std::filesystem::exists(root.path() / ".config/VantrelRecomp/registry.ini"));
}

// Whatever text a value holds, it reads back as stored, never as absent.
TEST(KeyStore, AnyStoredTextReadsBack) {
  test::TempFolder root;
  test::ScopedEnv env{{"HOME", root.path().string()}, {"XDG_CONFIG_HOME", std::nullopt}};
  // Texts that could be mistaken for a marker meaning "no such value". Each write replaces the one
  // before it under the same name.
  for (const std::wstring stored : {L"\x01missing\x01", L"\x02missing\x02", L"missing"}) {
    ASSERT_TRUE(KeyStoreWrite(L"Software\\VantrelRecomp", L"InstallLocation", stored));
    std::wstring value;
    EXPECT_TRUE(KeyStoreRead(L"Software\\VantrelRecomp", L"InstallLocation", value));
    EXPECT_EQ(value, stored);
  }
}

// An install folder whose name is not UTF-8 is remembered as that folder, to the byte.
TEST(KeyStore, KeepsAPathThatIsNotUtf8) {
  test::TempFolder root;
  test::ScopedEnv env{{"HOME", root.path().string()}, {"XDG_CONFIG_HOME", std::nullopt}};
  // The two lone E9 bytes are not valid UTF-8 and become the reserved code point U+DCE9, while C3
  // A9 is valid and becomes U+00E9. Writing must turn both back into their own bytes.
  const std::wstring folder = Utf8ToWide("/home/ann/Jeux \xE9t\xE9 \xC3\xA9");
  ASSERT_TRUE(KeyStoreWrite(L"Software\\VantrelRecomp", L"InstallLocation", folder));
  std::wstring value;
  ASSERT_TRUE(KeyStoreRead(L"Software\\VantrelRecomp", L"InstallLocation", value));
  EXPECT_EQ(value, folder);
  EXPECT_NE(test::ReadText(root.path() / ".config/VantrelRecomp/registry.ini")
                .value_or("")
                .find("InstallLocation=\"/home/ann/Jeux \xE9t\xE9 \xC3\xA9\""),
            std::string::npos);
}

// A store that an editor saved as UTF-16 reads as the writes into it see it.
TEST(KeyStore, AUtf16StoreIsReadAndWritten) {
  test::TempFolder root;
  test::ScopedEnv env{{"HOME", root.path().string()}, {"XDG_CONFIG_HOME", std::nullopt}};
  // FF FE is the byte order mark of little-endian UTF-16; the loop then adds a zero high byte to
  // each ASCII character.
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("[Software\\VantrelRecomp]\r\nVersion=\"0.1.0\"\r\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  test::WriteText(root.path() / ".config/VantrelRecomp/registry.ini", utf16);
  std::wstring value;
  EXPECT_TRUE(KeyStoreRead(L"Software\\VantrelRecomp", L"Version", value));
  EXPECT_EQ(value, L"0.1.0");
  ASSERT_TRUE(KeyStoreWrite(L"Software\\VantrelRecomp", L"InstallLocation", L"/g"));
  EXPECT_TRUE(KeyStoreRead(L"Software\\VantrelRecomp", L"InstallLocation", value));
  EXPECT_EQ(value, L"/g");
}

TEST(KeyStore, RefusesValuesThatWouldSpillIntoOtherLines) {
  test::TempFolder root;
  test::ScopedEnv env{{"HOME", root.path().string()}, {"XDG_CONFIG_HOME", std::nullopt}};
  // Written as it stands, the line break would end the entry after /a and start a second line,
  // Version=9, so the write must fail and leave no Version behind.
  EXPECT_FALSE(KeyStoreWrite(L"Software\\VantrelRecomp", L"InstallLocation", L"/a\nVersion=9"));
  std::wstring value;
  EXPECT_FALSE(KeyStoreRead(L"Software\\VantrelRecomp", L"Version", value));
}

}  // namespace
}  // namespace platform
