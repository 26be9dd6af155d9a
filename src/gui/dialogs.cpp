// The colour picker and text entry windows: their children, drawing and
// mouse handling; HSL conversions; the file chooser's relative result.
//
// [SECTION] Children  [SECTION] ColorPicker  [SECTION] EditBoxWindow
// [SECTION] ChooseFile
#include "gui/dialogs.h"

#include <unistd.h>  // getcwd, chdir

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/gui_renderer.h"
#include "platform/file_chooser.h"
#include "platform/message_box.h"

// [SECTION] Children

namespace {
// Creates a widget of type Kind and hands it to parent with AddChild before anything else is set
// on it. SetSize comes after ApplySkin so that a size set by a skin (as the ApplySkin methods here
// do) gives way to the size asked for. The returned pointer is the caller's only handle for later
// changes.
template <typename Kind>
Kind* Child(Widget* parent, GuiRenderer& renderer, const char* name, float x, float y, float w, float h,
            const char* text) {
  Kind* widget = new Kind;
  parent->AddChild(widget);
  widget->SetName(name);
  widget->ApplySkin(renderer);
  widget->SetPosition(x, y);
  widget->SetSize(w, h);
  widget->SetText(text);
  return widget;
}

// An image-mode static with empty text. A null image leaves it without a picture, as for the
// swatch, which SetColor fills instead.
Widget* ImageStatic(Widget* parent, GuiRenderer& renderer, const char* name, float x, float y, float w, float h,
                    const char* image) {
  Widget* s = Child<StaticWidget>(parent, renderer, name, x, y, w, h, "");
  s->SetImageMode(true);
  if (image != nullptr) s->SetImage(renderer.LoadImage(image));
  return s;
}

// The title bar is the window's top inset, or the text size plus 4 when there is no inset (a size
// of 14 gives 18). The title is centred across the whole width of that bar.
void DrawTitle(GuiRenderer& renderer, const Widget& window, const char* title, const GuiRect& clip) {
  float x, y;
  window.GetAbsolutePosition(x, y);
  float size = renderer.TextSize();
  float bar = window.InsetTop() > 0 ? window.InsetTop() : size + 4;
  renderer.DrawTextCentred(title, clip, x, y, window.GetWidth(), bar, size, kDialogTitleColour, window.Depth());
}
}  // namespace

// [SECTION] ColorPicker

void ColorPickerWindow::ApplySkin(GuiRenderer& renderer) {
  WindowWidget::ApplySkin(renderer);
  SetSize(460, 333);
  SetText("Select color");
  if (palette_ != nullptr) return;  // the children are made once
  palette_ = ImageStatic(this, renderer, "IDD_CPKR_PALLETE", 10, 10, 256, 256, "Data/GUI/Pallete.jpg");
  // The pointer is a child of the palette, so its positions are relative to the palette's corner;
  // DrawSelf relies on this with H * 256 - 8.
  pointer_ = ImageStatic(palette_, renderer, "IDD_CPKR_POINTER", 20, 20, 16, 16, "Data/GUI/Pointer.tga");
  swatch_ = ImageStatic(this, renderer, "IDD_CPKR_COLOR", 360, 10, 70, 70, nullptr);
  colourArrow_ = ImageStatic(this, renderer, "IDD_CPKR_COLORARROW", 20, 20, 16, 16, "Data/GUI/ColorArrow.tga");
  alphaArrow_ = ImageStatic(this, renderer, "IDD_CPKR_ALPHAARROW", 20, 20, 16, 16, "Data/GUI/ColorArrow.tga");
  static constexpr const char* kLabels[4] = {"R", "G", "B", "A"};
  static constexpr const char* kBoxes[4] = {"IDD_CPKR_R", "IDD_CPKR_G", "IDD_CPKR_B", "IDD_CPKR_A"};
  // Labels go at y 90, 120, 150, 180 and each box sits 3 px higher so their texts line up; for i =
  // 2 the label is at 150 and the box at 147.
  for (int i = 0; i < 4; ++i) {
    Child<StaticWidget>(this, renderer, "", 360, 90 + 30.f * float(i), 26, 26, kLabels[i]);
    boxes_[i] = Child<EditBoxWidget>(this, renderer, kBoxes[i], 380, 87 + 30.f * float(i), 50, 26, "0");
  }
  Child<ButtonWidget>(this, renderer, "IDD_CPKR_OK", 360, 210, 70, 26, "Ok")->SetCentered(true);
  Child<ButtonWidget>(this, renderer, "IDD_CPKR_CANCEL", 360, 240, 70, 26, "Cancel")->SetCentered(true);
}

void ColorPickerWindow::SetListener(GuiListener* listener) {
  Widget::SetListener(listener);
  for (Widget* child : Children()) child->SetListener(listener);
}

// H (0..1) is split into six sectors that give a fully saturated colour. Each channel is then
// pulled toward 0.5 by S and blended toward black or white by L. For H = 0.25 the second sector
// gives (0.5, 1, 0), and with S = 1 and L = 0.5 that is the result unchanged.
void ColorPickerWindow::HslToRgb() {
  float r, g, b;
  if (H <= 1.f / 6) {
    r = 1, g = 6 * H, b = 0;
  } else if (H <= 2.f / 6) {
    r = 1 - 6 * (H - 1.f / 6), g = 1, b = 0;
  } else if (H <= 3.f / 6) {
    r = 0, g = 1, b = 6 * (H - 2.f / 6);
  } else if (H <= 4.f / 6) {
    r = 0, g = 1 - 6 * (H - 3.f / 6), b = 1;
  } else if (H <= 5.f / 6) {
    r = 6 * (H - 4.f / 6), g = 0, b = 1;
  } else {
    r = 1, g = 0, b = 1 - 6 * (H - 5.f / 6);
  }
  // S = 0 turns every channel into 0.5 grey. L below 0.5 scales toward black (L = 0 is black), L
  // above 0.5 moves toward 1 (L = 1 is white), and L = 0.5 leaves the value as it is.
  float* c[3] = {&r, &g, &b};
  for (float* v : c) {
    *v = (*v - 0.5f) * S + 0.5f;
    *v = L < 0.5f ? *v * 2 * L : *v + (2 * L - 1) * (1 - *v);
  }
  R = r, G = g, B = b;
}

// Ends by rebuilding R, G and B from the new H, S and L, so the RGB values are replaced by their
// HSL round trip. A grey gives S = 0 and H = 0.5.
void ColorPickerWindow::RgbToHsl() {
  float mx = std::max({R, G, B}), mn = std::min({R, G, B});
  L = (mx + mn) / 2;
  if (mx == mn) {
    S = 0, H = 0.5f;
  } else {
    float d = mx - mn;
    S = d / (L < 0.5f ? 2 * L : 2 - 2 * L);
    // Example: R = 1, G = 0, B = 0.5 gives L = 0.5 and S = 1. H is 60 * -0.5 / 360 = -0.083, plus
    // 1 because G < B, which is 0.917. That added 1 keeps hue in 0..1.
    if (mx == R) {
      H = 60 * (G - B) / d / 360 + (G < B ? 1.f : 0.f);
    } else if (mx == G) {
      H = 60 * (B - R) / d / 360 + 1.f / 3;
    } else {
      H = 60 * (R - G) / d / 360 + 2.f / 3;
    }
    if (H > 1) H -= 1;
  }
  HslToRgb();
}

// The frame's inner top-left corner. The lightness and alpha bars are measured from here in mouse
// handling and drawing.
void ColorPickerWindow::ClientOrigin(float& x, float& y) const {
  GetAbsolutePosition(x, y);
  x += insetLeft_, y += insetTop_;
}

void ColorPickerWindow::UpdateSwatch() {
  if (swatch_ != nullptr) swatch_->SetColor(R, G, B, 1);
}

// Across the palette gives H and down gives S, with the top at S = 1. On a 256 px palette, x = 64
// gives H = 0.25 and y = 192 gives S = 0.25. Only drags clamp, so a drag past the edge stays on
// the palette's rim.
void ColorPickerWindow::PickPalette(float x, float y, bool clampInto) {
  GuiRect p = palette_->AbsoluteRect();
  float w = p.x2 - p.x1, h = p.y2 - p.y1;
  float px = x - p.x1, py = y - p.y1;
  if (clampInto) px = std::clamp(px, 0.f, w), py = std::clamp(py, 0.f, h);
  H = px / w;
  S = 1 - py / h;
  HslToRgb();
  UpdateSwatch();
}

void ColorPickerWindow::OnLeftDown(float x, float y) {
  float cx, cy;
  ClientOrigin(cx, cy);
  float rx = x - cx, ry = y - cy;
  bool inBars = ry > 10 && ry < 266;
  if (palette_ != nullptr && palette_->AbsoluteRect().Contains(x, y)) {
    PickPalette(x, y, false);
    // dragMode makes OnMouseMove keep changing this value until OnLeftUp sets it back to 0.
    dragMode = 1;
  } else if (inBars && rx > 280 && rx < 312) {
    L = 1 - (ry - 10) / 256;
    HslToRgb();
    UpdateSwatch();
    dragMode = 2;
  } else if (inBars && rx > 320 && rx < 352) {
    A = 1 - (ry - 10) / 256;
    dragMode = 3;
  } else {
    WindowWidget::OnLeftDown(x, y);
    return;
  }
  // Presses the picker handles itself go to Widget::OnLeftDown, past WindowWidget's handling,
  // which only receives the other presses.
  Widget::OnLeftDown(x, y);
}

// A bar drag uses only y and clamps it, so moving sideways off the bar keeps adjusting the value.
void ColorPickerWindow::OnMouseMove(float x, float y) {
  float cx, cy;
  ClientOrigin(cx, cy);
  switch (dragMode) {
    case 1:
      PickPalette(x, y, true);
      break;
    case 2:
      L = std::clamp(1 - (y - cy - 10) / 256, 0.f, 1.f);
      HslToRgb();
      UpdateSwatch();
      break;
    case 3:
      A = std::clamp(1 - (y - cy - 10) / 256, 0.f, 1.f);
      break;
    default:
      WindowWidget::OnMouseMove(x, y);
  }
}

void ColorPickerWindow::OnLeftUp(float x, float y) {
  dragMode = 0;
  WindowWidget::OnLeftUp(x, y);
}

// The edit boxes are rewritten from the channels on each draw, truncated to 0..255 (0.5 shows
// 127).
void ColorPickerWindow::DrawSelf(GuiRenderer& renderer) {
  const float channels[4] = {R, G, B, A};
  for (int i = 0; i < 4; ++i) {
    if (boxes_[i] == nullptr) continue;
    char text[16];
    std::snprintf(text, sizeof(text), "%i", int(channels[i] * 255));
    boxes_[i]->SetText(text);
  }
  DrawFrame(renderer);
  GuiRect clip = GetClipRect(false);
  DrawTitle(renderer, *this, "Select Color", clip);
  float cx, cy;
  ClientOrigin(cx, cy);
  // Packs opaque 0xAARRGGBB, clamping first; (1, 0.5, 0) becomes 0xFFFF7F00.
  auto pack = [](float r, float g, float b) {
    auto c = [](float v) { return uint32_t(std::clamp(v, 0.f, 1.f) * 255.f); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
  };
  uint32_t white = 0xFFFFFFFF, black = 0xFF000000, colour = pack(R, G, B);
  // The lightness bar is two 128 px halves: white fading into the current colour, then the colour
  // fading into black, so the colour sits at the middle.
  const uint32_t top[4] = {white, white, colour, colour};
  const uint32_t bottom[4] = {colour, colour, black, black};
  const uint32_t alpha[4] = {white, white, black, black};
  renderer.DrawImageRect(-1, clip, cx + 280, cy + 10, 16, 128, 0, 0, 1, 1, top, depth_);
  renderer.DrawImageRect(-1, clip, cx + 280, cy + 138, 16, 128, 0, 0, 1, 1, bottom, depth_);
  renderer.DrawImageRect(-1, clip, cx + 320, cy + 10, 16, 256, 0, 0, 1, 1, alpha, depth_);
  // Arrows sit just right of their bars: L = 0.75 gives y = 0.25 * 256 + 2 = 66. The pointer is
  // offset by 8 to centre its 16 px image on the point.
  if (colourArrow_ != nullptr) colourArrow_->SetPosition(296, (1 - L) * 256 + 2);
  if (alphaArrow_ != nullptr) alphaArrow_->SetPosition(336, (1 - A) * 256 + 2);
  if (pointer_ != nullptr) pointer_->SetPosition(H * 256 - 8, (1 - S) * 256 - 8);
  UpdateSwatch();
}

// [SECTION] EditBoxWindow

void EditBoxWindow::ApplySkin(GuiRenderer& renderer) {
  WindowWidget::ApplySkin(renderer);
  SetSize(320, 123);
  // The child count tells whether the children already exist, so a second ApplySkin adds none.
  if (GetChildCount() > 0) return;
  Child<StaticWidget>(this, renderer, "", 20, 20, 70, 26, "Text");
  Child<EditBoxWidget>(this, renderer, "IDD_EBW_EDITBOX", 90, 20, 200, 26, "0");
  Child<ButtonWidget>(this, renderer, "IDD_EBW_OK", 90, 55, 70, 26, "Ok")->SetCentered(true);
  Child<ButtonWidget>(this, renderer, "IDD_EBW_CANCEL", 170, 55, 70, 26, "Cancel")->SetCentered(true);
}

void EditBoxWindow::SetListener(GuiListener* listener) {
  Widget::SetListener(listener);
  for (Widget* child : Children()) child->SetListener(listener);
}

void EditBoxWindow::DrawSelf(GuiRenderer& renderer) {
  DrawFrame(renderer);
  // Unlike the picker's fixed title, this title is the window's own text.
  DrawTitle(renderer, *this, text_, GetClipRect(false));
}

// [SECTION] ChooseFile

bool RelativeToWorkingFolder(const std::string& workingFolder, const std::string& chosen, std::string& name,
                             std::string& folder) {
  // Trailing separators are dropped, but "/" is kept so the root can still be matched.
  std::string base = workingFolder;
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  // The path must continue the working folder at a separator: "/w2/a" is not inside "/w".
  if (chosen.size() <= base.size() + 1 || chosen.compare(0, base.size(), base) != 0) return false;
  // For base "/", chosen[1] is already the first character of the name, so the separator test is
  // skipped there.
  char separator = chosen[base.size()];
  if (base != "/" && separator != '/' && separator != '\\') return false;
  // Base "/w" and "/w/a/b.txt" give "a/b.txt"; base "/" and "/x.txt" give "x.txt".
  std::string relative = chosen.substr(base == "/" ? 1 : base.size() + 1);
  if (relative.find("../") == 0 || relative.find("/../") != std::string::npos) return false;
  size_t cut = relative.find_last_of("/\\");
  // folder keeps its trailing separator ("a/"). A path ending in a separator leaves name empty and
  // is refused.
  folder = cut == std::string::npos || cut == 0 ? "" : relative.substr(0, cut + 1);
  name = cut == std::string::npos ? relative : relative.substr(cut + 1);
  return !name.empty();
}

namespace {
using PlatformChooser = bool (*)(const char* title, const char* startFolder, const char* filter,
                                 const char* defaultExtension, std::string& chosenPath);

bool ChooseRelative(PlatformChooser chooser, std::string& outName, std::string& outFolder, const char* startSubfolder,
                    const char* filter, const char* title, const char* defaultExtension) {
  // If getcwd fails, returns false before any dialog opens.
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd)) == nullptr) return false;
  std::string start = std::string(cwd) + "/" + (startSubfolder != nullptr ? startSubfolder : "");
  std::replace(start.begin(), start.end(), '\\', '/');
  std::string chosen;
  bool picked = chooser(title != nullptr ? title : "Open File", start.c_str(), filter != nullptr ? filter : "",
                        defaultExtension != nullptr ? defaultExtension : "", chosen);
  if (chdir(cwd) != 0) return false;  // the dialog may have moved it
  if (!picked) return false;
  std::string name, folder;
  if (!RelativeToWorkingFolder(cwd, chosen, name, folder)) {
    // Scenes store file names relative to the working folder, so a file
    // elsewhere could never be found again.
    ShowMessageBox("The file must lie inside the working folder.", title != nullptr ? title : "Open File",
                   MessageBoxKind::kWarning);
    return false;
  }
  outName = name;
  outFolder = folder;
  return true;
}

// Drops the default extension so that the open dialog fits PlatformChooser.
bool OpenChooser(const char* title, const char* startFolder, const char* filter, const char*, std::string& chosen) {
  return OpenFileDialog(title, startFolder, filter, chosen);
}
}  // namespace

bool ChooseFile(std::string& outName, std::string& outFolder, const char* startSubfolder, const char* filter,
                const char* title) {
  return ChooseRelative(&OpenChooser, outName, outFolder, startSubfolder, filter, title, "");
}

bool ChooseFileToSave(std::string& outName, std::string& outFolder, const char* startSubfolder, const char* filter,
                      const char* title, const char* defaultExtension) {
  // SaveFileDialog already has PlatformChooser's signature and is passed as it is.
  return ChooseRelative(&SaveFileDialog, outName, outFolder, startSubfolder, filter, title, defaultExtension);
}
