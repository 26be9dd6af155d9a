// Where the editor's export buttons hand over to the saver export: the
// files the editor's caches hold for the scene, then the export itself, its
// progress written to the log and its outcome shown in a message box.
#pragma once

#include <string>

class Scene;

// Whether the buttons show their outcome in a message box (the editor's
// shell turns it on for a person at the window); off, it goes to stderr
// only, as in tests that drive the editor in code.
void ShowExportReports(bool show);

// "IDCP_Export": a stand-alone saver from the scene's file (as last loaded
// or saved), as the saver description file (an INI file) describes it.
// False with error set on failure.
bool EditorExportSaver(Scene& scene, const std::string& descriptionFile, std::string* error);
// "IDCP_ExportData": the scene's file and its data into "Out".
bool EditorExportData(Scene& scene, std::string* error);
