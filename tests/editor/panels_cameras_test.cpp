// The path panels of "CameraTrack" and "Track" on their staged GUI files:
// the selected point's values and switches shown after a load and edited
// through the boxes and buttons, points added at the view and deleted, the
// loop, undo of a panel edit, and handles picked in the view and moved with
// the gizmo.
#include <cstdio>
#include <string>

#include "editor/transform_gizmo.h"
#include "nodes/camera/camera_track.h"
#include "nodes/camera/track.h"
#include "panels_fixture.h"
#include "render/render_device.h"

namespace {

// One "Point" element: a handle at (x, y, z) with the given speed, freeze
// time and turn rate, tangents kept as stored.
std::string Point(float x, float y, float z, float speed = 2, float freeze = 0, float rot = 1, const char* extra = "") {
  char text[512];
  std::snprintf(text, sizeof(text),
                "<Point><x val=\"%g\"/><y val=\"%g\"/><z val=\"%g\"/><qx val=\"0\"/><qy val=\"0\"/><qz val=\"0\"/>"
                "<qw val=\"1\"/>%s<Speed val=\"%g\"/><FreezeTime val=\"%g\"/><RotSpeed val=\"%g\"/>"
                "<autoGenTangent val=\"0\"/><useRotation val=\"0\"/></Point>",
                double(x), double(y), double(z), extra, double(speed), double(freeze), double(rot));
  return text;
}

// Three points along x, 10 apart, with controls at a third of each segment;
// the middle point has a target above it and its own values.
std::string ThreePoints(const char* head = "") {
  return std::string(head) + "<offset_x val=\"0\"/><offset_y val=\"0\"/><offset_z val=\"0\"/><Loped val=\"0\"/>" +
         Point(0, 0, 0) + Point(3, 0, 0) + Point(7, 0, 0) +
         Point(10, 0, 0, 1.5f, 0.25f, 3, "<UseTPoint val=\"1\"/><tx val=\"10\"/><ty val=\"4\"/><tz val=\"0\"/>") +
         Point(13, 0, 0) + Point(17, 0, 0) + Point(20, 0, 0, 4);
}

class PathPanels : public TypePanelsTest {};

TEST_F(PathPanels, ThePanelShowsTheSelectedPointOfALoadedPath) {
  auto* track = static_cast<CameraTrack*>(
      Make("CameraTrack", ThreePoints("<FOV val=\"60\"/><cStartTriger val=\"Go\"/><cEndTriger val=\"Stop\"/>").c_str()));
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->PointCount(), 3);
  EXPECT_STREQ(gui.GetText("IDCT_EFOV"), "60.000");
  EXPECT_STREQ(gui.GetText("IDCT_ESTRG"), "Go");
  EXPECT_STREQ(gui.GetText("IDCT_EETRG"), "Stop");
  EXPECT_STREQ(gui.GetText("IDCT_ESP"), "");  // no point selected yet
  EXPECT_FALSE(editor->Gizmo().enabled);

  track->SelectHandle(3, false);
  EXPECT_STREQ(gui.GetText("IDCT_ESP"), "1.500");
  EXPECT_STREQ(gui.GetText("IDCT_EFZ"), "0.250");
  EXPECT_STREQ(gui.GetText("IDCT_ERSP"), "3.000");
  EXPECT_EQ(gui.GetState("IDCT_UseTPt"), 1);
  EXPECT_EQ(gui.GetState("IDCT_AutoTangent"), 0);
  EXPECT_EQ(gui.GetState("IDCT_Loop"), 0);
  EXPECT_TRUE(editor->Gizmo().enabled);
  EXPECT_FLOAT_EQ(editor->Gizmo().position[0], 10);
  // A control selected: the gizmo stands on it, the point boxes are empty.
  track->SelectHandle(4, false);
  EXPECT_FLOAT_EQ(editor->Gizmo().position[0], 13);
  EXPECT_STREQ(gui.GetText("IDCT_ESP"), "");
}

TEST_F(PathPanels, BoxesConfirmedWithEnterReachTheTrackAndItsSelectedPoint) {
  auto* track = static_cast<CameraTrack*>(Make("CameraTrack", ThreePoints().c_str()));
  ASSERT_NE(track, nullptr);
  track->SelectHandle(3, false);
  const PathHandle& point = track->path.handles[3];
  struct Case {
    const char* box;
    const char* typed;
    float CameraTrack::*number;  // or null
    float PathHandle::*pointValue;  // or null
    float expected;
  };
  const Case cases[] = {
      {"IDCT_ESP", "3.5", nullptr, &PathHandle::speed, 3.5f},
      {"IDCT_EFZ", "1.25", nullptr, &PathHandle::freezeTime, 1.25f},
      {"IDCT_ERSP", "0.5", nullptr, &PathHandle::rotSpeed, 0.5f},
      {"IDCT_ESP", "fast", nullptr, &PathHandle::speed, 0},  // not a number
      {"IDCT_EFOV", "90", &CameraTrack::fov, nullptr, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed);
    Type(c.box, c.typed);
    EXPECT_FLOAT_EQ(c.number != nullptr ? track->*c.number : point.*c.pointValue, c.expected);
  }
  Type("IDCT_ESTRG", "Bird");
  Type("IDCT_EETRG", "Lamp");
  EXPECT_STREQ(track->startTriger, "Bird");
  EXPECT_STREQ(track->endTriger, "Lamp");
  // Only the selected point took the values.
  EXPECT_FLOAT_EQ(track->path.handles[0].speed, 2);
  EXPECT_FLOAT_EQ(track->path.handles[6].freezeTime, 0);
}

TEST_F(PathPanels, SwitchButtonsToggleTheSelectedPointAndApplyToAllCopiesItsSettings) {
  auto* track = static_cast<CameraTrack*>(Make("CameraTrack", ThreePoints().c_str()));
  ASSERT_NE(track, nullptr);
  // Without a selected point the switches change nothing.
  const std::string before = scene.SaveSceneToText();
  for (const char* button : {"IDCT_UseTPt", "IDCT_AutoTangent", "IDCT_UseRotation", "IDCT_Apply2All"}) Click(button);
  EXPECT_EQ(scene.SaveSceneToText(), before);

  track->SelectHandle(0, false);
  struct Case {
    const char* button;
    bool PathHandle::*flag;
  };
  for (const Case& c : {Case{"IDCT_UseTPt", &PathHandle::useTPoint}, Case{"IDCT_AutoTangent", &PathHandle::autoGenTangent},
                        Case{"IDCT_UseRotation", &PathHandle::useRotation}}) {
    SCOPED_TRACE(c.button);
    bool was = track->path.handles[0].*c.flag;
    Click(c.button);
    EXPECT_EQ(track->path.handles[0].*c.flag, !was);
    EXPECT_EQ(gui.GetState(c.button), was ? 0 : 1);
    EXPECT_EQ(track->path.handles[3].*c.flag, c.flag == &PathHandle::useTPoint);  // point 1 untouched
  }
  // A target switched on starts ahead of its point, not at the origin.
  const PathHandle& first = track->path.handles[0];
  EXPECT_GT(first.tx, 0);
  // Auto tangent on point 0 moved its leaving control, along the path.
  EXPECT_NE(track->path.handles[1].x, 3);
  EXPECT_FLOAT_EQ(track->path.handles[1].y, 0);

  Type("IDCT_ESP", "5");
  Click("IDCT_Apply2All");
  for (size_t i = 0; i < track->path.handles.size(); i += 3) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(track->path.handles[i].speed, 5);
    EXPECT_TRUE(track->path.handles[i].autoGenTangent);
    EXPECT_TRUE(track->path.handles[i].useRotation);
  }
}

// The structural buttons of both path panels.
struct PathButtons {
  const char* type;
  const char* add;
  const char* del;
  const char* loop;
  const char* speed;
};
const PathButtons kPathPanels[] = {
    {"CameraTrack", "IDCT_Add", "IDCT_Del", "IDCT_Loop", "IDCT_ESP"},
    {"Track", "IDTRK_Add", "IDTRK_Del", "IDTRK_Loop", "IDTRK_ESP"},
};

TEST_F(PathPanels, PointsAreAddedAtTheViewDeletedAndLoopedAndEachEditIsUndone) {
  for (const PathButtons& p : kPathPanels) {
    SCOPED_TRACE(p.type);
    auto* node = static_cast<PathNode*>(Make(p.type));
    ASSERT_NE(node, nullptr);
    scene.View() = Viewpoint{1, 2, 3, 0, 0};  // looking along +x
    // An empty path: Add makes the first point at the eye, selected.
    Click(p.add);
    ASSERT_EQ(node->path.handles.size(), 1u);
    EXPECT_FLOAT_EQ(node->path.handles[0].y, 2);
    EXPECT_EQ(node->selectedHandle, 0);
    // Then after the selected point: a new segment, its point at the eye.
    scene.View() = Viewpoint{11, 2, 3, 0, 0};
    Click(p.add);
    ASSERT_EQ(node->path.handles.size(), 4u);
    EXPECT_EQ(node->selectedHandle, 3);
    EXPECT_FLOAT_EQ(node->path.handles[3].x, 11);
    EXPECT_FLOAT_EQ(node->path.handles[3].speed, 2);
    EXPECT_STREQ(gui.GetText(p.speed), "2.000");
    // Loop needs five handles: nothing happens on two points.
    Click(p.loop);
    EXPECT_FALSE(node->path.looped);
    // A third point inserted after the first, between the two.
    node->SelectHandle(0, false);
    scene.View() = Viewpoint{6, 5, 3, 0, 0};
    Click(p.add);
    ASSERT_EQ(node->path.handles.size(), 7u);
    EXPECT_EQ(node->selectedHandle, 3);
    EXPECT_FLOAT_EQ(node->path.handles[3].y, 5);
    EXPECT_FLOAT_EQ(node->path.handles[6].x, 11);
    Click(p.loop);
    EXPECT_TRUE(node->path.looped);
    EXPECT_EQ(gui.GetState(p.loop), 1);

    // Undo takes back the loop, then the inserted point.
    const std::string looped = scene.SaveSceneToText();
    Undo();
    node = static_cast<PathNode*>(editor->SelectedNode());
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->path.looped);
    EXPECT_EQ(node->path.handles.size(), 7u);
    Undo();
    node = static_cast<PathNode*>(editor->SelectedNode());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->path.handles.size(), 4u);
    EXPECT_NE(scene.SaveSceneToText(), looped);

    // Delete: the selected point with its controls; with none selected, nothing.
    node->SelectHandle(-1, false);
    Click(p.del);
    EXPECT_EQ(node->path.handles.size(), 4u);
    node->SelectHandle(3, false);
    Click(p.del);
    EXPECT_EQ(node->path.handles.size(), 1u);
    EXPECT_EQ(node->selectedHandle, -1);
    EXPECT_FALSE(editor->Gizmo().enabled);
    editor->Select(nullptr, nullptr);
  }
}

TEST_F(PathPanels, DeletingPointZeroOfALoopedPathClosesItOnTheNewFirstPoint) {
  std::string points = "<offset_x val=\"0\"/><offset_y val=\"0\"/><offset_z val=\"0\"/><Loped val=\"1\"/>";
  const float xs[] = {0, 3, 7, 10, 13, 17, 20, 13, 7, 0};  // three points and the repeat of point 0
  for (float x : xs) points += Point(x, 0, x == 20 || x == 10 ? 5 : 0);
  auto* track = static_cast<Track*>(Make("Track", points.c_str()));
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->PointCount(), 3);
  track->SelectHandle(0, false);
  Click("IDTRK_Del");
  ASSERT_EQ(track->path.handles.size(), 7u);
  EXPECT_TRUE(track->path.looped);
  EXPECT_FLOAT_EQ(track->path.handles.back().x, track->path.handles[0].x);
  EXPECT_FLOAT_EQ(track->path.handles.back().z, track->path.handles[0].z);
}

TEST_F(PathPanels, HandlesArePickedOnScreenAndMovedWithTheGizmo) {
  auto* track = static_cast<CameraTrack*>(Make("CameraTrack", ThreePoints().c_str()));
  ASSERT_NE(track, nullptr);
  // Looking from 30 units in front of point 1 straight at it.
  RenderDevice& device = services.device;
  device.LookAt({10, 0, -30}, {10, 0, 0}, {0, 1, 0});
  // A 90 degree square view: a point d units off the axis at depth 30 lies
  // d / 60 of the view from the centre.
  device.SetProjection(Float4x4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, -0.05f, 0}}});
  const int kLeft = 1;
  // A press away from every handle selects nothing; one at the centre takes point 1.
  track->HandleMouse(0.05f, 0.95f, 0, 0, 0, 0, kLeft);
  EXPECT_EQ(track->selectedHandle, -1);
  EXPECT_FALSE(track->inputCaptured);
  track->HandleMouse(0.05f, 0.95f, 0, 0, 0, 0, 0);
  track->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, kLeft);
  EXPECT_EQ(track->selectedHandle, 3);
  EXPECT_FALSE(track->targetSelected);
  EXPECT_TRUE(track->inputCaptured);
  // Held down, the press is not repeated.
  track->selectedHandle = -1;
  track->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, kLeft);
  EXPECT_EQ(track->selectedHandle, -1);
  track->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, 0);

  // The target 4 units above point 1 lies above the centre of the view.
  bool target = false;
  int above = track->HandleAt(device.GetView(), device.GetProjection(), 0.5f, 0.5f - 4.0f / 60, target);
  EXPECT_EQ(above, 3);
  EXPECT_TRUE(target);
  // Handles behind the eye are never picked.
  device.LookAt({10, 0, -30}, {10, 0, -60}, {0, 1, 0});
  EXPECT_EQ(track->HandleAt(device.GetView(), device.GetProjection(), 0.5f, 0.5f, target), -1);

  // Point 1 moved with the gizmo carries its two controls; the others stay.
  track->SelectHandle(3, false);
  TransformGizmo& gizmo = editor->Gizmo();
  gizmo.position[1] = 2;
  track->ApplyManipulator();
  for (size_t i : {2u, 3u, 4u}) EXPECT_FLOAT_EQ(track->path.handles[i].y, 2) << i;
  for (size_t i : {1u, 5u, 6u}) EXPECT_FLOAT_EQ(track->path.handles[i].y, 0) << i;
  // A control moves alone.
  track->SelectHandle(5, false);
  gizmo.position[2] = -1;
  track->ApplyManipulator();
  EXPECT_FLOAT_EQ(track->path.handles[5].z, -1);
  EXPECT_FLOAT_EQ(track->path.handles[6].z, 0);
  // The target moves, not its point.
  track->SelectHandle(3, true);
  EXPECT_FLOAT_EQ(gizmo.position[1], 4);
  gizmo.position[0] = 12;
  track->ApplyManipulator();
  EXPECT_FLOAT_EQ(track->path.handles[3].tx, 12);
  EXPECT_FLOAT_EQ(track->path.handles[3].x, 10);
  // The moved handles are saved.
  editor->CommitEdit();
  EXPECT_NE(scene.SaveSceneToText().find("val=\"12"), std::string::npos);
}

}  // namespace
