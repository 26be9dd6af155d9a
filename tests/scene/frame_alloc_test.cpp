// The per-frame walks make no heap allocation: a played scene of 2,000 nodes
// whose triggers fire commands by name and by folder every few frames.
// Its own test program, since it replaces the global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "generated_scene.h"
#include "nodes/all_types.h"

namespace {
long gAllocations = 0;
}

// The replacements pair malloc with free; GCC cannot see that through the
// replaced operators and warns at every inlined delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(FrameWalk, UpdateAndRenderAllocateNothing) {
  std::string text = GeneratedSceneText(2000);
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  ASSERT_EQ(scene.ObjectCount(), 2000);
  scene.StartPlaying();
  int hidden = 0;
  long before = gAllocations;
  for (int frame = 0; frame < 300; ++frame) {
    scene.Update(1.0f / 60);
    scene.Render(true);
  }
  long during = gAllocations - before;
  for (int i = 0; i < scene.ObjectCount(); ++i) hidden += scene.ObjectAt(i)->IsVisible() ? 0 : 1;
  EXPECT_EQ(during, 0);
  EXPECT_GT(hidden, 0);  // the triggers did send their commands
}

}  // namespace
