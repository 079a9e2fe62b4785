// The ribbon of a blend.
#include "KROBlendRib.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <limits>
#include <vector>

#include "KROBlendGeoNuplet.h"
#include "KROBlendNuplet.h"
#include "KROBlendTool.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdgeRibbon.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShell.h"
#include "KROSimCurve.h"
#include "KROFace.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROPLXOutput.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROPropagationEdge.h"
#include "KRORibInit.h"
#include "KROSupContact.h"
#include "KROSurface.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUnTwist.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"

namespace {

// These three are used as bit masks on GetSolType, so a test for one state holds whatever other
// bits a step or support carries.
constexpr int kSolIn = KROBlendNuplet::SolIn;
constexpr int kSolOut = KROBlendNuplet::SolOut;
constexpr int kSolUndecided = KROBlendNuplet::SolUndecided;
constexpr int kCoveredInside = 8;  // the initialisation's answer for an end covered by the chain

// Maps a propagation direction to its place in the two-element export and check arrays: 1 gives 1,
// and -1, like any other value, gives 0.
int Slot(int direction) { return direction == 1 ? 1 : 0; }

}  // namespace

KROBlendRib::KROBlendRib(KROBlendMacroTool* macroTool, KROBody::KROPropagationTypePr3 propagationType,
                         int propagationMode)
    : _propagationMode(propagationMode), _propagationType(propagationType) {
  SetMacroTool(macroTool);
}

// The ribbon owns the untwist object; deleting it while it is null does nothing.
KROBlendRib::~KROBlendRib() { delete _untwist; }

// Raises when the macro tool is missing or of another type, so callers use the result without a
// null test. GetEdgeRibbon is the tolerant counterpart.
KROBlendMacroTool* KROBlendRib::GetBlendMacroTool() const {
  KROBlendMacroTool* macro = dynamic_cast<KROBlendMacroTool*>(GetMacroTool());
  if (!macro) KRO_FILLET_RAISE(KROFilletInternal);
  return macro;
}

// Returns null both when there is no blend macro tool and when the tool carries no request;
// callers treat null as a blend without an edge request.
KROEdgeRibbon* KROBlendRib::GetEdgeRibbon() const {
  KROBlendMacroTool* macro = dynamic_cast<KROBlendMacroTool*>(GetMacroTool());
  return macro ? macro->GetSA() : nullptr;
}

// Indexes start at 1. An index out of range, or a step of another type, gives null, so callers can
// pass a value such as end + direction and test the result.
KROBlendNuplet* KROBlendRib::BlendNuplet(int32_t index) const {
  if (index < 1 || index > GetNbNuplets()) return nullptr;
  return dynamic_cast<KROBlendNuplet*>(GetNuplet(index));
}

unsigned char KROBlendRib::HasNupletIn() {
  // The remembered step counts while it still has a number in the ribbon. Once its index is 0 it
  // has left the list, and the search below replaces it.
  if (_nupletIn && GetNupletIndex(_nupletIn) != 0) return 1;
  _nupletIn = nullptr;
  // The search covers the live part alone. A start of 0 means no live part, and the k >= 1 test
  // then ends the loop at once.
  for (int32_t k = GetStartOfRib(); k >= 1 && k <= GetEndOfRib(); ++k) {
    KROTopRibNuplet* n = GetNupletList()[k];
    if (n && (n->GetSolType() & kSolIn)) {
      _nupletIn = n;
      return 1;
    }
  }
  return 0;
}

// The step is kept by pointer rather than by number, so insertions before it do not make it stale.
// HasNupletIn checks that it is still in the list.
void KROBlendRib::SetNupletIn(int32_t index) { _nupletIn = GetNuplet(index); }

// ------------------------------------------------------------ seeding

unsigned char KROBlendRib::Init(KROListPtrKROCell* initialCells, int argType) {
  if (!initialCells) return 0;
  // One datum per support (the framework lists each with its
  // alternatives itself).
  std::vector<void*> data;
  for (int32_t i = 1; i <= initialCells->Size(); ++i) data.push_back((*initialCells)[i]);
  const KRORawCollint orientations = GetMacroTool()->GetSupportOrientation();
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* found = nullptr;
  KRORawCollint firsts, lasts;
  // An empty orientation list is passed as null, so the search receives either real orientations
  // or none.
  FindInitialNuplet(data, orientations.Size() > 0 ? &orientations : nullptr, count, found, firsts, lasts, false,
                    argType);
  // The solutions not taken go with their lists.
  struct Lists {
    KROListPtrKROTopRibNuplet* lists;
    int32_t count;
    int32_t kept;
    ~Lists() {
      for (int32_t i = 0; i < count; ++i) {
        // The kept list's steps have been handed to the ribbon by SetList and must survive. The
        // list objects themselves go with the array below.
        if (i == kept) continue;
        for (int32_t k = 1; k <= lists[i].Size(); ++k) delete lists[i][k];
      }
      delete[] lists;
    }
  } owner{found, count, -1};
  // One solution is required: none gives nothing to start from, and several leave the choice open.
  // Both cases return with kept still -1, so every step found is freed.
  if (count != 1) return 0;
  // Set before SetList hands the steps over. From here on the destructor deletes the array but not
  // the steps of list 0.
  owner.kept = 0;
  // The raw lists count from 1 and the array from 0, so firsts[1] and lasts[1] describe found[0].
  SetList(found[0], firsts[1], lasts[1], 1);
  int32_t first = 0, last = 0, neighbour = 0;
  // A reset over both ends clears the exported ranges, recomputes the deformation data and settles
  // both live ends before anything is propagated.
  PartToExport(-1, first, last, neighbour, true, true, false);
  if (GetStartOfRib() == 0) return 0;
  // An end is continued if its step still has the in bit. The far end is looked up after the first
  // continuation, because that call may have changed the list.
  if (KROTopRibNuplet* end = GetEndNuplet(1); end && (end->GetSolType() & kSolIn)) ContinueRibbon(1, 0);
  if (KROTopRibNuplet* start = GetEndNuplet(-1); start && (start->GetSolType() & kSolIn)) ContinueRibbon(-1, 0);
  return 1;
}

// Propagates from the live ends until HasToPropag or ContinueRibbon refuses. Direction 0 works
// both ways, the preferred one first: a best direction of -1 gives a pass with -1, then one with
// 1. Returns 1 when at least one continuation succeeded.
unsigned char KROBlendRib::Run(int direction, int mode) {
  int32_t first = 0, last = 0, neighbour = 0;
  // Called for its effect on the live ends, which may move over steps already in the list. Without
  // reset, the record of what was exported stays. PartToExport rejects direction 0, hence the
  // replacement by 1.
  PartToExport(direction == 0 ? 1 : direction, first, last, neighbour, true, false, false);
  if (GetStartOfRib() == 0 || GetEndOfRib() == 0) KRO_FILLET_RAISE(KROFilletInternal);
  int d = direction;
  int passes = 1;
  if (direction == 0) {
    d = GetBestDirection();
    if (d == 0) d = 1;
    passes = 2;
  }
  unsigned char result = 0;
  int attempts = 0;
  for (int pass = 0; pass < passes; ++pass, d = -d) {
    // Each pass has its own guard, so the second direction does not start with the state of the
    // first.
    LoopGuard guard;
    for (;;) {
      ++attempts;
      // attempts runs on across both passes. Mode 1 therefore forces just the very first
      // continuation; from the second on, and in the whole second pass, HasToPropag decides.
      const bool go = (attempts == 1 && mode == 1) || HasToPropag(d);
      if (!go || !ContinueRibbon(d, mode)) break;
      CheckInfiniteLoop(d, guard);
      // After each continuation the live end is carried over the new steps and they are noted for
      // the self-intersection check. HasToPropag then judges the new end.
      PartToExport(d, first, last, neighbour, false, false, false);
      result = 1;
    }
  }
  return result;
}

// Prefers the direction whose last valid step matches the request when the other one does not.
// Both matching, neither matching, or an open ribbon give 0, which Run turns into 1. Since
// HasToPropag refuses a closed ribbon, the choice matters for the first continuation that mode 1
// forces.
int KROBlendRib::GetBestDirection() {
  if (IsClosed() != TypeClosed) return 0;
  const int32_t plus = GetLastIn(1), minus = GetLastIn(-1);
  const int32_t n = GetNbNuplets();
  if (plus < 1 || plus > n || minus < 1 || minus > n) return 0;
  const bool a = BlendNuplet(plus) && BlendNuplet(plus)->IsSpecMatching() == 1;
  const bool b = BlendNuplet(minus) && BlendNuplet(minus)->IsSpecMatching() == 1;
  if (a && b) return 0;
  if (a) return 1;
  if (b) return -1;
  return 0;
}

// Lets the supports of the end step vote. All in means go on, none in means stop, and a mixture is
// settled by whether the end geometry twists towards a support that is still in. A closed ribbon
// has no end to propagate.
unsigned char KROBlendRib::HasToPropag(int direction) {
  if (IsClosed() == TypeClosed) return 0;
  int32_t index = 0;
  KROBlendNuplet* end = dynamic_cast<KROBlendNuplet*>(GetEndNuplet(direction, &index));
  if (!end) return 0;
  KROBlendMacroTool* macro = GetBlendMacroTool();
  KROListPtrKROEdge macroEdges;
  KRORawCollint orientations;
  // Without a request the edge list stays empty, and the exception for out supports below does not
  // apply.
  if (GetEdgeRibbon()) macro->GetMacroEdge(macroEdges, orientations);
  KRORibInit* init = macro->GetBlendInit();
  int in = 0, out = 0, lastOut = 0;
  for (int32_t s = 1; s <= end->GetDimension(); ++s) {
    KROTopRibSupport* support = end->GetSupp(s);
    // The vote is open to supports with type bit 1 and to faces; other supports have no influence
    // on the answer.
    if (!(support->GetSupportType() & 1) && support->GetDimension() != 2) continue;
    bool isOut = (support->GetSolType() & kSolOut) != 0;
    if (isOut && macroEdges.Size() > 0) {
      KROSupContact back;
      // The contact is read at the -direction end of the step, the side from which the propagation
      // entered it.
      end->GetSupContact(-direction, 0, s, back);
      if ((back.GetContactType() & KROContactOnLink) && back.GetLinkCell()) {
        // The link cell may be a vertex, which no macro edge is.
        KROEdge* link = dynamic_cast<KROEdge*>(back.GetLinkCell());
        // Locate counts from 1 and gives 0 for an absent edge. With five macro edges, a link on
        // edge 2, 3 or 4 turns the out support into an in one outright; on edge 1 or 5 this also
        // needs the initialisation to answer that the end is covered.
        const int32_t at = link ? macroEdges.Locate(link) : 0;
        if (at > 1 && at < macroEdges.Size())
          isOut = false;
        else if ((at == 1 || at == macroEdges.Size()) && at != 0 && init &&
                 init->IsCovered(direction, this) == kCoveredInside)
          isOut = false;
      }
    }
    if (isOut) {
      ++out;
      // With several out supports the last one is kept; its track supplies the parameters for the
      // twist test below.
      lastOut = s;
    } else {
      ++in;
    }
  }
  // Tested before the in count, so a step on which no support had a vote also goes on.
  if (out == 0) return 1;
  if (in == 0) return 0;
  // Some in, some out: twisted towards an out support?
  int32_t runEnd = index;
  KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(SameGeometry(index, runEnd, -direction));
  if (!geo) return 0;
  // SameGeometry walks back from the end, so runEnd is below index for direction 1 and above it
  // for -1. Ordering them gives the run's outer ends: end 9 with a run back to 6 gives a = 6 and b
  // = 9.
  const int32_t a = std::min(index, runEnd), b = std::max(index, runEnd);
  KROCrvParam p1, p2;
  KROCurve* c1 = nullptr;
  KROCurve* c2 = nullptr;
  // Without a parameter at both ends of the run no twist can be evaluated, and the propagation
  // stops here.
  if (!GetNuplet(a)->GetEndParam(-1, lastOut, p1, c1) || !GetNuplet(b)->GetEndParam(1, lastOut, p2, c2)) return 0;
  int which = 0;
  // Support numbers count from 1 in the ribbon and from 0 in the geometry, hence lastOut - 1.
  const int32_t twisted = geo->IsTwisted(p1, p2, lastOut - 1, macro->GetPosRolling(1),
                                         macro->GetPosRolling(macro->GetNbRollingSupp()), which);
  // which is the rank of a rolling support, not a support number, so it goes through
  // GetPosRolling. The blend is worth continuing when that support is still in.
  if (twisted && which) return (end->GetSupp(macro->GetPosRolling(which))->GetSolType() & kSolIn) ? 1 : 0;
  return 0;
}

// Tells whether a cell is the transversal edge, or one of its vertices, at the outer end of the
// part exported in this direction. Each surface of the section is tried, since each has its own
// transversal edge.
unsigned char KROBlendRib::IsOnFreeEnd(int direction, KROCell* cell) {
  if (!cell) return 0;
  int32_t first = 0, last = 0;
  GetExportedPart(direction, first, last);
  const int32_t exported = direction == -1 ? first : last;
  // Where a closed ribbon's exported part reaches the live end, that end joins the other one and
  // is not free.
  if (IsClosed() == TypeClosed && exported == (direction == -1 ? GetStartOfRib() : GetEndOfRib())) return 0;
  // A cleared exported part yields 0 or -1 here, which BlendNuplet turns into null, so nothing
  // exported means no free end.
  KROBlendNuplet* n = BlendNuplet(exported);
  if (!n) return 0;
  KROBlendMacroTool* macro = GetBlendMacroTool();
  for (int s = 1; s <= macro->GetNbSurface(); ++s) {
    int a = 0, b = 0;
    macro->GetSurfBrdr(s, a, b);
    KROEdge* edge = nullptr;
    KROVertex *va = nullptr, *vb = nullptr;
    n->GetTransEdge(direction, a, b, edge, va, vb);
    // Edge and vertices may be null when the step has none. The cell was tested at the top, so a
    // null here cannot match it.
    if (cell == edge || cell == va || cell == vb) return 1;
  }
  return 0;
}

// Tests whether the contacts of all rolling supports meet in one point at this end of the step,
// first through shared vertices, then by distance. When they do, the ribbon is ended here: tracks
// are split, steps beyond are removed, separate vertices are merged where possible, and index is
// rewritten. A return of 0 leaves the ribbon untouched.
unsigned char KROBlendRib::CheckIfPointedBlend(int direction, int32_t& index) {
  KROBlendNuplet* n = BlendNuplet(index);
  if (!n) return 0;
  KROBlendTool* tool = n->GetBlendTool();
  const int count = tool->GetNbRollingSupp();
  if (count == 0) return 0;
  bool samePoint = true, differentVertices = false, distinctSupports = true, evaluated = true;
  KROSupContact first;
  KROVertex* reference = nullptr;
  KROCell* firstLink = nullptr;
  KRODomain* firstDomain = nullptr;
  int firstFlags = 0;
  std::vector<KROMathPoint> points;
  for (int i = 1; i <= count; ++i) {
    const int pos = tool->GetPosRolling(i);
    KROSupContact c;
    n->GetSupContact(direction, 0, pos, c);
    const int flags = n->GetSupp(pos)->GetSolType();
    if (i == 1) {
      first = c;
      reference = c.GetEndVertex();
      firstLink = c.GetLinkCell();
      firstDomain = n->GetSupportDomain(pos);
      firstFlags = flags;
    } else {
      // The first contact may leave through a vertex instead of an edge. A later contact ending at
      // that vertex counts as the same point even though the two end vertices differ.
      const bool atLink = firstLink && firstLink->GetDimension() == 0 &&
                          (first.GetContactType() & KROContactOnLink) && c.GetEndVertex() == firstLink;
      if (c.GetEndVertex() != reference && !atLink) samePoint = false;
      // Recorded apart from samePoint: contacts can meet at the link vertex and still hold
      // different end vertices, which then need merging below.
      if (c.GetEndVertex() != reference) differentVertices = true;
      // Two contacts in the same domain that leave through different cells, neither being out, are
      // not treated as a meeting of separate supports. This bars the distance test and the merging
      // of vertices.
      if (n->GetSupportDomain(pos) == firstDomain && c.GetLinkCell() != firstLink && !(flags & kSolOut) &&
          !(firstFlags & kSolOut))
        distinctSupports = false;
    }
    // One failed evaluation is enough to rule out the distance test, so the remaining supports are
    // not evaluated.
    if (evaluated) {
      KROMathPoint p;
      if (n->EvalOnNuplet(direction, pos, 1, &p, nullptr))
        points.push_back(p);
      else
        evaluated = false;
    }
  }
  if (!distinctSupports) differentVertices = false;
  // Reached when the topology does not show a common point. The end is then pointed if each
  // contact lies within the resolution of their mean position.
  if (!samePoint) {
    if (!evaluated || !distinctSupports || points.empty()) return 0;
    double x = 0, y = 0, z = 0;
    for (const KROMathPoint& p : points) {
      x += p.GetX();
      y += p.GetY();
      z += p.GetZ();
    }
    const KROMathPoint centre(x / points.size(), y / points.size(), z / points.size());
    const double resolution = GetCreationBody()->GetFactory()->GetResolution();
    // Distances are compared squared, which saves the root. With a resolution of 0.001, two
    // contacts 0.0016 apart are each 0.0008 from the centre and pass; at 0.0024 apart they are
    // 0.0012 away and the blend is not pointed.
    for (const KROMathPoint& p : points)
      if (p.SquareDistanceTo(centre) > resolution * resolution) return 0;
  }
  KROTopRib::UpdateLocation(direction, index);
  // The tracks are cut at this step before the steps beyond it are removed, so that a track
  // running across the end is divided there first.
  SplitTrackOnNuplet(direction, index, false);
  RemoveFrom(index, direction, true);
  // Removing steps on the -1 side renumbers the rest, so the caller's index is found again from
  // the step itself.
  index = GetNupletIndex(n);
  if (differentVertices && reference) {
    KROBody* body = GetCreationBody();
    KROTopologicalOperator op(body->GetFactory(), nullptr, body);
    // The first rolling support supplies the reference vertex, so merging starts with the second.
    // A pair the operator declines to merge stays as two vertices.
    for (int i = 2; i <= count; ++i) {
      KROVertex* v = n->GetEndVertex(direction, tool->GetPosRolling(i));
      if (v && v != reference && op.CanMergeVertices(reference, v)) op.MergeVertices(reference, v);
    }
  }
  return 1;
}

// ------------------------------------------------------- export bookkeeping

void KROBlendRib::ClearExportedPart(int direction) {
  // 0 and -1 form an empty range: GetExportedPart reports a part when last >= first.
  _exportedFirst[Slot(direction)] = 0;
  _exportedLast[Slot(direction)] = -1;
}

unsigned char KROBlendRib::GetExportedPart(int direction, int32_t& first, int32_t& last) const {
  // Both bounds are written even when no part is recorded; the return value tells whether they
  // form a range.
  first = _exportedFirst[Slot(direction)];
  last = _exportedLast[Slot(direction)];
  return last >= first ? 1 : 0;
}

// Notes steps still to be checked for self-intersection. Bounds are in propagation order, so for
// direction -1 first is the higher number. A zero bound or a range running the wrong way is
// ignored.
void KROBlendRib::SetPartToCheck(int direction, int32_t first, int32_t last) {
  if (first == 0 || last == 0 || (last - first) * direction < 0) return;
  const int k = Slot(direction);
  // The pending range is held as step pointers and converted to numbers on each call, since
  // insertions and removals shift the numbering.
  const int32_t a = _checkFirst[k] ? GetNupletIndex(_checkFirst[k]) : 0;
  const int32_t b = _checkLast[k] ? GetNupletIndex(_checkLast[k]) : 0;
  // A new range that touches or overlaps the pending one extends it, otherwise it replaces it. For
  // direction 1 with 3 to 5 pending, adding 6 to 8 gives (5 + 1 - 6) = 0 and the start stays 3;
  // adding 8 to 9 gives -2 and the start becomes 8.
  if (!(a && b && (b + direction - first) * direction >= 0)) _checkFirst[k] = GetNuplet(first);
  _checkLast[k] = GetNuplet(last);
}

// Returns the pending range in propagation order and, on request, forgets it. It counts as set
// when both steps still have a number and run the right way.
unsigned char KROBlendRib::GetPartToCheck(int direction, int32_t& first, int32_t& last, bool clear) {
  const int k = Slot(direction);
  first = _checkFirst[k] ? GetNupletIndex(_checkFirst[k]) : 0;
  // The stand-by value -direction, together with a first of 0, reads as an empty range in either
  // direction.
  last = _checkLast[k] ? GetNupletIndex(_checkLast[k]) : -direction;
  const bool set = _checkFirst[k] && _checkLast[k] && first != 0 && last != 0 && (last - first) * direction >= 0;
  // Cleared after the numbers have been read, so one call can both fetch and consume the range.
  if (clear) _checkFirst[k] = _checkLast[k] = nullptr;
  return set ? 1 : 0;
}

void KROBlendRib::UpdateExportedPart(int direction, int32_t first, int32_t last, bool drop) {
  // Exported steps have faces built on them, so their solutions are locked against later change.
  for (int32_t k = first; k >= 1 && k <= last; ++k)
    if (KROTopRibNuplet* n = GetNupletList()[k]) n->LockSol();
  KROTopRib::UpdateExportedPart(direction, first, last, false);
  (void)drop;
  for (int d : {-1, 1}) {
    if (d != direction && (d == -1 ? GetFirstExported() : GetLastExported()) != nullptr &&
        _exportedLast[Slot(d)] >= _exportedFirst[Slot(d)])
      continue;
    // The other direction takes over this range while it has none of its own. Exporting 1 to 9
    // with direction -1 therefore also fills the slot of direction 1, and a later export there
    // starts from step 9.
    if (d != direction && _exportedLast[Slot(d)] >= _exportedFirst[Slot(d)]) continue;
    _exportedFirst[Slot(d)] = first;
    _exportedLast[Slot(d)] = last;
    int32_t a = 0, b = 0;
    // The second call is made for its clear flag: it drops the pending check, and the numbers it
    // returns are not used.
    if (GetPartToCheck(d, a, b, false) && a >= first && b <= last) GetPartToCheck(d, a, b, true);
  }
}

// Moves the live end outwards over steps already in the list, trims the steps beyond it on reset,
// and returns the range first to last still to be exported. neighbour is the already exported step
// the range joins, or 0. bothEnds settles the opposite bound too; checkSelf then removes
// self-intersecting steps. Returns 0 for an empty range.
unsigned char KROBlendRib::PartToExport(int direction, int32_t& first, int32_t& last, int32_t& neighbour,
                                        bool bothEnds, bool reset, bool checkSelf) {
  if (direction != 1 && direction != -1) KRO_FILLET_RAISE(KROFilletInternal);
  if (reset) {
    ClearExportedPart(direction);
    if (bothEnds) ComputeDataForDeformation();
  }
  neighbour = 0;
  KROBlendMacroTool* macro = GetBlendMacroTool();
  KROEdgeRibbon* request = macro->GetSA();
  KRORibInit* init = macro->GetBlendInit();
  // With no request, or a closed one, every support takes part in the decisions below; otherwise
  // just faces and those with type bit 1.
  const bool anySupport = !request || request->IsClosed();
  int32_t end = GetEndNupletIndex(direction);
  KROTopRibNuplet* firstNew = nullptr;
  bool stopped = false;
  // CheckIfEnded is not a pure test: at a pointed end it trims the ribbon. That is why the end
  // index is read again after the loop.
  while (end >= 1 && end <= GetNbNuplets() && !CheckIfEnded(direction, 0, end)) {
    const int32_t nextIndex = end + direction;
    if (nextIndex < 1 || nextIndex > GetNbNuplets() || !GetNupletList()[nextIndex]) break;
    KROBlendNuplet* current = BlendNuplet(end);
    KROTopRibNuplet* next = GetNupletList()[nextIndex];
    if (!current) break;
    // The supports of the end step that carry the blend on.
    bool considered = false, newSupport = false;
    KROTopRibNupletCand* candidates = nullptr;
    for (int32_t s = 1; s <= current->GetDimension() && !newSupport; ++s) {
      KROTopRibSupport* support = current->GetSupp(s);
      const bool face = support->GetDimension() == 2;
      // A support that is already out cannot carry the blend on. If all are skipped here,
      // considered stays false and the end counts as stopped.
      if (!((support->GetSupportType() & 1) || face || anySupport) || (support->GetSolType() & kSolOut)) continue;
      considered = true;
      KROSupContact c;
      current->GetSupContact(direction, 0, s, c);
      // A contact inside its support, not on a link to another cell, has no neighbouring support
      // to move to.
      if (!(c.GetContactType() & KROContactOnLink)) continue;
      // The candidates are computed once per end step, when the first contact on a link needs
      // them, and shared by its other supports.
      if (!candidates) candidates = GetSupportCandidates(direction, 0, current);
      KROTopRibSupCand* set = candidates ? candidates->ReadSupCandidate(s - 1) : nullptr;
      if (set && set->HasNewSupport()) {
        newSupport = true;
        // On reset, a new support found under the current propagation type is not taken at face
        // value unless the chain covers this end. The candidates are worked out again without
        // propagation, and newSupport follows that second answer.
        if (reset && _propagationType != KROBody::KROPropagationNone && init &&
            init->IsCovered(direction, this) != kCoveredInside) {
          // IsNextRolling reads this member while candidates are gathered, so it is changed for
          // the one call and must be put back before anything else runs.
          const KROBody::KROPropagationTypePr3 kept = _propagationType;
          _propagationType = KROBody::KROPropagationNone;
          candidates->ClearSupCand(s);
          GetSupportCandidates(direction, 0, current, c, s, set);
          _propagationType = kept;
          newSupport = set->HasNewSupport() != 0;
        }
      }
    }
    // The ribbon can roll onto another support from here, so the steps stored beyond are not taken
    // over and the live end stays.
    if (newSupport) break;
    // Remains set for the rest of the loop: once an end step had no support to carry on, each
    // later step is judged by the stricter rules below.
    if (!considered) stopped = true;
    bool nextIn = false;
    for (int32_t s = 1; s <= next->GetDimension(); ++s) {
      KROTopRibSupport* support = next->GetSupp(s);
      const bool face = support->GetDimension() == 2;
      if (((support->GetSupportType() & 1) || face || anySupport) && !(support->GetSolType() & kSolOut)) nextIn = true;
    }
    bool extend = false;
    if (!stopped) {
      // Propagation mode 0 takes the next step in any case; other modes need it to have a support
      // that is not out.
      extend = _propagationMode == 0 || nextIn;
    } else if (!nextIn || !HasNupletIn()) {
      extend = true;
    } else if (LastExported(direction) == 0) {
      // Past a stopped end with nothing exported yet, the first later step that is not out
      // decides: it must match the initialisation, or there must be no initialisation to match.
      for (int32_t k = nextIndex; k >= 1 && k <= GetNbNuplets(); k += direction) {
        KROTopRibNuplet* n = GetNupletList()[k];
        if (!n || (n->GetSolType() & kSolOut)) continue;
        extend = !init || init->IsMatching(n);
        break;
      }
    }
    if (!extend) break;
    // The live end advances one step at a time, so each round of the loop judges the step just
    // taken.
    if (direction == 1)
      SetEndOfRib(nextIndex, 1);
    else
      SetStartOfRib(nextIndex);
    if (KROBlendNuplet* b = dynamic_cast<KROBlendNuplet*>(next)) {
      // The location is carried over from the step just left. When that does not work, the new
      // step computes its own.
      if (!b->PropagLocation(current)) b->UpdateLocation();
    }
    if (!firstNew) firstNew = next;
    end = GetNupletIndex(next);
  }
  // Read again because CheckIfEnded may have removed steps, which renumbers the list when it
  // happens on the -1 side.
  end = GetEndNupletIndex(direction);
  if (reset && end >= 1) {
    KROBlendNuplet* e = BlendNuplet(end);
    const int32_t beyond = end + direction;
    // A twisted end step of a ribbon with type bit 2 is dropped and the ribbon is extrapolated
    // from the step before it. With end 8 and direction 1, kept is 7. A ribbon whose end has no
    // step before it takes the ordinary trimming below.
    if ((GetType() & 2) && e && e->IsTwisted() && end - direction >= 1 && end - direction <= GetNbNuplets()) {
      const int32_t kept = end - direction;
      RemoveFrom(kept, direction, true);
      const int32_t extrapolated = ExtrapolWithExtraNuplets(direction);
      // The live end goes back to the kept step whatever the extrapolation added beyond it; the
      // nested call below then decides how far to move it out again.
      if (direction == 1)
        SetEndOfRib(kept, 1);
      else
        SetStartOfRib(kept);
      // With nothing extrapolated, the tracks have to be cut at the kept step themselves.
      if (extrapolated == 0) SplitTrackOnNuplet(direction, kept, false);
      if (direction == 1)
        neighbour = 0;
      else
        last = 0;
      // Works on copies, so the nested call leaves this call's bounds alone; its result is taken
      // from the ribbon through the end index.
      int32_t f2 = first, l2 = last, n2 = neighbour;
      PartToExport(direction, f2, l2, n2, false, reset, false);
      end = GetEndNupletIndex(direction);
    } else if (beyond >= 1 && beyond <= GetNbNuplets()) {
      // Cuts the tracks at the live end before removing what lies beyond, then reads the end again
      // since the removal may renumber the list.
      SplitTrackOnNuplet(direction, end, false);
      RemoveFrom(end, direction, true);
      end = GetEndNupletIndex(direction);
    }
  }
  if (direction == -1)
    first = end;
  else
    last = end;
  // The first new step is held by pointer because the trimming above may have shifted its number.
  // If it is gone its index is 0, and SetPartToCheck ignores the range.
  if (firstNew) SetPartToCheck(direction, GetNupletIndex(firstNew), end);
  if (bothEnds) {
    int32_t a = 0, b = 0;
    if (direction == -1) {
      // The range stops just short of what was exported before. With step 5 the first exported,
      // neighbour is 5 and last is 4; going up from a last exported step 9, first is 10.
      if (GetFirstExported()) {
        neighbour = GetNupletIndex(GetFirstExported());
        last = neighbour - 1;
      } else {
        // Nothing exported yet: the opposite end is settled by a nested call without bothEnds,
        // which keeps the recursion to one level here. The own bound is then read again, as that
        // call may have changed the list.
        int32_t tmp = 0, f2 = first;
        PartToExport(1, f2, last, tmp, false, reset, false);
        first = GetStartOfRib();
      }
    } else {
      if (GetLastExported()) {
        neighbour = GetNupletIndex(GetLastExported());
        first = neighbour + 1;
      } else {
        int32_t tmp = 0, l2 = last;
        PartToExport(-1, first, l2, tmp, false, reset, false);
        last = GetEndOfRib();
      }
    }
    (void)a;
    (void)b;
  }
  if (checkSelf && first <= last) {
    int directions[2] = {direction, -direction};
    int32_t ranges[4] = {0, 0, 0, 0};
    int count = 0;
    if (GetPartToCheck(direction, ranges[0], ranges[1], true)) count = 1;
    // The ranges are packed without gaps: when this direction has nothing pending, the opposite
    // one goes into the first pair. directions is set to match.
    if (bothEnds && GetPartToCheck(-direction, ranges[2 * count], ranges[2 * count + 1], true)) {
      directions[count] = -direction;
      ++count;
    }
    if (count > 0) {
      // The bounds are held as steps while others are removed. A bound that was itself removed
      // falls back to the live end on its side.
      KROTopRibNuplet* a = GetNuplet(first);
      KROTopRibNuplet* b = GetNuplet(last);
      RemoveSelfIntersecting(count, directions, ranges, false);
      first = GetNupletIndex(a) ? GetNupletIndex(a) : GetStartOfRib();
      last = GetNupletIndex(b) ? GetNupletIndex(b) : GetEndOfRib();
    }
  }
  // Equal bounds still mean one step to export. When all is exported up to the live end 9, first
  // is 10 and last 9, which gives 0.
  return first <= last ? 1 : 0;
}

// ------------------------------------------------------- the framework's steering

int32_t KROBlendRib::InsertAt(int32_t index, int direction, KROTopRibNupletConnexion* connexion,
                              KROListPtrKROTopRibNuplet& list, int32_t first, int32_t last,
                              KROTopRibNupletConnexion* farConnexion) {
  // A piece inserted inside (a step split in two) is a clone of the step
  // before it and matches the request as that step does.
  if (direction == 2) return KROTopRib::InsertAt(index, direction, connexion, list, first, last, farConnexion);
  // Steps attached outside take over the request matching of the step they are attached to,
  // provided that step is not out. Matching values other than 0 and 1 leave the new steps as they
  // are.
  KROBlendNuplet* at = BlendNuplet(index);
  if (at && !(at->GetSolType() & kSolOut)) {
    const int matching = at->IsSpecMatching();
    // The part of the list to insert may be given backwards, with first above last; the walk
    // follows that order and stops after last.
    const int step = first <= last ? 1 : -1;
    for (int32_t k = first; k >= 1 && k <= list.Size(); k += step) {
      if (KROBlendNuplet* n = dynamic_cast<KROBlendNuplet*>(list[k])) {
        if (matching == 1)
          n->SetSpecMatching(0, 0);
        else if (matching == 0)
          n->UnsetSpecMatching();
      }
      if (k == last) break;
    }
  }
  return KROTopRib::InsertAt(index, direction, connexion, list, first, last, farConnexion);
}

// Narrows the framework's answer: a blend step must also match the request to be the last one in.
// GetBestDirection looks at the steps this picks through GetLastIn.
bool KROBlendRib::IsLastIn(int32_t index, int direction, int count, const int* supports) const {
  if (!KROTopRib::IsLastIn(index, direction, count, supports)) return false;
  KROBlendNuplet* n = BlendNuplet(index);
  return !n || n->IsSpecMatching() == 1;
}

// Before anything new is computed, tries to take over the step already stored just beyond the live
// end. Returns its index, or 0 when the ribbon has ended here; otherwise the framework computes
// new steps.
int32_t KROBlendRib::GetNewNuplets(int direction, int mode) {
  const int32_t end = GetEndNupletIndex(direction);
  if (CheckIfEnded(direction, mode, end)) return 0;
  // The end is asked for again instead of reusing the earlier value, because CheckIfEnded may have
  // altered the ribbon.
  const int32_t beyond = GetEndNupletIndex(direction) + direction;
  KROBlendNuplet* next = BlendNuplet(beyond);
  KROTopRibNuplet* last = GetEndNuplet(direction);
  if (next && last) {
    // An undecided step is located first, so that IsSolOk judges a settled solution.
    if (next->GetSolType() & kSolUndecided) next->UpdateLocation();
    bool acceptable = next->IsSolOk(last, false);
    for (int32_t s = 1; acceptable && s <= next->GetDimension(); ++s) {
      KROSupContact back;
      next->GetSupContact(-direction, 0, s, back);
      if (!(back.GetContactType() & KROContactOnLink)) continue;
      // On the side facing the live end, a contact on a link is coherent when the link cell bounds
      // the cell the contact lies on. One contact that fails this rejects the stored step.
      acceptable = back.GetLinkCell() && back.GetBaseCell() && back.GetLinkCell()->IsOnBorder(back.GetBaseCell());
    }
    if (acceptable) {
      if (direction == 1)
        SetEndOfRib(beyond, 1);
      else
        SetStartOfRib(beyond);
      return beyond;
    }
  }
  return KROTopRib::GetNewNuplets(direction, mode);
}

// The ribbon has ended when it closes on itself or comes to a point at this end. In the second
// case CheckIfPointedBlend has already trimmed the ribbon by the time 1 is returned.
unsigned char KROBlendRib::CheckIfEnded(int direction, int mode, int32_t end) {
  if (CheckIfClosed(mode, true)) return 1;
  int32_t first = 0, last = 0;
  GetConfusedPart(direction, end, first, last);
  if (first == 0 && last == 0) {
    int32_t index = end;
    return CheckIfPointedBlend(direction, index);
  }
  // From the far end of the confused part back to the end.
  const int32_t far = direction == 1 ? std::max(first, last) : std::min(first, last);
  // Tries the outermost confused step first, so the ribbon keeps as many steps as it can. With
  // direction 1, end 5 and a confused part 5 to 7, the order is 7, 6, 5.
  for (int32_t k = far;; k -= direction) {
    // A copy, because CheckIfPointedBlend rewrites its index argument and the loop still needs k.
    int32_t index = k;
    if (CheckIfPointedBlend(direction, index)) return 1;
    if (k == end) break;
  }
  return 0;
}

// Narrows the framework's choice of the next support with the blend's own rules: keep edges,
// stopping faces, convexity and curvature. Returns 1 to accept the candidate and 0 to refuse it.
unsigned char KROBlendRib::IsNextRolling(int direction, KROTopRibNuplet* nuplet, int32_t index,
                                         const KROSupContact& contact, KROCell* candidate, int flag,
                                         int& orientation) {
  KROBlendMacroTool* macro = GetBlendMacroTool();
  KROEdge* candidateEdge = dynamic_cast<KROEdge*>(candidate);
  const bool transition = nuplet && nuplet->IsTransition();
  // The edge through which a contact leaves its face does not become a support itself, unless it
  // is a keep edge or the step is a transition.
  if (candidateEdge && !macro->HasKeepEdge(candidateEdge) && candidate == contact.GetLinkCell() && !transition)
    return 0;
  const unsigned char base =
      KROTopRib::IsNextRolling(direction, nuplet, index, contact, candidate, flag, orientation);
  // With flag 0 the framework's answer stands and none of the tests below, including the marking
  // of stopping faces, takes place.
  if (!base || !flag) return base;
  KROEdgeRibbon* request = macro->GetSA();
  KROFace* candidateFace = dynamic_cast<KROFace*>(candidate);
  if (request && candidateFace && request->GetStoppingFaces().Locate(candidateFace)) {
    // The step remembers that it met a stopping face in this direction; the refusal alone would
    // not tell the reason.
    if (KROBlendNuplet* b = dynamic_cast<KROBlendNuplet*>(nuplet)) b->SetStoppingFaces(direction);
    return 0;
  }
  KROEdge* link = dynamic_cast<KROEdge*>(contact.GetLinkCell());
  KROFace* baseFace = dynamic_cast<KROFace*>(contact.GetBaseCell());
  if (link && baseFace && candidateEdge && !transition) {
    // Rolling from a face onto an edge is reserved for keep edges. The first test in this method
    // covers just the link edge itself; this one covers other edges met at the link.
    if (!macro->HasKeepEdge(candidateEdge)) return 0;
    KRODomain* domain = nuplet->GetSupportDomain(index);
    if (domain && domain->GetLowDimension() == 2) {
      KROListPtrKROCell faces;
      KROTopTools::GetBnddFacesOnShell(candidateEdge, domain, faces);
      if (faces.Size() == 2 && faces[1] && faces[2] && contact.GetEndVertex() && request) {
        KROFace* f1 = static_cast<KROFace*>(faces[1]);
        KROFace* f2 = static_cast<KROFace*>(faces[2]);
        // The other face beside the candidate edge, whichever order the two faces were listed in.
        KROFace* partner = f1 == baseFace ? f2 : f1;
        KROTopSharpness here;
        KROEvalGlobalSharpness(candidateEdge, baseFace, partner, here);
        // The convexity of the request's first edge between its faces.
        KROListPtrKROEdge edges;
        KRORawCollint orientations;
        macro->GetMacroEdge(edges, orientations);
        if (edges.Size() > 0) {
          KROListPtrKROCell around;
          KROTopTools::GetBnddFacesOnShell(edges[1], domain, around);
          if (around.Size() == 2) {
            KROTopSharpness chain;
            KROEvalGlobalSharpness(edges[1], static_cast<KROFace*>(around[1]), static_cast<KROFace*>(around[2]),
                                   chain);
            // Accepts the edge when its convexity is opposite to that of the request's first edge:
            // 1 times -1 gives -1. Equal signs, or a zero on either side, refuse it.
            return here.convexity * chain.convexity == -1 ? 1 : 0;
          }
        }
      }
    }
    // Reached when the convexities cannot be compared, for want of a request, an end vertex or two
    // faces on the shell.
    return base;
  }
  KROTopRibSupport* support = nuplet->GetSupp(index);
  if (_propagationType == KROBody::KROPropagationNone && link && baseFace && candidateFace &&
      (support->GetSupportType() & 1) && contact.GetEndVertex()) {
    // Two faces on one surface have no change of curvature between them, so the passage is
    // accepted without evaluation.
    if (baseFace->GetSurface() == candidateFace->GetSurface()) return 1;
    KROCrvParam t;
    if (!contact.GetEndVertex()->GetParamOnEdgeCurve(link, t)) return 1;
    int valid1 = 0, valid2 = 0;
    double k1 = KROTopTools::EvalTransversalCurvature(link, baseFace, t, valid1);
    double k2 = KROTopTools::EvalTransversalCurvature(link, candidateFace, t, valid2);
    // A curvature that cannot be evaluated is no ground for refusal. The orientation tests below
    // take the same line.
    if (!valid1 || !valid2) return 1;
    KRODomain* domain = nuplet->GetSupportDomain(index);
    // 2 serves as the value for no orientation: it is set before the call and tested after it.
    int16_t oBase = 2, oCandidate = 2;
    if (!domain || !domain->Owns(baseFace, &oBase) || !domain->Owns(candidateFace, &oCandidate) || oBase == 2 ||
        oCandidate == 2)
      return 1;
    const int s = support->GetOrientation() * (oBase == oCandidate ? 1 : -1);
    KROGeoFactory* factory = candidateFace->GetFactory();
    if (!factory)
      (new KROTopOpIntError(23, "TopOpIntRibbonInternalError", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
    const double r = factory->GetResolution();
    k1 *= s;
    k2 *= s * orientation;
    // Refuses a candidate that curves more strongly than the base face on the positive side, with
    // a margin of r times k1 squared, about what a change r of the radius makes. With r = 0.001
    // and k1 = 2 the margin is 0.004: k2 = 2.003 passes and 2.005 is refused.
    return (k2 > 0.0 && k2 > k1 + r * k1 * k1) ? 0 : 1;
  }
  return base;
}

// Keeps the framework's bumper cells but replaces their sides and flags when it found two. Any
// other result is passed on unchanged.
int KROBlendRib::ComputeBumpers(int32_t index, KROCell* edge, KROCell* cells[2], int sides[2], int flags[2]) {
  const int result = KROTopRib::ComputeBumpers(index, edge, cells, sides, flags);
  KROBlendMacroTool* macro = dynamic_cast<KROBlendMacroTool*>(GetMacroTool());
  if (!macro || result != 2) return result;
  KRORibInit* init = macro->GetBlendInit();
  const KRORawCollint& orientations = macro->GetSupportOrientation();
  const int orientation = index >= 1 && index <= orientations.Size() ? orientations[index] : 1;
  KRODomain* domain = macro->GetSupportDomain().Size() >= index ? macro->GetSupportDomain()[index] : nullptr;
  for (int k = 0; k < 2; ++k) {
    flags[k] = init && cells[k] ? init->IsInitCell(cells[k]) : 0;
    int16_t o = 2;
    // A cell whose orientation in the domain cannot be found counts as 1, so its side falls back
    // to the support's own orientation.
    if (!domain || !cells[k] || !domain->Owns(cells[k], &o) || o == 2) o = 1;
    sides[k] = orientation * o;
  }
  return 2;
}

unsigned char KROBlendRib::CanAcceptCandidate(KROEdge* edge) {
  return GetBlendMacroTool()->HasKeepEdge(edge) ? 1 : 0;
}

// Goes through the whole list, including steps outside the live part, and computes the steps that
// are still undecided.
void KROBlendRib::UpdateLocation() {
  for (int32_t k = 1; k <= GetNbNuplets(); ++k)
    if (KROBlendNuplet* n = BlendNuplet(k); n && (n->GetSolType() & kSolUndecided)) n->UpdateLocation();
}

// ------------------------------------------------------------- blend faces

void KROBlendRib::CutIfClosed(int32_t first, int32_t& last) {
  // Acts when the run covers an entire closed ribbon, which one face would otherwise wrap around
  // completely. last is then lowered to the cut, and the caller makes a second run from the steps
  // after it.
  if (IsClosed() != TypeClosed || first != GetStartOfRib() || last != GetEndOfRib()) return;
  KROBlendMacroTool* macro = GetBlendMacroTool();
  const int rolling = macro->GetNbRollingSupp();
  int32_t cut = 0;
  // The preferred place is the first step on which all rolling supports are out. Without rolling
  // supports this finds nothing.
  for (int32_t k = first; k <= last && !cut; ++k) {
    bool allOut = rolling > 0;
    for (int i = 1; i <= rolling && allOut; ++i)
      allOut = (GetNuplet(k)->GetSupp(macro->GetPosRolling(i))->GetSolType() & kSolOut) != 0;
    if (allOut) cut = k;
  }
  if (!cut) {
    KROCrvParam a, b;
    int32_t ia = 0, ib = 0;
    GetNuplet(first)->GetEndParam(-1, a, ia);
    GetNuplet(last)->GetEndParam(1, b, ib);
    if (ia != ib) KRO_FILLET_RAISE(KROFilletInternal);
    // Otherwise the cut goes to the step boundary nearest the middle of the parameter range. For a
    // run from 0 to 10 with inner boundaries at 2, 4.5 and 9 the distances are 3, 0.5 and 4, so
    // the second step is chosen.
    const double middle = 0.5 * (a.GetParam() + b.GetParam());
    double best = std::numeric_limits<double>::max();
    // The last step is left out, since a cut at its end would leave nothing for the second run.
    for (int32_t k = first; k < last; ++k) {
      KROCrvParam e;
      int32_t ie = 0;
      GetNuplet(k)->GetEndParam(1, e, ie);
      const double d = std::fabs(e.GetParam() - middle);
      if (d < best) {
        best = d;
        cut = k;
      }
    }
  }
  // A run of a single step has no inner boundary to cut at and stays whole.
  if (!cut) return;
  SplitTrackOnNuplet(1, cut, true);
  last = cut;
}

void KROBlendRib::SwapFace(KROFace* newFace, KROFace* oldFace, int32_t* first, int32_t* last) {
  KROBlendMacroTool* macro = GetBlendMacroTool();
  // Starting values of an empty range: if the old face is not found, the caller gets a first above
  // last.
  int32_t low = GetNbNuplets() + 1, high = 0;
  for (int s = 1; s <= macro->GetNbSurface(); ++s) {
    int a = 0, b = 0;
    macro->GetSurfBrdr(s, a, b);
    bool matched = false;
    for (int32_t k = 1; k <= GetNbNuplets(); ++k) {
      KROBlendNuplet* n = BlendNuplet(k);
      if (!n) continue;
      if (n->GetFace(a, b) == oldFace) {
        n->SetFace(newFace, a, b);
        matched = true;
        low = std::min(low, k);
        high = std::max(high, k);
      } else if (matched) {
        // For one surface the steps carrying a face follow each other, so the first different one
        // after a match ends the scan.
        break;
      }
    }
  }
  if (first) *first = low;
  if (last) *last = high;
}

namespace {

// The point of a vertex.
KROMathPoint PointOf(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// Gives the vertex a point on the edge curve at the parameter of one of its
// curves.
void PointOnCurve(KROGeoFactory* f, KROVertex* v, KROEdgeCurve* curve, KROCurve* on, const KROCrvParam& t) {
  KROPointOnEdgeCurve* p = f->CreatePointOnEdgeCurve(on, t, curve);
  // An existing macro point receives the new point; any other point is wrapped with it in a macro
  // point, so the vertex keeps its former geometry as well.
  if (KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(v->GetPoint()))
    macro->AddPoint(p);
  else
    v->SetPoint(f->CreateMacroPoint(v->GetPoint(), p));
}

// +1 when the pcurve over its limits runs the edge curve's way, -1 when
// against it.
int16_t SenseAgainst(KROEdgeCurve* curve, KROPCurve* pcurve, const KROCrvLimits& limits) {
  KROMathPoint p0, p1, q0, q1;
  pcurve->Evaluate(limits.GetLow().GetParam(), &p0);
  pcurve->Evaluate(limits.GetHigh().GetParam(), &p1);
  KROCurve* reference = curve->GetReferenceCurve();
  KROCrvLimits range;
  reference->GetLimits(range);
  reference->Evaluate(range.GetLow().GetParam(), &q0);
  reference->Evaluate(range.GetHigh().GetParam(), &q1);
  // Compared through the tangent at the middle when the ends coincide (a
  // closed curve).
  KROMathPoint pm, qm;
  KROMathVector dp, dq;
  pcurve->Evaluate(0.5 * (limits.GetLow().GetParam() + limits.GetHigh().GetParam()), &pm, &dp);
  KROCrvParam onReference;
  // The middle of the pcurve is located on the reference curve and the tangents there are
  // compared; perpendicular tangents count as the same way.
  if (reference->GetParamOfPoint(pm, onReference)) {
    reference->Evaluate(onReference.GetParam(), &qm, &dq);
    return dp * dq >= 0.0 ? 1 : -1;
  }
  // Used when the middle has no parameter on the reference curve. Compares the ends paired in the
  // same order with the ends paired crosswise, and a tie gives 1.
  return p0.DistanceTo(q0) + p1.DistanceTo(q1) <= p0.DistanceTo(q1) + p1.DistanceTo(q0) ? 1 : -1;
}

}  // namespace

// Builds one face per surface of the section over the steps first to last, with a loop of two
// transversal edges and the tracks along two borders, and adds it to the shell. Transversal edges
// come from edges, then from the neighbouring step, and are created last; what is used is written
// back to edges.
void KROBlendRib::CreateFaces(KROShell* shell, KROBlendGeoNuplet* geo, const KROCrvParam& start,
                              const KROCrvParam& end, int track, int32_t first, int32_t last,
                              const int32_t neighbour[2], const int side[2], KROEdge* edges[2],
                              KROPLXJournalList* journal, int16_t orientation) {
  ComputeDeformation(geo, first, last);
  KROBlendMacroTool* macro = GetBlendMacroTool();
  KROBody* body = GetCreationBody();
  KROGeoFactory* f = GetFactory();
  const int surfaces = macro->GetNbSurface();
  const bool chamfer = macro->GetBlendType() == 3 || macro->GetBlendType() == 4;
  for (int s = 1; s <= surfaces; ++s) {
    int b1 = 0, b2 = 0;
    macro->GetSurfBrdr(s, b1, b2);
    KROTopRibNuplet* head = GetNuplet(first);
    KROTopRibNuplet* tail = GetNuplet(last);
    KROVertex* S1 = head->GetEndVertex(-1, b1);
    KROVertex* S2 = head->GetEndVertex(-1, b2);
    KROVertex* E1 = tail->GetEndVertex(1, b1);
    KROVertex* E2 = tail->GetEndVertex(1, b2);
    // Bits 1 and 2 say that border 1 and border 2 have distinct end vertices, bits 4 and 8 that
    // the two ends do; these last swap when the tracks run against the geometry. A start come to a
    // point with all else distinct gives 8 + 1 + 2 = 11, or 4 + 1 + 2 = 7 when reversed.
    long code = 0;
    if (geo->GetCommonTrackOrientation() == 1)
      code = (S1 != S2 ? 4 : 0) + (E1 != E2 ? 8 : 0);
    else
      code = (S1 != S2 ? 8 : 0) + (E1 != E2 ? 4 : 0);
    code += (S1 != E1 ? 1 : 0) + (S2 != E2 ? 2 : 0);
    // With several surfaces, vertices shared at one of them are not taken into account, and all
    // bits are set.
    if (surfaces > 1) code = 255;
    KROPCurve* pcurves[4] = {nullptr, nullptr, nullptr, nullptr};
    KROCrvLimits limits[4];
    KROSurface* surface = nullptr;
    int surfaceOrientation = 0;
    // Track and borders are passed counted from 0. In the result pcurves 0 and 2 run along borders
    // 1 and 2, while 1 and 3 run across the ends; limits follows the same order.
    geo->ComputeSurface(start, end, track - 1, code, b1 - 1, b2 - 1, pcurves, surface, surfaceOrientation, limits);
    if (!surface) continue;
    KROFace* face = body->CreateFace();
    KROLoop* loop = body->CreateLoop(1);
    face->AddDomain(loop);
    // The face's normal points away from the section's centre: a ball's
    // centre lies on the side the body keeps, a chamfer's guide point (its
    // section's centre) on the side it loses.
    if (chamfer) surfaceOrientation = -surfaceOrientation;
    face->SetSurface(surface, static_cast<int16_t>(surfaceOrientation == -1 ? 1 : -1));
    // The order of the loop: the start edge S2 to S1, border 1 S1 to E1,
    // the end edge E1 to E2, border 2 E2 to S2.
    KROVertex* const corners[2][2] = {{S1, S2}, {E1, E2}};
    // The pcurves across the ends follow the surface's own sense: each end
    // of the run takes the one passing through its corners.
    int acrossIndex[2] = {1, 3};
    if (pcurves[1] && pcurves[3]) {
      KROMathPoint a, c;
      pcurves[1]->Evaluate(0.5 * (limits[1].GetLow().GetParam() + limits[1].GetHigh().GetParam()), &a);
      pcurves[3]->Evaluate(0.5 * (limits[3].GetLow().GetParam() + limits[3].GetHigh().GetParam()), &c);
      const KROMathPoint s0 = PointOf(S1), e0 = PointOf(E1);
      // Compares the two ways of pairing the middles with the corners. If pcurve 1 is 9 from S1
      // and 1 from E1, and pcurve 3 the reverse, the sums are 2 against 18 and the two are
      // exchanged.
      if (a.DistanceTo(e0) + c.DistanceTo(s0) < a.DistanceTo(s0) + c.DistanceTo(e0)) {
        acrossIndex[0] = 3;
        acrossIndex[1] = 1;
      }
    } else if (pcurves[1] || pcurves[3]) {
      // One end of the run is a point (a pointed end): the one pcurve
      // across goes to the other end.
      const int only = pcurves[1] ? 1 : 3;
      // The indexes 1 and 3 add up to 4, so 4 - only is the missing pcurve. With the start pointed
      // and only = 1, the start gets 3, which is null, and the end gets 1.
      acrossIndex[0] = S1 == S2 ? 4 - only : only;
      acrossIndex[1] = S1 == S2 ? only : 4 - only;
    }
    // Each turn adds one transversal edge and then one border: the start with border 1, the end
    // with border 2, so the loop is built in walking order.
    for (int k = 0; k < 2; ++k) {
      const int16_t faceSide = k == 0 ? 1 : -1;
      KROPCurve* across = pcurves[acrossIndex[k]];
      // Coinciding corners mean a pointed end: no transversal edge is made and the borders meet at
      // the vertex.
      if (across && corners[k][0] != corners[k][1]) {
        KROEdge* edge = edges[k];
        KROVertex *va = nullptr, *vb = nullptr;
        // The edge that the adjoining step already has is reused, so that two neighbouring faces
        // share one edge.
        if (!edge && neighbour[k] > 0) {
          if (KROBlendNuplet* n = BlendNuplet(neighbour[k])) n->GetTransEdge(side[k], b1, b2, edge, va, vb);
        }
        const KROCrvLimits& range = limits[acrossIndex[k]];
        if (!edge) {
          // The curve across this end is kept on the geometry and taken from there if it already
          // exists.
          KROSimCurve* sim = geo->GetLocSimCurve(k);
          if (!sim) {
            sim = KROCreateSimCurve(f, across);
            geo->SetLocSimCurve(k, sim);
          }
          KROEdgeCurve* curve = f->CreateEdgeCurveWithPCurve(f->CreateEdgeCurve(sim, 1), across, 1);
          // The edge runs from the corner of border 2 to that of border 1,
          // the pcurve's low end at whichever corner it starts from.
          KROMathPoint low;
          across->Evaluate(range.GetLow().GetParam(), &low);
          const bool lowAtFirst = low.DistanceTo(PointOf(corners[k][0])) <= low.DistanceTo(PointOf(corners[k][1]));
          edge = body->CreateEdge();
          edge->SetCurve(curve, 1);
          KROVertex* from = corners[k][1];
          KROVertex* to = corners[k][0];
          // Both corners need their point on the new curve before the edge is bounded, because
          // AddBoundingCell below asks the macro points for exactly that point.
          PointOnCurve(f, corners[k][0], curve, across, lowAtFirst ? range.GetLow() : range.GetHigh());
          PointOnCurve(f, corners[k][1], curve, across, lowAtFirst ? range.GetHigh() : range.GetLow());
          KROMacroPoint* mf = dynamic_cast<KROMacroPoint*>(from->GetPoint());
          KROMacroPoint* mt = dynamic_cast<KROMacroPoint*>(to->GetPoint());
          edge->AddBoundingCell(from, 1, nullptr, mf ? mf->GetPointOnEdgeCurve(curve) : nullptr);
          edge->AddBoundingCell(to, -1, nullptr, mt ? mt->GetPointOnEdgeCurve(curve) : nullptr);
          edges[k] = edge;
        } else {
          // A shared edge has a curve already; this face adds its own pcurve to it, with the sense
          // in which the two run.
          edge->GetCurve()->AddCurve(across, 0.0, SenseAgainst(edge->GetCurve(), across, range));
          edges[k] = edge;
        }
        // Traversed S2 to S1 at the start, E1 to E2 at the end.
        KROVertex *e0 = nullptr, *e1 = nullptr;
        edge->GetVertices(&e0, &e1);
        // An edge made above runs from border 2 to border 1. At the start that gives +1, S2 to S1;
        // at the end the side turns it into -1, E1 to E2. A reused edge running the other way gets
        // the opposite signs.
        const int16_t use = static_cast<int16_t>((e0 == corners[k][1] ? 1 : -1) * faceSide);
        face->AddBoundingCell(edge, use, loop, across);
      }
      // Border k: border 1 forward (S1 to E1), border 2 backward (E2 to S2).
      const int border = k == 0 ? b1 : b2;
      KROPCurve* along = pcurves[2 * k];
      KROCell* previous = nullptr;
      // The loop's walk reaches the border at S1 (border 1) or E2 (border 2).
      KROVertex* at = k == 0 ? S1 : E2;
      const int32_t from = k == 0 ? first : last, to = k == 0 ? last : first, step = k == 0 ? 1 : -1;
      for (int32_t q = from;; q += step) {
        KROTopRibNuplet* n = GetNuplet(q);
        // Each step of the run records the face, including steps whose track was already added;
        // SwapFace and the reports find it there.
        if (KROBlendNuplet* b = dynamic_cast<KROBlendNuplet*>(n)) b->SetFace(face, b1, b2);
        KROEdge* t = dynamic_cast<KROEdge*>(n->GetTrack(border));
        // Neighbouring steps can share one track, which must enter the loop once.
        if (t && t != previous && along) {
          KROEdgeCurve* curve = t->GetCurve();
          if (!curve) KRO_FILLET_RAISE(KROFilletInternal);
          // Orientation 0 means the edge curve does not hold this pcurve yet.
          if (curve->GetOrientation(along) == 0) {
            // The edge curve takes a further curve only along its whole
            // reference. A track that is a piece of a longer edge curve (a
            // ring cut in several faces, each track a stretch of the
            // contact's one curve) moves onto an edge curve of its own over
            // its stretch, holding the pcurve there.
            try {
              curve->AddCurve(along, 0.0, SenseAgainst(curve, along, limits[2 * k]));
            } catch (const KROErrorThrow& e) {
              // This one kind of error is answered by giving the track a curve of its own;
              // anything else is passed on.
              if (!e.Get()->IsAKindOf("KROGeoObInError")) throw;
              AddPCurveToEdge(along, t, limits[2 * k]);
            }
          }
          // Walked on from where the walk stands; a track may run over
          // several steps (a contact's track goes on across the other
          // contact's exit), so that its first step in the walk need not
          // start it. A closed track is walked from the step's -1 end to
          // its +1 end along border 1.
          KROVertex *t0 = nullptr, *t1 = nullptr;
          t->GetVertices(&t0, &t1);
          int16_t use = 0;
          if (t0 != t1 && (t0 == at || t1 == at))
            use = t0 == at ? 1 : -1;
          else
            use = static_cast<int16_t>((t0 == n->GetEndVertex(-1, border) ? 1 : -1) * step);
          // Moves to the far vertex of the track, where the next one is expected to begin.
          at = use == 1 ? t1 : t0;
          face->AddBoundingCell(t, use, loop, along);
          previous = t;
        }
        if (q == to) break;
      }
    }
    // The loop is closed once both ends and borders are in, before the face goes to the shell.
    loop->Done();
    shell->AddCell(face, orientation);
    if (journal) {
      KROListPtrKROGeometry origins, made;
      origins.Append(head->GetSupp(b1)->GetSuppCell());
      // A cell supporting both borders is reported as an origin once.
      if (head->GetSupp(b2)->GetSuppCell() != head->GetSupp(b1)->GetSuppCell())
        origins.Append(head->GetSupp(b2)->GetSuppCell());
      made.Append(face);
      journal->Report(21, origins, made);
    }
  }
}

// Turns the part not yet exported, on either side, into faces: it is divided into runs of one
// geometry, untwisted runs get faces, twisted runs are recorded for the untwist, and transition
// runs are bridged. UpdateExportedPart closes each direction, so the second one handles what the
// first left.
void KROBlendRib::ExportSkinBlend(KROShell* shell, KROPLXJournalList* journal, int16_t orientation) {
  KROBlendMacroTool* macro = GetBlendMacroTool();
  // Whether the ribbon closes on itself is read before the export drops
  // the steps beyond its live part (a step the solver ran past the joint
  // of a ring), which leaves the ribbon's closure to be found again.
  const bool closed = IsClosed() == TypeClosed;
  for (int direction : {-1, 1}) {
    int32_t first = 0, last = 0, neighbour = 0;
    if (!PartToExport(direction, first, last, neighbour, true, true, true)) continue;
    int32_t startNeighbour = 0, endNeighbour = 0;
    // A run's start edge is the +1 end of the step before it, and its end edge the -1 end of the
    // step after it.
    int startSide = 1, endSide = -1;
    if (direction == 1) startNeighbour = neighbour;
    int32_t wrapIndex = -1, wrapTarget = 0;
    // Going down, the new part ends against steps exported earlier. With neighbour 5 the run
    // ending at step 4 takes its end edge from step 5.
    if (direction == -1 && neighbour) {
      wrapIndex = neighbour - 1;
      wrapTarget = neighbour;
    }
    if (closed) {
      // On a ring the ends meet. Exported in one go, the last run closes on the first step; in two
      // goes, the lower part starts from the end of the ribbon, or the upper part ends at its
      // start.
      if (direction == -1 && !neighbour) {
        wrapIndex = last;
        wrapTarget = first;
      } else if (direction == -1) {
        startNeighbour = GetEndOfRib();
      } else {
        wrapIndex = last;
        wrapTarget = GetStartOfRib();
      }
    }
    struct Run {
      int32_t first, last;
      bool transition;
    };
    std::vector<Run> transitions;
    for (int32_t a = first; a <= last;) {
      int32_t q = a;
      KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(SameGeometry(a, q, 1));
      // The geometry may run on into steps outside the part being exported; these are left out.
      if (q > last) q = last;
      // May lower q for a full ring. The steps cut off are picked up by the next round, which
      // starts at q + 1.
      CutIfClosed(a, q);
      if (q == wrapIndex) endNeighbour = wrapTarget;
      if (!geo) KRO_FILLET_RAISE(KROFilletInternal);
      if (geo->IsClosed()) SetToBeSimplified();
      KROCrvParam start, end;
      int32_t ts = 0, te = 0;
      GetNuplet(a)->GetEndParam(-1, start, ts);
      GetNuplet(q)->GetEndParam(1, end, te);
      // Both parameters must lie on the same track, since they are used together as one range
      // below.
      if (ts != te) KRO_FILLET_RAISE(KROFilletInternal);
      if (GetNuplet(a)->IsTransition() || GetNuplet(q)->IsTransition()) {
        // Put aside until all runs are done, because bridging changes the connections between
        // steps.
        transitions.push_back({a, q, true});
      } else {
        int which = 0;
        const int32_t twisted = geo->IsTwisted(start, end, ts - 1, macro->GetPosRolling(1),
                                               macro->GetPosRolling(macro->GetNbRollingSupp()), which);
        if (!twisted) {
          const int32_t neighbours[2] = {startNeighbour, q == wrapIndex ? wrapTarget : endNeighbour};
          const int sides[2] = {startSide, endSide};
          KROEdge* edges[2] = {nullptr, nullptr};
          CreateFaces(shell, geo, start, end, ts, a, q, neighbours, sides, edges, journal, orientation);
        } else {
          // No face: the run is a twisted part of the ribbon, for the
          // untwist (every track shares the solution's parameter).
          SetTwistedPart(a, start, q, end, which);
        }
      }
      // The next run starts where this one ends and, through GetTransEdge, picks up the
      // transversal edge just made.
      startNeighbour = q;
      startSide = 1;
      endNeighbour = 0;
      a = q + 1;
    }
    // Transition runs are bridged: their neighbours join directly.
    for (const Run& run : transitions) {
      const int32_t before = GetAdjacentNupletIndex(-1, run.first), after = GetAdjacentNupletIndex(1, run.last);
      // The two neighbours are joined directly when both exist; at a free end there is nothing to
      // join.
      if (before && after) ConnectNuplet(GetNuplet(before), 1, GetNuplet(after), -1, nullptr);
      // The bridged steps lose their tracks on all supports, as no face uses them.
      for (int32_t k = run.first; k <= run.last; ++k)
        for (int32_t s = 1; s <= GetNuplet(k)->GetDimension(); ++s) GetNuplet(k)->SwapTrack(s, nullptr);
    }
    // Comes after the faces and the bridging, because it locks the solutions of the exported
    // steps.
    UpdateExportedPart(direction, first, last, false);
  }
}

// ------------------------------------------------------ reports and orientations

void KROBlendRib::RecordBrdrEdges(KROPLXJournalList* journal, int32_t first, int32_t last) {
  KROBlendMacroTool* macro = GetBlendMacroTool();
  // A closed ribbon has no free ends, so the transversal edges at its two bounds are reported for
  // an open one alone.
  if (IsClosed() != TypeClosed) {
    for (const auto& [index, side] : {std::pair<int32_t, int>{first, -1}, std::pair<int32_t, int>{last, 1}}) {
      KROBlendNuplet* n = BlendNuplet(index);
      if (!n) continue;
      for (int s = 1; s <= macro->GetNbSurface(); ++s) {
        int b1 = 0, b2 = 0;
        macro->GetSurfBrdr(s, b1, b2);
        KROEdge* edge = nullptr;
        KROVertex *va = nullptr, *vb = nullptr;
        n->GetTransEdge(side, b1, b2, edge, va, vb);
        KROFace* face = n->GetFace(b1, b2);
        if (edge && face && journal) {
          KROListPtrKROGeometry from, made;
          from.Append(face);
          made.Append(edge);
          journal->Report(21, from, made);
        }
      }
    }
  }
  KROListPtrKROCell reported;
  for (int32_t k = first; k >= 1 && k <= last; ++k) {
    KROBlendNuplet* n = BlendNuplet(k);
    // Steps that are still in are skipped; here the tracks of supports that are out on the
    // remaining steps are reported. RecordInternEdges deals with the in supports.
    if (!n || (n->GetSolType() & kSolIn)) continue;
    KROBlendTool* tool = n->GetBlendTool();
    for (int i = 1; i <= tool->GetNbRollingSupp(); ++i) {
      const int pos = tool->GetPosRolling(i);
      if (!(n->GetSupp(pos)->GetSolType() & kSolOut)) continue;
      KROCell* track = n->GetTrack(pos);
      // A track can run over several steps and is reported at the first of them.
      if (!track || reported.Locate(track)) continue;
      reported.Append(track);
      if (journal) {
        KROListPtrKROGeometry from, made;
        from.Append(n->GetSupp(pos)->GetSuppCell());
        made.Append(track);
        journal->Report(21, from, made);
      }
    }
  }
  if (journal && KROFilletTracing()) journal->Dump(KROPLXOutput::_std_out);
}

// Handles the tracks of rolling supports that are in, each one once. With a journal they are
// reported at once; without one, tracks on a face that turn out to lie on an edge are collected
// for CompleteEdgeReporting.
void KROBlendRib::RecordInternEdges(KROPLXJournalList* journal) {
  KROListPtrKROCell met;
  for (int32_t k = GetStartOfRib(); k >= 1 && k <= GetEndOfRib(); ++k) {
    KROBlendNuplet* n = BlendNuplet(k);
    if (!n) continue;
    KROBlendTool* tool = n->GetBlendTool();
    for (int i = 1; i <= tool->GetNbRollingSupp(); ++i) {
      const int pos = tool->GetPosRolling(i);
      KROTopRibSupport* support = n->GetSupp(pos);
      if (!(support->GetSolType() & kSolIn)) continue;
      KROCell* track = n->GetTrack(pos);
      if (!track || met.Locate(track)) continue;
      met.Append(track);
      if (journal) {
        KROListPtrKROGeometry from, made;
        from.Append(support->GetSuppCell());
        made.Append(track);
        journal->Report(21, from, made);
      } else if (KROEdge* edge = dynamic_cast<KROEdge*>(track); edge && support->GetDimension() == 2) {
        KROBody* body = GetCreationBody();
        KROTopologicalOperator op(body->GetFactory(), nullptr, body);
        KROCell* on = op.GetCellSupport(edge, support->GetSuppCell());
        // Dimension 1 means that the track coincides with an existing edge rather than lying
        // inside the face.
        if (on && on->GetDimension() == 1 && !_edgesOnEdges.Locate(edge)) _edgesOnEdges.Append(edge);
      }
    }
  }
}

// Reports the edges collected by RecordInternEdges, so it has to run after it.
void KROBlendRib::CompleteEdgeReporting(KROPLXJournalList* journal) {
  if (!journal) return;
  KROBody* body = GetCreationBody();
  for (int32_t i = 1; i <= _edgesOnEdges.Size(); ++i) {
    KROEdge* edge = _edgesOnEdges[i];
    // The edge was noted earlier and the body may have dropped it since, so its presence is
    // checked before use.
    if (!edge || !body->HoldsCell(edge)) continue;
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    // Reported when the edge lies between exactly two faces; a free edge, or one with more faces,
    // is passed over.
    if (faces.Size() != 2) continue;
    KROListPtrKROGeometry from, none;
    from.Append(edge);
    journal->Report(26, from, none);
  }
}

void KROBlendRib::RecordCreatedTransversalEdges(KROPLXJournalList* journal, KROListPtrKROEdge& edges) {
  // Without a journal nothing is appended to edges either, so the caller's list is filled only
  // when reporting is on.
  if (IsClosed() == TypeClosed || !journal) return;
  KROBlendMacroTool* macro = GetBlendMacroTool();
  for (int side : {-1, 1}) {
    KROBlendNuplet* n = dynamic_cast<KROBlendNuplet*>(GetEndNuplet(side));
    if (!n) continue;
    for (int s = 1; s <= macro->GetNbSurface(); ++s) {
      int b1 = 0, b2 = 0;
      macro->GetSurfBrdr(s, b1, b2);
      KROEdge* edge = nullptr;
      KROVertex *va = nullptr, *vb = nullptr;
      n->GetTransEdge(side, b1, b2, edge, va, vb);
      KROFace* face = n->GetFace(b1, b2);
      // The edge is reported as made from the blend face, so an end step without a face has
      // nothing to name as origin.
      if (!edge || !face) continue;
      KROListPtrKROGeometry from, made;
      from.Append(face);
      made.Append(edge);
      journal->Report(21, from, made);
      edges.Append(edge);
    }
  }
}

// Returns 1 or -1 for the side of the support that is kept, and 2 when there is no answer. A
// support number of 0 or less stands for the first border of the first surface.
int16_t KROBlendRib::GetSideToKeep(int32_t support) {
  KROBlendMacroTool* macro = GetBlendMacroTool();
  if (support > 0) {
    const int type = macro->GetSupportType(support);
    if ((type & 2) || !(type & 1)) return 2;
  } else {
    int b1 = 0, b2 = 0;
    macro->GetSurfBrdr(1, b1, b2);
    support = b1;
  }
  KROCell* cell = nullptr;
  int orientation = 0;
  // Faces are preferred: the first pass over the live steps looks for a face support, and the
  // second, reached if none was found, settles for an edge support and one of its bumpers.
  for (int pass = 0; pass < 2 && !cell; ++pass) {
    for (int32_t k = GetStartOfRib(); k >= 1 && k <= GetEndOfRib() && !cell; ++k) {
      KROTopRibSupport* s = GetNuplet(k)->GetSupp(support);
      if (pass == 0 && s->GetDimension() == 2) {
        cell = s->GetSuppCell();
        orientation = s->GetOrientation();
      } else if (pass == 1 && s->GetDimension() == 1) {
        // The bumper on the side the macro tool keeps.
        const int16_t kept = macro->KROTopRibMacroTool::GetSideToKeep(support);
        for (int b = 1; b <= s->GetNumberOfBumpers() && !cell; ++b) {
          int side = 0;
          KROCell* bumper = s->GetBumper(b, &side);
          // Takes the bumper on the kept side, or the last one when none matches.
          if (bumper && (side == kept || b == s->GetNumberOfBumpers())) {
            cell = bumper;
            orientation = side;
          }
        }
      }
    }
  }
  if (!cell) return 2;
  KRODomain* domain = macro->GetSupportDomain().Size() >= support ? macro->GetSupportDomain()[support] : nullptr;
  // An orientation that cannot be found is set to 0, so the product becomes 0 and raises an error
  // rather than yielding an arbitrary side.
  int16_t o = 0;
  if (!domain || !domain->Owns(cell, &o) || o == 2) o = 0;
  const int product = o * orientation;
  if (product == 0) KRO_FILLET_RAISE(KROFilletInternal);
  return static_cast<int16_t>(product > 0 ? 1 : -1);
}

// Tells whether the ribbon runs the way of the request's edge chain: 1 for the same way, -1 for
// the opposite, 2 when it cannot be decided. A step lying on a face beside the chain is tried
// first, then a step whose shell holds such a face.
int16_t KROBlendRib::GetOriVsSA() {
  KROBlendMacroTool* macro = GetBlendMacroTool();
  KROEdgeRibbon* request = macro->GetSA();
  KROPropagationEdge* chain = request ? request->GetSA() : nullptr;
  if (!chain || chain->GetNbEdges() == 0) return 2;
  KRODomain* shell = request->GetInitialShell();
  // The first face of each chain edge in the request's shell.
  std::vector<KROFace*> faces;
  for (int j = 1; j <= chain->GetNbEdges(); ++j) {
    KROListPtrKROCell around;
    if (shell) KROTopTools::GetBnddFacesOnShell(chain->GetEdge(j), shell, around);
    // A null is stored when an edge has no face in the shell, so that position j - 1 keeps
    // matching chain edge j.
    faces.push_back(around.Size() > 0 ? static_cast<KROFace*>(around[1]) : nullptr);
  }
  if (std::all_of(faces.begin(), faces.end(), [](KROFace* f) { return f == nullptr; })) return 2;
  for (int j = 1; j <= chain->GetNbEdges(); ++j) {
    KROFace* face = faces[static_cast<size_t>(j - 1)];
    if (!face) continue;
    KRORawCollint nuplets, supports;
    // The steps refer to the support images, so the chain's face is translated before it is
    // searched for.
    NupletsUsingCell(macro->GetSupportImage(static_cast<KROCell*>(face)), nuplets, supports);
    if (nuplets.Size() == 0) continue;
    int16_t o = 0;
    KROEdge* edge = chain->GetEdge(j, &o);
    const int s = supports[1];
    // Multiplies the edge's side on the face, the support's orientation and the edge's sense in
    // the chain. The sign turns for a support other than the first: 1 * -1 * 1 gives -1, and on
    // support 2 the answer becomes 1.
    int product = edge->GetSideOnFace(face) * GetNuplet(nuplets[1])->GetSupp(s)->GetOrientation() * o;
    if (s != 1) product = -product;
    return static_cast<int16_t>(product == 1 ? 1 : -1);
  }
  // No face used: from the first valid step, the first support whose shell
  // holds a chain face.
  KROTopRibNuplet* n = GetLastIn(-1) ? GetNuplet(GetLastIn(-1)) : nullptr;
  if (!n) return 2;
  for (int32_t s = 1; s <= n->GetDimension(); ++s) {
    KRODomain* domain = n->GetSupportDomain(s);
    if (!domain) continue;
    for (int j = 1; j <= chain->GetNbEdges(); ++j) {
      KROFace* face = faces[static_cast<size_t>(j - 1)];
      int16_t o1 = 2;
      if (!face || !domain->Owns(macro->GetSupportImage(static_cast<KROCell*>(face)), &o1)) continue;
      // A support that is not a face keeps the chain face's orientation, so the comparison below
      // does not turn its sign.
      int16_t o2 = o1;
      if (n->GetSupp(s)->GetDimension() == 2 && !domain->Owns(n->GetSupp(s)->GetSuppCell(), &o2))
        KRO_FILLET_RAISE(KROFilletInternal);
      if (o1 == 2 || o2 == 2) KRO_FILLET_RAISE(KROFilletInternal);
      int16_t o = 0;
      KROEdge* edge = chain->GetEdge(j, &o);
      int product = edge->GetSideOnFace(face) * o * n->GetSupp(s)->GetOrientation();
      if (s != 1) product = -product;
      // The support's face and the chain's face are different cells here; when the domain orients
      // them oppositely the sign turns once more.
      if (o1 != o2) product = -product;
      return static_cast<int16_t>(product == 1 ? 1 : -1);
    }
  }
  return 2;
}
