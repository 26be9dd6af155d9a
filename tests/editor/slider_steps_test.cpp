// Type panels' sliders dragged with the mouse through the real GUI, frame
// by frame as the shell runs them: a drag is one undo step, recorded at the
// release and not while it lasts, with the value the release left (also
// when the pointer moved in the release's own frame); undo gives back the
// scene as it was before the drag, redo the dragged one.
#include <string>
#include <vector>

#include "nodes/billboards/ptl_flare.h"
#include "nodes/logic/track_gfx.h"
#include "nodes/terrain/terrain.h"
#include "panels_fixture.h"

namespace {

class SliderSteps : public TypePanelsTest {
 protected:
  // One frame with the pointer at a fraction of the slider's width (its
  // middle row) and the left button as given, as the shell runs it.
  void Frame(const char* slider, float along, bool left) {
    Widget* w = gui.FindWidget(slider);
    ASSERT_NE(w, nullptr) << slider;
    GuiRect r = w->AbsoluteRect();
    float x = r.x1 + (r.x2 - r.x1) * along, y = (r.y1 + r.y2) / 2;
    InputState input;
    input.pointerX = x / 1024.f, input.pointerY = y / 768.f;
    input.pointerPixelX = int(x), input.pointerPixelY = int(y);
    input.buttons[0] = left;
    gui.Update(input, true, timeMs += 40);
    gui.UpdateKeys(input);
    editor->HandleEditorKeys(input);
    editor->HandlePanelEvents();
  }
  int Steps() { return editor->History().StateCount(); }
  std::string Text() { return scene.SaveSceneToText(); }
};

TEST_F(SliderSteps, ADragIsOneStepRecordedAtItsReleaseWithTheValueItLeft) {
  struct Case {
    const char* node;
    const char* modifier;  // "" for the node's own panel
    const char* slider;
  };
  const Case cases[] = {
      {"Terrain", "", "IDTR_FGR"},
      {"ParticaleModelEmmiter", "", "IDPRMD_SPNM_SL"},
      {"BillBoards", "", "IDBBS_Alpha"},
      {"Model", "", "IDEMD_AlphaRef"},
      {"PointLight", "PtL Flare", "IDPLF_Size"},
      {"Model", "Track", "IDGFTRRot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.modifier + " " + c.slider);
    editor->NewScene();
    ASSERT_NE(editor->CreateNodeFromType(c.node), nullptr);
    if (c.modifier[0] != '\0') {
      ASSERT_NE(editor->AddModifier(c.modifier), nullptr);
    }
    ASSERT_TRUE(gui.IsVisible(c.slider));
    const std::string before = Text();
    const int steps = Steps();

    // Pressed at a fifth, dragged over several frames: nothing recorded.
    Frame(c.slider, 0.2f, true);
    for (float along : {0.4f, 0.6f, 0.95f, 0.5f}) {
      Frame(c.slider, along, true);
      EXPECT_EQ(Steps(), steps) << along;
    }
    // Released at 0.8 in the release's own frame: that is the value kept.
    Frame(c.slider, 0.8f, false);
    const int left = gui.GetValue(c.slider);
    EXPECT_GT(left, gui.GetRange(c.slider) / 2);
    EXPECT_EQ(Steps(), steps + 1);
    const std::string after = Text();
    EXPECT_NE(after, before);
    // A frame later the scene still is what was recorded: nothing of the
    // drag was left out of its step.
    Frame(c.slider, 0.3f, false);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Text(), after);

    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(Text(), before);
    ASSERT_TRUE(editor->Redo());
    EXPECT_EQ(Text(), after);
    EXPECT_EQ(gui.GetValue(c.slider), left);  // the panel shows the redone value
  }
}

TEST_F(SliderSteps, EditKeysWaitForTheDragsEnd) {
  ASSERT_NE(editor->CreateNodeFromType("Terrain"), nullptr);
  Frame("IDTR_FGR", 0.2f, true);
  Frame("IDTR_FGR", 0.9f, true);
  const int steps = Steps();
  const std::string during = Text();
  // Ctrl+Z in the middle of a drag would rebuild the node under the slider.
  InputState undo;
  undo.held[kKeyLeftCtrl] = true;
  undo.Press(kEditorKeyZ);
  editor->HandleEditorKeys(undo);
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Text(), during);
  Frame("IDTR_FGR", 0.9f, false);
  EXPECT_EQ(Steps(), steps + 1);
  // The whole drag is undone at once.
  Undo();
  EXPECT_FLOAT_EQ(static_cast<Terrain*>(editor->SelectedNode())->fogColour[0], 0.5f);
}

}  // namespace
