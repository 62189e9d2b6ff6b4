// Grows one unit quad by a length of 2 (five rings of 0.4 each) with the installed package.
#include <mox/MoxPlatform.h>
#include <mox/MoxSmaMeshExtrapole.h>

int main()
{
  // The mesh and its editor, then the quad: four corners, four edges, one face.
  MoxSobMesh mesh;
  MoxSmoMeshTopoModifOperator* topo = new MoxSmoMeshTopoModifOperator(&mesh);
  MoxSobVertex* v[4] = {};
  const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i)
    topo->CreateVertex(corners[i], v[i]);
  MoxListPtrMoxSobEdge edges;
  for (int i = 0; i < 4; ++i) {
    MoxSobEdge* edge = nullptr;
    topo->CreateEdge(v[i], v[(i + 1) % 4], edge);
    edges.Append(edge);
  }
  MoxSobFace* face = nullptr;
  topo->CreateFace(edges, face);

  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh, topo);  // takes a reference of its own
  topo->Release();
  if (face == nullptr || op == nullptr)
    return 1;
  MoxLnoOutput::SetSink(nullptr);      // silences the debug stream
  op->SetExtrapolationLength(2.0, 1);  // length, twist repair on
  const MoxSobDiag diag = op->Run();   // 0 = success; the mesh is edited in place
  delete op;
  return diag == MoxSobDiagOk && mesh.GetNbFaces() > 1 && mesh.CheckIntegrity() ? 0 : 1;
}
