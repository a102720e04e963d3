/*
 * Owns the chain from device to swap chain to render target, and lends the device to texture code
 * through LauncherDevice. After a successful Create, each frame runs BeginFrame, the drawing and
 * then Present. ReadBackBuffer belongs between drawing and Present, since the discard swap effect
 * does not keep the buffer's contents afterwards.
 */
#include "shell/win32_d3d11/d3d11_device.h"

#include <cstring>

namespace ui {
namespace {

// Borrowed without a reference of its own: set as the last step of a successful Create and cleared
// first in Release.
ID3D11Device* g_current = nullptr;

// Takes the pointer by reference and nulls it, so a second release does nothing.
template <typename T>
void ReleaseAndClear(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

bool CreateOn(D3D_DRIVER_TYPE driver, ID3D11Device** device, ID3D11DeviceContext** context) {
  // Direct3D tries the levels in array order, so 11.0 is preferred and 10.0 is the fallback.
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
  return SUCCEEDED(D3D11CreateDevice(nullptr, driver, nullptr, 0, levels, 2, D3D11_SDK_VERSION,
                                     device, nullptr, context));
}

// The factory that made the device's adapter, where the swap chain has to come from.
IDXGIFactory2* FactoryOf(ID3D11Device* device) {
  // Each step hands back a counted reference. The two intermediate ones are dropped here, while
  // the factory's passes to the caller, who must release it. A failure anywhere in the chain
  // leaves factory null.
  IDXGIDevice* dxgiDevice = nullptr;
  IDXGIAdapter* adapter = nullptr;
  IDXGIFactory2* factory = nullptr;
  if (SUCCEEDED(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice))) &&
      SUCCEEDED(dxgiDevice->GetAdapter(&adapter)))
    adapter->GetParent(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(&factory));
  ReleaseAndClear(adapter);
  ReleaseAndClear(dxgiDevice);
  return factory;
}

}  // namespace

bool D3D11Device::Create(HWND window) {
  if (!CreateOn(D3D_DRIVER_TYPE_HARDWARE, &device_, &context_) &&
      !CreateOn(D3D_DRIVER_TYPE_WARP, &device_, &context_))
    return false;
  IDXGIFactory2* factory = FactoryOf(device_);
  if (factory == nullptr) return false;
  // Width and height stay zero, which makes DXGI take the window's client size. The flip model
  // requires at least two buffers and no multisampling.
  DXGI_SWAP_CHAIN_DESC1 description{};
  description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  description.SampleDesc.Count = 1;
  description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  description.BufferCount = 2;
  description.Scaling = DXGI_SCALING_STRETCH;
  description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
  description.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
  const HRESULT made =
      factory->CreateSwapChainForHwnd(device_, window, &description, nullptr, nullptr, &swapChain_);
  // Stops DXGI from switching to full screen on Alt+Enter. The call has to go to the factory that
  // made the swap chain, so it comes before the release.
  if (SUCCEEDED(made)) factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
  ReleaseAndClear(factory);
  if (FAILED(made) || !CreateTarget()) return false;
  window_ = window;
  g_current = device_;
  return true;
}

bool D3D11Device::CreateTarget() {
  ID3D11Texture2D* buffer = nullptr;
  if (FAILED(swapChain_->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer))))
    return false;
  const HRESULT made = device_->CreateRenderTargetView(buffer, nullptr, &target_);
  // The view keeps its own reference to the buffer, so only the local one is dropped.
  buffer->Release();
  return SUCCEEDED(made);
}

void D3D11Device::Resize() {
  // WM_SIZE can arrive while the window is being created, before there is a swap chain.
  if (swapChain_ == nullptr) return;
  // ResizeBuffers fails while a view of the back buffer is still held, so the target goes first.
  // The zeros and the unknown format then mean the client's size with the present buffer count and
  // format.
  ReleaseAndClear(target_);
  swapChain_->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0);
  CreateTarget();
}

// A size change that reached the window without a WM_SIZE for it (a frame recalculation while the
// window is hidden) still gives the back buffer the client's size before anything is drawn.
void D3D11Device::FollowClientSize() {
  RECT client{};
  DXGI_SWAP_CHAIN_DESC1 description{};
  if (!GetClientRect(window_, &client) || FAILED(swapChain_->GetDesc1(&description))) return;
  // A minimised window has an empty client area and keeps its old buffer. Otherwise any difference
  // counts: a 1040x660 buffer under a 1040x700 client is resized.
  if (client.right > 0 && client.bottom > 0 &&
      (description.Width != static_cast<UINT>(client.right) ||
       description.Height != static_cast<UINT>(client.bottom)))
    Resize();
}

void D3D11Device::BeginFrame(const float clear[3]) {
  FollowClientSize();
  const float colour[4] = {clear[0], clear[1], clear[2], 1.0f};
  // Bound again every frame because a flip-model Present unbinds the back buffer.
  context_->OMSetRenderTargets(1, &target_, nullptr);
  if (target_ != nullptr) context_->ClearRenderTargetView(target_, colour);
}

void D3D11Device::Present(UINT syncInterval) { swapChain_->Present(syncInterval, 0); }

bool D3D11Device::ReadBackBuffer(int& width, int& height, std::vector<std::uint8_t>& rgba) {
  ID3D11Texture2D* buffer = nullptr;
  if (FAILED(swapChain_->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer))))
    return false;
  D3D11_TEXTURE2D_DESC description{};
  buffer->GetDesc(&description);
  // The CPU cannot map the back buffer itself, so it is copied into a staging texture. Size and
  // format stay as described, as CopyResource needs them to match, but a staging texture may have
  // no bind flags.
  description.Usage = D3D11_USAGE_STAGING;
  description.BindFlags = 0;
  description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  description.MiscFlags = 0;
  ID3D11Texture2D* staging = nullptr;
  bool read = false;
  if (SUCCEEDED(device_->CreateTexture2D(&description, nullptr, &staging))) {
    context_->CopyResource(staging, buffer);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Map waits for the GPU to finish the copy. The caller's width, height and rgba are written
    // only after it succeeds, so a false result leaves them untouched.
    if (SUCCEEDED(context_->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
      width = static_cast<int>(description.Width);
      height = static_cast<int>(description.Height);
      // Four bytes per pixel: 1040 pixels make a packed row of 4160 bytes, whatever the mapped row
      // pitch is.
      const size_t row = description.Width * 4;
      rgba.resize(row * description.Height);
      // Rows may be padded past their pixels.
      for (UINT y = 0; y < description.Height; ++y)
        std::memcpy(&rgba[y * row], static_cast<const std::uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                    row);
      context_->Unmap(staging, 0);
      read = true;
    }
  }
  ReleaseAndClear(staging);
  buffer->Release();
  return read;
}

void D3D11Device::Release() {
  g_current = nullptr;
  ReleaseAndClear(target_);
  ReleaseAndClear(swapChain_);
  ReleaseAndClear(context_);
  ReleaseAndClear(device_);
}

ID3D11Device* LauncherDevice() { return g_current; }

}  // namespace ui
