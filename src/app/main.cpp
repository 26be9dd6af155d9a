// ketra3d-saver: the screensaver executable. Runs the mode its switch names
// (/c, /p ID, /s, /t, /a) with the media pack embedded in the executable.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/command_line.h"
#include "app/saver_app.h"
#include "platform/window_system.h"
#include "render/render_device.h"

int main(int argc, char** argv) {
  // First of all, so that a host's SIGTERM ends even a run still starting up
  // through the normal shutdown.
  InstallStopSignalHandlers();
  // Shuffles and drifts differ from run to run, unless a test or benchmark
  // asks for a repeatable run with KETRA3D_SEED.
  const char* seed = std::getenv("KETRA3D_SEED");
  std::srand(seed != nullptr ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10))
                             : static_cast<unsigned>(std::time(nullptr)));
  std::string commandLine = JoinCommandLine(argc, argv);
  int status = 0;
  {
    SaverApp app(GetPackView());
    app.Create(commandLine.c_str());
    app.Run();
    if (app.Hooks().stats) app.Stats().Print(stdout);
    if (!app.Hooks().frameLog.empty() && !app.Stats().WriteFrameLog(app.Hooks().frameLog))
      std::fprintf(stderr, "ketra3d-saver: cannot write the frame log %s\n", app.Hooks().frameLog.c_str());
    status = app.ExitStatus();
  }
  TheRenderDevice().RestoreGammaAndRelease();
  VideoShutdown();
  return status;
}
