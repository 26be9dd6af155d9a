// The HUD: the 12-hour and 24-hour glyph layouts at midnight and noon, the
// frames-per-second glyphs, the analog hands' angles, and frames drawn
// headless: digits in the corner with ShowFPS on and not with it off, the
// clock face with ShowTime on and ClockType 2, and the loading screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "app/hud.h"
#include "log/log.h"
#include "platform/file_io.h"
#include "platform/window_system.h"

namespace {

std::vector<int> Glyphs(const HudGlyph* g, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(g[i].glyph);
  return out;
}

TEST(HudLayout, TwelveHourClock) {
  struct Case {
    const char* time;
    std::vector<int> glyphs;
    bool tensShown;
  };
  const Case cases[] = {
      {"00:05:09", {1, 2, 10, 0, 5, 10, 0, 9, 12, 13}, true},   // midnight: 12 and the morning marker
      {"12:30:00", {1, 2, 10, 3, 0, 10, 0, 0, 14, 13}, true},   // noon: afternoon
      {"13:00:00", {1, 10, 0, 0, 10, 0, 0, 14, 13}, false},     // 1 o'clock, empty tens place
      {"11:59:59", {1, 1, 10, 5, 9, 10, 5, 9, 12, 13}, true},
      {"23:00:00", {1, 1, 10, 0, 0, 10, 0, 0, 14, 13}, true},
      {"09:15:00", {9, 10, 1, 5, 10, 0, 0, 12, 13}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    HudGlyph g[kHudMaxGlyphs];
    int n = LayoutClock12(c.time, g);
    EXPECT_EQ(Glyphs(g, n), c.glyphs);
    // Positions stay fixed whether the tens place is shown or not.
    const float start = kHudClockX - 2 * kHudGlyphWidth;
    EXPECT_FLOAT_EQ(g[0].x, c.tensShown ? start : start + kHudGlyphWidth);
    EXPECT_FLOAT_EQ(g[n - 1].x, start + 9 * kHudGlyphWidth);
    EXPECT_FLOAT_EQ(g[0].y, kHudClockY);
  }
}

TEST(HudLayout, TwentyFourHourClockAndFps) {
  HudGlyph g[kHudMaxGlyphs];
  int n = LayoutClock24("00:00:00", g);
  EXPECT_EQ(Glyphs(g, n), (std::vector<int>{0, 0, 10, 0, 0, 10, 0, 0}));
  n = LayoutClock24("12:00:07", g);
  EXPECT_EQ(Glyphs(g, n), (std::vector<int>{1, 2, 10, 0, 0, 10, 0, 7}));
  EXPECT_FLOAT_EQ(g[0].x, 0.7f);
  EXPECT_FLOAT_EQ(g[7].x, 0.7f + 7 * 0.037f);

  n = LayoutFps(60, g);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Glyphs(g, n), (std::vector<int>{6, 0}));
  EXPECT_FLOAT_EQ(g[0].x, 0.01f);
  EXPECT_FLOAT_EQ(g[1].x, 0.047f);
  EXPECT_FLOAT_EQ(g[1].y, 0.01f);
  n = LayoutFps(-5, g);  // the minus sign takes the filler glyph
  EXPECT_EQ(Glyphs(g, n), (std::vector<int>{11, 5}));
  n = LayoutFps(-2147483647 - 1, g);  // the longest text still fits
  EXPECT_EQ(n, 11);
}

TEST(HudLayout, AnalogHands) {
  struct Case {
    int h, m, s;
    float hour, minute, second;
  };
  const Case cases[] = {{3, 0, 0, 90, 0, 0},     {3, 30, 0, 105, 180, 0},  {9, 30, 0, 285, 180, 0},
                        {21, 30, 0, 285, 180, 0}, {12, 0, 30, 360, 3, 180}, {0, 0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s);
    HandAngles a = AnalogHands(c.h, c.m, c.s);
    EXPECT_FLOAT_EQ(a.hour, c.hour);
    EXPECT_FLOAT_EQ(a.minute, c.minute);
    EXPECT_FLOAT_EQ(a.second, c.second);
  }
}

// [SECTION] Frames drawn headless, without the pack's pictures: a missing
// picture leaves its quads white, which is what the frames look for.

constexpr uint32_t kW = 400, kH = 300;

class HudPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gpu_ = std::make_unique<HeadlessServices>("hud test", kW, kH); }
  static void TearDownTestSuite() {
    gpu_.reset();
    VideoShutdown();
  }
  void SetUp() override { ASSERT_TRUE(gpu_->ready); }
  void Frame(const SaverSettings& settings, int fps, const char* time) {
    RenderDevice& d = gpu_->device;
    d.SetViewport(0, 0, kW, kH);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    d.BeginScene();
    d.SetRenderState(kRsLighting, 0);
    d.SetRenderState(kRsCullMode, kCullNone);
    hud_.Draw(settings, fps, time);
    d.EndScene();
  }
  uint32_t Pixel(float fx, float fy) {
    return BackBufferPixel(*gpu_->device.Device(), uint32_t(fx * kW), uint32_t(fy * kH)) & 0xFFFFFF;
  }

  static inline std::unique_ptr<HeadlessServices> gpu_;
  Hud hud_{gpu_->services};
};

TEST_F(HudPictures, FpsDigitsInTheCornerOnlyWithShowFps) {
  SaverSettings settings;
  settings.ShowTime = false;
  settings.ShowFPS = true;
  Frame(settings, 60, "10:00:00");
  const float glyphMiddleY = 0.01f + 0.024f;
  EXPECT_EQ(Pixel(0.01f + 0.018f, glyphMiddleY), 0xFFFFFFu);          // first glyph
  EXPECT_EQ(Pixel(0.047f + 0.018f, glyphMiddleY), 0xFFFFFFu);         // second glyph
  EXPECT_EQ(Pixel(0.084f + 0.018f, glyphMiddleY), 0u);                // no third
  EXPECT_EQ(Pixel(0.5f, 0.5f), 0u);
  settings.ShowFPS = false;
  Frame(settings, 60, "10:00:00");
  EXPECT_EQ(Pixel(0.01f + 0.018f, glyphMiddleY), 0u);
}

TEST_F(HudPictures, ClockFaceWithShowTimeAndClockType2) {
  SaverSettings settings;
  settings.ShowFPS = false;
  settings.ShowTime = true;
  settings.ClockType = 2;
  Frame(settings, 0, "03:30:00");
  EXPECT_EQ(Pixel(0.8125f + 0.02f, 0.75f + 0.02f), 0xFFFFFFu);  // inside the face's quad
  EXPECT_EQ(Pixel(0.90625f, 0.875f), 0xFFFFFFu);
  EXPECT_EQ(Pixel(0.78f, 0.875f), 0u);                          // left of it
  EXPECT_EQ(Pixel(0.7f + 0.018f, 0.92f + 0.024f), 0u);           // no digits
  settings.ClockType = 1;
  Frame(settings, 0, "03:30:00");
  EXPECT_EQ(Pixel(0.7f + 0.018f, 0.92f + 0.024f), 0xFFFFFFu);   // 24-hour digits instead
  EXPECT_EQ(Pixel(0.8125f + 0.02f, 0.75f + 0.02f), 0u);
  settings.ShowTime = false;
  Frame(settings, 0, "03:30:00");
  EXPECT_EQ(Pixel(0.7f + 0.018f, 0.92f + 0.024f), 0u);
}

TEST_F(HudPictures, LoadingScreenWritesItsLogLines) {
  const std::string path = testing::TempDir() + "hud_loading_log.txt";
  {
    Log log;
    log.Enable();
    log.Open(path.c_str());
    hud_.DrawLoadingScreen(log);
    hud_.LoadTextures(log);
    log.Close();
  }
  // Without its pictures the loading screen is white: drawn into the buffer.
  EXPECT_EQ(BackBufferPixel(*gpu_->device.Device(), kW / 2, kH / 2) & 0xFFFFFF, 0xFFFFFFu);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes, nullptr));
  std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  for (const char* line : {"Load Not_table_alpha texture complete", "Load Loading Texture complete.",
                           "Draw Loading Screen complete.", "Unload Loading Data complete.",
                           "Load Digit textures complete", "Load Not_table texture complete"}) {
    size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << line;
    if (found != std::string::npos) at = found;
  }
}

}  // namespace
