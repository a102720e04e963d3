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

// A stretch of a source reads as a source of its own: its offsets count from the stretch's start,
// and it ends where the stretch ends or the source under it does, whichever comes first.
TEST(ByteSource, ARangeReadsOnlyItsOwnStretch) {
  const std::string bytes = "0123456789";
  const MemorySource whole({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  struct Case {
    const char* what;
    uint64_t start, length;
    uint64_t size;  // what the range says it holds
    uint64_t offset;
    size_t n;
    ReadStatus expected;
    std::string read;
  };
  for (const Case& c : {
           Case{"inside", 2, 5, 5, 1, 3, ReadStatus::Ok, "345"},
           Case{"up to its end", 2, 5, 5, 0, 5, ReadStatus::Ok, "23456"},
           Case{"one byte past its end, though the source goes on", 2, 5, 5, 1, 5,
                ReadStatus::PastEnd, ""},
           Case{"a stretch longer than the source", 8, 100, 2, 0, 2, ReadStatus::Ok, "89"},
           Case{"past the source's end inside the stretch", 8, 100, 2, 1, 2, ReadStatus::PastEnd,
                ""},
           Case{"starting past the source", 20, 5, 0, 0, 1, ReadStatus::PastEnd, ""},
           Case{"an offset that would wrap", 4, UINT64_MAX, 6, UINT64_MAX - 2, 4,
                ReadStatus::PastEnd, ""},
       }) {
    SCOPED_TRACE(c.what);
    const RangeSource range(whole, c.start, c.length);
    uint64_t size = 0;
    ASSERT_TRUE(range.Size(size));
    EXPECT_EQ(size, c.size);
    std::string out(c.n, '\0');
    EXPECT_EQ(range.ReadAt(c.offset, out.data(), c.n), c.expected);
    if (c.expected == ReadStatus::Ok) {
      EXPECT_EQ(out, c.read);
    }
    EXPECT_EQ(range.ReadThrough(c.offset, c.n, out.data()), c.expected == ReadStatus::Ok);
  }
}

// Every source copies the same bytes into a file, whether the system moves them (a file) or they
// pass through the buffer (memory), and a copy that reaches past the end fails.
TEST(ByteSource, EverySourceCopiesTheSameBytes) {
  test::TempFolder root;
  const std::string bytes = "abcdefghij";
  test::WriteText(root.path() / "f", bytes);
  File file;
  ASSERT_TRUE(file.OpenRead(root / "f"));
  const FileSource fromFile(file);
  const MemorySource fromMemory({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  const RangeSource fileRange(fromFile, 3, 5);
  const RangeSource memoryRange(fromMemory, 3, 5);
  struct Case {
    const char* what;
    const ByteSource* source;
    uint64_t offset;
    size_t n;
    bool copies;
    std::string copied;
  };
  for (const Case& c : {
           Case{"file", &fromFile, 2, 4, true, "cdef"},
           Case{"memory", &fromMemory, 2, 4, true, "cdef"},
           Case{"range of a file", &fileRange, 1, 4, true, "efgh"},
           Case{"range of memory", &memoryRange, 1, 4, true, "efgh"},
           Case{"file past its end", &fromFile, 8, 3, false, ""},
           Case{"memory past its end", &fromMemory, 8, 3, false, ""},
           Case{"range of a file past the range's end", &fileRange, 3, 3, false, ""},
           Case{"range of memory past the range's end", &memoryRange, 3, 3, false, ""},
       }) {
    SCOPED_TRACE(c.what);
    const std::wstring target = root / "copy";
    File out;
    ASSERT_TRUE(out.Create(target));
    ASSERT_TRUE(out.Write("<", 1));
    std::string buffer(c.n, '\0');
    EXPECT_EQ(c.source->CopyRangeTo(c.offset, c.n, out, buffer.data()), c.copies);
    ASSERT_TRUE(out.Close());
    if (!c.copies) continue;
    std::string written;
    ASSERT_TRUE(ReadWholeFile(target, written));
    EXPECT_EQ(written, "<" + c.copied);
  }
}

}  // namespace
}  // namespace platform
