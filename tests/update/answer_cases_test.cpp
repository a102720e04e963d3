// The shared table of release answers (support/answer_cases.h) against the libcurl backend.
#include <gtest/gtest.h>

#include <chrono>

#include "support/answer_cases.h"
#include "support/temp_folder.h"
#include "update/forge.h"
#include "update/http_get.h"

namespace core {
namespace {

void RunCases(const test::Forge& forge, const std::vector<test::AnswerCase>& cases,
              const AnswerLimits& limits) {
  for (const test::AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string body;
    std::string error = "untouched";
    int status = -1;
    const std::atomic<bool> stayed{false};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        HttpGet(forge.Url(c.path), status, &body, nullptr, stayed, error, ProgressFn(), limits),
        c.ok);
    // The whole time allowed, a second for the check, and room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, limits.totalTime + std::chrono::seconds(4));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(status, c.status);
    EXPECT_LE(body.size(), limits.maxBytes);
    if (c.ok && c.path.ends_with(test::kAnswerName)) {
      EXPECT_EQ(body, test::AnswerBody());
    }
  }
}

TEST(AnswerCases, EachAnswerIsTakenOrRefusedAsTheTableSays) {
  test::Forge forge;
  ASSERT_TRUE(forge.Running());
  test::ScopedEnv env(forge.Environment());
  forge.Put(test::kAnswerName, test::AnswerBody());
  RunCases(forge, test::AnswerCases(), test::kAnswerLimits);
  RunCases(forge, test::DefaultLimitCases(), AnswerLimits());
}

}  // namespace
}  // namespace core
