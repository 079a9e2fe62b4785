// A profile of wires that must bound faces before it is swept: the profile
// checker's verdict, the faces of its closed wires, and their crossing
// check.
#include <cstdint>
#include <memory>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROShellFromClosedWire.h"
#include "KROSweep.h"
#include "KROTopExtrudeCheckTools.h"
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

KROBody* KROSweep::FaceProfile(KROBody* profile) {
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
  bool crossing = true;
  try {
    std::unique_ptr<KROShellFromClosedWire> filler(
        CreateShellFromClosedWire(_factory, profile, support, _topReport));
    filler->Run();
    faces.body = filler->GetResult();
    // A wire crossing itself bounds no face, nor do two wires whose faces
    // cross.
    crossing = !faces.body || filler->CheckAutoCrossing() != 0;
  } catch (...) {
    DropReportsSince(reported);
    throw;
  }
  if (crossing) {
    DropReportsSince(reported);
    RaiseInput(2, "TopOpInInvalidProfileBody");
  }
  return faces.Keep();
}
