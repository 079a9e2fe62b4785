// Curve/body intersection: the curve against the faces of the body, pruned
// by boxes, keeping the points inside the faces.
#include <memory>

#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KROCellLocationData.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionBodyBody.h"
#include "KROIntersectionCrvSur.h"
#include "KROMathBox.h"
#include "KROMathLine.h"
#include "KROObjectArgument.h"
#include "KROSurface.h"
#include "KROTopOpErrorConverter.h"

// Run works through nested box tests, from body to domain to face, and calls the curve/surface
// operator only on faces that survive them. Points kept go into three parallel arrays (curve
// parameter, surface parameters, face) that share one cursor. The readers trigger Run themselves
// while _hasRun is 0. Domain boxes and face lists depend on the body alone, so they outlive a
// change of curve.
struct KROIntersectionCurveBody::Domain {
  KRODomain* domain = nullptr;
  KROMathBox box;
  std::vector<KROFace*> faces;
  bool faced = false;
};

// A null curve or body is accepted here; Run then finds no points.
KROIntersectionCurveBody::KROIntersectionCurveBody(KROGeoFactory* factory, KROCurve* curve, KROBody* body)
    : _factory(factory), _body(body), _curve(curve) {
  KRO_TRY {
    if (!factory) KROCheckObjectArgument(nullptr, "factory");
    if (curve) KROCheckObjectArgument(curve, "curve", factory);
    if (body) KROCheckObjectArgument(body, "body", factory);
  }
  KRO_CATCH(KROError, e) {
    KROTopOpErrorConverter(e);
    e->Throw(nullptr, 0, nullptr);
  }
  KRO_ENDTRY
}

KROIntersectionCurveBody::~KROIntersectionCurveBody() {
  for (Domain* d : _domains) delete d;
  delete _op;
  delete _faceData;
}

void KROIntersectionCurveBody::SetCurve(KROCurve* curve) {
  // Only the results become stale; the next reader or Run call rebuilds them.
  _curve = curve;
  _hasRun = 0;
}

void KROIntersectionCurveBody::Run() {
  _cursor = -1;
  _crvParams.clear();
  _surParams.clear();
  _faces.clear();
  // Set before the early returns, so an empty result also counts as computed.
  _hasRun = 1;
  if (!_curve || !_body) return;
  KROMathBox curveBox, bodyBox;
  _curve->GetBoundingBox(curveBox);
  _body->GetBoundingBox(bodyBox);
  const double tol = _factory->GetResolution();
  curveBox.Inflate(tol);
  bodyBox.Inflate(tol);
  if (!curveBox.IsIntersecting(bodyBox)) return;
  const std::unique_ptr<KROMathGeometry> definition(_curve->GetMathDefinition());
  // A slanted line can miss a body whose box its own box overlaps: in the plane, the line from
  // (0,0) to (10,10) misses the box [8,9] x [1,2].
  if (auto* line = dynamic_cast<KROMathLine*>(definition.get())) {
    if (!bodyBox.IsIntersecting(*line, tol)) return;
  }
  if (!_domainsPrepared) {
    _domainsPrepared = true;
    for (int32_t i = 1; i <= _body->GetNbDomains(); ++i) {
      KRODomain* d = _body->GetDomain(i);
      if (d->GetLowDimension() < 2) continue;
      auto* entry = new Domain;
      entry->domain = d;
      d->GetBoundingBox(entry->box);
      entry->box.Inflate(tol);
      _domains.push_back(entry);
    }
  }
  for (Domain* d : _domains) {
    if (!d->box.IsIntersecting(curveBox)) continue;
    // Faces are listed when a curve first reaches the domain's box; the flag keeps a domain with
    // no faces from being asked again.
    if (!d->faced) {
      KROListPtrKROCell faces;
      d->domain->GetAllCells(faces, 2);
      for (int i = 1; i <= faces.Size(); ++i) d->faces.push_back(static_cast<KROFace*>(faces[i]));
      d->faced = true;
    }
    for (KROFace* face : d->faces) {
      KROMathBox fb;
      face->GetBoundingBox(fb);
      fb.Inflate(tol);
      if (!fb.IsIntersecting(curveBox)) continue;
      KROSurface* s = face->GetSurface();
      if (!_op)
        _op = new KROIntersectionCrvSur(_factory, _curve, s);
      else {
        // The operator is reused between faces and runs, so it may still hold the previous curve.
        _op->SetCurve(_curve);
        _op->SetSurface(s);
      }
      KROSurLimits box;
      face->Get2DBoundingBox(box);
      // This rectangle only bounds the face, so points found in it still need the location test
      // below.
      _op->HoldDomain(box);
      _op->Run();
      _op->BeginningPoint();
      while (_op->NextPoint()) {
        KROCrvParam t(0.0);
        KROSurParam uv;
        _op->GetCrvParam(t);
        _op->GetSurParam(uv);
        // The classifier is built at a face's first point and serves its following ones; faces
        // without points never need one.
        if (_dataFace != face) {
          delete _faceData;
          _faceData = new FaceLocationData(_factory, face);
          _dataFace = face;
        }
        if (_faceData->GetLocation(uv) == 1) continue;
        // Nothing merges entries: a point accepted on two faces is stored twice, once with each.
        _crvParams.push_back(t);
        _surParams.push_back(uv);
        _faces.push_back(face);
      }
    }
  }
}

void KROIntersectionCurveBody::RunIfNeeded(bool resetCursor) {
  if (_hasRun) return;
  Run();
  if (resetCursor) _cursor = -1;
}

void KROIntersectionCurveBody::BeginningPoint() {
  RunIfNeeded(true);
  _cursor = -1;
}

// With two points, successive calls return 1, 1, 0; the 0 resets the cursor, so a further call
// starts over.
int KROIntersectionCurveBody::NextPoint() {
  RunIfNeeded(true);
  ++_cursor;
  if (_cursor >= static_cast<int>(_faces.size())) {
    _cursor = -1;
    return 0;
  }
  return 1;
}

int KROIntersectionCurveBody::GetNumberOfPointSolutions() {
  RunIfNeeded(true);
  return static_cast<int>(_faces.size());
}

void KROIntersectionCurveBody::GetCrvParam(KROCrvParam& param) {
  RunIfNeeded(true);
  // Without a current point the caller's value stays unchanged.
  if (_cursor >= 0) param = _crvParams[static_cast<size_t>(_cursor)];
}

void KROIntersectionCurveBody::GetSurParam(KROSurParam& param) {
  RunIfNeeded(true);
  if (_cursor >= 0) param = _surParams[static_cast<size_t>(_cursor)];
}

KROFace* KROIntersectionCurveBody::GetCell() {
  RunIfNeeded(true);
  return _cursor >= 0 ? _faces[static_cast<size_t>(_cursor)] : nullptr;
}
