// Failures the system seldom gives on a local disk but does give elsewhere, made to order for the
// tests of the callers that must notice them. A test program that links failing_calls.cpp stands
// in for two calls of the whole process: close() and the hash provider's EVP_DigestUpdate(). Both
// behave as the real ones until a test asks otherwise, and again once it is done.
#pragma once

#include <string>

namespace test {

// While it lives, closing a file whose path ends with suffix reports an I/O error (the file is
// closed all the same), as a network share or a disk found full when the written data is flushed
// reports it.
class FailingCloses {
 public:
  explicit FailingCloses(std::string suffix);
  ~FailingCloses();
  FailingCloses(const FailingCloses&) = delete;
  FailingCloses& operator=(const FailingCloses&) = delete;

 private:
  std::string suffix_;
};

// While it lives, the hash provider refuses every block of data it is given.
class FailingHashes {
 public:
  FailingHashes();
  ~FailingHashes();
  FailingHashes(const FailingHashes&) = delete;
  FailingHashes& operator=(const FailingHashes&) = delete;
};

}  // namespace test
