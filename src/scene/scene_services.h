// SceneServices: what a scene's nodes reach beyond the scene itself: the
// render device with the texture cache, effect cache and geometry buffers
// over it, the mesh cache, the animation stores, and where loaders read
// their files (the media pack or the disk). The program (saver shell, tools)
// or a test owns one and hands it to its Scene; nodes reach it through their
// scene, so two scenes with their own services share no cache entries.
#pragma once

#include <string>
#include <vector>

#include "media/media_pack.h"
#include "model/anim_controller.h"
#include "model/emd_cache.h"
#include "render/render_services.h"

class PanelControls;  // scene/panel_controls.h

class SceneServices : public RenderServices {
 public:
  // Over the program's device (created or not); the caches write their
  // failures to log when one is given.
  explicit SceneServices(RenderDevice& device, Log* log = nullptr)
      : RenderServices(device, log), meshes(*this), animGraphs(animSequences) {}

  EmdCache meshes;
  AnimSequenceStore animSequences;
  AnimGraphStore animGraphs;  // reads clips through animSequences
  // The editor's type panel controls; null outside the editor (the types'
  // panel operations then do nothing).
  PanelControls* panels = nullptr;
  // Where the editor's own files ("Data/Editor/..."; its GUI files, the
  // terrain's brushes) are read: the editor's data root, ending in a
  // separator; empty outside the editor (nothing reads them then).
  std::string editorDataRoot;

  // [SECTION] Where loaders read
  // Switches every loader (textures, effects, meshes, animation files and
  // ReadMedia) to members of pack: the saver reads everything from its pack.
  void ReadFromPack(PackView pack);
  bool FromPack() const { return fromPack_; }
  // A file as the loaders read it: a pack member (names match as the pack
  // matches them) once switched to the pack, else a file under the working
  // folder. False when it is missing.
  bool ReadMedia(const std::string& name, std::vector<uint8_t>& out) const;

 private:
  bool fromPack_ = false;
  PackView pack_;
};

// A device that is never created with the services over it: for programs
// and tests that load, check, play and save scenes without drawing.
struct DevicelessServices {
  RenderDevice device;
  SceneServices services{device};
  operator SceneServices&() { return services; }
};
