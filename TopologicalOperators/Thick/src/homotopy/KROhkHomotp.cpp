// The vertex homotopy stage of a thickness run and its sharp tri-points.
#include "KROhkHomotp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHomotopy.h"
#include "KROManThick.h"
#include "KROKernelTolerances.h"
#include "KROMathConstants.h"
#include "KROOffSurAtt.h"
#include "KROOrderedCellsIter.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KRORadialIterator.h"
#include "KROScopeExit.h"
#include "KROSharpTriPoint.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkBiPoint.h"
#include "KROhkAnomaly.h"
#include "KROhkContext.h"
#include "KROhkDegenPoint.h"
#include "KROhkDistrict.h"
#include "KROhkEdgeRep.h"
#include "KROhkPolygon.h"
#include "KROhkUniSectorPoint.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSkinBorder.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilDegen.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROhkUtil.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkHomotp";
const int kDebugRow = 37;

// Marks a case this stage does not handle, under this unit's name. It does not return, so callers
// need no fallback value after it.
[[noreturn]] void NotImplemented(int point) { KROhkNotImplemented(point, kUnit); }

// Filter for KROOrderedCellsIter: 1 drops the cell, 0 keeps it. The touch flag is asked of faces
// (dimension 2) alone, so a cell of another dimension gives 0. The context pointer must be the
// KROhkContext, since it is cast without a check.
int16_t SkipUntouched(KROCell* cell, void* context) {
  return cell->GetDimension() == 2 && !KROhkUtilAttrib::GetTouchFlag(static_cast<KROhkContext*>(context), cell) ? 1 : 0;
}
// The counterpart of SkipUntouched: for a given face exactly one of the two filters returns 1,
// while cells that are not faces get 0 from both.
int16_t SkipTouched(KROCell* cell, void* context) {
  return cell->GetDimension() == 2 && KROhkUtilAttrib::GetTouchFlag(static_cast<KROhkContext*>(context), cell) ? 1 : 0;
}
}  // namespace

// ---------------------------------------------------------------- initial thick points

namespace {
// The parameters of face f of a sector: both when it has two.
std::vector<KROSurParam> FaceParams(const KROhkSector* sector, int f) {
  const KROhkSector::FaceRecord& r = sector->GetFace(f);
  std::vector<KROSurParam> params(r.params, r.params + r.nParams);
  // The parameters are copies taken from the face record, and each copy is tied to the face's own
  // surface before it is handed to a point.
  for (KROSurParam& p : params) p.SetReference(r.surface);
  return params;
}

// The poecs of face f of a sector (its edges f and f + 1) with their sides
// for a point on that face's surface. A tri-point keeps in each slot the
// face's own use of the edge first, then the neighbour's; a bi-point the
// uses in the order of the edge record (face before, face after).
struct FacePoecs {
  KROPointOnEdgeCurve* poecs[2];
  int16_t sides[4];
};

// An edge record lists the face before the edge, then the face after it. Face f comes after edge
// f, so its own side there is the second one, but it comes before edge f + 1, where its side is
// already first. Swapping the first pair alone therefore puts the face's own side first in both
// slots.
FacePoecs PoecsOfFace(const KROhkSector* sector, int f, bool ownFirst) {
  const KROhkSector::EdgeRecord& before = sector->GetEdge(f);
  const KROhkSector::EdgeRecord& after = sector->GetEdge(f + 1);
  FacePoecs out{{before.poec, after.poec}, {before.side[0], before.side[1], after.side[0], after.side[1]}};
  if (ownFirst) std::swap(out.sides[0], out.sides[1]);
  return out;
}

// The number of surfaces of the point picks the order of the sides: three surfaces ask for the
// face's own side first, any other number keeps the order of the edge record. Index i must be the
// slot of the point that holds the surface of face f.
void SetPoecsOfFace(KROhkPoint* point, int i, const KROhkSector* sector, int f) {
  const FacePoecs face = PoecsOfFace(sector, f, point->GetNbSurfaces() == 3);
  point->SetPoec(i, face.poecs, face.sides);
}
}  // namespace

// Makes one point per unordered triple of compatible sectors, per choice of a face in each and per
// choice of a parameter on each face. Three one-face sectors where one face has two parameters
// give 1 x 1 x 2 = 2 points. Fewer than three sectors give 0, which lets SetThkPoints add up the
// makers without testing the district first.
int KROhkUtilDistrict::SetSharpTriPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* rep) {
  const int n = district->GetNbSectors();
  if (n < 3) return 0;
  int made = 0;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      for (int c = b + 1; c < n; ++c) {
        KROhkSector* three[3] = {district->GetSector(a), district->GetSector(b), district->GetSector(c)};
        if (!district->AreSectorsCompatible(three, 3)) continue;
        for (int fa = 0; fa < three[0]->GetFaceCount(); ++fa)
          for (int fb = 0; fb < three[1]->GetFaceCount(); ++fb)
            for (int fc = 0; fc < three[2]->GetFaceCount(); ++fc) {
              const int faces[3] = {fa, fb, fc};
              KROSurface* s[3];
              double target[3];
              std::vector<KROSurParam> params[3];
              for (int i = 0; i < 3; ++i) {
                s[i] = three[i]->GetFace(faces[i]).surface;
                target[i] = three[i]->GetFaceOffset(faces[i]);
                params[i] = FaceParams(three[i], faces[i]);
              }
              // Unless the pilot allows it, a triple using the same surface twice is dropped.
              // Pointers are compared, so two distinct surface objects with the same geometry
              // still pass.
              if (!context->GetPilot().GetCreateSharp3PtWith2IdentSurf() &&
                  (s[0] == s[1] || s[1] == s[2] || s[0] == s[2]))
                continue;
              for (const KROSurParam& pa : params[0])
                for (const KROSurParam& pb : params[1])
                  for (const KROSurParam& pc : params[2]) {
                    KROSurParam p[3] = {pa, pb, pc};
                    // The pointer is not kept here. The point is created for rep, and
                    // ClearThkPoints is what deletes the points found in the rep's list.
                    KROSharpTriPoint* t = new KROSharpTriPoint(context, nullptr, rep, s, p, target);
                    for (int i = 0; i < 3; ++i) SetPoecsOfFace(t, i, three[i], faces[i]);
                    t->SetStatus(KROhkPoint::Initial);
                    ++made;
                  }
            }
      }
  return made;
}

// Pairs an inner edge of one sector, between two of its consecutive faces, with a face of another
// compatible sector. A sector with F faces has F - 1 inner edges, so a one-face sector gives no
// curve, though its face can still serve as the third surface. Three faces against one face with
// two parameters give 2 x 2 = 4 points.
int KROhkUtilDistrict::SetCrvSurTriPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* rep) {
  const int n = district->GetNbSectors();
  if (n < 2) return 0;
  int made = 0;
  for (int k = 0; k < n; ++k) {
    KROhkSector* sector = district->GetSector(k);
    for (int e = 1; e < sector->GetFaceCount(); ++e) {
      const KROhkSector::EdgeRecord& inner = sector->GetEdge(e);
      // An inner edge has to carry a point on its edge curve, because the new point starts from
      // the curve parameter read from it. The run stops rather than skip the edge.
      if (!inner.poec) KROhkFail(6207, kUnit);
      KROEdgeCurve* curve = inner.poec->GetEdgeCurve();
      KROCrvParam c;
      if (!curve || !inner.poec->GetParamOnCurve(curve, c)) KROhkFail(6207, kUnit);
      const KROhkSector::FaceRecord& before = sector->GetFace(e - 1);
      const KROhkSector::FaceRecord& after = sector->GetFace(e);
      KROSurface* s[3] = {before.surface, after.surface, nullptr};
      KROSurParam p[3];
      for (int i = 0; i < 2; ++i) {
        const KROhkSector::FaceRecord& r = i == 0 ? before : after;
        // A face with two parameters gives a single one here, built from both with ratio 0.5,
        // instead of one point per parameter. Only the parameters of the third surface multiply
        // the number of points.
        p[i] = r.nParams == 2 ? KROSurParam(r.params[0], r.params[1], 0.5) : r.params[0];
        p[i].SetReference(r.surface);
      }
      // The edge moves by the sector's offset along the first face's side.
      const double curveOffset = sector->GetOffset() * before.side;
      // With sides of 1 or -1, curveOffset times signs[i] gives the sector's offset times the side
      // of face i. For an offset of 2, before.side -1 and after.side 1, curveOffset is -2 and the
      // signs are 1 and -1, so the faces get -2 and 2.
      const int16_t signs[2] = {1, static_cast<int16_t>(before.side * after.side)};
      // This runs over all the other sectors, not just those after k, because the roles differ: k
      // gives the edge and t gives the face. The pair has to be tried both ways round.
      for (int t = 0; t < n; ++t) {
        if (t == k) continue;
        KROhkSector* other = district->GetSector(t);
        KROhkSector* two[2] = {sector, other};
        if (!district->AreSectorsCompatible(two, 2)) continue;
        for (int g = 0; g < other->GetFaceCount(); ++g) {
          s[2] = other->GetFace(g).surface;
          for (const KROSurParam& q : FaceParams(other, g)) {
            p[2] = q;
            KROCrvSurTriPoint* point = new KROCrvSurTriPoint(context, nullptr, rep, s, p, curve, c.GetParam(),
                                                             curveOffset, signs, other->GetFaceOffset(g));
            // Edge e is the second edge of face e - 1 and the first edge of face e, so slots 0 and
            // 1 of the point both refer to it, from its two sides.
            SetPoecsOfFace(point, 0, sector, e - 1);
            SetPoecsOfFace(point, 1, sector, e);
            SetPoecsOfFace(point, 2, other, g);
            point->SetStatus(KROhkPoint::Initial);
            ++made;
          }
        }
      }
    }
  }
  return made;
}

// Pairs a skin-border edge at either end of the district with the faces of the other compatible
// sectors. With two or more sectors the two ends lie in different sectors, so no border is handled
// twice.
int KROhkUtilDistrict::SetCrvSurBiPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* rep) {
  const int n = district->GetNbSectors();
  if (n < 2) return 0;
  int made = 0;
  // The first edge of the first sector and the last edge of the last
  // sector, where they border the skin.
  for (int end = 0; end < 2; ++end) {
    const int k = end == 0 ? 0 : n - 1;
    KROhkSector* sector = district->GetSector(k);
    if (sector->GetEndType(end) != KROhkSector::SkinBorder) continue;
    const int f = end == 0 ? 0 : sector->GetFaceCount() - 1;
    const KROhkSector::FaceRecord& face = sector->GetFace(f);
    // A sector with F faces has edges numbered 0 to F, so its last edge is number F while its last
    // face is number F - 1.
    const KROhkSector::EdgeRecord& border = sector->GetEdge(end == 0 ? 0 : sector->GetFaceCount());
    KROEdgeCurve* curve = border.poec ? border.poec->GetEdgeCurve() : nullptr;
    KROCrvParam c;
    // A border without a point on an edge curve leaves curve null, and the test stops there before
    // border.poec is used. Both that and a failed parameter lookup end the run.
    if (!curve || !border.poec->GetParamOnCurve(curve, c)) KROhkFail(6210, kUnit);
    // On a face with two parameters, the first border of the district takes the first one and the
    // last border takes the second. With a single parameter both ends use index 0. The second
    // entry is filled in the loop over the other sector's faces.
    KROSurParam p[2] = {face.params[face.nParams == 2 && end == 1 ? 1 : 0], KROSurParam()};
    p[0].SetReference(face.surface);
    for (int v = 0; v < n; ++v) {
      if (v == k) continue;
      KROhkSector* other = district->GetSector(v);
      KROhkSector* two[2] = {sector, other};
      if (!district->AreSectorsCompatible(two, 2)) continue;
      for (int g = 0; g < other->GetFaceCount(); ++g) {
        KROSurface* s[2] = {face.surface, other->GetFace(g).surface};
        const double targets[2] = {sector->GetFaceOffset(f), other->GetFaceOffset(g)};
        for (const KROSurParam& q : FaceParams(other, g)) {
          p[1] = q;
          KROhkHomCrvSurBiPoint* point =
              new KROhkHomCrvSurBiPoint(context, nullptr, rep, s, p, curve, c.GetParam(), targets);
          SetPoecsOfFace(point, 0, sector, f);
          SetPoecsOfFace(point, 1, other, g);
          point->SetStatus(KROhkPoint::Initial);
          ++made;
        }
      }
    }
  }
  return made;
}

// Works only on exactly two sectors with different radial sector indices and one face each; any
// other district gives 0. The two faces may have two parameters each, so one call makes up to 4
// points.
int KROhkUtilDistrict::SetSharpBiPts(KROhkContext* context, const KROhkDistrict* district, KROhkVertexRep* rep) {
  if (district->GetNbSectors() != 2) return 0;
  KROhkSector* two[2] = {district->GetSector(0), district->GetSector(1)};
  if (two[0]->GetRadialSectorIndex() == two[1]->GetRadialSectorIndex() || two[0]->GetFaceCount() != 1 ||
      two[1]->GetFaceCount() != 1)
    return 0;
  KROSurface* s[2] = {two[0]->GetFace(0).surface, two[1]->GetFace(0).surface};
  const double targets[2] = {two[0]->GetFaceOffset(0), two[1]->GetFaceOffset(0)};
  int made = 0;
  for (const KROSurParam& a : FaceParams(two[0], 0))
    for (const KROSurParam& b : FaceParams(two[1], 0)) {
      const KROSurParam p[2] = {a, b};
      KROhkHomSharpBiPoint* point = new KROhkHomSharpBiPoint(context, nullptr, rep, s, p, targets);
      for (int i = 0; i < 2; ++i) SetPoecsOfFace(point, i, two[i], 0);
      point->SetStatus(KROhkPoint::Initial);
      ++made;
    }
  return made;
}

// Builds the district around the vertex and fills the rep with its initial points. The radial walk
// must give a domain numbered 1, and that domain must be the one passed in; a null domain accepts
// whichever is found.
void KROhkVertexRep::SetThkPoints(KRODomain* domain) {
  if (!_vertex) KROhkFail(5602, kUnit);
  KROhkContext* context = GetContext();
  KRORadialIterator radial(_vertex, context->GetInitialBody(), KROhkInitEdgeRep::IsSmoothEdge, context);
  int32_t number = 0;
  KRODomain* found = radial.NextDomain(nullptr, number);
  if (!found || (domain && found != domain) || number != 1) KROhkFail(5603, kUnit);
  // A district left from an earlier call is refused, so ClearThkPoints has to come before a second
  // filling.
  if (_district) KROhkFail(5605, kUnit);
  _district.reset(new KROhkDistrict(context, found, &radial, number));
  const KROhkDistrict* district = _district.get();
  // All five makers run whatever the others return, and their counts are added. SetSharpBiPts is
  // therefore tried only when none of them made a point.
  int made = KROhkUtilDistrict::SetUniNormalPt(context, district, this, false) +
             KROhkUtilDistrict::SetMultiNormalPt(context, district, this) +
             KROhkUtilDistrict::SetSharpTriPts(context, district, this) +
             KROhkUtilDistrict::SetCrvSurTriPts(context, district, this) +
             KROhkUtilDistrict::SetCrvSurBiPts(context, district, this);
  // Two one-face sectors and nothing else: the last resort.
  if (!made) made = KROhkUtilDistrict::SetSharpBiPts(context, district, this);
  if (!made) NotImplemented(5604);
}

// Brings the rep back to a state SetThkPoints accepts. The loop reads the head of the list afresh
// each time, so a point must be unlinked before it is deleted. The polygons are cleaned before
// they are dropped, and the two flags are reset because they vouch for values worked out from the
// points now gone.
void KROhkVertexRep::ClearThkPoints() {
  while (KROhkPoint* p = _firstTpt) {
    p->RemoveFromVRep();
    delete p;
  }
  _district.reset();
  for (auto& tp : _tptPolygons) tp.second->Clean();
  _tptPolygons.clear();
  _baryKnown = _distKnown = false;
}

// ---------------------------------------------------------------- stage

namespace {
// The boxes the offset surfaces need: where the points waiting for them
// stand (offset surfaces keep their base's parameters).
void SizeRepsForWaitingPoints(KROhkContext* context) {
  KROhkChainMaster* tpts = context->GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(tpts, nullptr); e; e = KROhkAlgoElt::Next(tpts, e)) {
    KROhkPoint* p = KROhkPoint::Cast(e);
    if (!p || p->GetStatus() != KROhkPoint::Waiting) continue;
    for (int i = 0; i < p->GetNbSurfaces(); ++i) {
      // An offset below KROEpsg in size means the point stays on the base surface, so no box of an
      // offset surface has to grow for it.
      if (std::fabs(p->GetDoneOffset(i)) < KROEpsg) continue;
      KROOffSurAtt* att = KROhkUtilRun::GetOffSurAtt(context, p->GetSurface(i), 0);
      KROhkSurfRep* rep = att ? att->GetSurfRep(p->GetDoneOffset(i), 0) : nullptr;
      // The box matters until the surface is built: a rep that already has an image is left as it
      // is. This is why the sizing has to come before the offset surfaces are created.
      if (rep && !rep->GetImage()) rep->ExtendUVBoxByParam(p->GetSurParam(i));
    }
  }
}

// The waiting points put on their offset surfaces, then the degenerate
// points run, oldest first (a degenerate point that has run does nothing).
void UpdateWaitingAndDegenerate(KROhkContext* context, int16_t action) {
  // Both passes must come after the offset surfaces are made, since the first one moves points
  // onto them. The action is what the points do on failure, as read from the pilot by the callers.
  KROhkChainMaster* tpts = context->GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(tpts, nullptr); e; e = KROhkAlgoElt::Next(tpts, e)) {
    KROhkPoint* p = KROhkPoint::Cast(e);
    if (p && p->GetStatus() == KROhkPoint::Waiting) p->Update(action);
  }
  KROhkChainMaster* degens = context->GetChain(KROhkContext::DgPt);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(degens, nullptr); e; e = KROhkAlgoElt::NextFromOldest(degens, e))
    if (KROhkDegenPoint* d = KROhkDegenPoint::Cast(e)) d->Run();
}
}  // namespace

// The driver may be null here, which leaves the context null too. Init and RunOnOneVertex then
// refuse to start, with 6305 and 6304.
KROhkHomotp::KROhkHomotp(KROManThick* driver, KRODomain* domain, KROBody* result)
    : _driver(driver), _context(driver ? driver->GetContext() : nullptr), _domain(domain), _result(result) {}

// Drops the pointers without deleting what they point to. It is also called when Init or
// SetInitialThkPoints fails, so that a failed stage cannot be started again through Init.
void KROhkHomotp::Clean() {
  _driver = nullptr;
  _context = nullptr;
  _domain = nullptr;
  _result = nullptr;
}

namespace {
// The faces of the edge in the body, one entry per use: a face using the
// edge on both sides (the seam of a face covering a closed surface) comes
// twice, so that a seam is never a skin border.
std::vector<KROFace*> FacesOfEdge(KROEdge* edge, KROBody* body) {
  // The size of the list is what CreateInitialReps tests: 1 means a skin border. The seam of a
  // full cylinder has one face but a matter side of 2, so it gives two entries, while the free
  // edge of a sheet gives one.
  std::vector<KROFace*> faces;
  KROListPtrKROCell cells;
  edge->GetBnddFaces(body, cells);
  for (int i = 1; i <= cells.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(cells[i]);
    faces.push_back(face);
    if (face && face->GetDimension() == 2 && edge->GetMatterSide(face) == 2) faces.push_back(face);
  }
  return faces;
}

// The orientation of the face in the domain (its use there), else in the
// body.
int16_t OrientationInDomain(KROFace* face, KRODomain* domain, KROBody* body) {
  // Cell uses are numbered from 1, and the first use of the face wins. A null domain skips the
  // loop and goes straight to the orientation in the body.
  for (int32_t i = 1; domain && i <= domain->GetNbCellUses(); ++i) {
    int16_t o = 0;
    if (domain->GetCell(i, &o) == face) return o;
  }
  return KROhkUtil::GetFaceOrientationInBody(face, body, 0);
}

// The elements of the chain newer than the number go, newest first.
void DeleteNewerThan(KROhkChainMaster* chain, int32_t number) {
  // The newest element is asked for again after each delete, because the deleted one must not be
  // used to step on. With number 7 and a chain of 9, 8, 7, it deletes 9 and 8, then stops at 7.
  while (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr)) {
    if (e->GetNumber() <= number) break;
    delete e;
  }
}

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kDebugRow); }
}  // namespace

// Gives both ends of the edge a vertex rep and links the edge's initial rep to them. It returns
// the number of vertex reps made, not of edges handled: a vertex already met through another edge
// has its rep reused and adds nothing, and so does the second end of a closed edge. An edge
// without a KROhkInitEdgeRep ends the run.
int KROhkHomotp::CreateInitialReps(KROEdge* edge, int16_t final) {
  if (!_context || !edge) KROhkFail(6305, kUnit);
  KROBody* body = _context->GetInitialBody();
  KROVertex* v[2] = {nullptr, nullptr};
  edge->GetVertices(&v[0], &v[1]);
  const std::vector<KROFace*> faces = FacesOfEdge(edge, body);
  KROhkInitEdgeRep* initial = KROhkInitEdgeRep::Find(_context, edge);
  if (!initial) KROhkFail(6301, kUnit);
  const bool border = faces.size() == 1;
  int made = 0;
  KROhkVertexRep* reps[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    if (!v[i]) continue;
    reps[i] = KROhkVertexRep::GetCurVRep(_context, v[i]);
    if (!reps[i]) {
      reps[i] = new KROhkVertexRep(_context, v[i], final);
      ++made;
    }
    if (initial->GetEndVRep(i) != reps[i]) {
      // The former end is logged before it is overwritten, so that Init can put it back if a later
      // edge fails.
      _endLog.push_back(EndRecord{initial, i, initial->GetEndVRep(i)});
      initial->SetEndVRep(i, reps[i]);
    }
    if (border && !reps[i]->GetSkinBorderVRep()) new KROhkSkinBorderVRep(_context, reps[i]);
  }
  // Untouched edges can get a finished edge rep at once. At this point an end may still be a
  // vertex rep that is not final, when the vertex also belongs to a touched edge;
  // UpdateUntouchedEdgeReps replaces those ends later.
  if (final && _context->GetPilot().GetUntouchedEdgeRepsCreation() && reps[0] && reps[1]) {
    KROPointOnEdgeCurve* points[2] = {nullptr, nullptr};
    edge->GetVerticesPointsOnEdgeCurve(&points[0], &points[1]);
    int16_t orientation = 1;
    KROEdgeCurve* curve = edge->GetCurve(&orientation);
    KROhkEdgeRep* rep = new KROhkEdgeRep(_context, reps, curve, points, orientation, initial, 1, edge);
    rep->SetStatus(KROhkBasicEdgeRep::Final);
    rep->SetIsoTopological(1);
  }
  if (border && reps[0] && reps[1]) {
    KROFace* face = faces[0];
    if (!face || face->GetDimension() != 2) KROhkFail(6306, kUnit);
    // A border edge has matter on one side only, so 1 and -1 are the sole values accepted.
    const int16_t along = edge->GetMatterSide(face);
    if (along != 1 && along != -1) KROhkFail(6307, kUnit);
    // The matter side compared with the face's orientation decides which slot the edge takes at
    // its first vertex, and the second vertex takes the other slot. With both equal to 1, start is
    // 1: the first vertex stores the edge in slot 1 and the second in slot 0. If they differ, the
    // slots change places. Each end also gets the rep at the far end as its neighbour.
    const int16_t start = along == OrientationInDomain(face, _domain, body) ? 1 : 0;
    KROhkSkinBorderVRep* skbv[2] = {reps[0]->GetSkinBorderVRep(), reps[1]->GetSkinBorderVRep()};
    skbv[0]->SetBorderEdge(start, edge, skbv[1]);
    skbv[1]->SetBorderEdge(1 - start, edge, skbv[0]);
  }
  return made;
}

// Creates the vertex reps of the domain, touched edges first, and returns how many were made. It
// works all or nothing: a failure removes what it added, leaves the object cleaned and lets the
// error go on.
int KROhkHomotp::Init() {
  if (!_context || !_domain) KROhkFail(6305, kUnit);
  KROhkChainMaster* made[3] = {_context->GetChain(KROhkContext::ERep), _context->GetChain(KROhkContext::Skbv),
                               _context->GetChain(KROhkContext::VRep)};
  int32_t newest[3];
  // These numbers are read before anything is made and serve as marks: on failure, whatever is
  // newer in a chain was created here.
  for (int c = 0; c < 3; ++c) newest[c] = made[c]->GetNewestNumber();
  _endLog.clear();
  int touched = 0, untouched = 0;
  {
    // Nothing made here stays: the edge reps, then the skin-border vertex
    // reps, then the vertex reps (which leave the initial edge reps' ends
    // as they go); the ends given to reps made before are taken back.
    KROScopeExit undo(KROOnError, [&] {
      for (int c = 0; c < 3; ++c) DeleteNewerThan(made[c], newest[c]);
      // The log is undone from its end, so an end logged more than once would finish with its
      // oldest value. The initial edge reps are not among the three chains cut back above, so the
      // logged pointers are still good.
      for (auto r = _endLog.rbegin(); r != _endLog.rend(); ++r) r->rep->SetEndVRep(r->end, r->former);
      _endLog.clear();
      Clean();
    });
    const bool all = _context->GetPilot().GetTouchAllCells() != 0;
    KROOrderedCellsIter it(_domain, 1);
    if (!all) it.SetFilter(SkipUntouched, _context);
    while (KROEdge* e = it.NextEdge()) touched += CreateInitialReps(e, 0);
    if (Trace()) KROPLXOutput::std_out << "KROhkHomotp::Init: NbTouchedVtx = " << touched << "\n";
    // The order of the two walks matters. A vertex shared by a touched and an untouched edge gets
    // its rep in the first walk, as not final, and the second walk reuses it without changing
    // that. When every cell counts as touched, the first walk has no filter and this one is not
    // needed.
    if (!all) {
      KROOrderedCellsIter others(_domain, 1);
      others.SetFilter(SkipTouched, _context);
      while (KROEdge* e = others.NextEdge()) untouched += CreateInitialReps(e, 1);
      if (Trace()) KROPLXOutput::std_out << "KROhkHomotp::Init: NbUnTouchedVtx = " << untouched << "\n";
    }
    if (_driver && _driver->GetVertexBehaviourKey())
      SetVertexBehaviours(_driver->GetVertexBehaviourKey(), _driver->GetVertexBehaviourFct());
  }
  // The log is only of use for the undo above; once the reps stand, it must not reach a later
  // call.
  _endLog.clear();
  return touched + untouched;
}

// Copies an integer attribute of the vertices to their reps as the matter behaviour, passing it
// through convert when one is given and unchanged otherwise. Reps without a vertex or without the
// attribute keep what they had. Returns the number of reps set.
int KROhkHomotp::SetVertexBehaviours(int32_t key, VertexBehaviourFct convert) {
  int set = 0;
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkVertexRep* rep = KROhkVertexRep::Cast(e);
    KROVertex* vertex = rep ? rep->GetVertex() : nullptr;
    int16_t value = 0;
    if (!vertex || !vertex->HasAttribute(key) || !vertex->GetAttribute(key, value)) continue;
    rep->SetMatterBehavior(convert ? convert(value, _context) : value);
    ++set;
  }
  return set;
}

// Runs the stage for a single vertex without a prior Init. It can be called repeatedly: an
// existing rep, its points and their results are reused, and only what is lacking is made.
KROhkVertexRep* KROhkHomotp::RunOnOneVertex(KROVertex* vertex) {
  if (!vertex || !_context || !_driver) KROhkFail(6304, kUnit);
  // An initial rep for a vertex of the touched faces (of any face when
  // every cell is touched), a final one otherwise.
  int16_t final = 1;
  KROOrderedCellsIter it(_domain, 0);
  if (!_context->GetPilot().GetTouchAllCells()) it.SetFilter(SkipUntouched, _context);
  while (KROVertex* v = it.NextVertex())
    if (v == vertex) {
      final = 0;
      break;
    }
  KROhkVertexRep* rep = KROhkVertexRep::GetCurVRep(_context, vertex);
  // The value of final found above counts only for a rep made here; one that exists already keeps
  // its own state.
  if (!rep) rep = new KROhkVertexRep(_context, vertex, final);
  if (!rep->IsFinal() && !rep->GetFirstThkPoint()) rep->SetThkPoints(_domain);
  if (!rep->IsFinal() && !rep->GetFirstThkPoint()) KROhkFail(6302, kUnit);
  // A later call on the same vertex does not run its points again.
  const int16_t action = _context->GetPilot().GetActionIfHomFailure();
  for (KROhkPoint* p = rep->GetFirstThkPoint(); p; p = p->GetNextFromVRep())
    if (!p->GetResult()) p->Run(action);
  // Each call builds the offset surfaces its points need that are not
  // built yet (over the boxes where the points stand, widened by the faces
  // they are given to); the surfaces built stay for the next calls.
  KROhkOffSur* offSur = _driver->MakeOffSur();
  if (!offSur->AreOffsetSurfacesBuilt()) {
    SizeRepsForWaitingPoints(_context);
    offSur->CreateSizedOffsetSurfaces();
  }
  // This runs even when no surface had to be built, since points of this call may wait for
  // surfaces made by an earlier one.
  UpdateWaitingAndDegenerate(_context, action);
  return rep;
}

// The reps must exist before this, as Init makes them. The steps depend on their order: the points
// are made, then run, coincident points are gathered on each surface, and ComputeVertices turns
// the gathered groups into result vertices. The untouched edges come after that, because they look
// up vertex reps that stand for the result.
void KROhkHomotp::Run() {
  SetInitialThkPoints();
  RunHomotopy();
  RunExtrapolationTriggers();
  CheckConfusions();
  ComputeVertices(_context, KROhkUtilScanAllTpts);
  if (_context->GetPilot().GetUntouchedEdgeRepsCreation()) UpdateUntouchedEdgeReps();
  if (_context->GetPilot().GetCheckTrigger(KROhkPilot::VrepDiameterCheck) >= 1) {
    KROhkAlgoElt::CheckAll(_context->GetChain(KROhkContext::VRep), 1);
    if (KROhkDbgPilot::Get()->GetDbg(kDebugRow)) KROPLXOutput::std_out << "KROhkHomotp::Run: Controle hermeticite des vreps OK\n";
  }
}

namespace {
// 1 when the pcurve runs along a constant parameter of an open direction of
// the surface within the tolerance of that direction's maximal limits.
bool OnOpenBorder(const KROhkContext* context, const KROPCurve* pcurve, KROSurface* surface) {
  double value = 0.0;
  const int iso = pcurve ? pcurve->GetIsoType(&value) : 0;
  // Type 1 is a constant first parameter and type 2 a constant second one, hence iso - 1 as the
  // index of the direction. A null pcurve gives type 0 and so false. A closed direction has no
  // border to lie on, so it is ruled out before the limits are read.
  if (iso != 1 && iso != 2) return false;
  const KROOffSurAtt* att = KROOffSurAtt::Find(context, surface);
  if (att && att->IsClosed(iso - 1, 0)) return false;
  KROSurLimits m;
  surface->GetMaxLimits(m);
  const double low = iso == 1 ? m.GetUMin() : m.GetVMin(), high = iso == 1 ? m.GetUMax() : m.GetVMax();
  const double tol = context->GetTolerance();
  return std::fabs(value - low) < tol || std::fabs(value - high) < tol;
}
}  // namespace

// Looks for sharp edges where a face is offset and the edge has an end of smoothness 2 or lies on
// an open border of a surface. For each it runs a two-surface point at the middle of the edge,
// with status ExTrigger. Returns the number of points run.
int KROhkHomotp::RunExtrapolationTriggers() {
  int made = 0;
  KROBody* body = _context->GetInitialBody();
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::IERep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    const KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Cast(e);
    if (!rep || rep->GetSharpness() != KROhkInitEdgeRep::Sharp) continue;
    KROEdge* edge = rep->GetEdge();
    KROListPtrKROCell cells;
    edge->GetBnddFaces(body, cells);
    if (cells.Size() != 2) KROhkFail(6310, kUnit);
    KROSurface* s[2];
    double offsets[2];
    bool onBorder = false, offset = false;
    for (int i = 0; i < 2; ++i) {
      KROFace* face = static_cast<KROFace*>(cells[i + 1]);
      s[i] = face->GetSurface();
      onBorder = OnOpenBorder(_context, edge->GetGeometryOnFace(face), s[i]) || onBorder;
      offsets[i] = KROhkUtilOffset::GetSignedOffset(_context, face);
      offset = offset || std::fabs(offsets[i]) > KROEpsg;
    }
    // If both offsets are within KROEpsg neither face moves, so the edge is passed over even when
    // it lies on a border.
    if (!offset || !(rep->GetSmoothEnd(0) == 2 || rep->GetSmoothEnd(1) == 2 || onBorder)) continue;
    KROCrvParam ends[2];
    if (!edge->GetVerticesParamsOnEdgeCurve(&ends[0], &ends[1])) KROhkFail(6311, kUnit);
    KROEdgeCurve* curve = edge->GetCurve();
    // This is the middle in parameter, not in length: ends at 0 and 4 give 2. The 3D point is then
    // turned into a parameter on each surface separately, so both start from the same place.
    const KROMathPoint middle = curve->EvalPoint(0.5 * (ends[0].GetParam() + ends[1].GetParam()));
    KROSurParam p[2];
    for (int i = 0; i < 2; ++i) {
      s[i]->GetParamOfPoint(middle, p[i]);
      p[i].SetReference(s[i]);
    }
    // No vertex rep is given here, unlike the points of SetSharpBiPts, which are made for the rep
    // of their vertex.
    KROhkHomSharpBiPoint* staple = new KROhkHomSharpBiPoint(_context, nullptr, nullptr, s, p, offsets);
    staple->SetStatus(KROhkPoint::ExTrigger);
    KROhkSpecialCase::SpecialCase0023(_context, nullptr);
    staple->Run(0);
    ++made;
  }
  return made;
}

void KROhkHomotp::SetInitialThkPoints() {
  std::vector<KROhkVertexRep*> filled;
  {
    // No rep keeps part of its points: every rep is as it was.
    KROScopeExit undo(KROOnError, [&] {
      for (KROhkVertexRep* rep : filled) rep->ClearThkPoints();
      Clean();
    });
    KROhkChainMaster* chain = _context->GetChain(KROhkContext::VRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
      KROhkVertexRep* rep = KROhkVertexRep::Cast(e);
      // Final reps get no initial points, and a rep already filled, for instance by
      // RunOnOneVertex, is neither refilled nor cleared by the undo.
      if (!rep || rep->IsFinal() || rep->GetFirstThkPoint()) continue;
      // The rep is listed before it is filled, so one that fails halfway is cleared along with
      // those before it.
      filled.push_back(rep);
      rep->SetThkPoints(_domain);
    }
  }
}

// Moves the initial points of all the vertex reps. Points that need an offset surface are left
// waiting; the surfaces are then sized from where those points stand, built, and the points put on
// them. Sizing after the build would leave boxes that do not cover the points.
void KROhkHomotp::RunHomotopy() {
  const int16_t action = _context->GetPilot().GetActionIfHomFailure();
  KROhkChainMaster* vreps = _context->GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(vreps, nullptr); e; e = KROhkAlgoElt::Next(vreps, e)) {
    KROhkVertexRep* rep = KROhkVertexRep::Cast(e);
    // Only a final rep may be without points. Any other shows that SetInitialThkPoints has not
    // filled it.
    if (!rep->GetFirstThkPoint() && !rep->IsFinal()) KROhkFail(6302, kUnit);
    for (KROhkPoint* p = rep->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) p->Run(action);
  }
  SizeRepsForWaitingPoints(_context);
  _driver->MakeOffSur()->CreateAllOffsetSurfaces();
  UpdateWaitingAndDegenerate(_context, action);
  KROhkChainMaster* tpts = _context->GetChain(KROhkContext::Tp);
  KROOffSurAtt::ImportUntouched(_context);
  KROhkTriSurPtGen(_context).Run();
  // This walk starts after the tri-point generator has run, so Final points it has put in the
  // chain are recorded too.
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(tpts, nullptr); e; e = KROhkAlgoElt::Next(tpts, e)) {
    KROhkPoint* p = KROhkPoint::Cast(e);
    if (!p || p->GetStatus() != KROhkPoint::Final) continue;
    KROhkPoint* f = p->GetFatherTpt();
    // The flag is true only when the point's father is an Initial point that is a clone; a point
    // without a father gives false.
    p->RecordAllOffSurParams(f && f->GetStatus() == KROhkPoint::Initial && f->IsClone());
  }
}

void KROhkHomotp::CheckConfusions() {
  const double r = _context->GetTolerance();
  const double k = _context->GetPilot().GetCheckTrigger(KROhkPilot::VrepDiameterCheck)
                       ? _context->GetPilot().GetHomTptMaxDiam()
                       : 1.0;
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkSurfRep* rep = KROhkSurfRep::Cast(e)) rep->GatherCoincidentThkPoints(k * r);
}

// A final edge rep can still end at a vertex rep that was not final, as CreateInitialReps leaves
// it where touched and untouched faces meet. Such an end is moved to the result rep cloned from
// it, and a missing clone ends the run. Returns the number of ends moved, up to two per edge.
int KROhkHomotp::UpdateUntouchedEdgeReps() {
  int replaced = 0;
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkEdgeRep* rep = KROhkEdgeRep::Cast(e);
    if (!rep || !rep->IsFinal() || !rep->GetInitEdge()) continue;
    for (int end = 0; end < 2; ++end) {
      KROhkVertexRep* v = rep->GetEndVRep(end);
      if (!v || v->IsFinal()) continue;
      KROhkVertexRep* clone = v->GetCloneResultVRep();
      if (!clone) KROhkFail(6308, kUnit);
      rep->SetEndVRep(end, clone);
      ++replaced;
    }
  }
  return replaced;
}

// Joins surfaces brought together in one vertex rep from different initial vertices. Say ancestor
// A gave a point on S1 and S2, and B a point on S2 and S3: S1 keeps A, S3 keeps B and S2 has none
// of its own. S1-S2 and S2-S3 already have a common point, so a single bi-point is made, on S1 and
// S3.
int KROhkHomotp::AddStaples(KROhkContext* context, KROhkVertexRep* vertexRep) {
  struct Met {
    KROSurface* surface;
    KROhkVertexRep* ancestor;
    KROhkPoint* point;
    int index;
  };
  std::vector<Met> met;
  for (KROhkPoint* p = vertexRep->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) {
    const KROhkPoint* root = KROhkPoint::GetInitialAncestor(p);
    KROhkVertexRep* ancestor = root ? root->GetVertexRep() : nullptr;
    if (!ancestor) continue;
    for (int k = 0; k < p->GetNbSurfaces(); ++k) {
      auto same = std::find_if(met.begin(), met.end(), [&](const Met& m) { return m.surface == p->GetSurface(k); });
      if (same == met.end())
        met.push_back(Met{p->GetSurface(k), ancestor, p, k});
      else if (same->ancestor != ancestor)
        same->ancestor = nullptr;
    }
  }
  auto joined = [vertexRep](const KROSurface* a, const KROSurface* b) {
    for (KROhkPoint* p = vertexRep->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) {
      bool onA = false, onB = false;
      for (int k = 0; k < p->GetNbSurfaces(); ++k) {
        onA = onA || p->GetSurface(k) == a;
        onB = onB || p->GetSurface(k) == b;
      }
      if (onA && onB) return true;
    }
    return false;
  };
  std::vector<KROhkSurfRep*> reps;
  int made = 0;
  for (size_t a = 0; a < met.size(); ++a)
    for (size_t b = a + 1; b < met.size(); ++b) {
      // Surfaces that come from the same single vertex need no staple. A null ancestor never
      // counts as equal here, so such a pair goes on to the test for a common point.
      if (met[a].ancestor && met[a].ancestor == met[b].ancestor) continue;
      if (joined(met[a].surface, met[b].surface)) continue;
      KROSurface* s[2] = {met[a].surface, met[b].surface};
      for (KROSurface* surface : s) {
        KROhkSurfRep* rep = KROhkSurfRep::Find(context, surface);
        // The import of the untouched points of a surface comes with the
        // import of untouched faces.
        if (!rep) NotImplemented(6312);
        if (std::find(reps.begin(), reps.end(), rep) == reps.end()) reps.push_back(rep);
      }
      const KROSurParam p[2] = {met[a].point->GetSurParam(met[a].index), met[b].point->GetSurParam(met[b].index)};
      KROhkBiPoint* staple = new KROhkBiPoint(context, s, p, nullptr, vertexRep);
      staple->SetStatus(KROhkPoint::Final);
      staple->RecordAllOffSurParams(false);
      ++made;
    }
  // The new points still have to be gathered with those already on their surfaces. This is done
  // once per surface rep at the end, not once per staple.
  if (made)
    for (KROhkSurfRep* rep : reps) rep->GatherCoincidentThkPoints(context->GetTolerance());
  return made;
}

void KROhkHomotp::MergeVReps(KROhkVertexRep* into, KROhkVertexRep* other) {
  if (into) into->MergeVReps(other);
}

// Lists the vertex rep if its points go back to at least two different initial vertex reps; points
// without such an ancestor are ignored. The mark keeps a rep from being listed twice, and new
// entries go to the front. ComputeVertices calls this again as the rep grows, so a rep passed over
// once can still be listed later.
void KROhkHomotp::CollectStapleVRep(KROhkVertexRep* vertexRep, int slot, std::vector<KROhkVertexRep*>& list) {
  if (!vertexRep || vertexRep->GetMark(slot)) return;
  const KROhkVertexRep* first = nullptr;
  for (KROhkPoint* p = vertexRep->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) {
    const KROhkPoint* root = KROhkPoint::GetInitialAncestor(p);
    const KROhkVertexRep* ancestor = root ? root->GetVertexRep() : nullptr;
    if (!ancestor) continue;
    if (!first) {
      first = ancestor;
    } else if (ancestor != first) {
      vertexRep->SetMark(slot, 1);
      list.insert(list.begin(), vertexRep);
      return;
    }
  }
}

// Makes a final vertex rep for each Final point not yet attached and gives it the points that
// share an accumulation point, or a twin of one, with it. A point found there that already has
// another rep brings that whole rep in by a merge. So if P and Q meet on one surface and Q and R
// on another, the three end in one rep.
void KROhkHomotp::ComputeVertices(KROhkContext* context, NextPointFct next) {
  // Two slots of the vertex reps (the second marks the reps listed for
  // staples) and two of the thick points (attached, orphan).
  KROhkChainMaster* chains[2] = {context->GetChain(KROhkContext::VRep), context->GetChain(KROhkContext::Tp)};
  int slots[2][2] = {{0, 0}, {0, 0}};
  auto release = [&]() {
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < 2; ++k)
        if (slots[c][k]) KROhkAlgoElt::ReleaseMark(chains[c], slots[c][k], "KROhkHomotp::ComputeVertices()");
  };
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 2; ++k) {
      const int slot = KROhkAlgoElt::FindFreeMark(chains[c]);
      if (!slot) {
        // The scope exit below is not in place yet, so the slots already taken are given back by
        // hand before failing.
        release();
        KROhkFail(6303, kUnit);
      }
      // The slot is reserved before the next search on the same chain, which could otherwise
      // return it again.
      KROhkAlgoElt::ReserveMark(chains[c], slot);
      slots[c][k] = slot;
    }
  const int stapled = slots[0][1], attached = slots[1][0], orphan = slots[1][1];
  KROhkAlgoElt::SetMarkOnAll(chains[0], stapled, 0);
  KROhkAlgoElt::SetMarkOnAll(chains[1], attached, 0);
  KROhkAlgoElt::SetMarkOnAll(chains[1], orphan, 0);
  const bool staples = context->GetPilot().GetAddStaples() != 0;
  // The reps listed for staples and the points without accumulation point,
  // in order; a rep absorbed by another leaves the list.
  std::vector<KROhkVertexRep*> toStaple;
  std::vector<KROhkPoint*> orphans;
  auto merge = [&toStaple](KROhkVertexRep* into, KROhkVertexRep* other) {
    // The absorbed rep leaves the list before the merge, so the last loop does not use a rep that
    // has been merged away. The rep that remains is looked at again by CollectStapleVRep when it
    // grows in the walk.
    toStaple.erase(std::remove(toStaple.begin(), toStaple.end(), other), toStaple.end());
    MergeVReps(into, other);
  };
  {
    // What the walk reserved goes back however it ends.
    KROScopeExit released([&] { release(); });
    KROhkPoint* last = nullptr;
    while (KROhkPoint* t = next(context, &last)) {
      if (t->GetStatus() != KROhkPoint::Final || t->GetMark(attached)) continue;
      KROhkVertexRep* v = new KROhkVertexRep(context, nullptr, 1);
      int count = 0;
      for (int k = 0; k < t->GetNbSurfaces(); ++k) {
        KROhkAccuPt* a = t->GetAccuPt(k);
        if (!a) continue;
        KROhkAccuPt* twin = a;
        // The twins form a ring, so the walk ends on coming back to a. A point without twins has
        // to be its own next twin.
        do {
          for (int e = 0; e < twin->GetNbThkPoints(); ++e) {
            KROhkPoint* p = twin->GetThkPoint(e);
            if (!p) continue;
            KROhkVertexRep* w = p->GetVertexRep();
            if (w) {
              if (w != v) merge(v, w);
            } else {
              p->SetMark(attached, 1);
              p->SetVertexRep(v);
              ++count;
            }
            if (staples) CollectStapleVRep(v, stapled, toStaple);
          }
          twin = twin->GetNextTwin();
        } while (twin != a);
      }
      // The count covers only points that had no rep before. When it is zero, the point is still
      // given the new rep, since the second pass needs one to merge from.
      if (!count) {
        t->SetMark(attached, 1);
        t->SetMark(orphan, 1);
        t->SetVertexRep(v);
        orphans.push_back(t);
      }
      // A rep cloned from its ancestor stands for the ancestor's vertex.
      int16_t clone = 0;
      KROhkVertexRep* source = nullptr;
      KROhkVertexRep* ancestor = v->GetAncestor(&clone, &source);
      if (ancestor && ancestor != v && clone && source == ancestor && ancestor->GetVertex())
        v->SetVertex(ancestor->GetVertex());
    }
    if (Trace()) KROPLXOutput::std_out << "KROhkHomotp::ComputeVertices: NbOrphans = " << orphans.size() << "\n";
    // An orphan joins the final rep that the youngest sons of its father
    // and of the points after it in the father's rep agree on.
    for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) {
      KROhkPoint* t = *it;
      KROhkVertexRep* own = t->GetVertexRep();
      KROhkPoint* father = t->GetFatherTpt();
      if (!own || !father || !father->GetVertexRep()) continue;
      KROhkVertexRep* agreed = nullptr;
      bool clash = false;
      for (KROhkPoint* q = father; q; q = q->GetNextFromVRep()) {
        const KROhkPoint* son = q->GetFirstSon();
        KROhkVertexRep* r = son && son != t ? son->GetVertexRep() : nullptr;
        if (!r || r == own) continue;
        // A clash stays set once found: reps R1, R2, R1 leave the orphan alone even though the
        // last one matches the first, while R1, R1 is an agreement.
        clash = clash || (agreed && agreed != r);
        agreed = r;
      }
      // The agreed rep is the one that stays, and the orphan's own rep is absorbed into it.
      if (agreed && !clash) merge(agreed, own);
    }
    // Staples come last, once all merges are done: the list no longer changes, and the pairs of
    // surfaces are judged on the full set of points of each rep.
    for (KROhkVertexRep* v : toStaple) AddStaples(context, v);
  }
}
