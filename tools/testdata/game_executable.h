// Test data for the game image build: stand-in "default.xex" executables and "default.xexp"
// title-update patches, in the formats of tools/image_tool/FORMATS.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testdata {

// One replacement of the patch: bytes written over the code block at offset.
struct PatchRecord {
  uint64_t offset = 0;
  std::string bytes;
};

// An executable whose header and code blocks are the given bytes.
std::string MakeExecutable(const std::string& header, const std::string& code);
// Header and code filled with a pattern that depends only on seed (same seed, same file).
std::string MakeSeededExecutable(uint32_t seed, size_t headerSize, size_t codeSize);
// A patch for the executable whose whole file is xex.
std::string MakePatch(const std::string& xex, const std::vector<PatchRecord>& records);
// The same records in a patch that names another executable's digest.
std::string MakePatchForDigest(const std::string& digest, const std::vector<PatchRecord>& records);
// A few records spread over a code block of codeSize bytes, chosen by seed.
std::vector<PatchRecord> SeededPatchRecords(uint32_t seed, size_t codeSize);

// The demo data's executable and patch: the image the tool builds from them is the one whose
// digest the build expects by default.
std::string DemoExecutable();
std::string DemoPatch();

// The raw 32-byte SHA-256 of data.
std::string Sha256Raw(const std::string& data);

}  // namespace testdata
