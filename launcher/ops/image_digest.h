// The game image's digest: the file hasher and the one digest this build accepts.
#pragma once

#include <atomic>
#include <string>

namespace core {

// 64 lower-case hexadecimal digits, fixed when the program is built.
extern const char ExpectedImageDigest[];

// The SHA-256 digest of the file's content as 64 lower-case hexadecimal digits; empty when the file
// cannot be opened. A set cancelFlag stops the reading between blocks, and the result is then the
// digest of what was read so far: callers that pass a flag test it themselves.
std::string Sha256File(const std::wstring& path, const std::atomic<bool>* cancelFlag = nullptr);

}  // namespace core
