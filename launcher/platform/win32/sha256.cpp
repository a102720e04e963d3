// CNG's SHA-256 provider.
#include "platform/sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>

// The pseudo-handle of the SHA-256 provider (Windows 10 and later), which MinGW-w64's headers lack.
#ifndef BCRYPT_SHA256_ALG_HANDLE
#define BCRYPT_SHA256_ALG_HANDLE ((BCRYPT_ALG_HANDLE)0x00000041)
#endif

namespace platform {

Sha256::Sha256() {
  BCRYPT_HASH_HANDLE hash = nullptr;
  // CNG returns a negative NTSTATUS on failure. The handle is then forced to null, which the
  // destructor takes as nothing to destroy.
  if (BCryptCreateHash(BCRYPT_SHA256_ALG_HANDLE, &hash, nullptr, 0, nullptr, 0, 0) < 0)
    hash = nullptr;
  context_ = hash;
}

Sha256::~Sha256() {
  if (context_ != nullptr) BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(context_));
}

void Sha256::Update(const void* data, size_t size) {
  if (!Ok()) return;
  auto* bytes = static_cast<UCHAR*>(const_cast<void*>(data));
  while (size > 0) {
    // BCryptHashData takes a 32-bit length, so input longer than ULONG_MAX bytes goes in as
    // several pieces.
    const ULONG piece = static_cast<ULONG>(std::min<size_t>(size, ULONG_MAX));
    if (BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(context_), bytes, piece, 0) < 0) {
      failed_ = true;
      return;
    }
    bytes += piece;
    size -= piece;
  }
}

std::array<uint8_t, 32> Sha256::Finish() {
  std::array<uint8_t, 32> digest{};
  // When Ok() is already false nothing is written and the digest stays all zeros. The hash was
  // created without the reusable flag, so it takes no more data after this.
  if (Ok() && BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(context_), digest.data(), 32, 0) < 0)
    failed_ = true;
  return digest;
}

}  // namespace platform
