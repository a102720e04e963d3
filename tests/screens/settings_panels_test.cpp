// The rows of the video and controls panels against the settings file's key table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "screens/settings_panels.h"
#include "settings/game_settings.h"

namespace ui {
namespace {

TEST(SettingsPanels, EveryRowEditsAKeyOfTheSettingsTableAndEveryKeyHasARow) {
  std::vector<std::string> rowKeys;
  std::set<std::string> captions;
  for (const auto rows : {VideoPanelRows(), ControlsPanelRows()}) {
    for (const SettingRow& row : rows) {
      SCOPED_TRACE(row.caption);
      EXPECT_NE(core::FindGameSetting(row.section, row.key), nullptr)
          << row.section << "/" << row.key;
      EXPECT_TRUE(captions.insert(row.caption).second) << "caption twice";
      EXPECT_TRUE(row.help == nullptr || *row.help != '\0') << "an empty tooltip";
      rowKeys.push_back(std::string(row.section) + "/" + row.key);
    }
  }
  // Together the two panels show the table's keys once each, in the table's order.
  std::vector<std::string> tableKeys;
  for (const core::GameSetting& setting : core::GameSettingsTable())
    tableKeys.push_back(setting.section + "/" + setting.key);
  EXPECT_EQ(rowKeys, tableKeys);
}

}  // namespace
}  // namespace ui
