// HTTPS GET against the release server, into memory (the release check) or into a file with
// progress (the setup download). Blocking, reentrant, no state between calls.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace core {

// (bytes received so far, bytes announced); total is 0 when the server announced no length.
using ProgressFn = std::function<void(uint64_t received, uint64_t total)>;

// What one answer read into memory may cost. The release description is a few KiB and a checksum
// file less: a server that sends far more, or sends without end, or a byte now and then, is not
// giving one, and the launcher must not wait on it for ever.
struct AnswerLimits {
  size_t maxBytes = 1 << 20;
  std::chrono::milliseconds totalTime{45000};
};

// Memory mode (filePath null): the body is appended to *body; an answer beyond the limits fails
// with "the forge's answer is too large" or "the forge's answer took too long".
// File mode (filePath set): the body goes to that file, which is deleted on any failure after
// the URL was accepted; progress is called after every piece. Only the stall rule bounds it: a
// setup may be large and the line slow.
// Raising abandon (the program closing) ends the transfer within about a second with "the
// launcher is closing".
// status is 0 until a final response arrives. On failure error receives a fixed message; on
// success it is left as it was.
bool HttpGet(const std::string& url, int& status, std::string* body, const std::wstring* filePath,
             const std::atomic<bool>& abandon, std::string& error, const ProgressFn& progress,
             const AnswerLimits& limits = AnswerLimits());

// The URL test that HttpGet makes before any contact: false with "bad URL" or "refusing a plain
// http URL" in error, for callers that must know before they start.
bool AcceptableUrl(const std::string& url, std::string& error);

}  // namespace core
