// ketra3d-gallery: a window showing one of every widget kind in the
// generated skin and font, for people, the tests and the documentation's
// picture. Honours the saver's test hooks (KETRA3D_FRAMES, KETRA3D_SCREENSHOT,
// KETRA3D_NOVSYNC; SDL_VIDEODRIVER=offscreen runs it headless) and
//   KETRA3D_GUI_DATA=DIR     the folder holding Data/GUI (the build's by default)
//   KETRA3D_GALLERY_OPEN=picker|text   open a standard dialog at start
//   KETRA3D_GALLERY_LAYOUT=1  print "widget NAME X Y W H" (window pixels) for
//                            every named control, for tests that click them
// Every event is printed as "event NAME CODE" on standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/test_hooks.h"
#include "gui/gallery.h"
#include "gui/gui_manager.h"
#include "platform/input_devices.h"
#include "platform/image_io.h"
#include "platform/window_system.h"
#include "render/render_device.h"
#include "render/texture_cache.h"

namespace {
constexpr int kWidth = 1024, kHeight = 768;

// The window shows the 1024 x 768 layout units one to one.
void PrintLayout(const Widget& w) {
  if (w.GetName()[0] != '\0' && w.IsVisible()) {
    GuiRect r = w.AbsoluteRect();
    std::printf("widget %s %d %d %d %d\n", w.GetName(), int(r.x1), int(r.y1), int(r.x2 - r.x1), int(r.y2 - r.y1));
  }
  for (int i = 0; i < w.GetChildCount(); ++i) PrintLayout(*w.ChildAt(i));
}

bool quit = false;

intptr_t GalleryProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kMsgClose || message == kMsgDestroy) {
    quit = true;
    return 0;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}
}  // namespace

int main() {
  setenv("KETRA3D_NO_MESSAGE_BOX", "1", 0);
  TestHooks hooks = TestHooks::FromEnvironment();
  InstallStopSignalHandlers();
  if (!VideoInit()) {
    std::fprintf(stderr, "ketra3d-gallery: no video\n");
    return 1;
  }
  WindowDesc desc;
  desc.style = WindowStyle::kTestWindow;
  desc.title = "Ketra 3D widget gallery";
  desc.width = kWidth, desc.height = kHeight;
  desc.forDevice = true;
  WindowHandle window = CreateAppWindow(desc, &GalleryProc);
  if (window == kNoWindow) return 1;
  RenderDevice device;
  DisplayFacts facts;
  facts.description = "gallery";
  facts.modes = {{uint32_t(kWidth), uint32_t(kHeight), 32}};
  device.EnumerateAdapters({facts});
  device.SetDisplayMode(kWidth, kHeight, 32, 0);
  device.SetWaitForVerticalRetrace(!hooks.noVsync);
  if (device.CreateDevice(window) != 0) {
    std::fprintf(stderr, "ketra3d-gallery: no device\n");
    return 1;
  }
  TextureCache textures(device);
  textures.Initialize(device.BackBufferFormat, nullptr);

  std::string root = KETRA_GUI_DATA_DIR "/";
  if (const char* v = std::getenv("KETRA3D_GUI_DATA")) root = std::string(v) + "/";
  GuiManager gui(&device, &textures);
  if (!gui.Init((root + "Data/GUI/skin.xml").c_str(), root.c_str())) {
    std::fprintf(stderr, "ketra3d-gallery: cannot read the skin under %s\n", root.c_str());
  }
  BuildGallery(gui);
  if (const char* open = std::getenv("KETRA3D_GALLERY_OPEN")) {
    GalleryColour& c = GallerySwatchColour();
    static char name[256] = "Lighthouse";
    if (std::strcmp(open, "picker") == 0) gui.OpenColorPicker(&c.r, &c.g, &c.b, &c.a);
    if (std::strcmp(open, "text") == 0) gui.OpenEditBoxWindow("Name of the node", name, sizeof(name), 0);
  }

  if (const char* v = std::getenv("KETRA3D_GALLERY_LAYOUT"); v != nullptr && v[0] == '1') {
    PrintLayout(gui);
    std::fflush(stdout);
  }
  InputDevices input;
  input.Init(window, false);
  InputState state;
  long frames = 0;
  while (!quit) {
    WindowMsg msg;
    while (PeekAppMessage(msg)) {
      if (msg.message == kMsgQuit) quit = true;
      DispatchAppMessage(msg);
    }
    if (quit) break;
    input.Poll(state);
    gui.Update(state, true, TimeGetTime());
    gui.UpdateKeys(state);
    if (const char* line = GalleryFrame(gui)) {
      std::printf("%s\n", line);
      std::fflush(stdout);
    }
    device.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF5A6878, 1.f, 0);
    device.BeginScene();
    gui.Draw();
    device.EndScene();
    device.Present();
    ++frames;
    if (hooks.frames > 0 && frames >= hooks.frames) break;
  }
  if (!hooks.screenshot.empty()) {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    if (!device.Device()->ReadPresentedFrame(pixels, w, h) || !WritePng(hooks.screenshot, pixels.data(), int(w), int(h))) {
      std::fprintf(stderr, "ketra3d-gallery: cannot write %s\n", hooks.screenshot.c_str());
      return 1;
    }
  }
  return 0;
}
