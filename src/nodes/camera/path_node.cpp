// PathNode: walking through the node's state, the path XML, and the editor's
// helper spheres at the target points.
#include "nodes/camera/path_node.h"

#include "render/render_device.h"
#include "scene/scene_services.h"

void PathNode::SaveProperties(XmlWriter& writer) { path.Save(writer, 5); }

void PathNode::LoadProperties(const TiXmlElement& properties) { path.Load(properties); }

void PathNode::Start(TrackCursor& cursor, int point) {
  walk = cursor;
  path.Start(walk, point);
  cursor = walk;
}

void PathNode::Advance(TrackCursor& cursor, float seconds) {
  walk = cursor;
  path.Advance(walk, seconds);
  cursor = walk;
}

int PathNode::Render(int unused, int order) {
  (void)unused;
  (void)order;
  RenderDevice& device = Services().device;
  if (!device.HasDevice() || ScenePlaying()) return 0;
  // Target points; the points themselves are drawn small so the curve can be followed.
  for (size_t i = 0; i < path.handles.size(); i += 3) {
    const PathHandle& h = path.handles[i];
    if (h.useTPoint)
      device.DrawHelperSphere(h.tx + path.offset[0], h.ty + path.offset[1], h.tz + path.offset[2], 0.25f,
                              0xAAFF0000u);
    Float3 p = path.HandlePosition(int(i));
    device.DrawHelperSphere(p.x, p.y, p.z, 0.15f, selected ? 0xAAFFFF00u : 0x88FFFFFFu);
  }
  return 0;
}
