// One HTTPS GET through the system's HTTP stack, which carries the connection, TLS with its
// certificate and host-name checks, proxies and redirects. The stack only moves bytes: what a
// status or a body means is decided by the caller.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct HttpsTimeouts {
  int resolveMs = 0;
  int connectMs = 0;
  int sendMs = 0;
  int receiveMs = 0;  // the longest wait for more data once the request is sent
};

struct HttpsRequest {
  std::string url;        // an https URL; a redirect elsewhere than https is refused
  std::string userAgent;
  std::string accept;     // the value of the Accept header
  size_t chunkSize = 65536;  // no body piece handed over is larger
  HttpsTimeouts timeouts;
  // The longest the whole transfer may take, connection included; zero sets no limit. Checked
  // about once a second.
  std::chrono::milliseconds totalTime{0};
  // While it reads true the transfer ends within about a second; may be null.
  const std::atomic<bool>* abandon = nullptr;
};

// Called once with the head of the final response (redirects followed): its status and the text of
// its Content-Length header, empty when there is none. Returning false reads none of the body.
using HttpsHeadFn = std::function<bool(int status, std::string_view contentLength)>;
// Called with each piece of the body in order. Returning false stops the transfer.
using HttpsBodyFn = std::function<bool(const char* data, size_t size)>;

enum class HttpsOutcome {
  Ended,       // the body came to its end: its length, its last chunk, or for a body with
               // neither, the end of the connection after TLS's closing message
  Cut,         // the connection ended before the end the body announced: short of its length,
               // before its last chunk, or, for a body with neither, without TLS's closing
               // message
  Stopped,     // a callback returned false
  NoResponse,  // no final response: no connection, a TLS or certificate failure, a refused
               // redirect or a timeout before the head; the head callback was not called
  ReadFailed,  // the connection failed while the body was read
  OutOfTime,   // the whole transfer took longer than its total time
  Abandoned,   // the abandon flag was raised
};

HttpsOutcome HttpsGet(const HttpsRequest& request, const HttpsHeadFn& onHead,
                      const HttpsBodyFn& onBody);

// Transfers whose HttpsGet has returned while the system's HTTP stack still holds them, waiting on
// a line that has gone silent; each ends by itself when that wait does. A transfer that is still
// at work when the process ends is ended inside the stack's calls.
int HttpsTransfersAtWork();

}  // namespace platform
