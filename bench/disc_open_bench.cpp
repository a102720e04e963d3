// Opening a disc image with 100,000 files in 2,000 folders: the time of Disc::Open against
// reading the same image file once, and the memory the opened Disc holds at its peak.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/text.h"
#include "sources/disc.h"
#include "testdata/xdvdfs_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTopFolders = 40;
constexpr int kSubfoldersEach = 49;  // 40 + 40 * 49 = 2,000 folders
constexpr int kFilesPerFolder = 50;  // 2,000 * 50 = 100,000 files

// Pads to at least four digits: Numbered("area", 7) gives "area_0007", while a larger number keeps
// all its digits.
std::string Numbered(const char* stem, int number) {
  char text[64];
  std::snprintf(text, sizeof text, "%s_%04d", stem, number);
  return text;
}

// The names are unique across the whole image, because i stays below 100: folder 3 gives mesh_0300
// to mesh_0349 and folder 4 starts at mesh_0400.
std::vector<testdata::ImageNode> FilesOf(int folder) {
  std::vector<testdata::ImageNode> files;
  for (int i = 0; i < kFilesPerFolder; ++i) {
    // Entries only: the listing never touches file data, so none is written.
    testdata::ImageNode file = testdata::TextFile(Numbered("mesh", folder * 100 + i) + ".xpr", "");
    // The declared sizes run from 4096 to 51,969 bytes (4096 + 977 * 49), although the content is
    // empty.
    file.declaredSize = static_cast<uint32_t>(4096 + 977 * i);
    files.push_back(std::move(file));
  }
  return files;
}

// One counter numbers the folders of both levels: area_0000 takes 0, its zones take 1 to 49, and
// area_0001 goes on with 50. The zone names repeat from area to area, which works because their
// parents differ.
std::vector<testdata::ImageNode> BenchTree() {
  std::vector<testdata::ImageNode> root;
  int folder = 0;
  for (int top = 0; top < kTopFolders; ++top) {
    std::vector<testdata::ImageNode> children = FilesOf(folder++);
    for (int sub = 0; sub < kSubfoldersEach; ++sub) {
      children.push_back(testdata::Folder(Numbered("zone", sub), FilesOf(folder++)));
    }
    root.push_back(testdata::Folder(Numbered("area", top), std::move(children)));
  }
  return root;
}

// A /proc/self/status value in KiB (0 when unknown).
uint64_t StatusKib(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The match must be at the start of the line, colon included, so a longer key with the same
    // beginning is not taken. stoull skips the blanks before the number and stops at the unit
    // after it.
    if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1));
  }
  return 0;
}

// Writing 5 makes Linux lower VmHWM to the current resident size. The temporary stream closes at
// the end of the statement, so the reset is done on return.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Seconds(Clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

// The time includes opening the file and allocating the 4 MiB buffer. Reading ends at the first
// result of zero or less.
double ReadWholeFileSeconds(const std::wstring& path) {
  const auto started = Clock::now();
  platform::File file;
  file.OpenRead(path, true);
  std::vector<char> buffer(4 << 20);
  uint64_t offset = 0;
  for (int64_t got; (got = file.ReadAt(offset, buffer.data(), buffer.size())) > 0;) {
    offset += static_cast<uint64_t>(got);
  }
  return Seconds(Clock::now() - started);
}

// Sorts its own copy, so the caller's samples keep their order. It needs at least one value; with
// five it returns the third smallest.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

constexpr int kRuns = 5;

// Runs in a process of its own, so that the peak memory is the open's and not the generator's.
int MeasureOpen(const std::wstring& image, double referenceSeconds) {
  std::vector<double> openTimes, cpuTimes;
  size_t entries = 0;
  uint64_t peakKib = 0;
  for (int run = 0; run < kRuns; ++run) {
    // The baseline is taken anew for each run, since memory kept by the process after an earlier
    // run would otherwise count towards this open.
    const uint64_t before = StatusKib("VmRSS");
    ResetPeakMemory();
    const auto started = Clock::now();
    const std::clock_t cpuStarted = std::clock();
    // Declared inside the loop, so each run opens a fresh Disc and the previous one is destroyed
    // before the next baseline.
    core::Disc disc;
    std::string error;
    if (!disc.Open(image, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    openTimes.push_back(Seconds(Clock::now() - started));
    cpuTimes.push_back(static_cast<double>(std::clock() - cpuStarted) / CLOCKS_PER_SEC);
    entries = disc.entries.size();
    const uint64_t peak = StatusKib("VmHWM");
    // The values are unsigned, so a peak at or below the baseline counts as 0 instead of wrapping.
    // The largest growth of the runs is reported, not the median.
    peakKib = std::max(peakKib, peak > before ? peak - before : 0);
  }
  const double open = Median(openTimes);
  std::printf("disc open: %zu files in %d folders\n", entries, kTopFolders * (1 + kSubfoldersEach));
  std::printf("  Disc::Open          median %.3f s (best %.3f s)\n", open,
              *std::min_element(openTimes.begin(), openTimes.end()));
  std::printf("  Disc::Open CPU time median %.3f s\n", Median(cpuTimes));
  std::printf("  read image once     median %.3f s (reference)\n", referenceSeconds);
  std::printf("  ratio open / read   %.1f\n", open / referenceSeconds);
  std::printf("  peak memory of the open: %.1f MiB (%.0f bytes per file)\n",
              static_cast<double>(peakKib) / 1024,
              static_cast<double>(peakKib) * 1024 / static_cast<double>(entries));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The child gets the image path and the reference time in seconds, and leaves before the code
  // that generates an image.
  if (argc == 4 && std::string(argv[1]) == "--open") {
    return MeasureOpen(platform::Utf8ToWide(argv[2]), std::stod(argv[3]));
  }
  const std::wstring image = platform::TempDir() + L"disc_open_bench.iso";
  std::string error;
  if (!testdata::WriteImage(platform::WideToUtf8(image), BenchTree(), {}, error)) {
    std::fprintf(stderr, "cannot write the image: %s\n", error.c_str());
    return 1;
  }
  std::vector<double> readTimes;
  for (int run = 0; run < kRuns; ++run) readTimes.push_back(ReadWholeFileSeconds(image));
  uint64_t imageBytes = 0;
  platform::FileSize(image, imageBytes);
  std::printf("image of %.1f MiB (directory tables only)\n",
              static_cast<double>(imageBytes) / (1 << 20));
  // Empties the buffer before the child starts, so this line comes out ahead of the child's
  // results.
  std::fflush(stdout);

  platform::Process child;
  int exitCode = 1;
  // The wait runs only after a successful spawn. The median travels as text with six decimals, so
  // 0.0123456 s arrives as 0.012346.
  const bool ran =
      platform::Spawn({platform::ProgramPath(), L"--open", image,
                       std::to_wstring(Median(readTimes))},
                      {}, child, error) &&
      platform::WaitProcess(child, -1, exitCode) == platform::WaitResult::Exited;
  // The child opens the image by path, so removal has to follow the wait. Setting the variable to
  // any value keeps the file.
  if (std::getenv("VNR_BENCH_KEEP") == nullptr) platform::RemoveFile(image);
  if (!ran) std::fprintf(stderr, "cannot run the measurement: %s\n", error.c_str());
  return ran ? exitCode : 1;
}
