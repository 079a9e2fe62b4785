#include "KROComplFace.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODraftSurface.h"
#include "KROEdge.h"
#include "KROExtrapolation.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROIdentical.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KRORibErrors.h"
#include "KRORibInputs.h"
#include "KRORibTopoCleanUp.h"
#include "KRORlmClasses.h"
#include "KROScopeExit.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopOpIntError.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace {

[[noreturn]] void RaiseBadTopology(const char* file, int line) {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}
#define KRO_COMPL_BAD_TOPOLOGY() RaiseBadTopology(__FILE__, __LINE__)

bool IsLocation(int l) { return l == 1 || l == -1; }

// A draft surface whose basis is a plane (ruled along a straight edge) is
// that plane: its current limits are only the extent it was built to, so
// its complement is bordered as the plane's is, within the maximal limits.
bool IsPlanarDraftSurface(KROSurface* surface) {
  if (!surface->IsATypeOf(KROTypeDraftSurface)) return false;
  KROSurface* basis = static_cast<KRODraftSurface*>(surface)->GetBase(0);
  return basis && basis->IsATypeOf(KROTypePlane);
}

// A blend surface carried by a plane (a chamfer's between planes along a
// line) is that plane: its maximal limits, the strip it was built on, grow
// round the face by half the model size each way, so that its complement
// is bordered as the plane's is. False when the surface is no such blend or
// does not grow.
bool ExtendPlanarBlendSurface(KROSurface* surface, KROFace* face) {
  if (!surface->IsATypeOf(KROTypeFilletSurface) || !KROIsPlanarSurface(surface)) return false;
  KROGeoFactory* factory = surface->GetFactory();
  KROSurLimits box;
  face->Get2DBoundingBox(box);
  // The parameters' speeds, constant on a plane.
  KROMathPoint p;
  KROMathVector su, sv;
  surface->Evaluate(box.GetUMin(), box.GetVMin(), &p, &su, &sv);
  const double lu = su.Norm(), lv = sv.Norm();
  if (!(lu > 0.0) || !(lv > 0.0)) return false;
  const double half = 0.5 * factory->GetModelSize();
  bool grown = true;
  for (const auto& [corner, side] : {std::pair<KROSurParam, int>{KROSurParam(box.GetUMin(), box.GetVMin()), 5},
                                     std::pair<KROSurParam, int>{KROSurParam(box.GetUMax(), box.GetVMax()), 8}}) {
    std::unique_ptr<KROExtrapolSurface> grow(
        KROCreateExtrapolSurface(factory, surface, corner, side, half / lu, half / lv, 0));
    grown = grown && grow && grow->GetSolutionDiagnostic() == 1;
  }
  return grown;
}

// Whether every edge of the loop bounds a face on another surface too: the
// face is closed across its edges by its neighbours, none of them a free
// border of a skin.
bool BoundedByOtherSurfaces(KROLoop* loop, KROSurface* surface) {
  for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
    KROCell* edge = loop->GetCell(i);
    KROListPtrKROCell faces;
    if (edge) edge->GetBnddCells(nullptr, faces, 2);
    bool other = false;
    for (int32_t k = 1; k <= faces.Size() && !other; ++k)
      other = static_cast<KROFace*>(faces[k])->GetSurface() != surface;
    if (!other) return false;
  }
  return true;
}

// Whether the surface is a cylinder or a cone, or a draft surface based on
// one (its parameters are its base's).
bool TurnsRoundItsAxis(KROSurface* surface) {
  if (surface && surface->IsATypeOf(KROTypeDraftSurface)) surface = static_cast<KRODraftSurface*>(surface)->GetBase(0);
  return surface && (surface->IsATypeOf(KROTypeCylinder) || surface->IsATypeOf(KROTypeCone));
}

}  // namespace

KROFace* KROBuildComplementaryFace(KROBody* body, KROFace* face, KROLoop* loop, int border,
                                   KROLoop** createdLoop) {
  if (createdLoop) *createdLoop = nullptr;
  int16_t sense = 1;
  KROSurface* surface = face->GetSurface(&sense);
  if (!surface || !surface->GetFactory()) KRO_RIB_RAISE_INTERNAL();
  const int location = loop->GetLocation();
  // Nothing of a face that cannot be bounded stays.
  KROFactoryTransaction transaction(surface->GetFactory());
  KROFace* made = body->CreateFace();
  if (!made) KRO_RIB_RAISE_INTERNAL();
  made->SetSurface(surface, sense);
  KROLoop* created = nullptr;
  const bool planarDraft = IsPlanarDraftSurface(surface) || ExtendPlanarBlendSurface(surface, face);
  KROSurLimits restore;
  bool grew = false;
  KROScopeExit undoGrowth(KROOnError, [&] {
    if (grew) surface->SetLimits(restore);
  });
  if (location == 1 && border != 0) {
    KROSurLimits limits;
    if (border == 2 || planarDraft)
      surface->GetMaxLimits(limits);
    else
      surface->GetLimits(limits);
    // An unbounded surface is bordered within the model: each direction is
    // cut to the model size centred on the face.
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    const double half = 0.5 * surface->GetFactory()->GetModelSize();
    const double cu = 0.5 * (box.GetUMin() + box.GetUMax()), cv = 0.5 * (box.GetVMin() + box.GetVMax());
    double uLow = std::max(limits.GetUMin(), cu - half), uHigh = std::min(limits.GetUMax(), cu + half);
    // On a cylinder or a cone closed round (a face drafted from an arc of a
    // circle across the pull lies on a cone), a face of at most three
    // quarters of a turn (a half cylinder's or half cone's face) near the
    // surface's limits: one turn
    // centred on the face, the seam then running across the far side, not
    // along the face's own edge where the surface's limits start (the
    // complement grows the face on past that edge, and its parameters
    // would jump there). The surface's current limits become that turn. A
    // face round the whole turn keeps the surface's limits as its border.
    const double period = TurnsRoundItsAxis(surface) && surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0;
    const bool turned = period > 0.0 && box.GetUMax() - box.GetUMin() <= 0.75 * period &&
                        (box.GetUMin() - limits.GetUMin() < 0.25 * period ||
                         limits.GetUMax() - box.GetUMax() < 0.25 * period);
    double vLow = std::max(limits.GetVMin(), cv - half), vHigh = std::min(limits.GetVMax(), cv + half);
    if (turned) {
      uLow = cu - 0.5 * period;
      uHigh = cu + 0.5 * period;
      // Along v the border spans the model too, as a plane's, where the
      // face's neighbours close it across every edge: bordered at the
      // face's own height it would run along the face's edges. A face with
      // a free border (a skin's) keeps the surface's height, where that
      // border stops what runs on it.
      if (BoundedByOtherSurfaces(loop, surface)) {
        KROSurLimits widest;
        surface->GetMaxLimits(widest);
        vLow = std::max(widest.GetVMin(), cv - half);
        vHigh = std::min(widest.GetVMax(), cv + half);
      }
      KROSurLimits current;
      surface->GetLimits(current);
      restore = current;
      grew = true;
      surface->SetLimits(
          KROSurLimits(uLow, uHigh, std::min(current.GetVMin(), vLow), std::max(current.GetVMax(), vHigh)));
    }
    const KROSurParam low(uLow, vLow);
    const KROSurParam high(uHigh, vHigh);
    // The draft surface's current limits grow to that border, as a plane's
    // span the model, so that what is found on the complement is placed on
    // it (a point's parameters are sought within the current limits).
    if (planarDraft) {
      KROSurLimits current;
      surface->GetLimits(current);
      const KROSurLimits grown(std::min(current.GetUMin(), low.GetU()), std::max(current.GetUMax(), high.GetU()),
                               std::min(current.GetVMin(), low.GetV()), std::max(current.GetVMax(), high.GetV()));
      surface->SetLimits(grown);
      restore = current;
      grew = true;
    }
    created = static_cast<KROLoop*>(CreateBorder(body, made, &low, &high));
  }
  KROLoop* copy = body->CreateLoop(static_cast<int16_t>(location == 1 ? -1 : 1));
  made->AddDomain(copy);
  KROComplFace::CopyLoop(loop, face, copy, made);
  transaction.Commit();
  if (createdLoop) *createdLoop = created;
  return made;
}

KROComplFace::KROComplFace(KROBody* body, KROFace* face, KROLoop* loop) { Set(body, face, loop); }

KROComplFace::~KROComplFace() {
  try {
    Reset();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
}

void KROComplFace::Set(KROBody* body, KROFace* face, KROLoop* loop, KROFace* secondFace, KROLoop* secondLoop) {
  if (!body || !face || !loop) KRO_RIB_RAISE_INTERNAL();
  // A removed object, or one of another factory than the body's, is
  // refused as a missing one, before anything is read from it.
  KROGeoFactory* factory = body->GetFactory();
  if (!KRORibIsLive(body, factory) || !KRORibIsLive(face, factory) || !KRORibIsLive(loop, factory) ||
      (secondFace && !KRORibIsLive(secondFace, factory)) || (secondLoop && !KRORibIsLive(secondLoop, factory)))
    KRO_RIB_RAISE_INTERNAL();
  if (loop->GetOwningCell() != face) KRO_COMPL_BAD_TOPOLOGY();
  if (!IsLocation(loop->GetLocation())) KRO_RIB_RAISE(KRORibBadLocation);
  if (secondFace)
    for (int32_t i = 1; i <= secondFace->GetNbDomains(); ++i) {
      KRODomain* d = secondFace->GetDomain(i);
      if (!d) KRO_RIB_RAISE_INTERNAL();
      if (d != secondLoop && d->GetLowDimension() == 1 && !IsLocation(d->GetLocation()))
        KRO_RIB_RAISE(KRORibBadLocation);
    }
  Reset();
  _exported = 0;
  const bool outer = loop->GetLocation() == 1;
  // Nothing of a face that cannot be bounded stays, and this one stays
  // empty.
  KROFactoryTransaction transaction(body->GetFactory());
  // The surface border bounds the new face only when no second face does.
  KROLoop* created = nullptr;
  KROFace* made = KROBuildComplementaryFace(body, face, loop, secondFace ? 0 : 1, &created);
  if (secondFace)
    for (int32_t i = 1; i <= secondFace->GetNbDomains(); ++i) {
      KRODomain* d = secondFace->GetDomain(i);
      if (d == secondLoop || d->GetLowDimension() != 1) continue;
      const int l = d->GetLocation();
      if (l == -1 || (l == 1 && outer)) {
        KROLoop* n = body->CreateLoop(static_cast<int16_t>(l));
        made->AddDomain(n);
        CopyLoop(static_cast<KROLoop*>(d), secondFace, n, made);
      }
    }
  transaction.Commit();
  _initialFace = face;
  _initialLoop = loop;
  _body = body;
  _complFace = made;
  _createdLoop = created;
}

void KROComplFace::Reset() {
  ClearChains();
  if (_refCount > 0) KRO_COMPL_BAD_TOPOLOGY();
  if (!_exported && _complFace && _body) {
    KROFace* face = _complFace;
    _complFace = nullptr;
    CleanAndRemove(_body, face, nullptr, nullptr, nullptr, 0);
  }
  _exported = 0;
  _body = nullptr;
  _initialFace = _complFace = nullptr;
  _initialLoop = _createdLoop = nullptr;
  _refCount = 0;
}

void KROComplFace::CopyLoop(KROLoop* loop, KROFace* face, KROLoop* newLoop, KROFace* newFace) {
  if (!loop || !face || !newLoop || !newFace) KRO_RIB_RAISE_INTERNAL();
  if (!IsLocation(loop->GetLocation()) || !IsLocation(newLoop->GetLocation())) KRO_RIB_RAISE(KRORibBadLocation);
  KROListPtrKROCell edges;
  int16_t* orientations = nullptr;
  struct Free {
    int16_t*& p;
    ~Free() { std::free(p); }
  } freeing{orientations};
  GetBorderCells(face, loop, edges, orientations);
  const bool forward = loop->GetLocation() == newLoop->GetLocation();
  const int32_t n = edges.Size();
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = forward ? k : n - 1 - k;
    KROCell* cell = edges[i + 1];
    const int16_t o = orientations[i];
    if (o != 1 && o != -1) KRO_RIB_RAISE(KRORibBadSide);
    if (!cell || cell->GetDimension() != 1) KRO_RIB_RAISE(KRORibBadDimension);
    KROGeometry* pcurve = cell->GetGeometryOnCell(face, o);
    newFace->AddBoundingCell(cell, static_cast<int16_t>(forward ? o : -o), newLoop, pcurve);
  }
  newLoop->Done();
}

void KROComplFace::CopyFace(KROFace* face, int) {
  if (!_complFace || !face || !_body) return;
  if (!KRORibIsLive(face, _body->GetFactory())) KRO_RIB_RAISE_INTERNAL();
  const int32_t n = face->GetNbDomains();
  for (int32_t i = 1; i <= n; ++i) {
    KRODomain* d = face->GetDomain(i);
    if (!d || d->GetLowDimension() != 1) continue;
    KROLoop* inner = _body->CreateLoop(-1);
    _complFace->AddDomain(inner);
    CopyLoop(static_cast<KROLoop*>(d), face, inner, _complFace);
  }
}

int32_t KROComplFace::Release() {
  if (_refCount == 0) KRO_RIB_RAISE(KRORibBadTopology);
  return --_refCount;
}

KROFace* KROComplFace::ExportComplementaryFace() {
  if (!_complFace) KRO_COMPL_BAD_TOPOLOGY();
  _exported = 1;
  return _complFace;
}

KROFace* KROComplFace::UnExportComplementaryFace() {
  if (!_complFace) KRO_COMPL_BAD_TOPOLOGY();
  _exported = 0;
  return _complFace;
}

KROLoop* KROComplFace::IsCellOnLink(KROCell* cell, bool throughSupports) {
  if (!_initialLoop || !cell) return nullptr;
  // A removed cell, or one of another factory, lies on no link.
  if (_body && !KRORibIsLive(cell, _body->GetFactory())) return nullptr;
  if (throughSupports && _body) {
    KROTopologicalOperator op(_body->GetFactory(), nullptr, _body);
    KROListPtrKROCell supports;
    op.GetAllCellSupports(cell, supports);
    for (int32_t i = 1; i <= supports.Size(); ++i)
      if (KROLoop* l = IsCellOnLink(supports[i], false)) return l;
  }
  if (cell->GetDimension() == 1) return _initialLoop->Owns(cell) ? _initialLoop : nullptr;
  if (cell->GetDimension() == 0) {
    KROListPtrKROCell edges;
    GetBnddEdgesOnFaceAndLoop(static_cast<KROVertex*>(cell), _initialFace, _initialLoop, 2, edges);
    return edges.Size() > 0 ? _initialLoop : nullptr;
  }
  return nullptr;
}

void KROComplFace::AppendNuplet(KROTopRibNuplet* nuplet, int32_t track, int32_t* chain, int32_t* position,
                                int16_t& orientation) {
  int32_t c = chain ? *chain : 0;
  if (c < 0 || c > GetNbChains()) KRO_RIB_RAISE(KRORibBadIndex);
  if (c == 0) {
    _chains.emplace_back();
    c = GetNbChains();
    if (chain) *chain = c;
  }
  if (orientation == 2) orientation = 1;
  Chain& ch = _chains[static_cast<size_t>(c - 1)];
  const int32_t at = position ? *position : 0;
  if (at > 0 && at <= static_cast<int32_t>(ch.nuplets.size())) {
    const size_t k = static_cast<size_t>(at - 1);
    ch.nuplets.insert(ch.nuplets.begin() + static_cast<std::ptrdiff_t>(k), nuplet);
    ch.orientations.insert(ch.orientations.begin() + static_cast<std::ptrdiff_t>(k), orientation);
    ch.tracks.insert(ch.tracks.begin() + static_cast<std::ptrdiff_t>(k), track);
    return;
  }
  ch.nuplets.push_back(nuplet);
  ch.orientations.push_back(orientation);
  ch.tracks.push_back(track);
  if (position) *position = static_cast<int32_t>(ch.nuplets.size());
}

int32_t KROComplFace::GetChainLength(int32_t chain) const {
  if (chain < 1 || chain > GetNbChains()) return 0;
  return static_cast<int32_t>(_chains[static_cast<size_t>(chain - 1)].nuplets.size());
}

KROTopRibNuplet* KROComplFace::GetChainNuplet(int32_t chain, int32_t position) const {
  if (position < 1 || position > GetChainLength(chain)) return nullptr;
  return _chains[static_cast<size_t>(chain - 1)].nuplets[static_cast<size_t>(position - 1)];
}

int16_t KROComplFace::GetChainOrientation(int32_t chain, int32_t position) const {
  if (position < 1 || position > GetChainLength(chain)) return 0;
  return _chains[static_cast<size_t>(chain - 1)].orientations[static_cast<size_t>(position - 1)];
}

int32_t KROComplFace::GetChainTrack(int32_t chain, int32_t position) const {
  if (position < 1 || position > GetChainLength(chain)) return 0;
  return _chains[static_cast<size_t>(chain - 1)].tracks[static_cast<size_t>(position - 1)];
}

KROVertex* KROComplFace::GetEndVertex(int32_t chain, int side) const {
  const int32_t n = GetChainLength(chain);
  if (n == 0) return nullptr;
  const int32_t at = side == -1 ? 1 : n;
  const Chain& ch = _chains[static_cast<size_t>(chain - 1)];
  KROTopRibNuplet* nuplet = ch.nuplets[static_cast<size_t>(at - 1)];
  if (!nuplet) return nullptr;
  return nuplet->GetEndVertex(side * ch.orientations[static_cast<size_t>(at - 1)], ch.tracks[static_cast<size_t>(at - 1)]);
}

void KROComplFace::ConcatNupletList() {
  for (int32_t i = 2; i <= GetNbChains(); ++i) {
    KROVertex* s = GetEndVertex(i, -1);
    KROVertex* e = GetEndVertex(i, 1);
    int32_t found = 0;
    int a = 0, b = 0;
    for (int32_t k = 1; k < i && !found; ++k) {
      KROVertex* ks = GetEndVertex(k, -1);
      KROVertex* ke = GetEndVertex(k, 1);
      if (s && s == ks) {
        a = 1, b = -1;
      } else if (e && e == ks) {
        a = -1, b = 1;
      } else if (s && s == ke) {
        a = 1, b = 1;
      } else if (e && e == ke) {
        a = -1, b = -1;
      } else {
        continue;
      }
      found = k;
    }
    if (!found) continue;
    const int32_t target = a == -1 ? i : found;
    const int32_t source = a == -1 ? found : i;
    Chain& src = _chains[static_cast<size_t>(source - 1)];
    if (b == -1) {
      for (int16_t& o : src.orientations) o = static_cast<int16_t>(-o);
      std::reverse(src.nuplets.begin(), src.nuplets.end());
      std::reverse(src.orientations.begin(), src.orientations.end());
      std::reverse(src.tracks.begin(), src.tracks.end());
    }
    Chain& dst = _chains[static_cast<size_t>(target - 1)];
    dst.nuplets.insert(dst.nuplets.end(), src.nuplets.begin(), src.nuplets.end());
    dst.orientations.insert(dst.orientations.end(), src.orientations.begin(), src.orientations.end());
    dst.tracks.insert(dst.tracks.end(), src.tracks.begin(), src.tracks.end());
    _chains.erase(_chains.begin() + (source - 1));
  }
}

void KROComplFace::RemoveUnnecessaryExtrRib() {
  if (_chains.empty()) return;
  ConcatNupletList();
  for (int32_t c = 1; c <= GetNbChains(); ++c) {
    KROVertex* first = GetEndVertex(c, -1);
    KROVertex* last = GetEndVertex(c, 1);
    const bool closed = first && first == last;
    if (!closed && !(first && last && IsCellOnLink(first, true) && IsCellOnLink(last, true))) continue;
    for (KROTopRibNuplet* n : _chains[static_cast<size_t>(c - 1)].nuplets) {
      // Only outgoing relimitation nuplets carry extrapolation edge ribbons.
      KRORlmOutNuplet* out = dynamic_cast<KRORlmOutNuplet*>(static_cast<KROTopRibObject*>(n));
      if (!out || out->GetRlmType() != 2) continue;
      for (int end : {-1, 1}) {
        int direction = 0;
        int16_t orientation = 0;
        KROTopRib* ribbon = out->GetExtrapolationEdgeRibbon(end, direction, orientation);
        if (!ribbon) continue;
        KROTopRibNuplet* extreme = out->GetLastExtrapolationEdgeNuplet(end);
        KROVertex* v = extreme ? extreme->GetEndVertex(direction != 0 ? direction : end, 1) : nullptr;
        if (!v || !IsCellOnLink(v, true)) out->RemoveExtrapolationEdgeRibbon(end, 0);
      }
    }
  }
}
