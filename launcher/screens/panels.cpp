/*
 * Ties the screens that have a panel to a name and a draw function, in one fixed table.
 */
#include "screens/panels.h"

#include "screens/screens.h"

namespace ui {
namespace {

constexpr Panel kPanels[] = {
    {Screen::Install, "install", DrawInstallPanel},
    {Screen::Video, "video", DrawVideoPanel},
    {Screen::Controls, "controls", DrawControlsPanel},
    {Screen::Update, "update", DrawUpdatePanel},
    {Screen::Log, "log", DrawLogPanel},
    {Screen::Readme, "readme", DrawReadmePanel},
};

}  // namespace

// The span and the row pointers from FindPanel stay valid for the whole run: the table is static.
std::span<const Panel> PanelTable() { return kPanels; }

const Panel* FindPanel(Screen screen) {
  for (const Panel& panel : kPanels) {
    if (panel.screen == screen) return &panel;
  }
  return nullptr;
}

}  // namespace ui
