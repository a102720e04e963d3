// Installed fonts, found by family name.
#pragma once

#include <string>

namespace platform {

// The file of the installed font whose family is exactly family (ASCII case aside), in the bold
// or the regular weight; empty when no such family is installed. Never a look-alike substitute:
// callers keep their own order of fallbacks.
std::string FindFontFile(const std::string& family, bool bold);

}  // namespace platform
