/*
 * Builds small disc images, folders and packages, copies or unpacks them, and compares bytes,
 * counters, messages and leftovers with what is expected. Most entries are made by hand from a
 * path, a size and a sector, so a test can ask for data the source does not hold. A copy advances
 * a counter owned by the caller and calls back for each chunk of up to 4 MiB. Copies and unpacking
 * share one cancel flag, which stays set until a test clears it. Unpacking also needs a journal
 * started beforehand, which then lists the files and folders touched.
 */
#include "sources/copy_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/files.h"
#include "platform/temp_dir.h"
#include "platform/text.h"
#include "sources/disc.h"
#include "support/byte_sources.h"
#include "support/temp_folder.h"
#include "testdata/stfs_writer.h"

namespace core {
namespace {

constexpr size_t kMiB = 1024 * 1024;
const std::wstring kSep(1, platform::kSep);

// Byte i is i * 31 + i / 4096 + salt, cut to 8 bits. The first term alone repeats every 256 bytes
// and would make all 4096-byte blocks equal; the second shifts each block by one. With salt 'p',
// block 0 starts with 'p' and block 1 with 'q', so a block written in its neighbour's place shows
// up in a comparison.
std::string Pattern(size_t size, char salt) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 4096 + salt);
  return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file can be read as soon as the function returns. An older file of that name is replaced.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The whole file; "<unreadable>" when it cannot be read. Wide paths go straight to the platform
// layer, which takes any name.
std::string Read(const std::wstring& path) {
  std::string data;
  return platform::ReadWholeFile(path, data) ? data : "<unreadable>";
}

class CopyEngineTest : public ::testing::Test {
 protected:
  // The cancel flag the copies are handed, as an operation hands them its own.
  std::atomic<bool> cancel_{false};

  // A disc image whose game partition starts at base, with the bytes placed at a sector of it.
  void MakeImage(Disc& disc, uint64_t base, uint32_t sector, const std::string& bytes) {
    // The name is fixed, so each call replaces the image of the call before.
    const std::filesystem::path image = folder_.path() / "disc.iso";
    std::ofstream out(image, std::ios::binary);
    // Seeking past the end and then writing leaves a gap that reads as zeros. Base 0x2080000 and
    // sector 37 put the bytes at 34078720 + 37 * 2048 = 34154496. The ULL keeps the product in 64
    // bits.
    out.seekp(static_cast<std::streamoff>(base + sector * 2048ULL));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the image is opened for reading, as the bytes may still sit in the stream's
    // buffer until then.
    out.close();
    // The image holds no volume descriptor, so Disc::Open is not used; the fields it would have
    // filled in are set by hand.
    disc.root = image.wstring();
    disc.isImage = true;
    disc.partitionBase = base;
    ASSERT_TRUE(disc.handle.OpenRead(disc.root, true));
  }

  test::TempFolder folder_;
};

TEST_F(CopyEngineTest, EnsureDirectoryCreatesMissingParentsFirstAndListsThem) {
  const std::wstring a = folder_ / "a";
  const std::wstring c = a + kSep + L"b" + kSep + L"c";
  std::vector<std::wstring> created;
  EnsureDirectory(c, &created);
  EXPECT_EQ(created, (std::vector<std::wstring>{a, a + kSep + L"b", c}));
  EXPECT_TRUE(platform::IsDirectory(c));
  // The second round asks for folders that now exist. The list names what a call created, not what
  // it was asked for, so it has to stay empty.
  created.clear();
  EnsureDirectory(c, &created);
  EnsureDirectory(folder_.wide(), &created);
  EXPECT_TRUE(created.empty());

  // Something already there counts as present, even when it is a file.
  test::WriteText(folder_.path() / "file", "x");
  EnsureDirectory(folder_ / "file", &created);
  EnsureDirectory(folder_ / "file/below", &created);  // cannot be made: silently nothing
  EXPECT_TRUE(created.empty());
  EXPECT_FALSE(platform::PathExists(folder_ / "file/below"));
  EnsureDirectory(folder_ / "nolist/deeper");  // no list wanted
  EXPECT_TRUE(platform::IsDirectory(folder_ / "nolist/deeper"));
}

// The expected number of calls is the size divided by 4 MiB, rounded up: 9 MiB + 123 bytes go as 4
// MiB, 4 MiB and 1 MiB + 123, which makes three. An empty entry makes none, yet still leaves an
// empty destination.
TEST_F(CopyEngineTest, CopiesImageEntriesInChunksWithProgress) {
  struct Case {
    const char* what;
    size_t size;
    int progressCalls;
  };
  const std::vector<Case> cases = {
      {"empty", 0, 0},
      {"one byte", 1, 1},
      {"exactly one chunk", 4 * kMiB, 1},
      {"one byte more than a chunk", 4 * kMiB + 1, 2},
      {"several chunks", 9 * kMiB + 123, 3},
  };
  for (const Case& c : cases) {
    Disc disc;
    const std::string content = Pattern(c.size, 'i');
    // The bytes after the entry would end up in the target if the last chunk were not cut to the
    // entry's size.
    MakeImage(disc, 0x2080000, 37, content + "trailing bytes after the entry");
    const Entry entry{L"dir" + kSep + L"file.bin", c.size, 37};
    const std::wstring target = folder_ / "copy.bin";
    // Starting at 1000 shows that the copy adds to the counter and does not reset it, so one
    // counter can run on over several files.
    uint64_t counter = 1000;
    std::vector<uint64_t> seen;
    ASSERT_TRUE(disc.CopyTo(entry, target, counter, [&] { seen.push_back(counter); }, cancel_)) << c.what;
    EXPECT_EQ(static_cast<int>(seen.size()), c.progressCalls) << c.what;
    if (!seen.empty()) {
      // The counter has already moved when the callback runs: after the first chunk of a large
      // entry it stands at 1000 + 4194304, not at 1000.
      EXPECT_EQ(seen.front(), 1000 + std::min<uint64_t>(c.size, 4 * kMiB)) << c.what;
    }
    EXPECT_EQ(counter, 1000 + c.size) << c.what;
    EXPECT_TRUE(Read(target) == content) << c.what;
  }
}

TEST_F(CopyEngineTest, CopiesFolderEntriesAndReplacesAnOlderDestination) {
  const std::string content = Pattern(5 * kMiB + 7, 'f');
  std::filesystem::create_directories(folder_.path() / "src" / "sub");
  WriteBytes(folder_.path() / "src" / "sub" / "data.bin", content);
  Disc disc;
  std::string error;
  ASSERT_TRUE(disc.Open(folder_ / "src", error)) << error;
  // The lookup ignores case: the folder on disk is spelled sub/data.bin.
  const Entry* entry = disc.Find(L"SUB" + kSep + L"DATA.BIN");
  ASSERT_NE(entry, nullptr);
  const std::wstring target = folder_ / "copy.bin";
  test::WriteText(target, std::string(6 * kMiB, 'o'));  // longer than the copy: cut to size
  uint64_t counter = 0;
  int calls = 0;
  ASSERT_TRUE(disc.CopyTo(*entry, target, counter, [&] { ++calls; }, cancel_));
  // 5 MiB + 7 bytes make one full chunk and one of 1 MiB + 7.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(counter, content.size());
  EXPECT_TRUE(Read(target) == content);
}

// A source that ends early fails during the copy, after progress was reported; a source or
// destination that cannot be opened fails before any. Either way the caller gets false, a reason,
// and no file under the target name.
TEST_F(CopyEngineTest, FailedCopiesLeaveNoDestination) {
  struct Case {
    const char* what;
    // Prepares the disc and returns the entry to copy.
    std::function<Entry(Disc&)> setUp;
    std::wstring target;
    // A chunk counts with the length asked for, even when the source ends inside it. For 6 MiB + 1
    // bytes out of a 6 MiB image the second chunk falls short, yet the counter moves by the full 6
    // MiB + 1.
    uint64_t counted;  // what the counter moved by
    int progressCalls;
    std::string failure;  // what the copy says failed, with the system's reason
  };
  const std::string content = Pattern(6 * kMiB, 'e');
  const std::vector<Case> cases = {
      {"data past the end of the image",
       [&](Disc& disc) {
         MakeImage(disc, 0, 3, content);
         // The image file ends with the content, so one byte more than its size is the smallest
         // overrun.
         return Entry{L"big", content.size() + 1, 3};
       },
       folder_ / "out", 6 * kMiB + 1, 2, "the disc ends before it does"},
      {"entry wholly past the end",
       [&](Disc& disc) {
         MakeImage(disc, 0, 3, content);
         // Sector 900000 starts at byte 1843200000, far behind the 6 MiB of content, so the very
         // first read finds nothing.
         return Entry{L"far", 10, 900000};
       },
       folder_ / "out", 10, 1, "the disc ends before it does"},
      {"folder file gone since the walk",
       [&](Disc& disc) {
         // With isImage left alone the disc is read as a folder. The entry stands for one listed
         // earlier whose file has since been deleted.
         disc.root = folder_.wide();
         return Entry{L"vanished.bin", 100, 0};
       },
       folder_ / "out", 0, 0, "cannot copy it: no such file or directory"},
      {"folder file shorter than at the walk",
       [&](Disc& disc) {
         test::WriteText(folder_.path() / "shrunk.bin", "abc");
         disc.root = folder_.wide();
         // The file holds three bytes and the entry claims four, as if it had been cut after the
         // disc was listed.
         return Entry{L"shrunk.bin", 4, 0};
       },
       folder_ / "out", 4, 1, "the disc ends before it does"},
      {"destination folder missing",
       [&](Disc& disc) {
         MakeImage(disc, 0, 0, content);
         return Entry{L"f", 10, 0};
       },
       folder_ / "missing/out", 0, 0, "cannot create it: no such file or directory"},
      {"destination name longer than the file system takes",
       [&](Disc& disc) {
         MakeImage(disc, 0, 0, content);
         return Entry{L"f", 10, 0};
       },
       folder_ / std::string(300, 'n'), 0, 0, "cannot create it: file name too long"},
  };
  for (const Case& c : cases) {
    Disc disc;
    const Entry entry = c.setUp(disc);
    uint64_t counter = 0;
    int calls = 0;
    std::string failure;
    EXPECT_FALSE(disc.CopyTo(entry, c.target, counter, [&] { ++calls; }, cancel_, &failure)) << c.what;
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_FALSE(platform::PathExists(c.target)) << c.what;
    EXPECT_EQ(counter, c.counted) << c.what;
    EXPECT_EQ(calls, c.progressCalls) << c.what;
  }
}

TEST_F(CopyEngineTest, CancelStopsAfterTheChunkInHand) {
  Disc disc;
  // 13 MiB are four chunks, which leaves chunks to skip after the one in which the copy stops.
  const std::string content = Pattern(13 * kMiB, 'c');
  MakeImage(disc, 0, 0, content);
  const Entry entry{L"f", content.size(), 0};
  const std::wstring target = folder_ / "out";

  // Asked during the copy: the chunk read next is not written.
  uint64_t counter = 0;
  int calls = 0;
  const auto cancelAfterOne = [&] {
    // Raised during the first callback, the flag takes effect one chunk later: the second chunk is
    // still read, counted and reported, which gives two calls and 2 * 4 MiB = 8 MiB.
    if (++calls == 1) cancel_ = true;
  };
  EXPECT_FALSE(disc.CopyTo(entry, target, counter, cancelAfterOne, cancel_));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(counter, 8 * kMiB);
  EXPECT_FALSE(platform::PathExists(target));

  // Asked before the copy: one chunk is read and dropped.
  counter = 0;
  calls = 0;
  EXPECT_FALSE(disc.CopyTo(entry, target, counter, [&] { ++calls; }, cancel_));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(platform::PathExists(target));

  // An empty file has no chunk to stop at.
  EXPECT_TRUE(disc.CopyTo(Entry{L"empty", 0, 0}, target, counter, [] {}, cancel_));
}

// A read-through keeps the chunking, counting and cancelling of a copy: 9 MiB count as three
// chunks, an overrun counts in full, and a cancel in the first call ends it after the second
// chunk.
TEST_F(CopyEngineTest, ReadThroughReadsLikeACopyWithoutWriting) {
  struct Case {
    const char* what;
    std::function<Entry(Disc&)> setUp;
    // Gets the number of the call, starting at 1; null means that the calls are just counted.
    std::function<void(int call)> onProgress;
    bool ok;
    uint64_t counted;
    int progressCalls;
  };
  const std::string content = Pattern(9 * kMiB, 'r');
  const auto image = [&](Disc& disc) {
    MakeImage(disc, 0x18300000, 5, content);
    return Entry{L"pkg", content.size(), 5};
  };
  const std::vector<Case> cases = {
      {"whole entry of an image", image, nullptr, true, 9 * kMiB, 3},
      {"data past the end of the image",
       [&](Disc& disc) { return Entry{L"pkg", image(disc).size + 1, 5}; }, nullptr, false,
       9 * kMiB + 1, 3},
      {"folder file",
       [&](Disc& disc) {
         WriteBytes(folder_.path() / "pkg", content);
         disc.root = folder_.wide();
         return Entry{L"pkg", content.size(), 0};
       },
       nullptr, true, 9 * kMiB, 3},
      {"folder file gone",
       [&](Disc& disc) {
         disc.root = folder_.wide();
         return Entry{L"gone", 10, 0};
       },
       nullptr, false, 0, 0},
      {"cancelled after the first chunk", image,
       [this](int call) {
         if (call == 1) cancel_ = true;
       },
       false, 8 * kMiB, 2},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder_.path() / "pkg");
    // The cancelling case leaves the flag set, and any case after it would then stop at its first
    // chunk.
    cancel_ = false;
    Disc disc;
    const Entry entry = c.setUp(disc);
    uint64_t counter = 0;
    int calls = 0;
    EXPECT_EQ(disc.ReadThrough(entry, counter,
                               [&] {
                                 if (c.onProgress) c.onProgress(++calls);
                                 else ++calls;
                               },
                               cancel_),
              c.ok)
        << c.what;
    EXPECT_EQ(counter, c.counted) << c.what;
    EXPECT_EQ(calls, c.progressCalls) << c.what;
  }
}

// The place is worked out from the entry alone: neither a/b in the folder nor data at sector 40 of
// the image exists here.
TEST_F(CopyEngineTest, PlaceOfNamesTheFileThatHoldsTheBytes) {
  Disc image;
  MakeImage(image, 0xFD90000, 0, "x");
  EXPECT_EQ(image.PlaceOf(Entry{L"a" + kSep + L"b", 7, 40}).file, image.root);
  // Sectors count from the partition, not from the start of the file: 0xFD90000 + 40 * 2048 =
  // 0xFDA4000.
  EXPECT_EQ(image.PlaceOf(Entry{L"a" + kSep + L"b", 7, 40}).offset, 0xFD90000u + 40u * 2048u);
  Disc folder;
  folder.root = folder_.wide();
  EXPECT_EQ(folder.PlaceOf(Entry{L"a" + kSep + L"b", 7, 0}).file, folder_ / "a/b");
  EXPECT_EQ(folder.PlaceOf(Entry{L"a" + kSep + L"b", 7, 0}).offset, 0u);
}

TEST_F(CopyEngineTest, ReadAllReadsStraightOutOfTheSource) {
  // Nothing goes through the temporary folder, which two runs at once would share.
  test::ScopedEnv env({{"TMPDIR", folder_.path().string()}});
  const std::wstring temp = platform::TempDir();
  Disc disc;
  const std::string layout = "sku:A|count:1,5\r\nfoo.bin,5\r\n_dvd.layout,0\r\n";
  MakeImage(disc, 0xFD90000, 2, layout);

  // Old contents show that ReadAll replaces the string and does not append to it.
  std::string bytes = "old";
  ASSERT_TRUE(disc.ReadAll(Entry{L"_dvd.layout", layout.size(), 2}, bytes));
  EXPECT_EQ(bytes, layout);

  EXPECT_TRUE(disc.ReadAll(Entry{L"empty", 0, 2}, bytes));
  EXPECT_EQ(bytes, "");

  // Sector 0x7FFFFFFF lies almost 4 TiB into the partition, so the offset needs 64 bits and no
  // image written here reaches it.
  EXPECT_FALSE(disc.ReadAll(Entry{L"past", 1, 0x7FFFFFFF}, bytes));
  std::vector<platform::DirEntry> left;
  ASSERT_TRUE(platform::ListDir(temp, left));
  EXPECT_TRUE(left.empty());
}

// Adds a package and a journal to the copy fixture. Packages are unpacked into "out" below the
// temporary folder, which does not exist at first unless a test makes it.
class ExtractPackageTest : public CopyEngineTest {
 protected:
  // Writes the builder's package to disk and opens it into package_. A test that calls this again
  // closes package_ first.
  void Open(const testdata::StfsBuilder& builder) {
    const std::string path = (folder_.path() / "package").string();
    std::string error;
    ASSERT_TRUE(builder.Write(path, error)) << error;
    ASSERT_TRUE(package_.Open(platform::Utf8ToWide(path), &error)) << error;
  }
  // The relative path starts with a slash and is joined as it is: "/maps/level.map" becomes
  // out/maps/level.map with the platform's separators.
  std::wstring Out(const std::wstring& relative) const {
    return folder_.wide() + kSep + L"out" + platform::NativePath(relative);
  }

  // A journal for the folder the packages are unpacked into.
  void Start(WriteJournal& journal) {
    std::string error;
    ASSERT_TRUE(journal.Start(folder_.wide(), "install", false, error)) << error;
  }

  StfsPackage package_;
};

TEST_F(ExtractPackageTest, WritesDirectoriesAndFilesUnderTheFolder) {
  testdata::StfsBuilder builder;
  const std::string big = Pattern(3 * 4096 + 11, 'p');
  const int dir = builder.AddDirectory("maps");
  builder.AddFile("level.map", big, dir);
  const int deep = builder.AddDirectory("deep", dir);
  builder.AddDirectory("empty", deep);
  builder.AddFile("caf\xC3\xA9.txt", "utf-8 name");
  // 0xFF cannot occur in UTF-8. The file is still unpacked, with U+FFFD in place of that byte in
  // its name.
  builder.AddFile("bad\xFF.txt", "invalid byte");
  builder.AddFile("zero", "");
  // 3 * 4096 + 11 bytes need four blocks. Blocks 169 and 170 lie on either side of a hash table,
  // so the file's data is not one unbroken stretch of the package.
  builder.AddFileAt("boundary", big, {169, 170, 171, 172});
  Open(builder);

  WriteJournal journal;
  Start(journal);
  // Recorded before unpacking, to show that the package's files are added behind what the journal
  // already lists.
  ASSERT_TRUE(journal.BeforeWrite(Out(L"/earlier")));
  std::string error;
  ASSERT_TRUE(ExtractPackage(package_, folder_ / "out", journal, cancel_, error)) << error;
  EXPECT_EQ(journal.written(),
            (std::vector<std::wstring>{Out(L"/earlier"), Out(L"/maps/level.map"),
                                       Out(L"/caf\u00e9.txt"), Out(L"/bad\uFFFD.txt"),
                                       Out(L"/zero"), Out(L"/boundary")}));
  // Every folder it made is recorded, outermost first, so that an undo leaves nothing behind.
  EXPECT_EQ(journal.createdFolders(),
            (std::vector<std::wstring>{folder_ / "out", Out(L"/maps"), Out(L"/maps/deep"),
                                       Out(L"/maps/deep/empty")}));
  EXPECT_TRUE(Read(Out(L"/maps/level.map")) == big);
  EXPECT_TRUE(platform::IsDirectory(Out(L"/maps/deep/empty")));
  EXPECT_EQ(Read(Out(L"/caf\u00e9.txt")), "utf-8 name");
  EXPECT_EQ(Read(Out(L"/bad\uFFFD.txt")), "invalid byte");
  EXPECT_EQ(Read(Out(L"/zero")), "");
  EXPECT_TRUE(Read(Out(L"/boundary")) == big);
}

TEST_F(ExtractPackageTest, UnpacksAPackageThatLiesInsideALargerFile) {
  // As the HD pack is unpacked straight out of a disc image: other data before and after it.
  testdata::StfsBuilder builder;
  const std::string big = Pattern(200 * 4096 + 5, 'q');
  // 200 * 4096 + 5 bytes take 201 blocks.
  builder.AddFile("across.bin", big);  // past block 170: several stretches between hash tables
  builder.AddFile("small.txt", "small");
  const std::filesystem::path alone = folder_.path() / "alone";
  std::string error;
  ASSERT_TRUE(builder.Write(alone.string(), error)) << error;
  const std::string package = Read(alone.wstring());
  // 20480 bytes in front: an offset taken from the start of the outer file, and not of the
  // package, would land in the 'B's or in the wrong block.
  const std::string before(10 * 2048, 'B');
  WriteBytes(folder_.path() / "image", before + package + std::string(3 * 4096, 'A'));
  ASSERT_TRUE(package_.OpenWithin(folder_ / "image", before.size(), package.size(), &error))
      << error;
  WriteJournal journal;
  Start(journal);
  ASSERT_TRUE(ExtractPackage(package_, folder_ / "out", journal, cancel_, error)) << error;
  EXPECT_EQ(journal.written().size(), 2u);
  EXPECT_TRUE(Read(Out(L"/across.bin")) == big);
  EXPECT_EQ(Read(Out(L"/small.txt")), "small");
}

// Unpacking goes in package order and ends at the first problem: c.bin is never written, while
// a.bin, if it was reached, stays until the journal undoes it.
TEST_F(ExtractPackageTest, StopsAtTheFirstFailure) {
  struct Case {
    const char* what;
    // Runs before the package is written, so it changes the package itself; "before" runs once the
    // package is open and changes the destination or the flag.
    std::function<void(testdata::StfsBuilder&, int second)> damage;
    std::function<void()> before;
    std::string error;
    // A target is listed before it is written, so that an undo knows of it. The folder in the way
    // of b.bin therefore gives 2, while the broken block chain is noticed before b.bin is listed
    // and gives 1.
    size_t listed;  // files in the written list afterwards
    bool firstWritten;
  };
  const std::vector<Case> cases = {
      {"unreadable second file",
       [](testdata::StfsBuilder& b, int second) { b.Slot(second).firstBlock = 0xFFFFF0; }, nullptr,
       "block chain shorter than the file: b.bin", 1, true},
      {"target taken by a folder", nullptr,
       [this] { std::filesystem::create_directories(folder_.path() / "out" / "b.bin"); },
       "cannot write " + platform::WideToUtf8(Out(L"/b.bin")) + ": is a directory", 2, true},
      {"cancelled before the first file", nullptr, [this] { cancel_ = true; }, "cancelled", 0,
       false},
  };
  for (const Case& c : cases) {
    // Cleared first, as the folder named b.bin from one case would make the next one fail for the
    // wrong reason.
    std::filesystem::remove_all(folder_.path() / "out");
    testdata::StfsBuilder builder;
    builder.AddFile("a.bin", "first");
    const int second = builder.AddFile("b.bin", "second");
    builder.AddFile("c.bin", "third");
    if (c.damage) c.damage(builder, second);
    Open(builder);
    if (c.before) c.before();
    WriteJournal journal;
    Start(journal);
    std::string error;
    EXPECT_FALSE(ExtractPackage(package_, folder_ / "out", journal, cancel_, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(journal.written().size(), c.listed) << c.what;
    EXPECT_EQ(platform::PathExists(Out(L"/a.bin")), c.firstWritten) << c.what;
    EXPECT_FALSE(platform::PathExists(Out(L"/c.bin"))) << c.what;
    // Undone after the checks above, which look at the files the failed run left on disk.
    EXPECT_TRUE(journal.Undo()) << c.what;
    package_.Close();
    cancel_ = false;
  }
}

// A package in memory unpacks the same way: its bytes pass through the buffer.
TEST_F(ExtractPackageTest, UnpacksAPackageHeldInMemory) {
  // The file sits in a folder and crosses the hash table after block 169, so reading from memory
  // has to handle split data as well as reading from a file does.
  testdata::StfsBuilder builder;
  const std::string big = Pattern(3 * 4096 + 11, 'q');
  const int dir = builder.AddDirectory("maps");
  builder.AddFileAt("level.map", big, {169, 170, 171, 172}, dir);
  const std::string path = (folder_.path() / "package").string();
  std::string error;
  ASSERT_TRUE(builder.Write(path, error)) << error;
  const std::string bytes = test::ReadBytes(path);
  const platform::MemorySource memory(test::AsBytes(bytes));
  ASSERT_TRUE(package_.OpenFrom(memory, &error)) << error;
  WriteJournal journal;
  Start(journal);
  ASSERT_TRUE(ExtractPackage(package_, folder_ / "out", journal, cancel_, error)) << error;
  EXPECT_EQ(journal.written(), std::vector<std::wstring>{Out(L"/maps/level.map")});
  EXPECT_TRUE(Read(Out(L"/maps/level.map")) == big);
}

}  // namespace
}  // namespace core
