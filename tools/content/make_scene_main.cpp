// ketra3d-content-scene CONTENTDIR: writes CONTENTDIR/Data/Scene.xml, the demo
// scene, from the models already generated under CONTENTDIR/Data/Meshes.
#include <cstdio>
#include <string>

#include "make_scene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ketra3d-content-scene CONTENTDIR\n");
    return 2;
  }
  std::string error;
  if (!WriteDemoScene(argv[1], error)) {
    std::fprintf(stderr, "ketra3d-content-scene: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
