// The demo's screen layers: a gentle Glow on the brightest parts of the
// picture (the sun, glints on the water) and a Fade from black at the start
// of play, as scene nodes appended to the demo scene's objects.
#pragma once

#include <string>

// The knob for the frame budget: without the Glow the post-processing stage
// costs nothing (its small targets' size, kPostSmallWidth x kPostSmallHeight
// in render/post/post_process_chain.h, sets what the Glow costs).
constexpr bool kDemoGlow = true;

// The nodes' XML (each a <Node> element of the scene's object list).
std::string DemoScreenNodes();
