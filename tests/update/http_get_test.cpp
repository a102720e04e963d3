// The HTTPS client against a real TLS server on loopback: every failure and its message, the
// status, what becomes of the target file, the memory cap and the progress reports.
#include "update/http_get.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/temp_folder.h"
#include "update/forge.h"

namespace core {
namespace {

// One report from the progress callback, kept so that a test can check order, step size and
// announced total once the transfer is over.
struct Progress {
  uint64_t received;
  uint64_t total;
};

// Member order matters here: env_ is built from forge_.Environment() and target_ from scratch_, so
// each source must be declared first. Destruction runs in reverse, so the environment is restored
// before the server stops.
class HttpGetTest : public ::testing::Test {
 protected:
  test::Forge forge_;
  test::ScopedEnv env_{forge_.Environment()};
  test::TempFolder scratch_;
  // Only a name at first: no file exists there until a test writes one or a download creates it.
  const std::wstring target_ = scratch_ / "download.bin";
  // Raised as the launcher raises its own when it closes.
  std::atomic<bool> abandon_{false};

  // A fatal failure here keeps the test body from running, so no test builds its URLs on port 0.
  void SetUp() override { ASSERT_TRUE(forge_.Running()); }

  // The outcome of one HttpGet call. The helpers start it with status -1 and error "untouched", so
  // a test can tell a value that HttpGet wrote, such as status 0, from one that it left alone.
  struct Result {
    bool ok;
    int status;
    std::string error;
    std::vector<Progress> progress;
  };
  // File mode: a null body and a path. The callback fills result.progress while HttpGet runs, so
  // the list is complete when the call returns.
  Result Download(const std::string& url, const std::wstring& path) {
    Result result{false, -1, "untouched", {}};
    result.ok = HttpGet(url, result.status, nullptr, &path, abandon_, result.error,
                        [&](uint64_t received, uint64_t total) {
                          result.progress.push_back({received, total});
                        });
    return result;
  }
  // Memory mode: a body and no path. The body is passed on as it stands, so text the caller
  // already put in it is still there when HttpGet starts.
  Result Fetch(const std::string& url, std::string& body) {
    Result result{false, -1, "untouched", {}};
    result.ok = HttpGet(url, result.status, &body, nullptr, abandon_, result.error,
                        [&](uint64_t received, uint64_t total) {
                          result.progress.push_back({received, total});
                        });
    return result;
  }
  // A missing file gives nullopt and an empty one gives "", which the tests for deleted and for
  // empty downloads rely on to tell the two apart.
  std::optional<std::string> Target() const { return test::ReadText(target_); }
};

// A port on loopback with nothing listening.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which makes bind pick a free one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  // bind does not report the port it picked, so it is read back here. The socket never listens,
  // and once it is closed a connection to that port is refused.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

TEST_F(HttpGetTest, UnusableUrlsFailBeforeAnyContactAndLeaveTheFileAlone) {
  const std::string port = std::to_string(forge_.Port());
  // Several cases sit one step past a limit: port 65536 is above the 16-bit range, and "/" or "?"
  // with 2,047 more characters makes a part of 2,048. The last case shows that the scheme is
  // matched without regard to case.
  const struct {
    std::string url;
    std::string error;
  } cases[] = {
      {"", "bad URL"},
      {"127.0.0.1:" + port + "/files/a", "bad URL"},
      {"ftp://127.0.0.1:" + port + "/files/a", "bad URL"},
      {"https:///files/a", "bad URL"},
      {"https://127.0.0.1:0/files/a", "bad URL"},
      {"https://127.0.0.1:65536/files/a", "bad URL"},
      {"https://127.0.0.1:" + port + "/files/a b", "bad URL"},
      {"https://" + std::string(256, 'h') + "/files/a", "bad URL"},
      {"https://127.0.0.1:" + port + "/" + std::string(2047, 'p'), "bad URL"},
      {"https://127.0.0.1:" + port + "/files/a?" + std::string(2047, 'q'), "bad URL"},
      {"http://127.0.0.1:" + port + "/files/a", "refusing a plain http URL"},
      {"HTTP://127.0.0.1:" + port + "/files/a", "refusing a plain http URL"},
  };
  for (const auto& c : cases) {
    // Written afresh for each case, so that the check below speaks for this URL and not for an
    // earlier one.
    test::WriteText(target_, "earlier");
    const Result result = Download(c.url, target_);
    EXPECT_FALSE(result.ok) << c.url;
    // Status 0 rather than the initial -1: the status is written even when no request is made.
    EXPECT_EQ(result.status, 0) << c.url;
    EXPECT_EQ(result.error, c.error) << c.url;
    EXPECT_EQ(Target(), "earlier") << c.url;
  }
  // Most of the https cases name the forge's own port, so a request that slipped past the URL
  // check would be listed here.
  EXPECT_TRUE(forge_.Requests().empty());
}

TEST_F(HttpGetTest, PartsAtTheSplittersLimitsAreAccepted) {
  // 2,047 units of path and of query: the request is made, and the forge answers 404.
  for (const std::string& url : {forge_.Url("/" + std::string(2046, 'p')),
                                 forge_.Url("/files/a?" + std::string(2046, 'q'))}) {
    std::string body;
    const Result result = Fetch(url, body);
    // A URL refused by the check would leave status 0, so a 404 proves that the request went out.
    EXPECT_EQ(result.status, 404);
    EXPECT_EQ(result.error, "the forge answered 404");
  }
}

TEST_F(HttpGetTest, FailuresAfterTheUrlCheckDeleteTheTargetFile) {
  // The blob exists, so the closed-port and localhost cases fail at the connection and not because
  // the file is missing.
  forge_.Put("blob", test::ForgePattern(300000));
  const std::string closed = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/files/blob";
  // The status tells how far each case got: 0 without a usable answer, the server's own code when
  // it is not a success, and 200 when the answer began well but its body did not arrive whole.
  const struct {
    std::string url;
    int status;
    std::string error;
  } cases[] = {
      {forge_.Url("/status/404"), 404, "the forge answered 404"},
      {forge_.Url("/status/500"), 500, "the forge answered 500"},
      {forge_.Url("/status/204"), 204, "the forge answered 204"},
      {forge_.Url("/files/missing"), 404, "the forge answered 404"},
      {closed, 0, "no connection to the forge"},
      // The certificate names 127.0.0.1 only.
      {"https://localhost:" + std::to_string(forge_.Port()) + "/files/blob", 0,
       "no connection to the forge"},
      {forge_.Url("/redirect-http/files/blob"), 0, "no connection to the forge"},
      {forge_.Url("/short/blob"), 200, "the download stopped early"},
      {forge_.Url("/broken/blob"), 200, "the connection broke"},
  };
  for (const auto& c : cases) {
    test::WriteText(target_, "earlier");
    const Result result = Download(c.url, target_);
    EXPECT_FALSE(result.ok) << c.url;
    EXPECT_EQ(result.status, c.status) << c.url;
    EXPECT_EQ(result.error, c.error) << c.url;
    // Unlike a refused URL, these failures cost the earlier file: the caller finds nothing at the
    // path rather than old or partial content.
    EXPECT_FALSE(std::filesystem::exists(target_)) << c.url;
  }
}

TEST_F(HttpGetTest, AnUntrustedCertificateIsNoConnection) {
  // Overrides the fixture's SSL_CERT_FILE until the end of the test. The file holds a real
  // authority, just not the one that signed the forge's certificate, so it is the trust check that
  // fails.
  test::ScopedEnv untrusted{{"SSL_CERT_FILE", forge_.OtherCaFile()}};
  std::string body;
  const Result result = Fetch(forge_.Url("/big/10"), body);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error, "no connection to the forge");
  EXPECT_EQ(body, "");
}

TEST_F(HttpGetTest, TheStandardProxyVariablesAreHonoured) {
  // Both spellings of no_proxy are unset because an exemption for loopback would send the request
  // straight to the forge and leave the proxy's log empty.
  test::ScopedEnv proxy{{"https_proxy", forge_.ProxyUrl()}, {"no_proxy", std::nullopt},
                        {"NO_PROXY", std::nullopt}};
  std::string body;
  const Result result = Fetch(forge_.Url("/big/70000"), body);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(body, test::ForgePattern(70000));
  // One line means one tunnel. A CONNECT proxy sees only host and port, so the path is not in the
  // log.
  EXPECT_EQ(forge_.ProxyLog(), "127.0.0.1:" + std::to_string(forge_.Port()) + "\n");
}

TEST_F(HttpGetTest, ATargetThatCannotBeCreatedIsReported) {
  const std::wstring inMissingFolder = scratch_ / "no/such/folder/download.bin";
  const Result result = Download(forge_.Url("/big/1000"), inMissingFolder);
  EXPECT_FALSE(result.ok);
  // Status 200 shows that the server had already answered when creating the file failed; the empty
  // progress list shows that no part of the body was reported.
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.error, "cannot write the download");
  EXPECT_TRUE(result.progress.empty());
}

// By default SIGXFSZ ends the process. With the signal ignored, a write past the limit fails with
// an error that the client can report.
TEST_F(HttpGetTest, AFailingWriteStopsTheDownloadAndDeletesThePart) {
  // A file-size limit makes the disk refuse the rest of the download.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  // Only the soft limit is lowered: an unprivileged process could not raise the hard limit again.
  limited.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const Result result = Download(forge_.Url("/big/1000000"), target_);
  // Restored before any check, so that a failing assertion cannot leave the limit in force for
  // later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.error, "disk write failed");
  EXPECT_FALSE(std::filesystem::exists(target_));
  // The reads stop at the failing write, which is still reported as progress.
  ASSERT_FALSE(result.progress.empty());
  // With full pieces of 65,536 bytes, the first fits and the second, ending at 131,072, crosses
  // the limit of 100,000. The last report therefore lies above the limit but far short of the
  // whole body.
  EXPECT_GT(result.progress.back().received, 100000u);
  EXPECT_LT(result.progress.back().received, 1000000u);
}

TEST_F(HttpGetTest, FileModeWritesTheBodyAndReportsProgress) {
  // 1,048,576 is sixteen pieces of 65,536 bytes, so the extra 5 force a short last piece.
  const std::string blob = test::ForgePattern(1048576 + 5);
  forge_.Put("blob", blob);
  // announced is the total that every report must carry: 0 when the server gives no length, and
  // the final answer's length after a redirect.
  const struct {
    std::string path;
    uint64_t announced;
  } cases[] = {
      {"/files/blob", blob.size()},
      {"/nolength/blob", 0},
      {"/chunked/blob", 0},
      {"/redirect/files/blob", blob.size()},
  };
  for (const auto& c : cases) {
    test::WriteText(target_, "an older and longer file that must be replaced whole");
    const Result result = Download(forge_.Url(c.path), target_);
    ASSERT_TRUE(result.ok) << c.path << ": " << result.error;
    EXPECT_EQ(result.status, 200);
    // Success leaves the error text as it was, so a caller must look at the return value and not
    // at the text.
    EXPECT_EQ(result.error, "untouched") << c.path;
    EXPECT_EQ(Target(), blob) << c.path;
    ASSERT_FALSE(result.progress.empty());
    uint64_t previous = 0;
    // received is a running sum: it must grow with each report, by 65,536 bytes at most, and end
    // at the full size.
    for (const Progress& p : result.progress) {
      EXPECT_EQ(p.total, c.announced) << c.path;
      EXPECT_GT(p.received, previous);
      EXPECT_LE(p.received - previous, 65536u);
      previous = p.received;
    }
    EXPECT_EQ(previous, blob.size()) << c.path;
  }
}

TEST_F(HttpGetTest, AnEmptyBodyStillCreatesTheFile) {
  forge_.Put("empty", "");
  const Result result = Download(forge_.Url("/files/empty"), target_);
  ASSERT_TRUE(result.ok) << result.error;
  // An empty file, not nullopt: the file is created even though no byte is written to it. With no
  // bytes there is no report either, so a caller cannot count on a final one.
  EXPECT_EQ(Target(), "");
  EXPECT_TRUE(result.progress.empty());
}

TEST_F(HttpGetTest, MemoryModeAppendsSendsTheHeadersAndNeverReportsProgress) {
  forge_.Put("latest.json", "{\"tag_name\":\"v0.1.2\"}");
  // Text already in the body must survive, which shows that the answer is appended.
  std::string body = "kept:";
  const Result result = Fetch(forge_.Url("/files/latest.json"), body);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.error, "untouched");
  EXPECT_EQ(body, "kept:{\"tag_name\":\"v0.1.2\"}");
  EXPECT_TRUE(result.progress.empty());
  // Also proves that exactly one request was made. The user agent carries the launcher's version,
  // so this line changes with it.
  EXPECT_EQ(forge_.Requests(),
            std::vector<std::string>{"/files/latest.json\tVantrelRecomp-Launcher/0.1.1\tapplication/json"});
}

// An answer read into memory is bounded in size and in time: a server that sends without end,
// or a byte now and then, is given up with a message instead of holding the caller for ever.
TEST_F(HttpGetTest, MemoryModeGivesUpOnAnswersBeyondItsLimits) {
  forge_.Put("latest.json", "{\"tag_name\":\"v0.1.2\"}");
  // Small enough to reach both limits quickly: 1,000 bytes and one and a half seconds.
  const AnswerLimits small{1000, std::chrono::milliseconds(1500)};
  // The size limit is inclusive: 1,000 bytes pass and 1,001 are refused.
  const struct {
    const char* what;
    std::string path;
    bool ok;
    std::string error;
  } cases[] = {
      {"exactly the size limit", "/big/1000", true, "untouched"},
      {"announced beyond it", "/big/1001", false, "the forge's answer is too large"},
      {"sent beyond it without a length", "/endless/latest.json", false,
       "the forge's answer is too large"},
      {"a byte now and then", "/drip/latest.json", false, "the forge's answer took too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string body;
    std::string error = "untouched";
    int status = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        HttpGet(forge_.Url(c.path), status, &body, nullptr, abandon_, error, ProgressFn(), small),
        c.ok);
    // Far above the 1.5 seconds allowed, so a busy machine passes while an unbounded wait fails.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(error, c.error);
    // Holds for refused answers too: the body does not grow past the limit before the client gives
    // up.
    EXPECT_LE(body.size(), 1000u);
  }
}

TEST_F(HttpGetTest, MemoryModeTakesAnAnswerOfAMebibyteByDefault) {
  std::string body;
  // 1,048,576 bytes is the default limit itself; the request below asks for one byte more.
  const Result result = Fetch(forge_.Url("/big/1048576"), body);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(body, test::ForgePattern(1048576));
  const Result larger = Fetch(forge_.Url("/big/1048577"), body);
  EXPECT_FALSE(larger.ok);
  EXPECT_EQ(larger.error, "the forge's answer is too large");
}

// A setup may be large and the line slow: a download is held only to the stall rule, never to an
// answer's limits.
TEST_F(HttpGetTest, FileModeIsNotBoundByTheAnswerLimits) {
  forge_.Put("setup.exe", "MZsetup!");
  std::string error;
  int status = 0;
  // The file has 8 bytes, twice this size limit, and arrives slowly, so applying the limits to a
  // file would make the download fail.
  const AnswerLimits small{4, std::chrono::milliseconds(500)};
  ASSERT_TRUE(HttpGet(forge_.Url("/drip/setup.exe"), status, nullptr, &target_, abandon_, error,
                      ProgressFn(), small))
      << error;
  EXPECT_EQ(Target(), "MZsetup!");
}

// Closing the launcher ends a transfer in flight within about a second.
TEST_F(HttpGetTest, AbandonedTransfersEndAtOnce) {
  forge_.Put("setup.exe", std::string(64, 'x'));
  // Download blocks this thread, so the flag has to be raised from another one; it is atomic for
  // that reason.
  std::thread closer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abandon_ = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const Result result = Download(forge_.Url("/drip/setup.exe"), target_);
  // A std::thread destroyed before it is joined ends the process, and the thread uses this
  // fixture, so it is joined before the checks.
  closer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "the launcher is closing");
  // An abandoned download leaves no partial file behind.
  EXPECT_EQ(Target(), std::nullopt);
}

}  // namespace
}  // namespace core
