// The editor's scene file dialogs: the platform's choosers for a scene to
// load (an existing file) and a file to save a scene to, both starting in
// the working folder's "Data/Scenes/".
#pragma once

#include <string>

// True with the chosen file (relative to the working folder when it lies
// inside it); false when cancelled or without a display. The working folder
// is the same afterwards.
bool ChooseSceneFileToLoad(std::string& path);
// The same for saving: the file need not exist; ".xml" is added to a name
// without an extension.
bool ChooseSceneFileToSave(std::string& path);
