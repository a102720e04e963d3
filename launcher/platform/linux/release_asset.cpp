#include "platform/release_asset.h"

namespace platform {

// A release carries one Linux setup per processor; a build takes the one it was compiled for.
std::string_view SetupNameSuffix() {
#if defined(__x86_64__)
  return "-linux-x86_64";
#elif defined(__aarch64__)
  return "-linux-aarch64";
#else
#error "no Linux setup name for this processor"
#endif
}

std::string_view SystemName() { return "Linux"; }

}  // namespace platform
