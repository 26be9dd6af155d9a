// The widget gallery drawn on the headless device in the generated skin and
// font: the colours where widgets lie, text where captions are, the colour
// picker's gradients, and the whole screen against a reference picture.
#include <gtest/gtest.h>

#include <string>

#include "../support/headless_device.h"
#include "../support/pixels.h"
#include "gui/dialogs.h"
#include "gui/gallery.h"
#include "gui/gui_manager.h"

namespace {
constexpr uint32_t kW = 1024, kH = 768;
const std::string kRoot = KETRA_GUI_DATA_DIR "/";

int Channel(uint32_t c, int shift) { return int(c >> shift & 255); }
bool Near(uint32_t c, int r, int g, int b, int tolerance = 6) {
  return std::abs(Channel(c, 16) - r) <= tolerance && std::abs(Channel(c, 8) - g) <= tolerance &&
         std::abs(Channel(c, 0) - b) <= tolerance;
}
int Brightness(uint32_t c) { return (Channel(c, 16) + Channel(c, 8) + Channel(c, 0)) / 3; }

class GalleryPixelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { headless = new HeadlessServices("gui pixels", kW, kH); }
  static void TearDownTestSuite() {
    delete headless;
    headless = nullptr;
  }
  void SetUp() override {
    if (!headless->ready) GTEST_SKIP() << "no headless device";
    gui = new GuiManager(&headless->device, &headless->services.textures);
    ASSERT_TRUE(gui->Init((kRoot + "Data/GUI/skin.xml").c_str(), kRoot.c_str()));
    BuildGallery(*gui);
  }
  void TearDown() override { delete gui; }
  std::vector<uint32_t> Frame() {
    RenderDevice& d = headless->device;
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF5A6878, 1.f, 0);
    d.BeginScene();
    gui->Draw();
    d.EndScene();
    return ReadView(*d.Device(), kW, kH);
  }
  uint32_t At(const std::vector<uint32_t>& p, float x, float y) { return p[size_t(y) * kW + size_t(x)]; }
  GuiRect RectOf(const char* name) { return gui->FindWidget(name)->AbsoluteRect(); }
  // Pixels darker than the face around them inside a rectangle: drawn text.
  int DarkPixels(const std::vector<uint32_t>& p, const GuiRect& r) {
    int n = 0;
    for (int y = int(r.y1) + 3; y < int(r.y2) - 3; ++y)
      for (int x = int(r.x1) + 3; x < int(r.x2) - 3; ++x) n += Brightness(p[size_t(y) * kW + size_t(x)]) < 110;
    return n;
  }
  static HeadlessServices* headless;
  GuiManager* gui = nullptr;
};
HeadlessServices* GalleryPixelsTest::headless = nullptr;

TEST_F(GalleryPixelsTest, WidgetsShowTheirSkinColoursAndTheirCaptions) {
  auto p = Frame();
  // The background outside the window, and the window's light client area.
  EXPECT_TRUE(Near(At(p, 4, 400), 0x5A, 0x68, 0x78)) << std::hex << At(p, 4, 400);
  EXPECT_GT(Brightness(At(p, 700, 740)), 200);
  // The swatch in its colour (0.85, 0.45, 0.15).
  GuiRect swatch = RectOf("IDG_Swatch");
  EXPECT_TRUE(Near(At(p, (swatch.x1 + swatch.x2) / 2, (swatch.y1 + swatch.y2) / 2), 216, 114, 38, 3));
  // Captions: dark glyph pixels on buttons and labels; none on an empty face.
  EXPECT_GT(DarkPixels(p, RectOf("IDG_Button")), 20);
  EXPECT_GT(DarkPixels(p, RectOf("IDG_L_Tree")), 20);
  GuiRect tabs = RectOf("IDG_Tabs");
  EXPECT_EQ(DarkPixels(p, {tabs.x1 + 20, tabs.y2 - 60, tabs.x2 - 20, tabs.y2 - 10}), 0);
  // The selected list row in the selection colour, and an unselected row white.
  GuiRect list = RectOf("IDG_List");
  EXPECT_TRUE(Near(At(p, list.x1 + 150, list.y1 + 2 + 18 * 2 + 1), 0xB9, 0xD1, 0xEE)) << std::hex
      << At(p, list.x1 + 150, list.y1 + 2 + 18 * 2 + 1);
  EXPECT_TRUE(Near(At(p, list.x1 + 150, list.y1 + 2 + 18 * 5 + 1), 255, 255, 255));
}

TEST_F(GalleryPixelsTest, ACheckBoxShowsItsTickOnlyWhenChecked) {
  auto p = Frame();
  GuiRect on = RectOf("IDG_Check"), off = RectOf("IDG_Check2");
  auto tick = [&](const GuiRect& r) {
    int n = 0;
    float top = (r.y1 + r.y2) / 2 - 7;
    for (int y = int(top); y < int(top) + 14; ++y)
      for (int x = int(r.x1); x < int(r.x1) + 14; ++x) n += Near(p[size_t(y) * kW + size_t(x)], 0x2C, 0x5A, 0x8C, 30);
    return n;
  };
  EXPECT_GT(tick(on), 8);
  EXPECT_EQ(tick(off), 0);
}

TEST_F(GalleryPixelsTest, TheColourPickerDrawsItsBarsFromWhiteThroughTheColourToBlack) {
  GalleryColour& c = GallerySwatchColour();
  c = GalleryColour();
  gui->OpenColorPicker(&c.r, &c.g, &c.b, &c.a);
  auto p = Frame();
  ColorPickerWindow* picker = gui->ColorPicker();
  float x, y;
  picker->GetAbsolutePosition(x, y);
  x += picker->InsetLeft() + 288, y += picker->InsetTop();
  EXPECT_GT(Brightness(At(p, x, y + 11)), 245);                   // white at the top
  EXPECT_TRUE(Near(At(p, x, y + 138), 216, 114, 38, 4));          // the colour in the middle
  EXPECT_LT(Brightness(At(p, x, y + 264)), 10);                   // black at the bottom
  EXPECT_TRUE(Near(At(p, x + 40, y + 11), 255, 255, 255, 6));     // the alpha bar
  // The palette picture: red at its left edge half way down the saturation.
  float px, py;
  gui->FindWidget("IDD_CPKR_PALLETE")->GetAbsolutePosition(px, py);
  uint32_t red = At(p, px + 2, py + 20);
  EXPECT_GT(Channel(red, 16), 200);
  EXPECT_LT(Channel(red, 8), 80);
}

TEST_F(GalleryPixelsTest, TheGalleryMatchesItsReferencePicture) {
  auto p = Frame();
  EXPECT_TRUE(MatchesReference(p, kW, kH, std::string(KETRA_TEST_DATA) + "/gui/gallery.png",
                               std::string(KETRA_BIN_DIR) + "/gallery_failed.png"));
}
}  // namespace

namespace {
TEST_F(GalleryPixelsTest, TheCaretStandsRightAfterTheText) {
  gui->SetText("IDG_Edit", "MMMM");
  gui->SetFocus("IDG_Edit", true);
  auto p = Frame();
  GuiRect box = RectOf("IDG_Edit");
  float textEnd = box.x1 + 5 + gui->Renderer().TextWidth("MMMM", gui->Renderer().TextSize());
  // The dark columns of the caret lie within a few units after the text's end.
  int caretColumn = -1;
  float midY = (box.y1 + box.y2) / 2;
  for (int x = int(textEnd) + 8; x > int(textEnd) - 6; --x) {
    if (Brightness(At(p, float(x), midY)) < 110) {
      caretColumn = x;
      break;
    }
  }
  EXPECT_GE(caretColumn, int(textEnd) - 4);
  EXPECT_LE(caretColumn, int(textEnd) + 6);
  // Nothing dark far to the right of it.
  for (int x = int(textEnd) + 12; x < int(box.x2) - 4; ++x) EXPECT_GT(Brightness(At(p, float(x), midY)), 150) << x;
}
}  // namespace

// Kept pictures: a frame like the one before copies the pixels under its
// opaque backgrounds instead of drawing them; the screen must not tell.
namespace {
class KeptPictureTest : public GalleryPixelsTest {
 protected:
  // One frame over a background colour, in a viewport (the whole screen is
  // cleared first, so pixels outside the viewport are known too).
  std::vector<uint32_t> FrameOver(uint32_t background, const GpuViewport& view) {
    RenderDevice& d = headless->device;
    d.SetViewport(0, 0, kW, kH);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.f, 0);
    d.SetViewport(view.x, view.y, view.width, view.height);
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, background, 1.f, 0);
    d.BeginScene();
    gui->Draw();
    d.EndScene();
    auto p = ReadView(*d.Device(), kW, kH);
    d.SetViewport(0, 0, kW, kH);
    return p;
  }
  // The frame drawn whole, every quad, as it must look (the kept picture is dropped).
  std::vector<uint32_t> DrawnWhole(uint32_t background, const GpuViewport& view) {
    gui->Renderer().SetRetained(false);
    auto p = FrameOver(background, view);
    EXPECT_FALSE(gui->Renderer().Replayed());
    gui->Renderer().SetRetained(true);
    return p;
  }
  static int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  }
};

TEST_F(KeptPictureTest, AnUnchangedFrameCopiesItsOpaqueAreasAndLooksExactlyAsDrawnWhole) {
  struct Case {
    const char* what;
    GpuViewport view;
    bool picker;
  };
  // One to one; scaled into an offset viewport (edges between pixels,
  // linear filtering); at half size (edges right on pixel centres, which
  // the rasteriser may give either way); with the colour picker's pictures
  // open over it.
  const Case cases[] = {{"gallery", {0, 0, kW, kH, 0, 1}, false},
                        {"scaled", {37, 21, 901, 677, 0, 1}, false},
                        {"half", {0, 0, kW / 2, kH / 2, 0, 1}, false},
                        {"picker", {0, 0, kW, kH, 0, 1}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.picker) {
      GalleryColour& colour = GallerySwatchColour();
      colour = GalleryColour();
      gui->OpenColorPicker(&colour.r, &colour.g, &colour.b, &colour.a);
    }
    auto expected = DrawnWhole(0xFF102030, c.view);
    FrameOver(0xFF5A6878, c.view);  // kept
    EXPECT_FALSE(gui->Renderer().Replayed());
    // Another background: what lies beyond the opaque areas is drawn again over it.
    auto replayed = FrameOver(0xFF102030, c.view);
    EXPECT_TRUE(gui->Renderer().Replayed());
    EXPECT_EQ(Differences(replayed, expected), 0);
  }
}

TEST_F(KeptPictureTest, ChangedWidgetsAreDrawnAgainAndKept) {
  const GpuViewport view{0, 0, kW, kH, 0, 1};
  struct Change {
    const char* what;
    void (*apply)(GuiManager& gui);
    bool inPlace;  // the same outermost opaque areas: only the changes are drawn
  };
  const Change changes[] = {
      {"tick (texels)", [](GuiManager& g) { g.SetState("IDG_Check2", 1); }, true},
      {"slider value (places)", [](GuiManager& g) { g.SetValue("IDG_Slider", 90); }, true},
      {"swatch colour (colours alone)", [](GuiManager& g) { g.SetColor("IDG_Swatch", 0.2f, 0.6f, 0.3f, 1); }, true},
      // Areas far apart: the list's old and new selected rows and a tick.
      {"list selection and a tick", [](GuiManager& g) {
         g.SetSelected("IDG_List", 7);
         g.SetState("IDG_Check", 0);
       }, true},
      // Other counts of quads: the quads between those equal at both ends.
      {"a longer caption", [](GuiManager& g) { g.SetText("IDG_PanelText", "A panel holds other widgets, more"); },
       true},
      {"a shorter caption", [](GuiManager& g) { g.SetText("IDG_L_Tree", "Tree"); }, true},
      {"a tab sheet shown", [](GuiManager& g) { g.Show("IDG_Sheet2", true), g.Show("IDG_Sheet1", false); }, true},
      {"a panel moved (an opaque back inside the window's)", [](GuiManager& g) { g.SetY("IDG_Panel", 470); }, true},
      {"the window moved (the outermost opaque area)", [](GuiManager& g) { g.SetX("IDW_Gallery", 6); }, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    FrameOver(0xFF5A6878, view);
    FrameOver(0xFF5A6878, view);
    ASSERT_TRUE(gui->Renderer().Replayed());
    change.apply(*gui);
    // The picture kept before the change must not show, nor the one after it be lost.
    auto changed = FrameOver(0xFF102030, view);
    EXPECT_EQ(gui->Renderer().Replayed(), change.inPlace);
    EXPECT_EQ(gui->Renderer().ChangedAreas() > 0, change.inPlace);
    auto kept = FrameOver(0xFF5A6878, view);
    EXPECT_TRUE(gui->Renderer().Replayed());
    EXPECT_EQ(gui->Renderer().ChangedAreas(), 0);
    auto expected = DrawnWhole(0xFF102030, view);
    auto expectedKept = DrawnWhole(0xFF5A6878, view);
    EXPECT_EQ(Differences(changed, expected), 0);
    EXPECT_EQ(Differences(kept, expectedKept), 0);
  }
}

TEST_F(KeptPictureTest, APictureThatChangesUnderTheSameQuadsIsAlwaysDrawn) {
  // A render target shown in the swatch: new texels, the very same quads.
  TextureCache& textures = headless->services.textures;
  TextureRef target = textures.CreateRenderTarget(64, 64, 3, kFmtA8R8G8B8, false);
  ASSERT_GE(target.index, 0);
  gui->SetImage("IDG_Swatch", target);
  gui->SetColor("IDG_Swatch", 1, 1, 1, 1);
  GallerySwatchColour() = GalleryColour{1, 1, 1, 1};
  RenderDevice& d = headless->device;
  auto fill = [&](uint32_t colour) {
    textures.PushRenderTarget();
    textures.SetRenderTarget(target.index, 0, -1, 0);
    d.Clear(0, nullptr, kClearTarget, colour, 1.f, 0);
    textures.PopRenderTarget();
    d.SetViewport(0, 0, kW, kH);
  };
  const GpuViewport view{0, 0, kW, kH, 0, 1};
  GuiRect swatch = RectOf("IDG_Swatch");
  fill(0xFF00FF00);
  FrameOver(0xFF5A6878, view);
  auto green = FrameOver(0xFF5A6878, view);
  EXPECT_TRUE(Near(At(green, (swatch.x1 + swatch.x2) / 2, (swatch.y1 + swatch.y2) / 2), 0, 255, 0, 3));
  fill(0xFFFF0000);
  auto red = FrameOver(0xFF5A6878, view);
  EXPECT_FALSE(gui->Renderer().Replayed());
  EXPECT_TRUE(Near(At(red, (swatch.x1 + swatch.x2) / 2, (swatch.y1 + swatch.y2) / 2), 255, 0, 0, 3));
  GallerySwatchColour() = GalleryColour();
}

TEST_F(KeptPictureTest, AFrameUnderAScissorOrAColourMaskIsDrawnWhole) {
  // Copies would ignore these states, so such frames draw every quad.
  const GpuViewport view{0, 0, kW, kH, 0, 1};
  RenderDevice& d = headless->device;
  struct Case {
    uint32_t state, value;
  };
  for (const Case& c : {Case{kRsScissorTestEnable, 1}, Case{kRsColorWriteEnable, 0x7}}) {
    SCOPED_TRACE(c.state);
    FrameOver(0xFF5A6878, view);
    d.Device()->SetScissorRect({100, 100, 600, 500});
    uint32_t old = 0;
    d.GetRenderState(c.state, &old);
    d.SetRenderState(c.state, c.value);
    auto expected = DrawnWhole(0xFF5A6878, view);
    FrameOver(0xFF5A6878, view);
    auto p = FrameOver(0xFF5A6878, view);
    EXPECT_FALSE(gui->Renderer().Replayed());
    d.SetRenderState(c.state, old);
    d.Device()->SetScissorRect({0, 0, int32_t(kW), int32_t(kH)});
    EXPECT_EQ(Differences(p, expected), 0);
  }
}
}  // namespace
