// Checks of wire bodies that are to bound faces.
#include "KROTopExtrudeCheckTools.h"

#include <algorithm>
#include <memory>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvCrv.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPrimitivesInternal.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"

KROTopExtrudeCheckTools::KROTopExtrudeCheckTools(KROGeoFactory* factory) : _factory(factory) {}

// Flushes only the errors still held here. Those handed out by GetErrorList have left the list and
// are then the caller's concern.
KROTopExtrudeCheckTools::~KROTopExtrudeCheckTools() {
  for (KROError* e : _errors)
    if (e) e->Flush();
}

void KROTopExtrudeCheckTools::Record(KROError* error) { _errors.push_back(error); }

namespace kro_prims {

// Intersects two edges over the ranges between their vertices, not over their whole curves. The
// result is null when an edge has no curve or its vertex parameters can't be had, so callers must
// test it.
std::unique_ptr<KROIntersectionCrvCrv> IntersectEdges(KROGeoFactory* factory, KROEdge* a, KROEdge* b) {
  KROEdgeCurve* ca = a->GetCurve();
  KROEdgeCurve* cb = b->GetCurve();
  KROCrvParam a0, a1, b0, b1;
  if (!ca || !cb || !a->GetVerticesParamsOnEdgeCurve(&a0, &a1) || !b->GetVerticesParamsOnEdgeCurve(&b0, &b1))
    return nullptr;
  // The vertex parameters may come in descending order, while the limits need low before high: 5
  // and 2 become the range 2 to 5.
  const KROCrvLimits la(std::min(a0.GetParam(), a1.GetParam()), std::max(a0.GetParam(), a1.GetParam()));
  const KROCrvLimits lb(std::min(b0.GetParam(), b1.GetParam()), std::max(b0.GetParam(), b1.GetParam()));
  return std::unique_ptr<KROIntersectionCrvCrv>(CreateIntersection(factory, ca, la, cb, lb, 0));
}

}  // namespace kro_prims

namespace {

// Whether two edges meet (within the factory's resolution) over their
// ranges.
bool EdgesMeet(KROGeoFactory* factory, KROEdge* a, KROEdge* b) {
  std::unique_ptr<KROIntersectionCrvCrv> inter = kro_prims::IntersectEdges(factory, a, b);
  // A missing intersection counts as not meeting, so an edge without a usable range doesn't reject
  // the profile.
  return inter && (inter->GetNumberOfPoints() > 0 || inter->GetNumberOfCurves() > 0);
}

}  // namespace

// Returns 1 when each domain is a non-empty closed wire and no two wires meet, 0 otherwise. It
// stops at the first failure, so one call records at most one error; errors of earlier calls stay
// in the list until GetErrorList takes them. A body with no domains passes.
unsigned char KROTopExtrudeCheckTools::IsProfileOKForFaceGeneration(KROBody* body) {
  auto fail = [&](KROError* e, const char* what) {
    if (KROPLXDebug::TraceOn > 0)
      KROPLXOutput::std_out << "<> IsProfileOKForFaceGeneration: " << what << "\n";
    Record(e);
    return static_cast<unsigned char>(0);
  };
  if (!body) return fail(new KROTopOpInError(1, "TopOpInNullProfileBody", KRO_BREPOPS_CATALOG), "null body");
  std::vector<KRODomain*> wires;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* d = body->GetDomain(i);
    if (!d || d->GetLowDimension() != 1) {
      KROTopOpInError* e = new KROTopOpInError(7, "TopOpInInvalidDimension", KRO_BREPOPS_CATALOG);
      e->AddNLSParameter("1");
      return fail(e, "a domain is not a wire");
    }
    if (d->GetNbCellUses() == 0)
      return fail(new KROTopOpIntError(42, "TopOpIntExtrudeEmptyWire", KRO_BREPOPS_CATALOG), "empty wire");
    if (!d->IsClosed())
      return fail(new KROTopOpInError(30, "TopOpInExtrudeOpenProfile", KRO_BREPOPS_CATALOG), "open wire");
    wires.push_back(d);
  }
  // Compares each pair of different wires once: three wires give 0-1, 0-2 and 1-2. A wire is not
  // tested against itself, and the cost grows with the product of the cell counts.
  for (size_t i = 0; i < wires.size(); ++i)
    for (size_t j = i + 1; j < wires.size(); ++j)
      for (int32_t p = 1; p <= wires[i]->GetNbCellUses(); ++p)
        for (int32_t q = 1; q <= wires[j]->GetNbCellUses(); ++q) {
          KROCell* a = wires[i]->GetCell(p);
          KROCell* b = wires[j]->GetCell(q);
          if (a && b && a->GetDimension() == 1 && b->GetDimension() == 1 &&
              EdgesMeet(_factory, static_cast<KROEdge*>(a), static_cast<KROEdge*>(b)))
            return fail(new KROTopOpInError(28, "TopOpInExtrudeOverlappingProfiles", KRO_BREPOPS_CATALOG),
                        "wires meet");
        }
  return 1;
}

// Moves the recorded errors to the caller in a new array, which the caller must release with
// delete[]. With no errors the count is 0 and the array null. The list is emptied, so a second
// call doesn't return the same errors and the destructor doesn't flush them.
void KROTopExtrudeCheckTools::GetErrorList(int32_t& count, KROError**& errors) {
  count = static_cast<int32_t>(_errors.size());
  errors = nullptr;
  if (_errors.empty()) return;
  errors = new KROError*[_errors.size()];
  for (size_t i = 0; i < _errors.size(); ++i) errors[i] = _errors[i];
  _errors.clear();
}
