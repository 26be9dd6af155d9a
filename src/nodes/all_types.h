// The program's node and modifier types: the registry every program (saver,
// editor, tools) creates its scenes with. The scene core knows node types
// only through a registry; this list is the one place that names them all.
#pragma once

#include "scene/type_registry.h"

// Fills a registry with every node and modifier type in the fixed order.
void RegisterBuiltinTypes(TypeRegistry& registry);

// The program's registry, holding every type in its fixed order; filled
// before main runs and read-only afterwards.
const TypeRegistry& ProgramTypes();

// The program registry's modifier look-up, for the places that create by
// name (nodes are created by their scene: Scene::CreateNode).
inline GfxModifier* CreateGfx(const char* name) { return ProgramTypes().CreateGfx(name); }
