// Where the editor's export buttons hand over to the saver export: the
// export is built apart from the editor, and until it is linked in these
// log that it is missing and report failure.
#pragma once

#include <string>

class Scene;

// "IDCP_Export": a stand-alone saver from the scene, as the saver
// description file (an INI file) describes it. False with error set on failure.
bool EditorExportSaver(Scene& scene, const std::string& descriptionFile, std::string* error);
// "IDCP_ExportData": the scene's data only.
bool EditorExportData(Scene& scene, std::string* error);
