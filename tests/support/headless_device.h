// Shared set-up of the render tests that draw: the offscreen video driver (no
// X server needed), one window per test suite, and a device on it offering a
// single mode of the window's size. Depends on the window layer and RenderDevice.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/window_system.h"
#include "render/render_device.h"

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
