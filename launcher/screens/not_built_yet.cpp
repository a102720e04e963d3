// Parts of the screen whose code has not landed yet. They draw nothing and say so where a user
// would otherwise be left waiting; each definition leaves this file when its part lands.
#include <imgui.h>

#include <algorithm>

#include "screens/screens.h"
#include "screens/widgets.h"
#include "shell/launcher_state.h"

namespace ui {
namespace {

bool g_labelEditMode = false;

}  // namespace

// The deck's column is kept free so that the rest of the frame has its final geometry.
float DrawCommandDeck() {
  const float width = ImGui::GetIO().DisplaySize.x;
  return Px(18) + std::min(Px(340), std::max(Px(260), 0.33f * width));
}

bool LabelEditMode() { return g_labelEditMode; }
void SetLabelEditMode(bool on) { g_labelEditMode = on; }

}  // namespace ui
