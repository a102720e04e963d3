// What a file's stamp must tell apart, as one table run against both backends of
// platform/files.h: stat here (tests/platform/files_test.cpp) and the handle's information under
// Wine (tests/windows/win32_platform_test.cpp). folder is an empty folder of the test's, with the
// system's separators.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/paths.h"

namespace test {

inline int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// File times move with the system's coarse clock (a few milliseconds a step): a write meant to
// come after a stamp waits until the clock has stepped past the stamp's change time.
inline void WaitPastChangeTime(const platform::FileStamp& stamp) {
  while (NowNanoseconds() < stamp.changedNs + 50'000'000)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

inline void OverwriteInPlace(const std::wstring& path, const std::string& bytes) {
  std::fstream file(std::filesystem::path(path), std::ios::in | std::ios::out | std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void CheckFileStampCases(const std::wstring& folder) {
  using platform::FileStamp;
  const std::wstring path = platform::JoinPath(folder, L"stamped.bin");
  ASSERT_TRUE(platform::WriteFileAtomic(path, "0123456789"));
  // A modification time of whole seconds, which every way of setting it back keeps exactly.
  const std::filesystem::path fsPath(path);
  std::filesystem::last_write_time(
      fsPath, std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(fsPath)));
  FileStamp first;
  ASSERT_TRUE(platform::GetFileStamp(path, first));

  // The file's own size and identity, and times in the system clock's epoch.
  EXPECT_EQ(first.size, 10u);
  platform::FileIdentity identity;
  ASSERT_TRUE(platform::GetFileIdentity(path, identity));
  EXPECT_EQ(first.identity, identity);
  constexpr int64_t kMinute = 60'000'000'000;
  EXPECT_LT(std::llabs(first.modifiedNs - NowNanoseconds()), kMinute);
  EXPECT_LT(std::llabs(first.changedNs - NowNanoseconds()), kMinute);

  // Reading the file changes nothing.
  std::string data;
  ASSERT_TRUE(platform::ReadWholeFile(path, data));
  FileStamp again;
  ASSERT_TRUE(platform::GetFileStamp(path, again));
  EXPECT_EQ(again, first);

  // Bytes of the same size written in place, the modification time put back as a copying tool
  // would: the change time still tells.
  WaitPastChangeTime(first);
  const auto modified = std::filesystem::last_write_time(fsPath);
  OverwriteInPlace(path, "9876543210");
  std::filesystem::last_write_time(fsPath, modified);
  FileStamp rewritten;
  ASSERT_TRUE(platform::GetFileStamp(path, rewritten));
  EXPECT_EQ(rewritten.size, first.size);
  EXPECT_EQ(rewritten.identity, first.identity);
  EXPECT_EQ(rewritten.modifiedNs, first.modifiedNs);
  EXPECT_GT(rewritten.changedNs, first.changedNs);

  // Another file of the same bytes moved into its place is another file.
  const std::wstring twin = platform::JoinPath(folder, L"twin.bin");
  ASSERT_TRUE(platform::WriteFileAtomic(twin, "9876543210"));
  ASSERT_TRUE(platform::MoveReplace(twin, path));
  FileStamp replaced;
  ASSERT_TRUE(platform::GetFileStamp(path, replaced));
  EXPECT_NE(replaced.identity, first.identity);

  EXPECT_FALSE(platform::GetFileStamp(platform::JoinPath(folder, L"absent.bin"), again));
}

}  // namespace test
