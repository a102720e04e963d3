// The release check against a local forge: which fields are read out of the latest-release JSON,
// which asset is the setup, how answers become the record, and the version comparison.
#include "update/release_check.h"

#include <gtest/gtest.h>

#include "platform/release_asset.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "update/forge.h"

namespace core {
namespace {

// A latest-release answer in the forge's shape: the assets carry uploader objects of their own,
// names that nearly match the setup's, and the digests that forges publish.
std::string ForgeRelease(const std::string& tag, const std::string& assets) {
  return R"({
  "url": "https://forge.example/api/v1/repos/kelderwick/Project-Vantrel-360/releases/42",
  "id": 42,
  "tag_name": ")" + tag + R"(",
  "name": "Spring \"Relay\" release",
  "body": "## Changes\n- Faster install\n- Caf\u00e9 menu fixed",
  "draft": false,
  "author": {"login": "kelderwick", "id": 7},
  "assets": [)" + assets + R"(],
  "tarball_url": "https://forge.example/archive/v0.1.2.tar.gz"
})";
}

std::string Asset(const std::string& name, const std::string& url, const std::string& digest = "") {
  // Each asset has traps for a loose search: its own "url" comes before browser_download_url, and
  // the uploader object has a "name" too. The digest key is left out altogether when no digest is
  // given.
  std::string asset = R"({"url": "https://forge.example/assets/1", "id": 1, "name": ")" + name +
                      R"(", "uploader": {"login": "kelderwick", "name": "Kel"}, "size": 1000, )";
  if (!digest.empty()) asset += R"("digest": ")" + digest + R"(", )";
  return asset + R"("browser_download_url": ")" + url + R"("})";
}

// Two different digests of 64 hex digits, so that a test can tell which asset's digest was taken.
const std::string kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
const std::string kOtherDigest = "60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752";

// forge_ comes before env_, which is built from its Environment(), so that the release check
// trusts the forge's certificate and uses no proxy.
class ReleaseCheckTest : public ::testing::Test {
 protected:
  test::Forge forge_;
  test::ScopedEnv env_{forge_.Environment()};

  void SetUp() override { ASSERT_TRUE(forge_.Running()); }

  // Runs one check against a given answer: serves it as latest.json, points VNR_UPDATE_API at it
  // for the length of the call, and returns the record.
  Release Check(const std::string& answer) {
    forge_.Put("latest.json", answer);
    test::ScopedEnv api{{"VNR_UPDATE_API", forge_.Url("/files/latest.json")}};
    // Stays false: these checks are not abandoned halfway.
    const std::atomic<bool> stayed{false};
    return FetchLatestRelease(stayed);
  }
};

// A release carries a setup for each system; this build takes its own (the Linux one here), never
// the Windows program, whichever comes first.
TEST_F(ReleaseCheckTest, ReadsTheReleaseAndItsSetupOutOfTheForgesAnswer) {
  // Ties the literal names below to this build. Should the naming rule change, the test stops here
  // instead of failing on an empty setup address.
  ASSERT_EQ(SetupFileName("0.1.2"), "VantrelRecomp-Setup-0.1.2-linux-x86_64");
  // The decoys differ from the setup's name in one respect each: extension, letter case, system, a
  // .sha256 ending or version. Only an exact match may be taken.
  const Release release = Check(ForgeRelease(
      "V0.1.2",
      Asset("VantrelRecomp-Setup-0.1.2.zip", "https://forge.example/dl/setup.zip") + ", " +
          Asset("vantrelrecomp-setup-linux-x86_64", "https://forge.example/dl/lower") + ", " +
          Asset("VantrelRecomp-Setup-0.1.2.exe", "https://forge.example/dl/setup.exe",
                "sha256:" + kOtherDigest) +
          ", " +
          Asset("VantrelRecomp-Setup-0.1.2-linux-x86_64.sha256",
                "https://forge.example/dl/setup.sha256") +
          ", " +
          Asset("VantrelRecomp-Setup-0.1.2-linux-x86_64", "https://forge.example/dl/setup",
                "sha256:" + kDigest) +
          ", " + Asset("VantrelRecomp-Setup-0.1.3-linux-x86_64", "https://forge.example/dl/later")));
  EXPECT_TRUE(release.ok);
  EXPECT_FALSE(release.no_release);
  EXPECT_TRUE(release.newer);
  // The leading V is dropped, in capitals as well.
  EXPECT_EQ(release.version, "0.1.2");
  EXPECT_EQ(release.name, "Spring \"Relay\" release");
  EXPECT_EQ(release.notes, "## Changes\n- Faster install\n- Caf\xC3\xA9 menu fixed");
  EXPECT_EQ(release.setup_url, "https://forge.example/dl/setup");
  // The "sha256:" prefix is gone, and the digest is the matching asset's own, although the Windows
  // program with another digest is listed before it.
  EXPECT_EQ(release.setup_sha256, kDigest);
  EXPECT_EQ(release.error, "");
}

TEST_F(ReleaseCheckTest, TheSetupsDigestComesFromItsOwnAssetOrAChecksumAsset) {
  const std::string setup = SetupFileName("0.1.2");
  const std::string url = "https://forge.example/dl/setup";
  std::string upper = kDigest;
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // sha256 is the digest found on the setup's asset, and sha256Url the address of a checksum asset
  // named exactly like the setup plus ".sha256". A usable digest of its own leaves the address
  // empty. The short digest has 63 digits and counts as none.
  const struct {
    std::string what;
    std::string assets;
    std::string sha256;
    std::string sha256Url;
  } cases[] = {
      {"own digest", Asset(setup, url, "sha256:" + kDigest), kDigest, ""},
      {"upper-case digits", Asset(setup, url, "sha256:" + upper), kDigest, ""},
      {"another algorithm", Asset(setup, url, "sha512:" + kDigest), "", ""},
      {"a short digest", Asset(setup, url, "sha256:" + kDigest.substr(1)), "", ""},
      // The next asset's digest is not the setup's.
      {"digest on the next asset",
       Asset(setup, url) + "," + Asset("notes.txt", "https://forge.example/n", "sha256:" + kDigest),
       "", ""},
      {"checksum asset", Asset(setup, url) + "," + Asset(setup + ".sha256", "https://forge.example/s"),
       "", "https://forge.example/s"},
      {"checksum asset listed first",
       Asset(setup + ".sha256", "https://forge.example/s") + "," + Asset(setup, url), "",
       "https://forge.example/s"},
      {"checksum of another file",
       Asset(setup, url) + "," + Asset(SetupFileName("0.1.1") + ".sha256", "https://forge.example/s"),
       "", ""},
      {"checksum of the other system's setup",
       Asset(setup, url) + "," + Asset("VantrelRecomp-Setup-0.1.2.exe.sha256", "https://forge.example/s"),
       "", ""},
      {"own digest wins", Asset(setup, url, "sha256:" + kDigest) + "," +
                              Asset(setup + ".sha256", "https://forge.example/s"),
       kDigest, ""},
  };
  for (const auto& c : cases) {
    const Release release = Check(ForgeRelease("v0.1.2", c.assets));
    // The setup is found in every case: a missing or unusable digest does not remove its address,
    // so a caller has to look at the digest fields separately.
    EXPECT_EQ(release.setup_url, url) << c.what;
    EXPECT_EQ(release.setup_sha256, c.sha256) << c.what;
    EXPECT_EQ(release.setup_sha256_url, c.sha256Url) << c.what;
  }
}

TEST_F(ReleaseCheckTest, AnswersBecomeTheRecordsFlags) {
  // This build is 0.1.1, so that tag is not newer while 0.2.0-beta is. An empty tag makes the
  // setup's expected name lose its version part, and a lone "v" is stripped down to the same empty
  // version. newer does not depend on a setup being there, so a caller must check setup_url too.
  const struct {
    std::string what;
    std::string answer;
    bool newer;
    std::string version;
    std::string setupUrl;
  } cases[] = {
      {"same version", ForgeRelease("0.1.1", Asset(SetupFileName("0.1.1"), "https://f/s")), false,
       "0.1.1", "https://f/s"},
      {"older", ForgeRelease("v0.0.9", ""), false, "0.0.9", ""},
      {"empty tag", ForgeRelease("", Asset("VantrelRecomp-Setup" + std::string(platform::SetupNameSuffix()), "https://f/s")), false, "",
       "https://f/s"},
      {"only the other system's setup",
       ForgeRelease("0.2.0", Asset("VantrelRecomp-Setup-0.2.0.exe", "https://f/s.exe")), true, "0.2.0",
       ""},
      {"only the v", ForgeRelease("v", ""), false, "", ""},
      {"newer without a setup", ForgeRelease("0.2.0-beta", Asset("Source.zip", "https://f/z")), true,
       "0.2.0-beta", ""},
      {"no assets key", R"({"tag_name":"v9.0","name":"x"})", true, "9.0", ""},
      {"a tiny object", R"({"a":1})", false, "", ""},
      {"not JSON", "<html>maintenance</html>", false, "", ""},
  };
  for (const auto& c : cases) {
    const Release release = Check(c.answer);
    // ok means that the server answered, even if the answer is not JSON; such an answer gives an
    // empty version that is not newer.
    EXPECT_TRUE(release.ok) << c.what;
    EXPECT_FALSE(release.no_release) << c.what;
    EXPECT_EQ(release.newer, c.newer) << c.what;
    EXPECT_EQ(release.version, c.version) << c.what;
    EXPECT_EQ(release.setup_url, c.setupUrl) << c.what;
  }
}

TEST_F(ReleaseCheckTest, FailedRequestsLeaveOnlyTheError) {
  // ok serves as the expected no_release as well: a 404 means that nothing is published, which is
  // a completed check, while the other cases are failures. The error text is filled in for all
  // three.
  const struct {
    std::string url;
    bool ok;
    std::string error;
  } cases[] = {
      {forge_.Url("/status/404"), true, "the forge answered 404"},
      {forge_.Url("/status/500"), false, "the forge answered 500"},
      {"http://127.0.0.1:" + std::to_string(forge_.Port()) + "/files/latest.json", false,
       "refusing a plain http URL"},
  };
  for (const auto& c : cases) {
    test::ScopedEnv api{{"VNR_UPDATE_API", c.url}};
    const std::atomic<bool> stayed{false};
    const Release release = FetchLatestRelease(stayed);
    EXPECT_EQ(release.ok, c.ok) << c.url;
    EXPECT_EQ(release.no_release, c.ok) << c.url;
    EXPECT_FALSE(release.newer) << c.url;
    EXPECT_EQ(release.error, c.error) << c.url;
    // The joined text is empty only if every one of these fields is.
    EXPECT_EQ(release.version + release.name + release.notes + release.setup_url, "") << c.url;
  }
  EXPECT_EQ(forge_.Requests().size(), 2u);  // the plain http address was never asked
}

// A version or an address becomes a file name, a command line and output lines: one that holds a
// line break or a NUL could forge another line, so the whole answer is refused.
TEST_F(ReleaseCheckTest, ControlCharactersInVersionsAndAddressesAreRefused) {
  // The setup has the right name for 0.2.0, so these cases are refused for their characters and
  // not for want of a match.
  const std::string setup = SetupFileName("0.2.0");
  // The doubled backslash in C++ puts a JSON escape into the answer, so the control character
  // appears only after decoding. A check of the raw JSON text would miss it.
  const struct {
    const char* what;
    std::string answer;
    std::string error;
  } cases[] = {
      {"forged line in the tag",
       ForgeRelease("v0.2.0\\nlatest 9.9.9 (newer) asset https://evil.example/s.exe",
                    Asset(setup, "https://forge.example/s.exe", "sha256:" + kDigest)),
       "the forge sent an unusable version"},
      {"NUL in the tag", ForgeRelease("v0.2.0\\u0000.1", ""), "the forge sent an unusable version"},
      {"escape sequence in the tag", ForgeRelease("v0.2.0\\u001b[2J", ""),
       "the forge sent an unusable version"},
      {"line break in the setup address",
       ForgeRelease("v0.2.0", Asset(setup, "https://forge.example/s.exe\\r\\nlatest 9.9.9",
                                    "sha256:" + kDigest)),
       "the forge sent an unusable address"},
      {"control character in the checksum address",
       ForgeRelease("v0.2.0", Asset(setup, "https://forge.example/s.exe") + ", " +
                                  Asset(setup + ".sha256", "https://forge.example/s\\u0007.sha256")),
       "the forge sent an unusable address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Release release = Check(c.answer);
    EXPECT_FALSE(release.ok);
    EXPECT_FALSE(release.newer);
    EXPECT_EQ(release.error, c.error);
    // Nothing of a refused answer is kept, not even the valid digest that some cases carry.
    EXPECT_EQ(release.version + release.name + release.notes + release.setup_url +
                  release.setup_sha256 + release.setup_sha256_url,
              "");
  }
}

// Needs no forge: only the address is worked out and nothing is contacted.
TEST(ReleaseEndpoint, TheBuiltInEndpointServesWhenNoneIsConfigured) {
  const std::string builtIn = std::string("https://") + VNR_RELEASE_HOST +
                              "/api/v1/repos/kelderwick/Project-Vantrel-360/releases/latest";
  // Unset and set to an empty string must both select the built-in address.
  for (const auto& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    test::ScopedEnv api{{"VNR_UPDATE_API", value}};
    EXPECT_EQ(ReleaseEndpoint(), builtIn);
  }
  test::ScopedEnv api{{"VNR_UPDATE_API", "https://127.0.0.1:1/x"}};
  EXPECT_EQ(ReleaseEndpoint(), "https://127.0.0.1:1/x");
}

TEST(CompareVersions, ComparesRunsOfDigitsAsNumbers) {
  // One leading v of either case is skipped, and missing or empty parts count as 0, so "1.2"
  // equals "1.2.0" and "1..2" equals "1.0.2". Text after the digits adds nothing: "1-rc.5" equals
  // "1". In "vv1" the second v stands where a number should, giving 0. The largest 32-bit value,
  // 4294967295, still counts as large, while 4294967296 compares as 0.
  const struct {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"0.1.10", "0.1.9", 1},   {"0.1.9", "0.1.10", -1}, {"1.2", "1.2.0", 0},
      {"v1.0", "1.0", 0},       {"V2", "v2", 0},         {"0.2.0-beta", "0.2.0", 0},
      {"1.0.0", "1", 0},        {"1.0.1", "1", 1},       {"2", "10", -1},
      {"", "", 0},              {"v", "", 0},            {"", "0.0.1", -1},
      {"vv1", "0", 0},          {"1..2", "1.0.2", 0},    {"0.1.1", "0.1.1", 0},
      {"1.2.3.4", "1.2.3", 1},  {"1-rc.5", "1", 0},      {"4294967296", "0", 0},
      {"4294967295", "1", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

// "--check-update" prints one line for each of the three outcomes.
TEST_F(ReleaseCheckTest, CheckUpdateModePrintsOneLine) {
  // The launcher runs as a real process here, so its HOME is pointed at a scratch folder to keep
  // it out of the user's own.
  test::TempFolder home;
  forge_.Put("newer.json",
             ForgeRelease("v0.1.2", Asset(SetupFileName("0.1.2"), "https://f/s.exe")));
  forge_.Put("same.json", ForgeRelease("0.1.1", ""));
  // The tag holds a line break followed by a copy of a success line. Printed as it is, it would
  // pass for a second result.
  forge_.Put("forged.json", ForgeRelease("v0.2.0\\nlatest 9.9.9 (newer) asset https://evil/s.exe",
                                         Asset(SetupFileName("0.2.0"), "https://f/s.exe")));
  // Exit code 0 covers each completed check, including one that finds no release; 1 means that the
  // check failed. Without a setup the line still ends in "asset " with its trailing space, which
  // anything reading the output has to accept.
  const struct {
    std::string api;
    int exitCode;
    std::string out;
  } cases[] = {
      {forge_.Url("/files/newer.json"), 0, "latest 0.1.2 (newer) asset https://f/s.exe\n"},
      {forge_.Url("/files/same.json"), 0, "latest 0.1.1 (not newer) asset \n"},
      {forge_.Url("/status/404"), 0, "no release published\n"},
      {forge_.Url("/status/500"), 1, "check failed: the forge answered 500\n"},
      {"http://127.0.0.1/x", 1, "check failed: refusing a plain http URL\n"},
      {forge_.Url("/files/forged.json"), 1, "check failed: the forge sent an unusable version\n"},
      // A server that never ends its answer.
      {forge_.Url("/endless/same.json"), 1, "check failed: the forge's answer is too large\n"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, handed to the child process; this test's own environment does
    // not take on the added variables.
    auto env = forge_.Environment();
    env["VNR_UPDATE_API"] = c.api;
    env["HOME"] = home.path().string();
    const auto result = test::RunProgram({test::LauncherPath(), "--check-update"}, env);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.api;
    EXPECT_EQ(result.out, c.out) << c.api;
    // Failures are printed on standard output as well, so standard error stays empty in every
    // case.
    EXPECT_EQ(result.err, "") << c.api;
  }
}

}  // namespace
}  // namespace core
