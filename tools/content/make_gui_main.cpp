// ketra3d-content-gui OUTDIR [FONT]: writes the GUI toolkit's skin, font and
// picker pictures under OUTDIR/Data/GUI, the same bytes on every run. The
// build runs it into build/gui; the saver's pack never takes these in.
#include <cstdio>
#include <filesystem>
#include <string>

#include "make_gui.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: ketra3d-content-gui OUTDIR [FONT.ttf]\n");
    return 2;
  }
  const std::string data = std::string(argv[1]) + "/Data";
  const std::string font = argc == 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::error_code error;
  std::filesystem::create_directories(data + "/GUI", error);
  if (error) {
    std::fprintf(stderr, "ketra3d-content-gui: cannot create %s/GUI: %s\n", data.c_str(), error.message().c_str());
    return 1;
  }
  return WriteGuiSkin(data, font) ? 0 : 1;
}
