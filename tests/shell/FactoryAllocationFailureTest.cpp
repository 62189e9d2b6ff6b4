// When the factory cannot allocate the operator, the reference it took is given back. The
// non-throwing allocation is replaced for this test program so a chosen one can fail.
#include <gtest/gtest.h>

#include <new>

#include "MeshFixtures.h"
#include "MoxSmaMeshExtrapole.h"

namespace
{
int gFailNothrowAllocationIn = 0;  // 0: never; k: the k-th next non-throwing allocation fails
}

void* operator new(std::size_t iSize, const std::nothrow_t&) noexcept
{
  if (gFailNothrowAllocationIn > 0 && --gFailNothrowAllocationIn == 0)
    return nullptr;
  try {
    return ::operator new(iSize);  // so that the usual delete matches
  } catch (...) {
    return nullptr;
  }
}

TEST(MoxSmaCreateExtrapole, FailedAllocationGivesTheReferenceBack)
{
  TestMesh mesh;
  gFailNothrowAllocationIn = 1;
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh.mesh, mesh.topo);
  gFailNothrowAllocationIn = 0;
  EXPECT_EQ(op, nullptr);
  EXPECT_EQ(mesh.topo->GetRefCount(), 1);

  // Without a topology operator: failing its allocation, or the operator's, gives null.
  for (int failing = 1; failing <= 2; ++failing) {
    gFailNothrowAllocationIn = failing;
    op = MoxSmaCreateExtrapole(&mesh.mesh, nullptr);
    gFailNothrowAllocationIn = 0;
    EXPECT_EQ(op, nullptr) << "allocation " << failing;
  }
}
