// The program's icon from icon resource 1, read through GDI, and as a Direct3D 11 texture.
#include <windows.h>
#include <d3d11.h>

#include "shell/emblem.h"
#include "shell/win32_d3d11/d3d11_device.h"

namespace ui {
namespace {

// The icon's size as the system scales it from the resource.
constexpr int kIconSize = 128;

}  // namespace

// Every failure gives an image of width 0, which callers test for. A successful read starts at 128
// x 128 and goes through ShrinkTowards with minSize.
Image LoadIconImage(int minSize) {
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                             IMAGE_ICON, kIconSize, kIconSize, LR_DEFAULTCOLOR));
  if (icon == nullptr) return {};
  Image image;
  ICONINFO info{};
  if (GetIconInfo(icon, &info)) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = kIconSize;
    format.bmiHeader.biHeight = -kIconSize;  // top-down rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // 128 x 128 x 4 is 65,536 bytes; 32-bit rows need no padding, so the buffer is exactly the
    // pixels.
    std::vector<std::uint8_t> pixels(kIconSize * kIconSize * 4);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, info.hbmColor, 0, kIconSize, pixels.data(), &format,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Fewer rows than asked for count as a failure, and image keeps its width of 0.
    if (rows == kIconSize) {
      // GDI's rows are blue, green, red, alpha.
      for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
      image.width = kIconSize;
      image.height = kIconSize;
      image.rgba = std::move(pixels);
    }
    // GetIconInfo creates both bitmaps for the caller, so they are deleted whether or not the rows
    // could be read. A black-and-white icon has no colour bitmap.
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  }
  DestroyIcon(icon);
  if (image.width == 0) return image;
  return ShrinkTowards(std::move(image), minSize);
}

void* CreateEmblemTexture(float size) {
  ID3D11Device* device = LauncherDevice();
  if (device == nullptr) return nullptr;
  // The cast drops the fraction and the 1 makes up for it: 42.5 asks for at least 43 pixels, and a
  // whole 34 asks for 35.
  const Image image = LoadIconImage(static_cast<int>(size) + 1);
  if (image.width == 0) return nullptr;
  D3D11_TEXTURE2D_DESC description{};
  description.Width = static_cast<UINT>(image.width);
  description.Height = static_cast<UINT>(image.height);
  description.MipLevels = 1;
  description.ArraySize = 1;
  description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  description.SampleDesc.Count = 1;
  description.Usage = D3D11_USAGE_DEFAULT;
  description.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA data{};
  // The pixels are read during CreateTexture2D, so image only has to live until that call returns.
  data.pSysMem = image.rgba.data();
  data.SysMemPitch = static_cast<UINT>(image.width) * 4;
  ID3D11Texture2D* texture = nullptr;
  if (FAILED(device->CreateTexture2D(&description, &data, &texture))) return nullptr;
  ID3D11ShaderResourceView* view = nullptr;
  device->CreateShaderResourceView(texture, nullptr, &view);
  // The view holds the texture from here on, so the caller owns one object and
  // DestroyEmblemTexture frees both by releasing it. If the view could not be made, this release
  // frees the texture and the result is null.
  texture->Release();
  return view;
}

void DestroyEmblemTexture(void* texture) {
  // Accepts null, so the result of a failed CreateEmblemTexture can be passed in unchecked.
  if (texture != nullptr) static_cast<ID3D11ShaderResourceView*>(texture)->Release();
}

}  // namespace ui
