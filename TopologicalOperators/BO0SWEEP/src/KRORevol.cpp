// The revolution: a profile turned about an axis between two angles; the
// center is a circle of radius 10 about the axis, in two edges for a full
// turn.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROCircle.h"
#include "KROKernelTolerances.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathBox.h"
#include "KROMathBox2D.h"
#include "KROMathLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSweep.h"
#include "KROSweepBoxes.h"
#include "KROSweepJournal.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

// Radius of the circular center.
constexpr double kCenterRadius = 10.0;
// A full turn starts this far (radians) past its start angle.
constexpr double kFullTurnShift = 0.5;

bool KeepFullTurnStart() {
  static const bool keep = std::getenv("KRONewRevol360") != nullptr;
  return keep;
}

}  // namespace

KRORevol::KRORevol(KROGeoFactory* factory, KROBody* profile, const KROMathAxis& axis, double start, double end,
                   KROPLXJournalList* journal)
    : KROSweep(factory, profile, nullptr, journal), _axis(axis), _start(start), _end(end) {
  _type = KROSweepRevolution;
  _existingOff = 0;
  if (std::fabs(_end - _start - KROPI) <= KROSqrtEpsg) _end = _start + KROPI;
  if (_end - _start >= 2.0 * KROPI - KROSqrtEpsg) {
    _full = 1;
    _end = _start + 2.0 * KROPI;
    if (!KeepFullTurnStart()) {
      _start += kFullTurnShift;
      _end += kFullTurnShift;
    }
  }
  _geoDef.reset(new KROSweepGeo2Def(KROSweepRevolution, _axis, _existingOff, factory));
}

KRORevol::~KRORevol() { RemoveCenter(_ownCenter); }

void KRORevol::Clear() {
  KROSweep::Clear();
  RemoveCenter(_ownCenter);
}

void KRORevol::MakeSelfSafe() {
  const KROMathLine axis(_axis.GetOrigin(), _axis.GetThirdDirection());
  const double resolution = _factory->GetResolution(0);
  // A profile whose box the axis misses is safe as it is.
  KROMathBox box;
  _profile->GetBoundingBox(box);
  if (box.IsEmpty()) return;
  box.Inflate(resolution);
  if (!kro_brepops::BoxFootprint(box, axis).IsContaining(KROMathPoint2D(0.0, 0.0))) return;
  const KROMathVector d(_axis.GetThirdDirection());
  KROListPtrKROCell faces;
  _profile->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    auto* plane = dynamic_cast<KROPlane*>(static_cast<KROFace*>(faces[i])->GetSurface());
    if (!plane) continue;
    const KROMathVector n(plane->GetNormal());
    if ((n ^ d).Norm() <= kro_tol::AngularResolution(_factory)) RaiseInput(24, "TopOpInProfilePerpendicularToAxis");
    // The axis in the face's plane with corners on both of its sides
    // cuts through the face.
    if (std::fabs(n * d) > kro_tol::AngularResolution(_factory) ||
        std::fabs((_axis.GetOrigin() - plane->GetOrigin()) * n) > resolution)
      continue;
    KROListPtrKROCell corners;
    faces[i]->GetCommonBorderCells(faces[i], corners, 0);
    double low = 0.0, high = 0.0;
    for (int32_t k = 1; k <= corners.Size(); ++k) {
      auto* point = static_cast<KROVertex*>(corners[k])->GetPoint();
      if (!point) continue;
      const double side = ((point->GetMathPoint() - _axis.GetOrigin()) ^ d) * n;
      low = std::min(low, side);
      high = std::max(high, side);
    }
    if (low < -resolution && high > resolution) RaiseInput(20, "TopOpInAxisProfileIntersection");
  }
  // A profile touching the axis needs its on-axis cells recorded as
  // degenerate and merged; that step is not built yet.
  KROListPtrKROCell vertices;
  _profile->GetAllCells(vertices, 0);
  for (int32_t i = 1; i <= vertices.Size(); ++i) {
    auto* point = static_cast<KROVertex*>(vertices[i])->GetPoint();
    if (point && axis.DistanceTo(point->GetMathPoint()) <= resolution) RaiseInternal(14, "TopOpIntNotImplemented");
  }
}

KROBody* KRORevol::SweepCnt(KROGeoFactory* factory) {
  // A revolution of no angle has no volume to make.
  if (_end - _start < kro_tol::AngularResolution(factory)) RaiseInput(10, "TopOpInInvalidGeometry");
  KROGeoFactory* scratch = factory->GetImplicitFactory();
  KROBody* body = scratch->CreateBody();
  _ownCenter = body;
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROCircle* circle = scratch->CreateCircle(_axis, kCenterRadius, _start, _end);
  const int edges = _full ? 2 : 1;
  const double first = circle->GetStartParam().GetParam(), last = circle->GetEndParam().GetParam();
  const double at[3] = {first, _full ? 0.5 * (first + last) : last, last};
  KROVertex* vertices[3];
  KROMacroPoint* macros[3];
  for (int i = 0; i <= edges; ++i) {
    if (_full && i == 2) {
      vertices[2] = vertices[0];
      macros[2] = macros[0];
      break;
    }
    vertices[i] = body->CreateVertex();
    macros[i] = scratch->CreateMacroPoint();
    vertices[i]->SetPoint(macros[i]);
  }
  for (int k = 0; k < edges; ++k) {
    KROEdgeCurve* curve = scratch->CreateEdgeCurve(circle, 1);
    KROEdge* edge = body->CreateEdge();
    edge->SetCurve(curve, 1);
    wire->AddCell(edge, 1);
    for (int j : {0, 1}) {
      KROPointOnEdgeCurve* on = scratch->CreatePointOnEdgeCurve(circle, KROCrvParam(at[k + j]), curve);
      macros[k + j]->AddPoint(on);
      edge->AddBoundingCell(vertices[k + j], static_cast<int16_t>(j == 0 ? 1 : -1), nullptr, on);
    }
    _journal->AddCenterEdge(0, edge);
  }
  _journal->AddCenterVertex(1, vertices[0]);
  _journal->AddCenterVertex(_full ? 1 : 2, vertices[1]);
  body->Completed(0, "KRORevol::SweepCnt()");
  _givenCenter = body;
  return body;
}
