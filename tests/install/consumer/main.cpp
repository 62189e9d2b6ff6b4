// Builds a quad through the platform and creates the operator through the factory.
#include <mox/MoxPlatform.h>
#include <mox/MoxSmaMeshExtrapole.h>

int main()
{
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
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh, topo);
  topo->Release();
  if (face == nullptr || op == nullptr || ORBELAN_KPXQ_INTERNAL_MoxSmaMeshExtrapolation() != 1)
    return 1;
  MoxLnoOutput::SetSink(nullptr);
  op->SetExtrapolationLength(1.0, 1);
  op->Run();
  delete op;
  return mesh.CheckIntegrity() ? 0 : 1;
}
