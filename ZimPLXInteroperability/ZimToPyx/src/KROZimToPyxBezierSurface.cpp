// Polynomial surfaces: patches -> one surface form -> C1 and polygon-length
// reparametrisation in U and V -> knot removal (when the patches join) ->
// C2 NURBS surfaces between the nodal cuts, with the table of which
// initial patch lands in which surface.
#include <algorithm>
#include <cmath>
#include <memory>

#include "KROError.h"
#include "KROFrFNurbsBipar.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROMathConstants.h"
#include "KROMathSetOfPoints.h"
#include "KRONurbsSurface.h"
#include "KROTrace.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxCommon.h"
#include "NOVRAModel.h"

namespace {

using kro_zimtopyx::Bracket;
using kro_zimtopyx::Raise;

// Spans of one direction replaced by the control polygon's lengths when
// some span and its polygon differ by more than a factor 10; 1 when
// replaced.
int CorrectParameterization(KROFrFNurbsBipar& form, int direction) {
  std::vector<double> knots;
  // The vector is filled even when the spans agree, so the returned flag decides whether it is
  // used.
  if (!kro_zimtopyx::PolygonKnots(direction == 0 ? form.GetUKnotVector() : form.GetVKnotVector(),
                                  form.Get3DPolygonLength(direction), knots))
    return 0;
  form.SetKnotValues(direction, knots);
  return 1;
}

// The range (from 0) of patch (from 1) between the cuts.
int RangeOf(int patch, const std::vector<int>& cuts) {
  // Counts the cuts lying before the patch; a cut carries the number of the last patch ahead of
  // it. With cuts 2 and 5, patch 2 is in range 0, patch 3 in range 1 and patch 6 in range 2.
  return static_cast<int>(std::count_if(cuts.begin(), cuts.end(), [&](int c) { return c < patch; }));
}

}  // namespace

KROZimToPyxBezierSurface::KROZimToPyxBezierSurface(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyxSurface(model, element, factory) {}

KROZimToPyxBezierSurface::~KROZimToPyxBezierSurface() = default;

// Gives what to add to an initial patch number to get the optimised one. With knots 0, 1, 2, 3
// before and 0, 2, 3 after, the offsets are 0, -1, -1, so patches 1, 2, 3 become 1, 1, 2. It moves
// on by one optimised patch at most per initial patch, so it relies on the later knots being the
// earlier ones with some removed.
std::vector<int> KROZimToPyxBezierSurface::ComputePartNumberOffset(const std::vector<double>& before,
                                                                   const std::vector<double>& after) {
  std::vector<int> offsets;
  size_t c = 0;
  for (size_t i = 1; i < before.size(); ++i) {
    offsets.push_back(static_cast<int>(c) - static_cast<int>(i) + 1);
    // The next initial patch starts where this one ends: past the end of
    // the optimised patch c + 1, it lies in the next one.
    if (c + 1 < after.size() - 1 && before[i] >= after[c + 1]) ++c;
  }
  return offsets;
}

// Numbers the surfaces from 1 with the V range running fastest. With one cut after U patch 1 and
// one after V patch 2, patch (2,3) gives 1 * 2 + 1 + 1 = 4. It reads the form after knot removal,
// so an initial patch number must go through UpdatePatchNumber before it is looked up here.
void KROZimToPyxBezierSurface::SetCutData() {
  SetCuts(_form->GetUKnotVector(), _form->GetVKnotVector());
  const int patchesU = _form->GetUKnotVector().GetNbArcs();
  _patchesV = _form->GetVKnotVector().GetNbArcs();
  _table.assign(static_cast<size_t>(patchesU * _patchesV), 1);
  for (int i = 1; i <= patchesU; ++i)
    for (int j = 1; j <= _patchesV; ++j)
      _table[static_cast<size_t>((i - 1) * _patchesV + j - 1)] =
          RangeOf(i, _cutIndexU) * _nbV + RangeOf(j, _cutIndexV) + 1;
}

long KROZimToPyxBezierSurface::GetNumExplodedSupport(long uPatch, long vPatch) const {
  // V needs its own upper check because the table is flat: with three V patches, (1,4) would
  // otherwise read the entry of (2,1). Too large a U is caught by the size test, and 0 means no
  // surface.
  if (uPatch < 1 || vPatch < 1 || vPatch > _patchesV) return 0;
  const size_t at = static_cast<size_t>((uPatch - 1) * _patchesV + vPatch - 1);
  return at < _table.size() ? _table[at] : 0;
}

// Overwrites the numbers in place, so a second call on the same arrays would shift them again.
void KROZimToPyxBezierSurface::UpdatePatchNumber(long count, int* uPatches, int* vPatches) const {
  for (long k = 0; k < count; ++k) {
    // A patch number of 0 wraps to a huge index, fails the size tests and is left as it is.
    const size_t u = static_cast<size_t>(uPatches[k] - 1), v = static_cast<size_t>(vPatches[k] - 1);
    if (u < _offsetU.size()) uPatches[k] += _offsetU[u];
    if (v < _offsetV.size()) vPatches[k] += _offsetV[v];
  }
}

// Carries an arc from a patch's own 0 to 1 parameters to the surface's knots: between knots 2 and
// 5, a pole at 0.5 goes to 3.5. It uses the knots saved before the removal, so it takes initial
// patch numbers and must come before UpdatePatchNumber. The map is affine, so weights and arc
// knots stay valid.
void KROZimToPyxBezierSurface::SynchronizePArcMultiForm(int uPatch, int vPatch, KROFrFNurbsMultiForm* arc) const {
  if (!arc || uPatch < 1 || vPatch < 1 || static_cast<size_t>(uPatch) >= _knotsU.size() ||
      static_cast<size_t>(vPatch) >= _knotsV.size())
    return;
  const double u0 = _knotsU[static_cast<size_t>(uPatch) - 1], du = _knotsU[static_cast<size_t>(uPatch)] - u0;
  const double v0 = _knotsV[static_cast<size_t>(vPatch) - 1], dv = _knotsV[static_cast<size_t>(vPatch)] - v0;
  const int dim = arc->GetDimension();
  std::vector<double> poles = arc->GetPoles();
  for (size_t p = 0; p + static_cast<size_t>(dim) <= poles.size(); p += static_cast<size_t>(dim)) {
    poles[p] = u0 + du * poles[p];
    poles[p + 1] = v0 + dv * poles[p + 1];
    if (dim == 3) poles[p + 2] = 0;
  }
  const std::vector<double> weights = arc->GetWeights();
  double start, end;
  arc->GetLimits(start, end);
  KROFrFNurbsMultiForm mapped(dim, poles, arc->GetKnotVector(), arc->IsRational() ? &weights : nullptr);
  // The constructor is given no limits, so those of the arc are carried over separately.
  mapped.SetLimits(start, end);
  *arc = mapped;
}

// Puts the patches' own poles back on the surfaces. The pointer runs on from one surface to the
// next, 48 values each at orders 4 and 4, so there must be one surface per initial patch, in the
// order of the poles.
void KROZimToPyxBezierSurface::ResetDiscontinuities(std::vector<KRONurbsSurface*>& surfaces, const double* poles,
                                                    int orderU, int orderV) const {
  KROTrace& trace = kro_zimtopyx::Trace();
  const double* next = poles;
  for (size_t s = 0; s < surfaces.size(); ++s) {
    if (trace.IsActive()) trace.TraPrint(" -> ResetDiscontinuite %zu\n", s + 1);
    KROMathGridOfPoints grid(orderU, orderV);
    for (int j = 1; j <= orderV; ++j)
      for (int i = 1; i <= orderU; ++i, next += 3) grid.SetPoint(i, j, KROMathPoint(next[0], next[1], next[2]));
    surfaces[s]->SetPoles(grid);
    if (trace.IsActive()) trace.TraPrint(" <- ResetDiscontinuite %zu\n", s + 1);
  }
}

void KROZimToPyxBezierSurface::Run(KROZimToPyxHashTable&) {
  kro_zimtopyx::Level level(" >> KROZimToPyxBezierSurface::Run()", _element, " << KROZimToPyxBezierSurface::Run()");
  if (RunDone()) return;
  std::vector<KRONurbsSurface*> made;
  KROLegacyWorkArea area;
  try {
    int32_t ncu = 0, ncv = 0, orderU = 0, orderV = 0, code = 0;
    double d = 0, t1 = 0, t2 = 0, t3, t4, t5;
    {
      Bracket b(_model);
      v4sreq(_model, _element, ncu, ncv, orderU, orderV, d, area, code);
      if (!code) girtol(_model, t1, t2, t3, t4, t5, code);
    }
    if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
    _discontinuity = d > t2 ? 1 : 0;
    const double* coefficients = lecwar(area);
    // The poles follow the coefficients in the same area: two patches of orders 4 and 4 put them
    // 96 values further on.
    const double* poles = coefficients + static_cast<size_t>(ncu * ncv * orderU * orderV * 3);
    _form.reset(new KROFrFNurbsBipar(ncu, ncv, orderU - 1, orderV - 1, coefficients));
    _form->NormalReparametrisationForC1(0, 0);
    // The single bar is deliberate: both directions must be corrected, and a short-circuit would
    // skip V once U had changed.
    if (CorrectParameterization(*_form, 0) | CorrectParameterization(*_form, 1)) _discontinuity = 1;
    // Saved between the reparametrisation and the knot removal, because the offsets below compare
    // the two states.
    _knotsU = _form->GetUKnotVector().GetKnots();
    _knotsV = _form->GetVKnotVector().GetKnots();
    const double tol = std::max(_factory->GetResolution(0), t2);
    // Discontinuous patches keep all their knots, so the offsets come out as 0 and each patch
    // keeps its own surface for ResetDiscontinuities.
    if (!_discontinuity) _form->OptimiseContinuities(tol, 0);
    _offsetU = ComputePartNumberOffset(_knotsU, _form->GetUKnotVector().GetKnots());
    _offsetV = ComputePartNumberOffset(_knotsV, _form->GetVKnotVector().GetKnots());
    int count = 0;
    made = _form->ConvertToC2NurbsSurfaces(_factory, count);
    // Must come before the area is freed, since the poles point into it.
    if (_discontinuity) ResetDiscontinuities(made, poles, orderU, orderV);
    // Also needed before the loops below, which read the range counts. With two U and three V
    // ranges, a = 1 and b = 2 take made[5].
    SetCutData();
    detes(area);
    // The conversion gives the blocks U range inner; the table numbers
    // them V range inner.
    for (int a = 0; a < _nbU; ++a)
      for (int b = 0; b < _nbV; ++b) Append(made[static_cast<size_t>(b * _nbU + a)]);
  } catch (const KROErrorThrow&) {
    // Discarded: the caller sees no result, and the factory loses what
    // this run made.
    detes(area);
    for (KRONurbsSurface* s : made) _factory->Remove(s, 0);
    _results.clear();
  }
}

KROZimToPyxNet::KROZimToPyxNet(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyxSurface(model, element, factory) {
  int32_t code = 0, made = 0;
  {
    Bracket b(_model);
    gsssnt(_model, _element, made, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  // Set after the check, so a nonzero value tells the destructor that there is a surface to erase.
  _surface = made;
}

KROZimToPyxNet::~KROZimToPyxNet() {
  // The polynomial surface translator goes before the surface it reads.
  _effective.reset();
  if (_surface) kro_zimtopyx::EraseMade(_model, _surface, "the surface made from the net");
}

// Translates the net through the polynomial surface made in the constructor. A KROErrorThrow ends
// here without being passed on, so a caller has to look at the results to know whether the net was
// translated.
void KROZimToPyxNet::Run(KROZimToPyxHashTable& table) {
  if (RunDone()) return;
  try {
    RunInPlace(std::unique_ptr<KROZimToPyxSurface>(new KROZimToPyxBezierSurface(_model, _surface, _factory)),
               table);
  } catch (const KROErrorThrow&) {
  }
}
