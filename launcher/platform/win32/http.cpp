// WinHTTP carries the request: the connection, TLS with the system's certificate checks, proxy
// discovery and redirects. Its default redirect policy never follows https to http. The bounds
// the caller sets (the total time, the abandon flag) are kept here, on the caller's thread.
#include "platform/http.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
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

// A redirect that WinHTTP declined to follow (its policy never leaves https for http) comes back as
// the final answer; it is refused as libcurl refuses it, before any head.
bool IsRedirect(HINTERNET request, int status) {
  if (status < 300 || status >= 400) return false;
  DWORD size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                      WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

bool IsChunked(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  return WinHttpQueryHeaders(request, WINHTTP_QUERY_TRANSFER_ENCODING,
                             WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX) &&
         _wcsicmp(text, L"chunked") == 0;
}

// Pieces read ahead of the caller, at most: enough to keep the line busy, little enough that a
// slow disk holds back the reading.
constexpr size_t kMaxPiecesAhead = 16;

// One transfer as its two threads see it. WinHTTP's calls block for as long as their own timeouts
// allow (a minute for each read), so they run on a thread of the transfer's own, and the caller's
// thread waits on this record, where it can keep to the total time and the abandon flag. A
// transfer given up goes on alone until its next call returns and then ends; it touches nothing
// but this record, which it shares.
struct Exchange {
  std::mutex lock;
  std::condition_variable changed;
  // Written by the transfer's thread.
  bool headArrived = false;
  int status = 0;
  std::string contentLength;
  std::deque<std::string> pieces;
  std::optional<HttpsOutcome> end;  // how the transfer's own part ended
  // Written by the caller's thread.
  std::optional<bool> headAccepted;
  bool givenUp = false;
};

// The transfer's thread: the request, its head, then its body piece by piece into the exchange.
class WinHttpTransfer {
 public:
  WinHttpTransfer(HttpsRequest request, std::shared_ptr<Exchange> exchange)
      : request_(std::move(request)), exchange_(std::move(exchange)) {}

  void Run() { Finish(Transfer()); }

 private:
  void Finish(HttpsOutcome outcome) {
    const std::lock_guard<std::mutex> hold(exchange_->lock);
    exchange_->end = outcome;
    exchange_->changed.notify_all();
  }

  HttpsOutcome Transfer() {
    UrlParts parts;
    if (!CrackUrl(Utf8ToWide(request_.url), parts) || !parts.https)
      return HttpsOutcome::NoResponse;
    const std::wstring target = std::wstring(parts.path) + parts.extra;
    const InternetHandle session(WinHttpOpen(Utf8ToWide(request_.userAgent).c_str(),
                                             WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return HttpsOutcome::NoResponse;
    const InternetHandle connection(WinHttpConnect(session.Get(), parts.host, parts.port, 0));
    if (!connection) return HttpsOutcome::NoResponse;
    const InternetHandle handle(WinHttpOpenRequest(connection.Get(), L"GET", target.c_str(),
                                                   nullptr, WINHTTP_NO_REFERER,
                                                   WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                   WINHTTP_FLAG_SECURE));
    if (!handle) return HttpsOutcome::NoResponse;
    const HttpsTimeouts& t = request_.timeouts;
    WinHttpSetTimeouts(handle.Get(), t.resolveMs, t.connectMs, t.sendMs, t.receiveMs);

    const std::wstring header = L"Accept: " + Utf8ToWide(request_.accept) + L"\r\n";
    int status = 0;
    if (!WinHttpSendRequest(handle.Get(), header.c_str(), static_cast<DWORD>(header.size()),
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(handle.Get(), nullptr) || !QueryStatus(handle.Get(), status) ||
        IsRedirect(handle.Get(), status))
      return HttpsOutcome::NoResponse;
    if (!OfferHead(status, QueryContentLength(handle.Get()))) return HttpsOutcome::Stopped;
    return ReadBody(handle.Get(), IsChunked(handle.Get()));
  }

  // Hands the head over and waits for the caller's verdict on it.
  bool OfferHead(int status, std::string contentLength) {
    std::unique_lock<std::mutex> hold(exchange_->lock);
    exchange_->headArrived = true;
    exchange_->status = status;
    exchange_->contentLength = std::move(contentLength);
    exchange_->changed.notify_all();
    exchange_->changed.wait(hold, [&] { return exchange_->headAccepted || exchange_->givenUp; });
    return !exchange_->givenUp && *exchange_->headAccepted;
  }

  // Each read asks for no more than is already here: a read that asks for more waits until its
  // whole buffer is full, which on an answer that drips is the rest of the answer, and a transfer
  // given up meanwhile could not end until then.
  HttpsOutcome ReadBody(HINTERNET handle, bool chunked) {
    std::vector<char> buffer(std::max<size_t>(request_.chunkSize, 1));
    for (;;) {
      DWORD available = 0;
      DWORD got = 0;
      if (!WinHttpQueryDataAvailable(handle, &available) ||
          (available > 0 &&
           !WinHttpReadData(handle, buffer.data(),
                            std::min(available, static_cast<DWORD>(buffer.size())), &got))) {
        // A chunked body whose connection ends before the last chunk fails here.
        const bool cut = chunked && GetLastError() == ERROR_WINHTTP_CONNECTION_ERROR;
        return cut ? HttpsOutcome::Cut : HttpsOutcome::ReadFailed;
      }
      if (got == 0) return HttpsOutcome::Ended;
      std::unique_lock<std::mutex> hold(exchange_->lock);
      exchange_->changed.wait(hold, [&] {
        return exchange_->pieces.size() < kMaxPiecesAhead || exchange_->givenUp;
      });
      if (exchange_->givenUp) return HttpsOutcome::Stopped;
      exchange_->pieces.emplace_back(buffer.data(), got);
      exchange_->changed.notify_all();
    }
  }

  const HttpsRequest request_;
  const std::shared_ptr<Exchange> exchange_;
};

// How often the caller's thread looks at the clock and the abandon flag while it waits.
constexpr std::chrono::milliseconds kTick{250};

// The caller's side: hands the head and the pieces to the callbacks on this thread, and gives the
// transfer up when the total time is spent or the flag is raised.
class CallerSide {
 public:
  CallerSide(const HttpsRequest& request, std::shared_ptr<Exchange> exchange)
      : request_(request), exchange_(std::move(exchange)) {
    if (request.totalTime.count() > 0)
      deadline_ = std::chrono::steady_clock::now() + request.totalTime;
  }

  HttpsOutcome Run(const HttpsHeadFn& onHead, const HttpsBodyFn& onBody) {
    std::unique_lock<std::mutex> hold(exchange_->lock);
    for (;;) {
      if (request_.abandon != nullptr && request_.abandon->load())
        return GiveUp(HttpsOutcome::Abandoned);
      if (std::chrono::steady_clock::now() >= deadline_) return GiveUp(HttpsOutcome::OutOfTime);
      if (exchange_->headArrived && !exchange_->headAccepted) {
        const int status = exchange_->status;
        const std::string length = exchange_->contentLength;
        hold.unlock();
        const bool accepted = onHead(status, length);
        hold.lock();
        exchange_->headAccepted = accepted;
        exchange_->changed.notify_all();
        if (!accepted) return GiveUp(HttpsOutcome::Stopped);
        continue;
      }
      if (!exchange_->pieces.empty()) {
        std::string piece = std::move(exchange_->pieces.front());
        exchange_->pieces.pop_front();
        exchange_->changed.notify_all();
        hold.unlock();
        const bool wanted = onBody(piece.data(), piece.size());
        hold.lock();
        if (!wanted) return GiveUp(HttpsOutcome::Stopped);
        continue;
      }
      if (exchange_->end) return *exchange_->end;
      exchange_->changed.wait_for(hold, kTick);
    }
  }

 private:
  HttpsOutcome GiveUp(HttpsOutcome outcome) {
    exchange_->givenUp = true;
    exchange_->changed.notify_all();
    return outcome;
  }

  const HttpsRequest& request_;
  const std::shared_ptr<Exchange> exchange_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

// How long the caller waits, once it is done with a transfer, for the transfer's thread to close
// its handles and end. A thread that is not blocked on the line needs a few milliseconds: it at
// most finishes a read whose data is already here. Only one that WinHTTP holds on a silent line
// outlives the wait, and goes on alone until that call returns.
constexpr std::chrono::milliseconds kClosingWait{1000};

// The transfers' threads that have not ended yet.
std::atomic<int> g_transfersAtWork{0};

}  // namespace

HttpsOutcome HttpsGet(const HttpsRequest& request, const HttpsHeadFn& onHead,
                      const HttpsBodyFn& onBody) {
  auto exchange = std::make_shared<Exchange>();
  std::thread transfer;
  g_transfersAtWork.fetch_add(1);
  try {
    transfer = std::thread([job = std::make_shared<WinHttpTransfer>(request, exchange)] {
      job->Run();
      g_transfersAtWork.fetch_sub(1);
    });
  } catch (const std::system_error&) {
    g_transfersAtWork.fetch_sub(1);
    return HttpsOutcome::NoResponse;
  }
  const HttpsOutcome outcome = CallerSide(request, exchange).Run(onHead, onBody);
  // A transfer given up a moment ago is still closing its handles. Left to itself, it would race
  // the program's exit, which would end it in the middle of WinHTTP's calls, whatever they hold.
  bool ended = false;
  {
    std::unique_lock<std::mutex> hold(exchange->lock);
    ended = exchange->changed.wait_for(hold, kClosingWait,
                                       [&] { return exchange->end.has_value(); });
  }
  if (ended) transfer.join();
  else transfer.detach();
  return outcome;
}

int HttpsTransfersAtWork() { return g_transfersAtWork.load(); }

}  // namespace platform
