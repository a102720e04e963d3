// The release answers the HTTPS client must take or refuse, as one table of cases run against both
// backends of platform/http.h through core::HttpGet in memory mode: libcurl on Linux
// (tests/update/answer_cases_test.cpp) and WinHTTP under Wine (tests/windows/win32_http_test.cpp),
// each against the tests' own forge (tests/update/forge_server.py) on loopback. A case that Wine
// answers otherwise than Windows carries the reason; the Windows tests skip it under Wine only.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "update/http_get.h"

namespace test {

// Where Wine's WinHTTP parts from Windows'.
inline constexpr const char* kWineEndsCutChunks =
    "Wine's WinHTTP ends a chunked body at the end of its connection as if the last chunk had "
    "come, and tells the program nothing";
inline constexpr const char* kWineEndsAtAnyClose =
    "Wine's WinHTTP ends a body without a length at the end of its connection, with or without "
    "TLS's closing message, and tells the program nothing";

// The file every case asks for, under the path of its kind.
inline constexpr const char* kAnswerName = "latest.json";
inline const std::string& AnswerBody() {
  static const std::string body =
      "{\"tag_name\":\"v0.1.2\",\"assets\":[" + std::string(200, ' ') + "]}";
  return body;
}

// Smaller than the program's own limits, so that a case beyond them ends in seconds; the limits'
// own sizes have cases of their own (kDefaultLimitCases).
inline const core::AnswerLimits kAnswerLimits{1000, std::chrono::milliseconds(2000)};

struct AnswerCase {
  const char* what;
  std::string path;   // on the forge
  bool ok;
  std::string error;  // "untouched" when ok
  int status;         // 0 when no final answer came
  const char* wineDiffers = nullptr;
  // The forge holds back its final answer for seconds when the client gives up (the system's HTTP
  // stack follows redirects inside one call): a backend whose calls run on a thread of their own
  // leaves that thread waiting there, until the call gives up by itself.
  bool silentAtTheEnd = false;
};

inline std::vector<AnswerCase> AnswerCases() {
  const std::string name = kAnswerName;
  return {
      {"whole, with its length", "/files/" + name, true, "untouched", 200},
      {"whole, in chunks", "/chunked/" + name, true, "untouched", 200},
      {"whole, without a length", "/nolength/" + name, true, "untouched", 200},
      {"whole, the connection kept open", "/keepalive/" + name, true, "untouched", 200},
      {"after a redirect", "/redirect/files/" + name, true, "untouched", 200},
      {"exactly the size limit", "/big/1000", true, "untouched", 200},
      {"announced beyond the size limit", "/big/1001", false, "the forge's answer is too large",
       200},
      {"sent beyond it without a length", "/endless/" + name, false,
       "the forge's answer is too large", 200},
      {"a byte now and then", "/drip/" + name, false, "the forge's answer took too long", 200},
      {"silence before the head", "/late/" + name, false, "the forge's answer took too long", 0,
       nullptr, true},
      {"a slow loop of redirects", "/slow-redirect/" + name, false,
       "the forge's answer took too long", 0, nullptr, true},
      {"a redirect to plain http", "/redirect-http/files/" + name, false,
       "no connection to the forge", 0},
      {"short of its length", "/short/" + name, false, "the download stopped early", 200},
      {"chunks without the last one", "/chunked-cut/" + name, false, "the download stopped early",
       200, kWineEndsCutChunks},
      {"a chunk cut inside", "/chunked-cut-inside/" + name, false, "the download stopped early",
       200, kWineEndsCutChunks},
      {"no length, and no closing message", "/nolength-cut/" + name, false,
       "the download stopped early", 200, kWineEndsAtAnyClose},
      {"reset halfway", "/broken/" + name, false, "the connection broke", 200},
  };
}

// The program's own limits at their edge, read with the default AnswerLimits.
inline std::vector<AnswerCase> DefaultLimitCases() {
  return {
      {"one mebibyte", "/big/1048576", true, "untouched", 200},
      {"a byte more", "/big/1048577", false, "the forge's answer is too large", 200},
  };
}

}  // namespace test
