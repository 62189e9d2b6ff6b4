// The byte form of a fuzzed run: settings, vertices and faces decoded from any byte string, and
// the encoder that turns a generated mesh into that form for the seed corpus.
//
// Layout: flags byte (bit 0 twist repair, 1 corner bridging, 2 second run, 3 non-regular mesh,
// 4 coordinates as raw doubles, 5 collision guard off, 6-7 the continuation mode mod 3), length
// byte (its value mod 8 picks 0, +v, -v, 0.001, v / 1e4, NaN, infinity or a raw double), the
// length value (two bytes: v = (u16 + 1) / 256, or eight bytes for a raw double), the vertex
// count (mod 65), the vertices (three little-endian int16 / 64 or three raw doubles each), then
// faces until the bytes run out (at most 96): a byte choosing 3 to 6 corners and one byte per
// corner (mod the vertex count). Missing bytes read as zero inside the header and end the list
// of vertices or faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "RobustMesh.h"

// Builds the mesh (refused faces are simply left out) and the settings from the bytes.
void DecodeFuzzMesh(const uint8_t* iData, size_t iSize, RobustMesh& oMesh, RobustRunSettings& oSettings);
// The bytes that decode to the mesh's vertices and accepted faces with the settings (raw
// doubles). False when the mesh is too big for the form (more than 64 vertices).
bool EncodeFuzzMesh(const RobustMesh& iMesh, const RobustRunSettings& iSettings, std::vector<uint8_t>& oBytes);
