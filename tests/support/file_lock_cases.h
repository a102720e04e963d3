// What a folder's writer lock must do, as one table run against both backends of
// platform/file_lock.h: flock here (tests/platform/file_lock_test.cpp) and LockFileEx under Wine
// (tests/windows/win32_platform_test.cpp). folder is an empty folder of the test's, with the
// system's separators; the lock file's own folder must already exist.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace test {

inline void CheckFileLockCases(const std::wstring& folder) {
  using Outcome = platform::FileLock::Outcome;
  const std::wstring path = platform::JoinPath(folder, L"lock");
  std::string error;

  // Nothing holds a lock file that is not there, and asking does not make one.
  EXPECT_FALSE(platform::FileLock::IsHeld(path));
  EXPECT_FALSE(platform::PathExists(path));

  platform::FileLock first;
  ASSERT_EQ(first.TryLock(path, error), Outcome::Locked) << error;
  EXPECT_TRUE(first.Held());
  EXPECT_TRUE(platform::FileLock::IsHeld(path));

  // A second holder, even in the same process, is refused at once and changes nothing.
  platform::FileLock second;
  EXPECT_EQ(second.TryLock(path, error), Outcome::Busy);
  EXPECT_FALSE(second.Held());
  EXPECT_TRUE(first.Held());

  // Let go without the file: the next holder takes the same file.
  first.Release(false);
  EXPECT_FALSE(platform::FileLock::IsHeld(path));
  ASSERT_EQ(second.TryLock(path, error), Outcome::Locked) << error;

  // Let go with the file: it is gone, and the next holder makes a new one.
  second.Release(true);
  EXPECT_FALSE(platform::PathExists(path));
  ASSERT_EQ(first.TryLock(path, error), Outcome::Locked) << error;
  first.Release(true);

  // A lock file that cannot be made fails with the system's reason, not as busy.
  platform::FileLock nowhere;
  error.clear();
  EXPECT_EQ(
      nowhere.TryLock(platform::JoinPath(platform::JoinPath(folder, L"missing"), L"lock"), error),
      Outcome::Failed);
  EXPECT_FALSE(error.empty());
}

}  // namespace test
