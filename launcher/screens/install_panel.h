// The install panel's one decision that is not drawing: which action its button offers.
#pragma once

#include <string_view>

namespace ui {

struct InstallAction {
  const char* label;  // "ABORT INSTALL", "INSTALL AGAIN" or "BEGIN INSTALL"
  bool abort;         // the button stops the running install
  bool enabled;
};

// While an install runs the button aborts it; otherwise it starts one, once every field is filled
// and no other job runs.
InstallAction ChooseInstallAction(bool jobBusy, std::string_view jobName, bool installed,
                                  bool fieldsFilled);

}  // namespace ui
