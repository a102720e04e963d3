// Moving bytes out of the game sources into an install: folders with their missing parents, disc
// entries copied in 4 MiB chunks (Disc::CopyTo and Disc::ReadAll, declared with Disc), and whole
// packages unpacked into a folder. Every copy stops at the cancel flag its caller hands it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "sources/stfs_package.h"
#include "sources/write_journal.h"

namespace core {

// Creates the folder and its missing parents, parents first, appending each folder it actually
// created to created (when given) so that a failed install can remove exactly those. A path that
// already exists, folder or not, is left alone. Failures are silent: the next write into the
// folder reports them.
void EnsureDirectory(const std::wstring& path, std::vector<std::wstring>* created = nullptr);

// Writes every file of an opened package under folder, in table order, creating its directories.
// Each file goes through journal before it is written, and each folder it creates is recorded
// there, so that the caller can undo the whole unpacking. cancel is looked at before every file.
// On failure returns false with
// "cancelled", the reader's own text, "cannot replace <path>" or "cannot write <path>"; what was
// written so far stays until the caller undoes it.
// written, when given, hears each file once it is complete; wanted, when given, picks the files
// to write (by their target path), the others being skipped.
bool ExtractPackage(const StfsPackage& package, const std::wstring& folder, WriteJournal& journal,
                    const std::atomic<bool>& cancel, std::string& error,
                    const std::function<void(const std::wstring&)>& written = nullptr,
                    const std::function<bool(const std::wstring&)>& wanted = nullptr);

}  // namespace core
