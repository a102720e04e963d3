/*
 * Exercises reading STFS packages: StfsBuilder describes a package, often with deliberate damage,
 * and writes an image, then StfsPackage opens it and the tests compare header fields, entry paths,
 * file bytes and error texts with what was put in. Damage has to be applied to the builder before
 * the image is written, and a package has to open before its entries can be passed to ReadFile.
 * Most fixtures go through numbered files in the temporary folder that StfsPackageTest owns, while
 * two tests feed the image from memory or from a source that fails on purpose. The generator is
 * checked too, once for its block arithmetic and once through its command line.
 */
#include "sources/stfs_package.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/files.h"
#include "platform/text.h"
#include "support/byte_sources.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "testdata/stfs_writer.h"

namespace core {
namespace {

using testdata::StfsBuilder;

// A string rather than a character, so that it can share a conditional with "" in Joined and be
// appended to expected paths; kSep[0] gives the character where one is needed.
const std::string kSep(1, static_cast<char>(platform::kSep));

std::string Joined(std::initializer_list<std::string> parts) {
  std::string path;
  for (const std::string& part : parts) path += (path.empty() ? "" : kSep) + part;
  return path;
}

// Makes every 4096-byte block differ from its neighbours. The term i * 7 repeats every 256 bytes,
// so on its own it would fill all blocks alike, and blocks read in the wrong order would go
// unnoticed. The term i / 4096 * 13 shifts each block: with salt 0, byte 0 is 0 and byte 4096 is
// 13. The salt separates the contents of different files or cases.
std::string Pattern(size_t size, char salt) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096 * 13 + salt);
  return bytes;
}

// Lets file bytes be compared with the std::string they were built from. Callers with large
// contents wrap the comparison in EXPECT_TRUE, so a mismatch does not print thousands of bytes.
std::string ToString(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The generator must agree with the published offsets, or every fixture below would be wrong in
// the same way as a reader that shared its mistake.
TEST(StfsGenerator, PlacesBlocksAtThePublishedOffsets) {
  struct Place {
    uint32_t block;
    uint64_t data;
    uint64_t hash;
  };
  // The rows sit on both sides of the places where hash tables interrupt the data. Block 169 is at
  // 0xC000 + 169 * 0x1000 = 0xB5000, but block 170 is at 0xB8000 instead of 0xB6000, because two
  // table blocks come between them. Hash entries are 24 bytes long: 0xB000 + 169 * 24 = 0xBFD8. By
  // block 28900 the tables have pushed the data back by 173 blocks.
  for (const Place& p : std::vector<Place>{{0, 0xC000, 0xB000},
                                           {169, 0xB5000, 0xBFD8},
                                           {170, 0xB8000, 0xB7000},
                                           {340, 0x163000, 0x162000},
                                           {28900, 0x719D000, 0x719C000}}) {
    EXPECT_EQ(testdata::StfsBlockOffset(p.block), p.data) << p.block;
    EXPECT_EQ(testdata::StfsHashEntryOffset(p.block), p.hash) << p.block;
  }
}

class StfsPackageTest : public ::testing::Test {
 protected:
  // Gives each package a fresh name (p1, p2 and so on), so a test that writes in a loop never
  // overwrites an earlier image. The check is EXPECT and not ASSERT because ASSERT cannot be used
  // in a function that returns a value; the path comes back even when writing failed.
  std::wstring Write(const StfsBuilder& builder) {
    const std::wstring path = folder_ / ("p" + std::to_string(++count_));
    std::string error;
    EXPECT_TRUE(builder.Write(platform::WideToUtf8(path), error)) << error;
    return path;
  }
  // Opens a package written from the builder, failing the test when it does not open.
  void OpenOk(const StfsBuilder& builder) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with whatever package_ then holds.
    std::string error;
    ASSERT_TRUE(package_.Open(Write(builder), &error)) << error;
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const StfsFile& file : package_.files) paths.push_back(file.path);
    return paths;
  }
  // Has to return a reference even when nothing matches, so it records a failure and falls back to
  // the first entry. That requires package_.files to hold at least one entry.
  const StfsFile& FileNamed(const std::string& path) const {
    for (const StfsFile& file : package_.files) {
      if (file.path == path) return file;
    }
    ADD_FAILURE() << "no file " << path;
    return package_.files.front();
  }

  test::TempFolder folder_;
  int count_ = 0;
  // Declared after folder_, and so destroyed before it: the package goes away before the folder's
  // own destructor runs.
  StfsPackage package_;
};

TEST_F(StfsPackageTest, ReadsHeaderFieldsOfEveryMagic) {
  for (const char* magic : {"LIVE", "PIRS", "CON "}) {
    StfsBuilder builder;
    builder.magic = magic;
    builder.titleId = 0x4B2E91D7;
    builder.contentType = 2;
    builder.displayName = u"HD Pack \u00e9";
    builder.AddFile("a.bin", "x");
    StfsPackage package;
    std::string error;
    ASSERT_TRUE(package.Open(Write(builder), &error)) << magic << ": " << error;
    EXPECT_EQ(package.titleId, 0x4B2E91D7u);
    EXPECT_EQ(package.contentType, 2u);
    EXPECT_EQ(package.fileTableBlocks, 1u);
    const std::array<uint8_t, 6> start{0, 'H', 0, 'D', 0, ' '};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), package.displayName.begin()));
    EXPECT_EQ(package.displayName[16], 0x00);
    EXPECT_EQ(package.displayName[17], 0xE9);
    EXPECT_EQ(package.displayName[18], 0x00);
    EXPECT_EQ(package.displayName[255], 0x00);
    package.Close();
  }
}

// One way to spoil a package and the exact error Open must give for it. The damage is applied to a
// builder without any entries, so a case that gets past the header checks ends in "empty file
// table" unless it adds entries or moves the table.
struct OpenFailure {
  const char* what;
  std::function<void(StfsBuilder&)> damage;
  const char* error;
};

TEST_F(StfsPackageTest, RefusesDamagedPackagesWithTheirReason) {
  // The sizes sit just below the limits. The display name starts at 0x411 and takes 256 bytes, so
  // cutting at 0x411 + 255 leaves it one byte short. The three header sizes lie outside the range
  // that HeaderSizesAtTheEdgesOfTheLayoutCheck accepts.
  const std::vector<OpenFailure> cases = {
      {"1023 bytes", [](StfsBuilder& b) { b.truncateTo = 1023; }, "file too small for an STFS header"},
      {"header without display name", [](StfsBuilder& b) { b.truncateTo = 1024; },
       "file too small for an STFS display name"},
      {"display name cut short", [](StfsBuilder& b) { b.truncateTo = 0x411 + 255; },
       "file too small for an STFS display name"},
      {"unknown magic", [](StfsBuilder& b) { b.magic = "LIVF"; },
       "not an STFS package (no LIVE/PIRS/CON magic)"},
      {"CON without its blank", [](StfsBuilder& b) { b.magic = std::string("CON\0", 4); },
       "not an STFS package (no LIVE/PIRS/CON magic)"},
      {"header size 0xA000", [](StfsBuilder& b) { b.headerSize = 0xA000; },
       "unsupported STFS layout (two hash-table copies)"},
      {"header size 0xB001", [](StfsBuilder& b) { b.headerSize = 0xB001; },
       "unsupported STFS layout (two hash-table copies)"},
      {"header size 0x971A", [](StfsBuilder& b) { b.headerSize = 0x971A; },
       "unsupported STFS layout (two hash-table copies)"},
      {"file table past the end",
       [](StfsBuilder& b) {
         // Block 40 comes before the first interruption at block 170, so it starts at 0xC000 +
         // 4096 * 40. The cut leaves 100 bytes of it: the table begins inside the package but is
         // not whole.
         b.tableBlocks = {40};
         b.truncateTo = 0xC000 + 4096 * 40 + 100;
       },
       "file table outside the package"},
      {"only empty slots",
       [](StfsBuilder& b) {
         b.AddEmptySlot();
         b.AddEmptySlot();
       },
       "empty file table"},
      {"no slots at all", [](StfsBuilder&) {}, "empty file table"},
      {"no table block declared",
       [](StfsBuilder& b) {
         // A real entry is present, so the table can only count as empty because of the declared
         // block count.
         b.AddFile("a", "x");
         b.declaredTableBlocks = 0;
       },
       "empty file table"},
  };
  for (const OpenFailure& failure : cases) {
    StfsBuilder builder;
    failure.damage(builder);
    StfsPackage package;
    std::string error;
    EXPECT_FALSE(package.Open(Write(builder), &error)) << failure.what;
    EXPECT_EQ(error, failure.error) << failure.what;
    package.Close();
  }
  StfsPackage missing;
  std::string error;
  EXPECT_FALSE(missing.Open(folder_ / "missing", &error));
  EXPECT_EQ(error, "cannot open file");
  EXPECT_FALSE(missing.Open(folder_.wide(), nullptr));  // a folder; no error text wanted
}

TEST_F(StfsPackageTest, RefusesNamesThatCouldLeaveTheFolder) {
  // A control character cannot leave the folder, but it forges lines wherever the name is shown.
  const std::vector<std::string> unsafe = {".",  "..",         "a/b",         "a\\b",
                                           "c:x", std::string("a\0b", 3), "x\nInstalled to fake.",
                                           "bell\x07", "next\xC2\x85line"};
  for (const std::string& name : unsafe) {
    // Directory names become parts of their children's paths, so they must pass the same check as
    // file names. The bad name sits below "ok", which shows that nested entries are checked as
    // well as those at the root.
    for (bool directory : {false, true}) {
      StfsBuilder builder;
      const int root = builder.AddDirectory("ok");
      if (directory) builder.AddDirectory(name, root);
      else builder.AddFile(name, "data", root);
      StfsPackage package;
      std::string error;
      EXPECT_FALSE(package.Open(Write(builder), &error)) << name;
      EXPECT_EQ(error, "unsafe file name in package") << name;
      package.Close();
    }
  }
  // Dots inside or around a longer name are harmless.
  StfsBuilder builder;
  builder.AddFile("...", "1");
  builder.AddFile("..a", "2");
  builder.AddFile(".hidden", "3");
  OpenOk(builder);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"...", "..a", ".hidden"}));
}

TEST_F(StfsPackageTest, HeaderSizesAtTheEdgesOfTheLayoutCheck) {
  // Only the low 16 bits of the header size count.
  for (uint32_t size : {0xA001u, 0xAD0Eu, 0xB000u, 0x1B000u, 0xFFFFA001u}) {
    StfsBuilder builder;
    builder.headerSize = size;
    builder.AddFile("a", "x");
    StfsPackage package;
    std::string error;
    EXPECT_TRUE(package.Open(Write(builder), &error)) << std::hex << size << ": " << error;
    package.Close();
  }
}

TEST_F(StfsPackageTest, BuildsFullPathsFromPathIndicators) {
  StfsBuilder builder;
  const int media = builder.AddDirectory("media");
  builder.AddEmptySlot();  // empty slots do not count as positions
  const int maps = builder.AddDirectory("maps", media);
  builder.AddFile("readme.txt", "r");
  builder.AddEmptySlot();
  // Its parent is position 1, because only kept entries are counted: media is 0 and maps is 1. A
  // reader that counted raw slots would find the empty slot at 1 and lose the path.
  builder.AddFile("level1.map", "m", maps);
  builder.AddFile("intro.bik", "i", media);
  OpenOk(builder);
  // The files list keeps the order of the table, with empty slots dropped; the indexes below and
  // in the other tests rely on that.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"media", Joined({"media", "maps"}), "readme.txt",
                                               Joined({"media", "maps", "level1.map"}),
                                               Joined({"media", "intro.bik"})}));
  EXPECT_TRUE(package_.files[0].isDirectory);
  EXPECT_TRUE(package_.files[1].isDirectory);
  EXPECT_FALSE(package_.files[2].isDirectory);
}

TEST_F(StfsPackageTest, BrokenAndCyclicPathIndicatorsEnd) {
  StfsBuilder builder;
  const int a = builder.AddDirectory("a");
  const int b = builder.AddDirectory("b", a);
  builder.Slot(a).parent = b;  // a and b name each other
  const int lost = builder.AddFile("lost", "x");
  builder.Slot(lost).parent = 7;  // past the kept entries: keeps the path built so far
  const int self = builder.AddFile("self", "y");
  builder.Slot(self).parent = self;
  OpenOk(builder);
  ASSERT_EQ(package_.files.size(), 4u);
  EXPECT_EQ(package_.files[2].path, "lost");
  // A cycle stops after 64 parents: the entry's own name and 64 more.
  const auto names = [](const std::string& path) {
    return static_cast<size_t>(std::count(path.begin(), path.end(), kSep[0])) + 1;
  };
  EXPECT_EQ(names(package_.files[0].path), 65u);
  // Walking up from a gives a, b, a and so on. With 65 names, an odd number, the outermost is a
  // again, so the path starts with a, b and ends with b, a.
  EXPECT_EQ(package_.files[0].path.substr(0, 4), Joined({"a", "b"}) + kSep);
  EXPECT_EQ(package_.files[0].path.substr(package_.files[0].path.size() - 3), Joined({"b", "a"}));
  EXPECT_EQ(package_.files[1].path.substr(package_.files[1].path.size() - 3), Joined({"a", "b"}));
  EXPECT_EQ(names(package_.files[3].path), 65u);
}

TEST_F(StfsPackageTest, FileTablesOfSeveralBlocks) {
  struct Case {
    const char* what;
    int entries;
    std::vector<uint32_t> tableBlocks;
    std::function<void(StfsBuilder&)> damage;
    // A table block holds 64 entries, so 150 entries need three blocks (64 + 64 + 22) and 100 need
    // two (64 + 36). Two blocks read out of three give 128 entries, one gives 64.
    size_t expected;
  };
  // Both the declared count and the chain limit how much of the table is read, and whichever ends
  // first wins. In the last case block 31 leads back to 30 while 0xFFFF blocks are declared; the
  // expected 100 entries mean that the blocks already read are not listed a second time.
  const std::vector<Case> cases = {
      {"three blocks after the files", 150, {}, nullptr, 150},
      {"across the first hash-table boundary", 100, {169, 170}, nullptr, 100},
      {"across the second-level boundary", 100, {28899, 28900}, nullptr, 100},
      {"in scattered order", 150, {9, 2, 400}, nullptr, 150},
      {"chain ends before the declared count", 150, {},
       [](StfsBuilder& b) { b.declaredTableBlocks = 3; b.tableBlocks = {30, 31, 32};
                            b.SetNext(31, testdata::kStfsEndOfChain); }, 128},
      {"declared count shorter than the chain", 150, {},
       [](StfsBuilder& b) { b.declaredTableBlocks = 1; }, 64},
      {"chain that comes back on itself", 100, {},
       [](StfsBuilder& b) { b.tableBlocks = {30, 31}; b.SetNext(31, 30);
                            b.declaredTableBlocks = 0xFFFF; }, 100},
  };
  for (const Case& c : cases) {
    StfsBuilder builder;
    for (int i = 0; i < c.entries; ++i) {
      builder.AddFile("f" + std::to_string(i), "");
    }
    // Must come before the damage, since some cases set tableBlocks themselves and would otherwise
    // lose their choice.
    builder.tableBlocks = c.tableBlocks;
    if (c.damage) c.damage(builder);
    StfsPackage package;
    std::string error;
    ASSERT_TRUE(package.Open(Write(builder), &error)) << c.what << ": " << error;
    ASSERT_EQ(package.files.size(), c.expected) << c.what;
    for (size_t i = 0; i < package.files.size(); ++i) {
      // Names follow the order of creation, so this also proves that blocks are taken in chain
      // order. For the table in blocks 9, 2 and 400, reading by ascending block number would put
      // f64 first.
      EXPECT_EQ(package.files[i].path, "f" + std::to_string(i)) << c.what;
    }
    package.Close();
  }
}

TEST_F(StfsPackageTest, ReadsFilesAlongTheirBlockChains) {
  struct Case {
    const char* what;
    size_t size;
    std::vector<uint32_t> blocks;  // empty: the next free blocks
  };
  // The sizes test the rounding to whole blocks, and the block lists cross the places where hash
  // tables break up the data: 170, 340, 28900 and 29070 (171 * 170). The last case runs backwards,
  // so only following the chain gives the right order.
  const std::vector<Case> cases = {
      {"one byte", 1, {}},
      {"one whole block", 4096, {}},
      {"one byte into a second block", 4097, {}},
      {"many blocks", 40 * 4096 + 17, {}},
      {"across blocks 169 and 170", 8000, {169, 170}},
      {"across block 340", 3 * 4096, {339, 340, 341}},
      {"across blocks 28899 and 28900", 4096 + 5, {28899, 28900}},
      {"past block 28900 into the next group", 2 * 4096, {29069, 29070}},
      {"scattered backwards", 3 * 4096 - 1, {500, 171, 12}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    StfsBuilder builder;
    const std::string content = Pattern(c.size, static_cast<char>(i));
    builder.AddFile("before", "first file");
    const int dir = builder.AddDirectory("dir");
    if (c.blocks.empty()) builder.AddFile("file", content, dir);
    else builder.AddFileAt("file", content, c.blocks, dir);
    StfsPackage package;
    std::string error;
    ASSERT_TRUE(package.Open(Write(builder), &error)) << c.what << ": " << error;
    // Starts with stale bytes to show that ReadFile replaces the vector's contents instead of
    // appending to them. The second read below reuses the same vector, which must shrink to the
    // ten bytes of "first file" even after a large file.
    std::vector<uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(package.ReadFile(package.files[2], bytes, error)) << c.what << ": " << error;
    EXPECT_TRUE(ToString(bytes) == content) << c.what;
    ASSERT_TRUE(package.ReadFile(package.files[0], bytes, error)) << c.what;
    EXPECT_EQ(ToString(bytes), "first file") << c.what;
    package.Close();
  }
}

TEST_F(StfsPackageTest, APackageInsideALargerFileReadsNothingOutsideItsStretch) {
  StfsBuilder builder;
  const std::string content = Pattern(3 * 4096, 'w');
  const int file = builder.AddFileAt("f.bin", content, {5, 6, 7});
  const std::wstring alone = Write(builder);
  std::string package;
  ASSERT_TRUE(platform::ReadWholeFile(alone, package));
  // Around it, bytes that would pass for the rest of a cut package if a read strayed into them.
  const std::string before(7 * 2048, 'b');
  const std::wstring image = folder_ / "image";
  ASSERT_TRUE(platform::WriteFileAtomic(image, before + package + package));

  struct Case {
    const char* what;
    uint64_t offset;
    uint64_t size;
    std::string openError;  // empty: opens
    bool reads;
  };
  // The last block is 7, at 0xC000 + 7 * 4096 = 0x13000, and ends at 0x14000. Cutting the stretch
  // one byte before that still leaves the missing byte in the image, so a read that ignored the
  // stretch would succeed with the right content. The file fills its blocks completely, so that
  // one byte matters. The file table has to lie before the cut, as this case is expected to open.
  const uint64_t lastBlockEnd = testdata::StfsBlockOffset(builder.Blocks(file)[2]) + 4096;
  const std::vector<Case> cases = {
      {"whole package", before.size(), package.size(), "", true},
      {"cut inside the file's last block", before.size(), lastBlockEnd - 1, "", false},
      {"cut inside the header", before.size(), 1023, "file too small for an STFS header", false},
      {"starting past the end of the file", 10 * package.size(), package.size(),
       "file too small for an STFS header", false},
  };
  for (const Case& c : cases) {
    StfsPackage within;
    std::string error;
    ASSERT_EQ(within.OpenWithin(image, c.offset, c.size, &error), c.openError.empty()) << c.what;
    // Also checks that a successful open leaves the error text empty.
    EXPECT_EQ(error, c.openError) << c.what;
    if (!c.openError.empty()) continue;
    std::vector<uint8_t> bytes;
    std::vector<StfsExtent> extents;
    EXPECT_EQ(within.ReadFile(within.files[0], bytes, error), c.reads) << c.what;
    // FileExtents must agree with ReadFile on whether the chain is complete, and on failure it
    // must not leave a partial list behind.
    EXPECT_EQ(within.FileExtents(within.files[0], extents, error), c.reads) << c.what;
    if (c.reads) {
      EXPECT_TRUE(ToString(bytes) == content) << c.what;
    } else {
      EXPECT_EQ(error, "block chain shorter than the file: f.bin") << c.what;
      EXPECT_TRUE(extents.empty()) << c.what;
    }
  }
}

TEST_F(StfsPackageTest, ZeroLengthFileReadsEmpty) {
  StfsBuilder builder;
  builder.AddFile("empty", "");
  OpenOk(builder);
  // Filled beforehand, so an empty result can only come from the call itself.
  std::vector<uint8_t> bytes{9};
  std::string error;
  EXPECT_TRUE(package_.ReadFile(package_.files[0], bytes, error));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(StfsPackageTest, AllowsOneBlockMoreThanAllocated) {
  struct Case {
    size_t blocks;     // blocks the content needs
    uint32_t allocated;
    bool ok;
  };
  // A file may use its recorded allocation plus one block. Three blocks pass with 2 allocated,
  // since 2 + 1 = 3, and fail with 1, since 1 + 1 = 2. With 0 allocated, one block is still
  // allowed.
  for (const Case& c : std::vector<Case>{{1, 0, true}, {2, 1, true}, {3, 2, true}, {3, 1, false},
                                         {2, 0, false}}) {
    StfsBuilder builder;
    const std::string content = Pattern(c.blocks * 4096 - 3, 'q');
    const int dir = builder.AddDirectory("d");
    const int file = builder.AddFile("f", content, dir);
    // Changes only the recorded count. The chain and the data stay complete, so a refusal comes
    // from the limit alone.
    builder.Slot(file).blocksAllocated = c.allocated;
    OpenOk(builder);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_EQ(package_.ReadFile(FileNamed(Joined({"d", "f"})), bytes, error), c.ok)
        << c.blocks << " blocks, " << c.allocated << " allocated";
    if (!c.ok) {
      EXPECT_EQ(error, "block chain shorter than the file: " + Joined({"d", "f"}));
    }
    package_.Close();
  }
}

TEST_F(StfsPackageTest, BrokenBlockChainsFailWithThePath) {
  struct Case {
    const char* what;
    std::function<void(StfsBuilder&, int file)> damage;
    const char* error;
  };
  // Each case spoils the file's chain, size or data and leaves the table readable, so the package
  // must still open and the fault shows only in ReadFile. The file has three full blocks: 5, 6 and
  // 7. Raising its size by 4096 asks for a fourth that the chain does not have, and the cut at
  // 4095 bytes into block 7 takes away a single byte.
  const std::vector<Case> cases = {
      {"chain ends early",
       [](StfsBuilder& b, int f) { b.SetNext(b.Blocks(f)[1], testdata::kStfsEndOfChain); },
       "block chain shorter than the file: "},
      {"size larger than the chain",
       [](StfsBuilder& b, int f) { b.Slot(f).size += 4096; b.Slot(f).blocksAllocated += 1; },
       "block chain shorter than the file: "},
      {"data past the end of the package",
       [](StfsBuilder& b, int f) { b.truncateTo = testdata::StfsBlockOffset(b.Blocks(f)[2]) + 4095; },
       "block chain shorter than the file: "},
      {"link to a block far outside",
       [](StfsBuilder& b, int f) { b.SetNext(b.Blocks(f)[0], 0xFFFFFE); },
       "block chain shorter than the file: "},
      {"first block far outside",
       [](StfsBuilder& b, int f) { b.Slot(f).firstBlock = 0xABCDEF; },
       "block chain shorter than the file: "},
      {"endless cycle claiming 4 GiB",
       [](StfsBuilder& b, int f) {
         // The first block links to itself, so the chain has no end of its own. The claimed size
         // needs 1,048,576 blocks and the allocation of 0xFFFFFF is larger still, so the
         // allocation limit cannot be what makes this fail.
         b.SetNext(b.Blocks(f)[0], b.Blocks(f)[0]);
         b.Slot(f).size = 0xFFFFFFFF;
         b.Slot(f).blocksAllocated = 0xFFFFFF;
       },
       "block chain shorter than the file: "},
  };
  for (const Case& c : cases) {
    StfsBuilder builder;
    builder.tableBlocks = {0};  // before the file, so that cutting the file keeps the table
    const int dir = builder.AddDirectory("sub");
    const int file = builder.AddFileAt("broken.bin", Pattern(3 * 4096, 'b'), {5, 6, 7}, dir);
    c.damage(builder, file);
    OpenOk(builder);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(package_.ReadFile(package_.files[1], bytes, error)) << c.what;
    EXPECT_EQ(error, c.error + Joined({"sub", "broken.bin"})) << c.what;
    package_.Close();
  }
}

TEST_F(StfsPackageTest, CyclicChainWithinTheAllocationRepeatsItsBlock) {
  // A chain may come back on itself; the allocation still bounds how far it is followed.
  StfsBuilder builder;
  const int file = builder.AddFile("loop", Pattern(4096, 'c'));
  builder.SetNext(builder.Blocks(file)[0], builder.Blocks(file)[0]);
  // Three blocks are needed and two are allocated, which the one-block allowance just covers. The
  // result is the same block three times, whereas a file table that loops is not listed twice.
  builder.Slot(file).size = 3 * 4096;
  builder.Slot(file).blocksAllocated = 2;
  OpenOk(builder);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(package_.ReadFile(package_.files[0], bytes, error)) << error;
  const std::string block = Pattern(4096, 'c');
  EXPECT_TRUE(ToString(bytes) == block + block + block);
}

TEST_F(StfsPackageTest, CloseReleasesEverything) {
  StfsBuilder builder;
  builder.displayName = u"X";
  builder.AddFile("a", "x");
  OpenOk(builder);
  package_.Close();
  EXPECT_TRUE(package_.files.empty());
  // Byte 1 held the 'X' while the package was open, so zero here shows that the name was cleared.
  EXPECT_EQ(package_.displayName[1], 0);
}

// The package read from memory gives what the same package read from its file gives.
TEST_F(StfsPackageTest, APackageInMemoryReadsLikeItsFile) {
  StfsBuilder builder;
  builder.displayName = u"HD";
  const int dir = builder.AddDirectory("dir");
  const std::string content = Pattern(2 * 4096 + 3, 'm');
  builder.AddFileAt("file", content, {169, 170, 171}, dir);
  const std::string bytes = test::ReadBytes(Write(builder));
  const platform::MemorySource memory(test::AsBytes(bytes));
  std::string error;
  ASSERT_TRUE(package_.OpenFrom(memory, &error)) << error;
  // Not set in this test, so it is the builder's default title id.
  EXPECT_EQ(package_.titleId, 0x4B2E91D7u);
  EXPECT_EQ(package_.displayName[1], 'H');
  EXPECT_EQ(Paths(), (std::vector<std::string>{"dir", Joined({"dir", "file"})}));
  std::vector<uint8_t> read;
  ASSERT_TRUE(package_.ReadFile(package_.files[1], read, error)) << error;
  EXPECT_TRUE(ToString(read) == content);

  // Cut short in memory as in a file: the same verdict.
  const std::string cut = bytes.substr(0, 1023);
  const platform::MemorySource shortMemory(test::AsBytes(cut));
  StfsPackage cutPackage;
  EXPECT_FALSE(cutPackage.OpenFrom(shortMemory, &error));
  EXPECT_EQ(error, "file too small for an STFS header");
}

// A read that the system fails is reported as such, never as a damaged or foreign package.
TEST_F(StfsPackageTest, AReadTheSystemFailsIsNotAVerdictOnThePackage) {
  StfsBuilder builder;
  // Places the table in block 3, apart from the file's blocks 0 and 1, so that a fault in the data
  // cannot also hit the table.
  builder.tableBlocks = {3};
  const int file = builder.AddFileAt("f.bin", Pattern(5000, 'f'), {0, 1});
  const std::string bytes = test::ReadBytes(Write(builder));
  const uint64_t table = testdata::StfsBlockOffset(3);
  const uint64_t data = testdata::StfsBlockOffset(builder.Blocks(file)[1]);
  struct Case {
    const char* what;
    uint64_t failFrom;
    std::string openError;  // empty: opens
    std::string readError;  // empty: the file reads
  };
  // Each fault lies in a different stage of reading: 0x100 in the header, 0x420 in the name field
  // that starts at 0x411, then the table, then the data. The last one is at byte 4096 + 10 of the
  // file, inside the 904 bytes that its second block holds, so the package opens and only ReadFile
  // fails.
  for (const Case& c : {Case{"the header", 0x100, "cannot read file", ""},
                        Case{"the display name", 0x420, "cannot read file", ""},
                        Case{"the file table", table + 10, "cannot read file", ""},
                        Case{"the file's data", data + 10, "", "cannot read f.bin"}}) {
    SCOPED_TRACE(c.what);
    const test::FailingSource source(bytes, c.failFrom, c.failFrom + 1);
    StfsPackage package;
    std::string error;
    ASSERT_EQ(package.OpenFrom(source, &error), c.openError.empty());
    EXPECT_EQ(error, c.openError);
    if (!c.openError.empty()) continue;
    std::vector<uint8_t> read;
    EXPECT_FALSE(package.ReadFile(package.files[0], read, error));
    EXPECT_EQ(error, c.readError);
  }
}

// The generator's command line, which the demo uses to make its title update and texture pack.
TEST(StfsCommand, PackagesAFolderTree) {
  test::TempFolder folder;
  test::WriteText(folder.path() / "tree" / "default.xexp", "patch bytes");
  test::WriteText(folder.path() / "tree" / "media" / "b.bin", Pattern(5000, 'b'));
  test::WriteText(folder.path() / "tree" / "media" / "a.bin", "");
  const std::string package = (folder.path() / "tu.pkg").string();
  // The options come in both forms, "--name value" and "--name=value", and the numbers are
  // hexadecimal without a prefix. The magic is given as three letters, while the reader accepts
  // only "CON " with its blank, so the tool has to add the blank for the package to open.
  const test::ProgramResult result = test::RunProgram(
      {test::ToolPath("vnr-testdata"), "stfs", "--from", (folder.path() / "tree").string(), "--out",
       package, "--magic", "CON", "--title-id", "4b2e91d7", "--content-type=B0000",
       "--display-name", "Title Update \xC3\xA9"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  StfsPackage stfs;
  std::string error;
  ASSERT_TRUE(stfs.Open(platform::Utf8ToWide(package), &error)) << error;
  EXPECT_EQ(stfs.titleId, 0x4B2E91D7u);
  EXPECT_EQ(stfs.contentType, 0xB0000u);
  EXPECT_EQ(stfs.displayName[26], 0x00);
  EXPECT_EQ(stfs.displayName[27], 0xE9);  // the 14th unit, from UTF-8
  // Two files at depth two, one at the root and the directory itself make four entries. They are
  // expected by name and not by creation, as a.bin was written after b.bin. The directory comes
  // before its children.
  ASSERT_EQ(stfs.files.size(), 4u);
  EXPECT_EQ(stfs.files[0].path, "default.xexp");
  EXPECT_EQ(stfs.files[1].path, "media");
  EXPECT_TRUE(stfs.files[1].isDirectory);
  EXPECT_EQ(stfs.files[2].path, Joined({"media", "a.bin"}));
  EXPECT_EQ(stfs.files[3].path, Joined({"media", "b.bin"}));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(stfs.ReadFile(stfs.files[3], bytes, error)) << error;
  EXPECT_TRUE(ToString(bytes) == Pattern(5000, 'b'));

  const test::ProgramResult bad = test::RunProgram(
      {test::ToolPath("vnr-testdata"), "stfs", "--from", "x", "--out", package, "--magic", "XBOX"});
  EXPECT_NE(bad.exitCode, 0);
}

}  // namespace
}  // namespace core
