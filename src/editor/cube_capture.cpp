// The cube map capture: six 90-degree views into the faces of a cube render
// target, read back and written as a DDS cube.
#include "editor/cube_capture.h"

#include <cstring>

#include "platform/file_io.h"
#include "render/dds.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

// A left-handed perspective: 90 degrees, aspect 1, near 0.01, far 5000.
Float4x4 CubeFaceProjection() {
  // The near and far planes feed only the depth terms; the 90-degree view with aspect 1 needs no
  // tangent at run time.
  constexpr float kNear = 0.01f, kFar = 5000.0f;
  Float4x4 p{};
  p.m[0][0] = 1, p.m[1][1] = 1;  // 1 / tan(45 degrees)
  // With w taken from view-space z (m[2][3] = 1), depth is (z * m22 + m32) / z, so z = 0.01 gives
  // 0 and z = 5000 gives 1.
  p.m[2][2] = kFar / (kFar - kNear);
  p.m[2][3] = 1;
  p.m[3][2] = -kNear * kFar / (kFar - kNear);
  return p;
}

struct Face {
  Float3 direction, up;
};
// The faces in a cube texture's order, with the up vectors cube maps use.
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

// Returns false so callers can write return Fail(...); a null error just drops the reason.
bool Fail(std::string* error, const char* why) {
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace

// Saves the device's view, projection, camera, viewport and render target, draws each face, then
// restores all of them before encoding and writing the file.
bool CaptureCubeMap(Scene& scene, const std::string& path, std::string* error) {
  RenderDevice& device = scene.Services().device;
  GpuDevice* gpu = device.Device();
  if (gpu == nullptr) return Fail(error, "no render device");
  GpuTexture* cube = nullptr;
  GpuSurface* depth = nullptr;
  if (GpuFailed(device.CreateTexture(&cube, kCubeCaptureEdge, kCubeCaptureEdge, 7, kFmtA8R8G8B8)) ||
      GpuFailed(device.CreateDepthSurface(&depth, kCubeCaptureEdge, kCubeCaptureEdge))) {
    // Both are released whichever creation failed, since either may have succeeded.
    device.ReleaseTexture(cube);
    device.ReleaseSurface(depth);
    return Fail(error, "the device cannot make a cube render target");
  }

  // These are put back after the loop, in the block that starts with PopRenderTarget.
  const Float4x4 view = device.GetView(), projection = device.GetProjection();
  Float3 eye, at, up;
  device.GetCamera(eye, at, up);
  const GpuViewport viewport = device.GetViewport();
  device.PushRenderTarget();
  device.SetProjection(CubeFaceProjection());
  const Viewpoint& v = scene.View();
  // Every face is drawn from this one eye; only the look direction and up vector change per face.
  const Float3 from{v.xc, v.yc, v.zc};

  DdsImage image;
  image.kind = DdsKind::kCube;
  image.format = kDdsA8R8G8B8;
  image.width = image.height = kCubeCaptureEdge;
  // Sized for all six faces up front, so each memcpy at SurfaceOffset(i, 0) lands inside it.
  image.data.resize(image.TotalSize());
  // A face that fails to read back does not stop the loop: the other faces are still drawn and the
  // device state is still restored before the failure is reported.
  bool read = true;
  for (int i = 0; i < 6; ++i) {
    GpuSurface* face = device.GetSurface(cube, uint32_t(i), 7);
    device.SetRenderTarget(face, depth);
    device.SetViewport(0, 0, kCubeCaptureEdge, kCubeCaptureEdge);
    device.LookAt(from, from + kFaces[i].direction, kFaces[i].up);
    device.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device.BeginScene();
    scene.Render(false);  // the scene alone: no grid, box or gizmo
    device.EndScene();
    std::vector<uint32_t> pixels;
    // A face must hold 256 x 256 = 65536 words (262144 bytes), exactly what its slot in image.data
    // takes.
    if (face == nullptr || GpuFailed(gpu->ReadSurface(face, pixels)) ||
        pixels.size() != size_t(kCubeCaptureEdge) * kCubeCaptureEdge)
      read = false;
    else  // A8R8G8B8 is 0xAARRGGBB words in the file's byte order
      std::memcpy(image.data.data() + image.SurfaceOffset(uint32_t(i), 0), pixels.data(), pixels.size() * 4);
    // Each face surface is released within its own iteration, so none outlives the loop.
    device.ReleaseSurface(face);
  }

  device.PopRenderTarget();
  device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  device.SetProjection(projection);
  // SetView comes after LookAt, so the view matrix saved at the start is the last one set.
  device.LookAt(eye, at, up);
  device.SetView(view);
  device.ReleaseSurface(depth);
  device.ReleaseTexture(cube);
  // Checked only after cleanup, so a failed read still leaves the device as it was.
  if (!read) return Fail(error, "a face of the cube could not be read back");
  std::vector<uint8_t> bytes;
  if (!WriteDds(image, bytes)) return Fail(error, "the cube map could not be encoded");
  std::string why;
  if (!WriteFileAtomically(path, bytes.data(), bytes.size(), 0644, &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  return true;
}
