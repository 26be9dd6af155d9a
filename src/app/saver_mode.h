// The run mode chosen by the command-line switch. The values are compared
// numerically and must stay as they are.
#pragma once

enum class SaverMode : int {
  kConfig = 0,
  kPreview = 1,
  kFullScreen = 2,
  kTest = 3,
  kPasswordChange = 4,
  kHostedWindow = 5,  // drawing into a screensaver host's window (xscreensaver's hack contract)
};
