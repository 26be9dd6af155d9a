// The demo bird (tools/content/make_models) as a glTF 2.0 text, for the
// importer's round-trip test.
#pragma once

#include <string>

std::string BirdGltf();
