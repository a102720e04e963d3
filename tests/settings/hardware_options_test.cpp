#include "settings/hardware_options.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace core {
namespace {

using platform::GraphicsCardInfo;
using platform::MonitorInfo;

// Leaves monitor_rect unset, since the tests using this helper look only at labels and options.
MonitorInfo Monitor(std::string device, uint32_t w, uint32_t h, uint32_t hz, bool primary) {
  MonitorInfo m;
  m.device = std::move(device);
  m.width = w;
  m.height = h;
  m.refresh = hz;
  m.primary = primary;
  return m;
}

// The number is the run of digits at the end of the device name, so "DISPLAY12" gives 12 and not
// 2. A name without such digits leaves the number empty, hence "Monitor :". The largest width
// checks that sizes are printed as unsigned.
TEST(MonitorLabel, NamesTheTrailingDigitsAndTheCurrentMode) {
  struct Case {
    MonitorInfo monitor;
    std::string expected;
  } cases[] = {
      {Monitor("\\\\.\\DISPLAY1", 2560, 1440, 144, true), "Monitor 1: 2560x1440 144 Hz (primary)"},
      {Monitor("DISPLAY2", 1920, 1080, 60, false), "Monitor 2: 1920x1080 60 Hz"},
      {Monitor("DISPLAY12", 3840, 2160, 120, false), "Monitor 12: 3840x2160 120 Hz"},
      {Monitor("DISPLAY3", 0, 0, 0, false), "Monitor 3: 0x0 0 Hz"},
      {Monitor("HDMI-A", 1280, 720, 50, false), "Monitor : 1280x720 50 Hz"},
      {Monitor("", 800, 600, 75, true), "Monitor : 800x600 75 Hz (primary)"},
      {Monitor("2", 4294967295u, 1, 1, false), "Monitor 2: 4294967295x1 1 Hz"},
  };
  for (const auto& c : cases) EXPECT_EQ(MonitorLabel(c.monitor), c.expected) << c.monitor.device;
}

// Turns each choice into one string, so that lists can be compared whole and a failure prints
// readable text.
std::vector<std::string> Flatten(const std::vector<SettingOption>& options) {
  std::vector<std::string> out;
  for (const SettingOption& o : options) out.push_back(o.label + " = " + o.value);
  return out;
}

TEST(HardwareOptions, MonitorsFollowTheirFixedFirstChoice) {
  EXPECT_EQ(Flatten(BuildMonitorOptions({Monitor("\\\\.\\DISPLAY1", 1920, 1080, 60, true),
                                         Monitor("\\\\.\\DISPLAY2", 2560, 1440, 144, false)})),
            (std::vector<std::string>{"Primary = Primary",
                                      "Monitor 1: 1920x1080 60 Hz (primary) = \\\\.\\DISPLAY1",
                                      "Monitor 2: 2560x1440 144 Hz = \\\\.\\DISPLAY2"}));
  // With no monitors the fixed choice remains, so the row always has something to show.
  EXPECT_EQ(Flatten(BuildMonitorOptions({})), std::vector<std::string>{"Primary = Primary"});
}

TEST(HardwareOptions, CardsKeepTheirOrderAndDuplicates) {
  // Two equal cards keep a choice each. They share one value, so the stored name cannot tell them
  // apart, and the lookup below settles on the last, index 3.
  const auto options = BuildGraphicsCardOptions(
      {{"NVIDIA GeForce RTX 3060"}, {"AMD Radeon RX 6600"}, {"AMD Radeon RX 6600"}});
  EXPECT_EQ(Flatten(options),
            (std::vector<std::string>{"Auto (fastest) = Auto",
                                      "NVIDIA GeForce RTX 3060 = NVIDIA GeForce RTX 3060",
                                      "AMD Radeon RX 6600 = AMD Radeon RX 6600",
                                      "AMD Radeon RX 6600 = AMD Radeon RX 6600"}));
  EXPECT_EQ(SelectedOptionIndex(options, "amd radeon rx 6600"), 3u);
  EXPECT_EQ(Flatten(BuildGraphicsCardOptions({})), std::vector<std::string>{"Auto (fastest) = Auto"});
}

TEST(EnumerateMonitors, ListsSdlsDisplaysByPosition) {
  // SDL's dummy video driver has exactly one display of 1024x768 with no known refresh rate.
  test::ScopedEnv env{{"SDL_VIDEODRIVER", "dummy"}};
  const std::vector<MonitorInfo> monitors = platform::EnumerateMonitors();
  // ASSERT stops the test here if the list is empty, before monitors[0] is read.
  ASSERT_EQ(monitors.size(), 1u);
  const MonitorInfo& m = monitors[0];
  // The name is built from the display's position, counted from 1, and gives MonitorLabel its
  // trailing digit: "DISPLAY1" becomes "Monitor 1".
  EXPECT_EQ(m.device, "DISPLAY1");
  EXPECT_TRUE(m.primary);
  EXPECT_EQ(m.width, 1024u);
  EXPECT_EQ(m.height, 768u);
  // An unknown refresh rate stays 0 and is shown as "0 Hz" in the label below.
  EXPECT_EQ(m.refresh, 0u);
  EXPECT_EQ(m.monitor_rect.left, 0);
  EXPECT_EQ(m.monitor_rect.right, 1024);
  EXPECT_EQ(m.monitor_rect.bottom, 768);
  EXPECT_EQ(Flatten(BuildMonitorOptions(monitors)),
            (std::vector<std::string>{"Primary = Primary",
                                      "Monitor 1: 1024x768 0 Hz (primary) = DISPLAY1"}));
  // The video subsystem was borrowed for the call only, so the next call starts afresh.
  EXPECT_EQ(platform::EnumerateMonitors().size(), 1u);
}

// SDL cannot start its video subsystem with a driver name it does not know. The result must be an
// empty list, which BuildMonitorOptions turns into the Primary choice alone.
TEST(EnumerateMonitors, NoVideoGivesAnEmptyList) {
  test::ScopedEnv env{{"SDL_VIDEODRIVER", "no-such-driver"}};
  EXPECT_TRUE(platform::EnumerateMonitors().empty());
}

// VK_DRIVER_FILES is the newer name of VK_ICD_FILENAMES, and setting both covers loaders that know
// only the older one. The file they name is never created, so drivers installed on the machine
// stay out of the test.
TEST(EnumerateGraphicsCards, NoDriverGivesAnEmptyList) {
  test::TempFolder root;
  // The loader finds no driver manifest at all.
  test::ScopedEnv env{{"VK_ICD_FILENAMES", (root.path() / "none.json").string()},
                      {"VK_DRIVER_FILES", (root.path() / "none.json").string()}};
  EXPECT_TRUE(platform::EnumerateGraphicsCards().empty());
}

// The loader sees only the stand-in driver, which reports the given devices in the given order.
class FakeVulkanDriver : public ::testing::Test {
 protected:
  test::TempFolder root;
  // Uses root, so it must be declared after it.
  std::string manifest = (root.path() / "fake_icd.json").string();

  void SetUp() override {
    // VNR_FAKE_VULKAN_DRIVER must expand to a string with the path of the built driver library. It
    // goes into the JSON as it is, so the path must not contain characters that JSON would need
    // escaped.
    test::WriteText(manifest, std::string("{\"file_format_version\": \"1.0.0\", \"ICD\": "
                                          "{\"library_path\": \"") +
                                  VNR_FAKE_VULKAN_DRIVER + "\", \"api_version\": \"1.0.0\"}}\n");
  }

  std::vector<std::string> Cards(const std::string& devices) {
    // The loader's own ordering and implicit layers are off, so the order seen is the driver's.
    test::ScopedEnv env{{"VK_ICD_FILENAMES", manifest},
                        {"VK_DRIVER_FILES", manifest},
                        {"VK_LOADER_DISABLE_SELECT", "1"},
                        {"VK_LOADER_LAYERS_DISABLE", "~all~"},
                        {"VNR_FAKE_VULKAN_DEVICES", devices}};
    std::vector<std::string> names;
    // The driver reads the device list during this call, so the variables above must still be in
    // force here.
    for (const GraphicsCardInfo& card : platform::EnumerateGraphicsCards())
      names.push_back(card.name);
    return names;
  }
};

// The expected order is discrete, integrated, virtual, then other, whatever order the driver
// reports; the fifth case lists them exactly backwards. Devices of kind cpu are left out, so a
// system with only a software renderer gives the same empty list as one with no devices.
TEST_F(FakeVulkanDriver, ListsHardwareFastestKindFirstAndSkipsSoftware) {
  struct Case {
    const char* devices;
    std::vector<std::string> expected;
  } cases[] = {
      {"integrated:Intel UHD 620;discrete:NVIDIA GeForce RTX 3060",
       {"NVIDIA GeForce RTX 3060", "Intel UHD 620"}},
      {"cpu:llvmpipe (LLVM 15.0.6, 256 bits);integrated:Intel Iris Xe", {"Intel Iris Xe"}},
      {"cpu:llvmpipe", {}},
      {"", {}},
      {"other:Odd;virtual:virgl;integrated:iGPU;discrete:dGPU",
       {"dGPU", "iGPU", "virgl", "Odd"}},
      // Cards of one kind keep the system's order, duplicates included.
      {"discrete:AMD Radeon RX 6600;integrated:AMD Radeon Graphics;discrete:AMD Radeon RX 6600",
       {"AMD Radeon RX 6600", "AMD Radeon RX 6600", "AMD Radeon Graphics"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Cards(c.devices), c.expected) << c.devices;
}

// Vulkan's name field has 256 bytes including the terminator, so 300 letters are cut to 255. The
// second name holds a trademark sign, three bytes in UTF-8, which must arrive unchanged.
TEST_F(FakeVulkanDriver, NamesAreUtf8AndAtMost255Bytes) {
  const std::string longName(300, 'N');
  EXPECT_EQ(Cards("discrete:" + longName), std::vector<std::string>{std::string(255, 'N')});
  EXPECT_EQ(Cards("discrete:Radeon\xE2\x84\xA2 Pro"),
            std::vector<std::string>{"Radeon\xE2\x84\xA2 Pro"});
}

}  // namespace
}  // namespace core
