// DescribeEmd (model_info.h).
#include <cstdarg>
#include <cstdio>

#include "model/emd_data.h"
#include "model/emd_geometry.h"
#include "model/model_info.h"

namespace {

// Formats into a fixed 1024-byte buffer, so vsnprintf cuts off any longer text, then appends the
// result and a newline to out.
void Line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string& out, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  out += text;
  out += '\n';
}

// Joins the names with ", " and shows an empty name as "(empty)", so it still takes a visible
// place; an empty list gives an empty string.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& n : names) {
    if (!joined.empty()) joined += ", ";
    joined += n.empty() ? "(empty)" : n;
  }
  return joined;
}

}  // namespace

// If parsing fails, out keeps its old contents and error holds the parser's message. An object too
// big for 16-bit indices does not fail the call; it turns into a final "loadable: no" line.
bool DescribeEmd(const uint8_t* bytes, size_t size, std::string& out, std::string& error) {
  EmdFile file;
  if (!ParseEmd(bytes, size, file, error)) return false;
  out.clear();
  Line(out, "format: EMD");
  Line(out, "version: 0x%04X", file.version);
  Line(out, "materials: %zu", file.materials.size());
  for (size_t i = 0; i < file.materials.size(); ++i) {
    const EmdMaterial& m = file.materials[i];
    Line(out, "material %zu: wrap %d %d, textures: %s", i, m.wrapU, m.wrapV,
         m.textures.empty() ? "none" : JoinNames(m.textures).c_str());
  }
  Line(out, "bones: %zu", file.bones.size());
  std::vector<std::string> locatorNames;
  for (const EmdLocator& l : file.locators) locatorNames.push_back(l.name);
  if (locatorNames.empty())
    Line(out, "locators: 0");
  else
    Line(out, "locators: %zu (%s)", locatorNames.size(), JoinNames(locatorNames).c_str());
  // GPU vertices are summed even for an object that fails BuildEmdGeometry, because that call
  // still fills its vertices.
  size_t faces = 0, gpuVertices = 0;
  EmdBox box;
  std::string tooBig;
  for (const EmdObject& object : file.objects) {
    for (const EmdFaceGroup& g : object.faceGroups) faces += g.FaceCount();
    EmdObjectGeometry geometry;
    std::string message;
    // Only the first failing object's message is kept.
    if (!BuildEmdGeometry(object, int(file.bones.size()), geometry, message) && tooBig.empty()) tooBig = message;
    gpuVertices += geometry.vertices.size();
    box.Add(EmdObjectBox(object));
  }
  Line(out, "objects: %zu", file.objects.size());
  Line(out, "faces: %zu", faces);
  Line(out, "gpu_vertices: %zu", gpuVertices);
  if (box.Empty())
    Line(out, "box: empty");
  else
    Line(out, "box: min %g %g %g max %g %g %g", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
  if (!tooBig.empty()) Line(out, "loadable: no (%s)", tooBig.c_str());
  return true;
}
