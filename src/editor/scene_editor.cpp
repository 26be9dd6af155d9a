// The scene editor's operations (see scene_editor.h).
#include "editor/scene_editor.h"
