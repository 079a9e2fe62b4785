// Work cells and boundary links of the disconnect engine.
#include <memory>

#include "KRODisconnectEngine.h"
#include "KRODisconnectSplit.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROTopOpIntError.h"
#include "KROTrace.h"

namespace {
// Process-wide counters shared by all engines and taken without locking, so a second engine
// continues the numbering. They only feed the dump labels: connectors and skins start at C1 and
// S1, regions at D0.
int g_connectorIds = 1;
int g_skinIds = 1;
int g_regionIds = 0;

KROTrace& DiscTrace() {
  static KROTrace trace("Disc");
  return trace;
}
}  // namespace

// Writes the text to the trace only when it is active, then throws. Other and GetLink end on this
// call with no return value, so it must never come back to them.
void KRODisconnectBadError(const char* text) {
  if (DiscTrace().IsActive()) {
    DiscTrace().traput(1, text);
    DiscTrace().TraPutLN();
  }
  (new KROTopOpIntError(16, "TopOpIntBadGeometry", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

const char* KRODisconnectValueName(int value) {
  switch (value) {
    case -1: return "U";
    case 0: return "F";
    case 1: return "L";
    case 2: return "R";
    default: return "ErrorUnknownCase";
  }
}

// ---------------------------------------------------------------- links

KROBoundaryLink::KROBoundaryLink(KROWorkCell* lower, KROWorkCell* higher, int orientation)
    : _higher(higher), _lower(lower), _orientation(orientation), _side(0) {
  // Tested before either cell stores the link, so a bad pair leaves both link lists untouched. The
  // null tests come first because GetRank is called on both cells.
  if (!lower || !higher || higher->GetRank() != lower->GetRank() + 1)
    KRODisconnectBadError("KROBoundaryLink constructor, bad cell rank");
  lower->AddLink(this);
  higher->AddLink(this);
}

// Attaches a skin to a region before its side is known. Side -1 and orientation 0 mark this state,
// and DanglingLinks picks out such links by their negative side.
KROBoundaryLink::KROBoundaryLink(KROWorkCell* lower, KROWorkCell* higher)
    : _higher(higher), _lower(lower), _orientation(0), _side(-1) {
  lower->AddLink(this);
  higher->AddLink(this);
}

KROBoundaryLink::~KROBoundaryLink() {
  if (_lower) _lower->RemoveLink(this);
  if (_higher) _higher->RemoveLink(this);
}

KROWorkCell* KROBoundaryLink::Other(const KROWorkCell* cell) const {
  if (cell == _lower) return _higher;
  if (cell == _higher) return _lower;
  KRODisconnectBadError("KROBoundaryLink::Other, bad input");
}

// The order matters: AddLink asks Other whether the cell is an end of this link, so _higher must
// already name the new cell. Side and orientation are carried over unchanged.
void KROBoundaryLink::MoveHigher(KROWorkCell* higher) {
  _higher->RemoveLink(this);
  _higher = higher;
  higher->AddLink(this);
}

// ---------------------------------------------------------------- work cells

KROWorkCell::KROWorkCell(KRODisconnectEngine* engine, void* clientId, const char* noEngineMessage)
    : _engine(engine), _clientId(clientId) {
  if (!engine) KRODisconnectBadError(noEngineMessage);
}

// Each deleted link takes itself out of the lists of both its cells, which is what shrinks this
// list and ends the loop. Taking the last link avoids shifting the others.
KROWorkCell::~KROWorkCell() {
  while (_links.GetList().Size() > 0) delete _links.GetList()[_links.GetList().Size() - 1];
  delete _mark;
}

// The cell owns its mark and frees the one it replaces. Setting the same mark again keeps it, and
// null clears it.
void KROWorkCell::SetMark(KROSplitMark* mark) {
  if (_mark != mark) delete _mark;
  _mark = mark;
}

void KROWorkCell::AddLink(KROBoundaryLink* link) {
  // Called only for its check: it raises an error when this cell is not an end of the link.
  link->Other(this);
  _links.GetList().AddIfNotPresentAndNonzero(link);
}

int KROWorkCell::RemoveLink(KROBoundaryLink* link) {
  // Removal goes through the set rather than its list, so a loop running over the links moves on
  // to the right one.
  const int i = _links.Remove(link);
  if (i < 0) KRODisconnectBadError("KROWorkCell::RemoveLink, link not in list");
  return i;
}

void KROWorkCell::CorrectLinkOrientations() {
  KRODisconnectBadError("KROWorkCell::CorrectLinkOrientations, should never call this method");
}

int KROWorkCell::IsMatterOutside(const KROWorkCellList& cells, int* flags) const {
  // Takes ownership of flags, which must come from new int[]; the array is freed on return and
  // also when the call-back throws.
  std::unique_ptr<int[]> owned(flags);
  const int n = cells.Size();
  std::unique_ptr<void*[]> ids(new void*[n > 0 ? n : 1]);
  for (int i = 0; i < n; ++i) ids[i] = cells[i]->GetClientId();
  return _engine->IsMatterInsideCB(n, ids.get(), flags) == 0 ? 1 : 0;
}

// Appends to out without clearing it. A cell joined by two links is listed twice, as a connector
// along a seam is, so callers that delete must skip repeats.
void KROWorkCell::LowerCells(KROWorkCellList& out) const {
  const KROBoundaryLinkList& links = _links.GetList();
  for (int i = 0; i < links.Size(); ++i)
    if (links[i]->GetHigher() == this) out.Add(links[i]->GetLower());
}

void KROWorkCell::HigherCells(KROWorkCellList& out) const {
  const KROBoundaryLinkList& links = _links.GetList();
  for (int i = 0; i < links.Size(); ++i)
    if (links[i]->GetLower() == this) out.Add(links[i]->GetHigher());
}

KROBoundaryLink* KROWorkCell::GetLink(const KROWorkCell* other) const {
  // This cell is an end of each of its own links, so asking for itself would match the first link
  // whatever it joins.
  if (other == this) KRODisconnectBadError("KROWorkCell::GetLink, aliasing");
  const KROBoundaryLinkList& links = _links.GetList();
  for (int i = 0; i < links.Size(); ++i)
    if (links[i]->GetHigher() == other || links[i]->GetLower() == other) return links[i];
  if (KROPLXDebug::TraceOn > 0) {
    KROPLXOutput::std_out << "There is a problem with these two cells in GetLink: ";
    Dump(0);
    if (other) other->Dump(0);
  }
  KRODisconnectBadError("KROWorkCell::GetLink, link not found");
}

namespace {
void DumpOthers(const KROWorkCell* cell) {
  KROPLXOutput::std_out << "links: ";
  const KROBoundaryLinkList& links = cell->GetLinks();
  // Neighbours are dumped in brief form; a full dump would come back to this cell through the same
  // link and never end.
  for (int i = 0; i < links.Size(); ++i) links[i]->Other(cell)->Dump(1);
}
}  // namespace

KROConnectorCell::KROConnectorCell(KRODisconnectEngine* engine)
    : KROWorkCell(engine, nullptr, "KROConnectorCell constructor, no engine"), _id(g_connectorIds++) {}

void KROConnectorCell::Dump(int brief) const {
  KROPLXOutput::std_out << "C" << _id << " ";
  if (!brief) DumpOthers(this);
}

KROSkinCell::KROSkinCell(KRODisconnectEngine* engine, void* clientId)
    : KROWorkCell(engine, clientId, "KROSkinCell constructor, no engine"), _id(g_skinIds++) {}

// Skins with a client id are printed by the engine's call-back. Those without one, such as the
// exterior skins, fall back to their number.
void KROSkinCell::Dump(int brief) const {
  if (!GetEngine()) KRODisconnectBadError("KROSkinCell::Dump, bad cell, no KRODisconnectEngine");
  if (GetClientId())
    GetEngine()->DumpCB(GetClientId());
  else
    KROPLXOutput::std_out << "S" << _id << " ";
  if (!brief) DumpOthers(this);
}

KRODisconnectCell::KRODisconnectCell(KRODisconnectEngine* engine)
    : KROWorkCell(engine, nullptr, "KRODisconnectCell constructor, no engine"), _id(g_regionIds++) {}

void KRODisconnectCell::Dump(int brief) const {
  KROPLXOutput::std_out << "D" << _id << " ";
  if (brief) return;
  KROPLXOutput::std_out << "links: ";
  const KROBoundaryLinkList& links = GetLinks();
  for (int i = 0; i < links.Size(); ++i) {
    KROPLXOutput::std_out << links[i]->GetSide() << " " << KRODisconnectValueName(links[i]->GetOrientation()) << " ";
    links[i]->Other(this)->Dump(1);
  }
}

void KRODisconnectCell::AddLink(KROBoundaryLink* link) {
  KROWorkCell::AddLink(link);
  // Zero marks the link order as stale, so the next UpdateBoundaryListOrdering rebuilds it.
  // RemoveLink does the same.
  _groups = 0;
}

int KRODisconnectCell::RemoveLink(KROBoundaryLink* link) {
  const int i = KROWorkCell::RemoveLink(link);
  _groups = 0;
  return i;
}

void KRODisconnectCell::CorrectLinkOrientations() {
  KRODisconnectBadError("KRODisconnectCell::CorrectLinkOrientations, method not working");
}

bool KROShareConnector(const KROWorkCell* a, const KROWorkCell* b) {
  KROWorkCellList la, lb;
  a->LowerCells(la);
  b->LowerCells(lb);
  for (int i = 0; i < la.Size(); ++i)
    if (lb.Index(la[i]) >= 0) return true;
  return false;
}

// Sorts the links by side, with side -1 first, then 0, 1 and so on. Sides 1, -1, 0, 0 become -1,
// 0, 0, 1 and _groups becomes 3. The count starts at 1 for the -1 group even when that is empty,
// so a sorted cell never has the stale value 0.
void KRODisconnectCell::UpdateBoundaryListOrdering() {
  if (_groups != 0) return;
  const KROBoundaryLinkList& links = GetLinks();
  KROBoundaryLinkList ordered;
  int groups = 1;
  for (int i = 0; i < links.Size(); ++i)
    if (links[i]->GetSide() == -1) ordered.Add(links[i]);
  for (int side = 0;; ++side) {
    const int first = ordered.Size();
    for (int i = 0; i < links.Size(); ++i)
      if (links[i]->GetSide() == side) ordered.Add(links[i]);
    // The first side without links ends the search, so sides must be numbered from 0 without gaps.
    // Links beyond a gap are left out and caught by the size check below.
    if (ordered.Size() == first) break;
    ++groups;
    // Chain the group along shared connectors.
    for (int pos = first; pos + 1 < ordered.Size(); ++pos) {
      // Looks for the first later skin sharing a connector with the one at pos and swaps it in
      // next. If A touches only C, the order A, B, C becomes A, C, B. When nothing fits, the rest
      // of the group keeps its current order.
      int found = -1;
      for (int j = pos + 1; j < ordered.Size(); ++j) {
        if (KROShareConnector(ordered[pos]->GetLower(), ordered[j]->GetLower())) {
          found = j;
          break;
        }
      }
      if (found < 0) break;
      ordered.Swap(pos + 1, found);
    }
  }
  if (ordered.Size() < links.Size()) KRODisconnectBadError("KRODisconnectCell::UpdateBoundaryListOrdering, bad sizes");
  // Replaced only after the size check, so an error leaves the old order in place and _groups
  // still stale.
  Links().GetList() = ordered;
  _groups = groups;
}
