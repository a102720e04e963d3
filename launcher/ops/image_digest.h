// The game image's digest: the file hasher and the one digest this build accepts.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace core {

// 64 lower-case hexadecimal digits, fixed when the program is built.
extern const char ExpectedImageDigest[];

// How hashing a file went. A file that cannot be read to its end is not a file with another
// digest: the disk failed, and the user must hear that rather than "wrong image".
// A hash provider that fails a step leaves no digest either, and counts as a failed read.
enum class HashOutcome { Hashed, CannotOpen, ReadFailed };

// The SHA-256 digest of the file's content as 64 lower-case hexadecimal digits into digest (empty
// unless Hashed). A set cancelFlag stops the reading between blocks, and the result is then the
// digest of what was read so far: callers that pass a flag test it themselves.
// onBlock, when given, hears the size of every block as it is read.
HashOutcome HashFile(const std::wstring& path, std::string& digest,
                     const std::atomic<bool>* cancelFlag = nullptr,
                     const std::function<void(size_t)>& onBlock = nullptr);
// HashFile's digest alone: empty when the file cannot be opened or read.
std::string Sha256File(const std::wstring& path, const std::atomic<bool>* cancelFlag = nullptr);

}  // namespace core
