// Fixture builders of curved control meshes whose surface is known (a cylinder, a sphere, a
// saddle) and of a boundary vertex with any number of faces, for the continuation tests.
#pragma once

#include <memory>

#include "MeshFixtures.h"

// A patch of the cylinder x^2 + y^2 = iRadius^2: iAround x iAlong quads, iSpacing apart around
// (as arc length) and along z, centred on the +x side. Faces point away from the axis.
std::unique_ptr<TestMesh> MakeCylinderPatch(int iAround, int iAlong, double iRadius, double iSpacing);
// A cap of the sphere of radius iRadius about the origin: the n x n grid of spacing iSpacing in
// the plane z = iRadius, centred on the z axis, projected onto the sphere from its centre (so
// every grid line lies on a great circle). Faces point away from the centre.
std::unique_ptr<TestMesh> MakeSphereCap(int iN, double iRadius, double iSpacing);
// The saddle z = iAmplitude * (x^2 - y^2) over an n x n grid of spacing iSpacing centred on the
// origin.
std::unique_ptr<TestMesh> MakeSaddle(int iN, double iSpacing, double iAmplitude);
// A boundary vertex at the origin with iSectors faces: iSectors sectors of iSize x iSize quads
// spread over iSpread radians around it (its boundary neighbours on the first and last spoke),
// lifted onto z = iBend * (x^2 + y^2). Every other vertex is regular (4 faces inside, 2 on the
// boundary, 1 at the sectors' outer corners). Vertex 0 is the centre.
std::unique_ptr<TestMesh> MakeBoundaryFan(int iSectors, int iSize, double iSpread, double iBend = 0.0);
