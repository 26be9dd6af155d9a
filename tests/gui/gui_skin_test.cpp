// The skin file and font width table readers against files written by hand,
// text measurement, and the renderer's quads (element types, clipping,
// justification) collected without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/gui_renderer.h"
#include "gui/gui_skin.h"
#include "platform/file_io.h"

namespace {
std::string ReadFixture(const char* name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(std::string(KETRA_TEST_DATA) + "/gui/" + name, bytes)) << name;
  return std::string(bytes.begin(), bytes.end());
}

SkinData Fixture() {
  std::string text = ReadFixture("test_skin.xml");
  SkinData skin;
  EXPECT_TRUE(ParseSkin(text.data(), text.size(), skin));
  return skin;
}

TEST(SkinReaderTest, ReadsTheFontTheTextureAndTheEntries) {
  SkinData skin = Fixture();
  ASSERT_TRUE(skin.loaded);
  EXPECT_FLOAT_EQ(skin.font.size, 16);
  EXPECT_EQ(skin.font.numChars, 224);
  EXPECT_EQ(skin.font.charWd, 32);
  EXPECT_FLOAT_EQ(skin.font.aspect, 1.3333f);
  EXPECT_STREQ(skin.font.texture, "font.tga");
  EXPECT_STREQ(skin.font.fontWidth, "font_width.txt");
  EXPECT_STREQ(skin.skinTexture, "skin.tga");
  EXPECT_FALSE(skin.PixelUnits());
  EXPECT_EQ(skin.entries.size(), 4u);
}

TEST(SkinReaderTest, LookupsIgnoreCaseAndMissingValuesReadAsDefaults) {
  SkinData skin = Fixture();
  const SkinEntry* button = skin.Find("Button");  // written "button" in the file
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(skin.Find("WINDOW"), skin.Find("Window"));
  EXPECT_EQ(skin.Find("Slider"), nullptr);
  float c[4];
  SkinData::Colour(button, "TEXT_COLOR", c);
  EXPECT_FLOAT_EQ(c[0], 0);
  EXPECT_FLOAT_EQ(c[3], 1);
  SkinData::Colour(button, "text_covered_color", c);  // missing: white
  EXPECT_FLOAT_EQ(c[0], 1);
  EXPECT_FLOAT_EQ(SkinData::Float(button, "text_offset_x"), 6);
  EXPECT_FLOAT_EQ(SkinData::Float(button, "missing"), 0);
  EXPECT_FLOAT_EQ(SkinData::Float(nullptr, "Text_offset_x"), 0);
  EXPECT_EQ(SkinData::Element(button, "ButtonCovered"), nullptr);
}

TEST(SkinReaderTest, SpritesAreFractionsAndAnElementShortOfSpritesIsInvalid) {
  SkinData skin = Fixture();
  const SkinEntry* window = skin.Find("Window");
  const SkinElement* client = SkinData::Element(window, "ClientArea");
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->valid);
  EXPECT_FLOAT_EQ(client->offsetY1, 24);
  EXPECT_FLOAT_EQ(client->sprites[0].u2, 16.f / 512);
  EXPECT_FLOAT_EQ(client->sprites[0].Width(), 16);
  const SkinElement* title = SkinData::Element(window, "TitleBar");
  EXPECT_EQ(title->type, SkinElementType::kLineH);
  EXPECT_TRUE(title->valid);
  const SkinElement* border = SkinData::Element(window, "Border");
  EXPECT_EQ(border->type, SkinElementType::kBorder);
  EXPECT_EQ(border->spriteCount, 2);
  EXPECT_FALSE(border->valid);
}

TEST(SkinReaderTest, AFileThatDoesNotParseLeavesTheSkinEmpty) {
  for (const char* text : {"", "<Skin><Font>", "<NotASkin/>", "\xff\xfe garbage"}) {
    SkinData skin;
    skin.entries.resize(3);
    std::string error;
    EXPECT_FALSE(ParseSkin(text, std::strlen(text), skin, &error)) << text;
    EXPECT_FALSE(skin.loaded);
    EXPECT_TRUE(skin.entries.empty());
    EXPECT_EQ(skin.Find("Window"), nullptr);
  }
}

// [SECTION] Font width table

TEST(FontWidthTest, EntriesFillSlotsByTheirPositionNotTheirFirstNumber) {
  FontInfo info;
  info.charWd = 32;
  info.numChars = 224;
  FontMetrics font;
  font.Reset(info);
  std::string table = ReadFixture("font_width.txt");  // "32=7", "33=3", "65=19", "0=40"
  EXPECT_EQ(font.ReadWidthTable(table.data(), table.size()), 4);
  // More than 128 glyphs: entries 0..31 go to the slots after glyph 191.
  EXPECT_EQ(font.Width(192), 8);
  EXPECT_EQ(font.Width(193), 4);
  EXPECT_EQ(font.Width(194), 20);
  EXPECT_EQ(font.Width(195), 32);  // 41 cut to the cell width
  EXPECT_EQ(font.Width(0), 32);    // no entry: the cell width
  info.numChars = 96;  // at most 128 glyphs: entry n is slot n
  font.Reset(info);
  font.ReadWidthTable(table.data(), table.size());
  EXPECT_EQ(font.Width(0), 8);
  EXPECT_EQ(font.Width(3), 32);
  std::string high;
  for (int n = 0; n < 40; ++n) high += std::to_string(n) + "=" + std::to_string(n) + " ";
  info.numChars = 224;
  font.Reset(info);
  EXPECT_EQ(font.ReadWidthTable(high.data(), high.size()), 40);
  EXPECT_EQ(font.Width(0), 32);  // entry 32: 32 + 1 cut to the cell
  EXPECT_EQ(font.Width(1), 32);
  EXPECT_EQ(font.Width(192), 1);  // entry 0
}

TEST(FontWidthTest, ReadingStopsAtTheFirstBrokenEntryAndNeverLeavesTheCell) {
  FontInfo info;
  info.charWd = 16;
  info.numChars = 100;
  FontMetrics font;
  font.Reset(info);
  const char text[] = "1=3\n2=-9\n3 4\n5=6";
  EXPECT_EQ(font.ReadWidthTable(text, sizeof(text) - 1), 2);
  EXPECT_EQ(font.Width(0), 4);
  EXPECT_EQ(font.Width(1), 0);   // negative widths become 0
  EXPECT_EQ(font.Width(2), 16);  // not read
  // A table cut in the middle of a number reads what is whole.
  font.Reset(info);
  EXPECT_EQ(font.ReadWidthTable("7=5\n8=", 6), 1);
}

TEST(FontWidthTest, CharactersOutsideTheFontUseFixedGlyphsAndWidthsAddUp) {
  FontInfo info;
  info.charWd = 10;
  info.numChars = 96;  // characters 32..127
  info.aspect = 2;
  info.density = 0.5f;
  FontMetrics font;
  font.Reset(info);
  EXPECT_EQ(font.GlyphOf(' '), 0);
  EXPECT_EQ(font.GlyphOf('\n'), 0);  // below 32: a blank
  EXPECT_EQ(font.GlyphOf('A'), 33);
  EXPECT_EQ(font.GlyphOf(200), 31);  // beyond the font: glyph 31
  font.ReadWidthTable("0=4 1=9", 7);
  // (h / w) x Aspect x size x width / CharWd, density on all but the last.
  EXPECT_FLOAT_EQ(font.TextWidth(" !", 20, 0.75f), 0.75f * 2 * 20 * 5 / 10 * 0.5f + 0.75f * 2 * 20 * 10 / 10);
  EXPECT_FLOAT_EQ(font.TextWidth("", 20, 0.75f), 0);
}

// [SECTION] Renderer quads

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer.SetSkin(Fixture(), "");
    renderer.Begin();
  }
  GuiRenderer renderer{nullptr, nullptr};
  GuiRect all{-1e9f, -1e9f, 1e9f, 1e9f};
  const SkinEntry* Window() { return renderer.Skin().Find("Window"); }
};

TEST_F(RendererTest, AnInvalidElementDrawsNothing) {
  renderer.DrawElement(SkinData::Element(Window(), "Border"), all, 0, 0, 100, 100, ~0u, 0.75f);
  renderer.DrawElement(nullptr, all, 0, 0, 100, 100, ~0u, 0.75f);
  EXPECT_TRUE(renderer.Quads().empty());
}

TEST_F(RendererTest, LineHKeepsItsCapsAndStretchesTheMiddle) {
  renderer.DrawElement(SkinData::Element(Window(), "TitleBar"), all, 10, 20, 100, 50, ~0u, 0.75f);
  const auto& q = renderer.Quads();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_FLOAT_EQ(q[0].x1, 10);
  EXPECT_FLOAT_EQ(q[0].x2, 18);
  EXPECT_FLOAT_EQ(q[1].x1, 18);
  EXPECT_FLOAT_EQ(q[1].x2, 102);
  EXPECT_FLOAT_EQ(q[2].x1, 102);
  EXPECT_FLOAT_EQ(q[2].x2, 110);
  EXPECT_FLOAT_EQ(q[1].y2 - q[1].y1, 24);  // the sprites' own height, not the rectangle's
}

TEST_F(RendererTest, SingleTakesItsOffsetsAndClippingCutsTheTextureAlike) {
  renderer.DrawElement(SkinData::Element(Window(), "ClientArea"), {0, 0, 60, 1000}, 0, 0, 108, 128, ~0u, 0.75f);
  ASSERT_EQ(renderer.Quads().size(), 1u);
  const auto& q = renderer.Quads()[0];
  EXPECT_FLOAT_EQ(q.x1, 4);
  EXPECT_FLOAT_EQ(q.y1, 24);
  EXPECT_FLOAT_EQ(q.x2, 60);  // cut by the clip
  EXPECT_FLOAT_EQ(q.y2, 124);
  EXPECT_FLOAT_EQ(q.u2, 16.f / 512 * 56 / 100);  // 56 of the 100 units: that share of the sprite
  renderer.Begin();
  renderer.DrawSolid({0, 0, 10, 10}, 20, 20, 5, 5, ~0u, 0.75f);  // wholly outside
  EXPECT_TRUE(renderer.Quads().empty());
}

TEST_F(RendererTest, JustifiedTextEndsOneClipWidthFromItsStart) {
  // Font of the fixture without a table: every glyph 32 of 32 wide, so at
  // size 16 and aspect 1.3333 on a 4:3 screen each is 15.9996 units.
  const float glyph = 0.75f * 1.3333f * 16;
  float width = 9 * glyph;  // "ab cd efg" measures nine glyphs
  GuiRect clip{0, 0, width * 1.2f, 100};
  renderer.DrawText("ab cd efg", clip, 0, 0, 16, ~0u, true, 0.75f);
  const auto& q = renderer.Quads();
  ASSERT_EQ(q.size(), 7u);  // blanks draw nothing
  EXPECT_NEAR(q.back().x2, clip.x2, 1e-3);
  EXPECT_NEAR(q[0].x1, 0, 1e-4);
  float stretch = clip.x2 / width - 1;
  EXPECT_NEAR(q[2].x1, 3 * glyph * (1 + stretch), 1e-3);  // "cd" moved in proportion
  // Too short a text (below h / w of the clip) is left as it is.
  renderer.Begin();
  renderer.DrawText("ab cd", {0, 0, 1000, 100}, 0, 0, 16, ~0u, true, 0.75f);
  EXPECT_NEAR(renderer.Quads()[2].x1, 3 * glyph, 1e-3);
}
}  // namespace
