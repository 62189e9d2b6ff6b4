// Placeholder until twisted-face repair lands.
#include "MoxSmaMeshExtrapoleCx2.h"

MoxSobDiag MoxSmaMeshExtrapoleCx2::RepairTwists()
{
  return MoxSobDiagFailed;
}
