// What a release publishes for this system: each system's build downloads its own setup, never
// another system's program.
#pragma once

#include <string_view>

namespace platform {

// The end of this system's setup name, after "VantrelRecomp-Setup-" and the version: ".exe" on
// Windows, "-linux-" and the processor on Linux ("-linux-x86_64").
std::string_view SetupNameSuffix();

// The system's name as the messages give it: "Windows", "Linux".
std::string_view SystemName();

}  // namespace platform
