// Placeholder until the default length lands.
#include "MoxSmaMeshExtrapoleCx2.h"

void MoxSmaMeshExtrapoleCx2::ComputeDefaultLength() {}
