// The program's background threads (jobs, the release check, Add to Steam, desktop requests).
// None is detached: each is started here, and the launcher joins them all before its state goes
// away, so that no worker writes into a destroyed queue or record at exit.
#pragma once

#include <functional>

namespace core {

// Runs body on a thread of its own. False when no thread could be made; body has then not run.
// An exception that escapes body ends that worker, never the program.
bool StartWorker(std::function<void()> body);

// Waits until every worker has ended, those that start others meanwhile included. Callers first
// ask the long ones to stop (cancel flags, abandoned transfers).
void JoinWorkers();

// The workers that have not ended yet.
int RunningWorkers();

}  // namespace core
