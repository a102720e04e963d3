#include "ops/verify.h"

#include <functional>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/locations.h"
#include "ops/folder_writer.h"
#include "ops/image_digest.h"
#include "ops/install_manifest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sources/copy_engine.h"

namespace core {
namespace {

using platform::NativePath;

constexpr size_t kDigestShown = 16;

// A read error says nothing about whether the image is the right one, and installing again would
// not help a failing disk: it is reported as what it is.
bool ReportUnreadableImage() {
  EmitLog("default.img could not be read to its end: the disk or the file system reported an error.",
          "warn");
  EmitProgress(100.0);
  EmitStatus("Verify failed", "warn");
  return EmitDone("verify", false,
                  "The install could not be checked: default.img could not be read (disk error).");
}

// A screenful of damaged files is named; the rest are counted.
constexpr size_t kDamagedShown = 20;
constexpr double kListedFilesStartPct = 80.0;
constexpr double kListedFilesSpanPct = 20.0;

enum class ListedFiles { Whole, Damaged, NoList, Cancelled };

// Why a listed file is not the one the install wrote; empty when it is.
std::string DamageOf(const std::wstring& path, const ManifestEntry& entry,
                     const std::function<void(size_t)>& onBlock) {
  uint64_t size = 0;
  if (!platform::IsRegularFile(path) || !platform::FileSize(path, size)) return "missing";
  if (size != entry.size) return "wrong size";
  std::string digest;
  if (HashFile(path, digest, &CancelRequested, onBlock) != HashOutcome::Hashed)
    return "unreadable";
  return digest == entry.digest ? "" : "wrong content";
}

// Every file the install's list names, read once each with its digest taken as it is read; the
// image, whose digest the check above took already, is not read again.
ListedFiles CheckListedFiles(const std::wstring& dir, const std::string& imageDigest) {
  std::vector<ManifestEntry> entries;
  switch (ReadManifest(dir, entries)) {
    case ManifestRead::Read: break;
    case ManifestRead::Missing:
      EmitLog("This install has no list of its files yet: the game image and the file table were "
              "checked, and installing again makes the list for a full check.",
              "info");
      return ListedFiles::NoList;
    case ManifestRead::Damaged:
      EmitLog("The install's list of its files (" + platform::WideToUtf8(kManifestName) +
                  ") is damaged: install again from the discs.",
              "warn");
      return ListedFiles::Damaged;
  }
  const std::wstring image = NativePath(L"game/default.img");
  uint64_t total = 0, done = 0;
  for (const ManifestEntry& entry : entries)
    if (entry.relative != image) total += entry.size;
  const auto onBlock = [&](size_t bytes) {
    done += bytes;
    EmitProgress(kListedFilesStartPct +
                 kListedFilesSpanPct * static_cast<double>(done) /
                     static_cast<double>(total == 0 ? 1 : total));
  };
  size_t damaged = 0;
  for (const ManifestEntry& entry : entries) {
    const std::wstring path = platform::JoinPath(dir, entry.relative);
    std::string damage;
    if (entry.relative == image) damage = imageDigest == entry.digest ? "" : "wrong content";
    else damage = DamageOf(path, entry, onBlock);
    if (CancelRequested) return ListedFiles::Cancelled;
    if (damage.empty()) continue;
    if (++damaged <= kDamagedShown)
      EmitLog("Damaged: " + PathForDisplay(entry.relative) + " (" + damage + ")", "warn");
  }
  if (damaged > kDamagedShown)
    EmitLog("... and " + std::to_string(damaged - kDamagedShown) + " more damaged files.", "warn");
  if (damaged == 0)
    EmitLog("All " + std::to_string(entries.size()) + " files of the install are whole.",
            "success");
  return damaged == 0 ? ListedFiles::Whole : ListedFiles::Damaged;
}

}  // namespace

bool VerifyInstall(const std::wstring& dir) {
  ResetProgress();
  EmitStatus("Verifying the install", "info");
  // What a killed run left is rolled back first, so that the check sees an install, not a mixture.
  switch (RecoverIfIdle(dir)) {
    case FolderState::Ready: break;
    case FolderState::WriterAtWork: EmitLog(WriterAtWorkText(dir), "warn"); break;
    case FolderState::NotRestored:
      EmitStatus("Verify failed", "warn");
      return EmitDone("verify", false,
                      "The install could not be checked: an interrupted run is not rolled back "
                      "yet.");
  }
  if (!IsInstalled(dir))
    return EmitDone("verify", false, "No installed game in " + PathForDisplay(dir) + ".");
  EmitProgress(10.0);
  std::string digest;
  const HashOutcome hashed =
      HashFile(dir + NativePath(L"/game/default.img"), digest, &CancelRequested);
  EmitProgress(80.0);
  if (hashed == HashOutcome::ReadFailed) return ReportUnreadableImage();
  const bool matches = digest.size() == 64 && digest == ExpectedImageDigest;
  EmitLog("default.img " + std::string(matches ? "matches" : "DOES NOT match") +
              " the recompiled code (sha256 " + digest.substr(0, kDigestShown) + "...)",
          matches ? "success" : "warn");
  // The pack only sharpens textures: its absence is reported but does not damage the install.
  if (platform::PathExists(dir + NativePath(L"/game/content_packages/00000002")))
    EmitLog("HD Texture Pack present.", "success");
  else
    EmitLog("HD Texture Pack missing: install again from the discs for the sharper textures.",
            "warn");
  const bool layoutPresent = platform::PathExists(dir + NativePath(L"/game/_dvd.layout"));
  const ListedFiles listed = CheckListedFiles(dir, digest);
  if (listed == ListedFiles::Cancelled) {
    EmitStatus("Verify cancelled", "warn");
    return EmitDone("verify", false, "Verification cancelled.");
  }
  EmitProgress(100.0);
  const bool ok = matches && layoutPresent && listed != ListedFiles::Damaged;
  EmitStatus(ok ? "Install verified" : "Install damaged", ok ? "success" : "warn");
  return EmitDone("verify", ok,
                  ok ? "The install is complete."
                     : "The install is damaged: install again from the discs.");
}

}  // namespace core
