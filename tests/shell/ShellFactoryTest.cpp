// The operator's factory, defaults, settings, marker and the topology operator's reference.
#include <gtest/gtest.h>

#include "MeshFixtures.h"
#include "MoxSmaMeshExtrapole.h"
#include "MoxSmaMeshExtrapoleCx2.h"

TEST(MoxSmaCreateExtrapole, NullMeshGivesNullAndLeavesTheTopologyOperatorAlone)
{
  TestMesh mesh;
  EXPECT_EQ(MoxSmaCreateExtrapole(nullptr, mesh.topo), nullptr);
  EXPECT_EQ(mesh.topo->GetRefCount(), 1);
  EXPECT_EQ(MoxSmaCreateExtrapole(nullptr, nullptr), nullptr);
}

TEST(MoxSmaCreateExtrapole, TakesOneReferenceAndGivesItBackOnce)
{
  TestMesh mesh;
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh.mesh, mesh.topo);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(mesh.topo->GetRefCount(), 2);
  EXPECT_EQ(op->GetTopoOperator(), mesh.topo);
  {
    // A copy holds a reference of its own.
    MoxSmaMeshExtrapoleCx2 copy(*dynamic_cast<MoxSmaMeshExtrapoleCx2*>(op));
    EXPECT_EQ(mesh.topo->GetRefCount(), 3);
  }
  EXPECT_EQ(mesh.topo->GetRefCount(), 2);
  delete op;
  EXPECT_EQ(mesh.topo->GetRefCount(), 1);
}

TEST(MoxSmaCreateExtrapole, MakesItsOwnTopologyOperatorWhenGivenNone)
{
  TestMesh mesh;
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh.mesh, nullptr);
  ASSERT_NE(op, nullptr);
  ASSERT_NE(op->GetTopoOperator(), nullptr);
  EXPECT_NE(op->GetTopoOperator(), mesh.topo);
  EXPECT_EQ(op->GetTopoOperator()->GetMesh(), &mesh.mesh);
  EXPECT_EQ(op->GetTopoOperator()->GetRefCount(), 1);
  delete op;  // releases (and so deletes) that operator; leak checkers see the rest
}

TEST(MoxSmaMeshExtrapoleCx2, DefaultsAndSetters)
{
  TestMesh mesh;
  MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&mesh.mesh, nullptr);
  auto* impl = dynamic_cast<MoxSmaMeshExtrapoleCx2*>(op);
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(impl->_Mesh, &mesh.mesh);
  EXPECT_EQ(impl->_Length, 0.0);
  EXPECT_EQ(impl->_TwistRepair, 1);
  EXPECT_EQ(impl->_CornerBridging, 0);
  EXPECT_EQ(impl->_BoundaryFaces.Size() + impl->_InitialFaces.Size() + impl->_BridgeFaces.Size() +
              impl->_CapFaces.Size() + impl->_LastRingFaces.Size() + impl->_BoundaryLoops.Size(),
            0);
  op->SetExtrapolationLength(-20.0, 0);
  op->SetExtrapolationLength(3.5, 0);  // the last call wins
  op->SetCornerBridging(1);
  EXPECT_EQ(impl->_Length, 3.5);
  EXPECT_EQ(op->GetExtrapolationLength(), 3.5);
  EXPECT_EQ(impl->_TwistRepair, 0);
  EXPECT_EQ(impl->_CornerBridging, 1);
  delete op;
}

TEST(MoxSmaMeshExtrapole, MarkerAnswersOne)
{
  EXPECT_EQ(ORBELAN_KPXQ_INTERNAL_MoxSmaMeshExtrapolation(), 1);
  EXPECT_EQ(ORBELAN_KPXQ_INTERNAL_MoxSmaMeshExtrapolation(), 1);
}
