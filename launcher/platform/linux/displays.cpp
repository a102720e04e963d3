// Graphics cards through the Vulkan loader, monitors through SDL's display list.
#include "platform/displays.h"

#include <dlfcn.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

namespace platform {
namespace {

constexpr size_t kMaxCardNameBytes = 255;

// Which kinds come first: a discrete card is the fastest, then the processor's own graphics.
// Software renderers (the CPU kind) are never offered.
int KindRank(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return -1;
    default: return 3;
  }
}

struct RankedCard {
  int rank;
  GraphicsCardInfo info;
};

// The loader is opened at run time so that a machine without one still runs the launcher (with
// no cards to offer). It stays loaded: some drivers cannot be unloaded safely.
PFN_vkGetInstanceProcAddr LoadVulkan() {
  void* loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
  if (loader == nullptr) return nullptr;
  return reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(loader, "vkGetInstanceProcAddr"));
}

template <typename Function>
Function Resolve(PFN_vkGetInstanceProcAddr resolve, VkInstance instance, const char* name) {
  return reinterpret_cast<Function>(resolve(instance, name));
}

std::vector<RankedCard> ListPhysicalDevices(PFN_vkGetInstanceProcAddr resolve, VkInstance instance) {
  const auto enumerate =
      Resolve<PFN_vkEnumeratePhysicalDevices>(resolve, instance, "vkEnumeratePhysicalDevices");
  const auto properties = Resolve<PFN_vkGetPhysicalDeviceProperties>(
      resolve, instance, "vkGetPhysicalDeviceProperties");
  if (enumerate == nullptr || properties == nullptr) return {};
  uint32_t count = 0;
  if (enumerate(instance, &count, nullptr) != VK_SUCCESS) return {};
  std::vector<VkPhysicalDevice> devices(count);
  const VkResult listed = enumerate(instance, &count, devices.data());
  if (listed != VK_SUCCESS && listed != VK_INCOMPLETE) return {};
  devices.resize(count);

  std::vector<RankedCard> cards;
  for (VkPhysicalDevice device : devices) {
    VkPhysicalDeviceProperties described{};
    properties(device, &described);
    const int rank = KindRank(described.deviceType);
    if (rank < 0) continue;
    const size_t length = strnlen(described.deviceName, std::min(sizeof described.deviceName,
                                                                 kMaxCardNameBytes));
    cards.push_back({rank, {std::string(described.deviceName, length)}});
  }
  return cards;
}

ScreenRect ToScreenRect(const SDL_Rect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }

}  // namespace

std::vector<GraphicsCardInfo> EnumerateGraphicsCards() {
  const PFN_vkGetInstanceProcAddr resolve = LoadVulkan();
  if (resolve == nullptr) return {};
  const auto createInstance = Resolve<PFN_vkCreateInstance>(resolve, nullptr, "vkCreateInstance");
  if (createInstance == nullptr) return {};

  VkApplicationInfo application{};
  application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  application.pApplicationName = "Vantrel Recomp launcher";
  application.apiVersion = VK_API_VERSION_1_0;
  VkInstanceCreateInfo request{};
  request.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  request.pApplicationInfo = &application;
  VkInstance instance = VK_NULL_HANDLE;
  if (createInstance(&request, nullptr, &instance) != VK_SUCCESS) return {};

  std::vector<RankedCard> ranked = ListPhysicalDevices(resolve, instance);
  if (const auto destroy = Resolve<PFN_vkDestroyInstance>(resolve, instance, "vkDestroyInstance"))
    destroy(instance, nullptr);

  // Stable, so that cards of one kind keep the order the system lists them in.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const RankedCard& a, const RankedCard& b) { return a.rank < b.rank; });
  std::vector<GraphicsCardInfo> cards;
  for (RankedCard& card : ranked) cards.push_back(std::move(card.info));
  return cards;
}

std::vector<MonitorInfo> EnumerateMonitors() {
  // The launcher asks with its window open; anyone else gets the video subsystem for the call.
  const bool borrowVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
  if (borrowVideo && !SDL_InitSubSystem(SDL_INIT_VIDEO)) return {};

  std::vector<MonitorInfo> monitors;
  int count = 0;
  SDL_DisplayID* displays = SDL_GetDisplays(&count);
  const SDL_DisplayID primary = SDL_GetPrimaryDisplay();
  for (int index = 0; index < count && displays != nullptr; ++index) {
    const SDL_DisplayID display = displays[index];
    SDL_Rect bounds;
    if (!SDL_GetDisplayBounds(display, &bounds)) continue;
    SDL_Rect usable;
    if (!SDL_GetDisplayUsableBounds(display, &usable)) usable = bounds;
    MonitorInfo monitor;
    // Named by position, as the game finds the display again by the same index.
    monitor.device = "DISPLAY" + std::to_string(index + 1);
    monitor.monitor_rect = ToScreenRect(bounds);
    monitor.work_rect = ToScreenRect(usable);
    monitor.primary = display == primary;  // SDL lists the primary display first
    if (const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(display)) {
      monitor.width = static_cast<uint32_t>(std::max(mode->w, 0));
      monitor.height = static_cast<uint32_t>(std::max(mode->h, 0));
      monitor.refresh = static_cast<uint32_t>(std::max(std::lround(mode->refresh_rate), 0L));
    }
    monitors.push_back(std::move(monitor));
  }
  SDL_free(displays);

  if (borrowVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return monitors;
}

}  // namespace platform
