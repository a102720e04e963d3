#include "platform/byte_source.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

// Both sources tell bytes that are there from bytes past the end the same way.
TEST(ByteSource, FileAndMemoryAgreeOnWhatIsThere) {
  test::TempFolder root;
  test::WriteText(root.path() / "f", "abcdef");
  File file;
  ASSERT_TRUE(file.OpenRead(root / "f"));
  const FileSource fromFile(file);
  const std::string bytes = "abcdef";
  const MemorySource fromMemory({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  struct Case {
    uint64_t offset;
    size_t n;
    ReadStatus expected;
    std::string read;
  };
  for (const ByteSource* source : {static_cast<const ByteSource*>(&fromFile),
                                   static_cast<const ByteSource*>(&fromMemory)}) {
    uint64_t size = 0;
    ASSERT_TRUE(source->Size(size));
    EXPECT_EQ(size, 6u);
    for (const Case& c : {Case{0, 6, ReadStatus::Ok, "abcdef"}, Case{4, 2, ReadStatus::Ok, "ef"},
                          Case{6, 0, ReadStatus::Ok, ""}, Case{4, 3, ReadStatus::PastEnd, ""},
                          Case{7, 1, ReadStatus::PastEnd, ""},
                          Case{UINT64_MAX - 1, 4, ReadStatus::PastEnd, ""}}) {
      SCOPED_TRACE(c.offset);
      std::string out(c.n, '\0');
      EXPECT_EQ(source->ReadAt(c.offset, out.data(), c.n), c.expected);
      if (c.expected == ReadStatus::Ok) {
        EXPECT_EQ(out, c.read);
      }
    }
  }
}

// A read the system refuses (here: of a file opened only for writing) is a failure, not an end.
TEST(ByteSource, AFileTheSystemCannotReadFails) {
  test::TempFolder root;
  File writeOnly;
  ASSERT_TRUE(writeOnly.Create(root / "w"));
  ASSERT_TRUE(writeOnly.Write("abc", 3));
  const FileSource source(writeOnly);
  char byte = 0;
  EXPECT_EQ(source.ReadAt(0, &byte, 1), ReadStatus::Failed);
}

}  // namespace
}  // namespace platform
