// The file hasher and the build's expected digest.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "ops/image_digest.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "testdata/game_executable.h"

namespace core {
namespace {

// Gives two lowercase digits per byte, the form Sha256File returns: byte 0x0a becomes "0a". The
// loop variable is unsigned because a negative char would be widened to "ffffff9a" and cut to "ff"
// by the three-byte buffer.
std::string Hex(const std::string& raw) {
  std::string hex;
  char pair[3];
  for (const unsigned char c : raw) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

TEST(Sha256File, DigestsAcrossBlockBoundaries) {
  test::TempFolder folder;
  struct Case {
    const char* name;
    std::string content;
  };
  // The block size these cases are built around: empty, below it, exactly on it, one byte over,
  // and several blocks with a remainder.
  const size_t mib = size_t{1} << 20;
  const Case cases[] = {
      {"empty", ""},
      {"abc", "abc"},
      {"one block exactly", std::string(mib, 'a')},
      {"one byte past a block", std::string(mib + 1, 'b')},
      {"three blocks and a bit", testdata::MakeSeededExecutable(7, 100, 3 * mib + 12345)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteText(folder.path() / "f", c.content);
    EXPECT_EQ(Sha256File(folder / "f"), Hex(testdata::Sha256Raw(c.content)));
  }
  // "f" still holds the last and largest case here; a null cancel flag must act like none given.
  EXPECT_EQ(Sha256File(folder / "f"), Sha256File(folder / "f", nullptr));
  test::WriteText(folder.path() / "e", "");
  // The published SHA-256 of empty input, written out so that this check does not depend on the
  // test data's own hash function.
  EXPECT_EQ(Sha256File(folder / "e"),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Empty text means failure and cannot be confused with an empty file, whose digest has 64 digits.
TEST(Sha256File, MissingFileOrFolderGivesEmptyText) {
  test::TempFolder folder;
  EXPECT_EQ(Sha256File(folder / "missing"), "");
  EXPECT_EQ(Sha256File(folder.wide()), "");
}

TEST(HashFile, TellsAFileThatCannotBeReadFromOneThatCannotBeOpened) {
  test::TempFolder folder;
  // The memory of this process as a file: it opens, but its first page is never mapped, so the
  // first read fails with an I/O error as a failing disk's would.
  std::filesystem::create_symlink("/proc/self/mem", folder.path() / "failing");
  test::WriteText(folder.path() / "fine", "abc");
  struct Case {
    const char* name;
    HashOutcome outcome;
    std::string digest;
  };
  const Case cases[] = {
      {"failing", HashOutcome::ReadFailed, ""},
      {"missing", HashOutcome::CannotOpen, ""},
      {"fine", HashOutcome::Hashed, Hex(testdata::Sha256Raw("abc"))},
  };
  for (const auto& c : cases) {
    // A leftover value shows that HashFile clears the digest when it fails, not just that it
    // leaves it unset.
    std::string digest = "stale";
    EXPECT_EQ(HashFile(folder / c.name, digest), c.outcome) << c.name;
    EXPECT_EQ(digest, c.digest) << c.name;
    // Sha256File reports both failures as the same empty text; only HashFile's outcome separates
    // them.
    EXPECT_EQ(Sha256File(folder / c.name), c.digest) << c.name;
  }
}

// A cancelled run returns a well-formed digest rather than empty text, so a caller cannot
// recognise the cancel from the result alone.
TEST(Sha256File, SetCancelFlagStopsBeforeTheNextBlock) {
  test::TempFolder folder;
  test::WriteText(folder.path() / "f", std::string(3 << 20, 'c'));
  std::atomic<bool> cancel{true};
  // Stopped before the first block: the digest of nothing, which no image ever has.
  EXPECT_EQ(Sha256File(folder / "f", &cancel), Hex(testdata::Sha256Raw("")));
  // The same flag, once cleared, lets all 3 MiB through, so a non-null pointer by itself does not
  // stop the hashing.
  cancel = false;
  EXPECT_EQ(Sha256File(folder / "f", &cancel), Hex(testdata::Sha256Raw(std::string(3 << 20, 'c'))));
}

// Ties the compiled-in digest to the demo data and the image tool: a change to either that alters
// the image fails here, and the tests that expect a matching build would fail with it.
TEST(ExpectedImageDigest, IsTheImageBuiltFromTheDemoData) {
  test::TempFolder folder;
  const auto xex = folder.path() / "default.xex";
  const auto patch = folder.path() / "default.xexp";
  // The demo pair as the demo writes it, through the generator's command line.
  const auto generated = test::RunProgram(
      {test::ToolPath("vnr-testdata"), "xex", "--out", xex.string(), "--patch-out", patch.string()});
  ASSERT_EQ(generated.exitCode, 0) << generated.err;
  // The generator program and the in-process function must give the same bytes, since other tests
  // use the function while the digest is checked against the program's files.
  EXPECT_EQ(test::ReadText(xex), testdata::DemoExecutable());
  const auto built = test::RunProgram(
      {test::ToolPath("vnr-image-tool"), xex.string(), "--patch", patch.string(), "--out-img",
       (folder.path() / "default.img").string(), "--out-header",
       (folder.path() / "default.xexhdr").string()});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_EQ(Sha256File(folder / "default.img"), ExpectedImageDigest)
      << "set VNR_EXPECTED_IMAGE_DIGEST's default to the digest of the demo image";
  // SHA-256 is 32 bytes, so 64 hex digits. The exact-match test for the game image also changes
  // the digit at index 63 and relies on this length.
  EXPECT_EQ(std::string(ExpectedImageDigest).size(), 64u);
}

}  // namespace
}  // namespace core
