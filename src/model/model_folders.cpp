/*
 * Holds the folders that model meshes and their textures are loaded from.
 */
#include "model/model_folders.h"

const char* const kEditorMeshFolder = "Data/Editor/Meshes/";
const char* const kMeshFolder = "Data/Meshes/";
const char* const kTextureFolder = "Data\\Textures\\";
