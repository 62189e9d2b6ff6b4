// MoxSobFaceIndex: the box tree behind the face index. Entries are inserted next to the sibling
// that grows the tree's boxes least (measured by the sum of a box's extents, which stays
// meaningful for flat and line-like boxes) and the tree is kept balanced by rotations on the way
// up, so its height stays logarithmic whatever the order of insertion. Entries with boxes that
// are not finite stay outside the tree and meet every query.
#include "MoxSobFaceIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "MoxSobFace.h"
#include "MoxSobVertex.h"

// Corners are numbered from 1 and missing ones are skipped. A null face gives the empty box, and
// the margin is added only to a finite box, so a face with a bad coordinate keeps a box that the
// index can recognise as unbounded.
MoxMathBox MoxGetFaceBox(const MoxSobFace* iFace, double iMargin)
{
  MoxMathBox box = MoxMathBox::Empty();
  if (iFace == nullptr)
    return box;
  const int n = iFace->GetNbEdges();
  for (int i = 1; i <= n; ++i)
    if (const MoxSobVertex* corner = iFace->GetVertex(i)) {
      const double* c = corner->GetCoords();
      box.Add(c[0], c[1], c[2]);
    }
  if (box.IsFinite())
    box.Grow(iMargin);
  return box;
}

namespace
{
// A flat box of 4 by 3 by 0 costs 7, where its volume would be 0 and could not be told from that
// of any other flat box.
double Cost(const MoxMathBox& iBox)
{
  return (iBox.high[0] - iBox.low[0]) + (iBox.high[1] - iBox.low[1]) + (iBox.high[2] - iBox.low[2]);
}

MoxMathBox Union(const MoxMathBox& iA, const MoxMathBox& iB)
{
  MoxMathBox box = iA;
  box.Add(iB);
  return box;
}

// Equal bounds count as enclosed: a parent's box normally shares sides with those of its children.
bool Encloses(const MoxMathBox& iOuter, const MoxMathBox& iInner)
{
  for (int i = 0; i < 3; ++i)
    if (iInner.low[i] < iOuter.low[i] || iInner.high[i] > iOuter.high[i])
      return false;
  return true;
}
}  // namespace

// Reuses a freed slot before growing _Nodes, and resets it so that no old links survive. Growing
// may move the array, so a Node reference taken before this call must not be used after it;
// callers hold indices across it.
int MoxSobFaceIndex::Allocate()
{
  if (!_FreeNodes.empty()) {
    const int node = _FreeNodes.back();
    _FreeNodes.pop_back();
    _Nodes[static_cast<size_t>(node)] = Node();
    return node;
  }
  _Nodes.push_back(Node());
  return static_cast<int>(_Nodes.size()) - 1;
}

void MoxSobFaceIndex::Free(int iNode)
{
  // A negative height marks the slot as free; CheckIntegrity rejects a tree that still reaches
  // such a node.
  _Nodes[static_cast<size_t>(iNode)].height = -1;
  _FreeNodes.push_back(iNode);
}

void MoxSobFaceIndex::Clear()
{
  _Nodes.clear();
  _FreeNodes.clear();
  _Unbounded.clear();
  _NodeOf.clear();
  _Root = -1;
}

void MoxSobFaceIndex::Insert(int iId, const MoxMathBox& iBox, MoxSobFace* iFace)
{
  // An id has at most one entry, so inserting a known id moves it to the new box and face.
  Remove(iId);
  const int leaf = Allocate();
  Node& node = _Nodes[static_cast<size_t>(leaf)];
  node.box = iBox;
  node.id = iId;
  node.face = iFace;
  _NodeOf[iId] = leaf;
  if (!iBox.IsFinite()) {
    // An unbounded leaf has no children, so child2 holds its place in _Unbounded instead, which
    // lets Remove find it there without a search. child1 must stay negative, as that is what marks
    // a leaf.
    node.child2 = static_cast<int>(_Unbounded.size());
    _Unbounded.push_back(leaf);
    return;
  }
  InsertLeaf(leaf);
}

bool MoxSobFaceIndex::InsertFace(MoxSobFace* iFace, double iMargin)
{
  if (iFace == nullptr || !iFace->IsAlive())
    return false;
  Insert(iFace->GetId(), MoxGetFaceBox(iFace, iMargin), iFace);
  return true;
}

bool MoxSobFaceIndex::Remove(int iId)
{
  const auto found = _NodeOf.find(iId);
  if (found == _NodeOf.end())
    return false;
  const int leaf = found->second;
  _NodeOf.erase(found);
  const Node& node = _Nodes[static_cast<size_t>(leaf)];
  // The stored box decides which structure holds the leaf, by the same test as in Insert, so a box
  // must not be changed in place.
  if (node.box.IsFinite()) {
    RemoveLeaf(leaf);
  } else {
    // Swap the last unbounded entry into this one's place.
    const int place = node.child2;
    // With _Unbounded at {7, 4, 9}, removing leaf 7 at place 0 leaves {9, 4} and sets child2 of
    // node 9 to 0. When the leaf is itself the last one, it is written over itself and then
    // popped.
    const int last = _Unbounded.back();
    _Unbounded[static_cast<size_t>(place)] = last;
    _Nodes[static_cast<size_t>(last)].child2 = place;
    _Unbounded.pop_back();
  }
  Free(leaf);
  return true;
}

bool MoxSobFaceIndex::RemoveFace(const MoxSobFace* iFace)
{
  return iFace != nullptr && Remove(iFace->GetId());
}

// Reads only the two direct children, so these must be up to date first: callers work from the
// bottom up. It must not be called on a leaf.
void MoxSobFaceIndex::Refit(int iNode)
{
  Node& node = _Nodes[static_cast<size_t>(iNode)];
  const Node& a = _Nodes[static_cast<size_t>(node.child1)];
  const Node& b = _Nodes[static_cast<size_t>(node.child2)];
  node.box = Union(a.box, b.box);
  node.height = 1 + std::max(a.height, b.height);
}

void MoxSobFaceIndex::InsertLeaf(int iLeaf)
{
  if (_Root < 0) {
    _Root = iLeaf;
    _Nodes[static_cast<size_t>(iLeaf)].parent = -1;
    return;
  }
  // Copied rather than referenced, because the Allocate below can move the nodes.
  const MoxMathBox leafBox = _Nodes[static_cast<size_t>(iLeaf)].box;

  // Walk down to the sibling whose union with the leaf costs least, counting the growth of every
  // box on the way.
  int index = _Root;
  while (_Nodes[static_cast<size_t>(index)].child1 >= 0) {
    const Node& node = _Nodes[static_cast<size_t>(index)];
    const double combined = Cost(Union(node.box, leafBox));
    // Compares pairing the leaf with this node against going down. If the node costs 10 and its
    // union with the leaf 12, stopping costs 24 and going down inherits 4. A leaf child with a
    // union of 9 then totals 13, while an inner child growing from 8 to 9 totals 5 and is taken.
    const double here = 2.0 * combined;
    const double inheritance = 2.0 * (combined - Cost(node.box));
    double below[2];
    for (int c = 0; c < 2; ++c) {
      const Node& child = _Nodes[static_cast<size_t>(c == 0 ? node.child1 : node.child2)];
      const double grown = Cost(Union(child.box, leafBox));
      below[c] = (child.child1 < 0 ? grown : grown - Cost(child.box)) + inheritance;
    }
    // Stops only when this is strictly cheaper than both children; otherwise the walk goes on, to
    // child2 on a tie. Each step goes one level down, so the loop ends at a leaf at the latest,
    // even if the costs overflow.
    if (here < below[0] && here < below[1])
      break;
    index = below[0] < below[1] ? node.child1 : node.child2;
  }

  const int sibling = index;
  const int oldParent = _Nodes[static_cast<size_t>(sibling)].parent;
  const int newParent = Allocate();
  {
    Node& parent = _Nodes[static_cast<size_t>(newParent)];
    parent.parent = oldParent;
    parent.child1 = sibling;
    parent.child2 = iLeaf;
  }
  // The new parent needs its true height before the climb, because Balance leaves nodes of height
  // below 2 alone. Over a sibling of height 3 and the new leaf it is 4, and a rotation is due at
  // once.
  Refit(newParent);
  if (oldParent >= 0) {
    Node& old = _Nodes[static_cast<size_t>(oldParent)];
    (old.child1 == sibling ? old.child1 : old.child2) = newParent;
  } else {
    _Root = newParent;
  }
  _Nodes[static_cast<size_t>(sibling)].parent = newParent;
  _Nodes[static_cast<size_t>(iLeaf)].parent = newParent;

  for (int up = newParent; up >= 0;) {
    // Balance may put another node at this place, so the refit and the step to the parent go on
    // from the node it returns.
    up = Balance(up);
    Refit(up);
    up = _Nodes[static_cast<size_t>(up)].parent;
  }
}

void MoxSobFaceIndex::RemoveLeaf(int iLeaf)
{
  if (iLeaf == _Root) {
    _Root = -1;
    return;
  }
  // A parent left with one child is of no use: the sibling takes its place under the grandparent
  // and the parent is freed. Its links are read before that.
  const int parent = _Nodes[static_cast<size_t>(iLeaf)].parent;
  const Node& p = _Nodes[static_cast<size_t>(parent)];
  const int grand = p.parent;
  const int sibling = p.child1 == iLeaf ? p.child2 : p.child1;
  if (grand >= 0) {
    Node& g = _Nodes[static_cast<size_t>(grand)];
    (g.child1 == parent ? g.child1 : g.child2) = sibling;
    _Nodes[static_cast<size_t>(sibling)].parent = grand;
    Free(parent);
    // The boxes and heights above may have shrunk, so they are worked out again up to the root.
    for (int up = grand; up >= 0;) {
      up = Balance(up);
      Refit(up);
      up = _Nodes[static_cast<size_t>(up)].parent;
    }
  } else {
    // The sibling's own subtree is unchanged and nothing lies above it, so no climb is needed.
    _Root = sibling;
    _Nodes[static_cast<size_t>(sibling)].parent = -1;
    Free(parent);
  }
}

// Rotates the taller grandchild up when the children of iA differ in height by more than one.
// Returns the node now at iA's place.
int MoxSobFaceIndex::Balance(int iA)
{
  // Nothing is allocated in here, so these references stay valid throughout.
  Node& a = _Nodes[static_cast<size_t>(iA)];
  if (a.child1 < 0 || a.height < 2)
    return iA;
  const int iB = a.child1;
  const int iC = a.child2;
  const int balance = _Nodes[static_cast<size_t>(iC)].height - _Nodes[static_cast<size_t>(iB)].height;
  // Say iB has height 0 and iC height 2, with children of heights 1 and 0. iC moves up and keeps
  // the child of height 1, while iA takes iB and the child of height 0. iA then has height 1 and
  // iC height 2, where iA had 3 before.
  if (balance > 1 || balance < -1) {
    // The taller child moves up to iA's place; iA takes the shorter of its two children.
    const int iTall = balance > 1 ? iC : iB;
    const int iShort = balance > 1 ? iB : iC;
    Node& tall = _Nodes[static_cast<size_t>(iTall)];
    const int iF = tall.child1;
    const int iG = tall.child2;
    tall.parent = a.parent;
    if (a.parent >= 0) {
      Node& up = _Nodes[static_cast<size_t>(a.parent)];
      (up.child1 == iA ? up.child1 : up.child2) = iTall;
    } else {
      _Root = iTall;
    }
    a.parent = iTall;
    const bool fTaller =
        _Nodes[static_cast<size_t>(iF)].height > _Nodes[static_cast<size_t>(iG)].height;
    const int iKeep = fTaller ? iF : iG;  // stays under the tall node
    const int iMove = fTaller ? iG : iF;  // goes under iA
    tall.child1 = iA;
    tall.child2 = iKeep;
    a.child1 = iShort;
    a.child2 = iMove;
    // Only the moved child gets a new parent here: iShort was already under iA, and iKeep stays
    // under iTall.
    _Nodes[static_cast<size_t>(iMove)].parent = iA;
    // iA is now a child of iTall, so it must be refitted first.
    Refit(iA);
    Refit(iTall);
    return iTall;
  }
  return iA;
}

void MoxSobFaceIndex::Collect(const MoxMathBox& iBox, std::vector<int>& oLeaves) const
{
  oLeaves.clear();
  const bool everything = !iBox.IsFinite();
  if (_Root >= 0) {
    // The stack and the leaf list are members, kept to save allocations. Even const queries write
    // to them, so two queries on one index must not run at the same time.
    _Stack.clear();
    _Stack.push_back(_Root);
    while (!_Stack.empty()) {
      const int index = _Stack.back();
      _Stack.pop_back();
      const Node& node = _Nodes[static_cast<size_t>(index)];
      // A node's box encloses everything below it, so a miss rules out the whole subtree.
      if (!everything && !node.box.Meets(iBox))
        continue;
      if (node.child1 < 0) {
        oLeaves.push_back(index);
      } else {
        _Stack.push_back(node.child1);
        _Stack.push_back(node.child2);
      }
    }
  }
  oLeaves.insert(oLeaves.end(), _Unbounded.begin(), _Unbounded.end());
  // Ids are unique, so the order of the answer does not depend on the shape of the tree or on the
  // order of insertion.
  std::sort(oLeaves.begin(), oLeaves.end(), [this](int iA, int iB) {
    return _Nodes[static_cast<size_t>(iA)].id < _Nodes[static_cast<size_t>(iB)].id;
  });
}

void MoxSobFaceIndex::Query(const MoxMathBox& iBox, std::vector<Hit>& oHits) const
{
  Collect(iBox, _Leaves);
  oHits.clear();
  oHits.reserve(_Leaves.size());
  for (int leaf : _Leaves) {
    const Node& node = _Nodes[static_cast<size_t>(leaf)];
    oHits.push_back(Hit{node.id, node.face});
  }
}

void MoxSobFaceIndex::Query(const MoxMathBox& iBox, std::vector<int>& oIds) const
{
  Collect(iBox, _Leaves);
  oIds.clear();
  oIds.reserve(_Leaves.size());
  for (int leaf : _Leaves)
    oIds.push_back(_Nodes[static_cast<size_t>(leaf)].id);
}

// Replaces the whole content, pairing ids and boxes by position; the surplus of the longer list is
// ignored. No face is set on these entries, so a caller has to identify them by id.
void MoxSobFaceIndex::Assign(const std::vector<int>& iIds, const std::vector<MoxMathBox>& iBoxes)
{
  Clear();
  const size_t count = std::min(iIds.size(), iBoxes.size());
  std::vector<int> leaves;
  leaves.reserve(count);
  // A tree of n leaves has n - 1 inner nodes, so 5 boxes need 9 nodes and 2n is enough.
  _Nodes.reserve(2 * count);
  _NodeOf.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    if (_NodeOf.count(iIds[k]) != 0) {
      // A key given twice: the later entry wins, as adding them one by one would give.
      Clear();
      for (size_t j = 0; j < count; ++j)
        Insert(iIds[j], iBoxes[j]);
      return;
    }
    const int leaf = Allocate();
    Node& node = _Nodes[static_cast<size_t>(leaf)];
    node.box = iBoxes[k];
    node.id = iIds[k];
    _NodeOf[iIds[k]] = leaf;
    if (!iBoxes[k].IsFinite()) {
      node.child2 = static_cast<int>(_Unbounded.size());
      _Unbounded.push_back(leaf);
    } else {
      leaves.push_back(leaf);
    }
  }
  if (!leaves.empty())
    _Root = BuildRange(leaves.data(), static_cast<int>(leaves.size()), -1);
}

// Builds a balanced subtree over iLeaves (split at the median of the box centres along their
// widest axis) and returns its top node.
int MoxSobFaceIndex::BuildRange(int* iLeaves, int iCount, int iParent)
{
  // iCount must be at least 1, which Assign ensures. From 2 up both halves are non-empty, such as
  // 2 and 3 for 5 leaves, so the recursion always ends here.
  if (iCount == 1) {
    _Nodes[static_cast<size_t>(iLeaves[0])].parent = iParent;
    return iLeaves[0];
  }
  MoxMathBox centres = MoxMathBox::Empty();
  for (int k = 0; k < iCount; ++k) {
    const MoxMathBox& box = _Nodes[static_cast<size_t>(iLeaves[k])].box;
    // These sums are twice the centres; the factor changes neither the widest axis nor the order
    // along it.
    centres.Add(box.low[0] + box.high[0], box.low[1] + box.high[1], box.low[2] + box.high[2]);
  }
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (centres.high[i] - centres.low[i] > centres.high[axis] - centres.low[axis])
      axis = i;
  const int half = iCount / 2;
  // Only partitions the range around the median, reordering the caller's array, which is cheaper
  // than a full sort. The split is by count, so boxes with the same centre are still halved.
  std::nth_element(iLeaves, iLeaves + half, iLeaves + iCount, [this, axis](int iA, int iB) {
    const MoxMathBox& a = _Nodes[static_cast<size_t>(iA)].box;
    const MoxMathBox& b = _Nodes[static_cast<size_t>(iB)].box;
    return a.low[axis] + a.high[axis] < b.low[axis] + b.high[axis];
  });
  const int node = Allocate();
  const int left = BuildRange(iLeaves, half, node);
  const int right = BuildRange(iLeaves + half, iCount - half, node);
  // Taken after the recursion, whose Allocate calls can move the nodes, and refitted once both
  // subtrees are complete.
  Node& parent = _Nodes[static_cast<size_t>(node)];
  parent.parent = iParent;
  parent.child1 = left;
  parent.child2 = right;
  Refit(node);
  return node;
}

// Checks links, heights, boxes and the id table, but not how well the tree is balanced.
bool MoxSobFaceIndex::CheckIntegrity() const
{
  size_t leaves = 0;
  if (_Root >= 0) {
    if (_Nodes[static_cast<size_t>(_Root)].parent != -1)
      return false;
    std::vector<int> stack(1, _Root);
    while (!stack.empty()) {
      const int index = stack.back();
      stack.pop_back();
      const Node& node = _Nodes[static_cast<size_t>(index)];
      if (node.height < 0)
        return false;
      if (node.child1 < 0) {
        if (node.height != 0 || !node.box.IsFinite())
          return false;
        const auto found = _NodeOf.find(node.id);
        if (found == _NodeOf.end() || found->second != index)
          return false;
        ++leaves;
        continue;
      }
      const Node& a = _Nodes[static_cast<size_t>(node.child1)];
      const Node& b = _Nodes[static_cast<size_t>(node.child2)];
      if (a.parent != index || b.parent != index)
        return false;
      if (node.height != 1 + std::max(a.height, b.height))
        return false;
      // Tests enclosure, not equality: a box larger than needed passes, as queries would still
      // find every face.
      if (!Encloses(node.box, a.box) || !Encloses(node.box, b.box))
        return false;
      stack.push_back(node.child1);
      stack.push_back(node.child2);
    }
  }
  for (size_t place = 0; place < _Unbounded.size(); ++place) {
    const Node& node = _Nodes[static_cast<size_t>(_Unbounded[place])];
    if (node.child2 != static_cast<int>(place) || node.box.IsFinite())
      return false;
    const auto found = _NodeOf.find(node.id);
    if (found == _NodeOf.end() || found->second != _Unbounded[place])
      return false;
  }
  // Each entry counted above was found in _NodeOf under its own id, so equal counts mean that no
  // id there points at an entry out of reach.
  return leaves + _Unbounded.size() == _NodeOf.size();
}
