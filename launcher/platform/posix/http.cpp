// libcurl in the place of WinHTTP. Only https is spoken, for the request and for every redirect;
// certificates and host names are verified; the standard proxy variables are honoured; the
// certificate authorities come from SSL_CERT_FILE when it is set, else from the system bundle.
#include "platform/http.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>

namespace platform {
namespace {

// libcurl's global set-up is not safe to race with the first transfer of another thread.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// One transfer's state, shared by libcurl's callbacks. libcurl reports every response it sees,
// redirects and interim answers included, so the head handed to the caller is held back until it
// is known to be the final one.
struct Transfer {
  CURL* curl = nullptr;
  const HttpsHeadFn* onHead = nullptr;
  const HttpsBodyFn* onBody = nullptr;
  std::string contentLength;  // of the response whose head is being read
  bool chunked = false;       // of the response whose head is being read
  bool sawLocation = false;
  // The server ended TLS with its closing message (close_notify) rather than just dropping the
  // connection.
  bool closeNotified = false;
  bool headDelivered = false;
  bool stoppedByCaller = false;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  const std::atomic<bool>* abandon = nullptr;
  bool outOfTime = false;
  bool abandoned = false;

  bool DeliverHead() {
    headDelivered = true;
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if ((*onHead)(static_cast<int>(code), contentLength)) return true;
    stoppedByCaller = true;
    return false;
  }
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  const std::string_view line = Trim(std::string_view(data, bytes));
  if (line.substr(0, 5) == "HTTP/") {  // a new response begins
    transfer.contentLength.clear();
    transfer.chunked = false;
    transfer.sawLocation = false;
    return bytes;
  }
  if (!line.empty()) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return bytes;
    const std::string_view name = Trim(line.substr(0, colon));
    if (EqualsNoCase(name, "content-length")) transfer.contentLength = Trim(line.substr(colon + 1));
    if (EqualsNoCase(name, "location")) transfer.sawLocation = true;
    if (EqualsNoCase(name, "transfer-encoding"))
      transfer.chunked = EqualsNoCase(Trim(line.substr(colon + 1)), "chunked");
    return bytes;
  }
  // The blank line that ends a head. Interim answers and redirects that libcurl follows are not
  // the final response; anything else is.
  long code = 0;
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &code);
  const bool interim = code < 200;
  const bool redirect = code >= 300 && code < 400 && transfer.sawLocation;
  if (interim || redirect || transfer.headDelivered) return bytes;
  return transfer.DeliverHead() ? bytes : 0;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (!transfer.headDelivered && !transfer.DeliverHead()) return 0;
  if ((*transfer.onBody)(data, bytes)) return bytes;
  transfer.stoppedByCaller = true;
  return 0;
}

// libcurl calls this about once a second whatever the transfer does, and while it waits too: a
// server that sends without end, or a byte now and then, meets the total time here.
int OnTick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.abandon != nullptr && transfer.abandon->load()) {
    transfer.abandoned = true;
    return 1;
  }
  if (std::chrono::steady_clock::now() >= transfer.deadline) {
    transfer.outOfTime = true;
    return 1;
  }
  return 0;
}

// A body with neither a length nor chunks ends where the connection does, and only TLS's closing
// message tells that end from a connection cut short (TLS's own rule for such a body). libcurl
// takes both as the end; OpenSSL reports each alert it reads here.
void NoteAlert(const SSL* ssl, int where, int value) {
  if ((where & SSL_CB_READ_ALERT) != SSL_CB_READ_ALERT || (value & 0xFF) != SSL_AD_CLOSE_NOTIFY)
    return;
  auto* transfer = static_cast<Transfer*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
  if (transfer != nullptr) transfer->closeNotified = true;
}

CURLcode WatchForTheClosingMessage(CURL*, void* context, void* user) {
  auto* ssl = static_cast<SSL_CTX*>(context);
  SSL_CTX_set_app_data(ssl, user);
  SSL_CTX_set_info_callback(ssl, NoteAlert);
  return CURLE_OK;
}

// An answer that carries no body whatever its head says.
bool HasNoBody(long status) { return status < 200 || status == 204 || status == 304; }

void ApplyCertificateAuthorities(CURL* curl) {
  const char* bundle = std::getenv("SSL_CERT_FILE");
  if (bundle == nullptr || *bundle == '\0') return;
  curl_easy_setopt(curl, CURLOPT_CAINFO, bundle);
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
}

void ApplyOptions(CURL* curl, const HttpsRequest& request, curl_slist* headers,
                  Transfer& transfer) {
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // A proxy's answer to CONNECT is not the server's: it must never be taken for the final head.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);  // WinHTTP's own limit
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  ApplyCertificateAuthorities(curl);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, WatchForTheClosingMessage);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // callers may be worker threads
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(request.chunkSize));
  // libcurl has one budget for name resolution, connection and TLS handshake, and measures
  // stalls rather than single sends and reads: a transfer that moves less than a byte a second
  // for the receive time ends, which is "no data for that long" in practice. The request itself
  // is a few hundred bytes, so the send time needs no budget of its own.
  const HttpsTimeouts& t = request.timeouts;
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.resolveMs + t.connectMs));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>((t.receiveMs + 999) / 1000));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTick);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
}

// A body that only the end of the connection ends: no length, no chunks.
bool EndsWithTheConnection(const Transfer& transfer) {
  long status = 0;
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
  return transfer.contentLength.empty() && !transfer.chunked && !HasNoBody(status);
}

}  // namespace

HttpsOutcome HttpsGet(const HttpsRequest& request, const HttpsHeadFn& onHead,
                      const HttpsBodyFn& onBody) {
  InitCurlOnce();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return HttpsOutcome::NoResponse;
  const std::string accept = "Accept: " + request.accept;
  curl_slist* headers = curl_slist_append(nullptr, accept.c_str());
  Transfer transfer;
  transfer.curl = curl;
  transfer.onHead = &onHead;
  transfer.onBody = &onBody;
  transfer.abandon = request.abandon;
  if (request.totalTime.count() > 0)
    transfer.deadline = std::chrono::steady_clock::now() + request.totalTime;
  ApplyOptions(curl, request, headers, transfer);

  const CURLcode code = curl_easy_perform(curl);
  HttpsOutcome outcome;
  if (transfer.abandoned) {
    outcome = HttpsOutcome::Abandoned;
  } else if (transfer.outOfTime) {
    outcome = HttpsOutcome::OutOfTime;
  } else if (transfer.stoppedByCaller) {
    outcome = HttpsOutcome::Stopped;
  } else if (code == CURLE_OK) {
    // A final response without a body (or one whose redirect libcurl declined to follow).
    outcome = transfer.headDelivered || transfer.DeliverHead() ? HttpsOutcome::Ended
                                                               : HttpsOutcome::Stopped;
    if (outcome == HttpsOutcome::Ended && EndsWithTheConnection(transfer) &&
        !transfer.closeNotified)
      outcome = HttpsOutcome::Cut;
  } else if (!transfer.headDelivered) {
    outcome = HttpsOutcome::NoResponse;
  } else if (code == CURLE_PARTIAL_FILE) {
    // The server closed before the end it announced: short of its length, or before the last
    // chunk.
    outcome = HttpsOutcome::Cut;
  } else {
    outcome = HttpsOutcome::ReadFailed;
  }
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  return outcome;
}

// libcurl's easy interface works on the caller's thread and is cleaned up before HttpsGet returns.
int HttpsTransfersAtWork() { return 0; }

}  // namespace platform
