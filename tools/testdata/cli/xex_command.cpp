// vnr-testdata xex: a stand-in game executable ("default.xex") and, when asked, a title-update
// patch for it ("default.xexp"), in the formats of tools/image_tool/FORMATS.md. Without --seed
// both are the demo data, whose image has the digest the build expects by default.
#include <cstdlib>
#include <fstream>

#include "../game_executable.h"
#include "commands.h"

namespace testdata::cli {
namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int RunXex(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  std::string out, patchOut, seed, codeSize = "65536", headerSize = "512";
  if (!TakeOption(args, "--out", out)) return Fail("xex needs --out");
  TakeOption(args, "--patch-out", patchOut);
  const bool seeded = TakeOption(args, "--seed", seed);
  TakeOption(args, "--code-size", codeSize);
  TakeOption(args, "--header-size", headerSize);
  if (!args.empty()) return Fail("xex: unexpected " + args.front());

  std::string xex, patch;
  if (seeded) {
    const auto seedValue = static_cast<uint32_t>(std::strtoul(seed.c_str(), nullptr, 0));
    const size_t code = std::strtoull(codeSize.c_str(), nullptr, 0);
    xex = MakeSeededExecutable(seedValue, std::strtoull(headerSize.c_str(), nullptr, 0), code);
    patch = MakePatch(xex, SeededPatchRecords(seedValue, code));
  } else {
    xex = DemoExecutable();
    patch = DemoPatch();
  }
  if (!WriteFile(out, xex)) return Fail("cannot write " + out);
  if (!patchOut.empty() && !WriteFile(patchOut, patch)) return Fail("cannot write " + patchOut);
  return 0;
}

}  // namespace testdata::cli
