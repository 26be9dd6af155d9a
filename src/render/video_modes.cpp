// The render device's adapters and video settings: the display modes each
// adapter offers (from the platform's display list, or given by a test), the
// chosen mode, and "video.ini" read and written in its fixed line order.
#include "render/render_device.h"

#include <algorithm>
#include <cstdio>

#include "log/log.h"
#include "platform/message_box.h"
#include "platform/window_system.h"

// Resets lighting to a 0.2 grey ambient, starts the video layer, then lists the adapters; a failed
// start is logged and shown in a message box before kErrNoDirect3D is returned.
GpuResult RenderDevice::Initialize() {
  noLightsThisFrame_ = true;
  ambient_ = LightRecord{};
  ambient_.r = ambient_.g = ambient_.b = 0.2f, ambient_.a = 1.0f;
  if (!VideoInit()) {
    TheLog().Write("%s", ErrorMessage(kErrNoDirect3D));
    ShowMessageBox(ErrorMessage(kErrNoDirect3D), "Error!", MessageBoxKind::kError);
    return kErrNoDirect3D;
  }
  TheLog().Write("\xD1reate D3D complete");  // the first letter is a Cyrillic Es
  // The desktop mode is read even when enumeration failed: 24 bits or more count as X8R8G8B8,
  // anything less as R5G6B5.
  GpuResult result = EnumerateAdapters();
  DisplayModeInfo desktop;
  if (GetDesktopMode(0, desktop))
    desktopMode_ = {desktop.width, desktop.height, desktop.bitsPerPixel >= 24 ? uint32_t{kFmtX8R8G8B8} : uint32_t{kFmtR5G6B5}};
  if (result != 0) {
    TheLog().Write("Cant Enumerate Device List");
    // A failed enumeration shuts the video layer down before the error is shown and returned.
    VideoShutdown();
    return ShowError(result);
  }
  TheLog().Write("Enumerate Device List complete");
  return 0;
}

// Gathers each platform display's name, modes and desktop size, then hands them to the overload
// that builds the adapter records, which a test can call directly.
GpuResult RenderDevice::EnumerateAdapters() {
  std::vector<DisplayFacts> displays;
  std::vector<DisplayInfo> infos;
  EnumerateDisplays(infos);
  for (size_t i = 0; i < infos.size(); ++i) {
    DisplayFacts facts;
    facts.description = infos[i].adapterName;
    std::vector<DisplayModeInfo> modes;
    GetDisplayModes(static_cast<int>(i), modes);
    for (const DisplayModeInfo& m : modes) facts.modes.push_back({m.width, m.height, m.bitsPerPixel});
    DisplayModeInfo desktop;
    if (GetDesktopMode(static_cast<int>(i), desktop)) facts.desktopWidth = desktop.width, facts.desktopHeight = desktop.height;
    // When the desktop mode is unknown, the display's rectangle gives its size instead.
    if (facts.desktopWidth == 0) {
      facts.desktopWidth = static_cast<uint32_t>(infos[i].right - infos[i].left);
      facts.desktopHeight = static_cast<uint32_t>(infos[i].bottom - infos[i].top);
    }
    displays.push_back(facts);
  }
  return EnumerateAdapters(displays);
}

GpuResult RenderDevice::EnumerateAdapters(const std::vector<DisplayFacts>& displays) {
  // Every call starts over: adapter 0, the hardware device type, no adapters counted.
  chosenAdapter_ = 0;
  deviceType_ = DeviceType::kHal;
  adapterCount_ = 0;
  int ordinal = 0;
  for (const DisplayFacts& display : displays) {
    // At most kMaxAdapters displays are recorded; the rest are ignored.
    if (ordinal >= kMaxAdapters) break;
    // A display with exactly this description becomes the chosen adapter and switches the device
    // type to the reference one.
    if (display.description == "NVIDIA PerfHUD") chosenAdapter_ = ordinal, deviceType_ = DeviceType::kRef;
    // Every resolution of at least 640 x 480 at the formats the display can
    // show: a 32-bit mode offers both back-buffer formats (frames are drawn
    // off screen, so the display's own mode never changes), a 16-bit one only
    // the 16-bit format. One entry per (width, height, format).
    std::vector<DisplayModeEntry> collected;
    auto add = [&](uint32_t w, uint32_t h, uint32_t format) {
      if (w < 640 || h < 480) return;
      for (const DisplayModeEntry& e : collected)
        if (e.width == w && e.height == h && e.format == format) return;
      collected.push_back({w, h, format});
    };
    // The 32-bit format is collected first, so each resolution holds X8R8G8B8 before R5G6B5: a
    // 1024 x 768 mode at 32 bits adds both, one at 16 bits only R5G6B5.
    for (uint32_t format : {uint32_t{kFmtX8R8G8B8}, uint32_t{kFmtR5G6B5}})
      for (const DisplayFacts::Mode& m : display.modes) {
        bool deep = m.bitsPerPixel >= 24;
        bool shallow = m.bitsPerPixel == 15 || m.bitsPerPixel == 16;
        if ((format == kFmtX8R8G8B8 && deep) || (format == kFmtR5G6B5 && (deep || shallow))) add(m.width, m.height, format);
      }
    // A virtual display without a usable mode still counts: its desktop size
    // (or 1024 x 768) at 32 bits.
    if (collected.empty())
      collected.push_back({display.desktopWidth >= 640 ? display.desktopWidth : 1024u,
                           display.desktopHeight >= 480 ? display.desktopHeight : 768u, kFmtX8R8G8B8});
    // Sorted by width then height; the sort is stable so the format order within a resolution
    // survives for the swap below.
    std::stable_sort(collected.begin(), collected.end(), [](const DisplayModeEntry& a, const DisplayModeEntry& b) {
      return a.width != b.width ? a.width < b.width : a.height < b.height;
    });

    AdapterRecord& record = adapters_[ordinal];
    record = AdapterRecord{};
    std::snprintf(record.description, sizeof(record.description), "%s", display.description.c_str());
    // These capabilities are fixed values, not queried; only the multisample counts depend on the
    // device.
    record.vertexShaderVersion = 0x0300;
    record.maxTextureWidth = 8192;
    record.depthD16 = record.depthD24X8 = record.depthD32 = true;
    record.multisample[0] = true;
    // multisample[0] stands for no multisampling and multisample[t - 1] for t samples, t from 2 to
    // 16.
    for (uint32_t type = 2; type <= 16; ++type) record.multisample[type - 1] = type <= GpuDevice::MaxSamples();
    for (const DisplayModeEntry& e : collected) {
      // Modes past kMaxModes are dropped.
      if (record.modeCount >= kMaxModes) break;
      record.modes[record.modeCount++] = e;
      int n = record.modeCount;
      // Within one resolution the 16-bit mode comes first.
      if (n >= 2 && record.modes[n - 2].width == e.width && record.modes[n - 2].height == e.height &&
          FormatBitCount(record.modes[n - 2].format) == 32 && FormatBitCount(e.format) == 16)
        std::swap(record.modes[n - 2], record.modes[n - 1]);
    }
    // Only an adapter with modes takes an ordinal; otherwise its slot is overwritten by the next
    // display.
    if (record.modeCount > 0) ++adapterCount_, ++ordinal;
  }
  if (adapterCount_ == 0) return kErrNoCompatibleDevices;
  // Defaults come from the chosen adapter's first mode, its smallest resolution in the 16-bit
  // format where one exists, with the deepest depth format it allows.
  const AdapterRecord& chosen = adapters_[chosenAdapter_];
  MultiSampleType = 0;
  Windowed = 0;
  Width = chosen.modes[0].width;
  Height = chosen.modes[0].height;
  BackBufferFormat = chosen.modes[0].format;
  BitCount = static_cast<uint8_t>(FormatBitCount(BackBufferFormat));
  Brightness = 100;
  DepthFormat = chosen.depthD32 ? kFmtD32 : chosen.depthD24X8 ? kFmtD24X8 : kFmtD16;
  return 0;
}

namespace {

// Type 0 maps to slot 0 and types 2 to 16 to slot type - 1; type 1 and anything above 16 are
// refused.
bool MultisampleSupported(const AdapterRecord& adapter, uint32_t type) {
  if (type == 0) return adapter.multisample[0];
  return type >= 2 && type <= 16 && adapter.multisample[type - 1];
}

}  // namespace

// The multisample type and the mode are applied separately; a width, height and bit count that
// match no listed mode leave the current mode unchanged.
void RenderDevice::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitCount, uint32_t multiSampleType) {
  if (adapterCount_ == 0) return;
  const AdapterRecord& adapter = adapters_[chosenAdapter_];
  if (MultisampleSupported(adapter, multiSampleType)) MultiSampleType = multiSampleType;
  for (int i = 0; i < adapter.modeCount; ++i) {
    const DisplayModeEntry& m = adapter.modes[i];
    if (m.width == width && m.height == height && static_cast<uint32_t>(FormatBitCount(m.format)) == bitCount) {
      Width = m.width, Height = m.height, BackBufferFormat = m.format;
      BitCount = static_cast<uint8_t>(bitCount);
      return;
    }
  }
}

// Without video.ini the defaults are chosen and written out instead.
void RenderDevice::LoadVideoSettings() {
  std::FILE* file = std::fopen("video.ini", "r");
  if (file == nullptr) {
    WriteDefaultVideoSettings();
    return;
  }
  // -1 marks a value the file did not give; brightness starts at the current one so a missing line
  // keeps it.
  int fullScreen = 1, width = -1, height = -1, bitCount = -1, zDepth = -1, multiSample = -1, brightness = Brightness;
  // The file is read by line position, not by key: line i is only matched against pattern i, so
  // these keys and their order, Heigth included, must match what SaveVideoSettings writes.
  const char* patterns[7] = {"FullScreen=%i", "Width=%d", "Heigth=%d", "BitCount=%d", "ZBuffer_Depth=%d",
                             "MultiSampleType=%d", "Brightness=%i"};
  int* values[7] = {&fullScreen, &width, &height, &bitCount, &zDepth, &multiSample, &brightness};
  char line[257];
  // A line that fails its pattern leaves its default; reading stops after seven lines or at the
  // end of the file.
  for (int i = 0; i < 7 && std::fgets(line, sizeof(line), file) != nullptr; ++i) std::sscanf(line, patterns[i], values[i]);
  std::fclose(file);
  // Values other than 0 and 1 leave the windowed flag as it was.
  if (fullScreen == 1) Windowed = 0;
  else if (fullScreen == 0) Windowed = 1;
  Brightness = brightness;
  // Brightness and the windowed flag apply even without an adapter; the rest needs the chosen
  // adapter's capabilities.
  if (adapterCount_ == 0) return;
  const AdapterRecord& adapter = adapters_[chosenAdapter_];
  if (multiSample >= 0 && MultisampleSupported(adapter, static_cast<uint32_t>(multiSample)))
    MultiSampleType = static_cast<uint32_t>(multiSample);
  // A depth the adapter lacks keeps the current depth format.
  if (zDepth == 16 && adapter.depthD16) DepthFormat = kFmtD16;
  if (zDepth == 24 && adapter.depthD24X8) DepthFormat = kFmtD24X8;
  if (zDepth == 32 && adapter.depthD32) DepthFormat = kFmtD32;
  // The saved mode is used only if the adapter lists exactly that width, height and bit count.
  for (int i = 0; i < adapter.modeCount; ++i) {
    const DisplayModeEntry& m = adapter.modes[i];
    if (static_cast<int>(m.width) == width && static_cast<int>(m.height) == height && FormatBitCount(m.format) == bitCount) {
      Width = m.width, Height = m.height, BackBufferFormat = m.format, BitCount = static_cast<uint8_t>(bitCount);
      break;
    }
  }
}

// Defaults are full screen, no multisampling, D24X8 and 1024 x 768 at 32 bits, each only where the
// adapter offers it; the result is then saved.
void RenderDevice::WriteDefaultVideoSettings() {
  Windowed = 0;
  if (adapterCount_ > 0) {
    const AdapterRecord& adapter = adapters_[chosenAdapter_];
    if (adapter.multisample[0]) MultiSampleType = 0;
    if (adapter.depthD24X8) DepthFormat = kFmtD24X8;
    for (int i = 0; i < adapter.modeCount; ++i) {
      const DisplayModeEntry& m = adapter.modes[i];
      if (m.width == 1024 && m.height == 768 && FormatBitCount(m.format) == 32) {
        Width = m.width, Height = m.height, BackBufferFormat = m.format, BitCount = 32;
        break;
      }
    }
  }
  SaveVideoSettings();
}

void RenderDevice::SaveVideoSettings() {
  std::FILE* file = std::fopen("video.ini", "w");
  if (file == nullptr) return;
  // Any depth format other than D16 and D24X8 is written as 32.
  int zDepth = DepthFormat == kFmtD16 ? 16 : DepthFormat == kFmtD24X8 ? 24 : 32;
  // FullScreen is written as the inverse of Windowed.
  std::fprintf(file, "FullScreen=%s\nWidth=%i\nHeigth=%i\nBitCount=%i\nZBuffer_Depth=%i\nMultiSampleType=%i\nBrightness=%i\n",
               Windowed ? "0" : "1", static_cast<int>(Width), static_cast<int>(Height), static_cast<int>(BitCount), zDepth,
               static_cast<int>(MultiSampleType), Brightness);
  std::fclose(file);
}
