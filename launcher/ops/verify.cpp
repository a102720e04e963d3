#include "ops/verify.h"

#include <functional>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/locations.h"
#include "ops/check_record.h"
#include "ops/damage_search.h"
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
bool ReportUnreadableImage(OperationContext& context) {
  EmitLog(
      context,
      "default.img could not be read to its end: the disk or the file system reported an error.",
      "warn");
  EmitProgress(context, 100.0);
  EmitStatus(context, "Verify failed", "warn");
  return EmitDone(context, "verify", false,
                  "The install could not be checked: default.img could not be read (disk error).");
}

constexpr double kListedFilesStartPct = 80.0;
constexpr double kListedFilesSpanPct = 20.0;

enum class ListedFiles { Whole, Damaged, NoList, Cancelled };

// Every file the install's list names, read once each with its digest taken as it is read; the
// image, whose digest the check above took already, is not read again. What was found whole is
// recorded for a repair that follows, unless another run is writing the install meanwhile.
ListedFiles CheckListedFiles(OperationContext& context, const std::wstring& dir,
                             const StampedHash& image, bool writerAtWork) {
  std::vector<ManifestEntry> entries;
  switch (ReadManifest(dir, entries)) {
    case ManifestRead::Read:
      break;
    case ManifestRead::Missing:
      EmitLog(context,
              "This install has no list of its files yet: the game image and the file table were "
              "checked, and a repair or installing again makes the list for a full check.",
              "info");
      return ListedFiles::NoList;
    case ManifestRead::Damaged:
      EmitLog(context,
              "The install's list of its files (" + platform::WideToUtf8(kManifestName) +
                  ") is damaged: install again from the discs.",
              "warn");
      return ListedFiles::Damaged;
  }
  DamageSearch search;
  if (image.outcome == HashOutcome::Hashed) search.image = image;
  const uint64_t total = BytesToCheck(entries, search);
  uint64_t done = 0;
  search.onBlock = [&](size_t bytes) {
    done += bytes;
    EmitProgress(context, kListedFilesStartPct + kListedFilesSpanPct * static_cast<double>(done) /
                                                     static_cast<double>(total == 0 ? 1 : total));
  };
  DamageFound found;
  if (!FindDamage(dir, entries, search, context.CancelRequested, found))
    return ListedFiles::Cancelled;
  if (!writerAtWork) WriteCheckRecord(dir, found.whole);
  ReportDamage(context, found.damage, entries.size());
  return found.damage.empty() ? ListedFiles::Whole : ListedFiles::Damaged;
}

}  // namespace

bool VerifyInstall(OperationContext& context, const std::wstring& dir) {
  ResetProgress(context);
  EmitStatus(context, "Verifying the install", "info");
  // What a killed run left is rolled back first, so that the check sees an install, not a mixture.
  const FolderState folder = RecoverIfIdle(context, dir);
  switch (folder) {
    case FolderState::Ready:
      break;
    case FolderState::WriterAtWork:
      EmitLog(context, WriterAtWorkText(dir), "warn");
      break;
    case FolderState::NotRestored:
      EmitStatus(context, "Verify failed", "warn");
      return EmitDone(context, "verify", false,
                      "The install could not be checked: an interrupted run is not rolled back "
                      "yet.");
  }
  if (!IsInstalled(dir))
    return EmitDone(context, "verify", false, "No installed game in " + PathForDisplay(dir) + ".");
  EmitProgress(context, 10.0);
  const StampedHash image =
      HashWithStamp(dir + NativePath(L"/game/default.img"), &context.CancelRequested);
  const std::string& digest = image.digest;
  EmitProgress(context, 80.0);
  if (image.outcome == HashOutcome::ReadFailed) return ReportUnreadableImage(context);
  const bool matches = digest.size() == 64 && digest == ExpectedImageDigest;
  EmitLog(context,
          "default.img " + std::string(matches ? "matches" : "DOES NOT match") +
              " the recompiled code (sha256 " + digest.substr(0, kDigestShown) + "...)",
          matches ? "success" : "warn");
  // The pack only sharpens textures: its absence is reported but does not damage the install.
  if (platform::PathExists(dir + NativePath(L"/game/content_packages/00000002")))
    EmitLog(context, "HD Texture Pack present.", "success");
  else
    EmitLog(context,
            "HD Texture Pack missing: install again from the discs for the sharper textures.",
            "warn");
  const bool layoutPresent = platform::PathExists(dir + NativePath(L"/game/_dvd.layout"));
  const ListedFiles listed =
      CheckListedFiles(context, dir, image, folder == FolderState::WriterAtWork);
  if (listed == ListedFiles::Cancelled) {
    EmitStatus(context, "Verify cancelled", "warn");
    return EmitDone(context, "verify", false, "Verification cancelled.");
  }
  EmitProgress(context, 100.0);
  const bool ok = matches && layoutPresent && listed != ListedFiles::Damaged;
  EmitStatus(context, ok ? "Install verified" : kStatusInstallDamaged, ok ? "success" : "warn");
  return EmitDone(
      context, "verify", ok,
      ok ? "The install is complete." : "The install is damaged: install again from the discs.");
}

}  // namespace core
