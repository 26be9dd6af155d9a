// The model panel "IDD_EMD" on its staged GUI file: the file names, combos
// and slider shown after a load, the slider's and the draw level combo's
// conversions, sub-materials switched on and chosen, a template chosen (its
// colour taken), the size, rotation and position buttons, and undo.
#include <string>
#include <vector>

#include "base/xml_values.h"
#include "nodes/model/model.h"
#include "panels_fixture.h"
#include "platform/file_io.h"
#include "render/effect_cache.h"

namespace {

class ModelPanel : public TypePanelsTest {
 protected:
  void SetUp() override {
    TypePanelsTest::SetUp();
    for (const char* name : {"Single", "Phong"}) {
      std::vector<uint8_t> text;
      ASSERT_TRUE(ReadWholeFile(std::string(KETRA_DATA_DIR "/Data/Shaders/EMD/") + name + ".emt", text, nullptr));
      services.services.effects.Templates().Load(reinterpret_cast<const char*>(text.data()), text.size(),
                                                 std::string(name) + ".emt", "Data\\Shaders\\EMD\\", false);
    }
  }
  // A model of the two-material cube (corners at +-1) as a scene file gives it.
  Model* LoadCube(const char* extra = "") {
    std::string properties = std::string("<FileName val=\"cube_0305.emd\"/><Path val=\"") + KETRA_TEST_DATA "/emd/\"/>" + extra;
    auto* model = static_cast<Model*>(Make("Model", properties.c_str()));
    EXPECT_NE(model, nullptr);
    return model;
  }
  int TemplateIndex(const char* name) {
    MaterialTemplateList& templates = services.services.effects.Templates();
    for (size_t i = 0; i < templates.Count(); ++i)
      if (std::string(templates.At(i).name) == name) return int(i);
    return -1;
  }
};

TEST_F(ModelPanel, ThePanelShowsALoadedModel) {
  Model* model = LoadCube(
      "<material><drawLevel val=\"12\"/><AlphaRef val=\"0.374\"/><Techique val=\"Phong\"/></material>");
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(services.services.meshes.Loaded(model->Mesh()));
  EXPECT_STREQ(gui.GetText("ID_EMD_EMD"), "cube_0305.emd");
  EXPECT_STREQ(gui.GetText("ID_EMD_ESA"), "");
  ASSERT_EQ(gui.GetItemCount("ID_EMD_DL"), 19);
  EXPECT_STREQ(gui.GetItem("ID_EMD_DL", 0), "1 - Geometry");
  EXPECT_STREQ(gui.GetItem("ID_EMD_DL", 9), "10 - Geometry");
  EXPECT_STREQ(gui.GetItem("ID_EMD_DL", 10), "11 - Blended");
  EXPECT_STREQ(gui.GetItem("ID_EMD_DL", 18), "19 - Blended");
  EXPECT_EQ(gui.GetSelected("ID_EMD_DL"), 12);
  EXPECT_EQ(gui.GetValue("IDEMD_AlphaRef"), 37);  // 0.374 x 100, to the nearest step
  EXPECT_EQ(gui.GetItemCount("ID_EMD_Th"), 2);
  // Without sub-materials the sub-material combo is empty.
  EXPECT_EQ(gui.GetState("IDEMD_USESUBM"), 0);
  EXPECT_EQ(gui.GetItemCount("ID_EMD_MT"), 0);
}

TEST_F(ModelPanel, SliderComboAndCheckBoxReachTheShownSubMaterial) {
  Model* model = LoadCube();
  ASSERT_NE(model, nullptr);
  struct Case {
    int slider;
    float alphaRef;
  };
  for (const Case& c : {Case{0, 0}, Case{55, 0.55f}, Case{100, 1}}) {
    SCOPED_TRACE(c.slider);
    gui.SetValue("IDEMD_AlphaRef", c.slider);
    Fire("IDEMD_AlphaRef", kEventValueChanged);
    EXPECT_FLOAT_EQ(model->subMaterials[0].AlphaRef, c.alphaRef);
  }
  // The draw level: the entry's index, the render entry following it.
  gui.SetSelected("ID_EMD_DL", 14);
  Fire("ID_EMD_DL", kEventDropDownChosen);
  EXPECT_EQ(model->subMaterials[0].drawLevel, 14);
  EXPECT_NE(scene.SaveSceneToText().find("<drawLevel val=\"14\""), std::string::npos);

  // Sub-materials on: one per material of the cube, numbered from 1.
  gui.SetState("IDEMD_USESUBM", 1);
  Click("IDEMD_USESUBM");
  EXPECT_TRUE(model->UseSubMaterial);
  ASSERT_EQ(model->subMaterials.size(), 2u);
  ASSERT_EQ(gui.GetItemCount("ID_EMD_MT"), 2);
  EXPECT_STREQ(gui.GetItem("ID_EMD_MT", 1), "2");
  // The second one chosen: the slider and combo now edit it alone.
  gui.SetSelected("ID_EMD_MT", 1);
  Fire("ID_EMD_MT", kEventDropDownChosen);
  EXPECT_EQ(model->shownSubMaterial, 1);
  EXPECT_EQ(gui.GetSelected("ID_EMD_DL"), 0);
  gui.SetSelected("ID_EMD_DL", 3);
  Fire("ID_EMD_DL", kEventDropDownChosen);
  EXPECT_EQ(model->subMaterials[1].drawLevel, 3);
  EXPECT_EQ(model->subMaterials[0].drawLevel, 14);
  // Off again: the first is shown, the combo emptied.
  gui.SetState("IDEMD_USESUBM", 0);
  Click("IDEMD_USESUBM");
  EXPECT_EQ(model->shownSubMaterial, 0);
  EXPECT_EQ(gui.GetItemCount("ID_EMD_MT"), 0);
  EXPECT_EQ(gui.GetSelected("ID_EMD_DL"), 14);
}

TEST_F(ModelPanel, AChosenTemplateGivesTheSubMaterialItsMaterialAndTheNodeItsColour) {
  Model* model = LoadCube();
  ASSERT_NE(model, nullptr);
  int phong = TemplateIndex("Phong");
  ASSERT_GE(phong, 0);
  Material* before = model->subMaterials[0].material;
  gui.SetSelected("ID_EMD_Th", phong);
  Fire("ID_EMD_Th", kEventDropDownChosen);
  EXPECT_STREQ(model->subMaterials[0].technique, "Phong");
  ASSERT_NE(model->subMaterials[0].material, nullptr);
  EXPECT_NE(model->subMaterials[0].material, before);
  EXPECT_STREQ(model->subMaterials[0].material->TechniqueName(), "Phong");
  float r = 0, g = 0, b = 0, a = 0;
  ASSERT_TRUE(model->subMaterials[0].material->GetColor("Color", r, g, b, a));
  EXPECT_FLOAT_EQ(model->color[0], r);
  EXPECT_FLOAT_EQ(model->color[1], g);
  EXPECT_FLOAT_EQ(model->color[2], b);
  EXPECT_EQ(gui.GetSelected("ID_EMD_Th"), phong);
  // An unknown template changes nothing.
  EXPECT_FALSE(model->ChooseTemplate("NoSuchTemplate"));
  EXPECT_STREQ(model->subMaterials[0].technique, "Phong");
}

TEST_F(ModelPanel, SizeRotationAndPositionButtonsTakeTheMeshsOwnBoxAndAreUndone) {
  Model* model = LoadCube();
  ASSERT_NE(model, nullptr);
  model->scale[0] = 7;
  model->SetPosition(3, 4, 5);
  model->rotation.m[0][0] = 0, model->rotation.m[0][2] = 1, model->rotation.m[2][0] = -1, model->rotation.m[2][2] = 0;
  editor->CommitEdit();
  const std::string before = scene.SaveSceneToText();

  Click("ID_EMD_OrgSize");
  EXPECT_FLOAT_EQ(model->scale[0], 2);  // the cube's height
  Click("ID_EMD_ResetRot");
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(model->rotation.m[r][c], r == c ? 1.f : 0.f);
  Click("ID_EMD_OrgPos");
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(model->position[i], 0);  // the cube's centre
  // The gizmo stands where the node now is.
  EXPECT_FLOAT_EQ(editor->Gizmo().position[0], 0);
  EXPECT_FLOAT_EQ(editor->Gizmo().scale[0], 2);

  // Three buttons, three steps back.
  for (int i = 0; i < 3; ++i) Undo();
  EXPECT_EQ(scene.SaveSceneToText(), before);
}

}  // namespace
