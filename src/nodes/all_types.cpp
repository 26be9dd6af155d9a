// The program's type registry: every node and modifier type, registered in
// the fixed order that is also the order of the editor's type buttons and
// modifier list. Filled during static initialisation, before main runs.
#include "nodes/all_types.h"

#include "nodes/billboards/billboards.h"
#include "nodes/billboards/flare.h"
#include "nodes/billboards/ptl_flare.h"
#include "nodes/billboards/sun.h"
#include "nodes/camera/animated_camera.h"
#include "nodes/camera/camera_track.h"
#include "nodes/camera/static_camera.h"
#include "nodes/camera/track.h"
#include "nodes/light/ambient_light.h"
#include "nodes/light/direction_light.h"
#include "nodes/light/point_light.h"
#include "nodes/model/model.h"
#include "nodes/overlay/clock3d.h"
#include "nodes/overlay/messages.h"
#include "nodes/overlay/x_day.h"
#include "nodes/particles/particale_box_emmiter.h"
#include "nodes/particles/particale_emmiter.h"
#include "nodes/particles/particale_model_box_emmiter.h"
#include "nodes/particles/particale_model_emmiter.h"
#include "nodes/screen/back2d.h"
#include "nodes/screen/dof.h"
#include "nodes/screen/fade.h"
#include "nodes/screen/glow.h"
#include "nodes/terrain/decals.h"
#include "nodes/terrain/global_shadow.h"
#include "nodes/terrain/grass.h"
#include "nodes/terrain/terra_hide.h"
#include "nodes/terrain/terrain.h"
#include "nodes/water/flat_ocean.h"
#include "nodes/water/ocean.h"
#include "nodes/water/proj_texture.h"
#include "nodes/water/reflection.h"
#include "nodes/water/sky_box.h"
#include "nodes/logic/attach_gfx.h"
#include "nodes/logic/dual_triger.h"
#include "nodes/logic/saver_controller.h"
#include "nodes/logic/track_gfx.h"
#include "nodes/logic/triger.h"
#include "sound/music.h"
#include "sound/sfx.h"

void RegisterBuiltinTypes(TypeRegistry& r) {
  // Node types and modifier types each keep their own sequence; the
  // interleaving is the order in which the descriptors come into being.
  r.AddNodeType(Model::Type());
  r.AddNodeType(BillBoards::Type());
  r.AddNodeType(Flare::Type());
  r.AddNodeType(ParticaleBoxEmmiter::Type());
  r.AddNodeType(ParticaleEmmiter::Type());
  r.AddNodeType(ParticaleModelBoxEmmiter::Type());
  r.AddNodeType(ParticaleModelEmmiter::Type());
  r.AddNodeType(Terrain::Type());

  r.AddGfxType(Decals::Type());
  r.AddGfxType(Grass::Type());
  r.AddGfxType(GlobalShadow::Type());
  r.AddGfxType(TerraHide::Type());

  r.AddNodeType(FlatOcean::Type());
  r.AddGfxType(ProjTexture::Type());
  r.AddGfxType(Reflection::Type());
  r.AddNodeType(Ocean::Type());
  r.AddNodeType(SkyBox::Type());
  r.AddNodeType(Sun::Type());
  r.AddNodeType(AmbientLight::Type());
  r.AddNodeType(DirectionLight::Type());
  r.AddNodeType(PointLight::Type());

  r.AddGfxType(PtLFlare::Type());
  r.AddNodeType(Back2D::Type());
  r.AddNodeType(Fade::Type());
  r.AddNodeType(Glow::Type());
  r.AddNodeType(DOF::Type());
  r.AddNodeType(StaticCamera::Type());
  r.AddNodeType(CameraTrack::Type());
  r.AddNodeType(AnimatedCamera::Type());
  r.AddNodeType(Track::Type());

  r.AddGfxType(TrackGfx::Type());
  r.AddNodeType(Triger::Type());
  r.AddNodeType(DualTriger::Type());
  r.AddNodeType(Music::Type());
  r.AddNodeType(SFX::Type());
  r.AddNodeType(Clock3D::Type());
  r.AddNodeType(SaverController::Type());

  r.AddGfxType(AttachGfx::Type());
  r.AddNodeType(Messages::Type());
  r.AddNodeType(XDay::Type());
}

const TypeRegistry& ProgramTypes() {
  static TypeRegistry registry = [] {
    TypeRegistry filled;
    RegisterBuiltinTypes(filled);
    return filled;
  }();
  return registry;
}

namespace {
// Complete before main: nothing can find the registry half filled.
[[maybe_unused]] const TypeRegistry& kFilledBeforeMain = ProgramTypes();
}  // namespace
