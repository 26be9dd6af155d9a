// Where model-side files live, on disk (the editor) and in the media pack
// (the saver, with backslashes).
#pragma once

// Marker meshes for nodes without geometry of their own; the editor's data
// only, never in a saver's pack.
extern const char* const kEditorMeshFolder;  // "Data/Editor/Meshes/"
extern const char* const kMeshFolder;        // "Data/Meshes/": the Model node's default "Path"
extern const char* const kTextureFolder;     // "Data\\Textures\\": the second place textures are looked for
