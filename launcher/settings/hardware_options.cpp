/*
 * Builds the choice lists for the two settings that depend on the machine, by appending what the
 * platform layer enumerates to the first choice in the settings table. Both table rows must
 * therefore exist and keep at least one option, since FirstOption looks them up without a
 * fallback.
 */
#include "settings/hardware_options.h"

namespace core {
namespace {

// The first choice of a key, as the settings table lists it.
SettingOption FirstOption(const char* key) { return FindGameSetting("Display", key)->options.at(0); }

}  // namespace

std::string MonitorLabel(const platform::MonitorInfo& monitor) {
  const std::string& device = monitor.device;
  // Walks back over the trailing digits, so a device ending in "DISPLAY12" yields "12". A name
  // without trailing digits leaves this at the end, and substr then gives an empty string.
  size_t digits = device.size();
  while (digits > 0 && device[digits - 1] >= '0' && device[digits - 1] <= '9') --digits;
  std::string label = "Monitor " + device.substr(digits) + ": " + std::to_string(monitor.width) +
                      "x" + std::to_string(monitor.height) + " " +
                      std::to_string(monitor.refresh) + " Hz";
  if (monitor.primary) label += " (primary)";
  return label;
}

std::vector<SettingOption> BuildGraphicsCardOptions(
    const std::vector<platform::GraphicsCardInfo>& cards) {
  std::vector<SettingOption> options{FirstOption("GPU")};
  // Cards are stored by name, so two cards with the same name have equal values and the later one
  // shows as selected.
  for (const platform::GraphicsCardInfo& card : cards) options.push_back({card.name, card.name});
  return options;
}

std::vector<SettingOption> BuildMonitorOptions(const std::vector<platform::MonitorInfo>& monitors) {
  std::vector<SettingOption> options{FirstOption("Monitor")};
  // Only the device name is stored, so a new resolution or refresh rate changes the label but not
  // which choice matches.
  for (const platform::MonitorInfo& monitor : monitors)
    options.push_back({MonitorLabel(monitor), monitor.device});
  return options;
}

const std::vector<SettingOption>& GraphicsCardOptions() {
  static const std::vector<SettingOption> options =
      BuildGraphicsCardOptions(platform::EnumerateGraphicsCards());
  return options;
}

const std::vector<SettingOption>& MonitorOptions() {
  static const std::vector<SettingOption> options =
      BuildMonitorOptions(platform::EnumerateMonitors());
  return options;
}

}  // namespace core
