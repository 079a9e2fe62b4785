// NURBS surfaces: the older poles and weights (V index outer) turned into
// a surface form (U index outer), limited to the older limits, cut into C2
// NURBS surfaces. Also the nodal cuts every surface translator reports.
#include <memory>
#include <vector>

#include "KROError.h"
#include "KROFrFNurbsBipar.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLegacyGeom.h"
#include "KRONurbsSurface.h"
#include "KROTrace.h"
#include "KROZimToPyxCommon.h"
#include "KROZimToPyxNurbs.h"
#include "KROZimToPyxSurface.h"

namespace {

using kro_zimtopyx::Bracket;

// A knot of multiplicity m on degree d leaves continuity d - m, so the test picks the knots below
// C2: on degree 3 a double knot is a cut and a simple one is not. Knots are numbered from 1 here
// and the two outer ones are left out; the stored index counts from 0.
void NodalCuts(const KROKnotVector& k, std::vector<int>& indices, std::vector<double>& values) {
  indices.clear();
  values.clear();
  for (int i = 2; i < k.GetNbKnots(); ++i)
    if (k.GetKnotMultiplicity(i) > k.GetDegree() - 2) {
      indices.push_back(i - 1);
      values.push_back(k.GetKnot(i));
    }
}

}  // namespace

// n inner cuts split a direction into n + 1 surfaces. The pcurve translator multiplies the two
// counts to learn how many surfaces its support became.
void KROZimToPyxSurface::SetCuts(const KROKnotVector& u, const KROKnotVector& v) {
  NodalCuts(u, _cutIndexU, _cutParamU);
  NodalCuts(v, _cutIndexV, _cutParamV);
  _nbU = static_cast<int>(_cutIndexU.size()) + 1;
  _nbV = static_cast<int>(_cutIndexV.size()) + 1;
}

KROZimToPyxNurbsSurface::KROZimToPyxNurbsSurface(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyxSurface(model, element, factory) {}

KROZimToPyxNurbsSurface::~KROZimToPyxNurbsSurface() = default;

void KROZimToPyxNurbsSurface::ReadZimData() {
  // The form is read once and kept for later calls.
  if (_form) return;
  kro_zimtopyx::Level level(" >> KROZimToPyxNurbsSurface::ReadZimData()", _element,
                            " << KROZimToPyxNurbsSurface::ReadZimData()");
  int32_t rational = 0, nU = 0, nV = 0, degreeU = 0, degreeV = 0, kU = 0, kV = 0, code = 0;
  double limits[4];
  std::vector<double> poles, weights, knotsU, knotsV;
  std::vector<int32_t> multsU, multsV;
  {
    Bracket b(_model);
    gslnbs(_model, _element, rational, nU, nV, degreeU, degreeV, kU, kV, limits, code);
    if (!code) girnbs(_model, _element, poles, weights, knotsU, multsU, knotsV, multsV, limits, code);
  }
  if (code) kro_zimtopyx::Raise(KROInteropMiscError, __FILE__, __LINE__);
  // Poles and weights together from V index outer to U index outer.
  std::vector<double> rows(poles.size()), rowWeights(weights.size());
  for (int u = 0; u < nU; ++u)
    for (int v = 0; v < nV; ++v) {
      // With nU = 3 and nV = 2, the pole u = 1, v = 1 moves from index 1 * 3 + 1 = 4 to index 1 *
      // 2 + 1 = 3. Poles and weights use the same pair of indices, so each weight stays with its
      // pole.
      const size_t from = static_cast<size_t>(v * nU + u), to = static_cast<size_t>(u * nV + v);
      for (size_t k = 0; k < 3; ++k) rows[3 * to + k] = poles[3 * from + k];
      rowWeights[to] = weights[from];
    }
  const KROKnotVector ku(degreeU, 0, knotsU, std::vector<int>(multsU.begin(), multsU.end()));
  const KROKnotVector kv(degreeV, 0, knotsV, std::vector<int>(multsV.begin(), multsV.end()));
  // Held locally until the limits are set: if a step throws, _form stays null and the next call
  // reads again instead of using a form without limits.
  std::unique_ptr<KROFrFNurbsBipar> form(new KROFrFNurbsBipar(rows, rational, ku, kv, nU, nV, &rowWeights));
  form->SetULimits(limits[0], limits[1]);
  form->SetVLimits(limits[2], limits[3]);
  _form = std::move(form);
}

// Reads the knots from _form, so ReadZimData must have succeeded first.
void KROZimToPyxNurbsSurface::SetCutData() { SetCuts(_form->GetUKnotVector(), _form->GetVKnotVector()); }

void KROZimToPyxNurbsSurface::Run(KROZimToPyxHashTable&) {
  kro_zimtopyx::Level level(" >> KROZimToPyxNurbsSurface::Run()", _element, " << KROZimToPyxNurbsSurface::Run()");
  if (RunDone()) return;
  // Declared outside the try so that the handler can still reach the surfaces when a step after
  // the conversion throws.
  std::vector<KRONurbsSurface*> made;
  try {
    ReadZimData();
    int count = 0;
    made = _form->ConvertToC2NurbsSurfaces(_factory, count);
    SetCutData();
    for (KRONurbsSurface* s : made) Append(s);
  } catch (const KROErrorThrow&) {
    KROTrace& trace = kro_zimtopyx::Trace();
    if (trace.IsActive()) trace.TraPrint(" KROZimToPyxNurbsSurface Error Transfer\n");
    for (KRONurbsSurface* s : made) _factory->Remove(s, 0);
    // Surfaces already appended were removed from the factory just above, so their pointers must
    // not stay in the results. A pcurve on this support then finds it without result.
    _results.clear();
  }
}
