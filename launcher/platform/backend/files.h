// What each system's file backend provides to the portable part of files.h: the system's own
// calls, with no policy of their own. The portable part owns test hooks and what is built on them.
#pragma once

#include <cstdint>
#include <string>

namespace platform::backend {

// Bytes available to this user on the volume that holds path, as the system reports them.
bool VolumeFreeSpace(const std::wstring& path, uint64_t& bytes);

}  // namespace platform::backend
