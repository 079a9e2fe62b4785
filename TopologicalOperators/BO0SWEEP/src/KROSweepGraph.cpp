/*
 * Keeps a graph of body pieces, where elements stand for pieces and transitions join two of them.
 * Path tags spread by mutual recursion from element to transition and back, each step adding one,
 * and reach only items whose tag is -1. A new numbering therefore needs ResetPathTags first. The
 * cells shared across a transition are worked out on request from the current bodies of its two
 * elements, and the dumps write only when tracing is on.
 */
#include "KROSweepGraph.h"

#include "KROBody.h"
#include "KROCell.h"
#include "KROPLXOutput.h"
#include "KROSweepTrace.h"

namespace kro_brepops {

namespace {

void DumpBody(const char* label, const KROBody* body) {
  KROPLXOutput::_std_out << label;
  if (body)
    KROPLXOutput::_std_out << body->GetPersistentTag();
  else
    KROPLXOutput::_std_out << "NULL";
  KROPLXOutput::_std_out << "\n";
}

}  // namespace

// Appends in body1's order without clearing the list first; a null body adds nothing.
void GetCommonCell(KROBody* body1, KROBody* body2, KROListPtrKROCell& cells) {
  if (!body1 || !body2) return;
  KROListPtrKROCell all;
  body1->GetAllCells(all);
  for (int32_t i = 1; i <= all.Size(); ++i)
    if (body2->HoldsCell(all[i])) cells.Append(all[i]);
}

SGraphItem::~SGraphItem() {
  _origin = nullptr;
  _current = nullptr;
}

// Tells the caller whether to spread the tag further. Zero and negative tags are stored but never
// spread, which is what lets a reset touch one item at a time.
bool SGraphItem::Enter(int tag) {
  if (tag <= 0) {
    _pathTag = tag;
    return false;
  }
  // An item already at 0 or above keeps its tag. This ends the recursion on cycles, and makes a 0
  // set beforehand a barrier.
  if (_pathTag >= 0) return false;
  _pathTag = tag;
  return true;
}

SGraphElem::~SGraphElem() = default;

// From an element tagged 1, its transitions get 2 and the elements beyond them 3. The walk goes
// depth first, so on a cycle a tag need not be the shortest distance.
void SGraphElem::SetPathTag(int tag) {
  if (!Enter(tag)) return;
  for (SGraphTrans* transition : _adjacent)
    if (transition->GetPathTag() == -1) transition->SetPathTag(tag + 1);
}

void SGraphElem::Dump() const {
  if (!SweepTraceOn()) return;
  KROPLXOutput::_std_out << "Element " << static_cast<const void*>(this) << "\n";
  DumpBody("  body courant : ", GetCurrent());
  DumpBody("  body origine : ", GetOrigin());
  KROPLXOutput::_std_out << "  Nb de bodies adjacents : " << GetNbAdjacent() << "\n  ";
  for (const SGraphTrans* transition : _adjacent) {
    const SGraphElem* other = transition->GetAdjacent1() == this   ? transition->GetAdjacent2()
                              : transition->GetAdjacent2() == this ? transition->GetAdjacent1()
                                                                   : nullptr;
    if (!other)
      KROPLXOutput::_std_out << "ERROR , ";
    else if (other->GetCurrent())
      KROPLXOutput::_std_out << other->GetCurrent()->GetPersistentTag() << " , ";
    else
      KROPLXOutput::_std_out << "NULL , ";
  }
  KROPLXOutput::_std_out << "\n";
}

SGraphTrans::~SGraphTrans() {
  _first = nullptr;
  _second = nullptr;
}

void SGraphTrans::SetPathTag(int tag) {
  if (!Enter(tag)) return;
  for (SGraphElem* element : {_first, _second})
    if (element && element->GetPathTag() == -1) element->SetPathTag(tag + 1);
}

void SGraphTrans::GetTransCell(KROListPtrKROCell& cells) const {
  if (_first && _second) GetCommonCell(_first->GetCurrent(), _second->GetCurrent(), cells);
}

void SGraphTrans::Dump() const {
  if (!SweepTraceOn()) return;
  KROPLXOutput::_std_out << "Transition " << static_cast<const void*>(this) << "\n";
  DumpBody("  origine : ", GetOrigin());
  DumpBody("  element 1 : ", _first ? _first->GetCurrent() : nullptr);
  DumpBody("  element 2 : ", _second ? _second->GetCurrent() : nullptr);
}

// A negative capacity counts as 0, since casting it to size_t would ask for a huge reservation.
SGraph::SGraph(int elementCapacity, int transitionCapacity) {
  _elements.reserve(static_cast<size_t>(elementCapacity > 0 ? elementCapacity : 0));
  _transitions.reserve(static_cast<size_t>(transitionCapacity > 0 ? transitionCapacity : 0));
}

SGraph::~SGraph() = default;

// Searches by current body, not by origin, and returns null when no element matches.
SGraphElem* SGraph::GetElem(const KROBody* piece) const {
  if (piece)
    for (const auto& element : _elements)
      if (element->GetCurrent() == piece) return element.get();
  if (SweepTraceOn()) {
    if (piece)
      KROPLXOutput::_std_out << "SGraph::GetElem : pas d'element associe au body " << piece->GetPersistentTag()
                             << "\n";
    else
      KROPLXOutput::_std_out << "SGraph::GetElem : le body en entree est NULL\n";
  }
  return nullptr;
}

void SGraph::ResetPathTags() {
  for (const auto& element : _elements) element->SetPathTag(-1);
  for (const auto& transition : _transitions) transition->SetPathTag(-1);
}

void SGraph::Dump() const {
  if (!SweepTraceOn()) return;
  KROPLXOutput::_std_out << "Dump du graphe \nNb d'elements du graphe :" << GetNbElem() << "\n";
  for (const auto& element : _elements) element->Dump();
}

// Steps to the next transition and returns the element at its other end. The walk is over when
// transition comes back null; a null element alone can also mean a transition with an empty end.
SGraphElem* SGraphIter::Next(SGraphTrans*& transition) {
  transition = nullptr;
  if (!_element || _last >= _element->GetNbAdjacent()) return nullptr;
  transition = _element->GetAdjacent(++_last);
  return transition->GetAdjacent1() == _element ? transition->GetAdjacent2() : transition->GetAdjacent1();
}

}  // namespace kro_brepops
