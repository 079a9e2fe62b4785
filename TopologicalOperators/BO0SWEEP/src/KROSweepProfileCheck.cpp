// A profile of wires that must bound faces before it is swept: the profile
// checker's verdict, the faces of its closed wires, and their crossing
// check. The faces several profile edges sweep on one plane, merged when
// the simplification is asked.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROScopeExit.h"
#include "KROSimplifyOperator.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROShellFromClosedWire.h"
#include "KROSweepKinds.h"
#include "KROSweepPlanes.h"
#include "KROTopExtrudeCheckTools.h"
#include "KROKernelTolerances.h"
#include "KROTopologicalOperator.h"

namespace {

// The faces made from the wires until the sweep keeps them: on any way out
// before, they go.
struct MadeFaces {
  KROGeoFactory* factory;
  KROBody* body = nullptr;
  ~MadeFaces() {
    if (body && factory->IsValidObject(body)) KROTopologicalOperator(factory).RemoveBody(body);
  }
  KROBody* Keep() {
    KROBody* kept = body;
    body = nullptr;
    return kept;
  }
};

}  // namespace

KROBody* KROSweepEngine::FaceProfile(KROBody* profile) {
  if (!profile || profile->GetNbDomains() < 1) return profile;
  // A profile holding faces (or points) is swept, or refused, as it is.
  for (int32_t i = 1; i <= profile->GetNbDomains(); ++i)
    if (profile->GetDomain(i)->GetLowDimension() != 1) return profile;
  // One open wire: the closure closes it.
  if (profile->GetNbDomains() == 1 && profile->GetDomain(1)->GetNbCellUses() > 0 && IsOpenWire(profile))
    return profile;
  {
    KROTopExtrudeCheckTools checker(_factory);
    if (!checker.IsProfileOKForFaceGeneration(profile)) {
      int32_t count = 0;
      KROError** errors = nullptr;
      checker.GetErrorList(count, errors);
      std::unique_ptr<KROError*[]> owned(errors);
      if (count <= 0) RaiseInput(2, "TopOpInInvalidProfileBody");
      for (int32_t i = 1; i < count; ++i) errors[i]->Flush();
      errors[0]->Throw(__FILE__, __LINE__, nullptr);
    }
  }
  // The wires' faces lie on the surface every edge has a pcurve on.
  KROSurface* support = GetBodyCommonSupport(profile);
  if (!support) RaiseInput(2, "TopOpInInvalidProfileBody");
  const int reported = _topReport ? _topReport->GetNbChildren() : 0;
  MadeFaces faces{_factory};
  // A refusal drops what the filling reported.
  KROScopeExit dropReports(KROOnError, [&] { DropReportsSince(reported); });
  std::unique_ptr<KROShellFromClosedWire> filler(CreateShellFromClosedWire(_factory, profile, support, _topReport));
  filler->Run();
  faces.body = filler->GetResult();
  // A wire crossing itself bounds no face, nor do two wires whose faces
  // cross.
  if (!faces.body || filler->CheckAutoCrossing() != 0) RaiseInput(2, "TopOpInInvalidProfileBody");
  return faces.Keep();
}

bool KROSweepEngine::SimplifyBySurface() {
  if (!_result || !_topReport || !_profile) return false;
  KROListPtrKROCell edges, held;
  _profile->GetAllCells(edges, 1);
  _result->GetAllCells(held, 2);
  // The faces the profile's edges made, each once, in order of discovery.
  std::vector<KROFace*> faces;
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    const KROListPtrKROGeometry lasts = _topReport->FindLasts(edges[i], 1);
    for (int32_t k = 1; k <= lasts.Size(); ++k) {
      auto* face = dynamic_cast<KROFace*>(lasts[k]);
      if (face && held.Locate(face) > 0 && std::find(faces.begin(), faces.end(), face) == faces.end())
        faces.push_back(face);
    }
  }
  const double resolution = _factory->GetResolution(0), angular = kro_tol::AngularResolution(_factory);
  // Faces on one plane: coincident planes, whatever their objects.
  const auto samePlane = [&](KROFace* a, KROFace* b) {
    if (a->GetSurface() == b->GetSurface()) return true;
    auto* p = dynamic_cast<KROPlane*>(a->GetSurface());
    auto* q = dynamic_cast<KROPlane*>(b->GetSurface());
    if (!p || !q) return false;
    const KROMathVector n(p->GetNormal()), m(q->GetNormal());
    return (n ^ m).Norm() <= angular && std::fabs((q->GetOrigin() - p->GetOrigin()) * n) <= resolution;
  };
  std::vector<bool> grouped(faces.size(), false);
  bool any = false;
  for (size_t i = 0; i < faces.size(); ++i) {
    if (grouped[i]) continue;
    KROListPtrKROCell group;
    group.Append(faces[i]);
    for (size_t j = i + 1; j < faces.size(); ++j)
      if (!grouped[j] && samePlane(faces[i], faces[j])) {
        grouped[j] = true;
        group.Append(faces[j]);
      }
    if (group.Size() < 2) continue;
    any = true;
    for (int32_t k = 1; k <= group.Size(); ++k) kro_brepops::OntoPlaneOf(_factory, group[k], group);
    KROSimplifyOperator simplify(_factory, _topReport);
    simplify.SetBody(_result);
    simplify.SimplifyCells(group);
    simplify.Run();
  }
  return any;
}
