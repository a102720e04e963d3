// HTTPS GET against the release server, into memory (the release check) or into a file with
// progress (the setup download). Blocking, reentrant, no state between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace core {

// (bytes received so far, bytes announced); total is 0 when the server announced no length.
using ProgressFn = std::function<void(uint64_t received, uint64_t total)>;

// Memory mode (filePath null): the body is appended to *body, keeping at most about 4 MiB.
// File mode (filePath set): the body goes to that file, which is deleted on any failure after
// the URL was accepted; progress is called after every piece.
// status is 0 until a final response arrives. On failure error receives a fixed message; on
// success it is left as it was.
bool HttpGet(const std::string& url, int& status, std::string* body, const std::wstring* filePath,
             std::string& error, const ProgressFn& progress);

// The URL test that HttpGet makes before any contact: false with "bad URL" or "refusing a plain
// http URL" in error, for callers that must know before they start.
bool AcceptableUrl(const std::string& url, std::string& error);

}  // namespace core
