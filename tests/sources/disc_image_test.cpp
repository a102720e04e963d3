/*
 * Writes disc images with chosen layouts or damage, opens them as a Disc, and compares the listed
 * paths, the partition start and the messages. Opening looks for a volume descriptor at known
 * partition starts, then walks the directory tables from the root and lists files, not folders.
 * Sectors are 2048 bytes and count from the partition start. In the images built here the root
 * table lies at sector 33 and a first folder's table at 34. Damage in a table mostly shortens the
 * list, while a control character in a name or a failed read refuses the whole disc.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/text.h"
#include "sources/disc.h"
#include "support/byte_sources.h"
#include "support/special_files.h"
#include "support/temp_folder.h"
#include "testdata/pattern.h"
#include "testdata/xdvdfs_writer.h"

namespace core {
namespace {

using testdata::DirRecord;
using testdata::ImageNode;
using testdata::RawTable;

testdata::ImageOptions AtPartition(uint64_t start) {
  testdata::ImageOptions options;
  options.partitionStart = start;
  return options;
}
// The tamper function gets the finished root table and a map from file names to slots, so a test
// can damage a record without working out where the writer put it.
testdata::ImageOptions Tampered(testdata::TableTamper tamper) {
  testdata::ImageOptions options;
  options.tamperRoot = std::move(tamper);
  return options;
}
// Without a value the image keeps its natural length.
testdata::ImageOptions CutAt(std::optional<uint64_t> fileSize) {
  testdata::ImageOptions options;
  options.fileSize = fileSize;
  return options;
}
// Takes the name first, to read well in the tests, and puts it last, where DirRecord has it. The
// children are slot numbers in units of 4 bytes, so slot 8 is byte 32 of the table. 0 stands for
// no child, as slot 0 is the root.
DirRecord Record(std::string name, uint16_t left, uint16_t right, uint32_t sector, uint32_t size,
                 uint8_t attributes = testdata::kFileAttribute) {
  return {left, right, sector, size, attributes, std::move(name)};
}

std::wstring P(const wchar_t* slashPath) { return platform::NativePath(slashPath); }

// Keeps the order of the entries, so comparing the result checks the order of the walk as well as
// the names.
std::vector<std::wstring> PathsOf(const Disc& disc) {
  std::vector<std::wstring> paths;
  for (const Entry& entry : disc.entries) paths.push_back(entry.path);
  return paths;
}

std::vector<std::wstring> NativePaths(std::initializer_list<const wchar_t*> paths) {
  std::vector<std::wstring> native;
  for (const wchar_t* path : paths) native.push_back(P(path));
  return native;
}

class DiscImageTest : public ::testing::Test {
 protected:
  // Uses the same file name each time, so a second call in a test replaces the first image. A
  // failed write is reported here, but the path is still returned.
  std::wstring Write(const std::vector<ImageNode>& root, testdata::ImageOptions options = {}) {
    std::string error;
    EXPECT_TRUE(testdata::WriteImage(folder_.path() / "disc.iso", root, options, error)) << error;
    return folder_ / "disc.iso";
  }
  // An image whose root table is given slot by slot.
  std::wstring WriteRaw(const RawTable& table) {
    // Both the table and the data are placed by sector: the table at 33, where SetRoot points, and
    // the data at 40, the sector most raw records name.
    testdata::ImageBuilder builder;
    builder.Place(33, table.bytes());
    builder.SetRoot(33, table.size());
    builder.Place(40, std::string(2048, 'x'));  // room for file data the records point at
    std::string error;
    EXPECT_TRUE(builder.Save(folder_.path() / "raw.iso", error)) << error;
    return folder_ / "raw.iso";
  }
  void Open(const std::wstring& image) {
    std::string error;
    ASSERT_TRUE(disc_.Open(image, error)) << error;
  }
  // The entry's bytes as they lie in the image, read straight from the file.
  std::string BytesOf(const Entry& entry) {
    // Goes past the entry-reading functions on purpose, so that a wrong sector or partition start
    // in the listing cannot be hidden by the same mistake in them.
    std::string bytes(entry.size, '\0');
    EXPECT_TRUE(disc_.handle.ReadExactAt(disc_.partitionBase + uint64_t{entry.sector} * 2048,
                                         bytes.data(), bytes.size()));
    return bytes;
  }

  test::TempFolder folder_;
  Disc disc_;
};

TEST_F(DiscImageTest, FindsThePartitionAtEachKnownStart) {
  for (const uint64_t start : testdata::kPartitionStarts) {
    SCOPED_TRACE(start);
    const std::wstring image =
        Write({testdata::PatternFile("default.xex", 5000, 7),
               testdata::Folder("media", {testdata::PatternFile("intro.bik", 3000, 9)})},
              AtPartition(start));
    Disc disc;
    std::string error;
    ASSERT_TRUE(disc.Open(image, error)) << error;
    EXPECT_TRUE(disc.isImage);
    EXPECT_EQ(disc.root, image);
    EXPECT_EQ(disc.partitionBase, start);
    ASSERT_EQ(disc.entries.size(), 2u);
    const Entry* intro = disc.Find(P(L"media/intro.bik"));
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->size, 3000u);
    std::string bytes(intro->size, '\0');
    // The sector in the entry does not include the partition start; it has to be added, or the
    // read lands in the padding in front of the partition.
    ASSERT_TRUE(disc.handle.ReadExactAt(start + uint64_t{intro->sector} * 2048, bytes.data(),
                                        bytes.size()));
    EXPECT_EQ(bytes, testdata::PatternBytes(9, 3000));
  }
}

// "Earliest" means first in the order of trying, not lowest in the file. The cases pin that order
// down: 0 comes before 0x18300000, that before 0xFD90000, and that before 0x2080000, although
// 0x2080000 lies lower than both of the others.
TEST_F(DiscImageTest, EarliestCandidateWithTheMagicWins) {
  struct Case {
    uint64_t imageAt;
    uint64_t otherDescriptorAt;
    uint64_t expected;
  };
  for (const Case& c : {Case{0x2080000, 0xFD90000, 0xFD90000}, Case{0, 0x18300000, 0},
                        Case{0xFD90000, 0x18300000, 0x18300000}}) {
    SCOPED_TRACE(c.imageAt);
    testdata::ImageBuilder builder;
    std::string error;
    ASSERT_TRUE(testdata::BuildImage({testdata::TextFile("a", "1")}, AtPartition(c.imageAt),
                                     builder, error));
    // The other descriptor names an empty root, so the winner shows in the entries too.
    builder.PlaceAbsolute(c.otherDescriptorAt + 0x10000, testdata::EncodeDescriptor(0, 0));
    ASSERT_TRUE(builder.Save(folder_.path() / "two.iso", error));
    Disc disc;
    ASSERT_TRUE(disc.Open(folder_ / "two.iso", error)) << error;
    EXPECT_EQ(disc.partitionBase, c.expected);
    // The real image lists one file and the empty root none, so the count tells which descriptor
    // was followed, apart from the reported start.
    EXPECT_EQ(disc.entries.size(), c.expected == c.imageAt ? 1u : 0u);
  }
}

TEST_F(DiscImageTest, OpenFailuresNameThePath) {
  // 0x10010 bytes end 16 bytes into the place where the descriptor of a partition at 0 would be.
  test::WriteText(folder_.path() / "short.iso", std::string(0x10010, '\0'));
  // The magic at a place no reader looks.
  testdata::ImageBuilder misplaced;
  // To be found at 0x20000 the descriptor would need a partition starting at 0x10000, which is not
  // among the candidates.
  misplaced.PlaceAbsolute(0x20000, testdata::EncodeDescriptor(33, 2048));
  std::string error;
  ASSERT_TRUE(misplaced.Save(folder_.path() / "misplaced.iso", error));
  struct Case {
    const char* name;
    std::string expected;
  };
  const std::string base = folder_.path().string() + "/";
  for (const Case& c : {Case{"missing.iso", "not found: " + base + "missing.iso"},
                        Case{"short.iso", base + "short.iso is not an Xbox 360 disc image"},
                        Case{"misplaced.iso", base + "misplaced.iso is not an Xbox 360 disc image"}}) {
    Disc disc;
    std::string message;
    EXPECT_FALSE(disc.Open(folder_ / c.name, message));
    EXPECT_EQ(message, c.expected);
  }
}

// Unlike the unsafe names further down, which cost just their own subtree, one such name makes
// Open fail and list nothing, not even the harmless readme.txt. The message shows the character
// escaped, so that it stays on one line.
TEST_F(DiscImageTest, NamesWithControlCharactersRefuseTheDisc) {
  // Written under a shortened name such an entry would replace another file ("readme.txt\0.evil"
  // is readme.txt to the file system); shown, it would forge lines.
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {std::string("readme.txt\0.evil", 16), "readme.txt\\x00.evil"},
      {std::string("default.img\0", 12), "default.img\\x00"},
      {"x\nInstalled to fake.", "x\\nInstalled to fake."},
      {"bell\x07", "bell\\x07"},
      {"next\x85line", "next\\u0085line"},  // Latin-1 NEL, a C1 control
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::wstring image = Write({testdata::TextFile("readme.txt", "fine"),
                                      testdata::Folder("data", {testdata::TextFile(c.name, "evil")})});
    Disc disc;
    std::string message;
    EXPECT_FALSE(disc.Open(image, message));
    EXPECT_EQ(message, "unsafe file name in " + platform::WideToUtf8(image) + ": data/" + c.shown);
    EXPECT_TRUE(disc.entries.empty());
  }
}

TEST_F(DiscImageTest, APipeIsRefusedAtOnce) {
  // Opening a pipe for reading waits for a writer; a disc must never wait on one.
  const auto pipe = folder_.path() / "disc.pipe";
  ASSERT_TRUE(test::MakePipe(pipe));
  Disc disc;
  std::string message;
  // Starts as true, so that the check below fails if Open is never reached or does not return.
  bool opened = true;
  EXPECT_TRUE(test::EndsWithoutAWriter(pipe, [&] { opened = disc.Open(pipe.wstring(), message); }));
  EXPECT_FALSE(opened);
  EXPECT_EQ(message, pipe.string() + " is neither a disc image file nor a folder");
}

TEST_F(DiscImageTest, ABlockDeviceIsReadAsAnImage) {
  // A drive, or a loop device over an image, holds a disc as a file does; only its size comes
  // from the device rather than from the file's status.
  const std::wstring image = Write({testdata::TextFile("default.xex", "executable"),
                                    testdata::Folder("data", {testdata::PatternFile("big.pak", 300000, 5)})},
                                   AtPartition(0xFD90000));
  // Declared before the disc, so the disc and its open handle are destroyed first.
  test::LoopDevice device(folder_.path() / "disc.iso");
  if (device.path().empty()) GTEST_SKIP() << "no loop device can be had here (it needs root)";
  Disc disc;
  std::string message;
  ASSERT_TRUE(disc.Open(platform::Utf8ToWide(device.path()), message)) << message;
  EXPECT_EQ(disc.partitionBase, 0xFD90000u);
  // Sorted because the order of the walk is not the subject here.
  auto paths = PathsOf(disc);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, NativePaths({L"data/big.pak", L"default.xex"}));
  std::string bytes;
  // 300000 bytes cover 147 sectors, so this reads well past a single sector of the device.
  ASSERT_TRUE(disc.ReadAll(*disc.Find(P(L"data/big.pak")), bytes));
  EXPECT_TRUE(bytes == testdata::PatternBytes(5, 300000));
}

TEST_F(DiscImageTest, WalksNodeThenRightThenLeftWithSubfoldersInPlace) {
  // Sorted a..g the balanced tree is d(b(a,c), f(e,g)); d is a folder holding x and y (y(x)).
  Open(Write({testdata::TextFile("a", "1"), testdata::TextFile("b", "2"),
              testdata::TextFile("c", "3"),
              testdata::Folder("d", {testdata::TextFile("x", "4"), testdata::TextFile("y", "5")}),
              testdata::TextFile("e", "6"), testdata::TextFile("f", "7"),
              testdata::TextFile("g", "8")}));
  // The walk starts at d, whose own table gives y and then x. Next comes the right side, f with g
  // before e, and last the left side, b with c before a.
  EXPECT_EQ(PathsOf(disc_), NativePaths({L"d/y", L"d/x", L"f", L"g", L"e", L"b", L"c", L"a"}));
  EXPECT_EQ(BytesOf(*disc_.Find(P(L"d/x"))), "4");
  EXPECT_EQ(BytesOf(*disc_.Find(L"g")), "8");
}

// Find compares lower-cased paths. Two files that differ just in case stay two entries, and the
// lookup settles on the one listed last.
TEST_F(DiscImageTest, FindIgnoresCaseAndPrefersTheLaterOfTwoSpellings) {
  Open(Write({testdata::TextFile("DEFAULT.XEX", "x"),
              testdata::Folder("Media", {testdata::TextFile("Movie.BIK", "m")}),
              testdata::TextFile("same.txt", "lower"), testdata::TextFile("SAME.TXT", "upper"),
              testdata::TextFile("empty.bin", "")}));
  ASSERT_NE(disc_.Find(L"default.xex"), nullptr);
  EXPECT_EQ(disc_.Find(L"default.xex")->path, L"DEFAULT.XEX");
  ASSERT_NE(disc_.Find(P(L"MEDIA/movie.bik")), nullptr);
  EXPECT_EQ(disc_.Find(P(L"media/movie.bik"))->path, P(L"Media/Movie.BIK"));
  EXPECT_EQ(disc_.Find(L"media"), nullptr);  // folders are not entries
  EXPECT_EQ(disc_.Find(L"nothing"), nullptr);

  size_t later = 0;
  // No break: the last match wins. Which spelling comes later depends on the tree the writer
  // builds, so it is looked up and not assumed.
  for (size_t i = 0; i < disc_.entries.size(); ++i) {
    if (LowerPath(disc_.entries[i].path) == L"same.txt") later = i;
  }
  // Compares addresses, not paths: Find returns a pointer into entries, which holds good only as
  // long as that vector is not changed.
  EXPECT_EQ(disc_.Find(L"Same.Txt"), &disc_.entries[later]);

  const Entry* empty = disc_.Find(L"empty.bin");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->size, 0u);
}

// Byte 0xE9 alone is not valid UTF-8. Taken as Latin-1 it is U+00E9, as each Latin-1 byte equals
// its code point.
TEST_F(DiscImageTest, NamesAreLatin1) {
  Open(Write({testdata::TextFile("caf\xE9.txt", "x")}));
  ASSERT_EQ(disc_.entries.size(), 1u);
  EXPECT_EQ(disc_.entries[0].path, L"caf\u00E9.txt");
}

TEST_F(DiscImageTest, EmptyRootTableOpensWithNoEntries) {
  testdata::ImageBuilder builder;
  // A size of 0 means that there is no table to read, so nothing is placed at sector 33.
  builder.SetRoot(33, 0);
  std::string error;
  ASSERT_TRUE(builder.Save(folder_.path() / "empty.iso", error));
  Open(folder_ / "empty.iso");
  EXPECT_TRUE(disc_.entries.empty());

  // A folder's table that is one sector of unused slots gives no entries either.
  Disc other;
  ASSERT_TRUE(other.Open(Write({testdata::Folder("nothing", {})}), error));
  EXPECT_TRUE(other.entries.empty());
}

// Root table: "keep" at slot 0 whose right child (slot 8) is the entry under test, whose left
// child (slot 16) is "child". A rejected name takes "child" with it.
TEST_F(DiscImageTest, UnsafeNamesDropTheirSubtree) {
  // The name and whether it is kept, which holds for a file and a folder alike.
  struct Case {
    std::string name;
    bool kept;
  };
  // Dots are refused only when they are the whole name, so "a..b" passes. Separators of either
  // kind and colons are refused wherever they stand, on all platforms, as such a name could lead
  // out of the folder it is copied to.
  const Case cases[] = {{"ok.bin", true},  {"a..b", true},  {"..", false},   {".", false},
                        {"", false},       {"a:b", false},  {"c:", false},   {"a/b", false},
                        {"..\\x", false},  {"a\\b", false}, {"/etc", false}};
  for (const Case& c : cases) {
    for (const uint8_t attributes : {testdata::kFileAttribute, testdata::kDirectoryAttribute}) {
      SCOPED_TRACE(c.name + (attributes == testdata::kDirectoryAttribute ? " (folder)" : ""));
      // Slots 0, 8 and 16 start at bytes 0, 32 and 64, which leaves room for each record with its
      // short name.
      RawTable table;
      table.Put(0, Record("keep", 0, 8, 40, 1));
      table.Put(8, Record(c.name, 16, 0, 40, 1, attributes));
      table.Put(16, Record("child", 0, 0, 40, 1));
      Disc disc;
      std::string error;
      ASSERT_TRUE(disc.Open(WriteRaw(table), error));
      std::vector<std::wstring> expected = {L"keep"};
      // A folder entry's sector points at file data, which reads as no sound table.
      if (c.kept && attributes == testdata::kFileAttribute) {
        expected.push_back(platform::Utf8ToWide(c.name));
      }
      if (c.kept) expected.push_back(L"child");
      EXPECT_EQ(PathsOf(disc), expected);
    }
  }
}

// Each damaged image must still open. A child that cannot be followed is left out together with
// what hangs below it, and the rest of the tree is listed in the usual order.
TEST_F(DiscImageTest, DamagedTablesShortenTheListAndNeverLoop) {
  // Sorted a, b, c: b is the root (slot 0), a its left child, c its right child.
  using Slots = std::map<std::string, uint16_t>;
  // A record starts with its left and right child, two bytes each, low byte first: slot 0x0102 is
  // written as 02 01. Only these four bytes change; name, sector and size stay as they were.
  auto setChildren = [](RawTable& table, uint16_t slot, uint16_t left, uint16_t right) {
    std::string children;
    for (const uint16_t child : {left, right}) {
      children.push_back(static_cast<char>(child & 0xFF));
      children.push_back(static_cast<char>(child >> 8));
    }
    table.PutBytes(slot * 4u, children);
  };
  struct Case {
    const char* what;
    testdata::TableTamper tamper;
    std::vector<std::wstring> expected;
  };
  const std::vector<Case> cases = {
      {"sound", nullptr, {L"b", L"c", L"a"}},
      {"children point at each other",
       [&](RawTable& t, const Slots& s) {
         setChildren(t, s.at("a"), 0, s.at("c"));
         // b is the root at slot 0, so this link leads back to the top. Each record must still be
         // listed once: b, then c, then a by way of c's left link.
         setChildren(t, s.at("c"), s.at("a"), s.at("b"));
       },
       {L"b", L"c", L"a"}},
      {"a child points at itself",
       [&](RawTable& t, const Slots& s) { setChildren(t, s.at("c"), s.at("c"), s.at("c")); },
       {L"b", L"c", L"a"}},
      {"child 0xFFFF is no child",
       [&](RawTable& t, const Slots& s) { setChildren(t, 0, s.at("a"), 0xFFFF); },
       {L"b", L"a"}},
      {"child beyond the table",
       [&](RawTable& t, const Slots& s) { setChildren(t, 0, s.at("a"), 0xFFFE); },
       {L"b", L"a"}},
      {"child whose head crosses the table end",
       [&](RawTable& t, const Slots& s) { setChildren(t, 0, s.at("a"), (2048 - 12) / 4); },
       {L"b", L"a"}},
      {"name runs past the table end",
       [&](RawTable& t, const Slots& s) {
         // The 14 bytes in front of the name fit exactly at 2032 to 2045. The name length is the
         // last of them, at 2045, and claims 32 bytes where two are left.
         t.PutBytes(2048 - 16, testdata::EncodeRecord(Record("zz", 0, 0, 40, 1)).substr(0, 14));
         t.PutBytes(2048 - 3, std::string(1, '\x20'));  // name length 32 from a record at 2032
         setChildren(t, 0, s.at("a"), (2048 - 16) / 4);
       },
       {L"b", L"a"}},
      {"empty slot drops its subtree",
       [&](RawTable& t, const Slots& s) { t.PutBytes(s.at("c") * 4u, testdata::EmptySlot()); },
       {L"b", L"a"}},
      {"root is an empty slot",
       [&](RawTable& t, const Slots&) { t.PutBytes(0, testdata::EmptySlot()); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disc disc;
    std::string error;
    ASSERT_TRUE(disc.Open(Write({testdata::TextFile("a", "1"), testdata::TextFile("b", "2"),
                                 testdata::TextFile("c", "3")},
                                Tampered(c.tamper)),
                          error));
    EXPECT_EQ(PathsOf(disc), c.expected);
  }
}

// Checks both sides of each limit: 64 MiB and 32 levels are still read, four bytes or one level
// more are not. The folder is skipped without failing the disc.
TEST_F(DiscImageTest, FolderTablesOutsideTheLimitsContributeNothing) {
  struct Case {
    const char* what;
    std::vector<ImageNode> root;
    bool listed;
    std::optional<uint64_t> fileSize;
  };
  ImageNode atLimit = testdata::Folder("big", {testdata::TextFile("inside", "1")});
  atLimit.declaredSize = 0x4000000;
  ImageNode overLimit = atLimit;
  // Four bytes over the limit, the size of one slot.
  overLimit.declaredSize = 0x4000004;
  ImageNode empty = testdata::Folder("big", {testdata::TextFile("inside", "1")});
  empty.declaredSize = 0;
  ImageNode outside = testdata::Folder("big", {testdata::TextFile("inside", "1")});
  // The table would start almost 4 TiB into the partition, so there is nothing to read.
  outside.declaredSector = 0x7FFFFFFF;
  const std::vector<Case> cases = {
      {"64 MiB table", {atLimit}, true, std::nullopt},
      {"table over 64 MiB", {overLimit}, false, std::nullopt},
      {"table of size 0", {empty}, false, std::nullopt},
      {"table past the image end", {outside}, false, std::nullopt},
      {"32 levels deep", {testdata::NestedFolders(32, testdata::TextFile("inside", "1"))}, true,
       std::nullopt},
      {"33 levels deep", {testdata::NestedFolders(33, testdata::TextFile("inside", "1"))}, false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disc disc;
    std::string error;
    std::vector<ImageNode> root = c.root;
    // A file next to the folder under test shows that skipping the folder leaves the rest of the
    // root alone. It also explains the counts below: 2 when "inside" was reached, 1 when not.
    root.push_back(testdata::TextFile("top", "t"));
    ASSERT_TRUE(disc.Open(Write(root, CutAt(c.fileSize)), error));
    EXPECT_NE(disc.Find(L"top"), nullptr);
    EXPECT_EQ(disc.entries.size(), c.listed ? 2u : 1u);
  }
}

TEST_F(DiscImageTest, TableCutOffByTheImageEndGivesNoFilesButOpens) {
  // The root table sits at sector 33, the folder's at 34; cut the image inside the second.
  Open(Write({testdata::TextFile("a", "1"),
              testdata::Folder("sub", {testdata::TextFile("inside", "1")})},
             CutAt(34 * 2048 + 100)));
  EXPECT_EQ(PathsOf(disc_), NativePaths({L"a"}));
}

TEST_F(DiscImageTest, FolderTablesThatLeadBackAreWalkedOnce) {
  // Two folders whose tables are the root table itself: walking them again each time would
  // take 2^32 walks before the depth limit stopped it.
  RawTable table;
  table.Put(0, Record("f", 8, 16, 40, 1));
  table.Put(8, Record("x", 0, 0, 33, 2048, testdata::kDirectoryAttribute));
  table.Put(16, Record("y", 0, 0, 33, 2048, testdata::kDirectoryAttribute));
  table.PutBytes(24, std::string(2048 - 24, '\xFF'));
  const auto started = std::chrono::steady_clock::now();
  Open(WriteRaw(table));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(PathsOf(disc_), NativePaths({L"f"}));
}

// The image read from memory lists what the same image read from its file lists.
TEST_F(DiscImageTest, AnImageInMemoryReadsLikeItsFile) {
  // A start other than 0 shows that the partition is searched for in memory too, and not taken to
  // begin at the first byte.
  for (const uint64_t start : {uint64_t{0}, uint64_t{0x2080000}}) {
    SCOPED_TRACE(start);
    const std::wstring path =
        Write({testdata::PatternFile("default.xex", 5000, 7),
               testdata::Folder("media", {testdata::TextFile("intro.bik", "movie")})},
              AtPartition(start));
    const std::string bytes = test::ReadBytes(path);
    const platform::MemorySource memory(test::AsBytes(bytes));
    Disc fromMemory;
    std::string error;
    // There is no path here, so the caller gives a name to stand for the image.
    ASSERT_TRUE(fromMemory.OpenImageFrom(memory, L"memory", error)) << error;
    Disc fromFile;
    ASSERT_TRUE(fromFile.Open(path, error)) << error;
    EXPECT_EQ(PathsOf(fromMemory), PathsOf(fromFile));
    EXPECT_EQ(fromMemory.partitionBase, start);
    const Entry* intro = fromMemory.Find(P(L"MEDIA/intro.bik"));
    ASSERT_NE(intro, nullptr);
    const Disc::EntryPlace place = fromMemory.PlaceOf(*intro);
    // For an image in memory the offset counts from the first byte of the buffer, with the
    // partition start already added.
    EXPECT_EQ(bytes.substr(place.offset, intro->size), "movie");
    // The copy engine reads the entry out of the same memory.
    std::string read;
    ASSERT_TRUE(fromMemory.ReadAll(*intro, read));
    EXPECT_EQ(read, "movie");
  }
}

// A read that the system fails says nothing about what the image is: it is reported as such, not
// as "not a disc", and never as a disc with files missing.
TEST_F(DiscImageTest, AReadTheSystemFailsIsNotAVerdictOnTheImage) {
  testdata::ImageBuilder builder;
  std::string error;
  ASSERT_TRUE(testdata::BuildImage(
      {testdata::TextFile("a", "1"), testdata::Folder("sub", {testdata::TextFile("b", "2")})}, {},
      builder, error));
  ASSERT_TRUE(builder.Save(folder_.path() / "sound.iso", error));
  const std::string bytes = test::ReadBytes(folder_.path() / "sound.iso");
  // Tables first (the root at sector 33, the folder's at 34), then the files' data.
  struct Case {
    const char* what;
    uint64_t failFrom;
    uint64_t failTo;
    std::string expected;
  };
  // A single failing byte is enough, as each of these structures is read from its first byte on.
  // The root table lies at 67584, the folder's at 69632, and file data from 71680 to the end.
  for (const Case& c : {Case{"the volume descriptor", 0x10000, 0x10001, "cannot read disc"},
                        Case{"the root table", 33 * 2048, 33 * 2048 + 1, "cannot read disc"},
                        Case{"a folder's table", 34 * 2048, 34 * 2048 + 1, "cannot read disc"},
                        Case{"the files' data, which opening leaves alone", 35 * 2048,
                             bytes.size(), ""}}) {
    SCOPED_TRACE(c.what);
    const test::FailingSource source(bytes, c.failFrom, c.failTo);
    Disc disc;
    std::string message;
    EXPECT_EQ(disc.OpenImageFrom(source, L"disc", message), c.expected.empty());
    EXPECT_EQ(message, c.expected);
    // When the folder's table fails, "a" from the sound root table must not remain: a partial list
    // would look like a disc that lacks files. With just the file data failing, both files are
    // listed.
    EXPECT_EQ(disc.entries.size(), c.expected.empty() ? 2u : 0u);
  }
  // Too short for every layout, with nothing failing: that is a verdict.
  const std::string shortImage(0x10010, '\0');
  const platform::MemorySource memory(test::AsBytes(shortImage));
  Disc disc;
  // The same 0x10010 bytes as in short.iso, now without a file: the message is the same and starts
  // with the name passed in.
  EXPECT_FALSE(disc.OpenImageFrom(memory, L"short", error));
  EXPECT_EQ(error, "short is not an Xbox 360 disc image");
}

}  // namespace
}  // namespace core
