// WinHTTP carries the request: the connection, TLS with the system's certificate checks, proxy
// discovery and redirects. Its default redirect policy never follows https to http.
#include "platform/http.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <vector>

#include "platform/text.h"

namespace platform {
namespace {

// The splitter's buffers, in UTF-16 units with the terminator.
constexpr DWORD kHostBuffer = 256;
// A path or query that does not fit its buffer makes the split fail, so HttpsGet answers
// NoResponse.
constexpr DWORD kPathBuffer = 2048;
constexpr DWORD kExtraBuffer = 2048;
// The Content-Length header as text.
constexpr DWORD kLengthBufferBytes = 64;

// A WinHTTP handle closed when it goes.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  // A copy would close the same handle twice.
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

struct UrlParts {
  wchar_t host[kHostBuffer] = {};
  wchar_t path[kPathBuffer] = {};
  wchar_t extra[kExtraBuffer] = {};
  INTERNET_PORT port = 0;
  bool https = false;
};

// Given buffers, the splitter copies each part with its terminator: "/a?b=1" after the host leaves
// "/a" in path and "?b=1" in extra. False when the URL cannot be split.
bool CrackUrl(const std::wstring& url, UrlParts& parts) {
  URL_COMPONENTS components{};
  components.dwStructSize = sizeof components;
  components.lpszHostName = parts.host;
  components.dwHostNameLength = kHostBuffer;
  components.lpszUrlPath = parts.path;
  components.dwUrlPathLength = kPathBuffer;
  components.lpszExtraInfo = parts.extra;
  components.dwExtraInfoLength = kExtraBuffer;
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &components)) return false;
  parts.port = components.nPort;
  parts.https = components.nScheme == INTERNET_SCHEME_HTTPS;
  return true;
}

bool QueryStatus(HINTERNET request, int& status) {
  DWORD code = 0;
  DWORD size = sizeof code;
  // The number flag has the status written as a DWORD; without it the header would come as text.
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX))
    return false;
  status = static_cast<int>(code);
  return true;
}

// The header's text, empty when the response has none.
std::string QueryContentLength(HINTERNET request) {
  wchar_t text[kLengthBufferBytes / sizeof(wchar_t)] = {};
  DWORD size = kLengthBufferBytes;
  // On success size is the byte count without the terminator: "1234" gives 8 bytes, so 4 units. A
  // value too long for the buffer also ends as empty.
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                           text, &size, WINHTTP_NO_HEADER_INDEX))
    return std::string();
  return WideToUtf8(std::wstring_view(text, size / sizeof(wchar_t)));
}

}  // namespace

// Blocks the calling thread until the transfer ends. onHead runs once, before the body, for
// whatever status came, 404 included; onBody then gets the pieces in order. Either one ends the
// transfer by returning false, which gives Stopped.
HttpsOutcome HttpsGet(const HttpsRequest& request, const HttpsHeadFn& onHead,
                      const HttpsBodyFn& onBody) {
  UrlParts parts;
  // A URL of another scheme is refused before any connection is made.
  if (!CrackUrl(Utf8ToWide(request.url), parts) || !parts.https) return HttpsOutcome::NoResponse;
  const std::wstring target = std::wstring(parts.path) + parts.extra;

  // The request, connection and session handles close in reverse order of declaration, each before
  // the one it was opened from.
  const InternetHandle session(WinHttpOpen(Utf8ToWide(request.userAgent).c_str(),
                                           WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return HttpsOutcome::NoResponse;
  const InternetHandle connection(WinHttpConnect(session.Get(), parts.host, parts.port, 0));
  if (!connection) return HttpsOutcome::NoResponse;
  // The secure flag is what turns TLS on; the port alone does not.
  const InternetHandle handle(WinHttpOpenRequest(connection.Get(), L"GET", target.c_str(), nullptr,
                                                 WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                 WINHTTP_FLAG_SECURE));
  if (!handle) return HttpsOutcome::NoResponse;
  const HttpsTimeouts& t = request.timeouts;
  // Set before sending, since resolving and connecting happen during the send.
  WinHttpSetTimeouts(handle.Get(), t.resolveMs, t.connectMs, t.sendMs, t.receiveMs);

  const std::wstring header = L"Accept: " + Utf8ToWide(request.accept) + L"\r\n";
  int status = 0;
  // The status can be read only once the response headers have been received.
  if (!WinHttpSendRequest(handle.Get(), header.c_str(), static_cast<DWORD>(header.size()),
                          WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(handle.Get(), nullptr) || !QueryStatus(handle.Get(), status))
    return HttpsOutcome::NoResponse;
  if (!onHead(status, QueryContentLength(handle.Get()))) return HttpsOutcome::Stopped;

  // At least one byte, because a read of zero bytes would look like the end of the body.
  std::vector<char> buffer(std::max<size_t>(request.chunkSize, 1));
  for (;;) {
    DWORD got = 0;
    // A read may fill only part of the buffer, so got, not the buffer's size, goes to onBody. The
    // next read overwrites the bytes. On ReadFailed, earlier pieces may already have been
    // delivered.
    if (!WinHttpReadData(handle.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got))
      return HttpsOutcome::ReadFailed;
    if (got == 0) return HttpsOutcome::Ended;
    if (!onBody(buffer.data(), got)) return HttpsOutcome::Stopped;
  }
}

}  // namespace platform
