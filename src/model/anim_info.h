// Describers of the animation files for `ketra3d-model info` (same form as
// model_info.h): "key: value" lines, or one short reason on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ESA: version, length_ms, key_step_ms, bones.
bool DescribeEsa(const uint8_t* bytes, size_t size, std::string& out, std::string& error);
// EFA: version, length_ms, key_step_ms, objects.
bool DescribeEfa(const uint8_t* bytes, size_t size, std::string& out, std::string& error);
// ".eap" graphs: nodes, links, events, sequences, start (the node playback
// starts in: the named one, else the first; "none" without nodes).
bool DescribeAnimGraph(const uint8_t* bytes, size_t size, std::string& out, std::string& error);
