// The topological extrusion: every (center cell, profile cell) pair made
// once, its boundary built from the boundaries of the pair, the swept faces'
// loops re-threaded and registered, swept face domains merged into one
// volume.
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKindCast.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROSweepKinds.h"
#include "KROSweepSpec.h"

using kro_brepops::BrepCell;
using kro_brepops::SpecCell;

namespace {

int16_t Unit(int16_t orientation) { return orientation == -1 ? -1 : 1; }

}  // namespace

template <class Visit>
void KROSweepEngine::WalkBoundary(KROCell* of, int increase, KROCell* created, KRODomain* fallback,
                                  const Visit& visit) {
  std::unique_ptr<KROBoundaryIterator> it(of->CreateBoundaryIterator());
  KRODomain* target = fallback;
  int16_t s = 1, fresh = 0;
  KRODomain* domain = nullptr;
  while (KROCell* b = it->Next(&s, &domain, &fresh)) {
    if (fresh) target = DomainExtrude(domain, increase < 0 ? b->GetDimension() : increase, created, fallback);
    visit(b, Unit(s), target);
  }
}

KROBody* KROSweepEngine::TopoExtrude(KROBody* center, KROBody* profile) {
  // The geometry stays as it is during the extrusion: each pair's
  // orientation is worked out once (released however the extrusion ends).
  std::vector<PairOrientation> orientations;
  struct Scope {
    std::vector<PairOrientation>*& slot;
    ~Scope() { slot = nullptr; }
  } scope{_orientations};
  _orientations = &orientations;
  _mergedVolume = false;
  for (auto& limit : _limits)
    if (limit) {
      limit->SetBrepCellList(profile->GetNbDomains());
      for (int32_t i = 1; i <= profile->GetNbDomains(); ++i) limit->SetBrepCell(i, nullptr);
    }
  for (int32_t i = 1; i <= center->GetNbDomains(); ++i)
    for (int32_t j = 1; j <= profile->GetNbDomains(); ++j) {
      KRODomain* d = TopoExtrude(center->GetDomain(i), profile->GetDomain(j));
      if (!d) continue;
      if (!_result) _result = _factory->CreateBody();
      _result->AddDomain(d);
    }
  return _result;
}

KRODomain* KROSweepEngine::TopoExtrude(KRODomain* center, KRODomain* profile) {
  if (profile->GetLowDimension() > 2) return nullptr;
  if (IsDegenerate(profile)) return nullptr;
  const int16_t dim = static_cast<int16_t>(profile->GetLowDimension() + center->GetLowDimension());
  KRODomain* created = _result->CreateDomain(dim, 3, 3);
  for (int32_t c = 1; c <= center->GetNbCellUses(); ++c) {
    int16_t oc = 1;
    KROCell* cc = center->GetCell(c, &oc);
    for (int32_t p = 1; p <= profile->GetNbCellUses(); ++p) {
      int16_t op = 1;
      KROCell* pc = profile->GetCell(p, &op);
      BrepCell* record = TopoExtrude(GetCenter(cc), GetProfile(pc));
      if (KROCell* cell = record->GetBCell())
        if (!created->Owns(cell)) created->AddCell(cell, static_cast<int16_t>(Unit(oc) * Unit(op)));
    }
  }
  return dim == 3 ? TopoMerge(center, profile, created) : created;
}

BrepCell* KROSweepEngine::TopoExtrude(SpecCell* center, SpecCell* profile) {
  BrepCell* record = GetBrepCell(center, profile);
  if (record->GetBCell()) return record;
  KROCell* cc = center->GetCell();
  KROCell* pc = profile->GetCell();
  const int dc = cc->GetDimension(), dp = pc->GetDimension();
  if (dc == 1 && dp == 1 && !profile->IsFree(*_profileSpec)) return record;
  if (dc == 0 && dp == 2 && !center->IsFree(*_centerSpec)) return record;
  const int16_t dim = static_cast<int16_t>(dc + dp);
  KROCell* cell = _result->CreateCell(dim);
  const int16_t o = GetOrientation(cc, pc);
  record->SetBCell(cell);
  const int16_t side = dim == 3 ? o : 1;
  KRODomain* first = nullptr;
  if (dim >= 2) {
    first = _result->CreateDomain(static_cast<int16_t>(dim - 1), dim, 1);
    cell->AddDomain(first);
  }
  // A face swept by a profile edge along a center edge takes its four
  // edges in loop order (profile copy, trail, profile copy, trail): the
  // edges bound for its first domain are held back until all are made and
  // then bound in that order, and only more or fewer than four go to that
  // domain as they came.
  const bool lateral = dc == 1 && dp == 1 && first;
  // A face's children note it, with their side, and an edge notes its
  // ends (the faces a prism's edge bounds, and the sides of its vertices,
  // are then known without asking the body).
  BrepCell* e[4];
  KROCell* ec[4];
  int16_t es[4];
  int held = 0;  // -1: more than four, bound as they came
  auto add = [&](BrepCell* made, KROCell* child, int16_t s, KRODomain* target) {
    cell->AddBoundingCell(child, s, target, nullptr);
    if (dim == 2) made->NoteBoundFace(cell, s);
    if (dim == 1) record->NoteEnd(child, s);
  };
  auto bind = [&](BrepCell* made, int16_t s, KRODomain* target) {
    KROCell* child = made->GetBCell();
    if (!child) return;
    if (lateral && target == first && held >= 0) {
      if (held < 4) {
        e[held] = made;
        ec[held] = child;
        es[held++] = s;
        return;
      }
      for (int i = 0; i < 4; ++i) add(e[i], ec[i], es[i], first);
      held = -1;
    }
    add(made, child, s, target);
  };
  if (dp > 0)
    WalkBoundary(pc, dc, cell, first, [&](KROCell* b, int16_t s, KRODomain* target) {
      bind(TopoExtrude(center, GetProfile(b)), GetSide(side, s, cc), target);
    });
  if (dc > 0)
    WalkBoundary(cc, -1, cell, first, [&](KROCell* b, int16_t s, KRODomain* target) {
      bind(TopoExtrude(GetCenter(b), profile), GetSide(side, s, b), target);
    });
  if (lateral && held == 4) {
    // The first domain is the face's loop when it is its only domain;
    // beside others, a loop of its own goes after them.
    KRODomain* loop = first;
    if (cell->GetNbDomains() != 1) {
      cell->RemoveDomain(first);
      _factory->Remove(first, 0);
      loop = _result->CreateDomain(1, 2, 1);
      cell->AddDomain(loop);
    }
    for (int i : {0, 2, 1, 3}) add(e[i], ec[i], Unit(es[i]), loop);
  } else if (lateral) {
    for (int i = 0; i < held; ++i) add(e[i], ec[i], es[i], first);
  }
  if (dim == 2)
    for (int32_t i = 1; i <= cell->GetNbDomains(); ++i) AddLoop(cell->GetDomain(i));
  return record;
}

KRODomain* KROSweepEngine::DomainExtrude(KRODomain* source, int increase, KROCell* created, KRODomain* fallback) {
  if (!source || source->GetLocation() == 1 || (source->GetLocation() == -1 && increase == 1)) return fallback;
  KRODomain* domain = _result->CreateDomain(static_cast<int16_t>(source->GetLowDimension() + increase),
                                            created->GetDimension(), source->GetLocation());
  created->AddDomain(domain);
  return domain;
}

int16_t KROSweepEngine::GetSide(int16_t orientation, int16_t side, const KROCell* cell) {
  if (side != 1 && side != -1) return side;
  if (cell->GetDimension() != 0) side = static_cast<int16_t>(-side);
  if (orientation == -1) side = static_cast<int16_t>(-side);
  return side;
}

int16_t KROSweepEngine::GetOrientation(KROCell* center, KROCell* profile) {
  const int16_t op = Unit(profile->GetGeometryOrientation());
  const int16_t oc = Unit(center->GetGeometryOrientation());
  if (center->GetDimension() != 1 || profile->GetDimension() != 2) return static_cast<int16_t>(op * oc);
  if (_orientations)
    for (const PairOrientation& known : *_orientations)
      if (known.center == center && known.profile == profile) return known.orientation;
  const KROSurParam uv = GetPointOnFace(profile);
  KROSurface* surface = static_cast<KROFace*>(profile)->GetSurface();
  KROMathVector su, sv;
  surface->Evaluate(uv.GetU(), uv.GetV(), nullptr, &su, &sv);
  KROEdgeCurve* curve = static_cast<KROEdge*>(center)->GetCurve();
  const KROMathDirection t = _geoDef->GetDeriv(surface, uv, curve);
  const KROMathVector n = su ^ sv;
  const int s = n * KROMathVector(t) >= 0.0 ? 1 : -1;
  // The sweep direction is the curve's own: the edge's orientation on its
  // curve relates it to the edge, whichever way the wire runs along it.
  const auto o = static_cast<int16_t>(op * oc * s);
  if (_orientations) _orientations->push_back({center, profile, o});
  return o;
}

KROSurParam KROSweepEngine::GetPointOnFace(KROCell* face) {
  std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  while (KROCell* edge = it->Next()) {
    if (IsDegenerate(edge)) continue;
    auto* pcurve = KROKindCast<KROPCurve>(edge->GetGeometryOnCell(face));
    if (!pcurve) continue;
    KROCrvLimits limits;
    pcurve->GetLimits(limits);
    KROMathPoint2D uv;
    pcurve->EvaluateUV(limits.GetLowValue() + limits.GetLength() * 0.5, &uv);
    return KROSurParam(uv.GetX(), uv.GetY());
  }
  RaiseInput(2, "TopOpInInvalidProfileBody");
}

KRODomain* KROSweepEngine::TopoMerge(KRODomain* center, KRODomain* profile, KRODomain* created) {
  if (created->GetNbCellUses() <= 1) return created;
  KRODomain* lump = _result->CreateDomain(3, 3, 3);
  KROCell* volume = _result->CreateCell(3);
  _mergedVolume = true;
  lump->AddCell(volume, 1);
  KRODomain* shell = _result->CreateDomain(2, 3, 1);
  volume->AddDomain(shell);
  // Side faces from the profile faces' edges, then the end faces at the
  // center edges' vertices.
  for (int32_t f = 1; f <= profile->GetNbCellUses(); ++f) {
    KROCell* face = profile->GetCell(f);
    WalkBoundary(face, 1, volume, shell, [&](KROCell* e, int16_t s, KRODomain* target) {
      for (int32_t c = 1; c <= center->GetNbCellUses(); ++c) {
        KROCell* ce = center->GetCell(c);
        KROCell* side = GetBrepCell(GetCenter(ce), GetProfile(e))->GetBCell();
        if (side) volume->AddBoundingCell(side, GetSide(GetOrientation(ce, face), s, ce), target, nullptr);
      }
    });
  }
  for (int32_t c = 1; c <= center->GetNbCellUses(); ++c) {
    KROCell* ce = center->GetCell(c);
    WalkBoundary(ce, 0, volume, shell, [&](KROCell* v, int16_t s, KRODomain* target) {
      for (int32_t f = 1; f <= profile->GetNbCellUses(); ++f) {
        KROCell* face = profile->GetCell(f);
        KROCell* cap = GetBrepCell(GetCenter(v), GetProfile(face))->GetBCell();
        if (cap) volume->AddBoundingCell(cap, GetSide(GetOrientation(ce, face), s, v), target, nullptr);
      }
    });
  }
  for (int32_t c = 1; c <= center->GetNbCellUses(); ++c)
    for (int32_t f = 1; f <= profile->GetNbCellUses(); ++f)
      GetBrepCell(GetCenter(center->GetCell(c)), GetProfile(profile->GetCell(f)))->SetBCell(nullptr);
  for (int32_t i = created->GetNbCellUses(); i >= 1; --i) {
    KROCell* cell = created->GetCell(i);
    created->RemoveCell(cell);
    _factory->Remove(cell, 0);
  }
  _factory->Remove(created, 0);
  return lump;
}

void KROSweepEngine::AddLoop(KRODomain* loop) {
  if (!loop) return;
  if (_loops.capacity() < 6) _loops.reserve(6);
  _loops.push_back(loop);
}

void KROSweepEngine::CloseLoops() {
  if (!_result) return;
  for (KRODomain* loop : _loops)
    if (loop && !loop->IsDone()) loop->Done();
}
