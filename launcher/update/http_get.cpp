/*
 * Fetches an https URL with one blocking request, either appending the answer to a string or
 * writing it to a file. The URL is split and checked before any contact; then two callbacks drive
 * the transfer, one judging the status and announced length, the other taking each piece of the
 * body. They share the byte counts, the open file and the failure message with the code that
 * follows the request, which turns the outcome into one result. Only there is the file closed, the
 * error handed to the caller and a failed download deleted.
 */
#include "update/http_get.h"

#include <algorithm>
#include <string_view>

#include "core/locations.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/text.h"

namespace core {
namespace {

// The URL splitter's buffers: longer parts make a URL unusable. Counted in UTF-16 units.
constexpr size_t kMaxHost = 255;
constexpr size_t kMaxPath = 2047;
constexpr size_t kMaxExtra = 2047;

constexpr size_t kReadSize = 65536;

constexpr platform::HttpsTimeouts kTimeouts{10000, 10000, 15000, 60000};

enum class Scheme { Http, Https };

// Counts what the text would take in UTF-16 whatever the width of wchar_t, so the limits refuse
// the same URLs on every platform: U+1F600 counts as 2 either way.
size_t Utf16Length(std::wstring_view text) {
  size_t units = 0;
  // A code point beyond 16 bits takes two units; a 16-bit wchar_t is one unit already.
  for (const wchar_t c : text) units += (static_cast<uint32_t>(c) >> 16) != 0 ? 2 : 1;
  return units;
}

// Folds only A to Z, so the result does not depend on the locale.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? c + 32 : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Five digits at most keep the value at 99999 or less, so it cannot overflow before the range
// test. Port 0 is refused, and so is the empty text left by "host:".
bool ValidPort(std::wstring_view digits) {
  if (digits.empty() || digits.size() > 5) return false;
  unsigned value = 0;
  for (const wchar_t c : digits) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<unsigned>(c - L'0');
  }
  return value >= 1 && value <= 65535;
}

// Splits scheme://[user@]host[:port][/path][?query or #fragment] and checks each part against
// the splitter's limits. Only http and https are URLs here.
bool SplitUrl(std::wstring_view url, Scheme& scheme) {
  for (const wchar_t c : url)
    if (c <= L' ' || c == 0x7F) return false;
  const size_t separator = url.find(L"://");
  if (separator == std::wstring_view::npos) return false;
  const std::wstring_view name = url.substr(0, separator);
  if (EqualsNoCase(name, L"https")) scheme = Scheme::Https;
  else if (EqualsNoCase(name, L"http")) scheme = Scheme::Http;
  else return false;

  const std::wstring_view rest = url.substr(separator + 3);
  // Without a delimiter the search gives npos, which min turns into the whole length.
  const size_t authorityEnd = std::min(rest.find_first_of(L"/?#"), rest.size());
  std::wstring_view authority = rest.substr(0, authorityEnd);
  // The last @ ends the user part, so "a@b@host" is checked as "host".
  const size_t at = authority.rfind(L'@');
  if (at != std::wstring_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return false;
  std::wstring_view host;
  std::wstring_view port;
  // The literal has colons of its own, so the port is looked for only after the closing bracket:
  // "[::1]:443" gives "[::1]" and ":443".
  if (authority.front() == L'[') {  // an IPv6 literal
    const size_t hostEnd = authority.find(L']');
    if (hostEnd == std::wstring_view::npos) return false;
    host = authority.substr(0, hostEnd + 1);
    port = authority.substr(hostEnd + 1);
    if (!port.empty() && port.front() != L':') return false;
  } else {
    const size_t colon = authority.find(L':');
    host = authority.substr(0, colon);
    if (colon != std::wstring_view::npos) port = authority.substr(colon);
  }
  if (host.empty() || Utf16Length(host) > kMaxHost) return false;
  if (!port.empty() && !ValidPort(port.substr(1))) return false;

  // The delimiter counts towards the second part: "/a?b=1" is measured as "/a" and "?b=1".
  const std::wstring_view target = rest.substr(authorityEnd);
  const size_t extraStart = std::min(target.find_first_of(L"?#"), target.size());
  return Utf16Length(target.substr(0, extraStart)) <= kMaxPath &&
         Utf16Length(target.substr(extraStart)) <= kMaxExtra;
}

// The Content-Length header as a base-10 number; 0 (not announced) when absent or unreadable.
uint64_t ParseLength(std::string_view text) {
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

bool AcceptableUrl(const std::string& url, std::string& error) {
  Scheme scheme;
  if (url.empty() || !SplitUrl(platform::Utf8ToWide(url), scheme)) {
    error = "bad URL";
    return false;
  }
  // Plain http gets through the splitter so that it can be refused here with its own message
  // instead of "bad URL".
  if (scheme != Scheme::Https) {
    error = "refusing a plain http URL";
    return false;
  }
  return true;
}

bool HttpGet(const std::string& url, int& status, std::string* body, const std::wstring* filePath,
             const std::atomic<bool>& abandon, std::string& error, const ProgressFn& progress,
             const AnswerLimits& limits) {
  status = 0;
  // Returns before the cleanup at the end, so a refused URL leaves a file already at filePath
  // alone.
  if (!AcceptableUrl(url, error)) return false;

  const bool memoryMode = filePath == nullptr;
  platform::HttpsRequest request{url, std::string("VantrelRecomp-Launcher/") + kBuildVersion,
                                 "application/json", kReadSize, kTimeouts};
  if (memoryMode) request.totalTime = limits.totalTime;
  request.abandon = &abandon;
  std::string message;  // the failure, once known
  uint64_t total = 0;
  uint64_t received = 0;
  platform::File file;

  const auto onHead = [&](int code, std::string_view contentLength) {
    status = code;
    if (code != 200) {
      message = "the forge answered " + std::to_string(code);
      return false;
    }
    total = ParseLength(contentLength);
    // Refuses on the announced length before any body arrives; onBody repeats the test on the
    // bytes received, for an answer that announces no length or a wrong one.
    if (memoryMode && total > limits.maxBytes) {
      message = "the forge's answer is too large";
      return false;
    }
    // Created only after a 200, so an error page never reaches the file.
    if (filePath != nullptr && !file.Create(*filePath)) {
      message = "cannot write the download";
      return false;
    }
    return true;
  };
  const auto onBody = [&](const char* data, size_t size) {
    received += size;
    if (filePath != nullptr) {
      const bool written = file.Write(data, size);
      if (!written) message = "disk write failed";
      if (progress) progress(received, total);
      return written;
    }
    // Tested before the append, so this call never adds more than maxBytes to *body. Pieces taken
    // before a failure stay in it.
    if (received > limits.maxBytes) {
      message = "the forge's answer is too large";
      return false;
    }
    if (body != nullptr) body->append(data, size);
    return true;
  };

  bool ok = false;
  switch (platform::HttpsGet(request, onHead, onBody)) {
    case platform::HttpsOutcome::Ended:
      // With no announced length, a normal end is all there is to go by. Otherwise the counts must
      // match: 900 bytes of an announced 1000 fail.
      ok = total == 0 || received == total;
      if (!ok) message = "the download stopped early";
      break;
    case platform::HttpsOutcome::Cut: message = "the download stopped early"; break;
    case platform::HttpsOutcome::Stopped: break;  // the callback left its message
    case platform::HttpsOutcome::NoResponse: message = "no connection to the forge"; break;
    case platform::HttpsOutcome::ReadFailed: message = "the connection broke"; break;
    case platform::HttpsOutcome::OutOfTime: message = "the forge's answer took too long"; break;
    case platform::HttpsOutcome::Abandoned: message = "the launcher is closing"; break;
  }
  // Data that the system could not write out may surface only when the file is closed; a setup
  // that is short of its last bytes must never count as downloaded.
  if (file.IsOpen() && !file.Close() && ok) {
    ok = false;
    message = "disk write failed";
  }
  if (ok) return true;
  error = message;
  // The file was closed above, whatever the outcome, because Windows may refuse to delete one that
  // is still open.
  if (filePath != nullptr) platform::RemoveFile(*filePath);
  return false;
}

}  // namespace core
