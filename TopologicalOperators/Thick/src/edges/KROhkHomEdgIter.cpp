// The couples of offset surfaces that meet in thick points, the thick
// points of one couple, and the edge stage that generates their edges.
#include "KROhkHomEdgIter.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROManThick.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROTopTools.h"
#include "KROhkGEdge.h"
#include "KROhkInitEdgeRep.h"
#include "KROOffSurAtt.h"
#include "KROhkAccuPt.h"
#include "KROhkAlgoElt.h"
#include "KROScopeExit.h"
#include "KROhkMultiERep.h"
#include "KROhkCollVert.h"
#include "KROhkCollisions.h"
#include "KROhkContext.h"
#include "KROhkDegenPoint.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkHomEdgClone.h"
#include "KROhkHomEdgGen.h"
#include "KROhkImport.h"
#include "KROhkUtilAttrib.h"
#include "KROhkPoint.h"
#include "KROhkSkinBorder.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkHomEdgIter";

// The order within a couple does not count: (A, B) equals (B, A). The iterator's log relies on
// this, since the same two surfaces are met again with their roles exchanged when the walk reaches
// the other surface rep.
bool SameCouple(const KROSurface* a0, const KROSurface* a1, const KROSurface* b0, const KROSurface* b1) {
  return (a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0);
}

// The initial ancestor of the thick point; for one without, that has a
// degenerate point, the initial ancestor of the result the degenerate
// point gives on the surfaces of indexes i and j, or its only ancestor.
KROhkPoint* AncestorFor(KROhkPoint* tpt, int32_t i, int32_t j) {
  if (KROhkPoint* a = KROhkPoint::GetInitialAncestor(tpt)) return a;
  KROhkDegenPoint* degen = tpt->GetDegenPt();
  if (!degen) return nullptr;
  const int indexes[2] = {i, j};
  if (KROhkPoint* r = KROhkDegenPoint::FindResultTpt(tpt, 2, indexes))
    if (KROhkPoint* a = KROhkPoint::GetInitialAncestor(r)) return a;
  return degen->GetNbAncestors() == 1 ? degen->GetAncestor(0) : nullptr;
}

// The last of the results a thick point's runs gave (the point itself
// when it has none).
const KROhkPoint* LastResult(const KROhkPoint* tpt) {
  const KROhkPoint* r = tpt;
  // The walk stops at a point without a result or at one that is its own result. The bound of
  // 10000 steps ends it even if the results form a longer ring, in which case the point reached is
  // arbitrary.
  for (int guard = 0; guard < 10000 && r->GetResult() && r->GetResult() != r; ++guard) r = r->GetResult();
  return r;
}

// The shell of the body holding the face, as KROTopTools::GetShell answers
// it, without its walk over every volume of the body: a shell of the body
// itself first, then the shell through which the face bounds its only
// volume (the iterator names it); a face bounding more volumes takes the
// general search.
KRODomain* ShellOf(KROBody* body, KROFace* face) {
  // Domains are numbered from 1 up to and including the count, unlike the vectors of this unit,
  // which start at 0.
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* d = body->GetDomain(i);
    if (d && d->GetLowDimension() == 2 && d->Owns(face)) return d;
  }
  KRODomain* found = nullptr;
  int volumes = 0;
  const std::unique_ptr<KROBoundedCellsIterator> it(face->CreateBoundedCellsIterator(body));
  KRODomain* domain = nullptr;
  while (KROCell* c = it->Next(nullptr, &domain)) {
    if (c->GetDimension() != 3) continue;
    ++volumes;
    found = domain;
  }
  if (volumes == 1 && found && found->GetLowDimension() == 2 && found->Owns(face)) return found;
  // Null tells the caller that no volume of the body uses the face. The general search also serves
  // a single volume when the domain named by the iterator is not of dimension 2 or does not own
  // the face.
  return volumes == 0 ? nullptr : KROTopTools::GetShell(body, face);
}
}  // namespace

// ---------------------------------------------------------------- generation data

void KROhkHomEdgGenData::Clean() {
  // The surfaces of the couple stay as SetCouple left them; the four lists are emptied together
  // because they refer to each other by index, so keeping one of them would leave indexes into a
  // list that has gone.
  _tptList.clear();
  _doublons.clear();
  _initEdgList.clear();
  _vertexList.clear();
}

// Side 0 starts from a surface rep and side 1 from a surface, whose rep is looked up and may be
// missing. Side 1 then falls back on the image as its own initial surface, while side 0 without an
// offset attribute keeps a null initial surface. The thick point list is left alone here;
// FillCouple empties it through Clean.
void KROhkHomEdgGenData::SetCouple(KROhkSurfRep* srep0, KROSurface* image1) {
  _Srep[0] = srep0;
  _ImageSur[0] = srep0 ? srep0->GetImage() : nullptr;
  _InitSur[0] = srep0 && srep0->GetOffSurAtt() ? srep0->GetOffSurAtt()->GetInitSurface() : nullptr;
  _ImageSur[1] = image1;
  _Srep[1] = image1 ? KROhkSurfRep::Find(_context, image1) : nullptr;
  _InitSur[1] = _Srep[1] && _Srep[1]->GetOffSurAtt() ? _Srep[1]->GetOffSurAtt()->GetInitSurface() : image1;
  _initEdgList.clear();
  _vertexList.clear();
}

// Merges two sides where 2 means not known yet and 0 means undecided. Thus 2 with 1 gives 1, 1
// with 1 gives 1, 0 with 1 gives 0, and 1 with -1 gives 0 and returns false, the one case reported
// as a contradiction. The inputs are taken by value, so callers may pass the same variable as
// input and result.
bool KROhkHomEdgGenData::CombineSides(int16_t a, int16_t b, int16_t& result) {
  if (a == b || b == 2) {
    result = a;
  } else if (a == 2) {
    result = b;
  } else {
    result = 0;
    return !((a == 1 && b == -1) || (a == -1 && b == 1));
  }
  return true;
}

// Records an edge of the initial body that separates the two initial surfaces, and returns its
// index, or -1 with nothing added when either side has no face. With both vertex indexes given,
// the thick points at its ends are searched and the two vertices get an entry; with a negative
// index only the edge item is stored.
int32_t KROhkHomEdgGenData::AddInitEdge(KROEdge* edge, int32_t a, int32_t b, int16_t v1ToV2) {
  KROBody* body = _context->GetInitialBody();
  KROListPtrKROCell faces;
  edge->GetBnddFaces(body, faces);
  InitEdgItem item;
  item.edge = edge;
  int16_t efSide[2] = {0, 0}, fvSide[2] = {0, 0};
  int met[2] = {0, 0};
  const bool sameSurface = _InitSur[0] == _InitSur[1];
  for (int i = 1; i <= faces.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(faces[i]);
    int16_t fgeo = 1;
    const KROSurface* surface = face->GetSurface(&fgeo);
    int16_t side = 0;
    edge->IsOnBorder(face, &side);
    // A face using the edge on both sides (the seam of a face closing on
    // its surface) gives each of its uses to one side of a couple of its
    // surface with itself: side 0 the use along the edge, side 1 the use
    // against it, each with its own pcurve.
    const bool seamOfFace = sameSurface && side == 2 && surface == _InitSur[0] && !met[0] && !met[1] &&
                            edge->GetGeometryOnFace(face, 1) && edge->GetGeometryOnFace(face, -1);
    for (int use = 0; use < (seamOfFace ? 2 : 1); ++use) {
      const int16_t useSide = seamOfFace ? static_cast<int16_t>(use == 0 ? 1 : -1) : side;
      // The face side is the inverse of the side the edge reports on the face, and a side other
      // than 1 or -1 becomes 0. Multiplied by the face's orientation on its surface, it is
      // expressed relative to the surface, so faces of opposite orientation on one surface can be
      // compared.
      const int16_t localFacSide = useSide == 1 ? -1 : useSide == -1 ? 1 : 0;
      int w = -1;
      if (seamOfFace) {
        w = use;
      } else if (!sameSurface) {
        w = surface == _InitSur[0] ? 0 : surface == _InitSur[1] ? 1 : -1;
      } else if (surface == _InitSur[0]) {
        // One surface on both sides: the first face is side 0, the second
        // side 1, a further one side 1 only when opposite to side 0's.
        if (!met[0]) w = 0;
        else if (!met[1]) w = 1;
        else if (localFacSide * efSide[0] * fgeo < 0) w = 1;
      }
      // Faces on neither initial surface are passed over, as is a third face on a single surface
      // whose side is not opposite to that of side 0.
      if (w < 0) continue;
      KRODomain* shell = ShellOf(body, face);
      if (!shell) KROhkFail(12502, kUnit);
      int16_t inShell = 0;
      shell->Owns(face, &inShell);
      const int16_t location = shell->GetLocation();
      // The volume side is defined only for a shell whose location is 1, -1 or 3; for another
      // location it is 0, which makes the signature of a sharp edge 0 as well when it falls on
      // side 1.
      const int16_t localVolSide =
          location == 1 || location == -1 || location == 3 ? static_cast<int16_t>(-inShell) : 0;
      const int16_t ef = static_cast<int16_t>(fgeo * localFacSide), fv = static_cast<int16_t>(fgeo * localVolSide);
      // The first face of a side sets its values. A later one that disagrees turns the disputed
      // side to 0 and drops the face and the loop, since neither face can stand for the side alone
      // any more. The pcurve of the first face is kept.
      if (!met[w]) {
        efSide[w] = ef;
        fvSide[w] = fv;
        item._InitAdjFace[w] = face;
        item.pcurve[w] = seamOfFace         ? edge->GetGeometryOnFace(face, useSide)
                         : edge->GetCurve() ? edge->GetCurve()->GetPCurveOn(surface)
                                            : nullptr;
        item.loop[w] = face->GetDomainOfBorderCell(edge);
      } else if (ef != efSide[w] || fv != fvSide[w]) {
        if (ef != efSide[w]) efSide[w] = 0;
        if (fv != fvSide[w]) fvSide[w] = 0;
        item._InitAdjFace[w] = nullptr;
        item.loop[w] = nullptr;
      }
      ++met[w];
    }
  }
  // An edge with faces on one surface only does not separate the couple, so it is refused before
  // anything is stored.
  if (!met[0] || !met[1]) return -1;
  const KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(_context, edge);
  // A smooth edge takes its signature from the orientation of its geometry, for its convexity
  // gives none. Other edges must first have a product of the four sides that is not positive; a
  // zero side passes the test, as it proves nothing.
  if (rep && rep->GetSharpness() == KROhkInitEdgeRep::Smooth) {
    item.signature = edge->GetGeometryOrientation();
  } else {
    if (efSide[0] * efSide[1] * fvSide[0] * fvSide[1] > 0) KROhkFail(12503, kUnit);
    const int16_t c = !rep ? 0
                      : rep->GetConvexity() == KROhkInitEdgeRep::Convex ? 1
                      : rep->GetConvexity() == KROhkInitEdgeRep::Concave ? -1 : 0;
    // With c = 1 for a convex edge, fvSide[1] = 1 and efSide[0] = -1, the signature is -(1 * 1 *
    // -1) = 1; a concave edge with the same sides gives -1. Without a rep, or with any factor 0,
    // the signature is 0, meaning undecided.
    item.signature = static_cast<int16_t>(-(c * fvSide[1] * efSide[0]));
  }
  // The item stores the sides negated, so for an edge side of 1 and a face oriented with its
  // surface, efSide is -1 and FacSide is 1. FindBestInitTript below is given efSide and does this
  // negation itself; passing it FacSide would invert its expectations.
  for (int w = 0; w < 2; ++w) {
    item.FacSide[w] = static_cast<int16_t>(-efSide[w]);
    item.VolSide[w] = static_cast<int16_t>(-fvSide[w]);
  }
  if (rep) {
    item.vreps[0] = rep->GetEndVRep(0);
    item.vreps[1] = rep->GetEndVRep(1);
  }
  const int32_t index = static_cast<int32_t>(_initEdgList.size());
  if (a >= 0 && b >= 0) {
    for (int k = 0; k < 2; ++k)
      if (item.vreps[k]) item.tpts[k] = FindBestInitTript(item.vreps[k], edge, efSide, _InitSur, item.tptInd[k]);
    const int16_t sa = v1ToV2 == 1 ? 1 : v1ToV2 == -1 ? -1 : 0;
    _initEdgList.push_back(item);
    // The two ends see the edge in opposite senses, so both side and sign change between them.
    // With v1ToV2 = 1 and signature -1, vertex a gets side 1 and sign -1, and vertex b gets side
    // -1 and sign 1. An unknown sense gives 0 for all four values. The item is pushed first so
    // that the index in the entries is valid.
    AddVertexEntry(a, index, sa, static_cast<int16_t>(sa * item.signature));
    AddVertexEntry(b, index, static_cast<int16_t>(-sa), static_cast<int16_t>(-sa * item.signature));
    return index;
  }
  _initEdgList.push_back(item);
  return index;
}

// A vertex keeps one entry per edge. A second report with another side or sign turns that value to
// 0 instead of adding a line, so an edge given the same vertex at both ends, with sides 1 and -1,
// ends with side 0. An index outside the vertex list throws.
void KROhkHomEdgGenData::AddVertexEntry(int32_t vertexIndex, int32_t initEdge, int16_t side, int16_t sign) {
  VertexItem& v = _vertexList.at(static_cast<size_t>(vertexIndex));
  for (VertexEntry& e : v.entries) {
    if (e.elistIndex != initEdge) continue;
    if (e.edgSide != side) e.edgSide = 0;
    if (e.detSign != sign) e.detSign = 0;
    return;
  }
  v.entries.push_back(VertexEntry{initEdge, side, sign});
}

// Starts each side at 2, merges in the side known for the initial surface, then the side of the
// face beside the edge. If the surface says 1 and the face says -1 the guess becomes 0. A missing
// face is accepted for a work surface rep, whose guess then rests on the surface alone; elsewhere
// it is an error.
void KROhkHomEdgGenData::FindVolSideGuesses(int32_t initEdge, int16_t guesses[2]) const {
  const InitEdgItem& item = _initEdgList.at(static_cast<size_t>(initEdge));
  KROBody* body = _context->GetInitialBody();
  for (int w = 0; w < 2; ++w) {
    guesses[w] = 2;
    // The side merged over the faces of the initial surface.
    const KROOffSurAtt* att = _Srep[w] ? _Srep[w]->GetOffSurAtt() : nullptr;
    if (!att && _InitSur[w]) att = KROOffSurAtt::Find(_context, _InitSur[w]);
    if (!att) KROhkFail(12504, kUnit);
    if (att->GetCompilInitSides() != 0) guesses[w] = att->GetCompilInitSides();
    // The side the edge's adjacent face gives (the same at both ends).
    int16_t local = 2;
    KROFace* face = item._InitAdjFace[w];
    if (!face) {
      if (_Srep[w] && _Srep[w]->GetStatus() == KROhkSurfRep::Work) continue;
      KROhkFail(12505, kUnit);
    }
    int16_t fgeo = 1;
    face->GetSurface(&fgeo);
    const int c = KROhkUtil::GetFaceOrientationInBody(face, body, 1) * fgeo;
    CombineSides(local, static_cast<int16_t>(c < 0 ? -1 : c == 0 ? 2 : 1), local);
    // The comparison serves the trace alone: a difference from the stored side is printed and the
    // newly computed value is the one that is used.
    if (local != item.VolSide[w])
      KROPLXOutput::std_err << "Incompatible KROSides for VolSideGuess: old=" << KROhkPCurveRep::SideLetter(item.VolSide[w])
                            << " new=" << KROhkPCurveRep::SideLetter(local) << "\n";
    int16_t both = 2;
    CombineSides(local, local, both);
    CombineSides(guesses[w], both, guesses[w]);
  }
}

// Here a sense of 1 keeps the face sides of the edge as stored, and any other value, not just -1,
// inverts them. The two merges that follow start from the neutral 2, so a single edge hands its
// own side through.
void KROhkHomEdgGenData::FindFaceSideGuesses(int32_t initEdge, int16_t sense, int16_t guesses[2]) const {
  const InitEdgItem& item = _initEdgList.at(static_cast<size_t>(initEdge));
  for (int w = 0; w < 2; ++w) {
    // Start and end of the rep relate to the edge's own ends; the side is
    // inverted when the rep runs against the edge.
    int16_t local = 2;
    local = KROhkUtil::MergeSides(local, sense == 1 ? item.FacSide[w] : KROhkUtil::InvertSide(item.FacSide[w]));
    guesses[w] = 2;
    int16_t both = 2;
    CombineSides(local, local, both);
    CombineSides(guesses[w], both, guesses[w]);
  }
}

// Walks the accumulation points of surface rep 0 and lists each thick point that also lies on the
// second image surface, once for each index it has there. An item therefore names a point and a
// pair of surface indexes, and one point can give several items. Points older than the given
// number are flagged as exits; 0 switches that test off.
void KROhkHomEdgGenData::FindThkPtsOnTwoSurfaces(int32_t oldNumber) {
  KROhkSurfRep* s0 = _Srep[0];
  if (!s0 || s0->GetNbAccuPts() == 0) KROhkFail(12501, kUnit);
  for (int a = 0; a < s0->GetNbAccuPts(); ++a) {
    KROhkAccuPt* acPt = s0->GetAccuPt(a);
    for (int k = 0; k < acPt->GetNbThkPoints(); ++k) {
      int32_t s = -1;
      KROhkPoint* tpt = acPt->GetThkPoint(k, &s);
      if (!tpt) continue;
      // A couple of a surface with itself (across the seam of a face
      // closing on it) also ends where the seam ends at a pole, whose point
      // holds the surface once: its item takes that index on both sides.
      int32_t self = -1;
      if (_ImageSur[0] == _ImageSur[1] && acPt->IsAPole() == 1) {
        // The same index is accepted on both sides only while no other index of the point carries
        // the surface. If one does, self goes back to -1 and the ordinary pair of distinct indexes
        // is listed instead.
        self = s;
        for (int32_t j = 0; j < tpt->GetNbSurfaces(); ++j)
          if (j != s && tpt->GetSurface(j) == _ImageSur[1]) self = -1;
      }
      for (int32_t j = 0; j < tpt->GetNbSurfaces(); ++j) {
        if ((j == s && j != self) || tpt->GetSurface(j) != _ImageSur[1]) continue;
        TptItem item;
        item.tpt = tpt;
        item.ind[0] = s;
        item.ind[1] = j;
        item.ancTpt = AncestorFor(tpt, s, j);
        item.initVRep = item.ancTpt ? item.ancTpt->GetVertexRep() : nullptr;
        item.exit = oldNumber != 0 && !KROhkUtil::IsNewerThan(tpt, oldNumber) ? 1 : 0;
        // The same two accumulation points in either order make a duplicate;
        // a duplicate of an old point is an exit.
        const KROhkAccuPt* other = tpt->GetAccuPt(j);
        bool duplicate = false;
        for (const TptItem& listed : _tptList) {
          const KROhkAccuPt* l0 = listed.tpt->GetAccuPt(listed.ind[0]);
          const KROhkAccuPt* l1 = listed.tpt->GetAccuPt(listed.ind[1]);
          if (!((l0 == other && l1 == acPt) || (l0 == acPt && l1 == other))) continue;
          duplicate = true;
          if (!item.exit && oldNumber != 0 && !KROhkUtil::IsNewerThan(listed.tpt, oldNumber)) item.exit = 1;
          break;
        }
        // The index is taken before the item is pushed, so it is that of the duplicate itself.
        // Duplicates stay in the list for now, because FillCouple still reads their ancestors and
        // vertices before TassTptList removes them.
        if (duplicate) _doublons.push_back(static_cast<int32_t>(_tptList.size()));
        _tptList.push_back(item);
      }
    }
  }
}

void KROhkHomEdgGenData::TassTptList() {
  // The duplicates were noted in rising order, so they are erased from the last to the first.
  // Erasing index 2 before index 5 would shift the item meant by 5 down to 4 and remove the wrong
  // one.
  for (auto it = _doublons.rbegin(); it != _doublons.rend(); ++it) _tptList.erase(_tptList.begin() + *it);
  _doublons.clear();
}

// True when the father of each listed point is a clone still in its initial status. An empty list
// also answers true, so FillCouple separately requires an initial edge before it treats the couple
// as untouched.
bool KROhkHomEdgGenData::IsTptListUntouched() const {
  for (const TptItem& item : _tptList) {
    KROhkPoint* father = KROhkPoint::GetFather(item.tpt);
    if (!father || !father->IsClone() || father->GetStatus() != KROhkPoint::Initial) return false;
  }
  return true;
}

// Gives each thick point whose ancestor has a vertex the index of that vertex in a list without
// repeats. Items that share a vertex share the index, which is how SameVertexAtBothEnds recognises
// them later. The indexes point into the vertex list, so they survive the removal of duplicate
// thick points.
void KROhkHomEdgGenData::FindInitVertices() {
  for (TptItem& item : _tptList) {
    if (!item.initVRep || !item.initVRep->GetVertex()) continue;
    KROVertex* vertex = item.initVRep->GetVertex();
    int32_t index = -1;
    for (size_t v = 0; v < _vertexList.size() && index < 0; ++v)
      if (_vertexList[v].vertex == vertex) index = static_cast<int32_t>(v);
    if (index < 0) {
      index = static_cast<int32_t>(_vertexList.size());
      _vertexList.push_back(VertexItem{vertex, {}});
    }
    item.vlistIndex = index;
  }
}

// Looks for the edges between each two distinct vertices found so far. As b stays below a, a pair
// is tried once and its edges are not added twice; an edge that closes on one vertex is not looked
// for here.
void KROhkHomEdgGenData::FindInitEdges() {
  KROBody* body = _context->GetInitialBody();
  const int32_t n = static_cast<int32_t>(_vertexList.size());
  for (int32_t a = 0; a < n; ++a) {
    KROVertex* va = _vertexList[static_cast<size_t>(a)].vertex;
    // One iterator around vertex a serves its search against each vertex b.
    const std::unique_ptr<KROBoundedCellsIterator> around(va->CreateBoundedCellsIterator(body));
    for (int32_t b = 0; b < a; ++b) {
      KROEdge* edge = nullptr;
      for (;;) {
        int16_t v1ToV2 = 0;
        KROPointOnEdgeCurve* p1 = nullptr;
        KROPointOnEdgeCurve* p2 = nullptr;
        // The edge found last is passed back in to continue from it, and null starts the search
        // for a new pair, so several edges between the same two vertices are each added.
        edge = KROhkUtil::NextBetweenVertices(va, _vertexList[static_cast<size_t>(b)].vertex, body, edge, &v1ToV2,
                                              &p1, &p2, around.get());
        if (!edge) break;
        AddInitEdge(edge, a, b, v1ToV2);
      }
    }
  }
}

// Chooses, among the thick points of a vertex rep, the one that best represents the end of the
// edge, and gives the indexes of the two surfaces on it in the caller's order. Grade decides
// first, then the number of face sides that differ from those expected. Null with both indexes at
// -1 means that no point lies on the edge's curve with this couple.
KROhkPoint* KROhkHomEdgGenData::FindBestInitTript(KROhkVertexRep* vertexRep, KROEdge* edge, const int16_t faceSides[2],
                                                  KROSurface* const surfaces[2], int32_t indexes[2]) const {
  indexes[0] = indexes[1] = -1;
  if (!vertexRep || !edge) return nullptr;
  KROEdgeCurve* curve = edge->GetCurve();
  int16_t expected[2];
  // A positive face side calls for -1 and a negative one for 1; 2 marks a side without
  // expectation, which is left out of the count of mismatches.
  for (int w = 0; w < 2; ++w) expected[w] = faceSides[w] > 0 ? -1 : faceSides[w] < 0 ? 1 : 2;
  const bool same = surfaces[0] == surfaces[1];
  KROPointOnEdgeCurve* ends[2] = {nullptr, nullptr};
  bool endsKnown = false;
  KROhkPoint* best = nullptr;
  int bestGrade = 1000, bestMismatch = 1000;
  for (KROhkPoint* tpt = KROhkPoint::NextInVRep(nullptr, vertexRep); tpt; tpt = KROhkPoint::NextInVRep(tpt, vertexRep)) {
    // Lower grades win: 0 for a point with a final result that a listed item descends from, 1 for
    // another final result, 2 for no settled result, 99 for a stopped one. Grade 0 with two
    // mismatches still beats grade 1 with none. A stopped point can win when nothing better
    // exists, as the search starts from 1000.
    int grade = 2;
    const KROhkPoint* result = tpt->GetResult() ? LastResult(tpt) : nullptr;
    if (result && result->GetStatus() == KROhkPoint::Final) {
      grade = 1;
      for (const TptItem& item : _tptList)
        if (item.ancTpt == tpt) grade = 0;
    } else if (result && result->GetStatus() == KROhkPoint::Stop) {
      grade = 99;
    }
    int it = 0;
    int ind[2];
    int16_t sides[2];
    while (KROPointOnEdgeCurve* poec = tpt->NextPoec(it, ind, sides)) {
      if (!curve || poec->GetEdgeCurve() != curve) continue;
      // A missing index completed through the known one's surface.
      if ((ind[0] < 0) != (ind[1] < 0)) {
        const int k = ind[0] < 0 ? 1 : 0;
        for (int w = 0; w < 2; ++w) {
          if (tpt->GetSurface(ind[k]) != surfaces[w]) continue;
          int found = -1;
          if (KROhkUtilRun::MatchTptSurParam(tpt, poec, surfaces[1 - w], surfaces[1 - w], &found) && found >= 0 &&
              found != ind[k]) {
            ind[1 - k] = found;
            break;
          }
        }
      }
      if (ind[0] < 0 || ind[1] < 0) continue;
      int mismatch = 0;
      if (!same) {
        if (tpt->GetSurface(ind[0]) == surfaces[1] && tpt->GetSurface(ind[1]) == surfaces[0]) {
          // Indexes and sides are exchanged together so that position 0 belongs to surfaces[0];
          // the sides would otherwise be compared with the expectations of the wrong surface. For
          // a couple of one surface with itself no order can be told, so sides are not compared at
          // all.
          std::swap(ind[0], ind[1]);
          std::swap(sides[0], sides[1]);
        } else if (tpt->GetSurface(ind[0]) != surfaces[0] || tpt->GetSurface(ind[1]) != surfaces[1]) {
          continue;
        }
        for (int w = 0; w < 2; ++w)
          if (expected[w] != 2 && expected[w] != sides[w]) ++mismatch;
      } else if (tpt->GetSurface(ind[0]) != surfaces[0] || tpt->GetSurface(ind[1]) != surfaces[0]) {
        continue;
      }
      bool wins = grade < bestGrade || (grade == bestGrade && mismatch < bestMismatch);
      bool endOfEdge = false;
      if (!wins && grade == bestGrade && mismatch == bestMismatch) {
        // The tie goes to a point at an end of the edge.
        if (!endsKnown) {
          // The end points of the edge are fetched once, and not before a tie needs them.
          edge->GetVerticesPointsOnEdgeCurve(&ends[0], &ends[1]);
          endsKnown = true;
        }
        endOfEdge = poec == ends[0] || poec == ends[1];
        wins = endOfEdge;
      }
      if (!wins) continue;
      best = tpt;
      bestGrade = grade;
      bestMismatch = mismatch;
      indexes[0] = ind[0];
      indexes[1] = ind[1];
      // Leaves the points of this thick point only. The outer loop goes on, and a later thick
      // point can still replace the choice with a better grade, fewer mismatches, or an equal
      // score at an end of the edge.
      if (endOfEdge) break;
    }
  }
  return best;
}

// The answer 2 means that the vertex or the edge is not listed there, while 0 means that the edge
// is listed but its side is unknown or contradictory. Callers have to keep these apart.
int16_t KROhkHomEdgGenData::GetEdgeSideAtVertex(const KROVertex* vertex, int32_t initEdge) const {
  for (const VertexItem& v : _vertexList) {
    if (v.vertex != vertex) continue;
    for (const VertexEntry& e : v.entries)
      if (e.elistIndex == initEdge) return e.edgSide;
    return 2;
  }
  return 2;
}

void KROhkHomEdgGenData::GetVertexEdge(int32_t vertexIndex, int32_t entry, int32_t& initEdge, int16_t& side,
                                       int16_t& sign) const {
  const VertexItem& v = _vertexList.at(static_cast<size_t>(vertexIndex));
  const VertexEntry& e = v.entries.at(static_cast<size_t>(entry));
  initEdge = e.elistIndex;
  side = e.edgSide;
  sign = e.detSign;
  // A listed thick point at this vertex whose pair of surfaces has sharpness -1 cancels the sign,
  // whatever the entry holds; the side is returned unchanged.
  for (const TptItem& item : _tptList)
    if (item.vlistIndex == vertexIndex && item.tpt->GetPairSharpness(item.ind[0], item.ind[1]) == -1) sign = 0;
}

// Finds the sign an edge has at the vertices where it shows the given side. For the entries (side
// 1, sign -1) and (side -1, sign 1) of one edge, side 1 gives -1 and side -1 gives 1. No such
// entry, or entries that disagree, give 0.
int16_t KROhkHomEdgGenData::GetDetSign(int32_t initEdge, int16_t side) const {
  int16_t sign = 0;
  bool any = false;
  for (const VertexItem& v : _vertexList)
    for (const VertexEntry& e : v.entries) {
      if (e.elistIndex != initEdge || e.edgSide != side) continue;
      if (!any) {
        sign = e.detSign;
        any = true;
      } else if (e.detSign != sign) {
        return 0;
      }
    }
  return sign;
}

// Tells whether a thick point descends from an end of an initial edge: the start for side 1, the
// end for side -1, either for 0 or 2. The point's own ancestor is tried first, then the other
// points shared by its two accumulation points. bestInd returns the pair of indexes that matched,
// and stays at the item's own pair when none did.
bool KROhkHomEdgGenData::IsRelatedTo(int32_t tptItem, int16_t side, int32_t initEdge, int32_t bestInd[2],
                                     int searchTwins, int32_t* bestItem) const {
  const TptItem& item = _tptList.at(static_cast<size_t>(tptItem));
  const InitEdgItem& e = _initEdgList.at(static_cast<size_t>(initEdge));
  bestInd[0] = item.ind[0];
  bestInd[1] = item.ind[1];
  if (bestItem) *bestItem = tptItem;
  // The candidate ends: the start for side 1, 0 or 2, the end for -1, 0 or 2.
  const bool use[2] = {side == 1 || side == 0 || side == 2, side == -1 || side == 0 || side == 2};
  auto sameIndexes = [](const int32_t a[2], const int32_t b[2]) {
    return (a[0] == b[0] && a[1] == b[1]) || (a[0] == b[1] && a[1] == b[0]);
  };
  auto relates = [&](const KROhkPoint* ancestor, const int32_t ind[2], bool degenerate) {
    for (int k = 0; k < 2; ++k) {
      if (!use[k]) continue;
      // The pair of indexes must agree in either order, because an ancestor can lie at several
      // places of one couple. A point with a degenerate point is excused from this, as its indexes
      // need not be those of the ancestor. The test for null keeps an edge end without a thick
      // point from matching an item without an ancestor.
      if (e.tpts[k] && e.tpts[k] == ancestor && (degenerate || sameIndexes(e.tptInd[k], ind))) return true;
      // At level 2 it is enough that the ancestor belongs to the vertex rep at the edge's end,
      // even if it is another thick point. This is the widest test, so CompileFromAllAncestors
      // tries it last.
      if (searchTwins == 2 && ancestor && e.vreps[k] && ancestor->GetVertexRep() == e.vreps[k]) return true;
    }
    return false;
  };
  bool related = relates(item.ancTpt, item.ind, item.tpt->GetDegenPt() != nullptr);
  if (!related) {
    KROhkAccuPt* points[2] = {item.tpt->GetAccuPt(item.ind[0]), item.tpt->GetAccuPt(item.ind[1])};
    if (points[0] && points[1]) {
      KROhkAccuPt::SharedIter iter;
      KROhkAccuPt::BeginShared(iter, points);
      int32_t ind[2];
      while (KROhkPoint* shared = KROhkAccuPt::NextShared(iter, ind, searchTwins)) {
        if (!relates(KROhkPoint::GetInitialAncestor(shared), ind, false)) continue;
        related = true;
        bestInd[0] = ind[0];
        bestInd[1] = ind[1];
        break;
      }
    }
  }
  // When the match came through another pair of indexes, the item of the same thick point listed
  // with that pair is reported instead. If none is listed, bestItem stays on the item that was
  // asked about.
  if (related && bestItem && !sameIndexes(item.ind, bestInd)) {
    for (size_t i = 0; i < _tptList.size(); ++i)
      if (_tptList[i].tpt == item.tpt && sameIndexes(_tptList[i].ind, bestInd)) {
        *bestItem = static_cast<int32_t>(i);
        break;
      }
  }
  return related;
}

// Sorts the initial edges lying on the given curve into one that starts at the thick point and one
// that ends there, with -1 for none. An end whose thick point is the item's ancestor overwrites an
// earlier answer; an end matched merely through the final vertex reps fills a result that is still
// -1.
void KROhkHomEdgGenData::FindInitEdgeItemsAtTpt(int32_t tptItem, const KROEdgeCurve* curve, int32_t& arriving,
                                                int32_t& leaving) const {
  arriving = leaving = -1;
  const TptItem& item = _tptList.at(static_cast<size_t>(tptItem));
  const std::vector<KROhkVertexRep*> finals =
      item.initVRep ? item.initVRep->GetFinalVReps() : std::vector<KROhkVertexRep*>();
  for (size_t i = 0; i < _initEdgList.size(); ++i) {
    const InitEdgItem& e = _initEdgList[i];
    int16_t orientation = 1;
    if (!e.edge || e.edge->GetCurve(&orientation) != curve) continue;
    // The ends in the order of the curve.
    const int order[2] = {orientation < 0 ? 1 : 0, orientation < 0 ? 0 : 1};
    for (const int k : order) {
      int32_t& result = k == 0 ? leaving : arriving;
      if (e.tpts[k] && e.tpts[k] == item.ancTpt) {
        result = static_cast<int32_t>(i);
      } else if (result < 0 && e.vreps[k] &&
                 std::find(finals.begin(), finals.end(), e.vreps[k]) != finals.end()) {
        result = static_cast<int32_t>(i);
      }
    }
  }
}

void KROhkHomEdgGenData::Dump(KROPLXOutput& output, bool lists) const {
  output << "_Srep = " << FormatTraceAddress(_Srep[0]) << " " << FormatTraceAddress(_Srep[1]) << "\n";
  output << "_InitSur = " << FormatTraceAddress(_InitSur[0]) << " " << FormatTraceAddress(_InitSur[1]) << "\n";
  output << "_ImageSur = " << FormatTraceAddress(_ImageSur[0]) << " " << FormatTraceAddress(_ImageSur[1]) << "\n";
  if (!lists) return;
  if (_tptList.empty()) {
    output << "Liste vide (_TptListSize = 0)\n";
  } else {
    output << "|  _tpt  |_ind.[surf|(init)_vrep|_vlistIndex| _ancTpt | exit |\n";
    for (size_t i = 0; i < _tptList.size(); ++i) {
      const TptItem& t = _tptList[i];
      // The star marks an item still waiting for TassTptList to remove it; after that call the
      // duplicate list is empty and no star appears.
      bool duplicate = std::find(_doublons.begin(), _doublons.end(), static_cast<int32_t>(i)) != _doublons.end();
      output << (duplicate ? "*" : " ") << FormatTraceAddress(t.tpt) << " " << t.ind[0] << " " << t.ind[1] << " "
             << FormatTraceAddress(t.initVRep) << " " << t.vlistIndex << " " << FormatTraceAddress(t.ancTpt) << " " << t.exit
             << "\n";
    }
  }
  if (_vertexList.empty()) {
    output << "Liste vide (_VertexListSize = 0)\n";
  } else {
    output << "| _vertex | _nedges | _elistIndex _edgSide(L/R/F/U)  [_detSign]\n";
    for (const VertexItem& v : _vertexList) {
      output << FormatTraceAddress(v.vertex) << " " << static_cast<int>(v.entries.size());
      for (const VertexEntry& e : v.entries)
        output << "  " << e.elistIndex << " " << (e.edgSide == 1 ? "L" : e.edgSide == -1 ? "R" : e.edgSide == 0 ? "F" : "U")
               << " [" << e.detSign << "]";
      output << "\n";
    }
  }
  if (_initEdgList.empty()) {
    output << "Liste vide (_InitEdgListSize = 0)\n";
  } else {
    output << "|  edge  | _vreps[2] | FacSid,VolSid,pcrv/sur[ | Start Vtx[indsurs] ->End Vtx | _InitAdjFace\n";
    for (const InitEdgItem& e : _initEdgList)
      output << FormatTraceAddress(e.edge) << " " << FormatTraceAddress(e.vreps[0]) << " " << FormatTraceAddress(e.vreps[1]) << " "
             << e.FacSide[0] << "," << e.VolSide[0] << " " << e.FacSide[1] << "," << e.VolSide[1] << " "
             << FormatTraceAddress(e.tpts[0]) << "[" << e.tptInd[0][0] << "," << e.tptInd[0][1] << "] ->"
             << FormatTraceAddress(e.tpts[1]) << "[" << e.tptInd[1][0] << "," << e.tptInd[1][1] << "] "
             << FormatTraceAddress(e._InitAdjFace[0]) << " " << FormatTraceAddress(e._InitAdjFace[1]) << "\n";
  }
}

// ---------------------------------------------------------------- side guesses

namespace {

// A small set of distinct objects.
struct ObjectSet {
  std::vector<const void*> items;
  // Null and objects already held are ignored, so an edge without a face or loop neither enlarges
  // a set nor makes it ambiguous.
  void Add(const void* p) {
    if (p && std::find(items.begin(), items.end(), p) == items.end()) items.push_back(p);
  }
  void Intersect(const ObjectSet& other) {
    std::vector<const void*> kept;
    for (const void* p : items)
      if (std::find(other.items.begin(), other.items.end(), p) != other.items.end()) kept.push_back(p);
    items.swap(kept);
  }
};

// Indexed by end, this gives the sense in which an edge rep leaves it: 1 at its start, -1 at its
// end. The same pair also serves as the list of both sides to try.
const int16_t kTpiSides[2] = {1, -1};

}  // namespace

// Calls the visitor for the initial edges a thick point descends from and returns the sign they
// share, or 0 if they differ or none is found. The search goes from strict to loose and stops at
// the first level that gives something, so a weak relation is not mixed with a stronger one.
int16_t KROhkHomEdgGenData::CompileFromAllAncestors(int32_t item, int16_t sign, int16_t tpiSide,
                                                    const AncestorVisitor& visitor, int filterLevel) const {
  int16_t common = 0;
  bool any = false;
  // Stage 1 refuses edges whose sign opposes the one asked for; a filterLevel of 0 allows stage 0,
  // which takes them if stage 1 found nothing. With sign -1 and an edge sign of 1, p is -1 and the
  // edge waits for stage 0. A sign of 0 makes each p zero, so nothing is filtered. Depth runs
  // through the three levels of IsRelatedTo.
  for (int stage = 1; stage >= filterLevel && !any; --stage)
    for (int depth = 0; depth <= 2 && !any; ++depth)
      for (int32_t e = 0; e < static_cast<int32_t>(_initEdgList.size()); ++e)
        for (const int16_t side : kTpiSides) {
          const int16_t p = static_cast<int16_t>(sign * GetDetSign(e, side));
          if (stage == 1 && p < 0) continue;
          int32_t best[2] = {-1, -1};
          if (!IsRelatedTo(item, side, e, best, depth, nullptr)) continue;
          common = !any ? p : common == p ? common : 0;
          any = true;
          visitor(item, e, tpiSide, side);
        }
  return common;
}

// A missing end or an end without a vertex counts as different. When both ends share one vertex,
// the edges found there cannot tell start from end, and the side guesses by ends stay at 2.
bool KROhkHomEdgGenData::SameVertexAtBothEnds(const int32_t ends[2]) const {
  if (ends[0] < 0 || ends[1] < 0) return false;
  const int32_t a = _tptList.at(static_cast<size_t>(ends[0])).vlistIndex;
  return a >= 0 && a == _tptList.at(static_cast<size_t>(ends[1])).vlistIndex;
}

// Works as the guess from a single edge, but collects the edges through the ancestors of the two
// ends. Each end builds its own pair of sides, the two are merged, and the result is merged with
// the surface's side. Ends that contradict each other give 0. An end of -1 adds nothing.
void KROhkHomEdgGenData::FindVolSideGuesses(const int32_t ends[2], int16_t guesses[2]) const {
  guesses[0] = guesses[1] = 2;
  if (SameVertexAtBothEnds(ends)) return;
  // Strategy 1: the side merged over the faces of each initial surface.
  for (int w = 0; w < 2; ++w) {
    const KROOffSurAtt* att = _Srep[w] ? _Srep[w]->GetOffSurAtt() : nullptr;
    if (!att && _InitSur[w]) att = KROOffSurAtt::Find(_context, _InitSur[w]);
    if (!att) KROhkFail(12504, kUnit);
    if (att->GetCompilInitSides() != 0) guesses[w] = att->GetCompilInitSides();
  }
  // Strategy 2: the faces beside the init edges each end descends from.
  KROBody* body = _context->GetInitialBody();
  int16_t local[2][2] = {{2, 2}, {2, 2}};
  for (int k = 0; k < 2; ++k) {
    if (ends[k] < 0) continue;
    CompileFromAllAncestors(
        ends[k], 0, kTpiSides[k],
        [&](int32_t, int32_t e, int16_t, int16_t) {
          const InitEdgItem& item = _initEdgList.at(static_cast<size_t>(e));
          for (int w = 0; w < 2; ++w) {
            KROFace* face = item._InitAdjFace[w];
            if (!face) {
              if (_Srep[w] && _Srep[w]->GetStatus() == KROhkSurfRep::Work) continue;
              KROhkFail(12505, kUnit);
            }
            int16_t fgeo = 1;
            face->GetSurface(&fgeo);
            const int c = KROhkUtil::GetFaceOrientationInBody(face, body, 1) * fgeo;
            CombineSides(local[k][w], static_cast<int16_t>(c < 0 ? -1 : c == 0 ? 2 : 1), local[k][w]);
            if (local[k][w] != item.VolSide[w])
              KROPLXOutput::std_err << "Incompatible KROSides for VolSideGuess: old="
                                    << KROhkPCurveRep::SideLetter(item.VolSide[w])
                                    << " new=" << KROhkPCurveRep::SideLetter(local[k][w]) << "\n";
          }
        },
        1);
  }
  for (int w = 0; w < 2; ++w) {
    int16_t both = 2;
    CombineSides(local[0][w], local[1][w], both);
    CombineSides(guesses[w], both, guesses[w]);
  }
}

// Uses two sources and merges them: a computation from signs, tried only if the signature and both
// volume sides are known, and the face sides stored with the initial edges. Where the two disagree
// the guess becomes 0, so a value of 1 or -1 was not contradicted by the other source.
void KROhkHomEdgGenData::FindFaceSideGuesses(const int32_t ends[2], int16_t signature, const int16_t volSides[2],
                                             int16_t guesses[2]) const {
  guesses[0] = guesses[1] = 2;
  if (SameVertexAtBothEnds(ends)) return;
  // Strategy 1: the signs of the init edges at the ends' vertices.
  if (signature != 0 && (volSides[0] == 1 || volSides[0] == -1) && (volSides[1] == 1 || volSides[1] == -1)) {
    int16_t s = -2;
    for (int k = 0; k < 2; ++k) {
      if (ends[k] < 0) continue;
      for (const int16_t t : kTpiSides)
        CompileFromAllAncestors(
            ends[k], static_cast<int16_t>(k == 0 ? signature : -signature), t,
            [&](int32_t item, int32_t e, int16_t, int16_t) {
              int16_t c = -2;
              const int32_t v = _tptList.at(static_cast<size_t>(item)).vlistIndex;
              if (v >= 0)
                for (const VertexEntry& entry : _vertexList.at(static_cast<size_t>(v)).entries)
                  if (entry.elistIndex == e) {
                    const InitEdgItem& edge = _initEdgList.at(static_cast<size_t>(e));
                    // Side and sign both change from one end of the edge to the other, so their
                    // product is the edge's signature at either end: side -1 with sign -1 gives 1,
                    // as does side 1 with sign 1. The value can therefore be compared across both
                    // ends.
                    c = static_cast<int16_t>((entry.edgSide == 1 ? 1 : -1) * entry.detSign * edge.VolSide[0] *
                                             edge.FacSide[1]);
                    break;
                  }
              // The value -2 means not set yet; after that, a different value gives 0 and the
              // computation from signs is given up.
              s = s == -2 ? c : s == c ? s : 0;
            },
            1);
    }
    if (s == 1 || s == -1) {
      // With s = 1, signature = 1 and volume sides 1 and -1, guesses[0] comes from -1 * 1 * -1 = 1
      // and guesses[1] from 1 * 1 * 1 = 1. Each face side depends on the volume side of the other
      // surface, so the two must not be exchanged.
      guesses[0] = -s * signature * volSides[1] >= 1 ? 1 : -1;
      guesses[1] = s * signature * volSides[0] >= 1 ? 1 : -1;
    }
  }
  // Strategy 2: the face sides of the init edges, seen from each end.
  int16_t local[2][2] = {{2, 2}, {2, 2}};
  for (int k = 0; k < 2; ++k) {
    if (ends[k] < 0) continue;
    CompileFromAllAncestors(
        ends[k], static_cast<int16_t>(k == 0 ? signature : -signature), kTpiSides[k],
        [&](int32_t, int32_t e, int16_t tpiSide, int16_t edgeSide) {
          const InitEdgItem& item = _initEdgList.at(static_cast<size_t>(e));
          for (int w = 0; w < 2; ++w)
            local[k][w] = KROhkUtil::MergeSides(
                local[k][w], tpiSide != edgeSide ? KROhkUtil::InvertSide(item.FacSide[w]) : item.FacSide[w]);
        },
        1);
  }
  for (int w = 0; w < 2; ++w) {
    int16_t both = 2;
    CombineSides(local[0][w], local[1][w], both);
    CombineSides(guesses[w], both, guesses[w]);
  }
}

// Gathers, for each end and each side of the couple, the faces, loops or pcurves of the initial
// edges it descends from, and returns an object only where a single one remains. With {F1, F2} at
// the start and {F2} at the end the answer is F2; two objects left, or none in common, give null.
void KROhkHomEdgGenData::FindInitObj(const int32_t ends[2], int16_t signature, int which,
                                     const void* objects[2]) const {
  ObjectSet sets[2][2];
  for (int k = 0; k < 2; ++k) {
    if (ends[k] < 0) continue;
    CompileFromAllAncestors(
        ends[k], static_cast<int16_t>(k == 0 ? signature : -signature), kTpiSides[k],
        [&](int32_t, int32_t e, int16_t, int16_t) {
          const InitEdgItem& item = _initEdgList.at(static_cast<size_t>(e));
          for (int w = 0; w < 2; ++w)
            sets[k][w].Add(which == 0   ? static_cast<const void*>(item._InitAdjFace[w])
                           : which == 1 ? static_cast<const void*>(item.loop[w])
                                        : static_cast<const void*>(item.pcurve[w]));
        },
        0);
  }
  for (int w = 0; w < 2; ++w) {
    ObjectSet& start = sets[0][w];
    // An end that found nothing does not restrict the other one. Intersecting with its empty set
    // would throw away what the other end knows.
    if (start.items.empty())
      start = sets[1][w];
    else if (!sets[1][w].items.empty())
      start.Intersect(sets[1][w]);
    objects[w] = start.items.size() == 1 ? start.items[0] : nullptr;
  }
}

void KROhkHomEdgGenData::FindInitFaces(const int32_t ends[2], int16_t signature, KROFace* faces[2]) const {
  const void* o[2];
  FindInitObj(ends, signature, 0, o);
  for (int w = 0; w < 2; ++w) faces[w] = static_cast<KROFace*>(const_cast<void*>(o[w]));
}

void KROhkHomEdgGenData::FindInitLoops(const int32_t ends[2], int16_t signature, KRODomain* loops[2]) const {
  const void* o[2];
  FindInitObj(ends, signature, 1, o);
  for (int w = 0; w < 2; ++w) loops[w] = static_cast<KRODomain*>(const_cast<void*>(o[w]));
}

void KROhkHomEdgGenData::FindInitPCurves(const int32_t ends[2], int16_t signature, KROPCurve* pcurves[2]) const {
  const void* o[2];
  FindInitObj(ends, signature, 2, o);
  for (int w = 0; w < 2; ++w) pcurves[w] = static_cast<KROPCurve*>(const_cast<void*>(o[w]));
}

// Finds the one initial edge that an edge rep between these two ends comes from, or null when the
// choice stays open. sign returns the sign shared by the ends used, with 0 for undecided, and
// spans is 1 when the ends sit at the two vertices of that edge.
KROEdge* KROhkHomEdgGenData::FindCommonInitEdge(const int32_t ends[2], int16_t signature,
                                                KROhkVertexRep* const endVReps[2], int16_t& sign,
                                                int16_t& spans) const {
  sign = 0;
  spans = 0;
  // Up to two distinct edges per end; a third fails the end.
  std::vector<KROEdge*> found[2];
  bool failed[2] = {false, false};
  int16_t signs[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    if (ends[k] < 0) continue;
    signs[k] = CompileFromAllAncestors(
        ends[k], static_cast<int16_t>(k == 0 ? signature : -signature), kTpiSides[k],
        [&](int32_t, int32_t e, int16_t, int16_t) {
          if (failed[k]) return;
          KROEdge* edge = _initEdgList.at(static_cast<size_t>(e)).edge;
          if (std::find(found[k].begin(), found[k].end(), edge) != found[k].end()) return;
          // A third distinct edge makes the end useless. It is emptied and the flag keeps later
          // visits from filling it again, so from here on it counts as an end that found nothing.
          if (found[k].size() == 2) {
            failed[k] = true;
            found[k].clear();
            return;
          }
          found[k].push_back(edge);
        },
        0);
  }
  KROEdge* result = nullptr;
  const bool has[2] = {!found[0].empty(), !found[1].empty()};
  if (has[0] != has[1]) {
    const int k = has[0] ? 0 : 1;
    if (found[k].size() == 1) {
      result = found[k][0];
    } else {
      // The other end's final vertex reps choose.
      KROhkVertexRep* other = endVReps ? endVReps[1 - k] : nullptr;
      if (other) {
        const std::vector<KROhkVertexRep*> finals = other->GetFinalVReps();
        for (KROEdge* edge : found[k]) {
          KROVertex *a = nullptr, *b = nullptr;
          edge->GetVertices(&a, &b);
          for (const KROhkVertexRep* f : finals) {
            if (!f->GetVertex() || (f->GetVertex() != a && f->GetVertex() != b)) continue;
            // Both edges touch a final vertex of the other end, so neither can be preferred. sign
            // is still 0 at this point and needs no reset.
            if (result && result != edge) return nullptr;
            result = edge;
          }
        }
      }
    }
    sign = result ? signs[k] : 0;
  } else if (has[0] && has[1]) {
    for (KROEdge* edge : found[0]) {
      if (std::find(found[1].begin(), found[1].end(), edge) == found[1].end()) continue;
      // Two edges common to both ends leave the choice open; the sign set for the first of them is
      // taken back before null is returned.
      if (result) {
        sign = 0;
        return nullptr;
      }
      result = edge;
      sign = signs[0] == signs[1] ? signs[0] : 0;
    }
    // The ends have edges but none in common. An end counts here if the search for its initial
    // ancestor reports a clone and it found exactly one edge; the edge is taken when just one of
    // the two ends qualifies.
    if (!result) {
      int qualifying = 0, chosen = -1;
      for (int k = 0; k < 2; ++k) {
        int16_t clone = 0;
        KROhkPoint::GetInitialAncestor(_tptList.at(static_cast<size_t>(ends[k])).tpt, &clone);
        if (clone && found[k].size() == 1) {
          ++qualifying;
          chosen = k;
        }
      }
      if (qualifying == 1) {
        result = found[chosen][0];
        sign = signs[chosen];
      }
    }
  }
  if (result && ends[0] >= 0 && ends[1] >= 0) {
    const KROhkVertexRep* r0 = _tptList.at(static_cast<size_t>(ends[0])).initVRep;
    const KROhkVertexRep* r1 = _tptList.at(static_cast<size_t>(ends[1])).initVRep;
    KROVertex *a = nullptr, *b = nullptr;
    result->GetVertices(&a, &b);
    if (r0 && r1 && r0->GetVertex() && r1->GetVertex())
      spans = (r0->GetVertex() == a && r1->GetVertex() == b) || (r0->GetVertex() == b && r1->GetVertex() == a) ? 1 : 0;
  }
  return result;
}

// ---------------------------------------------------------------- iterator

KROhkHomEdgIter::KROhkHomEdgIter(KROManThick* father, int32_t tptOldNumber)
    : _father(father), _context(father ? father->GetContext() : nullptr), _tptOldNum(tptOldNumber),
      _heg(_context) {
  if (!_context) KROhkFail(12620, kUnit);
  Restart();
  // Accumulation points can change or be merged while edges are generated, so the iterator watches
  // their chain. The destructor removes the observer; the chain would otherwise keep calling an
  // iterator that is gone.
  _context->GetChain(KROhkContext::AcPt)->AddObserver(this, &KROhkHomEdgIter::Observe);
}

KROhkHomEdgIter::KROhkHomEdgIter(KROhkContext* context, int32_t tptOldNumber)
    : _father(nullptr), _context(context), _tptOldNum(tptOldNumber), _heg(_context) {
  if (!_context) KROhkFail(12620, kUnit);
  Restart();
  _context->GetChain(KROhkContext::AcPt)->AddObserver(this, &KROhkHomEdgIter::Observe);
}

KROhkHomEdgIter::~KROhkHomEdgIter() { _context->GetChain(KROhkContext::AcPt)->RemoveObserver(this); }

// Restarts the walk when its current accumulation point is the one concerned, or when a point at
// or before the current position of surface rep 0 is the one passed as data with event 1, since
// the saved indexes may no longer fit. Events are ignored before the walk has a current point and
// after it has ended; codes other than 0 and 1 are an error.
int KROhkHomEdgIter::Observe(void* client, KROhkAlgoElt* element, int eventCode, void* data) {
  KROhkHomEdgIter* self = static_cast<KROhkHomEdgIter*>(client);
  if (eventCode != 0 && eventCode != 1) KROhkFail(12621, kUnit);
  if (self->_finished != 0 || !self->_AcPtRef) return 0;
  if (element == self->_AcPtRef) {
    self->Restart();
  } else if (eventCode == 1 && data && self->_heg._Srep[0]) {
    // A merged point on surface rep 0 at or before the current one.
    const KROhkSurfRep* s0 = self->_heg._Srep[0];
    for (int a = 0; a <= self->_acPtIndex && a < s0->GetNbAccuPts(); ++a)
      if (s0->GetAccuPt(a) == data) self->Restart();
  }
  return 0;
}

// Goes to the next surface rep, oldest first, or to the first one when none is current. The second
// surface and the accumulation point belong to the previous rep, so they are reset here. At the
// end of the chain the walk is marked as finished.
bool KROhkHomEdgIter::NextSrep0() {
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::SRep);
  KROhkAlgoElt* next = KROhkAlgoElt::NextFromOldest(chain, _heg._Srep[0]);
  KROhkSurfRep* rep = next ? KROhkSurfRep::Cast(next) : nullptr;
  _heg._Srep[0] = rep;
  _heg._Srep[1] = nullptr;
  _heg._ImageSur[1] = _heg._InitSur[1] = nullptr;
  _AcPtRef = nullptr;
  _acPtIndex = -1;
  if (!rep) {
    _finished = 1;
    _heg._ImageSur[0] = _heg._InitSur[0] = nullptr;
    return false;
  }
  _heg._ImageSur[0] = rep->GetImage();
  _heg._InitSur[0] = rep->GetOffSurAtt() ? rep->GetOffSurAtt()->GetInitSurface() : nullptr;
  return true;
}

// Passes over missing points and those marked to be skipped. The new accumulation point starts
// again at its first thick point, which is why the thick point position is set back to -1.
bool KROhkHomEdgIter::NextAccuPt() {
  const KROhkSurfRep* s0 = _heg._Srep[0];
  for (++_acPtIndex; _acPtIndex < s0->GetNbAccuPts(); ++_acPtIndex) {
    KROhkAccuPt* a = s0->GetAccuPt(_acPtIndex);
    if (a && !a->GetSkip()) {
      _AcPtRef = a;
      _TptRef = nullptr;
      _tptIndex = -1;
      return true;
    }
  }
  _AcPtRef = nullptr;
  return false;
}

bool KROhkHomEdgIter::NextTpt() {
  for (++_tptIndex; _tptIndex < _AcPtRef->GetNbThkPoints(); ++_tptIndex) {
    int32_t index = -1;
    KROhkPoint* t = _AcPtRef->GetThkPoint(_tptIndex, &index);
    // In a walk limited to new points, older ones do not start a couple. They still enter the list
    // of a couple started by a newer point, where FindThkPtsOnTwoSurfaces flags them as exits.
    if (!t || index < 0 || (_tptOldNum != 0 && !KROhkUtil::IsNewerThan(t, _tptOldNum))) continue;
    _TptRef = t;
    _IndSur[0] = index;
    // Set to -1 because NextSur1 advances before it tests, so the first surface it looks at has
    // index 0.
    _IndSur[1] = -1;
    return true;
  }
  _TptRef = nullptr;
  return false;
}

// A couple that was never logged gives pass 0 and count -1. The count is the number of generations
// that made no edge rep, not the number of edge reps.
void KROhkHomEdgIter::GetBiSurfInfo(int16_t& pass, int16_t& count) const {
  const int32_t i = FindBiSurf(_TptRef->GetSurface(_IndSur[0]), _TptRef->GetSurface(_IndSur[1]));
  pass = i ? _log[i - 1].pass : 0;
  count = i ? _log[i - 1].count : -1;
}

bool KROhkHomEdgIter::NextSur1() {
  const KROhkPilot& pilot = _context->GetPilot();
  for (++_IndSur[1]; _IndSur[1] < _TptRef->GetNbSurfaces(); ++_IndSur[1]) {
    const int32_t j = _IndSur[1];
    if (j == _IndSur[0] || !_TptRef->AreAdjacent(_IndSur[0], j)) continue;
    int16_t pass = 0, count = 0;
    GetBiSurfInfo(pass, count);
    // Decides whether a couple is worth treating. One never logged is taken and one done in this
    // pass is not. One from an earlier pass comes back if it gave nothing then, or if the pilot
    // asks for it anyway: in pass 2, a couple logged with pass 1 and count 1 returns, while count
    // 0 needs the pilot's option.
    if (pass <= 0) return true;
    if (pass >= _passNumber) continue;
    if (count <= 0 && !pilot.GetReIntersectSurSurWithExits()) continue;
    if (!pilot.GetUntouchedEdgeRepsCreation()) return true;
    // Not again between a surface that is its own initial surface and
    // surface rep 0's own initial surface.
    KROSurface* sj = _TptRef->GetSurface(j);
    const KROhkSurfRep* rj = KROhkSurfRep::Find(_context, sj);
    const bool ownInitial = !rj || (rj->GetOffSurAtt() && rj->GetOffSurAtt()->GetInitSurface() == sj);
    if (ownInitial && _TptRef->GetSurface(_IndSur[0]) == _heg._InitSur[0]) continue;
    return true;
  }
  return false;
}

// The order matters. The untouched test and the vertices read the list with its duplicates, which
// are then removed; the initial edges come last because they need the vertices and compare
// ancestors with the reduced list. A couple with two surface reps that is not untouched is
// intersected (kind 2); the others are cloned (kind 1).
void KROhkHomEdgIter::FillCouple() {
  _heg.SetCouple(_heg._Srep[0], _TptRef->GetSurface(_IndSur[1]));
  _heg.Clean();
  _heg.FindThkPtsOnTwoSurfaces(_tptOldNum);
  bool untouched = _heg.IsTptListUntouched();
  _heg.FindInitVertices();
  _heg.TassTptList();
  _heg.FindInitEdges();
  if (_heg.GetInitEdgList().empty()) untouched = false;
  _kind = _heg._Srep[1] && !untouched ? 2 : 1;
}

// Resumes four nested loops, over surface reps, accumulation points, thick points and second
// surfaces, from where the last call stopped. The innermost is advanced first, and an exhausted
// level advances the one outside it. False means that the walk is over, and further calls repeat
// it until a restart.
bool KROhkHomEdgIter::NextCoupleOfSurfaces() {
  if (_finished == 1) return false;
  if (_finished == -1) {
    _heg._Srep[0] = nullptr;
    _AcPtRef = nullptr;
    _TptRef = nullptr;
    _finished = 0;
    if (!NextSrep0()) return false;
  }
  for (;;) {
    if (_TptRef && NextSur1()) break;
    if (_AcPtRef && NextTpt()) continue;
    if (NextAccuPt()) continue;
    if (!NextSrep0()) return false;
  }
  FillCouple();
  // Logged before any generation, so the couple is not offered again in this pass from its other
  // thick points, and CountEmptyGeneration can find it.
  LogBiSurf(_heg._ImageSur[0], _heg._ImageSur[1]);
  return true;
}

// Returns 1 for a new couple and 0 for a known one. For a known couple the pass is brought up to
// date and the count of empty generations is kept, as NextSur1 needs it in later passes.
int KROhkHomEdgIter::LogBiSurf(KROSurface* s0, KROSurface* s1) {
  if (const int32_t i = FindBiSurf(s0, s1)) {
    _log[i - 1].pass = _passNumber;
    return 0;
  }
  if (_log.size() == _log.capacity()) _log.reserve(_log.size() + 100);
  _log.push_back(BiSurf{{s0, s1}, _passNumber, 0});
  return 1;
}

// Returns the position plus one, so that 0 can mean not found; callers subtract 1 before they
// index the log.
int32_t KROhkHomEdgIter::FindBiSurf(const KROSurface* s0, const KROSurface* s1) const {
  for (size_t i = 0; i < _log.size(); ++i)
    if (SameCouple(_log[i].sur[0], _log[i].sur[1], s0, s1)) return static_cast<int32_t>(i + 1);
  return 0;
}

void KROhkHomEdgIter::CountEmptyGeneration(const KROSurface* s0, const KROSurface* s1) {
  const int32_t i = FindBiSurf(s0, s1);
  if (!i) KROhkFail(12622, kUnit);
  ++_log[i - 1].count;
}

void KROhkHomEdgIter::DumpHomEdgIter(KROPLXOutput& output) const {
  output << "+------------------ KROhkHomEdgIter ------------------+\n";
  output << "| _PassNumber = " << _passNumber << " | _TptOldNum = " << _tptOldNum << " | _Finished = " << _finished
         << " | kind = " << _kind << " |\n";
  output << "| _AcPtRef = " << FormatTraceAddress(_AcPtRef) << " | _TptRef = " << FormatTraceAddress(_TptRef)
         << " | _IndSur = " << _IndSur[0] << " " << _IndSur[1] << " |\n";
  output << "| _NBiSurf = " << static_cast<int32_t>(_log.size()) << " |\n";
  if (!_log.empty()) {
    output << "|   | surface 0 | surface 1 | pass | count |\n";
    for (size_t i = 0; i < _log.size(); ++i)
      output << "| " << static_cast<int32_t>(i + 1) << " | " << FormatTraceAddress(_log[i].sur[0]) << " | "
             << FormatTraceAddress(_log[i].sur[1]) << " | " << _log[i].pass << " | " << _log[i].count << " |\n";
  }
  output << "+-----------------------------------------------------+\n";
  _heg.Dump(output, true);
}

// The caller owns the generator and deletes it. It is given a pointer to the iterator's own data,
// which the next call of NextCoupleOfSurfaces refills, so the generator has to finish its work
// before the iterator moves on.
KROhkEdgGen* KROhkHomEdgIter::CreateEdgeGenerator(int32_t number) {
  if (_kind == 2) return new KROhkHomEdgGen2Sur(number, _context, &_heg, _father);
  if (_kind == 1) return new KROhkHomEdgClone(number, _context, &_heg);
  KROhkFail(12624, kUnit);
}

// ---------------------------------------------------------------- edge stage

KROhkEdgeOff::KROhkEdgeOff(KROManThick* father, KRODomain* domain)
    : _father(father), _context(father ? father->GetContext() : nullptr), _domain(domain) {
  if (!_context || !domain) KROhkFail(12120, kUnit);
}

namespace {
// The edge stage's row in the debug pilot's table: its trace level.
const int kEdgeOffRow = 24;
}  // namespace

int16_t KROhkEdgeOff::EdgeOffTrace() { return KROhkDbgPilot::Get()->GetDbg(kEdgeOffRow); }

// Generates edge reps from the couples, then refines them in a fixed order: untouched faces,
// confusion vertices, cuts, merging, cuts at poles, and last the collision passes. Each step works
// on the edge reps left by the one before, so they cannot be exchanged freely.
void KROhkEdgeOff::Run() {
  // The iterator goes when the walk ends, however it ends.
  KROScopeExit clean([this] { Clean(); });
  if (EdgeOffTrace()) KROPLXOutput::std_out << "KROhkEdgeOff::Run - entree\n";
  const KROhkPilot& pilot = _context->GetPilot();
  const KROhkPilotCollisions collisions(pilot.GetSearchCollisions());
  // Read before any edge is made, so the decision to run collision passes rests on the input and
  // not on what the first generation produced.
  const int16_t required = collisions.CollisionsRequired(_context);
  _iter = std::make_unique<KROhkHomEdgIter>(_father, 0);
  _made = 0;
  ComputeOffsetSkinBorders();
  _made += ComputeAll2SurEdgesFromTpts(1);
  // A skin's seams: their offsets cut the offset surface open where no
  // couple stands for them.
  _made += OffsetSkinSeams();
  // Taken after the first generation and not raised between the collision passes, so each of those
  // considers the thick points created since the first generation, not just those of the pass
  // before it.
  _tptOldNum = _context->GetChain(KROhkContext::Tp)->GetNewestNumber();
  if (EdgeOffTrace())
    KROPLXOutput::std_out << "KROhkEdgeOff::Run - apres generation : " << _made << " ereps ; SReps "
                          << KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::SRep)) << " , ECrvReps "
                          << KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::ECvRp)) << " , VReps "
                          << KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::VRep)) << " , EReps "
                          << KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::ERep)) << "\n";
  if (pilot.GetCheckTrigger(KROhkPilot::ErepConnectCheck) > 0) {
    KROhkChainMaster* chain = _context->GetChain(KROhkContext::ERep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
      KROhkEdgeRep::Cast(e)->CheckValid(1);
    if (EdgeOffTrace()) KROPLXOutput::std_out << "KROhkEdgeOff::Run: Controle hermeticite des ereps OK\n";
  }
  if (pilot.GetUntouchedEdgeRepsCreation()) ImportUntouchedFaces();
  // Confusion vertices: a vertex rep reaching an offset surface it was
  // not computed on cuts that surface's edge reps through it.
  {
    KROhkCollVertIter candidates(_context, KROhkCollVertIter::VertexMode);
    while (candidates.Next()) {
      std::unique_ptr<KROhkCollVertGen> generator(candidates.CreateGenerator());
      if (!candidates.GetData().GetVRep()) continue;
      KROSurLimits limits;
      candidates.GetData().GetSurLimits(limits);
      generator->GenerateConfusionVReps(limits);
    }
  }
  KROhkCollVertGen::SortAllBreakPoecs(_context);
  KROhkCollVertGen::CutEReps(_context);
  // Edge reps that two generators made for one edge of the result are
  // merged.
  if (pilot.GetAnticipateConfusedHomEdges()) MergeEReps(_context);
  // Seams carried over a pole of their surface are cut there.
  CutSeamsAtPoles(_context);
  // Collision passes: the first always, the next ones while asked and the
  // last one made edge reps.
  if (!required) return;
  int16_t pass = _iter->GetPassNumber();
  for (bool again = true; again;) {
    const int32_t found = FindEdgeSurfaceCollisions();
    if (EdgeOffTrace())
      KROPLXOutput::std_out << "KROhkEdgeOff::Run - apres FindEdgeSurfaceCollisions() -> " << found << " collisions\n";
    _iter->Restart();
    _iter->SetTptOldNum(_tptOldNum);
    // The higher pass number lets NextSur1 offer couples logged in earlier passes again; with the
    // old number they would count as already done. If the iterator stood at pass 1, the first
    // collision pass is number 2.
    _iter->SetPassNumber(++pass);
    const int32_t made = ComputeAll2SurEdgesFromTpts(0);
    _made += made;
    again = pilot.GetIterateXEdgeSurUntilNoNewEdge() == 1 && made > 0;
  }
}

void KROhkEdgeOff::ImportUntouchedFaces() {
  // Newest attribute first; each face copied leaves its attribute's list,
  // so a list that does not empty within its own count is a fault.
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::OfSur);
  std::vector<KROOffSurAtt*> attributes;
  // The chain is read from the oldest, so the attributes are collected first and then treated in
  // reverse.
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
    if (KROOffSurAtt* att = KROOffSurAtt::Cast(e)) attributes.push_back(att);
  for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
    KROOffSurAtt* att = *it;
    const int count = att->GetNbUntouchedFaces();
    for (int i = 0; i < count && att->GetNbUntouchedFaces() > 0; ++i)
      KROhkImport::CopyInitialFace(_context, att->GetUntouchedFace(0), 1);
    if (att->GetNbUntouchedFaces() > 0) KROhkFail(12124, kUnit);
  }
}

int32_t KROhkEdgeOff::ImportFacesNextToUntouchedEdges(int32_t newestERep) {
  // An edge rep standing on its input edge's own curve without being that
  // edge: the untouched faces along the edge come in as they are.
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::ERep);
  std::vector<KROhkEdgeRep*> reps;
  // The reps are gathered before any face is imported, so the chain is not being walked while the
  // import may add to it. A rep qualifies if it is newer than the given number, final, without a
  // current edge, and on its initial edge's curve.
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(e);
    if (!rep || !KROhkUtil::IsNewerThan(rep, newestERep) || rep->GetStatus() != KROhkBasicEdgeRep::Final ||
        rep->GetCurEdge())
      continue;
    KROEdge* edge = rep->GetInitEdge();
    if (edge && edge->GetCurve() == rep->GetEdgeCurve()) reps.push_back(rep);
  }
  int32_t imported = 0;
  for (KROhkEdgeRep* rep : reps) {
    KROListPtrKROCell faces;
    rep->GetInitEdge()->GetBnddFaces(_context->GetInitialBody(), faces);
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* face = static_cast<KROFace*>(faces[i]);
      // The flag is read just before each import and not while gathering, so it reflects what
      // earlier imports of this loop may have changed.
      if (KROhkUtilAttrib::GetTouchFlag(_context, face) != 0) continue;
      KROhkSurfRep* surfRep = nullptr;
      KROhkImport::ImportFace(_context, face, surfRep, 1);
      KROhkSpecialCase::SpecialCase0019(_context, nullptr);
      ++imported;
    }
  }
  return imported;
}

int32_t KROhkEdgeOff::FindEdgeSurfaceCollisions() {
  // A debugging aid: the untouched faces come in first.
  if (EdgeOffTrace() >= 99) KROhkUtilRun::CopyInitialFaces(_context->GetInitialBody(), _context);
  int32_t found = 0;
  {
    KROhkCollVertIter candidates(_context, KROhkCollVertIter::EdgeMode);
    while (candidates.Next()) {
      // In edge mode a candidate must not carry a vertex rep; one that does is an error, whereas
      // the vertex mode used in Run skips candidates that have none.
      if (candidates.GetData().GetVRep()) KROhkFail(12123, kUnit);
      std::unique_ptr<KROhkCollVertGen> generator(candidates.CreateGenerator());
      found += generator->GenerateCollisionVReps();
    }
  }
  // The break points have to be sorted before vertex reps are completed on them and before the
  // edge reps are cut there. Merging follows the cuts, so that it compares the pieces and not the
  // uncut edge reps.
  KROhkCollVertGen::SortAllBreakPoecs(_context);
  KROhkCollVertGen::CreateMissingTptAndVReps(_context);
  KROhkCollVertGen::CutEReps(_context);
  KROhkCollVertGen::MergeEReps(_context);
  return found;
}

int32_t KROhkEdgeOff::MergeEReps(KROhkContext* context) {
  KROhkMultiERep::Initialize(context);
  return KROhkMultiERep::MakeAllFinalEReps(context);
}

void KROhkEdgeOff::ComputeOffsetSkinBorders() {
  // Does nothing when the chain of skin borders is empty. Otherwise the edge reps made along the
  // borders count towards the total before the couples are treated.
  if (!KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::Skbv))) return;
  KROhkSkinBorderOffOp op(_context);
  _made += op.Run();
}

// Runs a generator on each couple the iterator offers and returns the number of edge reps made.
// Faces imported at the end are traced but not counted, so they do not cause another collision
// pass in Run. firstPass just selects the mode of the two-surface generator.
int32_t KROhkEdgeOff::ComputeAll2SurEdgesFromTpts(int16_t firstPass) {
  if (!_iter) KROhkFail(12121, kUnit);
  const int16_t trace = EdgeOffTrace();
  // Noted before the loop so that the import at the end looks at the edge reps of this call alone.
  const int32_t newestERep = _context->GetChain(KROhkContext::ERep)->GetNewestNumber();
  int32_t total = 0, number = 0;
  while (_iter->NextCoupleOfSurfaces()) {
    const KROhkHomEdgGenData& data = _iter->GetData();
    int32_t made = 0;
    // Two work surface reps are not intersected. The couple goes to the special case with its
    // numbers and, as nothing was made, is counted below as an empty generation.
    if (data._Srep[0] && data._Srep[1] && data._Srep[0]->GetStatus() == KROhkSurfRep::Work &&
        data._Srep[1]->GetStatus() == KROhkSurfRep::Work) {
      char text[128];
      std::snprintf(text, sizeof text, "Couple of work sreps submitted to intersection, numbers %d %d",
                    data._Srep[0]->GetNumber(), data._Srep[1]->GetNumber());
      const char* comment[] = {text, nullptr};
      KROhkSpecialCase::SpecialCase0012(_context, comment);
    } else {
      std::unique_ptr<KROhkEdgGen> generator(_iter->CreateEdgeGenerator(++number));
      if (trace) {
        KROPLXOutput::std_out << "KROhkEdgeOff::ComputeAll2SurEdgesFromTpts - Generateur #" << number
                              << " : Etat de l'iterateur:\n";
        _iter->DumpHomEdgIter(KROPLXOutput::std_out);
      }
      if (auto* twoSurfaces = dynamic_cast<KROhkHomEdgGen2Sur*>(generator.get()))
        twoSurfaces->SetMode(firstPass ? 1 : 0);
      generator->Generate();
      if (const auto* clone = dynamic_cast<const KROhkHomEdgClone*>(generator.get()))
        made = clone->GetNbMade();
      else
        made = static_cast<KROhkHomEdgGen2Sur*>(generator.get())->GetNbMade();
    }
    // This count is what brings the couple back in a later pass, once new thick points exist on
    // it.
    if (made == 0) _iter->CountEmptyGeneration(data._ImageSur[0], data._ImageSur[1]);
    total += made;
  }
  const int32_t imported = ImportFacesNextToUntouchedEdges(newestERep);
  if (trace) KROPLXOutput::std_out << " Nb de faces importees en plus = " << imported << " TotNbEReps=" << total << "\n";
  return total;
}
