// MoxSobDiag: the integer result of every operation that edits or inspects a mesh.
// 0 is success; the named values below are the failures the platform and its operators report.
#pragma once

typedef int MoxSobDiag;

const MoxSobDiag MoxSobDiagOk = 0;
const MoxSobDiag MoxSobDiagFailed = 40;
const MoxSobDiag MoxSobDiagOperatorNotCreated = 41;
const MoxSobDiag MoxSobDiagBadMesh = 42;
const MoxSobDiag MoxSobDiagFaceNotCreated = 43;
const MoxSobDiag MoxSobDiagNullElement = 44;
const MoxSobDiag MoxSobDiagNullVertex = 45;
const MoxSobDiag MoxSobDiagNoEdgeList = 49;
const MoxSobDiag MoxSobDiagBadBoundary = 51;

// Name of a diagnostic ("MoxSobDiagBadMesh"), or null for a value the platform does not name.
const char* MoxSobDiagName(MoxSobDiag iDiag);
