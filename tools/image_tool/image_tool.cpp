// vnr-image-tool: the stand-in for the game's image tool. Builds the patched game image and the
// executable header from a "default.xex" and a "default.xexp"; FORMATS.md beside this file
// describes both inputs, the command line and the exit codes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image_tool/image_tool.h"
#include "platform/sha256.h"

namespace {

namespace fs = std::filesystem;

// kUnreadable covers a file that cannot be read, one whose structure is wrong and a failed hash.
// kPatchMismatch means both files parsed, but the patch names another executable or a record falls
// outside the code.
enum ExitCode : int { kOk = 0, kBadUsage = 1, kUnreadable = 2, kPatchMismatch = 3, kWriteFailed = 4 };

using Bytes = std::vector<uint8_t>;

// default.xex
constexpr char kXexMagic[4] = {'V', 'X', 'E', 'X'};
constexpr size_t kXexHeaderSizeAt = 4;
constexpr size_t kXexCodeSizeAt = 8;
constexpr size_t kXexFixedSize = 16;
// default.xexp
constexpr char kPatchMagic[4] = {'V', 'X', 'E', 'P'};
constexpr size_t kPatchCountAt = 4;
constexpr size_t kPatchDigestAt = 8;
constexpr size_t kDigestSize = 32;
// The digest starts at 8 and takes 32 bytes, so the first record starts at 40.
constexpr size_t kPatchFixedSize = 40;
// one patch record
constexpr size_t kRecordOffsetAt = 0;
constexpr size_t kRecordLengthAt = 8;
constexpr size_t kRecordFixedSize = 12;

// Reads a little-endian number: the bytes 10 02 00 00 give 0x210, or 528. There is no bounds
// check, so callers compare sizes first, and width must not exceed 8.
uint64_t Le(const Bytes& bytes, size_t at, size_t width) {
  uint64_t value = 0;
  // Each byte is widened before the shift, since shifting a plain int by 32 or more is undefined.
  for (size_t i = 0; i < width; ++i) value |= uint64_t{bytes[at + i]} << (8 * i);
  return value;
}

bool ReadFile(const fs::path& path, Bytes& data) {
  // One read of the whole file: going through it character by character cost more than the rest
  // of the tool's work together.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // The stream was opened at its end, so the position is the file's size.
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  data.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data.data()), size);
  return in.gcount() == size;
}

bool WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes what is still buffered, so a late write error shows in the result. A failed
  // open also ends here as false.
  out.close();
  return static_cast<bool>(out);
}

bool Sha256(const Bytes& data, uint8_t digest[kDigestSize]) {
  platform::Sha256 hash;
  if (!hash.Ok()) return false;
  hash.Update(data.data(), data.size());
  const auto result = hash.Finish();
  std::memcpy(digest, result.data(), kDigestSize);
  return true;
}

struct Executable {
  size_t headerAt = 0;
  size_t headerSize = 0;
  size_t codeAt = 0;
  size_t codeSize = 0;
};

bool ParseExecutable(const Bytes& xex, Executable& out) {
  if (xex.size() < kXexFixedSize || std::memcmp(xex.data(), kXexMagic, 4) != 0) return false;
  const uint64_t headerSize = Le(xex, kXexHeaderSizeAt, 4);
  const uint64_t codeSize = Le(xex, kXexCodeSizeAt, 8);
  const uint64_t rest = xex.size() - kXexFixedSize;
  // The first test keeps the subtraction from wrapping, and no sum of the two sizes is formed that
  // could overflow. A 100-byte file has a rest of 84, so a header of 20 needs exactly 64 bytes of
  // code, starting at 36.
  if (headerSize > rest || codeSize != rest - headerSize) return false;
  out = {kXexFixedSize, headerSize, kXexFixedSize + headerSize, codeSize};
  return true;
}

// offset counts from the start of the code image, while dataAt is a position in the patch file.
struct Record {
  uint64_t offset = 0;
  size_t dataAt = 0;
  size_t length = 0;
};

// The patch's structure alone; whether it fits the executable is checked apart.
bool ParsePatch(const Bytes& patch, std::vector<Record>& records) {
  if (patch.size() < kPatchFixedSize || std::memcmp(patch.data(), kPatchMagic, 4) != 0) return false;
  const uint64_t count = Le(patch, kPatchCountAt, 4);
  size_t at = kPatchFixedSize;
  for (uint64_t i = 0; i < count; ++i) {
    // at never passes the end of the patch, so this cannot wrap. A count larger than the file
    // holds fails here.
    if (patch.size() - at < kRecordFixedSize) return false;
    const uint64_t offset = Le(patch, at + kRecordOffsetAt, 8);
    const uint64_t length = Le(patch, at + kRecordLengthAt, 4);
    at += kRecordFixedSize;
    if (length > patch.size() - at) return false;
    records.push_back({offset, at, static_cast<size_t>(length)});
    at += length;
  }
  // Bytes left after the last record make the patch invalid. A count of zero with nothing after it
  // is valid and leaves the code unchanged.
  return at == patch.size();
}

int Run(const fs::path& xexPath, const fs::path& patchPath, const fs::path& imgPath,
        const fs::path& headerPath) {
  Bytes xex, patch;
  Executable executable;
  std::vector<Record> records;
  if (!ReadFile(xexPath, xex) || !ParseExecutable(xex, executable)) return kUnreadable;
  if (!ReadFile(patchPath, patch) || !ParsePatch(patch, records)) return kUnreadable;

  uint8_t digest[kDigestSize];
  if (!Sha256(xex, digest)) return kUnreadable;
  // The digest covers the whole executable as read, header included, so it is compared before any
  // record is applied.
  if (std::memcmp(digest, patch.data() + kPatchDigestAt, kDigestSize) != 0) return kPatchMismatch;

  Bytes image(xex.begin() + static_cast<std::ptrdiff_t>(executable.codeAt), xex.end());
  for (const Record& record : records) {
    // Records overwrite bytes but never lengthen the image: with 64 bytes, offset 60 takes a
    // length of 4 but not 5. They apply in file order, so a later one wins where two overlap.
    if (record.offset > image.size() || record.length > image.size() - record.offset)
      return kPatchMismatch;
    std::memcpy(image.data() + record.offset, patch.data() + record.dataAt, record.length);
  }

  // Nothing is written until every check has passed. If either write fails, both outputs are
  // removed, so a lone image or header is not left as a result.
  if (!WriteFile(imgPath, image.data(), image.size()) ||
      !WriteFile(headerPath, xex.data() + executable.headerAt, executable.headerSize)) {
    std::error_code ignored;
    fs::remove(imgPath, ignored);
    fs::remove(headerPath, ignored);
    return kWriteFailed;
  }
  return kOk;
}

// A switch is compared in the system's own path text, so that it matches however the system
// handed the arguments over.
bool IsSwitch(const fs::path& argument, const char* name) {
  return argument.native() == fs::path(name).native();
}

}  // namespace

int RunImageTool(const std::vector<fs::path>& args) {
  // The count includes the program's name and is tested first, so the indexing stays in range. The
  // switches must come in this order.
  if (args.size() != 8 || !IsSwitch(args[2], "--patch") || !IsSwitch(args[4], "--out-img") ||
      !IsSwitch(args[6], "--out-header")) {
    std::fprintf(stderr,
                 "usage: vnr_xex_dump.exe XEX --patch XEXP --out-img IMG --out-header HDR\n");
    return kBadUsage;
  }
  return Run(args[1], args[3], args[5], args[7]);
}
