/*
 * Hashes all bytes in one OpenSSL call and writes the digest as text.
 */
#include "support/sha256_hex.h"

#include <openssl/evp.h>

#include <cstdio>

namespace test {

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < size; ++i) {
    // The zero padding keeps two digits per byte: 10 becomes "0a".
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

}  // namespace test
