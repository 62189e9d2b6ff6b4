// MoxSobDiag: the integer result of every operation that edits or inspects a mesh.
// 0 is success; the named values below are the failures the platform and its operators report.
#pragma once

typedef int MoxSobDiag;

// Success.
const MoxSobDiag MoxSobDiagOk = 0;
// An operation could not do what was asked: an operator refused its input or a creation midway
// (and undid what it made), no plane could be fitted, no fill operator could be made.
const MoxSobDiag MoxSobDiagFailed = 40;
// A companion operator (extrude, fill, twist analysis) or the topology operator is missing: it
// could not be made, for want of memory.
const MoxSobDiag MoxSobDiagOperatorNotCreated = 41;
// No mesh, or the mesh refused an edit (an element of another mesh, a face that cannot be settled).
const MoxSobDiag MoxSobDiagBadMesh = 42;
// The mesh refused a face the operation needed (its edges do not close a cycle, an edge has two
// faces already, or the orientation disagrees with its neighbours).
const MoxSobDiag MoxSobDiagFaceNotCreated = 43;
// A null entry where an element was needed: in a mesh list (one a caller wrote there), in a loop
// given to an operator, or a free-boundary edge without its face.
const MoxSobDiag MoxSobDiagNullElement = 44;
// An edge without an end vertex, or a mesh without a vertex list.
const MoxSobDiag MoxSobDiagNullVertex = 45;
// A mesh or a vertex gives no edge list.
const MoxSobDiag MoxSobDiagNoEdgeList = 49;
// Edges that are no free-boundary loop: an edge that is not free, a walk that cannot continue,
// edges that do not run the same way round or do not close.
const MoxSobDiag MoxSobDiagBadBoundary = 51;

// Name of a diagnostic ("MoxSobDiagBadMesh"), or null for a value the platform does not name.
const char* MoxSobDiagName(MoxSobDiag iDiag);
