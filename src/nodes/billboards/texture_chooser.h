// The texture dialog of the billboard, flare, sky and water panels: the
// panel's open-file dialog, so each load button asks the same way.
#pragma once

#include <string>

#include "scene/panel_controls.h"

// Opens the dialog titled title in the working folder + startSubfolder for
// files matching filter; on a choice writes the file's name and its folder
// relative to the working folder and returns true; false when cancelled or
// without a dialog.
inline bool ChooseEffectsTexture(PanelControls& panel, const char* startSubfolder, const char* title,
                                 const char* filter, std::string& name, std::string& folder) {
  FileRequest request;
  request.title = title;
  request.startSubfolder = startSubfolder;
  request.filter = filter;
  return panel.ChooseFile(request, name, folder);
}
