// The Direct3D 11 device, its flip-model swap chain on the launcher's window and the render
// target of the back buffer.
#pragma once

#include <windows.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <vector>

namespace ui {

class D3D11Device {
 public:
  // The hardware driver, else WARP; then the swap chain. False when either cannot be made.
  bool Create(HWND window);
  void Release();
  // The back buffer follows the window's client size.
  void Resize();
  // Binds the back buffer and clears it.
  void BeginFrame(const float clear[3]);
  void Present(UINT syncInterval);
  // The back buffer as RGBA rows, top row first.
  bool ReadBackBuffer(int& width, int& height, std::vector<std::uint8_t>& rgba);

  ID3D11Device* device() const { return device_; }
  ID3D11DeviceContext* context() const { return context_; }

 private:
  bool CreateTarget();
  void FollowClientSize();

  HWND window_ = nullptr;
  ID3D11Device* device_ = nullptr;
  ID3D11DeviceContext* context_ = nullptr;
  IDXGISwapChain1* swapChain_ = nullptr;
  ID3D11RenderTargetView* target_ = nullptr;
};

// The device of the launcher's window, for textures; null before it exists.
ID3D11Device* LauncherDevice();

}  // namespace ui
