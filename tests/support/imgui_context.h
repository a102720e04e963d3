// An ImGui context for the tests that run frames without a window: no settings file, a display of
// the given size, and no renderer (ImGui bakes glyphs as frames ask and nothing uploads them).
// Destroyed with its owner, after the owner's TearDown.
#pragma once

#include <imgui.h>

namespace test {

class ImGuiContextForTests {
 public:
  ImGuiContextForTests(float width, float height) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
  }
  ~ImGuiContextForTests() { ImGui::DestroyContext(); }
  ImGuiContextForTests(const ImGuiContextForTests&) = delete;
  ImGuiContextForTests& operator=(const ImGuiContextForTests&) = delete;
};

}  // namespace test
