// The generated GUI skin: sprites painted into a 512 x 512 atlas as they are
// placed, the skin file written from the same placements (so the two never
// disagree), the font atlas from FreeType, and the colour picker's pictures.
//
// [SECTION] Atlas  [SECTION] Painters  [SECTION] Skin entries  [SECTION] Font
// [SECTION] Picker pictures
#include "make_gui.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb/stb_image_write.h>  // TGA and JPEG writing

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "content_image.h"

namespace {

// [SECTION] Atlas

struct Rect {
  // A sprite's place in the atlas in pixels, top-left corner and size; the skin gets u1/v1 = x, y
  // and u2/v2 = x + w, y + h, one past the last pixel.
  int x, y, w, h;
};

// Places sprites left to right in rows, a pixel of space around each so
// linear filtering never reads a neighbour.
class Atlas {
 public:
  // The same 512 x 512 picture takes the font's glyphs in its top rows (WriteFont) and the widget
  // sprites below them, and is written out once as skin.tga.
  Image image{512, 512};
  // Sprites start below the font's rows.
  explicit Atlas(int top) : y_(top) {
    // Every pixel starts fully transparent, so the spacing around sprites that Pad does not reach
    // stays empty.
    for (Rgba& p : image.pixels) p = Rgba{0, 0, 0, 0};
  }
  // Shelf packing: a sprite plus its two pixels of spacing that would pass the right edge starts a
  // new row at x = 1, below the tallest sprite of the row just ended. Example: at x_ = 500 a
  // 16-wide sprite needs 500 + 16 + 2 = 518 > 512, so it wraps to y_ + row_ + 2.
  Rect Place(int w, int h) {
    if (x_ + w + 2 > image.width) x_ = 1, y_ += row_ + 2, row_ = 0;
    Rect r{x_, y_, w, h};
    x_ += w + 2;
    row_ = std::max(row_, h);
    // Past the bottom only a message is printed; the rectangle is still returned, and Set drops
    // the pixels that fall outside the image.
    if (y_ + h > image.height) std::fprintf(stderr, "ketra3d-content-gui: the skin atlas is full\n");
    return r;
  }
  // Copies a picture's edge pixels into the free ring around it, so a
  // stretched sprite filtered at its edge reads its own colour, not the gap.
  void Pad(const Rect& r) {
    // Runs from one left of the sprite to one right of it, so the top and bottom padding rows also
    // fill the four corner pixels; clamp maps those corner columns onto the sprite's first or last
    // column. Pad reads the sprite's pixels, so it must run after the sprite is painted.
    for (int x = r.x - 1; x <= r.x + r.w; ++x) {
      int sx = std::clamp(x, r.x, r.x + r.w - 1);
      Set(x, r.y - 1, image.At(sx, r.y));
      Set(x, r.y + r.h, image.At(sx, r.y + r.h - 1));
    }
    for (int y = r.y; y < r.y + r.h; ++y) {
      Set(r.x - 1, y, image.At(r.x, y));
      Set(r.x + r.w, y, image.At(r.x + r.w - 1, y));
    }
  }
  // Clipped, so Pad on a sprite touching the image's edge cannot write out of bounds.
  void Set(int x, int y, const Rgba& c) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.At(x, y) = c;
  }

 private:
  // Starting at 1 leaves the spacing pixel left of the first sprite in each row; y_ is replaced by
  // the constructor's top.
  int x_ = 1, y_ = 1, row_ = 0;
};

// [SECTION] Painters: a painter fills a w x h picture pixel by pixel.
using Painter = Rgba (*)(int x, int y, int w, int h);

// Splits 0xRRGGBB into channels in 0..1; for example 0x3A6EA5 gives r = 58 / 255, about 0.227.
Rgba Rgb(uint32_t rgb, float a = 1) {
  return Rgba{float(rgb >> 16 & 255) / 255.f, float(rgb >> 8 & 255) / 255.f, float(rgb & 255) / 255.f, a};
}
Rgba Vertical(uint32_t top, uint32_t bottom, int y, int h) {
  // The blend factor is 0 on row 0 and 1 on row h - 1, so both end rows show their colours
  // exactly; a one-row picture takes the top colour instead of dividing by zero.
  return Mix(Rgb(top), Rgb(bottom), h > 1 ? float(y) / float(h - 1) : 0.f);
}
bool Edge(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }
bool Corner(int x, int y, int w, int h) {
  // Only the four corner pixels; Face draws them in the frame colour at 0.35 alpha so the frame
  // looks rounded.
  return (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
}

// A rounded, framed face with a vertical gradient.
template <uint32_t kTop, uint32_t kBottom, uint32_t kFrame>
Rgba Face(int x, int y, int w, int h) {
  if (Corner(x, y, w, h)) return Rgb(kFrame, 0.35f);
  if (Edge(x, y, w, h)) return Rgb(kFrame);
  return Vertical(kTop, kBottom, y, h);
}
template <uint32_t kColour>
Rgba Flat(int, int, int, int) {
  return Rgb(kColour);
}
template <uint32_t kColour>
Rgba Line(int x, int y, int w, int h) {
  // Frame only, transparent inside: PaintBorder's frames leave the widget's own background showing
  // through.
  return Edge(x, y, w, h) ? Rgb(kColour) : Rgba{0, 0, 0, 0};
}
template <uint32_t kTop, uint32_t kBottom>
Rgba Gradient(int, int y, int, int h) {
  return Vertical(kTop, kBottom, y, h);
}

// Draws a filled triangle pointing in direction (0 up, 1 right, 2 down, 3 left) on a face.
template <int kDirection, uint32_t kFace>
Rgba Arrow(int x, int y, int w, int h) {
  Rgba base = Face<0xF4F6F9, 0xDCE1E8, 0x8A94A3>(x, y, w, h);
  if (kFace == 1) base = Face<0xDCE6F5, 0xB9CBE6, 0x3A6EA5>(x, y, w, h);
  // u and v are pixel centres mapped to -0.5..0.5; along is measured toward the point and across
  // at right angles to it.
  float u = (float(x) + 0.5f) / float(w) - 0.5f, v = (float(y) + 0.5f) / float(h) - 0.5f;
  float along = kDirection == 0 ? -v : kDirection == 1 ? u : kDirection == 2 ? v : -u;
  float across = (kDirection == 0 || kDirection == 2) ? u : v;
  // A triangle from along = -0.18, where it is 0.72 wide, narrowing to nothing at along = 0.18.
  bool inside = along < 0.18f && along > -0.18f && std::fabs(across) < (0.18f - along) * 1.0f;
  return inside ? Rgb(0x2E3440) : base;
}

Rgba CheckBoxOff(int x, int y, int w, int h) { return Face<0xFFFFFF, 0xE8ECF1, 0x6B7687>(x, y, w, h); }
Rgba CheckBoxOn(int x, int y, int w, int h) {
  Rgba base = CheckBoxOff(x, y, w, h);
  // A tick: down from the left to a third, then up to the top right.
  float fx = float(x) / float(w - 1), fy = float(y) / float(h - 1);
  // The tick's centre line: fy climbs from 0.55 at fx = 0.2 to 0.8 at fx = 0.4 (y grows downward,
  // so this is down), then falls to about 0.32 at fx = 0.84; pixels within 0.11 of it are ticked.
  float tick = fx < 0.4f ? 0.55f + (fx - 0.2f) * 1.25f : 0.8f - (fx - 0.4f) * 1.1f;
  bool on = fx > 0.18f && fx < 0.84f && std::fabs(fy - tick) < 0.11f;
  return on ? Rgb(0x2C5A8C) : base;
}
template <bool kMinus>
Rgba PlusMinus(int x, int y, int w, int h) {
  Rgba base = Face<0xFFFFFF, 0xE3E8EE, 0x6B7687>(x, y, w, h);
  int cx = w / 2, cy = h / 2;
  // A two-pixel bar on rows cy - 1 and cy; in the 10 x 10 picture these are rows 4 and 5, columns
  // 2 to 7, and the post takes columns 4 and 5, rows 2 to 7.
  bool bar = (y == cy || y == cy - 1) && x >= 2 && x <= w - 3;
  bool post = !kMinus && (x == cx || x == cx - 1) && y >= 2 && y <= h - 3;
  return bar || post ? Rgb(0x2E3440) : base;
}
Rgba FolderIcon(int x, int y, int w, int h) {
  bool tab = y >= 1 && y < 4 && x >= 1 && x < w / 2;
  bool body = y >= 3 && y < h - 1 && x >= 1 && x < w - 1;
  if (!(tab || body)) return Rgba{0, 0, 0, 0};
  // The outline is found by shifting each part's pixel into its own box: the tab's box starts at
  // (1, 1) and is 3 rows tall, the body's starts at (1, 3) and is h - 4 rows tall.
  if (Edge(x - 1, y - (tab ? 1 : 3), w - 2, tab ? 3 : h - 4)) return Rgb(0xA07A20);
  return Vertical(0xF5D77A, 0xE2B646, y, h);
}
Rgba SliderThumb(int x, int y, int w, int h) { return Face<0xFFFFFF, 0xC9D3E0, 0x3A6EA5>(x, y, w, h); }
Rgba RollHead(int x, int y, int w, int h) { return Face<0xE6EBF2, 0xCBD4E0, 0x8A94A3>(x, y, w, h); }
template <bool kMinus>
Rgba RollHeadCap(int x, int y, int w, int h) {
  // Painting as if one column wider makes column w - 1 an inner column, so it takes the gradient
  // instead of the frame.
  Rgba base = RollHead(x, y, w + 1, h);  // no right frame: the middle piece continues it
  // The sign is centred at a fixed x = 10 near the left end: with h = 20 the bar covers columns 6
  // to 13 on rows 9 and 10, the post columns 9 and 10 on rows 5 to 14.
  int cx = 10, cy = h / 2;
  bool bar = (y == cy || y == cy - 1) && x >= cx - 4 && x <= cx + 3;
  bool post = !kMinus && (x == cx || x == cx - 1) && y >= cy - 5 && y <= cy + 4;
  return bar || post ? Rgb(0x2E3440) : base;
}

// Paints a LineResizeH face cut in three: caps of cap pixels and a middle.
struct Painted {
  // In the order the skin lists them: one for a Single picture, three (start, middle, end) for a
  // LineResize, eight for a Border.
  std::vector<Rect> sprites;
};

// Paints, pads, and returns the whole picture as one sprite.
Painted PaintWhole(Atlas& atlas, Painter painter, int w, int h) {
  Rect r = atlas.Place(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) atlas.Set(r.x + x, r.y + y, painter(x, y, w, h));
  atlas.Pad(r);
  return {{r}};
}

// Three pieces of one picture of width 2 x cap + middle, cut along x (or y).
Painted PaintThree(Atlas& atlas, Painter painter, int cap, int middle, int thickness, bool vertical) {
  // Example: cap 4, middle 8, thickness 24, horizontal places a 16 x 24 picture and cuts it into
  // [x, 4 wide], [x + 5, 6 wide] and [x + 12, 4 wide]; middle must be at least 3 to leave the
  // middle piece a width.
  int length = 2 * cap + middle;
  int w = vertical ? thickness : length, h = vertical ? length : thickness;
  Rect r = atlas.Place(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) atlas.Set(r.x + x, r.y + y, painter(x, y, w, h));
  atlas.Pad(r);
  // The middle is sampled a pixel inside its cut so filtering stays within it.
  if (vertical) return {{{r.x, r.y, w, cap}, {r.x, r.y + cap + 1, w, middle - 2}, {r.x, r.y + cap + middle, w, cap}}};
  return {{{r.x, r.y, cap, h}, {r.x + cap + 1, r.y, middle - 2, h}, {r.x + cap + middle, r.y, cap, h}}};
}

// Eight pieces of a framed picture: corners of corner pixels, edges between.
Painted PaintBorder(Atlas& atlas, Painter painter, int corner) {
  // The middle between the corners is four pixels, so each edge piece is two pixels (m - 2);
  // corner 3 gives a 10 x 10 picture.
  int size = 2 * corner + 4;
  Rect r = atlas.Place(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) atlas.Set(r.x + x, r.y + y, painter(x, y, size, size));
  atlas.Pad(r);
  int c = corner, m = size - 2 * corner, x = r.x, y = r.y;
  // Clockwise from the top-left: top-left corner, top edge, top-right, right edge, bottom-right,
  // bottom edge, bottom-left, left edge.
  return {{{x, y, c, c},
           {x + c + 1, y, m - 2, c},
           {x + c + m, y, c, c},
           {x + c + m, y + c + 1, c, m - 2},
           {x + c + m, y + c + m, c, c},
           {x + c + 1, y + c + m, m - 2, c},
           {x, y + c + m, c, c},
           {x, y + c + 1, c, m - 2}}};
}

// [SECTION] Skin entries

struct Offsets {
  // Written unchanged as offset_x1..offset_y2 of an element; the Window's client area top offset
  // of 24 equals the title bar's painted thickness of 24.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Builds skin.xml as text: at most one Widget is open at a time, and elements and parameters land
// in whichever widget was opened last, so calls must come in widget order and Finish must come
// last.
class SkinWriter {
 public:
  std::string text = "<?xml version=\"1.0\" ?>\n<Skin>\n";
  void Value(int level, const char* name, const std::string& value) {
    // Self-closing elements, "<name val=\"...\" />", indented two spaces per level.
    text += std::string(size_t(level) * 2, ' ') + "<" + name + " val=\"" + value + "\" />\n";
  }
  void Open(int level, const char* name) { text += std::string(size_t(level) * 2, ' ') + "<" + name + ">\n"; }
  void Close(int level, const char* name) { text += std::string(size_t(level) * 2, ' ') + "</" + name + ">\n"; }
  void Widget(const char* id) {
    // Opening a widget closes the previous one, so widgets never nest.
    if (open_) Close(1, "Widget");
    Open(1, "Widget");
    Value(2, "ID", id);
    open_ = true;
  }
  // Channels written as 0..1 numbers with six decimals, for example 0x2C5A8C gives R 0.172549.
  void Colour(const char* id, uint32_t rgb) {
    Open(2, "parametr");
    Value(3, "ID", id);
    Value(3, "Type", "color");
    Value(3, "R", Number(float(rgb >> 16 & 255) / 255.f));
    Value(3, "G", Number(float(rgb >> 8 & 255) / 255.f));
    Value(3, "B", Number(float(rgb & 255) / 255.f));
    Close(2, "parametr");
  }
  void Float(const char* id, float value) {
    Open(2, "parametr");
    Value(3, "ID", id);
    Value(3, "Type", "float");
    Value(3, "float", Number(value));
    Close(2, "parametr");
  }
  // Sprites are written in the order of p.sprites, which is the order PaintThree and PaintBorder
  // cut them.
  void Element(const char* id, const char* type, const Painted& p, Offsets o = {}) {
    Open(2, "Element");
    Value(3, "ID", id);
    Value(3, "Type", type);
    Value(3, "offset_x1", std::to_string(o.x1));
    Value(3, "offset_y1", std::to_string(o.y1));
    Value(3, "offset_x2", std::to_string(o.x2));
    Value(3, "offset_y2", std::to_string(o.y2));
    for (const Rect& r : p.sprites) {
      Open(3, "Sprite");
      Value(4, "u1", std::to_string(r.x));
      Value(4, "v1", std::to_string(r.y));
      Value(4, "u2", std::to_string(r.x + r.w));
      Value(4, "v2", std::to_string(r.y + r.h));
      Close(3, "Sprite");
    }
    Close(2, "Element");
  }
  std::string Finish() {
    // Closes the last widget; without Finish the file would end with an open Widget and no
    // </Skin>.
    if (open_) Close(1, "Widget");
    return text + "</Skin>\n";
  }
  // "%f" gives six decimals, the form every number in the skin takes.
  static std::string Number(float v) {
    char s[32];
    std::snprintf(s, sizeof(s), "%f", double(v));
    return s;
  }

 private:
  bool open_ = false;
};

// Text colours shared by several widgets; kAccent matches the blue of the checkbox tick.
constexpr uint32_t kText = 0x1E2329, kTextDim = 0x8C939D, kAccent = 0x2C5A8C;

// Atlas placement follows call order, so adding or reordering a paint call moves every later
// sprite; the skin stays right because each Element gets its coordinates from the same Painted
// value. Shared pictures (face, frame, client, panel, white, selection) are placed once and named
// by several widgets.
void WriteEntries(Atlas& a, SkinWriter& s) {
  // Button faces: 16 x 24 pictures with 4-pixel caps that the skin stretches sideways
  // (LineResizeH); the five states differ only in gradient and frame colour.
  auto face = PaintThree(a, Face<0xF7F8FA, 0xDDE2E8, 0x8A94A3>, 4, 8, 24, false);
  auto faceCovered = PaintThree(a, Face<0xFFFFFF, 0xE4ECF6, 0x5B86B8>, 4, 8, 24, false);
  auto facePushed = PaintThree(a, Face<0xC9D4E2, 0xDCE3EC, 0x3A6EA5>, 4, 8, 24, false);
  auto faceActive = PaintThree(a, Face<0xF7F8FA, 0xDDE2E8, 0x2C5A8C>, 4, 8, 24, false);
  auto faceDisabled = PaintThree(a, Face<0xEEEFF1, 0xE6E8EB, 0xB8BEC6>, 4, 8, 24, false);
  // Two 10 x 10 line frames, dark for edit and list controls, light for panels and roll-outs.
  auto frame = PaintBorder(a, Line<0x6B7687>, 3);
  auto lightFrame = PaintBorder(a, Line<0xA3ACB8>, 3);
  // Flat 8 x 8 fills used as stretched backgrounds and selection bars.
  auto white = PaintWhole(a, Flat<0xFFFFFF>, 8, 8);
  auto client = PaintWhole(a, Flat<0xEEF0F3>, 8, 8);
  auto panel = PaintWhole(a, Flat<0xE3E7EC>, 8, 8);
  auto selection = PaintWhole(a, Flat<0xB9D1EE>, 8, 8);
  // The title bar has 6-pixel caps, so it is 20 x 24.
  auto title = PaintThree(a, Face<0xF1F4F8, 0xC8D3E1, 0x8A94A3>, 6, 8, 24, false);

  s.Widget("Window");
  s.Colour("caption_color", 0x1E2329);
  s.Float("Caption_offset_x", 10);
  s.Float("Caption_offset_y", 4);
  s.Element("ClientArea", "Single", client, {3, 24, 3, 3});
  s.Element("Border", "Border", frame);
  s.Element("TitleBar", "LineH", title);

  s.Widget("Panel");
  s.Element("Panel_Back", "Single", panel, {2, 2, 2, 2});
  s.Element("Panel_Border", "Border", lightFrame);

  s.Widget("Button");
  s.Colour("text_color", kText);
  s.Colour("text_disabled_color", kTextDim);
  s.Colour("text_pressed_color", 0x102A4A);
  s.Colour("text_active_color", kAccent);
  s.Colour("text_covered_color", kAccent);
  s.Float("Text_offset_x", 8);
  s.Element("Button", "LineResizeH", face);
  s.Element("ButtonDisabled", "LineResizeH", faceDisabled);
  s.Element("ButtonPushed", "LineResizeH", facePushed);
  s.Element("ButtonActive", "LineResizeH", faceActive);
  s.Element("ButtonCovered", "LineResizeH", faceCovered);

  s.Widget("CheckBox");
  s.Colour("text_color", kText);
  s.Element("CheckBox_check", "Single", PaintWhole(a, CheckBoxOn, 14, 14));
  s.Element("CheckBox_uncheck", "Single", PaintWhole(a, CheckBoxOff, 14, 14));

  s.Widget("Static");
  s.Colour("text_color", kText);
  s.Colour("frame_text_color", 0x6B7687);
  s.Float("Text_offset_x", 2);

  s.Widget("Slider");
  s.Float("Back_offset_y", 7);
  // The slider's track and filled part are 14 x 6 strips with 3-pixel caps.
  s.Element("SliderBottom", "LineResizeH", PaintThree(a, Face<0xC4CAD3, 0xD8DDE4, 0x8A94A3>, 3, 8, 6, false));
  s.Element("SliderOver", "LineResizeH", PaintThree(a, Face<0x5B8CC4, 0x3A6EA5, 0x2C5A8C>, 3, 8, 6, false));
  s.Element("SliderThumb", "Single", PaintWhole(a, SliderThumb, 12, 18));

  s.Widget("ScrollBar");
  // One track picture serves both the horizontal and the vertical scroll bar's background.
  auto track = PaintWhole(a, Flat<0xE1E5EA>, 8, 8);
  s.Element("ScrollH_Back", "Single", track);
  s.Element("ScrollH_Thumb", "LineResizeH", PaintThree(a, Face<0xD5DBE3, 0xBCC5D1, 0x8A94A3>, 4, 8, 16, false));
  s.Element("ScrollH_ThumbSel", "LineResizeH", PaintThree(a, Face<0xB9CBE6, 0x9DB6DA, 0x3A6EA5>, 4, 8, 16, false));
  s.Element("ScrollH_LeftA", "Single", PaintWhole(a, Arrow<3, 0>, 16, 16));
  s.Element("ScrollH_RightA", "Single", PaintWhole(a, Arrow<1, 0>, 16, 16));
  s.Element("ScrollV_Back", "Single", track);
  s.Element("ScrollV_Thumb", "LineResizeV", PaintThree(a, Face<0xD5DBE3, 0xBCC5D1, 0x8A94A3>, 4, 8, 16, true));
  s.Element("ScrollV_ThumbSel", "LineResizeV", PaintThree(a, Face<0xB9CBE6, 0x9DB6DA, 0x3A6EA5>, 4, 8, 16, true));
  s.Element("ScrollV_UpA", "Single", PaintWhole(a, Arrow<0, 0>, 16, 16));
  s.Element("ScrollV_DownA", "Single", PaintWhole(a, Arrow<2, 0>, 16, 16));

  s.Widget("TabSheetCntrl");
  s.Colour("normal_color", 0x4A525C);
  s.Colour("sel_color", kText);
  s.Float("Offset_x", 2);
  s.Float("Offset_y", 2);
  s.Element("TabSheet_Back", "Single", client, {2, 19, 2, 2});
  s.Element("TabSheet_Border", "Border", lightFrame, {0, 17, 0, 0});
  s.Element("TabSheet_Head", "LineResizeH", PaintThree(a, Face<0xE0E5EC, 0xCDD4DE, 0x8A94A3>, 4, 8, 16, false));
  s.Element("TabSheet_HeadSel", "LineResizeH", PaintThree(a, Face<0xFFFFFF, 0xEEF0F3, 0x6B7687>, 4, 8, 16, false));
  s.Element("TabSheet_Arrows", "Single", panel);
  s.Element("TabSheet_ArrowsLft", "Single", PaintWhole(a, Arrow<3, 0>, 16, 16));
  s.Element("TabSheet_ArrowsRgt", "Single", PaintWhole(a, Arrow<1, 0>, 16, 16));

  s.Widget("EditBox");
  s.Colour("normal_color", kText);
  s.Colour("active_color", 0x000000);
  s.Float("Text_offset_x", 5);
  s.Element("EditBox_Back", "Single", white);
  s.Element("EditBox_SelText", "Single", selection);
  s.Element("EditBox_Border", "Border", frame);

  s.Widget("RollOut");
  s.Element("RollOut_Back", "Single", panel);
  s.Element("RollOut_Border", "Border", lightFrame);
  // Paints a plain three-piece head, then a separate 22 x 20 picture with the plus or minus, and
  // swaps it in as the head's first piece; the middle and end pieces stay those of the plain head.
  auto head = [&](Painter cap) {
    Painted p = PaintThree(a, RollHead, 4, 8, 20, false);
    Painted left = PaintWhole(a, cap, 22, 20);
    p.sprites[0] = left.sprites[0];
    return p;
  };
  s.Element("RollOut_HeadPlus", "LineResizeH", head(RollHeadCap<false>));
  s.Element("RollOut_HeadMinus", "LineResizeH", head(RollHeadCap<true>));

  s.Widget("RollOutCl");
  s.Element("RollOutCl_Back", "Single", client, {2, 2, 2, 2});
  s.Element("RollOutCl_Border", "Border", lightFrame);

  s.Widget("ListBox");
  s.Float("font_size", 18);
  s.Element("ListBox_Back", "Single", white, {2, 2, 2, 2});
  s.Element("ListBox_Border", "Border", frame);
  s.Element("ListBox_SelItem", "Single", selection);

  s.Widget("ComboBox");
  s.Element("ComboBox_Back", "Single", white);
  s.Element("ComboBox_Border", "Border", frame);
  s.Element("ComboBox_Arrow", "Single", PaintWhole(a, Arrow<2, 0>, 20, 20));
  s.Element("ComboBox_ArrowSel", "Single", PaintWhole(a, Arrow<2, 1>, 20, 20));
  s.Element("ComboBox_ListBack", "Single", white);
  s.Element("ComboBox_ListBorder", "Border", frame);
  s.Element("ComboBox_ListSel", "Single", selection);

  s.Widget("TreeList");
  s.Element("TreeList_Back", "Single", white, {2, 2, 2, 2});
  s.Element("TreeList_Border", "Border", frame);
  s.Element("TreeList_SelItem", "Single", selection);
  s.Element("TreeList_Folder", "Single", PaintWhole(a, FolderIcon, 14, 14));
  s.Element("TreeList_Plus", "Single", PaintWhole(a, PlusMinus<false>, 10, 10));
  s.Element("TreeList_Minus", "Single", PaintWhole(a, PlusMinus<true>, 10, 10));
}

bool WriteTga(const std::string& path, const Image& image) {
  // Floats are clamped to 0..1 and rounded to bytes, for example 0.5 becomes lround(127.5) = 128;
  // pixels keep their row order, top row first.
  std::vector<uint8_t> bytes(size_t(image.width) * size_t(image.height) * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgba& p = image.pixels[i];
    const float c[4] = {p.r, p.g, p.b, p.a};
    for (int k = 0; k < 4; ++k) bytes[i * 4 + size_t(k)] = uint8_t(std::lround(std::clamp(c[k], 0.f, 1.f) * 255.f));
  }
  // Uncompressed, the form every TGA reader takes.
  stbi_write_tga_with_rle = 0;
  if (stbi_write_tga(path.c_str(), image.width, image.height, 4, bytes.data()) == 0) {
    std::fprintf(stderr, "ketra3d-content-gui: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool WriteText(const std::string& path, const std::string& text) {
  // Binary mode writes each "\n" as one byte on every platform.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "ketra3d-content-gui: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The file is closed whatever the write did; a short write or a failing close both give false.
  return std::fclose(f) == 0 && ok;
}

// [SECTION] Font: characters 32..255 (Latin-1) in 16 x 16 cells, 32 a row,
// in the top rows of the skin's own picture (one texture for all the GUI).
constexpr int kCell = 16, kNumChars = 224, kColumns = 512 / kCell, kPixelSize = 13;
// 224 characters at 32 a row need (224 + 31) / 32 = 7 rows, 112 pixels, which is why WriteGuiSkin
// starts the sprites at 7 x 16 + 2 = 114.
constexpr int kFontRows = (kNumChars + kColumns - 1) / kColumns;

// Writes into the rows above the sprites, so it can run before or after WriteEntries; it returns
// false if FreeType, the font file or font_width.txt fails.
bool WriteFont(Image& atlas, const std::string& folder, const std::string& fontFile) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face;
  if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "ketra3d-content-gui: cannot read the font %s\n", fontFile.c_str());
    FT_Done_FreeType(library);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, kPixelSize);
  int ascender = int(face->size->metrics.ascender >> 6);
  // The baseline sits the ascender plus half the spare space below the cell's top, but at most at
  // 13, three rows from the bottom; an ascender of 12 gives 12 + 1 = 13.
  int baselineInCell = std::min(ascender + (kCell - kPixelSize) / 2, kCell - 3);
  for (int y = 0; y < kFontRows * kCell; ++y)
    for (int x = 0; x < atlas.width; ++x) atlas.At(x, y) = Rgba{1, 1, 1, 0};
  int widths[kNumChars] = {};
  for (int g = 0; g < kNumChars; ++g) {
    int code = g + 32;
    // A third of a cell (5 pixels), kept for characters the font cannot load.
    widths[g] = kCell / 3;
    if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    // The advance is 26.6 fixed point; adding 32 before the shift rounds to the nearest pixel, for
    // example 450 becomes 482 >> 6 = 7.
    int advance = int((slot->advance.x + 32) >> 6);
    int cellX = (g % kColumns) * kCell, cellY = (g / kColumns) * kCell;
    // Glyphs reaching left of their origin are moved in, so nothing is cut.
    int left = std::max(slot->bitmap_left, 0);
    for (unsigned row = 0; row < slot->bitmap.rows; ++row)
      for (unsigned column = 0; column < slot->bitmap.width; ++column) {
        // Rows are placed from the baseline upward by the glyph's bitmap_top; pixels falling
        // outside the 16 x 16 cell are dropped.
        int x = left + int(column), y = baselineInCell - slot->bitmap_top + int(row);
        if (x < 0 || y < 0 || x >= kCell || y >= kCell) continue;
        float coverage = float(slot->bitmap.buffer[row * unsigned(slot->bitmap.pitch) + column]) / 255.f;
        atlas.At(cellX + x, cellY + y).a = coverage;
      }
    // The wider of the advance and the inked extent, kept within 1..16 so the table never holds a
    // width below 0 after the minus one.
    widths[g] = std::clamp(std::max(advance, left + int(slot->bitmap.width)), 1, kCell);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  // The table has 256 entries "n=width-1"; with more than 128 glyphs entry n
  // describes character n (n >= 32), and entries below 32 the characters
  // 224..255 that follow glyph 191.
  std::string table;
  for (int n = 0; n < 256; ++n) {
    // Entry n >= 32 reads slot n - 32; entries 0..31 read slots 192..223, the characters 224..255.
    // For example 'A' (65) reads slot 33, entry 0 reads slot 192 (character 224).
    int slotIndex = n >= 32 ? n - 32 : kNumChars - 32 + n;
    table += std::to_string(n) + "=" + std::to_string(widths[slotIndex] - 1) + "\n";
  }
  return WriteText(folder + "/font_width.txt", table);
}

// [SECTION] Picker pictures

bool WritePickerPictures(const std::string& folder) {
  Image palette(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Hue left to right, saturation 1 at the top to 0 at the bottom, lightness 0.5.
      float h = float(x) / 256.f, s = 1 - float(y) / 256.f;
      // The hue's red, green and blue ramps: at h = 0 these give r = 1, g = 0, b = 0, pure red.
      float r = std::clamp(std::fabs(h * 6 - 3) - 1, 0.f, 1.f);
      float g = std::clamp(2 - std::fabs(h * 6 - 2), 0.f, 1.f);
      float b = std::clamp(2 - std::fabs(h * 6 - 4), 0.f, 1.f);
      // Saturation pulls each channel toward 0.5 grey; at the bottom row s is 1 / 256, so the row
      // is nearly grey.
      palette.At(x, y) = Rgba{(r - 0.5f) * s + 0.5f, (g - 0.5f) * s + 0.5f, (b - 0.5f) * s + 0.5f, 1};
    }
  std::vector<uint8_t> rgb(256 * 256 * 3);
  for (size_t i = 0; i < palette.pixels.size(); ++i) {
    rgb[i * 3] = uint8_t(std::lround(palette.pixels[i].r * 255));
    rgb[i * 3 + 1] = uint8_t(std::lround(palette.pixels[i].g * 255));
    rgb[i * 3 + 2] = uint8_t(std::lround(palette.pixels[i].b * 255));
  }
  // Quality 95; the file name's spelling is kept as written.
  bool ok = stbi_write_jpg((folder + "/Pallete.jpg").c_str(), 256, 256, 3, rgb.data(), 95) != 0;
  Image pointer(16, 16), arrow(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Distance from the picture's centre (7.5, 7.5): a black ring between 5 and 7, a white ring
      // from 3.5 to 5 inside it, transparent elsewhere.
      float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f);
      pointer.At(x, y) = d > 5 && d < 7 ? Rgba{0, 0, 0, 1} : d > 3.5f && d <= 5 ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0};
      // A triangle pointing left, its tip at the picture's left edge.
      bool inside = float(std::abs(y - 8)) <= float(x) * 0.6f && x < 12;
      arrow.At(x, y) = inside ? Rgba{0.15f, 0.17f, 0.2f, 1} : Rgba{0, 0, 0, 0};
    }
  // If the JPEG fails, the short-circuit skips writing the two TGAs.
  return ok && WriteTga(folder + "/Pointer.tga", pointer) && WriteTga(folder + "/ColorArrow.tga", arrow);
}

}  // namespace

bool WriteGuiSkin(const std::string& dataFolder, const std::string& fontFile) {
  const std::string folder = dataFolder + "/GUI";
  // Sprites start two pixels below the font's 112 rows, leaving a gap between the last glyph row
  // and the first sprite.
  Atlas atlas(kFontRows * kCell + 2);
  SkinWriter skin;
  skin.Open(1, "Font");
  // Size equals the cell, so each glyph texel lands on one screen pixel.
  skin.Value(2, "Size", "16");  // one cell: glyphs drawn texel for texel
  skin.Value(2, "NumChars", std::to_string(kNumChars));
  skin.Value(2, "TextureWd", "512");
  skin.Value(2, "TextureHgt", "512");
  skin.Value(2, "CharWd", std::to_string(kCell));
  skin.Value(2, "CharHgt", std::to_string(kCell));
  skin.Value(2, "Density", "1.000000");
  // Glyph width = (height / width of the screen) x Aspect x size x width / CharWd:
  // 4 / 3 keeps square cells square on a 4 : 3 screen.
  skin.Value(2, "Aspect", "1.333333");
  skin.Value(2, "Texture", "skin.tga");
  skin.Value(2, "FontWidth", "font_width.txt");
  skin.Close(1, "Font");
  // The skin's sprites come from the very picture that holds the font, so one texture serves the
  // whole GUI.
  skin.Value(1, "SkinTexture", "skin.tga");
  skin.Value(1, "SkinMetrics", "Virtual");
  WriteEntries(atlas, skin);
  bool ok = WriteFont(atlas.image, folder, fontFile);
  ok = WriteText(folder + "/skin.xml", skin.Finish()) && ok;
  ok = WriteTga(folder + "/skin.tga", atlas.image) && ok;
  ok = WritePickerPictures(folder) && ok;
  return ok;
}
