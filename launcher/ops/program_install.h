// Putting the program itself into an install: the carried payloads unpacked to files, the
// launcher's copy of itself, the desktop and menu shortcuts, and the version record.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/operation_context.h"

namespace core {

class WriteJournal;

// The shortcut's stem and tool tip; the file name adds the system's link extension.
inline constexpr const wchar_t* kShortcutStem = L"Halcrest Vantrel (Recomp)";
inline constexpr const char* kShortcutDescription = "Halcrest: Vantrel (Vantrel Recomp)";

// Unpacks the payload resource (platform/resources.h) to path, mode 0755, replacing any file
// there. False, with no file left at path, when the resource is missing or damaged (its unpacked
// content must have the digest recorded at build time) or the file cannot be written; a target
// that cannot be opened (a running program) is left as it was.
bool WritePayload(int resourceId, const std::wstring& path);
// The same for a payload buffer held by the caller, with the SHA-256 digest (32 bytes) that its
// unpacked content must have.
bool WritePayloadBuffer(std::span<const uint8_t> payload, std::span<const uint8_t> sha256,
                        const std::wstring& path);

// Copies the running program to installDir + "/launcher.exe"; true at once when the program is
// that file. A failed copy is tried again every 250 ms, 60 times in all.
bool CopySelf(const std::wstring& installDir);
// CopySelf inside a run's journal: the launcher that stands there is kept aside, and comes back
// when the copy fails, so that a failed copy never costs the install its launcher.
bool CopySelfInto(const std::wstring& installDir, WriteJournal& journal);
// CopySelf for a given program file, with the retry schedule given.
bool CopyProgramFile(const std::wstring& programPath, const std::wstring& installDir, int attempts,
                     int delayMs);

// Writes one shortcut to targetPath; failures are silent.
void CreateShortcut(const std::wstring& linkPath, const std::wstring& targetPath,
                    const std::wstring& workDir);
// folder + "/Halcrest Vantrel (Recomp)" + the system's link extension.
std::wstring ShortcutPath(const std::wstring& folder);
// The install's shortcuts to installDir + "/launcher.exe": on the desktop and in the applications
// menu, as the two switches ask; none in a data folder, and none where the folder is unknown.
void CreateInstallShortcuts(const OperationContext& context, const std::wstring& installDir,
                            bool desktop, bool startMenu);

// Writes installDir + "/version.txt" and, unless the context's DataFolderMode, the key-store
// values that remember the install. Failures are silent.
void WriteVersionRecord(const OperationContext& context, const std::wstring& installDir);
// The two halves of it for a run with a journal: the file inside the run (true when it was
// written), the key store once the run has been kept.
bool WriteVersionFile(const std::wstring& installDir, WriteJournal& journal);
void RememberInstall(const OperationContext& context, const std::wstring& installDir);

}  // namespace core
