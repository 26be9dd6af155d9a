// The loading screen and the HUD: glyph layout, clock hands and drawing.
#include "app/hud.h"

#include <cstdio>
#include <ctime>

#include "log/log.h"

namespace {

// Distance between neighbouring glyph left edges, in viewport fractions; with spacing 1 the glyphs
// touch.
constexpr float kPitch = kHudGlyphSpacing * kHudGlyphWidth;

// Characters below '0' (space, minus) map to the filler glyph 11; ':' follows '9' in ASCII, so it
// maps to 10.
int Glyph(char c) { return c < '0' ? 11 : c - '0'; }

}  // namespace

// [SECTION] Layout

int LayoutClock24(const char time[8], HudGlyph out[kHudMaxGlyphs]) {
  // Glyph i sits i pitches right of kHudClockX; "12:05:09" gives digits 1,2, then 10 for ':' and
  // so on.
  for (int i = 0; i < 8; ++i) out[i] = {Glyph(time[i]), kHudClockX + float(i) * kPitch, kHudClockY};
  return 8;
}

// Position p lands at kHudClockX + (p - 2) pitches, so the ':' after the hour sits where the
// 24-hour hour tens digit would be. "15:04:05" gives hour 3 with position 0 left empty, ":04:05",
// then 14 and 13: 9 glyphs. "00:30:00" gives hour 12 with both digits and marker 12: 10 glyphs.
int LayoutClock12(const char time[8], HudGlyph out[kHudMaxGlyphs]) {
  const float x0 = kHudClockX - 2 * kPitch;
  int hours = (time[0] - '0') * 10 + (time[1] - '0');
  bool afternoon = hours >= 12;
  // 12 stays 12 in the afternoon; 13 to 23 become 1 to 11.
  if (afternoon && hours != 12) hours -= 12;
  if (hours == 0) hours = 12;
  int n = 0;
  auto put = [&](int position, int glyph) { out[n++] = {glyph, x0 + float(position) * kPitch, kHudClockY}; };
  if (hours / 10 != 0) put(0, hours / 10);
  put(1, hours % 10);
  for (int i = 2; i < 8; ++i) put(i, Glyph(time[i]));
  put(8, afternoon ? 14 : 12);
  put(9, 13);
  return n;
}

int LayoutFps(int framesPerSecond, HudGlyph out[kHudMaxGlyphs]) {
  char text[16];
  // snprintf returns the full length that would have been written; text holds any int's decimal
  // form.
  int length = std::snprintf(text, sizeof text, "%i", framesPerSecond);
  // Clamped so that at most kHudMaxGlyphs entries of out are filled.
  if (length > kHudMaxGlyphs) length = kHudMaxGlyphs;
  for (int i = 0; i < length; ++i) out[i] = {Glyph(text[i]), kHudFpsX + float(i) * kPitch, kHudFpsY};
  return length;
}

// Hours 13 to 23 fold to 1 to 11; 0 and 12 give 0 and 360 degrees, the same position. For 15:30:00
// the hour hand is (0.5 + 3) * 30 = 105 degrees, the minute hand 30 * 6 = 180 and the second hand
// 0.
HandAngles AnalogHands(int hours, int minutes, int seconds) {
  if (hours > 12) hours -= 12;
  return {(float(minutes) / 60 + float(hours)) * 30, (float(seconds) / 60 + float(minutes)) * 6, float(seconds) * 6};
}

// [SECTION] Drawing

void Hud::LocalTimeText(char out[9]) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // strftime returns 8 only when the whole text and its zero fit in 9 bytes; otherwise it returns
  // 0 and the fixed text keeps the output well formed.
  if (std::strftime(out, 9, "%H:%M:%S", &local) != 8) std::snprintf(out, 9, "00:00:00");
}

// Fills the shared four-vertex buffer with an opaque white rectangle using texture columns u0 to
// u1 over the full height, then draws it as a two-triangle strip.
void Hud::Quad(float x, float y, float w, float h, float u0, float u1) {
  services_.geometry.SetQuad(quad_, x, y, w, h, 0xFFFFFFFF, u0, 0, u1, 1, 0.75f);
  services_.device.DrawPrimitive(kPrimTriangleStrip, 0, 2);
}

void Hud::DrawLoadingScreen(Log& log) {
  RenderDevice& device = services_.device;
  TextureCache& textures = services_.textures;
  log.Write("Load Not_table_alpha texture complete");
  // The vertex buffer is created on first use; Draw checks the same way, so either may run first.
  if (quad_ < 0) services_.geometry.CreateVertexBuffer(quad_, FormatScreen, 4);
  const char* folder = "Data\\Notification\\";
  loader_ = textures.Load("Loader.jpg", folder, true).index;
  const char* cornerNames[4] = {"loader_lu.tga", "loader_ld.tga", "loader_ru.tga", "loader_rd.tga"};
  for (int i = 0; i < 4; ++i) corners_[i] = textures.Load(cornerNames[i], folder, true).index;
  log.Write("Load Loading Texture complete.");
  if (device.HasDevice()) {
    // Each corner piece is 0.25 by 1/6 of the viewport, so 0.75 and 0.8333333 put the right and
    // bottom pieces flush against the edges.
    const float cornerAt[4][2] = {{0, 0}, {0, 0.8333333f}, {0.75f, 0}, {0.75f, 0.8333333f}};
    for (int frame = 0; frame < 2; ++frame) {
      device.Clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0);
      device.BeginScene();
      device.SetRenderState(kRsZEnable, 0);
      device.ResetFirstStage();
      services_.geometry.Select(0, quad_);
      textures.BindOrWhite(0, loader_);
      Quad(0, 0, 1, 1, 0, 1);
      device.SetRenderState(kRsAlphaBlendEnable, 1);
      device.SetRenderState(kRsAlphaRef, 1);
      device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
      device.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
      for (int i = 0; i < 4; ++i) {
        textures.BindOrWhite(0, corners_[i]);
        Quad(cornerAt[i][0], cornerAt[i][1], 0.25f, 0.16666667f, 0, 1);
      }
      // Leaves additive blending, depth testing and an unbound texture, matching
      // SetSceneRenderDefaults, for whatever draws next.
      device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
      device.SetRenderState(kRsDestBlend, kBlendOne);
      device.SetRenderState(kRsAlphaBlendEnable, 0);
      device.SetRenderState(kRsZEnable, 1);
      device.SetTexture(0, nullptr);
      device.EndScene();
      device.Present();
    }
  }
  log.Write("Draw Loading Screen complete.");
  log.Write("Unload Loading Data complete.");
  log.Write("%s", "");
}

void Hud::LoadTextures(Log& log) {
  TextureCache& textures = services_.textures;
  digits_ = textures.Load("digits.tga", "Data\\Digits\\", true).index;
  log.Write("Load Digit textures complete");
  const char* folder = "Data\\Clock\\";
  face_ = textures.Load("Table.tga", folder, true).index;
  const char* handNames[3] = {"HourArrow.tga", "MinuteArrow.tga", "SecondArrow.tga"};
  for (int i = 0; i < 3; ++i) hands_[i] = textures.Load(handNames[i], folder, true).index;
  log.Write("Load Not_table texture complete");
}

void Hud::DrawGlyphs(const HudGlyph* glyphs, int count) {
  services_.textures.BindOrWhite(0, digits_);
  for (int i = 0; i < count; ++i) {
    // Glyph g uses the g-th of 15 equal columns of the strip: ':' (10) spans u 10/15 to 11/15.
    float u0 = float(glyphs[i].glyph) / kHudGlyphCount, u1 = float(glyphs[i].glyph + 1) / kHudGlyphCount;
    Quad(glyphs[i].x, glyphs[i].y, kHudGlyphWidth, kHudGlyphHeight, u0, u1);
  }
}

void Hud::Draw(const SaverSettings& settings, int framesPerSecond, const char time[8]) {
  // Nothing is drawn, and no render state is touched, when neither overlay is on.
  if (!settings.ShowTime && !settings.ShowFPS) return;
  RenderDevice& device = services_.device;
  if (!device.HasDevice()) return;
  if (quad_ < 0) services_.geometry.CreateVertexBuffer(quad_, FormatScreen, 4);
  device.SetRenderState(kRsZEnable, 0);
  device.SetRenderState(kRsAlphaBlendEnable, 1);
  device.SetTexture(0, nullptr);
  device.SetRenderState(kRsAlphaRef, 1);
  device.ResetFirstStage();
  services_.geometry.Select(0, quad_);
  device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  // Overlays blend by their alpha over the scene, unlike the scene's additive default.
  device.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  HudGlyph glyphs[kHudMaxGlyphs];
  if (settings.ShowTime) {
    // ClockType 1 is 24-hour digits, 2 the analog face, 0 12-hour digits; any other value draws no
    // time.
    if (settings.ClockType == 1) {
      DrawGlyphs(glyphs, LayoutClock24(time, glyphs));
    } else if (settings.ClockType == 2) {
      services_.textures.BindOrWhite(0, face_);
      // The face fills the bottom-right corner: 0.8125 + 0.1875 and 0.75 + 0.25 both reach 1.
      Quad(0.8125f, 0.75f, 0.1875f, 0.25f, 0, 1);
      // Reads the two-digit field starting at 'at': 0 for hours, 3 for minutes, 6 for seconds.
      auto number = [&](int at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
      HandAngles a = AnalogHands(number(0), number(3), number(6));
      const float angles[3] = {a.hour, a.minute, a.second};
      for (int i = 0; i < 3; ++i) {
        services_.textures.BindOrWhite(0, hands_[i]);
        // Each hand is a face-sized quad rotated about the face's centre (0.8125 + 0.1875 / 2 =
        // 0.90625, 0.75 + 0.25 / 2 = 0.875).
        services_.geometry.SetRotatedQuad(quad_, angles[i], 0.90625f, 0.875f, 0.1875f, 0.25f, 0xFFFFFFFF, 0, 0, 1, 1,
                                          0.75f);
        device.DrawPrimitive(kPrimTriangleStrip, 0, 2);
      }
    } else if (settings.ClockType == 0) {
      DrawGlyphs(glyphs, LayoutClock12(time, glyphs));
    }
  }
  // The glyph array is reused; the FPS layout overwrites whatever the clock left in it.
  if (settings.ShowFPS) DrawGlyphs(glyphs, LayoutFps(framesPerSecond, glyphs));
  // Restores the scene defaults: additive blending, depth test on, blending off, no texture.
  device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  device.SetRenderState(kRsDestBlend, kBlendOne);
  device.SetRenderState(kRsZEnable, 1);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetTexture(0, nullptr);
}
