// Payloads: the LZMS buffer format read back from the packer's output, every kind of damage
// refused without leaving a file, and the linked payloads unpacked into working programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ops/program_install.h"
#include "platform/compression.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace core {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds text from a linear congruential generator with a fixed seed, so each run gets the same
// bytes. The 32-bit state wraps by design: the first step gives 3554416254, whose remainder by 977
// is 370 and by 7 is 4, so the text begins with "block 370 ". The repeated word gives the packer
// something to compress, and the numbers keep the text from being one plain pattern.
std::string SampleText(size_t size) {
  std::string text;
  uint32_t state = 12345;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += "block " + std::to_string(state % 977) + (state % 7 == 0 ? "\n" : " ");
  }
  // The loop stops only after a whole word has been added, so the text can run past size and is
  // cut back to it exactly.
  text.resize(size);
  return text;
}

// Holds the two files the packer writes: the compressed buffer and the digest of the unpacked
// input, which WritePayloadBuffer takes as a pair.
struct Packed {
  Bytes buffer;
  Bytes digest;
};

Bytes ReadBytes(const std::filesystem::path& path) {
  // A file that is missing or cannot be read becomes an empty vector, so a failed packer run shows
  // up in the checks of the caller.
  const std::string bytes = test::ReadText(path).value_or("");
  return Bytes(bytes.begin(), bytes.end());
}

// The packer's output for input, with the given block size.
Packed Pack(const test::TempFolder& folder, const std::string& input, size_t blockSize) {
  test::WriteText(folder.path() / "input", input);
  const auto packed = folder.path() / "input.lzms";
  const auto digest = folder.path() / "input.sha256";
  const auto result = test::RunProgram({test::ToolPath("vnr-pack-payload"),
                                        (folder.path() / "input").string(), packed.string(),
                                        "--block-size", std::to_string(blockSize), "--digest-out",
                                        digest.string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return {ReadBytes(packed), ReadBytes(digest)};
}

// Stores the lowest width bytes of value, least significant first: 50001 is 0xC351, so it becomes
// 51 C3 followed by zeros. There is no bounds check, so at + width must lie within bytes.
void PutLe(Bytes& bytes, size_t at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Recomputes the header's checksum byte, so that a damaged field is caught by its own check.
void FixChecksum(Bytes& bytes) {
  // The header is 24 bytes long with its checksum at offset 6. The CRC-32 runs over bytes 0 to 5
  // and then 7 to 23, skipping the checksum itself, and only its low 8 bits are stored. The buffer
  // must therefore hold at least 24 bytes.
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, bytes.data(), 6);
  crc = crc32(crc, bytes.data() + 7, 17);
  bytes[6] = static_cast<uint8_t>(crc & 0xFF);
}

// For 100000 bytes of input the four block sizes give 1, 25, 2 and 1 blocks. With 4096, 24 full
// blocks cover 98304 bytes and the last one holds 1696; with 99996, the second block holds the
// remaining 4.
TEST(PayloadBuffer, RoundTripsSingleAndManyBlocks) {
  test::TempFolder folder;
  const std::string input = SampleText(100000);
  // One block, many, a last block of the 4 bytes LZMS needs at least, and a full last block.
  for (const size_t blockSize : {size_t{1} << 20, size_t{4096}, size_t{99996}, size_t{100000}}) {
    SCOPED_TRACE(blockSize);
    const Packed packed = Pack(folder, input, blockSize);
    ASSERT_EQ(platform::LzmsBufferSize(packed.buffer), input.size());
    ASSERT_TRUE(WritePayloadBuffer(packed.buffer, packed.digest, folder / "out.exe"));
    EXPECT_EQ(test::ReadText(folder.path() / "out.exe"), input);
    struct stat info;
    ASSERT_EQ(stat((folder.path() / "out.exe").c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: an unpacked program must be
    // executable.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
  }
}

// One way to spoil a good buffer. The cases that change a header field call FixChecksum
// afterwards, unless the stale checksum is itself what should be noticed; those that cut the
// buffer or change what follows the header do not need it.
struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;
};

// The offsets used in the table are: 0 magic, 4 header size, 6 checksum, 7 algorithm, 8 total
// size, 16 block size, and 24 the length of the first block. Totals of 49999 and 50001 still call
// for four blocks of 16384, so counting blocks cannot expose them.
TEST(PayloadBuffer, EveryDamageIsRefusedAndLeavesNoFile) {
  test::TempFolder folder;
  const std::string input = SampleText(50000);
  const Packed good = Pack(folder, input, 16384);  // four blocks, the last one short
  const Damage damages[] = {
      {"magic", [](Bytes& b) { b[0] ^= 0xFF; FixChecksum(b); }},
      {"header size", [](Bytes& b) { b[4] = 0x20; FixChecksum(b); }},
      {"checksum", [](Bytes& b) { b[6] ^= 0x01; }},
      {"field without checksum", [](Bytes& b) { b[8] ^= 0x01; }},
      {"algorithm XPRESS", [](Bytes& b) { b[7] = 3; FixChecksum(b); }},
      {"total size one more", [](Bytes& b) { PutLe(b, 8, 50001, 8); FixChecksum(b); }},
      {"total size one less", [](Bytes& b) { PutLe(b, 8, 49999, 8); FixChecksum(b); }},
      {"total size zero", [](Bytes& b) { PutLe(b, 8, 0, 8); FixChecksum(b); }},
      {"total size huge", [](Bytes& b) { PutLe(b, 8, uint64_t{1} << 60, 8); FixChecksum(b); }},
      {"block size doubled", [](Bytes& b) { PutLe(b, 16, 32768, 8); FixChecksum(b); }},
      {"block size zero", [](Bytes& b) { PutLe(b, 16, 0, 8); FixChecksum(b); }},
      {"block size over 1 GiB", [](Bytes& b) { PutLe(b, 16, (uint64_t{1} << 30) + 1, 8); FixChecksum(b); }},
      {"header only", [](Bytes& b) { b.resize(24); }},
      {"cut in the header", [](Bytes& b) { b.resize(20); }},
      {"cut in a block prefix", [](Bytes& b) { b.resize(26); }},
      {"last byte missing", [](Bytes& b) { b.pop_back(); }},
      {"byte after the last block", [](Bytes& b) { b.push_back(0); }},
      {"block length zero", [](Bytes& b) { PutLe(b, 24, 0, 4); }},
      {"block length past the end", [](Bytes& b) { PutLe(b, 24, 0xFFFFFFF0u, 4); }},
      {"empty buffer", [](Bytes& b) { b.clear(); }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    // A fresh copy for each case, so that the damages do not add up.
    Bytes bad = good.buffer;
    damage.apply(bad);
    EXPECT_FALSE(WritePayloadBuffer(bad, good.digest, folder / "out.exe"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.exe"));
  }
  // Unpacked whole but not what was packed: the recorded digest refuses it.
  Bytes otherDigest = good.digest;
  // Index 31 is the last byte of the 32-byte SHA-256 digest, so a comparison that stops early
  // would miss the change.
  otherDigest[31] ^= 1;
  EXPECT_FALSE(WritePayloadBuffer(good.buffer, otherDigest, folder / "out.exe"));
  // An empty digest must be refused, not taken to mean that there is nothing to compare.
  EXPECT_FALSE(WritePayloadBuffer(good.buffer, {}, folder / "out.exe"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.exe"));
  // The untouched pair succeeds in the same folder, which shows that the refusals came from the
  // damage. It has to come last, since the checks above rely on out.exe not existing.
  EXPECT_TRUE(WritePayloadBuffer(good.buffer, good.digest, folder / "out.exe"));
}

// The buffer holds four blocks, 3 x 16384 + 848 bytes. The altered headers call for 5, 7, 1 and
// 2^46 blocks in turn, and LzmsBufferSize must answer 0 for each.
TEST(PayloadBuffer, HeaderSizesMustMatchTheBlocks) {
  test::TempFolder folder;
  const Packed good = Pack(folder, SampleText(50000), 16384);
  ASSERT_EQ(platform::LzmsBufferSize(good.buffer), 50000u);
  // A header whose sizes call for another number of blocks than the buffer holds is unsound
  // before anything is unpacked (and before memory is taken for it).
  for (const auto& [total, block] : {std::pair<uint64_t, uint64_t>{50000 + 16384, 16384},
                                     {50000, 8192},
                                     {50000, 65536},
                                     {uint64_t{1} << 60, 16384}}) {
    Bytes bad = good.buffer;
    PutLe(bad, 8, total, 8);
    PutLe(bad, 16, block, 8);
    // With the checksum made to fit again, the sizes are the only thing left to object to.
    FixChecksum(bad);
    EXPECT_EQ(platform::LzmsBufferSize(bad), 0u) << total << " " << block;
  }
}

// Offset 28 is where the compressed data starts, after the 24-byte header and the 4-byte length of
// the first block. Header and lengths stay valid, so the damage shows only during unpacking, and
// the existing file must still be whole after that.
TEST(PayloadBuffer, DamagedBlockLeavesTheOldFile) {
  test::TempFolder folder;
  const std::string input = SampleText(50000);
  const Packed packed = Pack(folder, input, 16384);
  Bytes bad = packed.buffer;
  // The first four bytes of the first block's LZMS data.
  bad[28] ^= 0xFF;
  bad[29] ^= 0xFF;
  bad[30] ^= 0xFF;
  bad[31] ^= 0xFF;
  test::WriteText(folder.path() / "out.exe", "old");
  EXPECT_FALSE(WritePayloadBuffer(bad, packed.digest, folder / "out.exe"));
  EXPECT_EQ(test::ReadText(folder.path() / "out.exe"), "old");
}

// Covers two targets that cannot become a file: one whose parent folder does not exist, and one
// whose name is already a folder.
TEST(PayloadBuffer, UnwritableTargetFails) {
  test::TempFolder folder;
  const Packed packed = Pack(folder, SampleText(1000), 1 << 20);
  EXPECT_FALSE(WritePayloadBuffer(packed.buffer, packed.digest, folder / "missing/out.exe"));
  std::filesystem::create_directory(folder.path() / "dir.exe");
  EXPECT_FALSE(WritePayloadBuffer(packed.buffer, packed.digest, folder / "dir.exe"));
}

TEST(LinkedPayloads, ImageToolUnpacksIntoARunningProgram) {
  test::TempFolder folder;
  ASSERT_TRUE(WritePayload(platform::kResourceImageTool, folder / "vnr_xex_dump.exe"));
  const auto result = test::RunProgram({(folder.path() / "vnr_xex_dump.exe").string()});
  EXPECT_EQ(result.exitCode, 1);  // bad usage: it runs and reads its command line
  EXPECT_NE(result.err.find("usage"), std::string::npos);
}

TEST(LinkedPayloads, GameUnpacksAndWritesItsLog) {
  test::TempFolder folder;
  ASSERT_TRUE(WritePayload(platform::kResourceGamePayload, folder / "vantrel.exe"));
  // The folder holds nothing but the program, which is why the log must report the image as
  // missing. The display variables are unset so that the game finds no screen to open, and the
  // folder is also its working folder, where it writes the log.
  const auto result = test::RunProgram({(folder.path() / "vantrel.exe").string()},
                                       {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                                        {"HOME", folder.path().string()}, {"XDG_DATA_HOME", std::nullopt}},
                                       folder.path().string());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string log = test::ReadText(folder.path() / "vantrel.log").value_or("");
  EXPECT_NE(log.find("game image: missing"), std::string::npos) << log;
}

// The icon lookup at the end shows that linked resources can be found, so the refusal above it is
// due to the id.
TEST(LinkedPayloads, MissingResourceWritesNothing) {
  test::TempFolder folder;
  EXPECT_FALSE(WritePayload(103, folder / "x.exe"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.exe"));
  EXPECT_FALSE(platform::LinkedResource(platform::kResourceIcon).empty());
}

TEST(LinkedPayloads, RunningGameIsLeftAsItIs) {
  test::TempFolder folder;
  const std::wstring game = folder / "vantrel.exe";
  ASSERT_TRUE(WritePayload(platform::kResourceGamePayload, game));
  const auto before = test::ReadText(folder.path() / "vantrel.exe");
  // An older game is running: its file must survive a failed replacement untouched.
  test::ScopedEnv stay({{"VNR_GAME_STAY_SECONDS", "3"}});
  platform::Process process;
  std::string error;
  platform::SpawnOptions options;
  options.workDir = folder.wide();
  ASSERT_TRUE(platform::Spawn({game}, options, process, error)) << error;
  // Gives the child time to start running the file, while leaving most of its 3 seconds for the
  // attempt below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(WritePayload(platform::kResourceGamePayload, game));
  EXPECT_EQ(test::ReadText(folder.path() / "vantrel.exe"), before);
  int code = -1;
  // The game is left to end by itself before the folder it runs from is removed.
  EXPECT_EQ(platform::WaitProcess(process, 10000, code), platform::WaitResult::Exited);
}

}  // namespace
}  // namespace core
