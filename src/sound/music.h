// The "Music" node type: a start piece that plays once and hands over to a looping piece, with
// its volume fading towards Volume when activated and towards silence when deactivated (the
// music keeps running while silent). Plays through the SoundSystem's streams.
#pragma once

#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class Music : public SceneNode {
 public:
  // Music has no place in the world: the gizmo is off while it is selected.
  void PlaceManipulator() override { SwitchGizmoOff(*this); }
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void LoadResources() override;
  void Update(float seconds, int tag) override;
  void SetActive(bool value) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void Release() override;

  // The end of the start piece: the loop piece takes over at the current volume.
  static void HandOver(void* music);

  // [SECTION] Properties
  FileValue Start;
  FileValue Loop;
  float Volume = 100;   // 0..100
  float FadeTime = 2;   // seconds for a fade over the whole range

  // [SECTION] Playing state
  int startStream = -1;
  int loopStream = -1;
  int selector = 0;  // 0: the start piece is current, 1: the loop piece
  float targetVolume = 0;
  float currentVolume = 100;

 private:
  void LoadStreams();
  void FreeStreams();
};
