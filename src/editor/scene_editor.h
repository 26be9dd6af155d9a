// The scene editor's state and operations over a Scene and its GUI.
#pragma once

class SceneEditor {};
