// The three light node types read from a scene file and played: the light
// lists of the render device after one frame, hidden and deactivated lights,
// the 32-light limit, directions from rotations and the point light flicker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "nodes/all_types.h"
#include "nodes/light/ambient_light.h"
#include "nodes/light/direction_light.h"
#include "nodes/light/point_light.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

std::string Node(const char* type, const char* name, const std::string& properties) {
  return std::string("<Node><Name val=\"") + name + "\"></Name><TreePath val=\"\"></TreePath><Type val=\"" + type +
         "\"></Type><Properties>" + properties + "</Properties></Node>\n";
}

std::string SceneText(const std::string& nodes) {
  return "<?xml version=\"1.0\"?><Scene><SceneObjects>" + nodes + "</SceneObjects><SceneControllers/></Scene>";
}

class Lights : public ::testing::Test {
 protected:
  Lights() {
    scene.Initialise();
    device.Present();  // empty lists from any earlier frame
  }
  ~Lights() override { device.Present(); }

  void Load(const std::string& nodes) {
    std::string text = SceneText(nodes);
    ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  }
  // One frame as the saver runs it, without presenting (the lists stay readable).
  void Frame(float seconds = 0.02f) {
    scene.Update(seconds);
    scene.Render(false);
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  RenderDevice& device = offline.device;
};

TEST_F(Lights, PropertiesFromTheSceneFileReachTheDeviceLists) {
  Load(Node("AmbientLight", "amb",
            "<color_R val=\"0.1\"/><color_G val=\"0.3\"/><color_B val=\"0.5\"/><color_A val=\"0.25\"/>") +
       Node("DirectionLight", "sun",
            "<color_R val=\"1\"/><color_G val=\"0.5\"/><color_B val=\"0.25\"/><power val=\"2.5\"/>") +
       Node("PointLight", "lamp",
            "<x val=\"1\"/><y val=\"2\"/><z val=\"3\"/><color_R val=\"0\"/><color_G val=\"1\"/>"
            "<color_B val=\"0\"/><radius val=\"4\"/><power val=\"0.75\"/>"));
  scene.StartPlaying();
  Frame();

  LightRecord ambient = device.GetAmbient();
  EXPECT_FLOAT_EQ(ambient.r, 0.1f);
  EXPECT_FLOAT_EQ(ambient.g, 0.3f);
  EXPECT_FLOAT_EQ(ambient.b, 0.5f);
  EXPECT_FLOAT_EQ(ambient.a, 1.0f);  // the colour's own alpha is not used

  ASSERT_EQ(device.GetDirectionalLightCount(), 1);
  LightRecord sun = device.GetDirectionalLight(0);
  EXPECT_FLOAT_EQ(sun.r, 1.0f);
  EXPECT_FLOAT_EQ(sun.g, 0.5f);
  EXPECT_FLOAT_EQ(sun.b, 0.25f);
  EXPECT_FLOAT_EQ(sun.a, 2.5f);  // power in place of alpha
  EXPECT_FLOAT_EQ(sun.dx, 0.0f);
  EXPECT_FLOAT_EQ(sun.dy, 0.0f);
  EXPECT_FLOAT_EQ(sun.dz, -1.0f);  // no rotation: along -z

  ASSERT_EQ(device.GetPointLightCount(), 1);
  const LightRecord& lamp = device.GetPointLight(0);
  EXPECT_FLOAT_EQ(lamp.g, 1.0f);
  EXPECT_FLOAT_EQ(lamp.a, 0.75f);
  EXPECT_FLOAT_EQ(lamp.x, 1.0f);
  EXPECT_FLOAT_EQ(lamp.y, 2.0f);
  EXPECT_FLOAT_EQ(lamp.z, 3.0f);
  EXPECT_FLOAT_EQ(lamp.radius, 4.01f);

  // The next frame starts empty and is filled again.
  device.Present();
  EXPECT_EQ(device.GetPointLightCount(), 0);
  Frame();
  EXPECT_EQ(device.GetPointLightCount(), 1);
  EXPECT_EQ(device.GetDirectionalLightCount(), 1);
}

TEST_F(Lights, DefaultsWhenTheFileGivesNothing) {
  Load(Node("AmbientLight", "amb", "") + Node("DirectionLight", "sun", "") + Node("PointLight", "lamp", ""));
  scene.StartPlaying();
  Frame();
  LightRecord ambient = device.GetAmbient();
  EXPECT_FLOAT_EQ(ambient.r, 0.2f);
  EXPECT_FLOAT_EQ(ambient.b, 0.2f);
  LightRecord sun = device.GetDirectionalLight(0);
  EXPECT_FLOAT_EQ(sun.r, 1.0f);
  EXPECT_FLOAT_EQ(sun.a, 1.0f);
  ASSERT_EQ(device.GetPointLightCount(), 1);
  EXPECT_FLOAT_EQ(device.GetPointLight(0).radius, 10.01f);
  EXPECT_FLOAT_EQ(device.GetPointLight(0).a, 1.0f);
}

TEST_F(Lights, HiddenOrDeactivatedLightsGiveNothing) {
  struct Case {
    const char* command;
    int directional, point;  // what the device holds afterwards
  };
  // Hidden and deactivated lights leave the lists empty, so the models fall
  // back to the default light.
  const Case cases[] = {{"Show", 2, 1}, {"Hide", 1, 1}, {"Deactivate", 1, 1}, {"Activate", 2, 1}};
  Load(Node("DirectionLight", "a", "") + Node("DirectionLight", "b", "") + Node("PointLight", "p", ""));
  scene.StartPlaying();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    scene.SendCommand("b", "Show", CommandParams{});
    scene.SendCommand("b", "Activate", CommandParams{});
    scene.SendCommand("b", c.command, CommandParams{});
    device.Present();
    Frame();
    EXPECT_EQ(device.GetDirectionalLightCount(), c.directional);
    EXPECT_EQ(device.GetPointLightCount(), c.point);
  }
  // Everything hidden: the default light and ambient again.
  for (const char* name : {"a", "b", "p"}) scene.SendCommand(name, "Hide", CommandParams{});
  device.Present();
  Frame();
  EXPECT_EQ(device.GetDirectionalLightCount(), 1);
  EXPECT_FLOAT_EQ(device.GetDirectionalLight(0).r, 0.8f);
  EXPECT_FLOAT_EQ(device.GetDirectionalLight(0).dx, 0.5f);
  EXPECT_FLOAT_EQ(device.GetAmbient().r, 0.2f);
}

TEST_F(Lights, OnlyTheFirst32PointLightsCount) {
  std::string nodes;
  for (int i = 0; i < 33; ++i)
    nodes += Node("PointLight", ("p" + std::to_string(i)).c_str(), "<x val=\"" + std::to_string(i) + "\"/>");
  Load(nodes);
  scene.StartPlaying();
  Frame();
  ASSERT_EQ(device.GetPointLightCount(), 32);
  EXPECT_FLOAT_EQ(device.GetPointLight(31).x, 31.0f);  // the 33rd rendered is the one dropped
}

TEST_F(Lights, DirectionFollowsTheRotation) {
  struct Case {
    float ax, ay, az;
    float dx, dy, dz;
  };
  // (0, 0, -1) as a row vector times the rotation.
  const Case cases[] = {{0, 0, 0, 0, 0, -1}, {90, 0, 0, 0, 1, 0}, {0, 90, 0, -1, 0, 0}, {0, 180, 0, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ax << " " << c.ay << " " << c.az);
    auto* light = static_cast<DirectionLight*>(scene.CreateNode("DirectionLight"));
    light->Rotate(c.ax, c.ay, c.az);
    Float3 d = light->Direction();
    EXPECT_NEAR(d.x, c.dx, 1e-5);
    EXPECT_NEAR(d.y, c.dy, 1e-5);
    EXPECT_NEAR(d.z, c.dz, 1e-5);
    ReleaseAndDeleteNode(light);
  }
}

TEST_F(Lights, FlickerStaysBetweenHalfAndFullPowerAndReachesEachLevelInTime) {
  std::srand(7);
  Load(Node("PointLight", "p",
            "<power val=\"2\"/><Fickering val=\"1\"/><Flick_time val=\"0.5\"/><Flick_delta val=\"0.5\"/>"));
  auto* light = static_cast<PointLight*>(scene.FindNodeByName("p"));
  ASSERT_NE(light, nullptr);
  scene.StartPlaying();
  const float step = 1.0f / 64;
  float lastTarget = light->flickerTarget;
  double sinceChange = 0, longest = 0;
  int changes = 0;
  for (int i = 0; i < 64 * 20; ++i) {
    Frame(step);
    device.Present();
    if (light->flickerTarget != lastTarget) {
      lastTarget = light->flickerTarget, longest = std::max(longest, sinceChange), sinceChange = 0, ++changes;
      EXPECT_GE(lastTarget, 0.5f);
      EXPECT_LE(lastTarget, 1.0f);
    }
    sinceChange += step;
    // Once the first level is reached (the factor starts at 0) the power stays in range.
    if (i > 64) {
      EXPECT_GE(light->CurrentPower(), 2 * 0.5f - 1e-4f);
      EXPECT_LE(light->CurrentPower(), 2.0f + 1e-4f);
    }
  }
  EXPECT_GT(changes, 20);
  // Moving at most 0.5 per 0.5 s between levels half a unit apart, plus the
  // frame in which the new target is drawn.
  EXPECT_LE(longest, 0.5 + step + 1e-6);
}

TEST_F(Lights, RoundTripThroughTheSceneFile) {
  Load(Node("PointLight", "lamp",
            "<color_R val=\"0.5\"/><radius val=\"7\"/><power val=\"3\"/><Fickering val=\"1\"/>"
            "<Flick_time val=\"0.25\"/><Flick_delta val=\"0.125\"/>") +
       Node("DirectionLight", "sun", "<power val=\"0.5\"/>"));
  std::string saved = scene.SaveSceneToText();
  for (const char* element : {"<color_R val=\"0.500000\">", "<radius val=\"7.000000\">", "<Fickering val=\"1\">",
                              "<Flick_time val=\"0.250000\">", "<Flick_delta val=\"0.125000\">", "<Mat_Rotate>"})
    EXPECT_NE(saved.find(element), std::string::npos) << element;
  DevicelessServices secondOffline;
  Scene second{ProgramTypes(), secondOffline};
  second.Initialise();
  ASSERT_EQ(second.LoadSceneFromText(saved.data(), saved.size()), kSceneLoaded);
  auto* lamp = static_cast<PointLight*>(second.FindNodeByName("lamp"));
  ASSERT_NE(lamp, nullptr);
  EXPECT_FLOAT_EQ(lamp->color.r, 0.5f);
  EXPECT_FLOAT_EQ(lamp->radius, 7.0f);
  EXPECT_FLOAT_EQ(lamp->power, 3.0f);
  EXPECT_TRUE(lamp->Fickering);
  EXPECT_FLOAT_EQ(lamp->Flick_time, 0.25f);
  EXPECT_FLOAT_EQ(lamp->Flick_delta, 0.125f);
  EXPECT_EQ(second.SaveSceneToText(), saved);
}

}  // namespace
