// The self-update: download a release's setup, check it against the digest the release publishes,
// and start it to update an install in place.
#pragma once

#include <functional>
#include <string>

#include "core/operation_context.h"
#include "update/release_check.h"

namespace core {

// Downloads the setup into the temporary folder under its name (SetupFileName), reporting
// "Downloading <version>" and progress events, and starts it once its SHA-256 matches the published
// digest: with "--update --dir <installDir>" (and "--play" when play is set), or with no switches
// when installDir is empty. True once the setup runs; nothing waits for it.
bool DownloadAndRunSetup(OperationContext& context, const Release& release,
                         const std::wstring& installDir, bool play, std::string& error);

// The launcher's "download" job: runs DownloadAndRunSetup without "--play" and reports the outcome
// as a log event. After a started setup it waits 600 ms and calls requestClose, so that the user
// reads the line first.
void RunDownloadJob(OperationContext& context, const Release& release,
                    const std::wstring& installDir, const std::function<void()>& requestClose);

// Removes from folder the setups that earlier updates downloaded there (plain files with this
// system's setup name), except runningProgram: a setup cannot remove its own file on Windows while
// it runs, so the next start of the launcher removes it. A setup still running stays.
void RemoveLeftSetups(const std::wstring& folder, const std::wstring& runningProgram);

}  // namespace core
