// The project's build choices for Dear ImGui (its IMGUI_USER_CONFIG): read by ImGui's own sources
// and by every file that includes imgui.h, so that all of them see the same declarations.
#pragma once

// Only the current API: a call that a later ImGui drops fails to build here instead of on the
// next upgrade. This also leaves out the legacy key arrays (io.KeyMap, io.KeysDown, io.NavInputs):
// input goes through ImGui's event queue only.
#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS

// The launcher reads the pads itself, through SDL3 and with its own focus rule. The Win32 backend
// would also read XInput's first pad every frame, whatever the navigation flags say, and queue its
// keys beside the launcher's: pressed while another window has the focus.
#define IMGUI_IMPL_WIN32_DISABLE_GAMEPAD
