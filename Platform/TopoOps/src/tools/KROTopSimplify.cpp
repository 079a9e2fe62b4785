// Merging of neighbouring faces on one support.
#include "KROTopSimplify.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIdentical.h"
#include "KROListPtr.h"
#include "KROLoop.h"
#include "KROMathBase.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopCutting.h"
#include "KROTopFaceSplitter.h"

namespace kro_topoops {

namespace {

// Normal of a face use at the middle of its parameter box.
KROMathVector UseNormal(KROFace* f, int16_t side, bool inVolume, KROMathPoint* at = nullptr) {
  KROSurParam uv;
  KROMathPoint p;
  if (!KROTopInteriorPoint(f, 1e-9, uv, p)) return KROMathVector();
  if (at) *at = p;
  KROTopFaceUse u;
  u.face = f;
  u.side = side;
  u.volume = inVolume ? f : nullptr;  // only the presence matters
  return KROTopOutwardNormal(u, uv);
}

double Area(KROFace* f) {
  double a = 0.0;
  for (int32_t d = 1; d <= f->GetNbDomains(); ++d) a += static_cast<KROLoop*>(f->GetDomain(d))->CalcArea();
  return a;
}

}  // namespace

int KROTopSameSupport(KROGeoFactory* factory, KROFace* a, int16_t sideA, KROFace* b, int16_t sideB) {
  int16_t oa = 1, ob = 1;
  KROSurface* sa = a->GetSurface(&oa);
  KROSurface* sb = b->GetSurface(&ob);
  if (!sa || !sb) return 0;
  if (sa == sb) return oa * sideA == ob * sideB ? 1 : 0;
  const double tol = factory->GetResolution();
  const bool planes = dynamic_cast<KROPlane*>(sa) && dynamic_cast<KROPlane*>(sb);
  if (planes) {
    // Cheap refusals first: planes that are not parallel, or apart.
    KROMathDirection n1, n2;
    sa->EvaluateNormal(0.0, 0.0, n1);
    sb->EvaluateNormal(0.0, 0.0, n2);
    if (1.0 - std::fabs(KROMathVector(n1) * KROMathVector(n2)) > 1.0 - std::cos(factory->GetResolution(1))) return 0;
    KROMathPoint oa, ob;
    sa->Evaluate(0.0, 0.0, &oa);
    sb->Evaluate(0.0, 0.0, &ob);
    if (std::fabs((ob - oa) * KROMathVector(n1)) > tol) return 0;
  } else if (sa->GetTypeCode() != sb->GetTypeCode()) {
    return 0;  // identical supports of different kinds are not merged
  }
  KROMathPoint pa, pb;
  const KROMathVector na = UseNormal(a, sideA, true, &pa), nb = UseNormal(b, sideB, true, &pb);
  if (na.IsNull() || nb.IsNull() || na * nb <= 0.0) return 0;
  if (planes) {
    // Coincident planes: each face's point on the other plane.
    KROSurParam uv;
    double d = 0.0;
    if (!sa->GetParamOfPoint(pb, uv, nullptr, &d) || d > tol) return 0;
    if (!sb->GetParamOfPoint(pa, uv, nullptr, &d) || d > tol) return 0;
    return 1;
  }
  std::unique_ptr<KROIdentical> same(CreateIdentical(factory, sa, sb, 1));
  same->Run();
  return same->IsIdentical() ? 1 : 0;
}

int KROTopMergeFaces(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal) {
  int merges = 0;
  for (bool again = true; again;) {
    again = false;
    // Shells of the body: those of its volumes and its skins.
    std::vector<std::pair<KRODomain*, KROCell*>> shells;
    for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
      KRODomain* d = body->GetDomain(i);
      if (!d) continue;
      if (d->GetLowDimension() == 2) shells.push_back({d, nullptr});
      if (d->GetLowDimension() != 3) continue;
      for (int32_t k = 1; k <= d->GetNbCellUses(); ++k) {
        KROCell* v = d->GetCell(k);
        for (int32_t s = 1; v && s <= v->GetNbDomains(); ++s) shells.push_back({v->GetDomain(s), v});
      }
    }
    for (const auto& sh : shells) {
      KRODomain* shell = sh.first;
      std::map<KROCell*, std::vector<KROFace*>> facesOfEdge;
      std::map<KROFace*, int16_t> sideOf;
      for (int32_t k = 1; k <= shell->GetNbCellUses(); ++k) {
        int16_t side = 1;
        KROCell* c = shell->GetCell(k, &side);
        if (!c || c->GetDimension() != 2) continue;
        KROFace* f = static_cast<KROFace*>(c);
        sideOf[f] = side;
        std::unique_ptr<KROBoundaryIterator> it(f->CreateBoundaryIterator());
        while (KROCell* e = it->Next())
          if (e->GetDimension() == 1) facesOfEdge[e].push_back(f);
      }
      for (const auto& entry : facesOfEdge) {
        if (entry.second.size() != 2) continue;
        KROFace* a = entry.second[0];
        KROFace* b = entry.second[1];
        if (a == b) continue;
        if (!KROTopSameSupport(factory, a, sideOf[a], b, sideOf[b])) continue;
        KROTopFaceCut cut;
        cut.face = a;
        cut.joined.push_back(b);
        std::vector<KROFace*> merged;
        try {
          merged = KROTopSplitFace(factory, body, cut);
        } catch (...) {
          continue;  // not mergeable as one piece: leave both faces
        }
        // One face covering both, or nothing (two faces of a closed
        // surface meeting along two separate edges make no single face).
        if (merged.size() != 1 || std::fabs(Area(merged.front()) - Area(a) - Area(b)) >
                                      1e-9 * std::max(1.0, std::fabs(Area(a)) + std::fabs(Area(b)))) {
          for (KROFace* m : merged) factory->Remove(m, 0);
          continue;
        }
        KROFace* m = merged.front();
        const int16_t side = sideOf[a];
        if (sh.second) {
          sh.second->RemoveBoundingCell(a, shell);
          sh.second->RemoveBoundingCell(b, shell);
          sh.second->AddBoundingCell(m, side, shell);
        } else {
          shell->RemoveCell(a);
          shell->RemoveCell(b);
          shell->AddCell(m, side);
        }
        if (journal) {
          KROListPtrKROGeometry olds, news;
          olds.Append(a);
          olds.Append(b);
          news.Append(m);
          journal->Report(KROPLXJournal::Absorption, olds, news);
        }
        ++merges;
        again = true;
        break;
      }
      if (again) break;
    }
  }
  return merges;
}

}  // namespace kro_topoops
