// The install panel's one decision that is not drawing: which action its button offers.
#pragma once

#include <string_view>

namespace ui {

struct InstallAction {
  const char* label;  // "ABORT INSTALL", "REPAIR", "INSTALL AGAIN" or "BEGIN INSTALL"
  bool abort;         // the button stops the running install
  bool enabled;
  bool repair = false;  // the button starts a repair of the install rather than a new install
};

// While an install runs the button aborts it; otherwise it starts one, once every field is filled
// and no other job runs. An install that a verify found damaged and whose files are listed is
// repaired instead: only its damaged files are written again.
InstallAction ChooseInstallAction(bool jobBusy, std::string_view jobName, bool installed,
                                  bool fieldsFilled, bool repairable = false);

}  // namespace ui
