// The choices of the "GPU" and "Monitor" settings: the fixed first choice, then one per graphics
// card and per monitor of the machine.
#pragma once

#include <string>
#include <vector>

#include "platform/displays.h"
#include "settings/game_settings.h"

namespace core {

// "Monitor 1: 2560x1440 144 Hz (primary)": the trailing digits of the device name, the current
// mode, and the mark of the primary monitor.
std::string MonitorLabel(const platform::MonitorInfo& monitor);

// "Auto (fastest)" = "Auto", then each card's name as label and value.
std::vector<SettingOption> BuildGraphicsCardOptions(
    const std::vector<platform::GraphicsCardInfo>& cards);
// "Primary" = "Primary", then each monitor's label with its device name as value.
std::vector<SettingOption> BuildMonitorOptions(const std::vector<platform::MonitorInfo>& monitors);

// The two lists for this machine, enumerated on the first call and kept for the life of the
// process: hardware connected later shows after a restart.
const std::vector<SettingOption>& GraphicsCardOptions();
const std::vector<SettingOption>& MonitorOptions();

}  // namespace core
