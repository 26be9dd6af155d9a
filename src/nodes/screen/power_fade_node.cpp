// PowerFadeNode: the power fade shared by Back2D, Fade, Glow and DOF.
#include "nodes/screen/power_fade_node.h"

#include "base/approach.h"
#include <cstdio>

#include "base/fixed_text.h"

#include "scene/scene_services.h"

// While the scene plays, power fades toward targetPower at powerRate units per second, through
// Approach. In the editor, power stays wherever it was set.
void PowerFadeNode::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  if (ScenePlaying()) power = Approach(power, targetPower, powerRate * seconds);
}

// Saving power here lets OnPlayStop undo whatever the commands did during play. Setting the target
// equal to power means nothing fades until a command arrives.
void PowerFadeNode::OnPlayStart() {
  savedPower = power;
  targetPower = power;
  powerRate = 1;
}

void PowerFadeNode::OnPlayStop() { power = savedPower; }

// Parameters count only when they read as numbers: a command whose values
// are missing or not numbers is ignored.
void PowerFadeNode::HandleCommand(const char* command, int count, const CommandParams& params) {
  if (command == nullptr) return;
  float first = 0, second = 0;
  // read succeeds only when index i is below count and sscanf parses a float from that parameter.
  // On failure the command returns before changing anything.
  auto read = [&](int i, float& out) { return i < count && std::sscanf(params.p[i], "%f", &out) == 1; };
  if (EqualsNoCase(command, "appear") || EqualsNoCase(command, "vanish")) {
    if (!read(0, first)) return;
    // "appear" aims at 1 and "vanish" at 0. The first parameter goes to ApproachRate, with the
    // target and the current power, to give the rate.
    targetPower = EqualsNoCase(command, "appear") ? 1.0f : 0.0f;
    powerRate = ApproachRate(targetPower, power, first);
  } else if (EqualsNoCase(command, "setPower")) {
    // "setPower" needs both values: the target, then the value ApproachRate turns into the rate.
    if (!read(0, first) || !read(1, second)) return;
    targetPower = first;
    powerRate = ApproachRate(targetPower, power, second);
  } else {
    SceneNode::HandleCommand(command, count, params);
  }
}

void PowerFadeNode::DrawFullScreen(int texture, const ColourValue& colour, uint32_t destBlend) {
  // Nothing is drawn at power 0, or in the editor while the node is not selected.
  if (power == 0 || !(selected || ScenePlaying())) return;
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  if (!device.HasDevice()) return;
  // The quad's buffer is made only once, on the first draw that finds a device.
  if (quad_ < 0) services.geometry.CreateVertexBuffer(quad_, FormatScreen, 4);
  // channel clamps to 0..1 and scales to 0..255, truncating. Power 0.5 gives alpha 127 (127.5 cut
  // down), 1.2 gives 255 and -0.1 gives 0.
  auto channel = [](float v) { return uint32_t(v < 0 ? 0 : v > 1 ? 255 : v * 255); };
  uint32_t argb = channel(power) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
  // Depth testing is off so scene depth never hides the quad. It and blending are set back at the
  // end.
  device.SetRenderState(kRsZEnable, 0);
  device.SetRenderState(kRsAlphaBlendEnable, 1);
  services.geometry.Select(0, quad_);
  services.textures.BindOrWhite(0, texture);
  device.ResetFirstStage();  // texture x colour, alpha included: the power fades the picture
  device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  device.SetRenderState(kRsDestBlend, destBlend);
  services.geometry.SetQuad(quad_, 0, 0, 1, 1, argb, 0, 0, 1, 1, 0.75f);
  device.DrawPrimitive(kPrimTriangleStrip, 0, 2);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetRenderState(kRsZEnable, 1);
}
