// The messages panel on its staged GUI file (the record list, add, delete,
// the selected record's place and size, undo), and the gizmo switched off
// for the screen layers, overlays and music that have no place in the world.
#include <string>

#include "editor/transform_gizmo.h"
#include "nodes/overlay/messages.h"
#include "panels_fixture.h"

namespace {

class OverlayPanels : public TypePanelsTest {};

const char* const kTwoMessages =
    "<message><x val=\"10\"/><y val=\"20\"/><w val=\"30\"/><h val=\"40\"/>"
    "<txt_name val=\"a.png\"/><txt_path val=\"Data/\"/></message>"
    "<message><x val=\"500\"/><y val=\"600\"/><w val=\"64\"/><h val=\"32\"/>"
    "<txt_name val=\"b.png\"/><txt_path val=\"Data/\"/></message>";

TEST_F(OverlayPanels, MessagesAreListedAddedEditedSelectedAndDeleted) {
  auto* node = static_cast<Messages*>(Make("Messages", kTwoMessages));
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->messages.size(), 2u);
  ASSERT_EQ(gui.GetItemCount("IDMSG_MList"), 2);
  EXPECT_STREQ(gui.GetItem("IDMSG_MList", 1), "1");
  EXPECT_STREQ(gui.GetText("IDMSG_X"), "");  // nothing selected

  // Selecting the second record shows its values.
  gui.SetSelected("IDMSG_MList", 1);
  Fire("IDMSG_MList", kEventSelectionChanged);
  EXPECT_EQ(node->selectedInEditor, 1);
  struct Box {
    const char* name;
    const char* shown;
    const char* typed;
    float MessageRecord::*value;
    float expected;
  };
  const Box boxes[] = {
      {"IDMSG_X", "500.000", "12.5", &MessageRecord::x, 12.5f},
      {"IDMSG_Y", "600.000", "-3", &MessageRecord::y, -3},
      {"IDMSG_Wdth", "64.000", "128", &MessageRecord::w, 128},
      {"IDMSG_Hgt", "32.000", "wide", &MessageRecord::h, 0},
  };
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.name);
    EXPECT_STREQ(gui.GetText(b.name), b.shown);
    Type(b.name, b.typed);
    EXPECT_FLOAT_EQ(node->messages[1].*b.value, b.expected);
  }
  EXPECT_FLOAT_EQ(node->messages[0].x, 10);

  // Add: a record with the defaults, selected; what was typed is kept.
  gui.SetText("IDMSG_X", "77");
  Click("IDMSG_Add");
  ASSERT_EQ(node->messages.size(), 3u);
  EXPECT_FLOAT_EQ(node->messages[1].x, 77);
  EXPECT_EQ(node->selectedInEditor, 2);
  EXPECT_STREQ(gui.GetText("IDMSG_X"), "200.000");
  EXPECT_EQ(gui.GetSelected("IDMSG_MList"), 2);

  // Delete the first: the others move up, nothing selected; undo brings it back.
  const std::string three = scene.SaveSceneToText();
  gui.SetSelected("IDMSG_MList", 0);
  Fire("IDMSG_MList", kEventSelectionChanged);
  Click("IDMSG_Del");
  ASSERT_EQ(node->messages.size(), 2u);
  EXPECT_FLOAT_EQ(node->messages[0].x, 77);
  EXPECT_EQ(node->selectedInEditor, -1);
  EXPECT_EQ(gui.GetItemCount("IDMSG_MList"), 2);
  Click("IDMSG_Del");  // nothing selected: nothing happens
  EXPECT_EQ(node->messages.size(), 2u);
  Undo();
  EXPECT_EQ(scene.SaveSceneToText(), three);
  ASSERT_NE(editor->SelectedNode(), nullptr);
  EXPECT_EQ(gui.GetItemCount("IDMSG_MList"), 3);
}

TEST_F(OverlayPanels, TypesWithoutAPlaceSwitchTheGizmoOff) {
  for (const char* type : {"Back2D", "Fade", "Glow", "DOF", "Messages", "X Day", "Music"}) {
    SCOPED_TRACE(type);
    SceneNode* node = Make(type);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(editor->Gizmo().enabled);
    // A node with a place selected next brings it back.
    ASSERT_NE(Make("PointLight"), nullptr);
    EXPECT_TRUE(editor->Gizmo().enabled);
  }
}

}  // namespace
