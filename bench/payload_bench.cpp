// WritePayload of a 120 MiB payload: the time to unpack and write it, against `cp` of the same
// 120 MiB uncompressed, and the peak memory of the process that does it, against the payload's
// uncompressed size (aim: at most 2.5 times).
//
// The payload runs in a child process of this same program (--write), which maps the packed file
// read-only as the program's own linked payload is mapped, so that its peak resident memory is the
// writer's alone.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "bench_support.h"
#include "ops/program_install.h"
#include "platform/text.h"

namespace {

constexpr size_t kPayloadSize = size_t{120} << 20;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int WriteChild(const char* packedPath, const char* digestPath, const char* outPath) {
  const int fd = open(packedPath, O_RDONLY);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return 2;
  const size_t size = static_cast<size_t>(info.st_size);
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return 2;
  const std::string digest = ReadFile(digestPath);
  const bool ok = core::WritePayloadBuffer(
      {static_cast<const uint8_t*>(mapped), size},
      {reinterpret_cast<const uint8_t*>(digest.data()), digest.size()},
      platform::Utf8ToWide(outPath));
  return ok ? 0 : 1;
}

// Something like a program: code-like bytes that compress a little, tables that compress well.
void WriteInput(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  std::string block(1 << 20, '\0');
  uint64_t state = 0x2545F4914F6CDD1Dull;
  for (size_t written = 0; written < kPayloadSize; written += block.size()) {
    for (size_t i = 0; i < block.size(); ++i) {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      const bool table = (i / 4096) % 3 == 0;
      block[i] = table ? static_cast<char>("abcdefgh"[(i / 64) % 8]) : static_cast<char>(state & 0x3F);
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--write") == 0) return WriteChild(argv[2], argv[3], argv[4]);

  bench::Scratch scratch("payload");
  const auto input = scratch.path() / "game.bin";
  const auto packed = scratch.path() / "game.lzms";
  const auto digest = scratch.path() / "game.sha256";
  WriteInput(input);
  const std::string packer = (bench::SelfPath().substr(0, bench::SelfPath().rfind('/')) +
                              "/../tools/vnr-pack-payload");
  std::cout << "packing 120 MiB (not timed)...\n";
  const auto pack = bench::Run({packer, input.string(), packed.string(), "--digest-out", digest.string()});
  if (pack.exitCode != 0) {
    std::cerr << "packing failed\n";
    return 1;
  }
  const auto out = scratch.path() / "vantrel.exe";
  bench::ChildRun best;
  best.seconds = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto run = bench::Run({bench::SelfPath(), "--write", packed.string(), digest.string(), out.string()});
    if (run.exitCode != 0 || ReadFile(out) != ReadFile(input)) {
      std::cerr << "WritePayload failed or wrote other bytes\n";
      return 1;
    }
    if (run.seconds < best.seconds) best.seconds = run.seconds;
    best.peakKib = std::max(best.peakKib, run.peakKib);
  }
  double cpSeconds = 1e30;
  for (int i = 0; i < 3; ++i)
    cpSeconds = std::min(cpSeconds, bench::Run({"cp", input.string(), (scratch.path() / "copy.bin").string()}).seconds);

  const double mib = static_cast<double>(kPayloadSize) / (1 << 20);
  const double peakMib = static_cast<double>(best.peakKib) / 1024;
  std::cout << "WritePayload, 120 MiB unpacked from " << static_cast<double>(std::filesystem::file_size(packed)) / (1 << 20)
            << " MiB packed (best of 3)\n"
            << "  WritePayload: " << best.seconds << " s; cp of the unpacked file: " << cpSeconds
            << " s; ratio " << best.seconds / cpSeconds << "\n"
            << "  peak memory: " << peakMib << " MiB = " << peakMib / mib
            << " x the unpacked size (aim <= 2.5)\n";
  return 0;
}
