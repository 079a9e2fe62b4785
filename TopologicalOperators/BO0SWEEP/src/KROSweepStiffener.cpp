// A stiffener's relimitation: the swept solid of the profile closed by an
// arc is cut by the profile limits' bodies too, the pieces at the profile
// limits' ends leave the center limits' lists, and of the selection only
// the pieces holding what the caller's profile edges swept stay; their
// faces on one plane are merged at the end. The normal closure of a prism
// or a general sweep cuts by its profile limits' bodies the same way and
// edits the center limits' lists alike (the pieces holding what the
// extended ends' corners swept), with nothing more to remove.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROMathPlane.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSimplifyOperator.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROSweepKinds.h"
#include "KROSweepPlanes.h"
#include "KROSweepLimit.h"
#include "KROSweepRelimit2.h"
#include "KROSweepTrace.h"
#include "KROTopCutPieces.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// Whether a corner of the volume cell lies at one of the vertices.
bool HoldsCorner(KROCell* volume, const KROListPtrKROCell& vertices, double resolution) {
  KROListPtrKROCell corners;
  volume->GetCommonBorderCells(volume, corners, 0);
  for (int32_t i = 1; i <= vertices.Size(); ++i) {
    auto* v = dynamic_cast<KROVertex*>(vertices[i]);
    if (!v || !v->GetPoint()) continue;
    for (int32_t k = 1; k <= corners.Size(); ++k) {
      auto* c = static_cast<KROVertex*>(corners[k]);
      if (c == v || (c->GetPoint() && c->GetPoint()->GetMathPoint().DistanceTo(v->GetPoint()->GetMathPoint()) <= resolution))
        return true;
    }
  }
  return false;
}

}  // namespace

void KROSweepRelimit2::StiffenerSetUp() {
  auto* prism = dynamic_cast<KROPrismEngine*>(_sweep);
  _stiffener = prism && prism->IsStiffener();
  _closure = !_stiffener && _sweep->ClosureCuts();
  if (!_stiffener && !_closure) return;
  int last = 0, next = 0;
  for (int id : {StartProfile, EndProfile}) {
    KROSweepLimit* limit = _sweep->GetLimit(id);
    if (!limit) continue;
    const KROLimitType type = limit->GetType();
    // The body the limit adds to the cut: an Until limit's own unless it
    // closes, else the propagation body.
    KROGeometry* element =
        type == Until && limit->GetPropagationFlag() != Closing ? limit->GetLimit() : limit->GetPropagationBody();
    auto* body = type == OffsetFromProfile ? nullptr : dynamic_cast<KROBody*>(element);
    if (body && std::find(_profileBodies.begin(), _profileBodies.end(), body) == _profileBodies.end())
      _profileBodies.push_back(body);
    if (type == LastAlongAxis) ++last;
    if (type == NextAlongAxis || type == ThruNextAlongAxis) ++next;
    const KROListPtrKROCell cells = limit->GetBrepCellList();
    for (int32_t i = 1; i <= cells.Size(); ++i)
      if (cells[i]) _profileCells.Append(cells[i]);
  }
  _profileMode = last == 2 ? 1 : next == 2 ? 2 : 0;
  if (_closure) {
    ClosureCorners();
    return;
  }
  // What the caller's profile edges swept, less what the closed face swept.
  KROPLXJournalList* journal = _sweep->GetTopReport();
  KROListPtrKROCell added, given, faces;
  _sweep->GetProfileCell(added, given);
  _sweep->GetProfile()->GetAllCells(faces, 2);
  KROListPtrKROGeometry faceImages;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    const KROListPtrKROGeometry images = journal->FindLasts(faces[i]);
    for (int32_t k = 1; k <= images.Size(); ++k) faceImages.Append(images[k]);
  }
  for (int32_t i = 1; i <= given.Size(); ++i) {
    const KROListPtrKROGeometry images = journal->FindLasts(given[i]);
    for (int32_t k = 1; k <= images.Size(); ++k) {
      auto* cell = dynamic_cast<KROCell*>(images[k]);
      if (cell && faceImages.Locate(cell) == 0 && _images.Locate(cell) == 0) _images.Append(cell);
    }
  }
  // The swept body's walls: the faces the closed profile's edges swept.
  KROListPtrKROCell edges, swept;
  _sweep->GetProfile()->GetAllCells(edges, 1);
  _swept->GetAllCells(swept, 2);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    const KROListPtrKROGeometry images = journal->FindLasts(edges[i]);
    for (int32_t k = 1; k <= images.Size(); ++k)
      for (int32_t f = 1; f <= swept.Size(); ++f)
        if (images[k] == static_cast<KROGeometry*>(swept[f]) && _walls.Locate(swept[f]) == 0) _walls.Append(swept[f]);
  }
  if (kro_brepops::SweepTraceOn())
    KROPLXOutput::_std_out << "Stiffener : " << _profileBodies.size() << " bodies du profil, " << _images.Size()
                           << " images du profil\n";
}

bool KROSweepRelimit2::SplitEnd(int spec) const {
  if ((!_stiffener && !_closure) || spec < 0) return false;
  const KROListPtrKROCell& cells = spec == _top ? _topCells : _bottomCells;
  int holders = 0;
  for (KROCell* piece : _pieces)
    if (KROTopHoldsPieceOf(*_op, piece, cells)) ++holders;
  return holders > 1;
}

void KROSweepRelimit2::ClosureCorners() {
  // A corner of the swept body at a profile limit (the closed face's
  // corner at an extended end, swept to the center's vertex) stands with
  // the edges it swept along the center: those of the swept body at it
  // bounding no cap face. Where a profile limit's body parts the extended
  // end off, the pieces beyond hold these edges alone.
  KROListPtrKROCell caps;
  for (const KROListPtrKROCell* ends : {&_topCells, &_bottomCells})
    for (int32_t i = 1; i <= ends->Size(); ++i)
      if ((*ends)[i] && (*ends)[i]->GetDimension() == 2) caps.Append((*ends)[i]);
  const KROListPtrKROCell corners = _profileCells;
  _profileCells.Size(0);
  for (int32_t i = 1; i <= corners.Size(); ++i) {
    KROCell* corner = corners[i];
    if (!corner || !_swept->HoldsCell(corner)) continue;
    if (corner->GetDimension() != 0) {
      if (_profileCells.Locate(corner) == 0) _profileCells.Append(corner);
      continue;
    }
    KROListPtrKROCell edges;
    corner->GetBnddCells(_swept, edges, 1);
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      KROListPtrKROCell faces;
      edges[k]->GetBnddCells(_swept, faces, 2);
      bool onCap = false;
      for (int32_t f = 1; f <= faces.Size() && !onCap; ++f) onCap = caps.Locate(faces[f]) > 0;
      if (!onCap && _profileCells.Locate(edges[k]) == 0) _profileCells.Append(edges[k]);
    }
  }
  if (kro_brepops::SweepTraceOn())
    KROPLXOutput::_std_out << "Fermeture : " << _profileBodies.size() << " bodies du profil, " << _profileCells.Size()
                           << " aretes aux coins\n";
}

void KROSweepRelimit2::ProfileEdit(LimitChoice& choice) const {
  if ((!_stiffener && !_closure) || !_profileMode) return;
  std::vector<int> ends;
  for (size_t i = 0; i < _pieces.size(); ++i) {
    const bool atCorner = _closure ? KROTopHoldsPieceOf(*_op, _pieces[i], _profileCells)
                                   : HoldsCorner(_pieces[i], _profileCells, _factory->GetResolution(0));
    if (atCorner) ends.push_back(static_cast<int>(i));
  }
  // A closure whose profile limits' bodies part no piece off (none, or
  // every piece, at the extended ends: a sketch the ends lie on) leaves
  // the lists as they are.
  if (_closure && (ends.empty() || ends.size() == _pieces.size())) return;
  const auto atEnd = [&](int e) { return std::find(ends.begin(), ends.end(), e) != ends.end(); };
  for (std::vector<int>& list : choice.lists) {
    if (_profileMode == 1)
      list.erase(std::remove_if(list.begin(), list.end(), atEnd), list.end());
    else
      list.erase(std::remove_if(list.begin(), list.end(), [&](int e) { return !atEnd(e); }), list.end());
  }
}

void KROSweepRelimit2::StiffenerRemove(std::vector<int>& selection) const {
  if (!_stiffener) return;
  for (size_t k = selection.size(); k-- > 0;) {
    if (KROTopHoldsPieceOf(*_op, _pieces[static_cast<size_t>(selection[k])], _images)) continue;
    if (kro_brepops::SweepTraceOn())
      KROPLXOutput::_std_out << "Traitement du stiffener : on ote le body [" << selection[k] << "]\n";
    selection.erase(selection.begin() + static_cast<long>(k));
  }
}

namespace {

bool SamePlane(KROFace* a, KROFace* b, double resolution, double angular) {
  auto* p = dynamic_cast<KROPlane*>(a->GetSurface());
  auto* q = dynamic_cast<KROPlane*>(b->GetSurface());
  if (!p || !q) return false;
  const KROMathPlane f = p->GetMathPlane(), g = q->GetMathPlane();
  const KROMathVector n(f.GetNormal()), m(g.GetNormal());
  return (n ^ m).Norm() <= angular && std::fabs((g.GetOrigin() - f.GetOrigin()) * n) <= resolution;
}


}  // namespace

namespace kro_brepops {

void OntoPlaneOf(KROGeoFactory* factory, KROCell* target, const KROListPtrKROCell& faces) {
  KROSurface* plane = static_cast<KROFace*>(target)->GetSurface();
  if (!plane) return;
  const double resolution = factory->GetResolution(0);
  KROSurLimits limits;
  plane->GetLimits(limits);
  KROSurParam low = limits.GetLow(), high = limits.GetHigh();
  KROSurLimits unbounded;
  plane->GetMaxLimits(unbounded);
  const auto on = [&](const KROMathPoint& p, KROSurParam& uv) {
    if (!plane->GetParamOfPoint(p, uv, &unbounded)) return false;
    low = KROSurParam(std::min(low.GetU(), uv.GetU()), std::min(low.GetV(), uv.GetV()));
    high = KROSurParam(std::max(high.GetU(), uv.GetU()), std::max(high.GetV(), uv.GetV()));
    return true;
  };
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    if (faces[i] == target) continue;
    KROListPtrKROCell edges;
    faces[i]->GetCommonBorderCells(faces[i], edges, 1);
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      auto* edge = static_cast<KROEdge*>(edges[k]);
      KROEdgeCurve* curve = edge->GetCurve();
      KROCrvParam p0, p1;
      if (!curve || curve->GetPCurveOn(plane) || !edge->GetVerticesParamsOnEdgeCurve(&p0, &p1)) continue;
      // From the lower parameter to the higher: along the edge curve.
      const double t0 = std::min(p0.GetParam(), p1.GetParam()), t1 = std::max(p0.GetParam(), p1.GetParam());
      const KROMathPoint c0 = curve->EvalPoint(t0), c1 = curve->EvalPoint(t1);
      const KROMathPoint mid = curve->EvalPoint(0.5 * (t0 + t1));
      KROSurParam uv0, uv1;
      if (c0.DistanceTo(c1) <= resolution || (mid - (c0 + (c1 - c0) * 0.5)).Norm() > resolution || !on(c0, uv0) ||
          !on(c1, uv1))
        continue;
      curve->AddCurve(factory->CreatePLine(uv0, uv1, plane), resolution, 1);
    }
  }
  limits.SetLimits(low, high);
  plane->SetLimits(limits);
}

}  // namespace kro_brepops

void KROSweepRelimit2::StiffenerSimplify(KROBody* result, KROPLXJournalList* journal) {
  if (!result || !journal) return;
  // The result's faces the swept body's walls lead to.
  KROListPtrKROCell held;
  result->GetAllCells(held, 2);
  std::vector<KROFace*> faces;
  for (int32_t i = 1; i <= _walls.Size(); ++i) {
    const KROListPtrKROGeometry images = journal->FindLasts(_walls[i]);
    for (int32_t k = 1; k <= images.Size(); ++k)
      for (int32_t f = 1; f <= held.Size(); ++f) {
        auto* face = static_cast<KROFace*>(held[f]);
        if (images[k] == static_cast<KROGeometry*>(held[f]) && std::find(faces.begin(), faces.end(), face) == faces.end())
          faces.push_back(face);
      }
  }
  const double resolution = _factory->GetResolution(0), angular = kro_tol::AngularResolution(_factory);
  std::vector<bool> grouped(faces.size(), false);
  for (size_t i = 0; i < faces.size(); ++i) {
    if (grouped[i]) continue;
    KROListPtrKROCell group;
    group.Append(faces[i]);
    for (size_t j = i + 1; j < faces.size(); ++j)
      if (!grouped[j] && SamePlane(faces[i], faces[j], resolution, angular)) {
        grouped[j] = true;
        group.Append(faces[j]);
      }
    if (group.Size() < 2) continue;
    for (int32_t k = 1; k <= group.Size(); ++k) kro_brepops::OntoPlaneOf(_factory, group[k], group);
    KROSimplifyOperator simplify(_factory, journal);
    simplify.SetBody(result);
    simplify.SimplifyCells(group);
    simplify.Run();
  }
}

