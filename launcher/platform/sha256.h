// SHA-256 over data given in pieces (the system's hash provider).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // False when the provider is not available, or once it has failed a step: the digest is then
  // no digest of the data, and Update and Finish do nothing more. Callers ask after Finish.
  bool Ok() const { return context_ != nullptr && !failed_; }
  void Update(const void* data, size_t size);
  std::array<uint8_t, 32> Finish();

 private:
  void* context_ = nullptr;
  bool failed_ = false;
};

}  // namespace platform
