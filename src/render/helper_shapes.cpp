// The editor's helper shapes drawn by the render device: shaded spheres and
// latitude bands for light and angle markers, and rotation circles whose
// front half can be highlighted. Untextured, drawn through the fixed pipeline.
#include "render/render_device.h"

#include <algorithm>
#include <cmath>

namespace {

// Field order matters: position then diffuse colour is the layout kHelperFvf declares, and every
// draw passes sizeof(HelperVertex) as the stride.
struct HelperVertex {
  float x, y, z;
  uint32_t colour;
};
constexpr uint32_t kHelperFvf = kFvfXyz | kFvfDiffuse;

HelperVertex SphereVertex(float latitude, float longitude) {
  constexpr float kDeg = 0.017453292f;
  float x = std::cos(latitude * kDeg) * std::cos(longitude * kDeg), y = std::sin(latitude * kDeg),
        z = std::cos(latitude * kDeg) * std::sin(longitude * kDeg);
  // Points facing away clamp to 0, so the shade runs from 125 to about 197. At latitude 0 and
  // longitude 0 the point is (1, 0, 0), which gives (1/3 + 1) * 0.5 * 250 = 166.7, stored as 166.
  float shade = (std::max(0.0f, (x + y + z) / 3.0f) + 1.0f) * 0.5f * 250.0f;
  uint32_t v = static_cast<uint32_t>(shade);
  return {x, y, z, v << 16 | v << 8 | v};  // alpha 0
}

// Fills triangles for latitude bands from minLat to maxLat (20-degree steps)
// and 10 sectors of 36 degrees; returns the triangle count.
uint32_t BuildSphere(HelperVertex* out, uint32_t capacity, float minLat, float maxLat) {
  uint32_t n = 0;
  // The small tolerance stops float rounding from adding a sliver band. For -90 to 90 this makes 9
  // bands, and 9 * 10 * 2 = 180 triangles.
  for (float lat = minLat; lat < maxLat - 1e-3f; lat += 20.0f) {
    // The last band is cut at maxLat. From -90 to -5 the bands end at -70, -50, -30, -10 and then
    // -5.
    float next = std::min(lat + 20.0f, maxLat);
    for (int sector = 0; sector < 10; ++sector) {
      float a = sector * 36.0f, b = a + 36.0f;
      // capacity counts triangles. A pair that would not fit ends the build early, so only part of
      // the range may be covered.
      if (n + 2 > capacity) return n;
      HelperVertex* t = out + n * 3;
      t[0] = SphereVertex(lat, a), t[1] = SphereVertex(next, a), t[2] = SphereVertex(next, b);
      t[3] = SphereVertex(lat, a), t[4] = SphereVertex(next, b), t[5] = SphereVertex(lat, b);
      n += 2;
    }
  }
  return n;
}

}  // namespace

void RenderDevice::CreateHelperGeometry() {
  HelperVertex vertices[kSphereTriangles * 3];
  uint32_t triangles = BuildSphere(vertices, kSphereTriangles, -90.0f, 90.0f);
  if (GpuFailed(device_->CreateVertexBuffer(sizeof(vertices), 0, kHelperFvf, &sphereBuffer_))) return;
  // The buffer is sized for the whole array, but only the triangles actually built are copied in.
  FillBuffer(sphereBuffer_, vertices, triangles * 3 * sizeof(HelperVertex));
}

void RenderDevice::DrawSphereBands(const Float3& position, float scale, uint32_t colour, float minLat, float maxLat,
                                   const Float4x4& rotation) {
  GpuDevice& d = *device_;
  Float4x4 previous = world_;
  // Scale, then rotation, then translation in multiplication order: a unit sphere of radius scale
  // placed at position.
  SetWorld(MatrixMultiply(MatrixMultiply(MatrixScaling(scale, scale, scale), rotation),
                          MatrixTranslation(position.x, position.y, position.z)));
  d.SetRenderState(kRsLighting, 0);
  d.SetRenderState(kRsTextureFactor, colour);
  // The colour multiplies the grey shading; its alpha is the helper's opacity.
  d.SetTextureStageState(0, kTssColorOp, kTopModulate);
  d.SetTextureStageState(0, kTssColorArg1, kTaTFactor);
  d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
  d.SetTextureStageState(0, kTssAlphaArg1, kTaTFactor);
  d.SetRenderState(kRsAlphaBlendEnable, 1);
  d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  // The bound texture keeps an extra reference while stage 0 is unbound. That way it is still
  // alive when it is rebound below, and the reference is dropped after.
  GpuTexture* texture = d.GetTexture(0);
  if (texture != nullptr) texture->AddRef();
  d.SetTexture(0, nullptr);
  d.SetFVF(kHelperFvf);
  // Only the full -90 to 90 range uses the prebuilt buffer. A narrower range is rebuilt on the
  // stack each call, and an empty one draws nothing.
  if (minLat <= -90.0f && maxLat >= 90.0f && sphereBuffer_ != nullptr) {
    d.SetStreamSource(0, sphereBuffer_, 0, sizeof(HelperVertex));
    d.DrawPrimitive(kPrimTriangleList, 0, kSphereTriangles);
  } else {
    HelperVertex vertices[kSphereTriangles * 3];
    uint32_t triangles = BuildSphere(vertices, kSphereTriangles, minLat, maxLat);
    if (triangles > 0) d.DrawPrimitiveUP(kPrimTriangleList, triangles, vertices, sizeof(HelperVertex));
  }
  d.SetTexture(0, texture);
  if (texture != nullptr) texture->Release();
  ResetFirstStage();
  d.SetRenderState(kRsAlphaBlendEnable, 0);
  d.SetRenderState(kRsDestBlend, kBlendOne);
  SetWorld(previous);
}

void RenderDevice::DrawHelperSphere(float x, float y, float z, float scale, uint32_t colour) {
  if (!device_) return;
  DrawSphereBands({x, y, z}, scale, colour, -90.0f, 90.0f);
}

void RenderDevice::DrawAngleHelper(const Float3& position, float scale, uint32_t colour, float minAngle, float maxAngle,
                                   const Float4x4& rotation) {
  if (!device_) return;
  // Latitudes run from -90 at -Y to 90 at +Y.
  float lo = std::clamp(std::min(minAngle, maxAngle), 0.0f, 180.0f) - 90.0f;
  // Angles may come in either order and are clamped to 0..180 first. For example, 120 and 30 give
  // a band from latitude -60 to 30.
  float hi = std::clamp(std::max(minAngle, maxAngle), 0.0f, 180.0f) - 90.0f;
  DrawSphereBands(position, scale, colour, lo, hi, rotation);
}

void RenderDevice::DrawRotationCircle(const Float3& centre, float radius, int axis, uint32_t colourFront,
                                      uint32_t colourBack, bool highlight) {
  if (!device_) return;
  GpuDevice& d = *device_;
  constexpr float kDeg = 0.017453292f;
  HelperVertex lines[72];
  // A segment is front when both of its ends have a smaller view-space z than the centre, using
  // the current world and view matrices.
  Float4x4 worldView = MatrixMultiply(world_, view_);
  float centreDepth = TransformCoord(centre, worldView).z;
  float r = 0.7f * radius;
  // Point i sits at i * 10 degrees, so point 36 meets point 0. Axis 0 draws in the YZ plane, 1 in
  // XZ, and any other value in XY.
  auto point = [&](int i) {
    float a = i * 10.0f * kDeg, c = std::cos(a) * r, s = std::sin(a) * r;
    Float3 p = centre;
    if (axis == 0) p.y += c, p.z += s;
    else if (axis == 1) p.x += c, p.z += s;
    else p.x += c, p.y += s;
    return p;
  };
  for (int i = 0; i < 36; ++i) {
    Float3 a = point(i), b = point(i + 1);
    bool front = highlight && TransformCoord(a, worldView).z < centreDepth && TransformCoord(b, worldView).z < centreDepth;
    uint32_t colour = front ? colourFront : colourBack;
    lines[i * 2] = {a.x, a.y, a.z, colour};
    lines[i * 2 + 1] = {b.x, b.y, b.z, colour};
  }
  // The four states changed below are read first and put back after the draw.
  uint32_t lighting = 0, zFunc = 0, colorOp = 0, colorArg1 = 0;
  d.GetRenderState(kRsLighting, &lighting);
  d.GetRenderState(kRsZFunc, &zFunc);
  d.GetTextureStageState(0, kTssColorOp, &colorOp);
  d.GetTextureStageState(0, kTssColorArg1, &colorArg1);
  d.SetRenderState(kRsLighting, 0);
  // The depth test always passes, so the whole circle shows through other geometry.
  d.SetRenderState(kRsZFunc, kCmpAlways);
  d.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  d.SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
  d.SetFVF(kHelperFvf);
  d.DrawPrimitiveUP(kPrimLineList, 36, lines, sizeof(HelperVertex));
  d.SetRenderState(kRsLighting, lighting);
  d.SetRenderState(kRsZFunc, zFunc);
  d.SetTextureStageState(0, kTssColorOp, colorOp);
  d.SetTextureStageState(0, kTssColorArg1, colorArg1);
}
