// The widget gallery's layout and its small reactions: a window with a
// labelled example of every widget kind, a swatch that opens the colour
// picker, and a button that asks for a name in the text entry window.
#include "gui/gallery.h"

#include <cstdio>

#include "gui/gui_manager.h"

namespace {
// Adds the grey-blue caption of one example: a 220 x 18 static in the gallery window at x, y, so
// each example widget goes 18 units lower, at y + 18.
void Label(GuiManager& gui, const char* name, float x, float y, const char* kind) {
  gui.CreateStatic("IDW_Gallery", name, x, y, 220, 18);
  gui.SetText(name, kind);
  gui.SetColor(name, 0.35f, 0.4f, 0.5f, 1);
}
}  // namespace

// A function-local static, made on the first call and kept until the program ends; BuildGallery,
// GalleryFrame and the main program all share this one colour, and the colour picker writes into
// its fields through the pointers it is given.
GalleryColour& GallerySwatchColour() {
  static GalleryColour colour;
  return colour;
}

// Lays out three columns starting at x 16, 350 and 670; within a column y moves down by each row's
// caption, widget height and a gap. A container such as "IDG_Panel", "IDG_Tabs" or "IDG_Rollouts"
// must be created before the widgets that name it as their parent. The names given here are the
// ones GalleryFrame tests for events.
void BuildGallery(GuiManager& gui) {
  gui.CreateWindow("IDW_Gallery", 12, 12, 1000, 744);
  gui.SetText("IDW_Gallery", "Ketra 3D widget gallery");
  gui.Show("IDW_Gallery", true);

  // Column one: buttons, boxes, texts and values.
  float x = 16, y = 10;
  Label(gui, "IDG_L_Button", x, y, "Button");
  gui.CreateButton("IDW_Gallery", "IDG_Button", x, y + 18, 100, 26);
  gui.SetText("IDG_Button", "Push me");
  gui.SetCentered("IDG_Button", true);
  gui.CreateButton("IDW_Gallery", "IDG_Toggle", x + 106, y + 18, 100, 26);
  gui.SetText("IDG_Toggle", "Toggle");
  gui.SetStyle("IDG_Toggle", 2);
  gui.SetCentered("IDG_Toggle", true);
  gui.CreateButton("IDW_Gallery", "IDG_Disabled", x + 212, y + 18, 100, 26);
  gui.SetText("IDG_Disabled", "Disabled");
  gui.SetCentered("IDG_Disabled", true);
  gui.SetEnabled("IDG_Disabled", false);
  y += 56;
  Label(gui, "IDG_L_Check", x, y, "CheckBox");
  gui.CreateCheckBox("IDW_Gallery", "IDG_Check", x, y + 18, 160, 22);
  gui.SetText("IDG_Check", "Show the grid");
  gui.SetState("IDG_Check", 1);
  gui.CreateCheckBox("IDW_Gallery", "IDG_Check2", x + 170, y + 18, 160, 22);
  gui.SetText("IDG_Check2", "Snap to keys");
  y += 50;
  Label(gui, "IDG_L_Static", x, y, "Static");
  gui.CreateStatic("IDW_Gallery", "IDG_Static", x, y + 18, 250, 24);
  gui.SetText("IDG_Static", "A framed caption, centred");
  gui.SetFramed("IDG_Static", true);
  gui.SetCentered("IDG_Static", true);
  gui.CreateStatic("IDW_Gallery", "IDG_Justified", x, y + 46, 250, 24);
  gui.SetText("IDG_Justified", "Justified words reach the edge");
  gui.SetJustified("IDG_Justified", true);
  // The swatch only shows a colour: its colour is set from the shared GalleryColour at the end of
  // BuildGallery and again on every frame.
  gui.CreateStatic("IDW_Gallery", "IDG_Swatch", x + 260, y + 18, 52, 52);
  gui.SetImageMode("IDG_Swatch", true);
  gui.SetFramed("IDG_Swatch", true);
  y += 80;
  Label(gui, "IDG_L_Slider", x, y, "Slider");
  gui.CreateSlider("IDW_Gallery", "IDG_Slider", x, y + 18, 300, 20);
  gui.SetValue("IDG_Slider", 40);
  y += 48;
  Label(gui, "IDG_L_Scroll", x, y, "ScrollBar");
  gui.CreateScrollBar("IDW_Gallery", "IDG_HScroll", x, y + 18, 300, 16);
  gui.SetRange("IDG_HScroll", 50);
  gui.SetValue("IDG_HScroll", 10);
  y += 44;
  Label(gui, "IDG_L_Edit", x, y, "EditBox");
  gui.CreateEditBox("IDW_Gallery", "IDG_Edit", x, y + 18, 200, 24);
  gui.SetText("IDG_Edit", "Edit me");
  gui.CreateEditBox("IDW_Gallery", "IDG_Number", x + 210, y + 18, 90, 24);
  gui.SetText("IDG_Number", "-12.5");
  gui.SetStyle("IDG_Number", 2);
  y += 52;
  Label(gui, "IDG_L_Combo", x, y, "ComboBox");
  gui.CreateComboBox("IDW_Gallery", "IDG_Combo", x, y + 18, 200, 22);
  // Items are added in this order, so the selection index 0 picks "Lighthouse".
  for (const char* item : {"Lighthouse", "Island", "Pine", "Oak", "Rock", "Bird", "Sea"}) gui.AddItem("IDG_Combo", item);
  gui.SetSelected("IDG_Combo", 0);
  gui.CreateButton("IDW_Gallery", "IDG_Name", x + 210, y + 16, 100, 26);
  gui.SetText("IDG_Name", "Name...");
  gui.SetCentered("IDG_Name", true);
  y += 52;
  Label(gui, "IDG_L_Panel", x, y, "Panel");
  gui.CreatePanel("IDW_Gallery", "IDG_Panel", x, y + 18, 300, 120);
  gui.CreateStatic("IDG_Panel", "IDG_PanelText", 8, 8, 280, 20);
  gui.SetText("IDG_PanelText", "A panel holds other widgets");
  gui.CreateButton("IDG_Panel", "IDG_PanelButton", 8, 40, 100, 26);
  gui.SetText("IDG_PanelButton", "Inside");
  gui.SetCentered("IDG_PanelButton", true);
  gui.CreateButton("IDG_Panel", "IDG_Colour", 118, 40, 130, 26);
  gui.SetText("IDG_Colour", "Pick colour...");
  gui.SetCentered("IDG_Colour", true);

  // Column two: tabs and a list.
  x = 350, y = 10;
  Label(gui, "IDG_L_Tabs", x, y, "TabSheetCntrl");
  gui.CreateTabControl("IDW_Gallery", "IDG_Tabs", x, y + 18, 300, 180);
  const char* sheets[3][2] = {{"IDG_Sheet1", "Scene"}, {"IDG_Sheet2", "Camera"}, {"IDG_Sheet3", "Sound"}};
  for (auto& sheet : sheets) {
    // Sheets get a zero rectangle under the tab control, as the description reader also creates
    // them.
    gui.CreateTabSheet("IDG_Tabs", sheet[0], 0, 0, 0, 0);
    gui.SetText(sheet[0], sheet[1]);
    char label[64];
    // Derives each sheet's text name from the sheet name, e.g. "IDG_Sheet1_Text"; these names fit
    // well within 64 bytes.
    std::snprintf(label, sizeof(label), "%s_Text", sheet[0]);
    gui.CreateStatic(sheet[0], label, 10, 10, 260, 20);
    char text[64];
    std::snprintf(text, sizeof(text), "The %s sheet (TabSheet)", sheet[1]);
    gui.SetText(label, text);
  }
  y += 210;
  Label(gui, "IDG_L_List", x, y, "ListBox");
  gui.CreateListBox("IDW_Gallery", "IDG_List", x, y + 18, 300, 200);
  // Sixteen items, "Camera shot 1" to "Camera shot 16", enough rows for the list to need its
  // scroll bar in 200 units.
  for (int i = 1; i <= 16; ++i) {
    char item[32];
    std::snprintf(item, sizeof(item), "Camera shot %i", i);
    gui.AddItem("IDG_List", item);
  }
  gui.SetSelected("IDG_List", 2);
  y += 230;
  Label(gui, "IDG_L_VScroll", x, y, "ScrollBar (vertical)");
  gui.CreateScrollBar("IDW_Gallery", "IDG_VScroll", x, y + 18, 16, 200);
  gui.SetStyle("IDG_VScroll", 1);
  gui.SetRange("IDG_VScroll", 100);
  gui.SetValue("IDG_VScroll", 30);

  // Column three: rollouts and a tree.
  x = 670, y = 10;
  Label(gui, "IDG_L_Rollouts", x, y, "RollOutCl, RollOut");
  gui.CreateRolloutCollector("IDW_Gallery", "IDG_Rollouts", x, y + 18, 300, 330);
  gui.CreateRollout("IDG_Rollouts", "IDG_Roll1", 0, 0, 240, 120);
  gui.SetText("IDG_Roll1", "Appearance");
  gui.CreateCheckBox("IDG_Roll1", "IDG_RollCheck", 8, 8, 200, 22);
  gui.SetText("IDG_RollCheck", "Cast shadows");
  gui.CreateSlider("IDG_Roll1", "IDG_RollSlider", 8, 40, 220, 20);
  gui.SetValue("IDG_RollSlider", 70);
  gui.CreateRollout("IDG_Rollouts", "IDG_Roll2", 0, 0, 240, 100);
  gui.SetText("IDG_Roll2", "Motion");
  gui.CreateEditBox("IDG_Roll2", "IDG_RollEdit", 8, 8, 120, 24);
  gui.SetText("IDG_RollEdit", "0.2500");
  gui.CreateRollout("IDG_Rollouts", "IDG_Roll3", 0, 0, 240, 80);
  gui.SetText("IDG_Roll3", "Sound");
  y += 360;
  Label(gui, "IDG_L_Tree", x, y, "TreeList");
  gui.CreateTreeList("IDW_Gallery", "IDG_Tree", x, y + 18, 300, 300);
  // Tree returns null when no tree list has this name, and then the items are skipped. A backslash
  // in a folder path nests folders, so "Island\\Trees" lies inside "Island"; an empty path puts
  // "Camera" at the top level. Each item also gets its own number.
  if (TreeListWidget* tree = gui.Tree("IDG_Tree")) {
    tree->AddTreeItem("Island", "Lighthouse", 1);
    tree->AddTreeItem("Island", "Rock", 2);
    tree->AddTreeItem("Island\\Trees", "Pine", 3);
    tree->AddTreeItem("Island\\Trees", "Oak", 4);
    tree->AddTreeItem("Sky", "Sun", 5);
    tree->AddTreeItem("Sky", "Clouds", 6);
    tree->AddTreeItem("", "Camera", 7);
    tree->SetFolderOpen("Island", true);
    tree->SetFolderOpen("Island\\Trees", true);
    tree->SelectTreeItem("Oak", "Island\\Trees");
  }
  // The swatch starts from the shared colour, so a gallery that is built again shows the colour
  // picked before.
  const GalleryColour& c = GallerySwatchColour();
  gui.SetColor("IDG_Swatch", c.r, c.g, c.b, c.a);
}

// Runs once per frame after the manager's update. Both buffers are static: the returned line stays
// valid until the next call, and name must outlive the text entry window, which edits it in place
// within sizeof(name) bytes.
const char* GalleryFrame(GuiManager& gui) {
  static char line[200];
  static char name[256] = "Ketra";
  GalleryColour& c = GallerySwatchColour();
  // Either the button's release or a double click on the swatch opens the picker on the addresses
  // of the shared colour's four fields.
  if (gui.IsEvent("IDG_Colour", kEventLeftUp) || gui.IsEvent("IDG_Swatch", kEventDoubleClick)) {
    gui.OpenColorPicker(&c.r, &c.g, &c.b, &c.a);
  }
  if (gui.IsEvent("IDG_Name", kEventLeftUp)) gui.OpenEditBoxWindow("Name of the node", name, sizeof(name), 0);
  // When the entry window confirms, name already holds the typed text, and the button takes it as
  // its caption.
  if (gui.IsEvent("IDD_EditBoxWin", kEventTextConfirmed)) gui.SetText("IDG_Name", name);
  // Copies the colour back every frame, so edits in the open picker show on the swatch at once.
  gui.SetColor("IDG_Swatch", c.r, c.g, c.b, c.a);
  // Code 0 means nothing happened this frame; the main program then prints nothing.
  if (gui.EventCode() == 0) return nullptr;
  // Confirmed texts and combo choices carry their value, so a test driving
  // the gallery can see what was typed or picked.
  const char* value = gui.EventCode() == kEventEnter           ? gui.GetText(gui.EventName())
                      : gui.EventCode() == kEventDropDownChosen ? gui.GetItem(gui.EventName(), gui.GetSelected(gui.EventName()))
                                                                : "";
  // Builds the name, the code and, only when there is a value, a space and the value; e.g.
  // choosing "Oak" in the combo adds " Oak" after the code. snprintf cuts a longer line at 199
  // characters.
  std::snprintf(line, sizeof(line), "event %s %i%s%s", gui.EventName(), gui.EventCode(), value[0] != '\0' ? " " : "",
                value);
  return line;
}
