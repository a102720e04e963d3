/*
 * Gives the Windows build its setup file suffix and system name.
 */
#include "platform/release_asset.h"

namespace platform {

std::string_view SetupNameSuffix() { return ".exe"; }

std::string_view SystemName() { return "Windows"; }

}  // namespace platform
