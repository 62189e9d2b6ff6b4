// Loop records of a run: which boundary loop of the input a free-boundary edge's front comes
// from, which loops are finished (no later step grows them), and the count of what the growth
// did with each loop. Preconditions: the run resets _Loops, _LoopOfEdge and _FinishedEdge before
// its growth. Failure: none; an edge without a record belongs to no loop yet.
#include <algorithm>

#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobEdge.h"

namespace
{
int IdOf(const MoxSobEdge* iEdge)
{
  return iEdge->GetId();
}
}  // namespace

int MoxSmaMeshExtrapoleCx2::LoopOf(const MoxListPtrMoxSobEdge& iChain)
{
  for (const MoxSobEdge* edge : iChain) {
    if (edge == nullptr)
      continue;
    const int tag = _LoopOfEdge.Get(IdOf(edge));
    if (tag > 0)
      return tag - 1;
  }
  _Loops.emplace_back();
  const int loop = static_cast<int>(_Loops.size()) - 1;
  TagLoop(iChain, loop);
  return loop;
}

void MoxSmaMeshExtrapoleCx2::TagLoop(const MoxListPtrMoxSobEdge& iChain, int iLoop)
{
  for (const MoxSobEdge* edge : iChain) {
    if (edge == nullptr)
      continue;
    _LoopOfEdge.Set(IdOf(edge), iLoop + 1);
  }
  if (iLoop >= 0 && iLoop < static_cast<int>(_Loops.size()) && iChain.Size() > 0)
    _Loops[static_cast<size_t>(iLoop)].lastEdge = iChain[1];
}

void MoxSmaMeshExtrapoleCx2::FinishLoop(const MoxListPtrMoxSobEdge& iChain, int iLoop, LoopStop iWhy)
{
  for (const MoxSobEdge* edge : iChain) {
    if (edge == nullptr)
      continue;
    _FinishedEdge.Set(IdOf(edge), 1);
  }
  if (iLoop >= 0 && iLoop < static_cast<int>(_Loops.size())) {
    LoopRecord& record = _Loops[static_cast<size_t>(iLoop)];
    if (record.stop == kLoopGrowing)
      record.stop = iWhy;
  }
}

bool MoxSmaMeshExtrapoleCx2::IsFinished(const MoxSobEdge* iEdge) const
{
  return _FinishedEdge.Contains(IdOf(iEdge));
}

void MoxSmaMeshExtrapoleCx2::CountLoopOutcomes()
{
  LoopOutcomes& out = _Outcomes;
  out.loops = static_cast<int>(_Loops.size());
  out.full = out.shortened = out.stopped = out.filled = 0;
  out.stoppedNoRoom = out.stoppedVanished = out.stoppedFailed = 0;
  for (LoopRecord& record : _Loops) {
    // A hole handed to the fill counts as filled once its last boundary has a face on each side.
    if (record.closingIn && record.lastEdge != nullptr && record.lastEdge->IsAlive() &&
        record.lastEdge->GetNbFaces() == 2)
      record.filled = true;
    if (record.filled) {
      ++out.filled;
    } else if (record.ringsGrown < _NbRegularRings) {
      ++out.stopped;
      if (record.stop == kLoopNoRoom)
        ++out.stoppedNoRoom;
      else if (record.stop == kLoopVanished)
        ++out.stoppedVanished;
      else
        ++out.stoppedFailed;
    } else if (record.shortened) {
      ++out.shortened;
    } else {
      ++out.full;
    }
  }
}

bool MoxSmaMeshExtrapoleCx2::IsClosedInEdge(const MoxSobEdge* iEdge) const
{
  if (iEdge == nullptr)
    return false;
  const int loop = _LoopOfEdge.Get(IdOf(iEdge)) - 1;
  return loop >= 0 && loop < static_cast<int>(_Loops.size()) && _Loops[static_cast<size_t>(loop)].closingIn;
}

bool MoxSmaMeshExtrapoleCx2::IsClosedInHole(const MoxListPtrMoxSobEdge& iLoop) const
{
  for (const MoxSobEdge* edge : iLoop)
    if (IsClosedInEdge(edge))
      return true;
  return false;
}

void MoxSmaMeshExtrapoleCx2::LeaveClosedInHolesToTheFill(MoxListPtrMoxSobEdge& ioLoops)
{
  auto closedIn = [&](const MoxSobEdge* iEdge) { return IsClosedInEdge(iEdge); };
  MoxListPtrMoxSobEdge kept(ioLoops.Size());
  int begin = 1;
  for (int i = 1; i <= ioLoops.Size(); ++i) {
    if (ioLoops[i] != nullptr)
      continue;
    // Positions begin .. i - 1 hold one loop, i its closing null entry.
    bool drop = false;
    for (int k = begin; k < i && !drop; ++k)
      drop = closedIn(ioLoops[k]);
    if (!drop)
      for (int k = begin; k <= i; ++k)
        kept.Append(ioLoops[k]);
    begin = i + 1;
  }
  for (int k = begin; k <= ioLoops.Size(); ++k)
    kept.Append(ioLoops[k]);
  ioLoops = kept;
}
