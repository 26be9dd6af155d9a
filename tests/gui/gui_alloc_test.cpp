// An idle GUI frame allocates nothing: the gallery updated and drawn on the
// headless device with the pointer resting over a widget, after the first
// frames have sized every buffer. A program of its own, as the allocation
// counter replaces operator new program-wide.
#include <gtest/gtest.h>

#include "../support/allocation_counter.h"
#include "../support/headless_device.h"
#include "gui/gallery.h"
#include "gui/gui_manager.h"
#include "platform/input_devices.h"

TEST(GuiFrameAllocationTest, AnIdleFrameAllocatesNothing) {
  HeadlessServices headless("gui alloc", 1024, 768);
  if (!headless.ready) GTEST_SKIP() << "no headless device";
  GuiManager gui(&headless.device, &headless.services.textures);
  std::string root = KETRA_GUI_DATA_DIR "/";
  ASSERT_TRUE(gui.Init((root + "Data/GUI/skin.xml").c_str(), root.c_str()));
  BuildGallery(gui);
  InputState input;
  input.pointerX = 0.5f, input.pointerY = 0.4f;  // over the list
  auto frame = [&](uint32_t ms) {
    gui.Update(input, true, ms);
    gui.UpdateKeys(input);
    GalleryFrame(gui);
    headless.device.BeginScene();
    gui.Draw();
    headless.device.EndScene();
  };
  for (uint32_t i = 0; i < 5; ++i) frame(1000 + i * 16);
  long before = AllocationCount();
  for (uint32_t i = 0; i < 20; ++i) frame(2000 + i * 16);
  EXPECT_EQ(AllocationCount() - before, 0);
}
