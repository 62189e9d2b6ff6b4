// The run: banner and mesh check; the whole sequence lands with the repair routines.
#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapoleCx2.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::RunOperator()
{
  MoxLnoOutput::GetOut() << " Extrapole BaseMesh ========= " << "\n";
  if (_Mesh == nullptr)
    return MoxSobDiagBadMesh;
  return MoxSobDiagFailed;
}
