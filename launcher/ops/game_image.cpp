/*
 * Builds the game image by trying each disc's executable with the available patches until one
 * result has the expected digest. BuildGameImage passes the built-in digest to
 * BuildGameImageExpecting, which writes out the tool, copies default.xex from one disc at a time,
 * and runs the tool once for each patch folder that has a patch. The digest alone decides success;
 * an exit code of 0 only makes the image worth hashing. The tool is removed again whether or not a
 * match is found.
 */
#include "ops/game_image.h"

#include <array>

#include "core/events.h"
#include "ops/image_digest.h"
#include "ops/program_install.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace core {
namespace {

using platform::NativePath;

// Only borrows the disc, which must outlive the search.
struct Candidate {
  const Disc* disc;
  const char* label;
  // Each disc tries its own patch folder first.
  std::array<const wchar_t*, 2> patchFolders;
};

// One run of the tool; true only when it was started and exited with 0.
bool RunImageTool(const std::wstring& tool, const std::wstring& xex, const std::wstring& patch,
                  const std::wstring& image, const std::wstring& header) {
  platform::SpawnOptions options;
  options.quiet = true;  // its output is never read, and it gets no window
  platform::Process process;
  std::string spawnError;
  if (!platform::Spawn({tool, xex, L"--patch", patch, L"--out-img", image, L"--out-header", header},
                       options, process, spawnError))
    return false;
  int exitCode = 1;  // an exit code that cannot be read counts as a failure
  if (platform::WaitProcess(process, -1, exitCode) != platform::WaitResult::Exited) return false;
  return exitCode == 0;
}

bool CopyExecutable(const Disc& disc, const std::wstring& target, const std::atomic<bool>& cancel,
                    std::string& failure) {
  const Entry* entry = disc.Find(L"default.xex");
  // A disc without default.xex returns false and leaves failure empty, so it is not reported as a
  // failed copy.
  if (entry == nullptr) return false;
  uint64_t copied = 0;
  // Progress is not shown for this one file, hence the empty callback and the unused byte count.
  return disc.CopyTo(*entry, target, copied, [] {}, cancel, &failure);
}

}  // namespace

bool BuildGameImage(OperationContext& context, const Disc& discA, const Disc& discB,
                    const std::wstring& patchRoot, const std::wstring& gameDir,
                    const std::wstring& toolFolder, std::string& error) {
  return BuildGameImageExpecting(context, ExpectedImageDigest, discA, discB, patchRoot, gameDir,
                                 toolFolder, error);
}

bool BuildGameImageExpecting(OperationContext& context, std::string_view expectedDigest,
                             const Disc& discA, const Disc& discB, const std::wstring& patchRoot,
                             const std::wstring& gameDir, const std::wstring& toolFolder,
                             std::string& error) {
  const std::wstring tool = toolFolder + L"vnr_xex_dump.exe";
  // The name is appended directly, so toolFolder must end with a separator. An empty one is
  // refused, as the bare name would put the tool in the current directory.
  if (toolFolder.empty() || !WritePayload(platform::kResourceImageTool, tool)) {
    error = kImageToolWriteFailed;
    return false;
  }

  // All tries share these three paths, so each overwrites the one before it, and after a match
  // they hold the files of that match. Nothing here removes them when no try matches.
  const std::wstring xex = gameDir + NativePath(L"/default.xex");
  const std::wstring image = gameDir + NativePath(L"/default.img");
  const std::wstring header = gameDir + NativePath(L"/default.xexhdr");
  // The order of tries is disc 1 with disc001, disc 1 with disc002, disc 2 with disc002, disc 2
  // with disc001.
  const Candidate candidates[] = {{&discA, "disc 1", {L"disc001", L"disc002"}},
                                  {&discB, "disc 2", {L"disc002", L"disc001"}}};
  // These two outlive the loops and matter only when no try matches: they choose which error the
  // user sees.
  bool unreadable = false;
  std::string copyFailure;
  for (const Candidate& candidate : candidates) {
    // The executable is copied once per disc and serves both patches. If the copy fails, the other
    // disc still gets its turn.
    if (!CopyExecutable(*candidate.disc, xex, context.CancelRequested, copyFailure)) continue;
    for (const wchar_t* folder : candidate.patchFolders) {
      const std::wstring patch = patchRoot + platform::kSep + folder + NativePath(L"/default.xexp");
      if (!platform::PathExists(patch)) continue;
      if (!RunImageTool(tool, xex, patch, image, header)) continue;
      // A fresh string for each try, so that a digest from an earlier image cannot be compared
      // again.
      std::string digest;
      // An image that could not be read does not end the search; a later try may still match.
      if (HashFile(image, digest) == HashOutcome::ReadFailed) unreadable = true;
      if (digest != expectedDigest) continue;
      EmitLog(context,
              std::string("Game image built from ") + candidate.label + " + " +
                  platform::WideToUtf8(folder) + " patch: hash matches.",
              "success");
      platform::RemoveFile(tool);
      return true;
    }
  }
  platform::RemoveFile(tool);
  // An executable that could not be copied, or a built image that could not be read back, proves
  // nothing about the discs.
  if (!copyFailure.empty()) error = "Copying default.xex failed (" + copyFailure + ").";
  else error = unreadable ? kImageUnreadable : kImageMismatch;
  return false;
}

}  // namespace core
