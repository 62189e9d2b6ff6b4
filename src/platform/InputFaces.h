// InputFaces: answers, for a face of a mesh, whether the run's input faces hold it, as Locate on
// the input list would, without building a hash index of the long list.
// The input is given either as a list of faces, or as a count n of faces recorded when the mesh's
// face list held exactly the faces of creation numbers 0 to n - 1 (every face the mesh had made
// up to then, none deleted): that record costs nothing to keep however large the input is.
// When the input is exactly the head of the mesh's face list (the usual case: no input face was
// deleted since it was taken, and the face list is in creation order), a face of the mesh is an
// input face exactly when its creation number is at most that of the last input face, and the
// added faces are the entries after the head. A list is checked for that by comparing the two
// pointer arrays; a recorded count by the creation number of the head's last entry and the
// absence of a null entry before it. Otherwise a list's input faces are marked by creation
// number, and a recorded count's are the faces numbered below it.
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
    : _Mesh(iMesh), _Size(iInput.Size()), _List(&iInput)
  {
    const int nbInput = iInput.Size();
    // The same pointers as the head, compared as bytes (at memory speed), and no null among them.
    const bool head = nbInput > 0 && nbInput <= iMeshFaces.Size() && iInput.FirstNull() == 0 &&
                      std::memcmp(iInput.begin(), iMeshFaces.begin(),
                                  static_cast<size_t>(nbInput) * sizeof(MoxSobFace*)) == 0;
    if (head) {
      _HeadSize = nbInput;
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

  // The input recorded as a count: the faces of creation numbers 0 to iNbInput - 1 of iMesh,
  // which were all of its faces then, in its face list iMeshFaces (see above).
  InputFaces(int iNbInput, const MoxListPtrMoxSobFace& iMeshFaces, const MoxSobMesh* iMesh)
    : _Mesh(iMesh), _Size(iNbInput), _LastInputId(iNbInput - 1), _NumberedBelowSize(true),
      _MeshFaces(&iMeshFaces)
  {
    // The face list is in creation order and a face never comes back: when its entry iNbInput is
    // the last input face and no entry before it is null, the entries before it are the other
    // input faces, all of them.
    const int null = iMeshFaces.FirstNull();
    if (iNbInput > 0 && iNbInput <= iMeshFaces.Size() && (null == 0 || null > iNbInput) &&
        iMeshFaces[iNbInput]->GetId() == _LastInputId)
      _HeadSize = iNbInput;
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
    if (_NumberedBelowSize)
      return iFace->GetId() <= _LastInputId && iFace->GetMesh() == _Mesh;
    const size_t id = static_cast<size_t>(iFace->GetId());
    return id < _Marks.size() && _Marks[id] != 0;
  }

  // Number of entries of the input (its list's size, or the recorded count).
  int GetSize() const { return _Size; }

  // Number of leading entries of the mesh's face list that are input faces, all of them: the
  // entries after them hold no input face. 0 when the input is not the head of the face list.
  int GetHeadSize() const { return _HeadSize; }

  // True when some input face is still alive.
  bool HoldsLiveFace() const
  {
    if (_HeadSize > 0)
      return true;
    if (_NumberedBelowSize) {
      // Live input faces lead the face list (creation order): the first live entry tells.
      for (const MoxSobFace* face : *_MeshFaces)
        if (face != nullptr)
          return face->GetId() <= _LastInputId;
      return false;
    }
    for (const MoxSobFace* face : *_List)
      if (face != nullptr && face->IsAlive() && Has(face))
        return true;
    return false;
  }

private:
  const MoxSobMesh* _Mesh = nullptr;
  int _Size = 0;
  int _HeadSize = 0;
  int _LastInputId = -1;
  // The input is a recorded count: every face of the mesh numbered below it.
  bool _NumberedBelowSize = false;
  const MoxListPtrMoxSobFace* _List = nullptr;
  const MoxListPtrMoxSobFace* _MeshFaces = nullptr;
  std::vector<char> _Marks;
  bool _HasNull = false;
};
