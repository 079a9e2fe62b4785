// The intersection nuplet: a step solved by intersecting the surfaces of
// its two face supports.
#include "KROIntRibNuplet.h"

#include <cstring>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROIntRib.h"
#include "KROIntersectionSurSur.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPointOnNuplet.h"
#include "KRORibErrors.h"
#include "KRORibGeomUtilities.h"
#include "KROExtandLimits.h"
#include "KROSetOfSurParams.h"
#include "KROSupContact.h"
#include "KROSurface.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROXParam.h"

namespace {

// Solves one ribbon step by intersecting the surfaces of two face supports, or through the faces'
// common border edges when that is enabled and such edges exist. For an intersection, the contacts
// become starting points with expected signs, the face boxes bound the domain, and each curve that
// passes the sign check becomes a solution held by a nuplet. The boxes in _boxes are filled first,
// widened by the starting points, then given to the operator, so that order matters. Once nuplets
// exist, their track edges are taken off cutting edges and then merged, so that both supports
// share one edge.
constexpr unsigned int kSameSurfaces = 0x20009;
constexpr unsigned int kBadTrack = 0x20008;
constexpr unsigned int kBadSplit = 0x2000c;
constexpr unsigned int kBadType = 0x20010;
constexpr unsigned int kBadEnd = 0x20013;
constexpr unsigned int kBuiltNotFace = 0x20014;
constexpr unsigned int kBadOrientation = 0x20015;
constexpr unsigned int kBadSupportType = 0x2001b;

void CheckEnd(int d) {
  if (d != 1 && d != -1) KRO_RIB_RAISE(kBadEnd);
}

KROFace* FaceOf(KROTopRibSupport* s) {
  KROCell* c = s ? s->GetSuppCell() : nullptr;
  return c && c->GetDimension() == 2 ? static_cast<KROFace*>(c) : nullptr;
}

KROEdge* EdgeOf(KROCell* c) { return c && c->GetDimension() == 1 ? static_cast<KROEdge*>(c) : nullptr; }

bool IsFilletSurface(const KROSurface* s) { return dynamic_cast<const KROFilletSurface*>(s) != nullptr; }

// An edge curve that gathers several curves, holding `curve` (the curve
// itself or one of its curves).
bool Gathers(KROEdgeCurve* ec, const KROCurve* curve) {
  return ec && curve && ec->GetNbCurves() >= 2 && ec->GetOrientation(curve) != 0;
}

// The point of the vertex on the edge's curve, or null.
KROPointOnEdgeCurve* PointOn(KROVertex* v, KROEdge* e) {
  KROMacroPoint* macro = v ? dynamic_cast<KROMacroPoint*>(v->GetPoint()) : nullptr;
  return macro && e && e->GetCurve() ? macro->GetPointOnEdgeCurve(e->GetCurve()) : nullptr;
}

}  // namespace

KROIntRibNuplet::KROIntRibNuplet() : KROTopRibNuplet(2, _nupletSlots) {}

KROIntRibNuplet::~KROIntRibNuplet() {
  _types[0] = _types[1] = TypeBuilt;
  _commonEdge = nullptr;
}

// Two missing tracks do not count as a single one.
bool KROIntRibNuplet::IsSingleTrack() {
  KROCell* a = GetTrack(1);
  return a && a == GetTrack(2);
}

// Whether both supports end at the same vertex must be read before the first swap, which changes
// one of them. If they did, the other is swapped too, so that the end stays shared.
void KROIntRibNuplet::SwapEndVertex(KROVertex* vertex, int32_t index, int side) {
  const int32_t other = index == 1 ? 2 : 1;
  const bool shared = (index == 1 || index == 2) && GetEndVertex(side, index) == GetEndVertex(side, other);
  KROTopRibNuplet::SwapEndVertex(vertex, index, side);
  if (shared) KROTopRibNuplet::SwapEndVertex(vertex, other, side);
}

void KROIntRibNuplet::DuplicateContents(KROTopRibNuplet* other) {
  KROTopRibNuplet::DuplicateContents(other);
  if (KROIntRibNuplet* o = dynamic_cast<KROIntRibNuplet*>(other)) {
    _types[0] = o->_types[0];
    _types[1] = o->_types[1];
  }
}

// A support that is not the second one is handled as the first. A computed support uses the
// general search, TypeNone gives back the vertex itself provided the support is a face, and other
// types raise.
KROCell* KROIntRibNuplet::SupportBrdrContact(int side, KROTopRibSupport* support, KROVertex* vertex) {
  CheckEnd(side);
  const int32_t index = support && support == GetSupp(2) ? 2 : 1;
  switch (_types[index - 1]) {
    case TypeComputed: return KROTopRibNuplet::SupportBrdrContact(side, support, vertex);
    case TypeNone:
      if (!FaceOf(support)) KRO_RIB_RAISE(kBuiltNotFace);
      return vertex;
    default: KRO_RIB_RAISE(kBadSupportType);
  }
}

// Index 0 sets both supports at once; GetType accepts only 1 or 2.
void KROIntRibNuplet::SetType(int type, int32_t index) {
  if (index == 0) {
    _types[0] = _types[1] = type;
    return;
  }
  if (index != 1 && index != 2) KRO_RIB_RAISE(kBadType);
  _types[index - 1] = type;
}

int KROIntRibNuplet::GetType(int32_t index) const {
  if (index != 1 && index != 2) KRO_RIB_RAISE(kBadType);
  return _types[index - 1];
}

// The list is emptied first, so it stays empty when either support is not a face, and
// ComputeNuplets then falls back to the intersection.
void KROIntRibNuplet::FindCommonEdges(KROListPtrKROCell& edges) {
  edges.RemoveAll();
  KROFace* a = FaceOf(GetSupp(1));
  KROFace* b = FaceOf(GetSupp(2));
  if (a && b) a->GetCommonBorderCells(b, edges, 1);
}

KROIntRibGeoNuplet* KROIntRibNuplet::CreateGeoNuplet(const KROIntRibGeoNuplet* other) {
  return new KROIntRibGeoNuplet(other);
}

KROIntRibGeoNuplet* KROIntRibNuplet::CreateGeoNuplet() { return new KROIntRibGeoNuplet; }

// The sign follows the direction and flips when both surfaces have the same orientation: direction
// 1 with orientations 1 and 1 gives -1, with 1 and -1 gives 1. A contact that is not valid gets
// the matching expected sign instead of the plain one.
int KROIntRibNuplet::GetExpectedSignature(int direction, int leftOrientation, int rightOrientation, bool valid,
                                          bool) {
  int s = direction == -1 ? -1 : 1;
  if (leftOrientation * rightOrientation == 1) s = -s;
  if (valid) return s;
  return s == 1 ? KROIntersectionSignExpectedPositive : KROIntersectionSignExpectedNegative;
}

bool KROIntRibNuplet::CheckIntersectionVertex(const KROIntVertex& record, KROFace* a, KROFace* b, KROCell*& cellA,
                                              KROCell*& cellB) {
  cellA = record.GetCellOnFace(a);
  cellB = record.GetCellOnFace(b);
  return cellA && cellB;
}

// ------------------------------------------------------------ the step

void KROIntRibNuplet::ComputeNuplets(int direction, int32_t& count, KROListPtrKROTopRibNuplet*& lists) {
  if (!_useCommonEdges) {
    ComputeIntersectionNuplets(direction, count, lists);
    return;
  }
  KROListPtrKROCell common;
  FindCommonEdges(common);
  if (common.Size() == 0) {
    ComputeIntersectionNuplets(direction, count, lists);
    return;
  }
  SetType(TypeComputed);
  RemoveUselessCommonEdges(common);
  KROListPtrKROCell copy = common;
  ComputeSimpleNuplets(direction, copy, count, lists);
}

void KROIntRibNuplet::ComputeIntersectionNuplets(int direction, int32_t& count, KROListPtrKROTopRibNuplet*& lists) {
  CheckEnd(direction);
  // Lists already present belong to earlier work; only those from this index on are touched below.
  const int32_t before = count;
  SetType(TypeComputed);
  KROTopRibNuplet::ComputeNuplets(direction, count, lists);
  if (count <= before) return;
  AddTemporaryData(count - before, lists + before);
  std::vector<KROIntRibNuplet*> made;
  for (int32_t j = before; j < count; ++j)
    for (int32_t k = 1; k <= lists[j].Size(); ++k)
      if (KROIntRibNuplet* n = dynamic_cast<KROIntRibNuplet*>(lists[j][k])) {
        n->SetType(TypeComputed);
        made.push_back(n);
      }
  // This pass must be complete before the merging starts: it can move a track onto another curve,
  // and MergeTrackEdges picks the edge to keep by comparing the curves.
  for (KROIntRibNuplet* n : made) n->UpdateCuttingOnTrackEdges();
  for (KROIntRibNuplet* n : made) n->MergeTrackEdges();
  RemoveTemporaryData();
}

void KROIntRibNuplet::ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                                         int32_t& usedExit) {
  CheckEnd(direction);
  further = nullptr;
  // -1 tells the caller that no contact was used at that end.
  usedInit = usedExit = -1;
  KROGeoFactory* factory = GetFactory();
  KROSurface* surfaces[2] = {nullptr, nullptr};
  int orientations[2] = {0, 0};
  for (int32_t i = 1; i <= 2; ++i) {
    KROTopRibSupport* s = GetSupp(i);
    KROFace* face = FaceOf(s);
    if (!face) KRO_RIB_RAISE(kBuiltNotFace);
    // 2 is not a legal sense, so an orientation left unwritten is caught by the check below.
    int16_t o = 2;
    surfaces[i - 1] = face->GetSurface(&o);
    if (o != 1 && o != -1) KRO_RIB_RAISE(kBadOrientation);
    // The support's sense is combined with the face's sense on its surface: a support at -1 on a
    // face at -1 gives 1.
    orientations[i - 1] = s->GetOrientation() * o;
  }
  // Two faces on one surface have no intersection curve. Leaving here with an empty result avoids
  // the raise in ComputeIntRibGeoNupletSolutions.
  if (surfaces[0] == surfaces[1]) return;
  ComputeIntRibGeoNupletSolutions(direction, factory, surfaces[0], orientations[0], surfaces[1], orientations[1],
                                  further, usedInit, usedExit);
}

void KROIntRibNuplet::ComputeIntRibGeoNupletSolutions(int direction, KROGeoFactory* factory, KROSurface* left,
                                                      int leftOrientation, KROSurface* right, int rightOrientation,
                                                      KROListPtrKROTopRibNuplet*& list, int32_t& usedInit,
                                                      int32_t& usedExit) {
  if (left == right) KRO_RIB_RAISE(kSameSurfaces);
  if ((leftOrientation != 1 && leftOrientation != -1) || (rightOrientation != 1 && rightOrientation != -1))
    KRO_RIB_RAISE(kBadOrientation);
  usedInit = usedExit = -1;
  list = nullptr;
  // The boxes start as the faces' own extents. They must be set before the starting points are
  // gathered, since these widen them.
  for (int32_t i = 1; i <= 2; ++i) FaceOf(GetSupp(i))->Get2DBoundingBox(_boxes[i - 1]);
  std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(factory, left, right, 1, 1));
  bool hasInit = false, hasExit = false;
  int n = 0;
  int* exitIndices = nullptr;
  KROIntersectionSign* signs = nullptr;
  if (!SetInitDataOnIntersection(op.get(), direction, left, leftOrientation, right, rightOrientation, hasInit, hasExit,
                                 n, exitIndices, signs))
    return;
  std::unique_ptr<int[]> exitOwner(exitIndices);
  std::unique_ptr<KROIntersectionSign[]> signOwner(signs);
  SetUVBoxesOnIntersection(op.get(), left, right, hasInit, hasExit);
  // A start the intersection cannot put on both surfaces (where the faces
  // only touch, as a blend face touches its support along its track) starts
  // no intersection curve: this pair of supports gives no step there.
  try {
    op->Run();
  } catch (const KROErrorThrow& e) {
    // Only this message means that the pair gives no step; it is flushed and the method ends
    // without a solution. Other errors go on to the caller.
    if (std::strcmp(e.Get()->GetMsgId(), "GeoOpInStartPoint") != 0) throw;
    e.Get()->Flush();
    return;
  }
  const int total = op->GetNumberOfCurves();
  std::unique_ptr<KROListPtrKROTopRibNuplet> result;
  // A list is made only when several curves are possible. With one curve this nuplet carries the
  // solution itself and the list stays null.
  if (total > 1) result.reset(new KROListPtrKROTopRibNuplet(total));
  // Nuplets made for further curves belong to this call until they are
  // handed over in the list.
  std::vector<std::unique_ptr<KROTopRibNuplet>> extra;
  int accepted = 0;
  op->BeginningCurve();
  while (op->NextCurve()) {
    int e = op->GetSignatureOn(left);
    // The third argument is the last valid starting point index. With two exits it is 2 when an
    // initial point takes index 0, and 1 when there is none. The check uses the operator's own
    // sign, before the changes below.
    if (!CheckSolutionCurveAgainstSignatures(op.get(), e, hasInit ? n : n - 1, signs)) continue;
    KROEdgeCurve* ec = op->GetEdgeCurve();
    if (!ec) continue;
    KROPCurve* onLeft = op->GetPCurve(left);
    const int g = onLeft ? ec->GetOrientation(onLeft) : 1;
    // The operator signs a curve along the edge curve's own sense; the
    // matter sides are read along the curve on the left surface, which may
    // run the other way (a circle's pcurve on a plane always turns
    // counterclockwise), so the sign is first carried onto it.
    if (g == -1) e = -e;
    // With e = 1, g = 1 and both orientations 1, e becomes -1, so the left matter side is 1, the
    // right one -1 and the common orientation -1. With the right orientation at -1, e is flipped
    // twice and stays 1.
    if (e == 1 || e == -1) {
      e = -e;
      if (g * rightOrientation * leftOrientation == -1) e = -e;
    }
    KROIntRibGeoNuplet* geo = CreateGeoNuplet();
    geo->SetGeoFactory(factory);
    geo->SetLeftSurface(left);
    geo->SetRightSurface(right);
    geo->SetLeftSurfaceOrientation(leftOrientation);
    geo->SetRightSurfaceOrientation(rightOrientation);
    geo->SetEdgeCurve(ec);
    geo->SetMatterSideOnLeftSurface(e == 1 ? -1 : e == -1 ? 1 : 0);
    geo->SetMatterSideOnRightSurface(e == 1 ? 1 : e == -1 ? -1 : 0);
    if (e == 1) geo->SetCommonTrackOrientation(1);
    if (e == -1) geo->SetCommonTrackOrientation(-1);
    KROCrvLimits limits;
    ec->GetLimits(limits);
    geo->SetEndParam(-1, limits.GetLow());
    geo->SetEndParam(1, limits.GetHigh());
    // The first accepted curve goes to this nuplet, and each further one to a new nuplet filled
    // from this one.
    KROTopRibNuplet* holder = this;
    if (accepted > 0) {
      holder = GetTool()->CreateNuplet();
      extra.emplace_back(holder);
      holder->DuplicateContents(this);
    }
    holder->SetGeoNuplet(geo);
    if (result) result->Append(holder);
    int init = -1, exit = -1;
    if (hasInit || hasExit) {
      int s = -1, t = -1;
      op->GetStartingPointsIndex(s, t);
      if (hasInit && (s == 0 || t == 0)) init = 0;
      if (hasExit) {
        // Exit points follow the initial point, if any, so the operator's index is shifted back
        // before the lookup. If contacts 2 and 3 were kept after an initial point, exitIndices is
        // {2, 3} and point 1 stands for contact 2.
        const int low = hasInit ? 1 : 0, high = hasInit ? n : n - 1;
        if (t >= low && t <= high) exit = exitIndices[t - low];
        if (s >= low && s <= high) exit = exitIndices[s - low];
      }
    }
    if (accepted == 0) {
      usedInit = init;
      usedExit = exit;
    } else if (usedInit == -1 && init == 0 && result) {
      // The first nuplet must hold the curve that leaves the initial contact. When a later curve
      // is the one that does, the two solutions trade places and the used contacts are taken from
      // it.
      KROTopRibNuplet* first = (*result)[1];
      KROTopRibGeoNuplet* a = first->GetGeoNuplet();
      // Both solutions are given an extra user for the time they are detached from their nuplets,
      // so that unsetting one does not drop its last user.
      KROTopRibGeoNuplet* b = holder->GetGeoNuplet();
      a->AddUser();
      b->AddUser();
      first->UnsetGeoNuplet();
      first->SetGeoNuplet(b);
      holder->UnsetGeoNuplet();
      holder->SetGeoNuplet(a);
      a->RemoveUser();
      b->RemoveUser();
      usedInit = 0;
      usedExit = exit;
    }
    ++accepted;
  }
  if (!result) return;
  if (accepted < 2) return;  // this nuplet alone holds the solution, if any
  // Ownership of the extra nuplets ends only here, once the list is certain to be handed over.
  // Until then an exception or early return deletes them.
  for (auto& owned : extra) owned.release();
  list = result.release();
}

// The points are compared in space because the parameters belong to different surfaces. A missing
// surface or factory counts as not meeting.
bool KROIntRibNuplet::PointsMeet(const KROSurface* left, const KROSurParam& p1, const KROSurface* right,
                                  const KROSurParam& p2) const {
  KROGeoFactory* factory = GetFactory();
  if (!left || !right || !factory) return false;
  KROMathPoint a, b;
  left->Evaluate(p1.GetU(), p1.GetV(), &a);
  right->Evaluate(p2.GetU(), p2.GetV(), &b);
  return a.DistanceTo(b) <= factory->GetResolution();
}

// Turns the tool's contacts into starting points on both surfaces. Returning true without points
// lets the intersection run unseeded; returning false makes the caller give up the step.
bool KROIntRibNuplet::SetInitDataOnIntersection(KROIntersectionSurSur* op, int direction, KROSurface* left,
                                                int leftOrientation, KROSurface* right, int rightOrientation,
                                                bool& hasInit, bool& hasExit, int& count, int*& exitIndices,
                                                KROIntersectionSign*& signs) {
  hasInit = hasExit = false;
  count = 0;
  exitIndices = nullptr;
  signs = nullptr;
  KROTopRibTool* tool = GetTool();
  const int32_t m = tool->GetNbExitContact();
  if (m < 0) return true;
  bool top = false, math = false, singular = false, status = false;
  tool->GetQuality(0, top, math, singular, status);
  KROMathDirection* directions = nullptr;
  // When the tool supplies directions for a topologically good initial contact, no starting points
  // are set and the intersection runs unseeded.
  if (top && tool->GetInitContact(&directions) && directions) return true;
  // The first support's vertex of each contact; a vertex already seen
  // makes a repeat.
  std::vector<bool> repeat(static_cast<size_t>(m + 1), false);
  {
    std::vector<KROVertex*> seen;
    KROSupContact contacts[2];
    for (int32_t i = 0; i <= m; ++i) {
      if (!tool->GetContacts(i, direction, this, contacts)) continue;
      KROVertex* v = contacts[0].GetEndVertex();
      if (!v) continue;
      // Only the later contact is marked: vertices A, B, A at contacts 0, 1, 2 make contact 2 a
      // repeat and leave contact 0 usable.
      for (KROVertex* w : seen) repeat[static_cast<size_t>(i)] = repeat[static_cast<size_t>(i)] || w == v;
      seen.push_back(v);
    }
  }
  // At least one slot is allocated, even with no exit contact.
  std::unique_ptr<int[]> exits(new int[static_cast<size_t>(m > 0 ? m : 1)]);
  std::unique_ptr<KROIntersectionSign[]> sg(new KROIntersectionSign[static_cast<size_t>(m + 1)]);
  // The two sets grow together, so one index names the same starting point on both surfaces.
  KROSetOfSurParams set1(left), set2(right);
  int exitCount = 0;
  for (int32_t j = 0; j <= m; ++j) {
    KROXParam& x1 = tool->GetContactXParam(j, 1);
    KROXParam& x2 = tool->GetContactXParam(j, 2);
    if (x1.IsEmpty() || x2.IsEmpty() || x1.GetDimension() != 2 || x2.GetDimension() != 2) continue;
    tool->GetQuality(j, top, math, singular, status);
    if (repeat[static_cast<size_t>(j)] || !top || !status) continue;
    const KROSurParam p1 = x1.GetSurParam(), p2 = x2.GetSurParam();
    // An initial contact without the mathematical quality among others
    // without it is dropped, unless its points on the two surfaces meet:
    // the surfaces do cross there (two drafted faces meeting at a corner
    // of the body they were drafted from).
    if (j == 0 && !math && tool->GetNbNotValidMathContact() >= 2 && !PointsMeet(left, p1, right, p2)) continue;
    if (j == 0) {
      KROMathVector dirs[2];
      KROTopSharpness sharpness;
      // If no initial data can be found at the first contact, the whole step is abandoned, not
      // just this starting point.
      if (!GetInitDataOnIntersection(left, p1, right, p2, dirs, sharpness)) return false;
    }
    set1.AddParam(p1);
    set2.AddParam(p2);
    // A contact may lie outside its face's box; widening keeps each starting point inside the
    // domain the operator is held to.
    _boxes[0].Widen(p1);
    _boxes[1].Widen(p2);
    // Signs are stored by the point's place in the sets, not by contact number, because skipped
    // contacts leave gaps. If contact 0 is dropped, the first exit takes index 0.
    const int point = set1.GetNumberOfParams() - 1;
    if (j == 0) {
      sg[point] = static_cast<KROIntersectionSign>(
          GetExpectedSignature(direction, leftOrientation, rightOrientation, math, singular));
      hasInit = true;
    } else {
      // After an initial point, a singular exit is treated as not valid, so it gets an expected
      // sign rather than a plain one.
      if (hasInit && singular) math = singular = false;
      // The curve arrives at an exit, so the direction is reversed: where the initial point
      // expects -1, a valid exit on the same surfaces expects 1.
      sg[point] = static_cast<KROIntersectionSign>(
          GetExpectedSignature(-direction, leftOrientation, rightOrientation, math, singular));
      // Remembers which contact this exit point came from, for translating the operator's indices
      // later.
      exits[exitCount++] = j;
    }
  }
  hasExit = exitCount > 0;
  count = exitCount;
  if (set1.GetNumberOfParams() == 0) return true;
  op->SetStartingPoints(set1, set2, sg.get(), nullptr, 0);
  // Ownership of both arrays passes to the caller. On the earlier returns the local owners free
  // them and the outputs stay null.
  exitIndices = exits.release();
  signs = sg.release();
  return true;
}

void KROIntRibNuplet::SetUVBoxesOnIntersection(KROIntersectionSurSur* op, KROSurface* left, KROSurface* right,
                                               bool hasInit, bool hasExit) {
  // With starting points, the domain is held to the boxes, already widened to contain them.
  if (hasInit || hasExit) {
    op->HoldDomain(_boxes[0], _boxes[1]);
    return;
  }
  KROSurface* surfaces[2] = {left, right};
  KROSurLimits widened[2];
  for (int k = 0; k < 2; ++k) {
    KROSurLimits own;
    surfaces[k]->GetLimits(own);
    KROExtandSurLimits(_boxes[k], own, GetExtrapolRatio(), widened[k], nullptr, 0, 1);
  }
  // Without starting points the boxes are enlarged and the curve is asked to reach the surfaces'
  // boundaries, except when either surface is a fillet: then the face boxes are kept as they are.
  const bool fillet = IsFilletSurface(left) || IsFilletSurface(right);
  if (fillet) {
    op->HoldDomain(_boxes[0], _boxes[1]);
    return;
  }
  op->HoldDomain(widened[0], widened[1]);
  op->ReachBoundaryOf(left);
  op->ReachBoundaryOf(right);
}

bool KROIntRibNuplet::CheckSolutionCurveAgainstSignatures(KROIntersectionSurSur* op, int e, int last,
                                                          const KROIntersectionSign* signs) {
  // A curve without a definite sign passes when there are no starting points. If the initial
  // contact is topologically good, it passes only when the tool has directions for it. Otherwise
  // the sign tests below let it through, but the starting point indices must still fit.
  if (e != 1 && e != -1) {
    if (last < 0) return true;
    bool top = false, math = false, singular = false, status = false;
    GetTool()->GetQuality(0, top, math, singular, status);
    if (top) {
      KROMathDirection* directions = nullptr;
      return GetTool()->GetInitContact(&directions) && directions;
    }
  }
  if (last < 0 || !signs) return true;
  int s = -1, t = -1;
  op->GetStartingPointsIndex(s, t);
  // Equal indices pass without a sign check, including -1 at both ends, where the curve touches no
  // starting point.
  if (s == t) return true;
  auto leaving = [e](int sign) {
    if (e == 1) return sign == 1 || sign == 8 || sign == 9;
    if (e == -1) return sign == -1 || sign == 6 || sign == 7;
    return true;
  };
  // The mirror of leaving: a curve signed 1 must leave a point marked on the positive side and
  // arrive at one marked on the negative side, so plain signs 1 and -1 pass and two equal signs do
  // not.
  auto arriving = [e](int sign) {
    if (e == 1) return sign == -1 || sign == 6 || sign == 7;
    if (e == -1) return sign == 1 || sign == 8 || sign == 9;
    return true;
  };
  // A curve tied to a starting point at only one end is refused.
  if (s < 0 || t < 0) return false;
  if (s <= last && !leaving(signs[s])) return false;
  if (t <= last && !arriving(signs[t])) return false;
  return true;
}

// ------------------------------------------------------------ tracks

void KROIntRibNuplet::SynchronizeCutsOnAllTracks(KROListPtrKROCell* pieces, KRORawCollint* codes,
                                                 KROListPtrKROPointOnNuplet& points) {
  KROTopRibNuplet::SynchronizeCutsOnAllTracks(pieces, codes, points);
  UpdatePointsOnNuplet(points);
}

void KROIntRibNuplet::UpdatePointsOnNuplet(KROListPtrKROPointOnNuplet& points) {
  // The first and last points keep their vertices and only those between are cleared: with four
  // points, 2 and 3. Lists of up to two points are left alone.
  for (int32_t k = 2; k < points.Size(); ++k)
    if (KROPointOnNuplet* p = points[k])
      for (int i = 1; i <= p->GetNumberOfSupports(); ++i) p->SetVertex(i, nullptr);
}

KROVertex* KROIntRibNuplet::SplitTrackEdge(KROEdge* edge, const KROCrvParam& param, KROEdge*& first,
                                           KROEdge*& second) {
  first = second = nullptr;
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  // The parameter value is rebound to the edge's own curve before the split.
  KROVertex* v = op.SplitEdge(edge, KROCrvParam(param.GetParam(), edge->GetCurve()), &first, &second);
  if (!first || !second || first == second) KRO_RIB_RAISE(kBadSplit);
  KROVertex *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
  first->GetVertices(&a0, &a1);
  second->GetVertices(&b0, &b1);
  // The pieces must follow the old edge in order: the first from its start to the new vertex, the
  // second from there to its end. A different arrangement raises.
  if (a0 != start || b1 != end || a1 != b0 || (v && v != a1)) KRO_RIB_RAISE(kBadTrack);
  return a1;
}

double KROIntRibNuplet::GetErrorOnTracks(int side) {
  KROMathPoint a, b;
  // 0 is also returned when a track cannot be evaluated, so it does not prove that the tracks
  // meet.
  if (!EvalOnNuplet(side, 1, 1, &a, nullptr) || !EvalOnNuplet(side, 2, 1, &b, nullptr)) return 0;
  return a.DistanceTo(b);
}

double KROIntRibNuplet::GetErrorOnTracks(int32_t index, double parameter) {
  KROTopRibGeoNuplet* geo = GetGeoNuplet();
  if (!geo || (index != 1 && index != 2)) return 0;
  const int32_t other = index == 1 ? 2 : 1;
  KROCrvParam p(parameter), q;
  KROMathPoint a, b;
  if (!EvalOnNuplet(index, p, &a, nullptr)) return 0;
  // The parameter is carried to the other track through the solution, which counts tracks from 0:
  // index 2 maps track 1 onto track 0. The distance is then measured between matching points.
  geo->GetPointOnTrack(index - 1, p, other - 1, q);
  if (!EvalOnNuplet(other, q, &b, nullptr)) return 0;
  return a.DistanceTo(b);
}

// The index is ignored and the cutting is reported for the first support alone, since
// MergeTrackEdges puts one edge on both supports.
void KROIntRibNuplet::ReportCutting(int32_t) { KROTopRibNuplet::ReportCutting(1); }

void KROIntRibNuplet::UpdateCuttingOnTrackEdges() {
  KROTopRibMacroTool* macro = GetTool()->GetMacroTool();
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  for (int32_t i = 1; i <= 2; ++i) {
    KROEdge* track = EdgeOf(GetTrack(i));
    KROFace* face = FaceOf(GetSupp(i));
    if (!track || !face) continue;
    KROEdge* on = EdgeOf(op.GetCellSupport(track));
    if (!on || !macro->IsACuttingEdge(face, on)) continue;
    KROEdgeCurve* ec = track->GetCurve();
    KROEdgeCurve* cutting = on->GetCurve();
    // The track's curve must gather the cutting edge's curve with at least one other. The track is
    // moved onto that other curve, looked up among the first two, and a failure to find it raises.
    if (!Gathers(ec, cutting)) KRO_RIB_RAISE(kBadTrack);
    KROCurve* other = nullptr;
    if (ec->GetCurve(1) == cutting)
      other = ec->GetCurve(2);
    else if (ec->GetCurve(2) == cutting)
      other = ec->GetCurve(1);
    KROEdgeCurve* target = dynamic_cast<KROEdgeCurve*>(other);
    if (!target) KRO_RIB_RAISE(kBadTrack);
    UpdateEdgeOnEdgeCurve(GetFactory(), track, target);
    // The cutting is removed only after the track has left the cutting edge's curve.
    op.UnsetCutting(face, track);
  }
}

void KROIntRibNuplet::MergeTrackEdges() {
  KROEdge* t1 = EdgeOf(GetTrack(1));
  KROEdge* t2 = EdgeOf(GetTrack(2));
  // Nothing is merged when a track is missing or both supports already share one edge.
  if (!t1 || !t2 || t1 == t2) return;
  int16_t o1 = 1, o2 = 1;
  KROEdgeCurve* c1 = t1->GetCurve(&o1);
  KROEdgeCurve* c2 = t2->GetCurve(&o2);
  KROEdge *kept = t1, *merged = t2;
  int relative = 1;
  if (c1 != c2) {
    const bool g1 = c1 && c1->GetNbCurves() >= 2, g2 = c2 && c2->GetNbCurves() >= 2;
    // The kept edge is the one whose curve gathers the other's. When both gather several curves,
    // the second track is tried first. Distinct curves where neither holds the other raise.
    if (g2 && !g1 && c2->GetOrientation(c1)) {
      kept = t2, merged = t1;
    } else if (g1 && !g2 && c1->GetOrientation(c2)) {
      kept = t1, merged = t2;
    } else if (g1 && g2 && c2->GetOrientation(c1)) {
      kept = t2, merged = t1;
    } else if (g1 && g2 && c1->GetOrientation(c2)) {
      kept = t1, merged = t2;
    } else {
      KRO_RIB_RAISE(kBadTrack);
    }
    relative = kept->GetCurve()->GetOrientation(merged->GetCurve());
  }
  int16_t ok = 1, om = 1;
  // The orientations are read again by role, because kept may be either track.
  kept->GetCurve(&ok);
  merged->GetCurve(&om);
  // A support whose face is cut along a body edge the kept track lies on.
  KROTopologicalOperator op(GetFactory(), nullptr, GetCreationBody());
  // The body edge under the kept track is looked up before the merge. It counts only if it borders
  // a support's face and is not itself that support's cell; the first support that fits is taken.
  int32_t k = 0;
  KROEdge* bodyEdge = nullptr;
  for (int32_t i = 1; i <= 2 && !k; ++i) {
    KROFace* face = FaceOf(GetSupp(i));
    KROEdge* on = EdgeOf(op.GetCellSupport(kept));
    if (face && on && on != GetSupp(i)->GetSuppCell() && on->IsOnBorder(face)) {
      k = i;
      bodyEdge = on;
    }
  }
  // The last argument is 1 when the edges run in opposite senses: orientations 1 and -1 on curves
  // of the same relative sense multiply to -1.
  op.MergeEdges(kept, merged, ok * om * relative < 0 ? 1 : 0);
  // Both slots are set because either may have held the merged edge.
  SwapTrack(1, kept);
  SwapTrack(2, kept);
  if (!k) return;
  KROFace* face = FaceOf(GetSupp(k));
  // The face's cutting is rebuilt for the merged edge: the old one is removed, then set again
  // between the end vertices on the body edge.
  op.UnsetCutting(face, kept);
  KROVertex* ends[2] = {nullptr, nullptr};
  KROPointOnEdgeCurve* points[2] = {nullptr, nullptr};
  for (int side : {-1, 1}) {
    KROSupContact contact;
    // The ends are read from the opposite support, 3 - k: if the face of support 1 is cut, the
    // contacts of support 2 are used.
    GetSupContact(side, 0, 3 - k, contact);
    if (contact.GetLinkCell() != bodyEdge) continue;
    ends[side == -1 ? 0 : 1] = contact.GetEndVertex();
    points[side == -1 ? 0 : 1] = PointOn(contact.GetEndVertex(), bodyEdge);
  }
  // Both ends must link through the body edge. If only one does, no new cutting is set.
  if (ends[0] && ends[1]) op.SetCutting(face, bodyEdge, 2, kept, ends[0], ends[1], points[0], points[1]);
}
