// The camera track's test flight from its panel's "IDCT_Tst" on the staged
// GUI file: the view flies the path with the track's field of view; the
// button again, the path's end or the panel closing ends it with the view
// and the editor's projection back; a path of one point does not fly; the
// flight is no edit.
#include <cmath>
#include <cstdio>
#include <string>

#include "nodes/camera/camera_track.h"
#include "panels_fixture.h"
#include "render/render_device.h"

namespace {

std::string Point(float x) {
  char text[400];
  std::snprintf(text, sizeof(text),
                "<Point><x val=\"%g\"/><y val=\"1\"/><z val=\"0\"/><qx val=\"0\"/><qy val=\"0\"/><qz val=\"0\"/>"
                "<qw val=\"1\"/><Speed val=\"2\"/><FreezeTime val=\"0\"/><RotSpeed val=\"1\"/>"
                "<autoGenTangent val=\"0\"/><useRotation val=\"0\"/></Point>",
                double(x));
  return text;
}

// Two points 10 apart along x at height 1, the controls on the line between
// them: at speed 2 the flight takes half a second.
std::string TwoPoints() {
  return "<FOV val=\"40\"/><offset_x val=\"0\"/><offset_y val=\"0\"/><offset_z val=\"0\"/><Loped val=\"0\"/>" +
         Point(0) + Point(3) + Point(7) + Point(10);
}

class TestFlight : public TypePanelsTest {
 protected:
  float ProjectionFov() {
    return float(2 * std::atan(1.0 / services.device.GetProjection().m[0][0]) * 180 / 3.14159265358979);
  }
  // The view somewhere off the path, recorded, with the editor's projection.
  void PlaceView() {
    services.device.SetPerspective(75, 0.05f, 300);
    Viewpoint& view = scene.View();
    view.xc = -5, view.yc = 8, view.zc = -20, view.alpha = 60, view.betta = -10;
    editor->CommitEdit();
  }
  void ExpectViewBack() {
    const Viewpoint& view = scene.View();
    EXPECT_FLOAT_EQ(view.xc, -5);
    EXPECT_FLOAT_EQ(view.yc, 8);
    EXPECT_FLOAT_EQ(view.zc, -20);
    EXPECT_FLOAT_EQ(view.alpha, 60);
    EXPECT_FLOAT_EQ(view.betta, -10);
    EXPECT_NEAR(ProjectionFov(), 75, 1e-3);
  }
  int Steps() { return editor->History().StateCount(); }
};

TEST_F(TestFlight, TheViewFliesThePathWithTheTracksFieldOfView) {
  auto* track = static_cast<CameraTrack*>(Make("CameraTrack", TwoPoints().c_str()));
  ASSERT_NE(track, nullptr);
  PlaceView();
  const int steps = Steps();
  Click("IDCT_Tst");
  ASSERT_TRUE(track->TestFlying());
  EXPECT_EQ(gui.GetState("IDCT_Tst"), 1);
  EXPECT_NEAR(ProjectionFov(), 40, 1e-3);
  scene.Update(0.25f);  // half way: 5 units at 2 x 10 a second
  EXPECT_NEAR(scene.View().xc, 5, 0.1);
  EXPECT_NEAR(scene.View().yc, 1, 1e-3);
  EXPECT_NEAR(scene.View().zc, 0, 1e-3);
  EXPECT_NEAR(scene.View().betta, 0, 0.5);
  const float yaw = std::fmod(scene.View().alpha + 360, 360.f);
  EXPECT_TRUE(yaw < 1 || yaw > 359) << yaw;  // along +x

  Click("IDCT_Tst");
  EXPECT_FALSE(track->TestFlying());
  EXPECT_EQ(gui.GetState("IDCT_Tst"), 0);
  ExpectViewBack();
  EXPECT_EQ(Steps(), steps);  // a flight is no edit

  // A field of view typed during a flight is the flight's at once.
  Click("IDCT_Tst");
  Type("IDCT_EFOV", "60");
  EXPECT_FLOAT_EQ(track->fov, 60);
  EXPECT_NEAR(ProjectionFov(), 60, 1e-3);
  Click("IDCT_Tst");
  ExpectViewBack();
}

TEST_F(TestFlight, EndsAtThePathsEndOrWhenThePanelClosesWithTheViewBack) {
  for (const char* end : {"path end", "panel closed", "node deleted"}) {
    SCOPED_TRACE(end);
    editor->NewScene();
    auto* track = static_cast<CameraTrack*>(Make("CameraTrack", TwoPoints().c_str()));
    ASSERT_NE(track, nullptr);
    PlaceView();
    const int steps = Steps();
    Click("IDCT_Tst");
    ASSERT_TRUE(track->TestFlying());
    scene.Update(0.1f);
    ASSERT_NEAR(scene.View().xc, 2, 0.1);
    const std::string how = end;
    if (how == "path end") {
      scene.Update(0.3f);
      EXPECT_TRUE(track->TestFlying());  // at 8 of 10 units
      scene.Update(0.2f);
      EXPECT_FALSE(track->TestFlying());
      EXPECT_EQ(gui.GetState("IDCT_Tst"), 0);
      scene.Update(0.1f);  // ended: later frames leave the view alone
    } else if (how == "panel closed") {
      editor->Select(nullptr, nullptr);
      EXPECT_FALSE(track->TestFlying());
    } else {
      ASSERT_TRUE(editor->DeleteSelected());
    }
    ExpectViewBack();
    if (how != "node deleted") {
      EXPECT_EQ(Steps(), steps);
    }
  }
}

TEST_F(TestFlight, APathOfOnePointDoesNotFly) {
  std::string one = "<offset_x val=\"0\"/><offset_y val=\"0\"/><offset_z val=\"0\"/><Loped val=\"0\"/>" + Point(4);
  auto* track = static_cast<CameraTrack*>(Make("CameraTrack", one.c_str()));
  ASSERT_NE(track, nullptr);
  PlaceView();
  Click("IDCT_Tst");
  EXPECT_FALSE(track->TestFlying());
  EXPECT_EQ(gui.GetState("IDCT_Tst"), 0);
  scene.Update(0.2f);
  ExpectViewBack();
}

}  // namespace
