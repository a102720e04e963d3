// How fast the install moves bytes, against the system's own tools on the same disk in the same
// run:
//   1. every file of a generated 2 GiB disc image copied into a folder with Disc::CopyTo, against
//      cp -r of the same files from an extracted copy;
//   2. a 256 MiB package unpacked with ExtractPackage, against reading the package once with cat
//      (and, for scale, against cp of the package file).
// Each measurement is the median of several rounds, with the page cache flushed to disk (sync)
// before each. The data lives in a scratch folder that is removed at the end.
//
// usage: copy_bench [--folder <scratch parent>] [--rounds N] [--disc-mib N] [--package-mib N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "sources/copy_engine.h"
#include "sources/disc.h"
#include "sources/stfs_package.h"
#include "testdata/pattern.h"
#include "testdata/stfs_writer.h"
#include "testdata/xdvdfs_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

struct Options {
  fs::path parent = fs::temp_directory_path();
  int rounds = 3;
  uint64_t discMiB = 2048;
  uint64_t packageMiB = 256;
};

// Removed on every way out, so that gigabytes of bench data never stay behind.
fs::path g_scratch;

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "copy_bench: %s\n", message.c_str());
  std::error_code ignored;
  if (!g_scratch.empty()) fs::remove_all(g_scratch, ignored);
  std::exit(1);
}

// Runs a program to its end with its output dropped; false unless it exits with 0.
bool Run(const std::vector<std::string>& argv) {
  std::vector<std::wstring> wide;
  for (const std::string& arg : argv) wide.push_back(platform::Utf8ToWide(arg));
  platform::SpawnOptions options;
  options.quiet = true;
  platform::Process process;
  std::string error;
  int exitCode = -1;
  return platform::Spawn(wide, options, process, error) &&
         platform::WaitProcess(process, -1, exitCode) == platform::WaitResult::Exited &&
         exitCode == 0;
}

// Seconds taken by work, after the dirty pages of earlier rounds have reached the disk.
double Timed(const std::function<void()>& work) {
  Run({"/bin/sync"});
  const auto start = std::chrono::steady_clock::now();
  work();
  // Both sides leave their writes in the page cache; the flush counts for each alike.
  Run({"/bin/sync"});
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void WritePatternFile(const fs::path& path, uint64_t size, uint32_t seed) {
  std::ofstream out(path, std::ios::binary);
  std::vector<unsigned char> chunk(4 * kMiB);
  for (uint64_t done = 0; done < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
    testdata::FillPattern(seed, done, chunk.data(), n);
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(n));
    done += n;
  }
  if (!out) Die("cannot write " + path.string());
}

// A disc's mix: a few large archives, a few dozen medium files and many small ones, in folders.
void WriteDiscFolder(const fs::path& root, uint64_t totalMiB) {
  struct Kind {
    const char* folder;
    uint64_t share;  // parts of 8
    uint64_t fileMiB;
  };
  const Kind kinds[] = {{"archives", 4, 256}, {"media/movies", 3, 16}, {"media/sounds", 1, 1}};
  uint32_t seed = 1;
  for (const Kind& kind : kinds) {
    fs::create_directories(root / kind.folder);
    const uint64_t fileMiB = std::min<uint64_t>(kind.fileMiB, std::max<uint64_t>(1, totalMiB / 8));
    const uint64_t files = std::max<uint64_t>(1, totalMiB * kind.share / 8 / fileMiB);
    for (uint64_t i = 0; i < files; ++i) {
      // Sizes a little off the MiB, so the last chunk of a file is a short one.
      const uint64_t size = fileMiB * kMiB - (i % 3) * 4093;
      WritePatternFile(root / kind.folder / ("file" + std::to_string(i) + ".bin"), size, seed++);
    }
  }
}

uint64_t FolderBytes(const fs::path& root) {
  uint64_t bytes = 0;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) bytes += item.file_size();
  }
  return bytes;
}

void PrintRate(const char* what, uint64_t bytes, double seconds) {
  std::printf("  %-44s %8.3f s  %8.1f MiB/s\n", what, seconds,
              static_cast<double>(bytes) / kMiB / seconds);
}

void BenchDiscCopy(const fs::path& scratch, const Options& options) {
  const fs::path extracted = scratch / "extracted";
  const fs::path image = scratch / "disc.iso";
  const fs::path target = scratch / "target";
  WriteDiscFolder(extracted, options.discMiB);
  std::vector<testdata::ImageNode> tree;
  std::string error;
  if (!testdata::TreeFromFolder(extracted, tree, error) ||
      !testdata::WriteImage(image, tree, testdata::ImageOptions{}, error)) {
    Die(error);
  }

  core::Disc disc;
  if (!disc.Open(image.wstring(), error)) Die(error);
  uint64_t bytes = 0;
  for (const core::Entry& entry : disc.entries) bytes += entry.size;
  if (bytes != FolderBytes(extracted)) Die("the image does not hold the extracted files");

  const std::atomic<bool> notCancelled{false};
  const auto copyAll = [&] {
    uint64_t counter = 0;
    for (const core::Entry& entry : disc.entries) {
      const std::wstring destination = target.wstring() + platform::kSep + entry.path;
      core::EnsureDirectory(destination.substr(0, destination.find_last_of(platform::kSep)));
      if (!disc.CopyTo(entry, destination, counter, [] {}, notCancelled)) Die("copy failed");
    }
  };
  const auto cp = [&] {
    if (!Run({"/bin/cp", "-r", extracted.string(), target.string()})) Die("cp failed");
  };

  std::vector<double> ours, theirs;
  for (int round = 0; round < options.rounds; ++round) {
    fs::remove_all(target);
    ours.push_back(Timed(copyAll));
    fs::remove_all(target);
    theirs.push_back(Timed(cp));
  }
  fs::remove_all(target);

  const double a = Median(ours);
  const double b = Median(theirs);
  std::printf("Copy every file of a %llu MiB disc image (%zu files), median of %d rounds:\n",
              static_cast<unsigned long long>(bytes / kMiB), disc.entries.size(), options.rounds);
  PrintRate("Disc::CopyTo, image to folder", bytes, a);
  PrintRate("cp -r, extracted copy to folder", bytes, b);
  std::printf("  throughput ratio CopyTo / cp: %.2f\n\n", b / a);
}

void BenchPackageExtract(const fs::path& scratch, const Options& options) {
  const fs::path package = scratch / "content.pkg";
  const fs::path target = scratch / "unpacked";
  testdata::StfsBuilder builder;
  builder.contentType = 2;
  builder.displayName = u"Benchmark pack";
  // Texture archives of a few MiB each, some in folders, as an HD pack holds them.
  const uint64_t fileMiB = 4;
  const int folder = builder.AddDirectory("textures");
  for (uint64_t i = 0; i < options.packageMiB / fileMiB; ++i) {
    builder.AddPatternFile("pack" + std::to_string(i) + ".xpr", fileMiB * kMiB - i % 5 * 1000,
                           static_cast<uint32_t>(i + 1), i % 2 ? folder : testdata::kStfsRoot);
  }
  std::string error;
  if (!builder.Write(package.string(), error)) Die(error);

  core::StfsPackage stfs;
  if (!stfs.Open(package.wstring(), &error)) Die(error);
  uint64_t unpackedBytes = 0;
  for (const core::StfsFile& file : stfs.files) unpackedBytes += file.size;
  const uint64_t packageBytes = fs::file_size(package);

  const std::atomic<bool> notCancelled{false};
  const auto extract = [&] {
    core::WriteJournal journal;
    if (!journal.Start(scratch.wstring(), "install", false, error) ||
        !core::ExtractPackage(stfs, target.wstring(), journal, notCancelled, error))
      Die(error);
    if (!journal.Keep(error)) Die(error);
  };
  const auto cat = [&] {
    if (!Run({"/bin/cat", package.string()})) Die("cat failed");
  };
  const auto cp = [&] {
    if (!Run({"/bin/cp", package.string(), (scratch / "copy.pkg").string()})) Die("cp failed");
  };

  std::vector<double> ours, reads, copies;
  for (int round = 0; round < options.rounds; ++round) {
    fs::remove_all(target);
    ours.push_back(Timed(extract));
    reads.push_back(Timed(cat));
    fs::remove(scratch / "copy.pkg");
    copies.push_back(Timed(cp));
  }
  fs::remove_all(target);
  fs::remove(scratch / "copy.pkg");
  const size_t entries = stfs.files.size();
  stfs.Close();

  const double a = Median(ours);
  const double b = Median(reads);
  const double c = Median(copies);
  std::printf("Unpack a %llu MiB package (%zu entries), median of %d rounds:\n",
              static_cast<unsigned long long>(packageBytes / kMiB), entries,
              options.rounds);
  PrintRate("ExtractPackage (package bytes per second)", packageBytes, a);
  PrintRate("cat package > /dev/null", packageBytes, b);
  PrintRate("cp package (read and write, for scale)", packageBytes, c);
  std::printf("  throughput ratio ExtractPackage / cat: %.2f\n", b / a);
  std::printf("  throughput ratio ExtractPackage / cp:  %.2f\n", c / a);
  std::printf("  (%llu MiB of file data written)\n\n",
              static_cast<unsigned long long>(unpackedBytes / kMiB));
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--folder") options.parent = value;
    else if (key == "--rounds") options.rounds = std::max(1, std::atoi(value.c_str()));
    else if (key == "--disc-mib") options.discMiB = std::stoull(value);
    else if (key == "--package-mib") options.packageMiB = std::stoull(value);
    else Die("unknown option " + key);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const fs::path scratch =
      options.parent / ("vnr-copy-bench-" + std::to_string(std::random_device()() % 1000000));
  fs::create_directories(scratch);
  g_scratch = scratch;
  std::printf("scratch folder %s\n\n", scratch.string().c_str());
  BenchPackageExtract(scratch, options);
  BenchDiscCopy(scratch, options);
  fs::remove_all(scratch);
  return 0;
}
