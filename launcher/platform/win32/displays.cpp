// Graphics cards from DXGI, ranked for high performance; monitors from user32's enumeration.
#include "platform/displays.h"

#include <windows.h>
#include <dxgi1_6.h>

#include <algorithm>

namespace platform {
namespace {

// The adapter description as UTF-8, cut to the 256-byte buffer it has always been read into.
std::string Utf8Name(const wchar_t* description) {
  char buffer[256] = {};
  WideCharToMultiByte(CP_UTF8, 0, description, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
  return buffer;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
  auto& monitors = *reinterpret_cast<std::vector<MonitorInfo>*>(context);
  MONITORINFOEXA info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  MonitorInfo entry;
  entry.device = info.szDevice;
  entry.monitor_rect = {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                        info.rcMonitor.bottom};
  entry.work_rect = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  entry.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
    entry.width = mode.dmPelsWidth;
    entry.height = mode.dmPelsHeight;
    entry.refresh = mode.dmDisplayFrequency;
  }
  monitors.push_back(std::move(entry));
  return TRUE;
}

}  // namespace

std::vector<GraphicsCardInfo> EnumerateGraphicsCards() {
  std::vector<GraphicsCardInfo> cards;
  IDXGIFactory6* factory = nullptr;
  if (FAILED(CreateDXGIFactory1(IID_IDXGIFactory6, reinterpret_cast<void**>(&factory))))
    return cards;
  for (UINT index = 0;; ++index) {
    IDXGIAdapter1* adapter = nullptr;
    if (FAILED(factory->EnumAdapterByGpuPreference(index, DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE,
                                                   IID_IDXGIAdapter1,
                                                   reinterpret_cast<void**>(&adapter))))
      break;
    DXGI_ADAPTER_DESC1 description{};
    const bool read = SUCCEEDED(adapter->GetDesc1(&description));
    adapter->Release();
    if (read && (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) == 0)
      cards.push_back({Utf8Name(description.Description)});
  }
  factory->Release();
  return cards;
}

std::vector<MonitorInfo> EnumerateMonitors() {
  std::vector<MonitorInfo> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  // The system lists the primary monitor first as a rule; the order is kept, the rule made sure.
  std::stable_partition(monitors.begin(), monitors.end(),
                        [](const MonitorInfo& monitor) { return monitor.primary; });
  return monitors;
}

}  // namespace platform
