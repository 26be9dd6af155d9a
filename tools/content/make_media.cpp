// ketra3d-content-media OUTDIR [FONT]: writes the demo's textures, dialog
// pictures and sounds under OUTDIR/Data, the same bytes on every run. The
// build runs it into build/content, which the saver's pack takes in.
#include <cstdio>
#include <filesystem>
#include <string>

#include "make_pictures.h"
#include "make_sounds.h"
#include "make_textures.h"
#include "make_textures_overlay.h"
#include "make_textures_glows.h"
#include "make_textures_terrain.h"
#include "make_textures_water.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: ketra3d-content-media OUTDIR [FONT.ttf]\n");
    return 2;
  }
  const std::string data = std::string(argv[1]) + "/Data";
  const std::string font = argc == 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::error_code error;
  for (const char* folder : {"/Textures/SkyBox", "/Textures/Sun", "/Bitmap", "/Sound"}) {
    std::filesystem::create_directories(data + folder, error);
    if (error) {
      std::fprintf(stderr, "ketra3d-content-media: cannot create %s%s: %s\n", data.c_str(), folder,
                   error.message().c_str());
      return 1;
    }
  }
  std::printf("ketra3d-content-media: textures\n");
  bool ok = WriteDemoTextures(data);
  ok = WriteGlowTextures(data) && ok;
  ok = WriteTerrainTextures(data) && ok;
  ok = WriteWaterTextures(data) && ok;
  std::printf("ketra3d-content-media: pictures\n");
  ok = WriteDialogPictures(data, font) && ok;
  ok = WriteOverlayPictures(data, font) && ok;
  std::printf("ketra3d-content-media: sounds\n");
  ok = WriteDemoSounds(data) && ok;
  return ok ? 0 : 1;
}
