// Checks of the faces a run added, as a user would look at them: no vertex pinched by the run
// (two fans of faces meeting at one vertex only), no added face without area or crossing itself,
// no two faces on the same corners, no added face flipped against a flat input's side; and the
// file round trip. Each returns "" when it holds, else the first fault found.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "MoxPlatform.h"

// The number of fans (faces joined through edges at the vertex) at every vertex with faces.
std::unordered_map<const MoxSobVertex*, int> CountFans(MoxSobMesh& iMesh);
// A vertex with more fans than before the run (a new vertex: more than one).
std::string PinchedByTheRun(MoxSobMesh& iMesh, const std::unordered_map<const MoxSobVertex*, int>& iFansBefore);
// An added face (not in iInput) whose area is zero for its size (below 1e-12 of its longest edge
// squared), or whose outline, seen along its normal, crosses itself.
std::string DegenerateAddedFace(MoxSobMesh& iMesh, const std::unordered_set<const MoxSobFace*>& iInput);
// Two live faces on the same set of corners, one of them added (not in iInput).
std::string DoubledFace(MoxSobMesh& iMesh, const std::unordered_set<const MoxSobFace*>& iInput);
// An added face whose normal points against iSide (the input sheet's side).
std::string FlippedAddedFace(MoxSobMesh& iMesh, const std::unordered_set<const MoxSobFace*>& iInput,
                             const MoxMathVector& iSide);
// The file round trip, ObjRoundTripFault: the mesh written as OBJ text reads back with our
// reader, with the same faces, and writes again to the same text (crease tags as a set); "" for
// a mesh without faces, which is never written.
std::string RoundTripFault(MoxSobMesh& iMesh);
