// A complete install made without the install operation, for the tests of what runs on an
// existing install (verify, update, prepare).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace test {

// A complete install made without the install operation: the image built by the image tool from
// the demo executable and patch, the game written from its payload, a file table, an HD pack
// folder and the version record. Lets the update and verify tests stand on their own.
void MakeHandInstall(const std::filesystem::path& dir);

// Every file and folder below root with its size (folders: -1), to compare trees before and after.
std::map<std::string, int64_t> TreeOf(const std::filesystem::path& root);
// Every name below root with what it holds: a file's SHA-256 digest, "<folder>" for a folder, and
// "-> target" for a link (never followed), so that "exactly as before" can be checked byte for byte.
std::map<std::string, std::string> TreeWithDigests(const std::filesystem::path& root);

}  // namespace test
