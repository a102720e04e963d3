/*
 * Defines the version text in narrow and wide form from one macro, which must expand to a string
 * literal.
 */
#include "core/locations.h"

namespace core {

const char* const kBuildVersion = VNR_BUILD_VERSION;
const wchar_t* const kBuildVersionWide = L"" VNR_BUILD_VERSION;

}  // namespace core
