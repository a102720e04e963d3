// Sha256File on a 1 GiB file against `openssl dgst -sha256` on the same file, both with the file
// in the page cache. Prints both throughputs and their ratio (ours / openssl; aim: at least 0.95).
#include <fcntl.h>

#include <fstream>
#include <iostream>
#include <string>

#include "bench_support.h"
#include "ops/image_digest.h"

int main() {
  bench::Scratch scratch("sha256");
  const auto file = scratch.path() / "image.bin";
  constexpr size_t kSize = size_t{1} << 30;
  {
    std::ofstream out(file, std::ios::binary);
    std::string block(1 << 20, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t written = 0; written < kSize; written += block.size()) {
      for (auto& c : block) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        c = static_cast<char>(state);
      }
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  std::string ours;
  const auto hashOurs = [&] { ours = core::Sha256File(file.wstring()); };
  const auto hashOpenssl = [&] {
    if (bench::Run({"openssl", "dgst", "-sha256", file.string()}).exitCode != 0)
      std::cerr << "openssl dgst failed\n";
  };
  hashOurs();  // brings the file into the page cache
  const double opensslSeconds = bench::BestSeconds(3, hashOpenssl);
  const double oursSeconds = bench::BestSeconds(3, hashOurs);
  const double mib = static_cast<double>(kSize) / (1 << 20);
  std::cout << "Sha256File, 1 GiB (best of 3, file cached)\n"
            << "  Sha256File:          " << oursSeconds << " s, " << mib / oursSeconds << " MiB/s\n"
            << "  openssl dgst -sha256: " << opensslSeconds << " s, " << mib / opensslSeconds
            << " MiB/s\n"
            << "  ratio (ours/openssl throughput): " << opensslSeconds / oursSeconds
            << " (aim >= 0.95)\n"
            << "  digest " << ours << "\n";
  return 0;
}
