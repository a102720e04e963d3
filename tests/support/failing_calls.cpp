#include "support/failing_calls.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace test {
namespace {

std::atomic<const std::string*> g_failingCloseSuffix{nullptr};
std::atomic<bool> g_failingHashes{false};

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The path an open descriptor names, as the system shows it.
std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof target);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

}  // namespace

FailingCloses::FailingCloses(std::string suffix) : suffix_(std::move(suffix)) {
  g_failingCloseSuffix.store(&suffix_);
}
FailingCloses::~FailingCloses() { g_failingCloseSuffix.store(nullptr); }

FailingHashes::FailingHashes() { g_failingHashes.store(true); }
FailingHashes::~FailingHashes() { g_failingHashes.store(false); }

}  // namespace test

// Defined in the test program, these take the place of the C library's and the hash library's
// functions for every caller in it.
extern "C" int close(int fd) {
  const std::string* suffix = test::g_failingCloseSuffix.load();
  const bool fail = suffix != nullptr && test::EndsWith(test::PathOf(fd), *suffix);
  const int result = static_cast<int>(syscall(SYS_close, fd));
  if (!fail) return result;
  errno = EIO;
  return -1;
}

extern "C" int EVP_DigestUpdate(EVP_MD_CTX* context, const void* data, size_t size) {
  using Update = int (*)(EVP_MD_CTX*, const void*, size_t);
  static const auto real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "EVP_DigestUpdate"));
  if (test::g_failingHashes.load() || real == nullptr) return 0;
  return real(context, data, size);
}
