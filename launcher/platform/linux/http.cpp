// libcurl in the place of WinHTTP. Only https is spoken, for the request and for every redirect;
// certificates and host names are verified; the standard proxy variables are honoured; the
// certificate authorities come from SSL_CERT_FILE when it is set, else from the system bundle.
#include "platform/http.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/posix/loaded_library.h"

namespace platform {
namespace {

// libcurl and the OpenSSL under it are opened by the first transfer: only the release check and
// the self-update speak to the network.
struct CurlFunctions {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;

  void Bind(SymbolBinder& from) {
    VNR_BIND_FUNCTION(from, global_init, curl_global_init);
    VNR_BIND_FUNCTION(from, easy_init, curl_easy_init);
    VNR_BIND_FUNCTION(from, easy_setopt, curl_easy_setopt);
    VNR_BIND_FUNCTION(from, easy_getinfo, curl_easy_getinfo);
    VNR_BIND_FUNCTION(from, easy_perform, curl_easy_perform);
    VNR_BIND_FUNCTION(from, easy_cleanup, curl_easy_cleanup);
    VNR_BIND_FUNCTION(from, slist_append, curl_slist_append);
    VNR_BIND_FUNCTION(from, slist_free_all, curl_slist_free_all);
  }
  // libcurl's global set-up is not safe to race with the first transfer of another thread (in
  // older versions not even with itself): it runs inside the load, which happens once.
  bool Start(std::string& error) {
    if (global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) return true;
    error = "libcurl did not start";
    return false;
  }
};

// The alerts TLS reads come from OpenSSL itself (see NoteAlert).
struct SslFunctions {
  decltype(&SSL_CTX_set_ex_data) ctx_set_ex_data;
  decltype(&SSL_CTX_get_ex_data) ctx_get_ex_data;
  decltype(&SSL_CTX_set_info_callback) ctx_set_info_callback;
  decltype(&SSL_get_SSL_CTX) get_ssl_ctx;

  void Bind(SymbolBinder& from) {
    VNR_BIND_FUNCTION(from, ctx_set_ex_data, SSL_CTX_set_ex_data);
    VNR_BIND_FUNCTION(from, ctx_get_ex_data, SSL_CTX_get_ex_data);
    VNR_BIND_FUNCTION(from, ctx_set_info_callback, SSL_CTX_set_info_callback);
    VNR_BIND_FUNCTION(from, get_ssl_ctx, SSL_get_SSL_CTX);
  }
};

// The slot of an SSL_CTX's application data (OpenSSL's SSL_CTX_set_app_data uses the same).
constexpr int kAppDataSlot = 0;

const CurlFunctions* LoadCurl() {
  static LoadedLibrary<CurlFunctions> library("libcurl.so.4");
  std::string error;
  return library.Get(error);
}

// libcurl has already mapped it by the time a transfer asks; this finds the same copy.
const SslFunctions* LoadSsl() {
  static LoadedLibrary<SslFunctions> library("libssl.so.3");
  std::string error;
  return library.Get(error);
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
  const CurlFunctions* api = nullptr;
  const SslFunctions* ssl = nullptr;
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
    api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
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
  transfer.api->easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &code);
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
  const SslFunctions* functions = LoadSsl();  // loaded before the transfer began
  auto* transfer = static_cast<Transfer*>(
      functions->ctx_get_ex_data(functions->get_ssl_ctx(ssl), kAppDataSlot));
  if (transfer != nullptr) transfer->closeNotified = true;
}

CURLcode WatchForTheClosingMessage(CURL*, void* context, void* user) {
  auto* ssl = static_cast<SSL_CTX*>(context);
  const SslFunctions& functions = *static_cast<Transfer*>(user)->ssl;
  functions.ctx_set_ex_data(ssl, kAppDataSlot, user);
  functions.ctx_set_info_callback(ssl, NoteAlert);
  return CURLE_OK;
}

// An answer that carries no body whatever its head says.
bool HasNoBody(long status) { return status < 200 || status == 204 || status == 304; }

void ApplyCertificateAuthorities(const CurlFunctions& api, CURL* curl) {
  const char* bundle = std::getenv("SSL_CERT_FILE");
  if (bundle == nullptr || *bundle == '\0') return;
  api.easy_setopt(curl, CURLOPT_CAINFO, bundle);
  api.easy_setopt(curl, CURLOPT_CAPATH, nullptr);
}

void ApplyOptions(const HttpsRequest& request, curl_slist* headers, Transfer& transfer) {
  const CurlFunctions& api = *transfer.api;
  CURL* curl = transfer.curl;
  api.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // A proxy's answer to CONNECT is not the server's: it must never be taken for the final head.
  api.easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  api.easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);  // WinHTTP's own limit
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  ApplyCertificateAuthorities(api, curl);
  api.easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, WatchForTheClosingMessage);
  api.easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &transfer);
  api.easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
  api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // callers may be worker threads
  api.easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(request.chunkSize));
  // libcurl has one budget for name resolution, connection and TLS handshake, and measures
  // stalls rather than single sends and reads: a transfer that moves less than a byte a second
  // for the receive time ends, which is "no data for that long" in practice. The request itself
  // is a few hundred bytes, so the send time needs no budget of its own.
  const HttpsTimeouts& t = request.timeouts;
  api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.resolveMs + t.connectMs));
  api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>((t.receiveMs + 999) / 1000));
  api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  api.easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  api.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTick);
  api.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
}

// A body that only the end of the connection ends: no length, no chunks.
bool EndsWithTheConnection(const Transfer& transfer) {
  long status = 0;
  transfer.api->easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
  return transfer.contentLength.empty() && !transfer.chunked && !HasNoBody(status);
}

}  // namespace

HttpsOutcome HttpsGet(const HttpsRequest& request, const HttpsHeadFn& onHead,
                      const HttpsBodyFn& onBody) {
  // Without the libraries there is no connection to be had, as without a network.
  const CurlFunctions* api = LoadCurl();
  const SslFunctions* ssl = api != nullptr ? LoadSsl() : nullptr;
  if (api == nullptr || ssl == nullptr) return HttpsOutcome::NoResponse;
  CURL* curl = api->easy_init();
  if (curl == nullptr) return HttpsOutcome::NoResponse;
  const std::string accept = "Accept: " + request.accept;
  curl_slist* headers = api->slist_append(nullptr, accept.c_str());
  Transfer transfer;
  transfer.api = api;
  transfer.ssl = ssl;
  transfer.curl = curl;
  transfer.onHead = &onHead;
  transfer.onBody = &onBody;
  transfer.abandon = request.abandon;
  if (request.totalTime.count() > 0)
    transfer.deadline = std::chrono::steady_clock::now() + request.totalTime;
  ApplyOptions(request, headers, transfer);

  const CURLcode code = api->easy_perform(curl);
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
  api->easy_cleanup(curl);
  api->slist_free_all(headers);
  return outcome;
}

// libcurl's easy interface works on the caller's thread and is cleaned up before HttpsGet returns.
int HttpsTransfersAtWork() { return 0; }

}  // namespace platform
