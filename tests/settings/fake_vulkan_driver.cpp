// A stand-in Vulkan driver for the graphics-card list: the loader loads it through a manifest
// that a test writes, and it reports the devices named in VNR_FAKE_VULKAN_DEVICES, in that order:
// "discrete:Card A;cpu:llvmpipe;integrated:Card B" (kinds: discrete, integrated, virtual, cpu,
// other).
#include <vulkan/vk_icd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Dispatchable objects start with the slot the loader keeps its dispatch table in.
struct FakeInstance {
  // This must stay the first member: the loader writes its dispatch pointer to the start of the
  // object behind the handle, so a field placed above it would be overwritten.
  VK_LOADER_DATA loaderData;
};
// The address of one of these is the VkPhysicalDevice handle the loader receives, so each is
// allocated on its own and must not move while handles to it are in use.
struct FakeDevice {
  VK_LOADER_DATA loaderData;
  VkPhysicalDeviceType type;
  std::string name;
};

// Owns the devices, in the order the variable names them. The list belongs to the driver and not
// to one instance, so handles from it last only until the next CreateInstance or DestroyInstance.
std::vector<FakeDevice*> g_devices;

// The match is exact and case-sensitive. The word "other" has no branch of its own: it falls
// through to the last line like any unknown word, so "Discrete" also gives OTHER.
VkPhysicalDeviceType KindOf(const std::string& kind) {
  if (kind == "discrete") return VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
  if (kind == "integrated") return VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
  if (kind == "virtual") return VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU;
  if (kind == "cpu") return VK_PHYSICAL_DEVICE_TYPE_CPU;
  return VK_PHYSICAL_DEVICE_TYPE_OTHER;
}

// Clearing the list after the deletes lets this run twice in a row, as it does when
// DestroyInstance is followed by a new CreateInstance, without deleting a device twice.
void FreeDevices() {
  for (FakeDevice* device : g_devices) delete device;
  g_devices.clear();
}

// Rebuilds the list from the environment at every instance creation, so a test can change the
// devices between two calls. An unset variable counts as an empty one and gives no devices.
void ReadDevices() {
  FreeDevices();
  const char* spec = std::getenv("VNR_FAKE_VULKAN_DEVICES");
  std::string rest = spec != nullptr ? spec : "";
  while (!rest.empty()) {
    // For "discrete:Card A;cpu:llvmpipe" the first pass finds the semicolon at 15, takes
    // "discrete:Card A" and leaves "cpu:llvmpipe". The second finds none, so substr takes the
    // whole text and rest becomes empty, which ends the loop.
    const size_t end = rest.find(';');
    const std::string item = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
    const size_t colon = item.find(':');
    // Items without a colon are dropped, so a doubled or trailing semicolon adds no device. Only
    // the first colon splits, so a name may itself contain colons but never a semicolon.
    if (colon == std::string::npos) continue;
    auto* device = new FakeDevice{};
    // The loader checks for this value in a newly returned dispatchable object before it puts its
    // own dispatch pointer there.
    set_loader_magic_value(device);
    device->type = KindOf(item.substr(0, colon));
    device->name = item.substr(colon + 1);
    g_devices.push_back(device);
  }
}

// The create info and allocator are ignored: every call succeeds and allocates with plain new,
// which DestroyInstance matches with plain delete.
VKAPI_ATTR VkResult VKAPI_CALL CreateInstance(const VkInstanceCreateInfo*,
                                              const VkAllocationCallbacks*, VkInstance* instance) {
  auto* created = new FakeInstance{};
  set_loader_magic_value(created);
  *instance = reinterpret_cast<VkInstance>(created);
  ReadDevices();
  return VK_SUCCESS;
}

// Vulkan has no call that destroys a physical device, so their lifetime ends here along with the
// instance.
VKAPI_ATTR void VKAPI_CALL DestroyInstance(VkInstance instance, const VkAllocationCallbacks*) {
  delete reinterpret_cast<FakeInstance*>(instance);
  FreeDevices();  // the loader unloads the driver after this
}

// Callers ask first for the count and then for the data. Zero with success answers both calls, and
// the properties array is never touched.
VKAPI_ATTR VkResult VKAPI_CALL EnumerateInstanceExtensionProperties(const char*, uint32_t* count,
                                                                    VkExtensionProperties*) {
  *count = 0;
  return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL EnumerateDeviceExtensionProperties(VkPhysicalDevice, const char*,
                                                                  uint32_t* count,
                                                                  VkExtensionProperties*) {
  *count = 0;
  return VK_SUCCESS;
}

// Follows Vulkan's two-call pattern: a null array asks for the count, and otherwise *count is the
// array's capacity on entry and the number written on return. With three devices and a capacity of
// two, it writes two handles, sets *count to 2 and returns VK_INCOMPLETE.
VKAPI_ATTR VkResult VKAPI_CALL EnumeratePhysicalDevices(VkInstance, uint32_t* count,
                                                        VkPhysicalDevice* devices) {
  const auto available = static_cast<uint32_t>(g_devices.size());
  if (devices == nullptr) {
    *count = available;
    return VK_SUCCESS;
  }
  const uint32_t written = *count < available ? *count : available;
  for (uint32_t i = 0; i < written; ++i) devices[i] = reinterpret_cast<VkPhysicalDevice>(g_devices[i]);
  *count = written;
  return written < available ? VK_INCOMPLETE : VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceProperties(VkPhysicalDevice device,
                                                       VkPhysicalDeviceProperties* properties) {
  // The handle is the object's own address, as EnumeratePhysicalDevices gave it out, so a cast is
  // enough to get the device back.
  const auto* fake = reinterpret_cast<const FakeDevice*>(device);
  *properties = VkPhysicalDeviceProperties{};
  properties->apiVersion = VK_API_VERSION_1_0;
  properties->deviceType = fake->type;
  // deviceName holds 256 bytes and was zeroed above. Copying at most 255 leaves the last byte as
  // the terminator, which strncpy would not add for a longer name: 300 letters come out as 255.
  std::strncpy(properties->deviceName, fake->name.c_str(), sizeof properties->deviceName - 1);
}

// The rest of what the loader requires of every driver; the graphics-card list never reaches
// these, so they describe a device that can do nothing.
VKAPI_ATTR VkResult VKAPI_CALL CreateDevice(VkPhysicalDevice, const VkDeviceCreateInfo*,
                                            const VkAllocationCallbacks*, VkDevice*) {
  return VK_ERROR_INITIALIZATION_FAILED;
}
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL GetDeviceProcAddr(VkDevice, const char*) { return nullptr; }
VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceFeatures(VkPhysicalDevice,
                                                     VkPhysicalDeviceFeatures* features) {
  *features = VkPhysicalDeviceFeatures{};
}
VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceFormatProperties(VkPhysicalDevice, VkFormat,
                                                             VkFormatProperties* properties) {
  *properties = VkFormatProperties{};
}
VKAPI_ATTR VkResult VKAPI_CALL GetPhysicalDeviceImageFormatProperties(
    VkPhysicalDevice, VkFormat, VkImageType, VkImageTiling, VkImageUsageFlags, VkImageCreateFlags,
    VkImageFormatProperties*) {
  return VK_ERROR_FORMAT_NOT_SUPPORTED;
}
VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceQueueFamilyProperties(VkPhysicalDevice, uint32_t* count,
                                                                  VkQueueFamilyProperties*) {
  *count = 0;
}
VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceMemoryProperties(
    VkPhysicalDevice, VkPhysicalDeviceMemoryProperties* properties) {
  *properties = VkPhysicalDeviceMemoryProperties{};
}
VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceSparseImageFormatProperties(
    VkPhysicalDevice, VkFormat, VkImageType, VkSampleCountFlagBits, VkImageUsageFlags,
    VkImageTiling, uint32_t* count, VkSparseImageFormatProperties*) {
  *count = 0;
}
VKAPI_ATTR VkResult VKAPI_CALL EnumerateDeviceLayerProperties(VkPhysicalDevice, uint32_t* count,
                                                              VkLayerProperties*) {
  *count = 0;
  return VK_SUCCESS;
}

}  // namespace

extern "C" {

// The loader passes in the highest interface version it knows and reads back the one to use: 5
// becomes 2, while 1 stays 1. Version 4 adds the entry point vk_icdGetPhysicalDeviceProcAddr,
// which this driver does not export, so raising the limit means adding more than a number.
VKAPI_ATTR VkResult VKAPI_CALL vk_icdNegotiateLoaderICDInterfaceVersion(uint32_t* version) {
  if (*version > 2) *version = 2;
  return VK_SUCCESS;
}

// The functions above have internal linkage, so the loader can reach them only by name through
// this lookup. The instance is ignored, which also lets vkCreateInstance be found before any
// instance exists.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL vk_icdGetInstanceProcAddr(VkInstance, const char* name) {
  struct Entry {
    const char* name;
    PFN_vkVoidFunction function;
  };
  // Each function is stored under one generic pointer type and cast back by the caller, so its
  // signature and calling convention must match the Vulkan command named beside it. The compiler
  // cannot check this.
  static const Entry entries[] = {
      {"vkCreateInstance", reinterpret_cast<PFN_vkVoidFunction>(CreateInstance)},
      {"vkDestroyInstance", reinterpret_cast<PFN_vkVoidFunction>(DestroyInstance)},
      {"vkEnumerateInstanceExtensionProperties",
       reinterpret_cast<PFN_vkVoidFunction>(EnumerateInstanceExtensionProperties)},
      {"vkEnumerateDeviceExtensionProperties",
       reinterpret_cast<PFN_vkVoidFunction>(EnumerateDeviceExtensionProperties)},
      {"vkEnumeratePhysicalDevices", reinterpret_cast<PFN_vkVoidFunction>(EnumeratePhysicalDevices)},
      {"vkGetPhysicalDeviceProperties",
       reinterpret_cast<PFN_vkVoidFunction>(GetPhysicalDeviceProperties)},
      {"vkCreateDevice", reinterpret_cast<PFN_vkVoidFunction>(CreateDevice)},
      {"vkGetDeviceProcAddr", reinterpret_cast<PFN_vkVoidFunction>(GetDeviceProcAddr)},
      {"vkGetPhysicalDeviceFeatures", reinterpret_cast<PFN_vkVoidFunction>(GetPhysicalDeviceFeatures)},
      {"vkGetPhysicalDeviceFormatProperties",
       reinterpret_cast<PFN_vkVoidFunction>(GetPhysicalDeviceFormatProperties)},
      {"vkGetPhysicalDeviceImageFormatProperties",
       reinterpret_cast<PFN_vkVoidFunction>(GetPhysicalDeviceImageFormatProperties)},
      {"vkGetPhysicalDeviceQueueFamilyProperties",
       reinterpret_cast<PFN_vkVoidFunction>(GetPhysicalDeviceQueueFamilyProperties)},
      {"vkGetPhysicalDeviceMemoryProperties",
       reinterpret_cast<PFN_vkVoidFunction>(GetPhysicalDeviceMemoryProperties)},
      {"vkGetPhysicalDeviceSparseImageFormatProperties",
       reinterpret_cast<PFN_vkVoidFunction>(GetPhysicalDeviceSparseImageFormatProperties)},
      {"vkEnumerateDeviceLayerProperties",
       reinterpret_cast<PFN_vkVoidFunction>(EnumerateDeviceLayerProperties)},
  };
  for (const Entry& entry : entries)
    if (std::strcmp(entry.name, name) == 0) return entry.function;
  // Null tells the loader that the driver lacks the command, so a new function above stays
  // invisible until it has an entry in the table.
  return nullptr;
}

}  // extern "C"
