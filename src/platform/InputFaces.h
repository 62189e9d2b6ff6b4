// InputFaces: answers, for a face of a mesh, whether a list of the run's input faces holds it,
// as Locate on that list would, without building a hash index of the long list.
// When the list is exactly the head of the mesh's face list (the usual case: no input face was
// deleted since the list was taken, and the face list is in creation order), a face of the mesh
// is an input face exactly when its creation number is at most that of the last input face, and
// the added faces are the entries after the head; the check compares the two pointer arrays only.
// Otherwise the input faces of the mesh are marked by creation number.
// Has() is meant for faces of the mesh (live or dead) and null.
#pragma once

#include <cstring>
#include <vector>

#include "MoxListPtr.h"
#include "MoxSobFace.h"

class InputFaces
{
public:
  InputFaces(const MoxListPtrMoxSobFace& iInput, const MoxListPtrMoxSobFace& iMeshFaces,
             const MoxSobMesh* iMesh)
  {
    const int nbInput = iInput.Size();
    // The same pointers as the head, compared as bytes (at memory speed), and no null among them.
    const bool head = nbInput > 0 && nbInput <= iMeshFaces.Size() && iInput.FirstNull() == 0 &&
                      std::memcmp(iInput.begin(), iMeshFaces.begin(),
                                  static_cast<size_t>(nbInput) * sizeof(MoxSobFace*)) == 0;
    if (head) {
      _HeadSize = nbInput;
      _Mesh = iMesh;
      _LastInputId = iInput[nbInput]->GetId();
      return;
    }
    int largest = -1;
    for (const MoxSobFace* face : iInput)
      if (face != nullptr && face->GetMesh() == iMesh && face->GetId() > largest)
        largest = face->GetId();
    _Marks.assign(static_cast<size_t>(largest + 1), 0);
    for (const MoxSobFace* face : iInput)
      if (face == nullptr)
        _HasNull = true;
      else if (face->GetMesh() == iMesh)
        _Marks[static_cast<size_t>(face->GetId())] = 1;
  }

  bool Has(const MoxSobFace* iFace) const
  {
    if (iFace == nullptr)
      return _HasNull;
    if (_HeadSize > 0) {
      // The head holds every live face of the mesh created up to the last input face, and no
      // dead face (those have left the face list).
      return iFace->GetId() <= _LastInputId && iFace->IsAlive() && iFace->GetMesh() == _Mesh;
    }
    const size_t id = static_cast<size_t>(iFace->GetId());
    return id < _Marks.size() && _Marks[id] != 0;
  }

  // Number of leading entries of the mesh's face list that are input faces, all of them: the
  // entries after them hold no input face. 0 when the input is not the head of the face list.
  int GetHeadSize() const { return _HeadSize; }

private:
  const MoxSobMesh* _Mesh = nullptr;
  int _HeadSize = 0;
  int _LastInputId = -1;
  std::vector<char> _Marks;
  bool _HasNull = false;
};
