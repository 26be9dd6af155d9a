// The saver's information overlays drawn flat over the scene: the loading
// screen shown while the scene loads, and the HUD with the time (12-hour or
// 24-hour digits, or an analog clock face) and the frames per second, laid
// out in fractions of the viewport from the pack's digit strip and clock
// pictures. The glyph layout is separate from the drawing so it can be
// checked on its own. Depends on the render services and the log.
#pragma once

#include <cstdint>

#include "app/saver_settings.h"
#include "render/render_services.h"

class Log;

// One glyph of the digit strip placed on the screen (top-left corner).
struct HudGlyph {
  int glyph = 0;  // 0-9 digits, 10 ':', 11 filler, 12 morning, 13 shared second letter, 14 afternoon
  float x = 0, y = 0;
};

constexpr float kHudGlyphWidth = 0.037f, kHudGlyphHeight = 0.048f, kHudGlyphSpacing = 1.0f;
constexpr float kHudClockX = 0.7f, kHudClockY = 0.92f;
constexpr float kHudFpsX = 0.01f, kHudFpsY = 0.01f;
constexpr int kHudGlyphCount = 15;
constexpr int kHudMaxGlyphs = 12;

// The glyphs of the time text "HH:MM:SS" in 24-hour form; returns the count (8).
int LayoutClock24(const char time[8], HudGlyph out[kHudMaxGlyphs]);
// 12-hour form, starting two glyph pitches further left: the hour without a
// leading zero (its place stays empty), the rest of the text and the morning
// or afternoon marker. Returns the count (9 or 10).
int LayoutClock12(const char time[8], HudGlyph out[kHudMaxGlyphs]);
// The frames per second as "%i" from the FPS corner; characters below '0'
// (a minus sign) use the filler glyph.
int LayoutFps(int framesPerSecond, HudGlyph out[kHudMaxGlyphs]);

// Clock hand angles in degrees, clockwise from twelve.
struct HandAngles {
  float hour = 0, minute = 0, second = 0;
};
HandAngles AnalogHands(int hours, int minutes, int seconds);

class Hud {
 public:
  explicit Hud(RenderServices& services) : services_(services) {}

  // The loading picture with its four corner pieces, drawn into both buffers
  // of the swap chain at once, before anything else loads.
  void DrawLoadingScreen(Log& log);
  void LoadTextures(Log& log);
  // time: "HH:MM:SS" of the local time (see LocalTimeText).
  void Draw(const SaverSettings& settings, int framesPerSecond, const char time[8]);

  // The local time as _strtime gives it: "HH:MM:SS" and a terminating zero.
  static void LocalTimeText(char out[9]);

 private:
  void DrawGlyphs(const HudGlyph* glyphs, int count);
  void Quad(float x, float y, float w, float h, float u0, float u1);

  RenderServices& services_;
  int quad_ = -1;
  int loader_ = -1, corners_[4] = {-1, -1, -1, -1};
  int digits_ = -1, face_ = -1, hands_[3] = {-1, -1, -1};
};
