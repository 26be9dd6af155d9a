// Shared set-up of the tests that draw: the offscreen video driver (no X
// server needed), a window, a device on it offering a single mode of the
// window's size, and the scene services over that device. Depends on the
// window layer, RenderDevice and SceneServices.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/window_system.h"
#include "render/render_device.h"
#include "scene/scene_services.h"

// For SetUpTestSuite; kNoWindow when the driver or the window cannot be made.
inline WindowHandle OpenHeadlessWindow(const char* title, uint32_t width, uint32_t height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("KETRA3D_NO_MESSAGE_BOX", "1", 1);
  if (!VideoInit()) return kNoWindow;
  WindowDesc desc;
  desc.style = WindowStyle::kTestWindow;
  desc.title = title;
  desc.width = width, desc.height = height;
  desc.forDevice = true;
  return CreateAppWindow(desc, nullptr);
}

// Creates the device without waiting for retrace; 0 on success.
inline int CreateHeadlessDevice(RenderDevice& device, WindowHandle window, uint32_t width, uint32_t height) {
  DisplayFacts facts;
  facts.description = "test";
  facts.modes = {{width, height, 32}};
  if (device.EnumerateAdapters({facts}) != 0) return -1;
  device.SetDisplayMode(width, height, 32, 0);
  device.SetWaitForVerticalRetrace(false);
  return device.CreateDevice(window);
}

// One test suite's own drawing set-up: a window, a device on it and the
// scene services over that device, with the geometry buffers and the texture
// cache initialised as the saver initialises them. A suite makes one in
// SetUpTestSuite and drops it in TearDownTestSuite, so suites share neither
// device state nor cache entries.
struct HeadlessServices {
  HeadlessServices(const char* title, uint32_t width, uint32_t height)
      : window(OpenHeadlessWindow(title, width, height)) {
    if (window == kNoWindow || CreateHeadlessDevice(device, window, width, height) != 0) return;
    services.geometry.Initialize(window);
    services.textures.Initialize(device.BackBufferFormat, nullptr);
    ready = true;
  }
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  WindowHandle window;
  RenderDevice device;
  SceneServices services{device};
  bool ready = false;  // the window and the device exist
};
