/*
 * Filters the system's key repeats against ImGui's queue of untaken input, and times a held key's
 * repeats from the caller's clock.
 */
#include "shell/key_repeat.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

namespace ui {

void TurnOffFrameKeyRepeat(ImGuiIO& io) { io.KeyRepeatDelay = FLT_MAX; }

bool KeyChangeWaiting(int imguiKey) {
  for (const ImGuiInputEvent& event : ImGui::GetCurrentContext()->InputEventsQueue) {
    if (event.Type != ImGuiInputEventType_Key) continue;
    if (imguiKey == ImGuiKey_None || event.Key.Key == imguiKey) return true;
  }
  return false;
}

bool SystemKeyRepeats::TakeFirst(int key) {
  if (std::find(taken_.begin(), taken_.end(), key) != taken_.end()) return false;
  // A repeat let through earlier in this pump may have left changes queued, which hold back other
  // keys too.
  if (KeyChangeWaiting(ImGuiKey_None)) return false;
  taken_.push_back(key);
  return true;
}

bool HeldKeyRepeat::Due(bool down, double now) {
  if (!down) {
    down_ = false;
    return false;
  }
  if (!down_) {
    down_ = true;
    // Pressed at 10.0, the first is due at 10.5; a next call at 10.93 repeats once and waits until
    // 11.03.
    next_ = now + kDelay;
    return false;
  }
  if (now < next_) return false;
  // Counted from now: a frame longer than the interval yields one repeat, not a burst.
  next_ = now + kInterval;
  return true;
}

}  // namespace ui
