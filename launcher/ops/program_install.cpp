#include "ops/program_install.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include "core/locations.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/key_store.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/sha256.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "sources/write_journal.h"

namespace core {
namespace {

using platform::NativePath;

constexpr int kCopyAttempts = 60;
constexpr int kCopyDelayMs = 250;
// The Windows program-path buffer (MAX_PATH) that the copy mirrors.
constexpr size_t kMaxProgramPath = 260;
constexpr const char* kIconName = "vantrel-recomp";

// Creates folder and any missing parents.
void CreateFolderChain(const std::wstring& folder) {
  for (size_t sep = folder.find(platform::kSep, 1); sep != std::wstring::npos;
       sep = folder.find(platform::kSep, sep + 1))
    platform::CreateDir(folder.substr(0, sep));
  platform::CreateDir(folder);
}

bool WriteWholeFile(const std::wstring& path, const uint8_t* data, size_t size) {
  platform::File file;
  if (!file.Create(path)) return false;
  bool ok = file.Write(data, size) && platform::MakeExecutable(path);
  // A write the system could only complete at the close (a network share, a disk found full when
  // the data is flushed) fails here and leaves half a program.
  ok = file.Close() && ok;
  if (!ok) platform::RemoveFile(path);
  return ok;
}

}  // namespace

bool WritePayload(int resourceId, const std::wstring& path) {
  const std::span<const uint8_t> payload = platform::LinkedResource(resourceId);
  return !payload.empty() &&
         WritePayloadBuffer(payload, platform::PayloadDigest(resourceId), path);
}

bool WritePayloadBuffer(std::span<const uint8_t> payload, std::span<const uint8_t> sha256,
                        const std::wstring& path) {
  const uint64_t size = platform::LzmsBufferSize(payload);
  if (size == 0 || size > SIZE_MAX) return false;
  // The payload is unpacked whole before the file is touched, so that a damaged payload never
  // replaces a good file. A size beyond the memory at hand is a failure, not an exception.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
  if (!buffer) return false;
  const std::span<uint8_t> out(buffer.get(), static_cast<size_t>(size));
  if (!platform::LzmsDecompressBuffer(payload, out)) return false;
  // LZMS blocks carry no checksum: a size one off in the header, or a damaged block, can still
  // decode. Only the digest tells a complete program from a broken one.
  platform::Sha256 hash;
  hash.Update(out.data(), out.size());
  const auto digest = hash.Finish();
  if (!hash.Ok() || !std::equal(digest.begin(), digest.end(), sha256.begin(), sha256.end()))
    return false;
  return WriteWholeFile(path, out.data(), out.size());
}

bool CopySelf(const std::wstring& installDir) {
  const std::wstring program = platform::ProgramPath();
  if (program.empty() || program.size() >= kMaxProgramPath) return false;
  return CopyProgramFile(program, installDir, kCopyAttempts, kCopyDelayMs);
}

bool CopySelfInto(const std::wstring& installDir, WriteJournal& journal) {
  const std::wstring target = installDir + NativePath(L"/launcher.exe");
  // The launcher that runs from this very install stays where it is: CopySelf leaves it alone.
  if (platform::IsSameFile(platform::ProgramPath(), target)) return true;
  if (!journal.BeforeWrite(target)) return false;
  if (CopySelf(installDir)) return true;
  journal.Revert(target);
  return false;
}

bool CopyProgramFile(const std::wstring& programPath, const std::wstring& installDir, int attempts,
                     int delayMs) {
  const std::wstring target = installDir + NativePath(L"/launcher.exe");
  // The launcher inside an install that updates that install is already in place.
  if (platform::IsSameFile(programPath, target)) return true;
  for (int attempt = 1;; ++attempt) {
    if (platform::CopyFileReplace(programPath, target)) return true;
    if (attempt >= attempts) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  }
}

void CreateShortcut(const std::wstring& linkPath, const std::wstring& targetPath,
                    const std::wstring& workDir) {
  platform::ShellLink link;
  link.target = targetPath;
  link.workDir = workDir;
  link.name = platform::WideToUtf8(kShortcutStem);
  link.description = kShortcutDescription;
  link.iconName = kIconName;
  link.iconImage = platform::LinkedResource(platform::kResourceIcon);
  platform::WriteShellLink(linkPath, link);
}

std::wstring ShortcutPath(const std::wstring& folder) {
  return folder + platform::kSep + kShortcutStem + platform::ShellLinkExtension();
}

void CreateInstallShortcuts(const OperationContext& context, const std::wstring& installDir,
                            bool desktop, bool startMenu) {
  if (context.DataFolderMode) return;
  const std::wstring target = installDir + NativePath(L"/launcher.exe");
  const auto make = [&](platform::KnownFolderId id) {
    const std::wstring folder = platform::KnownFolder(id);
    if (folder.empty()) return;
    // The menu's folder exists on every Windows account but not on every fresh Linux one.
    if (id == platform::KnownFolderId::Programs) CreateFolderChain(folder);
    CreateShortcut(ShortcutPath(folder), target, installDir);
  };
  if (desktop) make(platform::KnownFolderId::Desktop);
  if (startMenu) make(platform::KnownFolderId::Programs);
}

namespace {

std::string VersionText() { return std::string(kBuildVersion) + "\n"; }

}  // namespace

void WriteVersionRecord(const OperationContext& context, const std::wstring& installDir) {
  platform::WriteFileAtomic(installDir + NativePath(L"/version.txt"), VersionText());
  RememberInstall(context, installDir);
}

bool WriteVersionFile(const std::wstring& installDir, WriteJournal& journal) {
  const std::wstring path = installDir + NativePath(L"/version.txt");
  if (!journal.BeforeWrite(path)) return false;
  const std::string text = VersionText();
  platform::File file;
  const bool written = file.Create(path) && file.Write(text.data(), text.size());
  return file.Close() && written;
}

void RememberInstall(const OperationContext& context, const std::wstring& installDir) {
  if (context.DataFolderMode) return;
  platform::KeyStoreWrite(kRegistryKey, kRegistryInstallLocation, installDir);
  platform::KeyStoreWrite(kRegistryKey, kRegistryVersion, kBuildVersionWide);
}

}  // namespace core
