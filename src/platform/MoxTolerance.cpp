// The default tolerance.
#include "MoxTolerance.h"

const MoxTolerance& MoxGetDefaultTolerance()
{
  // Built on the first call; later calls return the same object.
  static const MoxTolerance tolerance(1e-6, 1e-6);
  return tolerance;
}
