// The per-frame walks make no heap allocation: a played scene of 2,000 nodes
// whose triggers fire commands by name and by folder every few frames.
// Its own test program, since it links the counting global operator new.
#include <gtest/gtest.h>

#include "../support/allocation_counter.h"
#include "generated_scene.h"
#include "nodes/all_types.h"

namespace {

TEST(FrameWalk, UpdateAndRenderAllocateNothing) {
  const long start = AllocationCount();
  std::string text = GeneratedSceneText(2000);
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  ASSERT_EQ(scene.ObjectCount(), 2000);
  scene.StartPlaying();
  int hidden = 0;
  long before = AllocationCount();
  ASSERT_GT(before, start);  // loading allocates: the counter is the one linked in
  for (int frame = 0; frame < 300; ++frame) {
    scene.Update(1.0f / 60);
    scene.Render(true);
  }
  long during = AllocationCount() - before;
  for (int i = 0; i < scene.ObjectCount(); ++i) hidden += scene.ObjectAt(i)->IsVisible() ? 0 : 1;
  EXPECT_EQ(during, 0);
  EXPECT_GT(hidden, 0);  // the triggers did send their commands
}

}  // namespace
