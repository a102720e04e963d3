// The writer lock through flock, with the table the Windows backend meets too.
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include "support/file_lock_cases.h"
#include "support/temp_folder.h"

namespace {

TEST(FileLock, TheSharedCases) {
  test::TempFolder folder;
  test::CheckFileLockCases(folder.wide());
}

}  // namespace
