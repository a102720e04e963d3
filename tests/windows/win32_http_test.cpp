// The shared table of release answers (support/answer_cases.h) against the WinHTTP backend under
// Wine, answered by the Linux tests' forge that answer_cases_test.sh starts beside it:
// VNR_TEST_FORGE_URL is its address and VNR_TEST_FORGE_WWW the folder it serves.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/http.h"
#include "platform/text.h"
#include "support/answer_cases.h"
#include "update/http_get.h"

namespace {

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class Win32AnswerCases : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = Variable("VNR_TEST_FORGE_URL");
    const std::string www = Variable("VNR_TEST_FORGE_WWW");
    if (base_.empty() || www.empty()) GTEST_SKIP() << "answer_cases_test.sh starts the forge";
    ASSERT_TRUE(platform::WriteFileAtomic(platform::Utf8ToWide(www) + L"\\" +
                                              platform::Utf8ToWide(test::kAnswerName),
                                          test::AnswerBody()));
    AwaitTrust();
  }

  // The authority's trust takes a moment to be in force on a busy machine (check_update_test.sh
  // saw it once): the first whole answer is awaited, at most 30 s, before the cases.
  void AwaitTrust() {
    std::string error;
    int status = 0;
    for (int attempt = 0; attempt < 30; ++attempt) {
      std::string body;
      error.clear();
      if (core::HttpGet(base_ + "/files/" + test::kAnswerName, status, &body, nullptr, abandon_,
                        error, core::ProgressFn()))
        return;
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    FAIL() << "no whole answer from " << base_ << " in 30 s; the last: status " << status << ", "
           << error;
  }

  void RunCases(const std::vector<test::AnswerCase>& cases, const core::AnswerLimits& limits) {
    for (const test::AnswerCase& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.wineDiffers != nullptr && UnderWine()) {
        std::printf("not run under Wine: %s: %s\n", c.what, c.wineDiffers);
        continue;
      }
      std::string body;
      std::string error = "untouched";
      int status = -1;
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(core::HttpGet(base_ + c.path, status, &body, nullptr, abandon_, error,
                              core::ProgressFn(), limits),
                c.ok);
      EXPECT_LT(std::chrono::steady_clock::now() - start,
                limits.totalTime + std::chrono::seconds(4));
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(status, c.status);
      EXPECT_LE(body.size(), limits.maxBytes);
      if (c.ok && c.path.ends_with(test::kAnswerName)) {
        EXPECT_EQ(body, test::AnswerBody());
      }
      ExpectNoTransferLeft(c);
    }
  }

  // A transfer's thread still inside WinHTTP when the program ends is ended there, with whatever
  // it holds. Unless the line was silent, the thread has closed its handles by the time the call
  // returns; one left waiting on a silent line ends as soon as its read gives up.
  static void ExpectNoTransferLeft(const test::AnswerCase& c) {
    if (!c.silentAtTheEnd) {
      EXPECT_EQ(platform::HttpsTransfersAtWork(), 0) << "a transfer outlived its call";
      return;
    }
    const auto until = std::chrono::steady_clock::now() + kSilentLineEnds;
    while (platform::HttpsTransfersAtWork() != 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(platform::HttpsTransfersAtWork(), 0) << "a transfer on a silent line never ended";
  }

  // The forge's silences last a few seconds (LATE_SECONDS); the margin is for a busy machine.
  static constexpr std::chrono::seconds kSilentLineEnds{10};

  std::string base_;
  // Raised as the launcher raises its own when it closes.
  std::atomic<bool> abandon_{false};
};

TEST_F(Win32AnswerCases, EachAnswerIsTakenOrRefusedAsTheTableSays) {
  RunCases(test::AnswerCases(), test::kAnswerLimits);
  RunCases(test::DefaultLimitCases(), core::AnswerLimits());
}

// Closing the launcher ends a transfer in flight within about a second, whatever WinHTTP waits
// on: here a download (held to no total time) of an answer that drips.
TEST_F(Win32AnswerCases, AnAbandonedTransferEndsAtOnce) {
  std::thread closer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    abandon_ = true;
  });
  const std::wstring target = platform::Utf8ToWide(Variable("VNR_TEST_FORGE_WWW")) + L"\\got.bin";
  std::string error;
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(core::HttpGet(base_ + "/drip/" + test::kAnswerName, status, nullptr, &target,
                             abandon_, error, core::ProgressFn()));
  closer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(error, "the launcher is closing");
  EXPECT_FALSE(platform::PathExists(target));
  EXPECT_EQ(platform::HttpsTransfersAtWork(), 0);
}

}  // namespace
