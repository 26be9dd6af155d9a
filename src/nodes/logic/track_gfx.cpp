// The "Track" modifier type: its descriptor, XML, play start and stop, and
// the per-frame walk that places its node and activates triggers.
#include "nodes/logic/track_gfx.h"

#include <cstring>

#include "nodes/camera/track.h"
#include "base/quaternion.h"
#include "render/render_device.h"
#include "base/fixed_text.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"
#include "scene/viewpoint.h"
#include "base/xml_values.h"

#include <tinyxml.h>

const GfxTypeInfo& TrackGfx::Type() {
  static const GfxType<TrackGfx> type({.typeName = "Track",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_Track_GUI.txt",
                                     .dialogName = "IDD_GFXTrack"},
                                   {"Model", "PointLight", "ParticaleEmmiter",
                                    "ParticaleBoxEmmiter", "ParticaleModelEmmiter",
                                    "ParticaleModelBoxEmmiter", "SFX", "BillBoards", "Clock3D",
                                    "Flare"});
  return type;
}

void TrackGfx::Attach(SceneNode& node) {
  owner = &node;
  RegisterRender(1);
  trackName[0] = trigerName[0] = '\0';
  moving = false;
  rotate = 0;
  track = nullptr;
  selectedAction = -1;
}

void TrackGfx::Release() {
  UnregisterRender();
}

void TrackGfx::OnPlayStart() {
  track = nullptr;
  Scene* scene = OwnerScene();
  if (scene == nullptr || owner == nullptr) return;
  if (const std::vector<SceneNode*>* list = scene->Index().Find("Track")) {
    for (SceneNode* node : *list) {
      if (std::strcmp(node->GetName(), trackName) == 0) {
        track = dynamic_cast<Track*>(node);
        break;
      }
    }
  }
  if (track == nullptr || track->PointCount() < 2) return;
  moving = true;
  cursor = TrackCursor();
  track->Start(cursor, 0);
  for (int i = 0; i < 3; ++i) savedPosition[i] = owner->position[i];
}

void TrackGfx::OnPlayStop() {
  if (!moving || owner == nullptr) return;
  moving = false;
  // Back to where it started; the orientation stays as it was last.
  for (int i = 0; i < 3; ++i) owner->position[i] = savedPosition[i];
  owner->transformDirty = 1;
  owner->Update(0, 0);
}

void TrackGfx::StartTestRun() {
  if (owner == nullptr) return;
  savedRotation = owner->rotation;
  OnPlayStart();
  inputCaptured = true;
}

void TrackGfx::EndTestRun() {
  if (owner != nullptr && moving) {
    for (int i = 0; i < 3; ++i) owner->position[i] = savedPosition[i];
    owner->rotation = savedRotation;
    owner->transformDirty = 1;
    owner->Update(0, 0);
  }
  moving = false;
  inputCaptured = false;
  track = nullptr;
}

void TrackGfx::Update(float seconds, int tag) {
  (void)tag;
  if (!moving || track == nullptr || owner == nullptr) return;
  Scene* scene = OwnerScene();
  bool playing = scene != nullptr && scene->IsPlaying();
  if (owner->IsActive() || !playing) {
    track->Advance(cursor, seconds);
    if (cursor.endReached && scene != nullptr) scene->ActivateNodeByName(trigerName);
    if (cursor.passedKey != -1 && scene != nullptr) {
      for (const TrackAction& action : actions)
        if (action.index == cursor.passedKey) scene->ActivateNodeByName(action.triger);
    }
  }
  owner->position[0] = cursor.position.x;
  owner->position[1] = cursor.position.y;
  owner->position[2] = cursor.position.z;
  Quaternion turn = QuaternionRotationMatrix(MatrixRotationY((rotate + 90.0f) * kDegreesToRadians));
  owner->rotation = MatrixRotationQuaternion(QuaternionMultiply(cursor.orientation, turn));
  owner->transformDirty = 1;
  owner->Update(0, 0);
}

int TrackGfx::Render(int unused, int order) {
  (void)unused;
  (void)order;
  RenderDevice& device = Services().device;
  if (!selected || track == nullptr || !device.HasDevice()) return 0;
  const CameraPath& path = track->path;
  for (int s = 0; s < path.SegmentCount(); ++s)
    for (int i = 0; i < 10; ++i) {
      Float3 p = path.CurvePoint(s, 1.0f - float(i) / 10);
      device.DrawHelperSphere(p.x, p.y, p.z, 0.1f, 0x88FFFFFFu);
    }
  if (selectedAction >= 0 && size_t(selectedAction) < actions.size()) {
    int key = actions[size_t(selectedAction)].index;
    if (key >= 0 && 3 * key < int(path.handles.size())) {
      Float3 p = path.HandlePosition(3 * key);
      device.DrawHelperSphere(p.x, p.y, p.z, 0.45f, 0xaaffff00u);
    }
  }
  return 0;
}

void TrackGfx::SaveProperties(XmlWriter& writer) {
  writer.WriteTextTwoLines(5, "TrackName", trackName);
  writer.WriteTextTwoLines(5, "TrigerName", trigerName);
  for (const TrackAction& action : actions) {
    writer.WriteLine(5, "<Action>\n");
    writer.WriteText(6, "triger", action.triger);
    writer.WriteInt(6, "index", action.index);
    writer.WriteLine(5, "</Action>\n");
  }
  writer.WriteFloat(5, "Rotate", rotate);
}

void TrackGfx::LoadProperties(const TiXmlElement& properties) {
  ReadText(properties, "TrackName", trackName);
  ReadText(properties, "TrigerName", trigerName);
  actions.clear();
  for (const TiXmlElement* e = properties.FirstChildElement("Action"); e != nullptr;
       e = e->NextSiblingElement("Action")) {
    TrackAction action;
    ReadText(*e, "triger", action.triger);
    ReadInt(*e, "index", action.index);
    actions.push_back(action);
  }
  ReadFloat(properties, "Rotate", rotate);
}
