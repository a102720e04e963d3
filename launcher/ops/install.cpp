// The install: two discs and a title update become a runnable install folder. The run is the
// folder's only writer while it lasts, and every file it writes into the install, and every folder
// it creates, goes through a journal on disk before it is made: a file that was there before is
// moved aside rather than overwritten, so that a failure, a cancel or a kill at any step leaves
// the folder exactly as it was, a working install included.
#include "ops/install.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/events.h"
#include "core/test_park.h"
#include "ops/check_record.h"
#include "ops/content_header.h"
#include "ops/damage_search.h"
#include "ops/folder_writer.h"
#include "ops/game_image.h"
#include "ops/image_digest.h"
#include "ops/install_manifest.h"
#include "ops/program_install.h"
#include "ops/run_folder.h"
#include "platform/files.h"
#include "platform/key_store.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "sources/copy_engine.h"
#include "sources/disc.h"
#include "sources/dvd_layout.h"
#include "sources/path_rules.h"
#include "sources/stfs_package.h"
#include "sources/write_journal.h"

namespace core {
namespace {

using platform::NativePath;
using platform::WideToUtf8;

constexpr uint32_t kGameTitleId = 0x4B2E91D7;
constexpr uint32_t kTitleUpdateContentType = 0x000B0000;
constexpr uint32_t kHdPackContentType = 2;
constexpr uint64_t kSpaceMargin = 512ull << 20;
constexpr uint64_t kGiB = 1ull << 30;
constexpr size_t kCopiedLogEvery = 100;
// After the image is built the copy of the discs' files fills the bar from here to kCopyEndPct.
constexpr double kImageBuiltPct = 3.0;
constexpr double kCopySpanPct = 92.0;

const wchar_t* const kGameExecutable = L"/vantrel.exe";
const wchar_t* const kTitleUpdateFolder = L"VantrelRecomp-install";

bool HasHdPack(const Disc& disc) {
  // The index is ordered by lower-cased path, so the first key at or after the folder tells.
  const auto it = disc.index.lower_bound(HdPackFolder);
  return it != disc.index.end() && it->first.size() > HdPackFolder.size() &&
         it->first.compare(0, HdPackFolder.size(), HdPackFolder) == 0;
}

bool InHdPack(const Entry& entry) {
  return LowerPath(entry.path).compare(0, HdPackFolder.size(), HdPackFolder) == 0;
}

// A package file directly in the HD pack folder (not in a subfolder of it).
bool IsHdPackage(const Entry& entry) {
  const std::wstring lower = LowerPath(entry.path);
  return lower.size() > HdPackFolder.size() &&
         lower.compare(0, HdPackFolder.size(), HdPackFolder) == 0 &&
         lower.find(platform::kSep, HdPackFolder.size()) == std::wstring::npos;
}

struct PlanItem {
  const Disc* disc;
  const Entry* entry;
};

// What a repair writes again: the damaged files of the install's list, below the install folder.
struct RepairPlan {
  std::vector<ManifestEntry> listed;
  std::set<std::wstring> damaged;
};

// The files of the install that the launcher writes itself rather than takes from the discs:
// their entries in the list follow the launcher that writes them.
bool IsProgramFile(const std::wstring& relative) {
  return relative == L"vantrel.exe" || relative == L"launcher.exe" || relative == L"version.txt";
}

class InstallRun {
 public:
  InstallRun(OperationContext& context, const InstallArgs& args, FolderWriter* heldWriter,
             const RepairPlan* repair = nullptr)
      : context_(context),
        args_(args),
        gameDir_(args.installDir + NativePath(L"/game")),
        writer_(heldWriter),
        repair_(repair) {}
  ~InstallRun() { titleUpdate_.Close(); }

  bool Run();

 private:
  bool TakeInstallFolder();
  bool CheckInstallRecord();
  bool OpenDiscs();
  bool CheckDiscs();
  void PlanCopy();
  bool CheckFreeSpace();
  bool OpenTitleUpdate();
  bool UnpackTitleUpdate();
  bool BuildImage();
  bool CopyGameFiles();
  bool WriteMergedLayout();
  bool UnpackHdPack();
  bool UnpackHdPackage(const Entry& entry);
  bool InstallProgram();
  bool WriteFileList();
  bool Succeed();

  // Whether the run writes the file at relative (below the install folder): every file for an
  // install, the damaged ones for a repair.
  bool Wanted(const std::wstring& relative) const {
    return repair_ == nullptr || repair_->damaged.count(relative) != 0;
  }
  bool WantedBelow(const std::wstring& relativeFolder) const;
  bool ImageWanted() const;
  // A repair's files, each as the install's list has it; false (the run has failed) naming the
  // source that gave other bytes.
  bool CheckRepairedFiles(const std::vector<ManifestEntry>& written);
  bool InstallFail(const std::string& message);
  // Undoes the run; false, with the originals that wait in the journal folder, when the folder is
  // not as before.
  bool UndoRun(std::vector<std::string>& stranded);
  void ReportCopyProgress() const;
  // Enters a file the run is about to write; false (the run has failed) when the file that stands
  // there cannot be moved aside.
  bool Record(const std::wstring& file);

  OperationContext& context_;
  const InstallArgs& args_;
  const std::wstring gameDir_;
  RunWriter writer_;
  const RepairPlan* const repair_;
  // Where each file a repair writes comes from, for the message when its bytes are not the
  // list's.
  std::map<std::wstring, std::string> sourceOf_;
  RunFolder runFolder_;
  // The copied files are hashed for the install's file list while the next ones are copied.
  BackgroundHasher hasher_;
  Disc disc1_, disc2_;
  // The discs in their roles: discA_ is disc 1 (its files win), discB_ carries the HD pack.
  Disc* discA_ = &disc1_;
  Disc* discB_ = &disc2_;
  const Entry* layoutA_ = nullptr;
  const Entry* layoutB_ = nullptr;
  std::vector<PlanItem> plan_;
  uint64_t plannedBytes_ = 0;
  uint64_t hdBytes_ = 0;
  uint64_t doneBytes_ = 0;
  size_t copiedFiles_ = 0;
  StfsPackage titleUpdate_;
  std::wstring titleUpdateDir_;
  // What the run writes into the install, and what it unpacks into the temporary folder (which
  // goes again at the end of every run).
  WriteJournal journal_;
  WriteJournal titleUpdateJournal_;
};

bool InstallRun::Run() {
  // A drive root or nothing at all: never install straight into the top of a volume.
  if (args_.installDir.size() <= 3) return InstallFail("Choose an install folder.");
  if (!CheckInstallRecord() || !TakeInstallFolder()) return false;
  if (!OpenDiscs() || !CheckDiscs()) return false;
  PlanCopy();
  // A repair writes a few files again: its need of space is that of the files it replaces.
  if (repair_ == nullptr && !CheckFreeSpace()) return false;
  journal_.EnsureFolder(gameDir_);
  if (ImageWanted() && (!OpenTitleUpdate() || !UnpackTitleUpdate() || !BuildImage())) return false;
  if (!CopyGameFiles() || !WriteMergedLayout() || !UnpackHdPack()) return false;
  titleUpdateJournal_.Undo();
  runFolder_.Remove();
  if (!InstallProgram()) return false;
  return Succeed();
}

// The key store remembers where the game is; a folder whose name it cannot hold would install
// and then be lost to the launcher, so it is refused before anything is written.
bool InstallRun::CheckInstallRecord() {
  if (context_.DataFolderMode || platform::KeyStoreCanHold(args_.installDir)) return true;
  return InstallFail("Cannot install into " + PathForDisplay(args_.installDir) +
                     ": the launcher could not remember a folder of this name; choose another.");
}

// The folder becomes this run's alone, and a folder that cannot hold the install says so at once,
// in its own words, and not only after the discs were read, when every write fails and the image
// build takes the blame.
bool InstallRun::TakeInstallFolder() {
  std::string error;
  if (!writer_.Take(context_, args_.installDir, "install into", error)) return InstallFail(error);
  if (!journal_.Start(args_.installDir, repair_ != nullptr ? "repair" : "install",
                      writer_.madeFolder(), error))
    return InstallFail("Cannot install into " + PathForDisplay(args_.installDir) + ": " + error +
                       ".");
  ParkIfAsked("journal-started");
  return true;
}

bool InstallRun::OpenDiscs() {
  EmitStatus(context_, "Reading the discs", "info");
  std::string error;
  EmitLog(context_, "Reading disc 1: " + PathForDisplay(args_.disc1), "info");
  if (!disc1_.Open(args_.disc1, error)) return InstallFail(error);
  EmitLog(context_, "Reading disc 2: " + PathForDisplay(args_.disc2), "info");
  if (!disc2_.Open(args_.disc2, error)) return InstallFail(error);
  return true;
}

bool InstallRun::CheckDiscs() {
  if (HasHdPack(*discA_) && !HasHdPack(*discB_)) {
    EmitLog(context_, "Disc 1 and disc 2 were picked the other way round: swapped.", "warn");
    std::swap(discA_, discB_);
  }
  if (discA_->Find(L"default.xex") == nullptr || discB_->Find(L"default.xex") == nullptr)
    return InstallFail(
        "default.xex is missing: these are not Halcrest: Vantrel discs for the Xbox 360.");
  if (!HasHdPack(*discB_))
    return InstallFail(
        "Disc 2 (Campaign Part 2 & HD Texture Pack) is needed: neither image has the HD Texture "
        "Pack, so both are disc 1 or not Vantrel.");
  // Both with the pack (disc 2 given twice) would install without a single file of disc 1.
  if (HasHdPack(*discA_))
    return InstallFail(
        "Disc 1 (Campaign Part 1) is needed: both images have the HD Texture Pack, so both are "
        "disc 2.");
  layoutA_ = discA_->Find(L"_dvd.layout");
  layoutB_ = discB_->Find(L"_dvd.layout");
  if (layoutA_ == nullptr || layoutB_ == nullptr)
    return InstallFail("_dvd.layout is missing on a disc: not Halcrest: Vantrel.");
  return true;
}

void InstallRun::PlanCopy() {
  for (const Entry& entry : discA_->entries) {
    if (IsCopyExcluded(entry)) continue;
    plan_.push_back({discA_, &entry});
    plannedBytes_ += entry.size;
  }
  for (const Entry& entry : discB_->entries) {
    if (InHdPack(entry)) {
      hdBytes_ += entry.size;
      continue;
    }
    // Disc 1's copy of a file that both discs hold wins.
    if (IsCopyExcluded(entry) || discA_->Find(entry.path) != nullptr) continue;
    plan_.push_back({discB_, &entry});
    plannedBytes_ += entry.size;
  }
}

bool InstallRun::CheckFreeSpace() {
  uint64_t available = 0;
  if (!platform::FreeSpace(args_.installDir, available)) return true;
  // The stated requirement counts the HD pack twice. The install no longer keeps a copy of a
  // package beside its unpacked files, so the check now errs on the safe side.
  const uint64_t need = plannedBytes_ + 2 * hdBytes_ + kSpaceMargin;
  if (available >= need) return true;
  return InstallFail("Not enough free space: the game needs " + std::to_string(need / kGiB) +
                     " GB in " + PathForDisplay(args_.installDir) + ", there are " +
                     std::to_string(available / kGiB) + " GB.");
}

bool InstallRun::OpenTitleUpdate() {
  EmitStatus(context_, "Checking the title update", "info");
  EmitLog(context_, "Reading the title update: " + PathForDisplay(args_.titleUpdate), "info");
  std::string error;
  if (!titleUpdate_.Open(args_.titleUpdate, &error))
    return InstallFail("The title update could not be read (" + error +
                       "). Pick Title Update 3: the file tu00000005_00000000 (or "
                       "tu00000003/4/7_00000000) from 4B2E91D7\\000B0000.");
  if (titleUpdate_.titleId != kGameTitleId || titleUpdate_.contentType != kTitleUpdateContentType)
    return InstallFail(
        "This file is not a Halcrest: Vantrel title update. Pick Title Update 3: "
        "tu00000005_00000000 (or tu00000003/4/7_00000000).");
  return true;
}

bool InstallRun::UnpackTitleUpdate() {
  std::string error = "no private temporary folder";
  if (runFolder_.Make()) {
    titleUpdateDir_ = runFolder_.path() + kTitleUpdateFolder;
    if (platform::CreateDir(titleUpdateDir_) == platform::DirCreate::Created &&
        titleUpdateJournal_.Start(titleUpdateDir_, "unpack", false, error) &&
        ExtractPackage(titleUpdate_, titleUpdateDir_, titleUpdateJournal_, context_.CancelRequested,
                       error))
      return true;
  }
  return InstallFail("The title update could not be unpacked: " + error);
}

bool InstallRun::BuildImage() {
  EmitStatus(context_, "Building the game image", "info");
  for (const wchar_t* name : {L"/default.img", L"/default.xexhdr", L"/default.xex"})
    if (!Record(gameDir_ + NativePath(name))) return false;
  std::string error;
  if (!BuildGameImage(context_, *discA_, *discB_, titleUpdateDir_, gameDir_, runFolder_.path(),
                      error)) {
    // The executable's copy out of the disc stops at a cancel like every disc copy; the user then
    // asked to stop, and no image was found wanting.
    return InstallFail(context_.CancelRequested ? "Installation cancelled." : error);
  }
  for (const wchar_t* name : {L"game/default.img", L"game/default.xexhdr", L"game/default.xex"})
    sourceOf_[NativePath(name)] = "the discs and the title update";
  EmitProgress(context_, kImageBuiltPct);
  ParkIfAsked("image-built");
  return true;
}

void InstallRun::ReportCopyProgress() const {
  const uint64_t total = plannedBytes_ + hdBytes_;
  EmitProgress(context_, kImageBuiltPct + kCopySpanPct * static_cast<double>(doneBytes_) /
                                              static_cast<double>(total == 0 ? 1 : total));
}

bool InstallRun::CopyGameFiles() {
  EmitStatus(context_, "Copying the game files", "info");
  doneBytes_ = 0;
  const auto progress = [this] { ReportCopyProgress(); };
  // Files of one folder come one after the other, so the folder is made sure of once for them.
  std::wstring folderReady;
  for (const PlanItem& item : plan_) {
    if (context_.CancelRequested) return InstallFail("Installation cancelled.");
    const Entry& entry = *item.entry;
    // The image build already put the executable of the disc it used in place.
    if (LowerPath(entry.path) == L"default.xex") {
      doneBytes_ += entry.size;
      continue;
    }
    const std::wstring relative = NativePath(L"game/") + entry.path;
    if (!Wanted(relative)) {
      doneBytes_ += entry.size;
      continue;
    }
    sourceOf_[relative] = "the disc " + PathForDisplay(item.disc->root);
    const std::wstring dest = gameDir_ + platform::kSep + entry.path;
    std::wstring folder = platform::ParentPath(dest);
    if (folder != folderReady) {
      journal_.EnsureFolder(folder);
      folderReady = std::move(folder);
    }
    if (!Record(dest)) return false;
    std::string failure;
    if (!item.disc->CopyTo(entry, dest, doneBytes_, progress, context_.CancelRequested, &failure)) {
      if (context_.CancelRequested) return InstallFail("Installation cancelled.");
      return InstallFail("Copying " + PathForDisplay(entry.path) + " failed (" + failure + ").");
    }
    hasher_.Add(dest);
    ParkIfAsked("copied");
    if (++copiedFiles_ % kCopiedLogEvery == 0)
      EmitLog(context_,
              "Copied " + std::to_string(copiedFiles_) + " of " + std::to_string(plan_.size()) +
                  " files",
              "info");
  }
  return true;
}

bool InstallRun::WriteMergedLayout() {
  if (!Wanted(NativePath(L"game/_dvd.layout"))) return true;
  sourceOf_[NativePath(L"game/_dvd.layout")] = "the discs' file tables";
  std::string layout1, layout2, merged;
  if (!discA_->ReadAll(*layoutA_, layout1) || !discB_->ReadAll(*layoutB_, layout2) ||
      !MergeLayouts(layout1, layout2, merged)) {
    return InstallFail(
        "The two discs' file tables (_dvd.layout) could not be merged: are both discs the same "
        "edition?");
  }
  const std::wstring path = gameDir_ + NativePath(L"/_dvd.layout");
  if (!Record(path)) return false;
  platform::File file;
  // The game cannot find its files without the table: a short write is a failed install, not a
  // quietly broken one.
  platform::ClearLastError();
  const bool written = file.Create(path) && file.Write(merged.data(), merged.size());
  std::string reason = written ? std::string() : platform::LastErrorReason();
  if (!file.Close() && written) reason = platform::LastErrorReason();
  if (!written || !reason.empty()) {
    return InstallFail("Copying _dvd.layout failed (cannot write it" +
                       (reason.empty() ? std::string() : ": " + reason) + ").");
  }
  EmitLog(context_, "Copied " + std::to_string(plan_.size()) + " files; file tables merged.",
          "success");
  return true;
}

bool InstallRun::UnpackHdPack() {
  EmitStatus(context_, "Unpacking the HD Texture Pack", "info");
  for (const Entry& entry : discB_->entries)
    if (IsHdPackage(entry) && !UnpackHdPackage(entry)) return false;
  return true;
}

bool InstallRun::UnpackHdPackage(const Entry& entry) {
  const std::wstring name = entry.path.substr(HdPackFolder.size());
  const std::wstring relativeDir =
      NativePath(L"game/content_packages/00000002") + platform::kSep + name;
  const bool headerWanted = Wanted(relativeDir + L".header");
  if (!headerWanted && !WantedBelow(relativeDir)) {
    doneBytes_ += entry.size;
    return true;
  }
  // The package is unpacked straight from where it lies on disc 2. Reading it through first keeps
  // the progress, the cancel points and the report of an unreadable disc of a copy to a
  // temporary file, without writing the whole pack into the install a second time.
  const auto progress = [this] { ReportCopyProgress(); };
  if (!discB_->ReadThrough(entry, doneBytes_, progress, context_.CancelRequested))
    return InstallFail("Reading the HD Texture Pack from disc 2 failed.");
  const std::wstring pkgDir =
      gameDir_ + NativePath(L"/content_packages/00000002") + platform::kSep + name;
  EntryBytes packBytes;
  StfsPackage package;
  std::string error;
  if (!discB_->OpenEntry(entry, packBytes)) error = "cannot open file";
  bool ok = error.empty() && package.OpenFrom(packBytes.source(), &error) &&
            package.titleId == kGameTitleId && package.contentType == kHdPackContentType;
  if (!ok && error.empty()) error = "not the HD Texture Pack";
  if (ok) {
    journal_.EnsureFolder(pkgDir);
    const std::wstring header = pkgDir + L".header";
    std::string reason;
    if (headerWanted) {
      ok = journal_.BeforeWrite(header, reason);
      if (!ok) error = "cannot replace " + PathForDisplay(header) + ": " + reason;
      ok = ok &&
           WriteContentHeader(package.contentType, package.displayName, pkgDir, WideToUtf8(name));
      if (!ok && error.empty()) error = "cannot write " + PathForDisplay(header);
    }
    const auto wanted = [this](const std::wstring& file) {
      const std::wstring relative = file.substr(args_.installDir.size() + 1);
      if (!Wanted(relative)) return false;
      sourceOf_[relative] = "the HD Texture Pack of the disc " + PathForDisplay(discB_->root);
      return true;
    };
    ok = ok && ExtractPackage(
                   package, pkgDir, journal_, context_.CancelRequested, error,
                   [this](const std::wstring& file) { hasher_.Add(file); },
                   repair_ != nullptr ? std::function<bool(const std::wstring&)>(wanted) : nullptr);
    if (headerWanted)
      sourceOf_[relativeDir + L".header"] = "the disc " + PathForDisplay(discB_->root);
  }
  package.Close();
  if (!ok) return InstallFail("Unpacking the HD Texture Pack failed: " + error);
  EmitLog(context_, "HD Texture Pack unpacked.", "success");
  ParkIfAsked("hd-package-unpacked");
  return true;
}

bool InstallRun::InstallProgram() {
  EmitStatus(context_, "Installing the program", "info");
  const std::wstring game = args_.installDir + NativePath(kGameExecutable);
  if (Wanted(L"vantrel.exe")) {
    if (!Record(game)) return false;
    if (!WritePayload(platform::kResourceGamePayload, game))
      return InstallFail("Cannot write vantrel.exe.");
  }
  ParkIfAsked("program-written");
  // From here on nothing fails the install: the game is complete and can run without these.
  if (!context_.DataFolderMode && Wanted(L"launcher.exe")) CopySelfInto(args_.installDir, journal_);
  if (!context_.DataFolderMode && repair_ == nullptr)
    CreateInstallShortcuts(context_, args_.installDir, args_.desktopShortcut,
                           args_.startMenuShortcut);
  if (Wanted(L"version.txt")) WriteVersionFile(args_.installDir, journal_);
  return WriteFileList();
}

// The last file of the install lists every other one it wrote, for a verify to check each.
bool InstallRun::WriteFileList() {
  // Past the HD pack a cancel no longer stops the install: the game is complete by then.
  std::vector<ManifestEntry> entries;
  if (!hasher_.Finish(args_.installDir, journal_.written(), entries))
    return InstallFail(
        "The installed files could not be read back to list them: check the install folder's "
        "disk.");
  if (repair_ != nullptr && !CheckRepairedFiles(entries)) return false;
  if (WriteManifest(args_.installDir,
                    repair_ != nullptr ? repair_->listed : std::vector<ManifestEntry>(), entries,
                    journal_))
    return true;
  return InstallFail("Cannot write " +
                     PathForDisplay(platform::JoinPath(args_.installDir, kManifestName)) + ".");
}

bool InstallRun::Succeed() {
  std::string error;
  if (!journal_.Keep(error))
    return InstallFail("Cannot install into " + PathForDisplay(args_.installDir) + ": " + error +
                       ".");
  RememberInstall(context_, args_.installDir);
  // The folder goes before the run's end is announced: whoever acts on that end may take it at
  // once.
  writer_.LetGo();
  EmitProgress(context_, 100.0);
  if (repair_ != nullptr) {
    EmitStatus(context_, "Repaired", "success");
    const size_t count = repair_->damaged.size();
    return EmitDone(context_, "install", true,
                    "Repaired " + std::to_string(count) +
                        (count == 1 ? " file in " : " files in ") +
                        PathForDisplay(args_.installDir) + ".");
  }
  EmitStatus(context_, "Installed", "success");
  return EmitDone(context_, "install", true,
                  "Installed to " + PathForDisplay(args_.installDir) + ".");
}

bool InstallRun::Record(const std::wstring& file) {
  std::string reason;
  return journal_.BeforeWrite(file, reason) ||
         InstallFail("Cannot replace " + PathForDisplay(file) + ": " + reason + ".");
}

bool InstallRun::WantedBelow(const std::wstring& relativeFolder) const {
  if (repair_ == nullptr) return true;
  const std::wstring prefix = relativeFolder + platform::kSep;
  const auto it = repair_->damaged.lower_bound(prefix);
  return it != repair_->damaged.end() && it->compare(0, prefix.size(), prefix) == 0;
}

bool InstallRun::ImageWanted() const {
  return Wanted(NativePath(L"game/default.img")) || Wanted(NativePath(L"game/default.xexhdr")) ||
         Wanted(NativePath(L"game/default.xex"));
}

// Each file a repair wrote from the discs must be the one the install's list names: discs of
// another edition, or a damaged disc, must not put other bytes in its place.
bool InstallRun::CheckRepairedFiles(const std::vector<ManifestEntry>& written) {
  std::map<std::wstring, const ManifestEntry*> listed;
  for (const ManifestEntry& entry : repair_->listed) listed[entry.relative] = &entry;
  for (const ManifestEntry& entry : written) {
    if (IsProgramFile(entry.relative)) continue;
    const auto found = listed.find(entry.relative);
    if (found == listed.end() || *found->second == entry) continue;
    const auto source = sourceOf_.find(entry.relative);
    return InstallFail("Repairing " + PathForDisplay(entry.relative) + " failed: " +
                       (source != sourceOf_.end() ? source->second : std::string("the discs")) +
                       " gave other bytes than this install was made from.");
  }
  return true;
}

bool InstallRun::UndoRun(std::vector<std::string>& stranded) {
  // Half a title update must not linger where the next run looks for its patch.
  titleUpdateJournal_.Undo();
  runFolder_.Remove();
  return journal_.Undo(&stranded);
}

bool InstallRun::InstallFail(const std::string& message) {
  // A step stopped by the user's cancel fails in its own words ("... failed: cancelled"); the
  // user asked to stop, and that is what they are told, once, with the bar back at the start.
  const bool cancelled = context_.CancelRequested.load();
  std::vector<std::string> stranded;
  const bool restored = UndoRun(stranded);
  const std::string what = repair_ != nullptr ? "Repair" : "Install";
  const std::string status = what + (cancelled ? " cancelled" : " failed");
  EmitStatus(context_, restored ? status : status + ": the folder is not as before", "warn");
  if (!cancelled) EmitLog(context_, message, "warn");
  if (!restored) ReportStranded(context_, args_.installDir, stranded);
  // The folder goes before the run's end is announced: whoever acts on that end may take it at
  // once.
  writer_.LetGo();
  if (!cancelled) return EmitDone(context_, "install", false, message);
  ResetProgress(context_);
  EmitProgress(context_, 0.0);
  return EmitDone(context_, "install", false, "Installation cancelled.");
}

}  // namespace

bool Install(OperationContext& context, const InstallArgs& args, FolderWriter* heldWriter) {
  ResetProgress(context);
  return InstallRun(context, args, heldWriter).Run();
}

bool Repair(OperationContext& context, const InstallArgs& args) {
  ResetProgress(context);
  EmitStatus(context, "Checking the install", "info");
  FolderWriter writer;
  std::string error;
  if (!writer.Acquire(context, args.installDir, "repair", error)) {
    EmitStatus(context, "Repair failed", "warn");
    EmitLog(context, error, "warn");
    return EmitDone(context, "install", false, error);
  }
  RepairPlan plan;
  if (ReadManifest(args.installDir, plan.listed) != ManifestRead::Read) {
    EmitLog(context, "The install has no usable list of its files: it is installed again whole.",
            "warn");
    return Install(context, args, &writer);
  }
  DamageSearch search;
  search.stillWhole = FilesStillWhole(args.installDir, plan.listed);
  if (!search.stillWhole.empty())
    EmitLog(context,
            std::to_string(search.stillWhole.size()) +
                " files found whole by a check in the last hour and unchanged since are not read "
                "again.",
            "info");
  DamageFound found;
  if (!FindDamage(args.installDir, plan.listed, search, context.CancelRequested, found)) {
    EmitStatus(context, "Repair cancelled", "warn");
    return EmitDone(context, "install", false, "Installation cancelled.");
  }
  // Only a check that read every file itself makes a new record: one that took the last record's
  // word would otherwise keep that word alive for ever.
  if (search.stillWhole.empty()) WriteCheckRecord(args.installDir, found.whole);
  const std::vector<Damage>& damage = found.damage;
  ReportDamage(context, damage, plan.listed.size());
  if (damage.empty()) {
    writer.Release();
    EmitProgress(context, 100.0);
    EmitStatus(context, "Install verified", "success");
    return EmitDone(context, "install", true,
                    "Nothing to repair: every file of the install is whole.");
  }
  for (const Damage& file : damage) plan.damaged.insert(file.relative);
  return InstallRun(context, args, &writer, &plan).Run();
}

}  // namespace core
