// A test helper: calls ChooseFile once in the working folder and prints
// "chosen NAME FOLDER" or "none", so a script driving the GTK dialog on an X
// server can check what the editor would store.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gui/dialogs.h"

int main(int argc, char** argv) {
  std::string name = "-", folder = "-";
  char before[4096] = {}, after[4096] = {};
  if (getcwd(before, sizeof(before)) == nullptr) return 2;
  bool chosen = ChooseFile(name, folder, argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "");
  if (getcwd(after, sizeof(after)) == nullptr || std::string(before) != after) {
    std::printf("working folder changed to %s\n", after);
    return 1;
  }
  if (chosen) {
    std::printf("chosen %s %s\n", name.c_str(), folder.empty() ? "(none)" : folder.c_str());
  } else {
    std::printf("none\n");
  }
  return 0;
}
