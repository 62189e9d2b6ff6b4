// The input-face test of the repair routines answers as Locate on the input list does, whether
// the input is the head of the mesh's face list (told by creation number) or not (marked), and
// whether it is given as a list or, when it was the whole face list of a fresh mesh, as a count.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "InputFaces.h"
#include "MeshFixtures.h"
#include "MoxSobMesh.h"

TEST(InputFaces, AnswersAsLocateOnTheInputList)
{
  struct Case
  {
    const char* name;
    // Changes the 3 x 3 grid and fills the input list; returns the expected head size.
    std::function<int(TestMesh&, MoxListPtrMoxSobFace&, std::vector<MoxSobFace*>&)> setUp;
    // The input list is the grid's whole face list as it was made: its count tells it too.
    bool wholeList = false;
  };
  auto other = MakeGrid(3, 3);
  auto addFaces = [](TestMesh& ioGrid) {
    // Two faces beyond the grid's right side, made after the input was taken.
    ioGrid.AddVertex(4, 0, 0);
    ioGrid.AddVertex(4, 1, 0);
    ioGrid.AddVertex(4, 2, 0);
    ioGrid.AddFace({3, 16, 17, 7});
    ioGrid.AddFace({7, 17, 18, 11});
  };
  const std::vector<Case> cases = {
    {"whole face list, faces added after",
     [&](TestMesh& ioGrid, MoxListPtrMoxSobFace& oInput, std::vector<MoxSobFace*>&) {
       for (MoxSobFace* face : LiveFaces(ioGrid.mesh))
         oInput.Append(face);
       addFaces(ioGrid);
       return 9;
     },
     true},
    {"head of the face list, the rest added before",
     [&](TestMesh& ioGrid, MoxListPtrMoxSobFace& oInput, std::vector<MoxSobFace*>&) {
       const std::vector<MoxSobFace*> live = LiveFaces(ioGrid.mesh);
       for (int i = 0; i < 5; ++i)
         oInput.Append(live[static_cast<size_t>(i)]);
       return 5;
     }},
    {"an input face deleted since, then an update",
     [&](TestMesh& ioGrid, MoxListPtrMoxSobFace& oInput, std::vector<MoxSobFace*>& oDead) {
       const std::vector<MoxSobFace*> live = LiveFaces(ioGrid.mesh);
       for (MoxSobFace* face : live)
         oInput.Append(face);
       addFaces(ioGrid);
       MoxSobFace* gone = live[4];
       oDead.push_back(gone);
       ioGrid.mesh.DeleteFace(gone);
       ioGrid.mesh.Update();
       return 0;
     },
     true},
    {"an input face deleted, its entry still null",
     [&](TestMesh& ioGrid, MoxListPtrMoxSobFace& oInput, std::vector<MoxSobFace*>& oDead) {
       const std::vector<MoxSobFace*> live = LiveFaces(ioGrid.mesh);
       for (MoxSobFace* face : live)
         oInput.Append(face);
       MoxSobFace* gone = live[8];
       oDead.push_back(gone);
       ioGrid.mesh.DeleteFace(gone);
       return 0;
     },
     true},
    {"every input face deleted, faces added after",
     [&](TestMesh& ioGrid, MoxListPtrMoxSobFace& oInput, std::vector<MoxSobFace*>& oDead) {
       for (MoxSobFace* face : LiveFaces(ioGrid.mesh))
         oInput.Append(face);
       addFaces(ioGrid);
       for (MoxSobFace* face : oInput) {
         oDead.push_back(face);
         MoxSobFace* gone = face;
         ioGrid.mesh.DeleteFace(gone);
       }
       return 0;
     },
     true},
    {"an added face deleted",
     [&](TestMesh& ioGrid, MoxListPtrMoxSobFace& oInput, std::vector<MoxSobFace*>& oDead) {
       for (MoxSobFace* face : LiveFaces(ioGrid.mesh))
         oInput.Append(face);
       addFaces(ioGrid);
       MoxSobFace* gone = LiveFaces(ioGrid.mesh).back();
       oDead.push_back(gone);
       ioGrid.mesh.DeleteFace(gone);
       return 9;
     },
     true},
    {"input out of order, with a null entry",
     [&](TestMesh& ioGrid, MoxListPtrMoxSobFace& oInput, std::vector<MoxSobFace*>&) {
       const std::vector<MoxSobFace*> live = LiveFaces(ioGrid.mesh);
       oInput.Append(live[6]);
       oInput.Append(static_cast<MoxSobFace*>(nullptr));
       oInput.Append(live[2]);
       return 0;
     }},
    {"faces of another mesh only",
     [&](TestMesh&, MoxListPtrMoxSobFace& oInput, std::vector<MoxSobFace*>&) {
       for (MoxSobFace* face : LiveFaces(other->mesh))
         oInput.Append(face);
       return 0;
     }},
    {"no input", [&](TestMesh&, MoxListPtrMoxSobFace&, std::vector<MoxSobFace*>&) { return 0; }},
  };
  for (const Case& c : cases) {
    auto grid = MakeGrid(3, 3);
    MoxListPtrMoxSobFace input;
    std::vector<MoxSobFace*> dead;
    const int head = c.setUp(*grid, input, dead);
    MoxListPtrMoxSobFace* faces = nullptr;
    grid->mesh.GetFaces(faces);
    std::vector<MoxSobFace*> asked = LiveFaces(grid->mesh);
    asked.insert(asked.end(), dead.begin(), dead.end());
    const bool anyLive = std::any_of(input.begin(), input.end(), [&](const MoxSobFace* iFace) {
      return iFace != nullptr && iFace->IsAlive() && iFace->GetMesh() == &grid->mesh;
    });
    std::vector<InputFaces> answers{InputFaces(input, *faces, &grid->mesh)};
    if (c.wholeList)
      answers.emplace_back(input.Size(), *faces, &grid->mesh);
    for (const InputFaces& answer : answers) {
      const std::string form = std::string(c.name) + (&answer == &answers[0] ? " (list)" : " (count)");
      EXPECT_EQ(answer.GetHeadSize(), head) << form;
      EXPECT_EQ(answer.GetSize(), input.Size()) << form;
      EXPECT_EQ(answer.HoldsLiveFace(), anyLive) << form;
      for (MoxSobFace* face : asked)
        EXPECT_EQ(answer.Has(face), input.Locate(face, 1) != 0) << form << ", face " << face->GetId();
      EXPECT_EQ(answer.Has(nullptr), input.Locate(nullptr, 1) != 0) << form;
    }
  }
}
