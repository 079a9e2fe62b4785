// The edge rebuild of a couple of offset surfaces by segments.
#include "KROhkX2SRebuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROMathConstants.h"
#include "KROMathSetOfPointsND.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomEdgIter.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkVertexRep.h"
#include "KROhkXEdgeRebuild.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkX2SRebuild";
const int kX2SRow = 97;
// The operator's sign values beyond +1 and -1: both directions, an exit
// only, a tangent pair of non-zero and of zero signature.
const KROIntersectionSign kSignBoth = static_cast<KROIntersectionSign>(5);
const KROIntersectionSign kSignExitOnly = static_cast<KROIntersectionSign>(13);
const KROIntersectionSign kSignPairSigned = static_cast<KROIntersectionSign>(14);
const KROIntersectionSign kSignPairTangent = static_cast<KROIntersectionSign>(15);

// Special-case texts are formatted only when this debug row is set. With the row at zero the cases
// are still recorded, without text.
bool Commented() { return KROhkDbgPilot::Get()->GetDbg(kX2SRow) != 0; }

void RecordSpecialCase(int number, KROhkContext* context, const char* text) {
  // The null pointer ends the list of lines. With a null text the handler gets a null list, not a
  // list whose first entry is null.
  const char* comment[] = {text, nullptr};
  KROhkSpecialCase::HandleSpecialCase(number, context, text ? comment : nullptr);
}

// The p-curve's point at the edge curve's parameter, brought into the
// surface's maximal limits (a solution may run past the current ones).
KROSurParam OnPCurve(KROEdgeCurve* curve, KROPCurve* pcurve, const KROCrvParam& t, KROSurface* surface) {
  KROSurLimits limits;
  surface->GetMaxLimits(limits);
  KROSurParam uv;
  // The edge curve's parameter is converted to the p-curve's own before the evaluation, since the
  // two parametrizations need not agree.
  KROhkUtil::AdjustPCrvParamInSurface(pcurve, curve->GetParamOnCurve(t, pcurve), uv, surface, &limits);
  return uv;
}

int Tag(KROSurface* surface) { return surface ? static_cast<int>(surface->GetPersistentTag()) : 0; }
}  // namespace

// The observer is set on the context's accumulation-point chain because the inits keep such
// points: one that is replaced or withdrawn elsewhere in the run must be exchanged in them too.
// The destructor takes the observer back, so the context must outlive this object.
KROhkX2SRebuild::KROhkX2SRebuild(KROhkContext* context, KROManThick* driver)
    : _context(context), _driver(driver), _initChain(0, "Init"), _embryoChain(0, "Embryo") {
  if (!context) KROhkFail(12951, kUnit);
  _context->GetChain(KROhkContext::AcPt)->AddObserver(this, &KROhkX2SRebuild::Observe);
}

// The observer goes first, so that no event reaches chains being emptied. The embryos were built
// on an operator and have inits as ends, so they are deleted before both.
KROhkX2SRebuild::~KROhkX2SRebuild() {
  _context->GetChain(KROhkContext::AcPt)->RemoveObserver(this);
  KROhkAlgoElt::DeleteAll(&_embryoChain);
  KROhkAlgoElt::DeleteAll(&_initChain);
  // Its curves stay with the edge reps that use them; the factory takes
  // the rest when the run's context goes.
  _ops.clear();
}

// With event 1, data holds the accumulation point that takes the element's place. With event 0
// there is none and the inits are given null. Another code fails.
int KROhkX2SRebuild::Observe(void* client, KROhkAlgoElt* element, int eventCode, void* data) {
  KROhkX2SRebuild* self = static_cast<KROhkX2SRebuild*>(client);
  if (eventCode != 0 && eventCode != 1) KROhkFail(12952, kUnit);
  KROhkAccuPt* replacement = eventCode == 1 ? static_cast<KROhkAccuPt*>(data) : nullptr;
  for (KROhkInitExit* p = self->NextInit(nullptr); p; p = self->NextInit(p))
    p->ReplaceAccuPt(reinterpret_cast<KROhkAccuPt*>(element), replacement);
  return 0;
}

KROIntersectionSurSurWithInits* KROhkX2SRebuild::GetOperator() const {
  return _ops.empty() ? nullptr : _ops.back().get();
}

// A zero fromNewest walks in order of creation. The numbering of the operator's starting points
// rests on that order, so the walks that build or search the numbers ask for it explicitly.
KROhkInitExit* KROhkX2SRebuild::NextInit(KROhkInitExit* previous, int16_t fromNewest) const {
  KROhkAlgoElt* e = fromNewest ? KROhkAlgoElt::Next(&_initChain, previous)
                               : KROhkAlgoElt::NextFromOldest(&_initChain, previous);
  return static_cast<KROhkInitExit*>(e);
}

KROhkEdgeEmbryo* KROhkX2SRebuild::NextEmbryo(KROhkEdgeEmbryo* previous) const {
  return static_cast<KROhkEdgeEmbryo*>(KROhkAlgoElt::Next(&_embryoChain, previous));
}

// Finds the point whose range of operator numbers holds n, the oldest if several do. A null result
// is a normal answer: SimpleRun reads it as a number the operator gave to an exit or a
// singularity.
KROhkInitExit* KROhkX2SRebuild::InitOfOpInit(int32_t n) const {
  for (KROhkInitExit* p = NextInit(nullptr, 0); p; p = NextInit(p, 0))
    if (p->HasStartingPoint(n)) return p;
  return nullptr;
}

// Solutions are numbered from 0 and can be reached only from the beginning, so solution 2 takes
// three calls of NextCurve. The operator's cursor is shared: what is read from it afterwards
// belongs to this solution, and a loop over NextCurve goes on from here.
void KROhkX2SRebuild::PositionOn(int32_t solution) {
  KROIntersectionSurSurWithInits* op = GetOperator();
  if (!op) KROhkFail(12953, kUnit);
  op->BeginningCurve();
  for (int32_t i = 0; i <= solution; ++i)
    if (!op->NextCurve()) KROhkFail(12954, kUnit);
}

// Gives the parameters of one end of the solution the operator stands on, so the caller positions
// it first. The definition points are counted from 1 and hold four coordinates: u and v on the
// first surface, then u and v on the second. With 12 points, end 0 reads point 1 and end 1 reads
// point 12.
void KROhkX2SRebuild::GetEndParams(int end, KROSurParam params[2]) {
  KROIntersectionSurSurWithInits* op = GetOperator();
  KROMathSetOfPointsNDTwoTangents points;
  op->GetDefinitionPoints(points);
  const int n = points.GetNumberOfPoints();
  if (n > 0) {
    const double* x = points.GetPoint(end ? n : 1);
    params[0] = KROSurParam(x[0], x[1], _imageSurf[0]);
    params[1] = KROSurParam(x[2], x[3], _imageSurf[1]);
    return;
  }
  // Without definition points the ends come from the p-curves, which must then exist on both
  // surfaces.
  KROEdgeCurve* curve = op->GetEdgeCurve();
  const KROCrvParam t = end ? curve->GetEndParam() : curve->GetStartParam();
  for (int k = 0; k < 2; ++k) {
    KROPCurve* pcurve = op->GetPCurve(_imageSurf[k]);
    if (!pcurve) KROhkFail(12955, kUnit);
    params[k] = OnPCurve(curve, pcurve, t, _imageSurf[k]);
  }
}

// Sets the two surfaces and makes one init per point of the data. Both surfaces must already have
// a surface rep in the context.
void KROhkX2SRebuild::InitializeFrom(const KROhkHomEdgGenData& data) {
  for (int k = 0; k < 2; ++k) {
    _imageSurf[k] = data._ImageSur[k];
    const KROhkSurfRep* rep = KROhkSurfRep::Find(_context, _imageSurf[k]);
    if (!rep) KROhkFail(12956, kUnit);
    _isASurfWork[k] = rep->GetStatus() == KROhkSurfRep::Work ? 1 : 0;
  }
  // A couple may hold one work surface at most; two of them fail.
  if (_isASurfWork[0] && _isASurfWork[1]) KROhkFail(12957, kUnit);
  const std::vector<KROhkHomEdgGenData::TptItem>& items = data.GetTptList();
  for (size_t i = 0; i < items.size(); ++i) {
    KROhkInitExit* p = new KROhkInitExit(_context, &_initChain, this, 1);
    // The point's index in the data is kept because FindInitEdges puts its questions to the data
    // by that index. The data given there must therefore list the points in the same order as
    // here.
    p->SetIndTpi(static_cast<int32_t>(i));
    p->SetTpt(items[i].tpt, items[i].ind[0], items[i].ind[1]);
    p->SetExitOnly(items[i].exit);
    p->ComputeSignAndTangents(data, static_cast<int32_t>(i));
  }
}

// Turns the inits into the operator's parallel lists of parameters, signs and tangents. A point
// takes one entry, or one per tangent pair when the pilot asks for vectors. For three points of
// which the second has two pairs, the entries are 0, then 1 and 2, then 3, and _nbOpInits is 4.
// The lists are rebuilt from nothing at each call, and the points' old ranges are reset first.
void KROhkX2SRebuild::SetOpInits(int16_t signatureMode) {
  const bool vectors = _context->GetPilot().GetUseStartingVectorsInTangentCases() != 0;
  for (int k = 0; k < 2; ++k) {
    _setPt[k].RemoveAll();
    _setPt[k].SetReference(_imageSurf[k]);
  }
  _signs.clear();
  _tangents.clear();
  _nbOpInits = 0;
  _handleTangents = 0;
  bool anyStart = false;
  for (KROhkInitExit* p = NextInit(nullptr, 0); p; p = NextInit(p, 0)) {
    p->SetStartingPoints(-1, -1);
    if (!p->IsExitOnly()) anyStart = true;
    // One such point is enough to make the tangent array necessary for the whole list.
    if (vectors && !p->IsExitOnly() && p->GetNbTangentPairs() > 0) _handleTangents = 1;
  }
  // Without a point that may start, the operator gets no starting point.
  if (!anyStart) return;
  struct OpInit {
    KROhkInitExit* point;
    KROIntersectionSign sign;
    double tangent[4];
  };
  std::vector<OpInit> list;
  for (KROhkInitExit* p = NextInit(nullptr, 0); p; p = NextInit(p, 0)) {
    const int32_t first = static_cast<int32_t>(list.size());
    // Both directions is the default. It remains for a point of zero signature, and for a point
    // that is not exit-only when signatureMode is 0.
    KROIntersectionSign sign = kSignBoth;
    if (p->IsExitOnly())
      sign = kSignExitOnly;
    else if (signatureMode && p->GetSignat() != 0)
      sign = p->GetSignat() > 0 ? KROIntersectionSignPositive : KROIntersectionSignNegative;
    if (vectors && !p->IsExitOnly() && p->GetNbTangentPairs() > 0) {
      // A point with several tangent pairs is repeated with the same parameters, once per pair, so
      // that each direction becomes a starting point of its own.
      for (int32_t t = 0; t < p->GetNbTangentPairs(); ++t) {
        KROhkInitExit::TangentPair pair;
        const int16_t s = p->GetTangentPair(t, pair);
        list.push_back({p, s != 0 ? kSignPairSigned : kSignPairTangent,
                        {pair.dir[0].GetX(), pair.dir[0].GetY(), pair.dir[1].GetX(), pair.dir[1].GetY()}});
      }
    } else {
      list.push_back({p, sign, {0.0, 0.0, 0.0, 0.0}});
    }
    // The range is inclusive at both ends. InitOfOpInit relies on it to come back from the
    // operator's number to the point.
    p->SetStartingPoints(first, static_cast<int32_t>(list.size()) - 1);
  }
  for (const OpInit& o : list) {
    for (int k = 0; k < 2; ++k) _setPt[k].AddParam(o.point->GetInitSurp(k));
    _signs.push_back(o.sign);
    // Entries without a tangent pair add four zeros, so that the tangents of entry i stay at 4 *
    // i. Leaving them out would shift the vectors of the later entries.
    if (_handleTangents) _tangents.insert(_tangents.end(), o.tangent, o.tangent + 4);
  }
  _nbOpInits = static_cast<int32_t>(list.size());
}

// Gives the init standing for a singularity at parameter t of the curve. Unless forced, an
// existing init whose vertex rep lies within the tolerance is taken, marked singular and reported
// through closeToOther. Otherwise a new exit of number n is made there. With forced set, the
// search is left out and a new exit results even beside another init.
KROhkInitExit* KROhkX2SRebuild::CreateSingularInitExit(KROEdgeCurve* curve, KROPCurve* const pcurves[2], double t,
                                                       int32_t n, int16_t forced, int16_t& closeToOther) {
  closeToOther = 0;
  KROSurParam params[2];
  for (int k = 0; k < 2; ++k) {
    if (!pcurves[k]) KROhkFail(12958, kUnit);
    params[k] = OnPCurve(curve, pcurves[k], KROCrvParam(t, curve), _imageSurf[k]);
  }
  if (!forced) {
    const KROMathPoint at = curve->EvalPoint(KROCrvParam(t, curve));
    const double r = _context->GetTolerance();
    // The first point found in order of creation is taken, not the nearest. Points without a
    // vertex rep have no place to compare and are passed over. Distances are compared squared,
    // hence r * r.
    for (KROhkInitExit* p = NextInit(nullptr, 0); p; p = NextInit(p, 0)) {
      KROhkVertexRep* v = p->GetRelatedVRep();
      if (!v) continue;
      const KROMathPoint b = v->GetBarycenter();
      if (b.SquareDistanceTo(at) > r * r) continue;
      closeToOther = 1;
      p->SetSingular(1);
      return p;
    }
  }
  KROhkInitExit* p = KROhkInitExit::CreateExit(this, n, 1, 0, params);
  char text[160] = "";
  if (Commented())
    std::snprintf(text, sizeof text, "%s %d %s %d", "Singularity found between surfaces ",
                  Tag(pcurves[0]->GetSurface()), " and ", Tag(pcurves[1]->GetSurface()));
  // Case 30 stands for a newly made exit. A singularity close to another init is recorded by
  // SimpleRun as case 29, and gets case 30 as well if it is then forced.
  RecordSpecialCase(30, _context, text[0] ? text : nullptr);
  return p;
}

// Runs a new operator on the couple and makes an embryo of each solution, with an init or exit at
// its ends. The domain, the starting points and the options are set before Run. The result counts
// the embryos kept.
int32_t KROhkX2SRebuild::SimpleRun(int16_t signatureMode, int16_t onlyBetweenInits) {
  const KROhkPilot& pilot = _context->GetPilot();
  // Operators of earlier runs stay in the list because their embryos were built on them.
  // GetOperator gives the newest one.
  _ops.push_back(std::make_unique<KROIntersectionSurSurWithInits>(_context->GetFactory(), _imageSurf[0], _imageSurf[1]));
  KROIntersectionSurSurWithInits* op = _ops.back().get();
  KROSurLimits box[2];
  for (int k = 0; k < 2; ++k) {
    // The pilot chooses between limits grown around the points reached so far and the surface's
    // current limits as they are.
    if (pilot.GetScaleBoxesForIntersection())
      KROhkXEdgeRebuild::ComputeWorkLimits(_context, _driver, _imageSurf[k], box[k]);
    else
      _imageSurf[k]->GetLimits(box[k]);
  }
  op->HoldDomain(box[0], box[1]);
  SetOpInits(signatureMode);
  if (_nbOpInits > 0) {
    op->SetConvergeInit(1);
    op->SetStartingPoints(_setPt[0], _setPt[1], _signs.data(), _handleTangents ? _tangents.data() : nullptr, 0);
  }
  if (onlyBetweenInits) op->SetOnlyBetweenInits(0);
  // In this mode Run cuts the solutions afterwards with CutIntoSegments.
  if (signatureMode == 0) op->SetNonCutting(1);
  op->Run();

  int32_t kept = 0;
  const double epsg = KROEpsg;
  int32_t index = 0;
  op->BeginningCurve();
  std::vector<int32_t> numbers;
  while (op->NextCurve()) {
    // The number counts the solutions whose embryo is dropped too, because PositionOn finds a
    // solution by its rank in the operator.
    const int32_t solution = index++;
    int start = -1, end = -1;
    op->GetStartingPointsIndex(start, end);
    KROhkEdgeEmbryo* embryo = nullptr;
    {
      const KROIntersectionSign sign = op->GetSignatureOn(_imageSurf[0]);
      // Signs other than positive and negative become 0.
      const int16_t s = sign == KROIntersectionSignPositive ? 1 : sign == KROIntersectionSignNegative ? -1 : 0;
      embryo = new KROhkEdgeEmbryo(_context, &_embryoChain, this, op, solution, s);
    }
    embryo->GetExitNumero(numbers);  // positions the operator again
    const int m = static_cast<int>(numbers.size());
    // The numbers met along the solution must begin and end with the operator's own start and end.
    // The test is left out when no starting point was given or the list is empty.
    if (_nbOpInits > 0 && m > 0 && (numbers.front() != start || numbers.back() != end)) KROhkFail(12959, kUnit);
    KROEdgeCurve* curve = op->GetEdgeCurve();
    KROPCurve* pcurves[2] = {op->GetPCurve(_imageSurf[0]), op->GetPCurve(_imageSurf[1])};
    const KROSetOfCrvParams& singular = embryo->GetSingularCParms();
    // Singular parameters are used up in the order in which unknown numbers are met along the
    // curve, so this rank must advance in step with them.
    int taken = 1;  // next singular parameter (from 1)
    KROhkInitExit* ends[2] = {nullptr, nullptr};
    for (int k = 0; k < m; ++k) {
      const int32_t n = numbers[static_cast<size_t>(k)];
      KROhkInitExit* p = InitOfOpInit(n);
      // An unknown number at either end is an exit, while one in between is a singularity the
      // solution runs through. A list of one number counts as the start.
      if (!p && (k == 0 || k == m - 1)) {
        // An exit: the solution stops there without init.
        PositionOn(solution);
        KROSurParam params[2];
        GetEndParams(k == 0 ? 0 : 1, params);
        p = KROhkInitExit::CreateExit(this, n, 0, 0, params);
        p->SetStopPoint(1);
        if (taken <= singular.GetNumberOfParams()) {
          const double endParam = k == 0 ? curve->GetStartParam().GetParam() : curve->GetEndParam().GetParam();
          // A singular parameter lying on the exit itself is passed over, or the next singularity
          // would take it. With singular parameters 0.0 and 0.4 and an exit at 0.0, the first
          // unknown number in between gets 0.4.
          if (std::fabs(singular.GetParam(taken).GetParam() - endParam) <= epsg) ++taken;
        }
      } else if (!p) {
        if (taken > singular.GetNumberOfParams()) KROhkFail(12960, kUnit);
        int16_t close = 0;
        p = CreateSingularInitExit(curve, pcurves, singular.GetParam(taken++).GetParam(), n, 0, close);
        // The existing init receives the number n as well, so that later searches by n find it.
        // The call also tells whether n adheres to the point's other numbers.
        if (close) {
          int16_t nonAdherent = 0;
          p->AddStartingPoint(n, nonAdherent);
          char text[200] = "";
          if (Commented())
            std::snprintf(text, sizeof text, "%s %d %s %d %s %d", "Singularity close to other init found between surfaces ",
                          Tag(pcurves[0] ? pcurves[0]->GetSurface() : nullptr), " and ",
                          Tag(pcurves[1] ? pcurves[1]->GetSurface() : nullptr), " Non Adherent = ", nonAdherent);
          RecordSpecialCase(29, _context, text[0] ? text : nullptr);
          if (nonAdherent) {
            int16_t unused = 0;
            // A non-adherent number gets an exit of its own. The parameter was already used up
            // above, hence taken - 1.
            p = CreateSingularInitExit(curve, pcurves, singular.GetParam(taken - 1).GetParam(), n, 1, unused);
          }
        }
      }
      if (k == 0) ends[0] = p;
      if (k == m - 1) ends[1] = p;
    }
    embryo->SetEnd(0, ends[0]);
    embryo->SetEnd(1, ends[1]);
    const bool startOpInit = start >= 0 && start < _nbOpInits, endOpInit = end >= 0 && end < _nbOpInits;
    // A solution that leaves a starting point and comes back to the same one, with no other number
    // between, is dropped. With start and end both 1, the numbers {1, 1} go and {1, 3, 1} stay. A
    // solution with an end that is no starting point is kept.
    if (!startOpInit || !endOpInit || start != end || m > 2) {
      ++kept;
    } else {
      delete embryo;
    }
  }
  return kept;
}

// Cuts the solutions at the inits they run through. The embryos are gathered before the first cut,
// so that the walk along the chain does not depend on what cutting does to it. The result is the
// number of cuts, not of segments.
int32_t KROhkX2SRebuild::CutIntoSegments(int16_t lateBreak) {
  KROIntersectionSurSurWithInits* op = GetOperator();
  std::vector<KROhkEdgeEmbryo*> embryos;
  for (KROhkEdgeEmbryo* e = NextEmbryo(nullptr); e; e = NextEmbryo(e))
    if (e->GetStatus() != KROhkBasicEdgeRep::Dead && op && e->GetOriginalEmbryo() == e)
      embryos.push_back(e);
  KROGeoFactory* factory = _context->GetFactory();
  int32_t total = 0;
  std::vector<int32_t> numbers;
  for (KROhkEdgeEmbryo* e : embryos) {
    e->GetExitNumero(numbers);
    if (numbers.empty()) continue;
    // The first number may come back at the end, as in {0, 1, 0}, which is one closed cycle. Met
    // in between, as in {0, 1, 0, 2, 0}, it means several cycles, and the cut fails.
    for (size_t k = 1; k + 1 < numbers.size(); ++k)
      if (numbers[k] == numbers.front()) {
        KROPLXOutput::std_err << " Attention - solution xsursur avec plusieurs cycles\n";
        KROhkFail(12961, kUnit);
      }
    KROEdgeCurve* curve = e->GetEdgeCurve();
    std::vector<KROhkEdgeEmbryo::Cut> cuts;
    int32_t singularCrossed = 0;
    for (size_t k = 0; k < numbers.size(); ++k) {
      KROhkInitExit* p = InitOfOpInit(numbers[k]);
      // Counted before the ends are passed over, since a singular end also has its place among the
      // singular parameters. If the first two points are singular, the second reads parameter 2.
      if (p && p->IsSingular()) ++singularCrossed;
      // An end needs no cut, and a number without an init gives none.
      if (!p || p == e->GetEndPoint(0) || p == e->GetEndPoint(1)) continue;
      double t = 0.0;
      if (p->IsSingular()) {
        const KROSetOfCrvParams& singular = e->GetSingularCParms();
        if (singularCrossed < 1 || singularCrossed > singular.GetNumberOfParams()) KROhkFail(12962, kUnit);
        t = singular.GetParam(singularCrossed).GetParam();
      } else {
        // The index found counts from 0 and the parameter set from 1, hence i + 1 below.
        const int32_t i = e->FindCrossedIndex(numbers[k]);
        const KROSetOfCrvParams& crossed = e->GetCrossedCParms();
        if (i < 0 || i >= crossed.GetNumberOfParams()) KROhkFail(12963, kUnit);
        t = crossed.GetParam(i + 1).GetParam();
      }
      KROPointOnEdgeCurve* poec = factory->CreatePointOnEdgeCurve(curve, KROCrvParam(t, curve), curve);
      // The point whose vertex rep stands nearest must be of the crossed
      // point's vertex rep.
      const KROMathPoint at = curve->EvalPoint(KROCrvParam(t, curve));
      // Vertex reps are compared rather than points, because several inits may share one. At equal
      // distance the older point stays. A crossed point without a vertex rep fails the test too.
      KROhkInitExit* nearest = nullptr;
      double best = 0.0;
      for (KROhkInitExit* q = NextInit(nullptr, 0); q; q = NextInit(q, 0)) {
        if (!q->GetRelatedVRep()) continue;
        const double d = q->GetRelatedVRep()->GetBarycenter().SquareDistanceTo(at);
        if (!nearest || d < best) {
          nearest = q;
          best = d;
        }
      }
      if (!nearest || nearest->GetRelatedVRep() != p->GetRelatedVRep()) KROhkFail(12964, kUnit);
      cuts.push_back({t, p, poec});
    }
    // The late break also tries the primitive inits that the operator did not report as crossed.
    // Their cuts come behind the others, so the list need not follow the curve's parameter.
    if (lateBreak != 0) {
      for (KROhkInitExit* q = NextInit(nullptr, 0); q; q = NextInit(q, 0)) {
        if (!q->IsPrimitive() || e->IsCrossing(q, 1)) continue;
        double t = 0.0;
        if (KROPointOnEdgeCurve* poec = e->IsCutting(q, t)) cuts.push_back({t, q, poec});
      }
    }
    if (cuts.empty()) continue;
    total += static_cast<int32_t>(cuts.size());
    e->CutAtPoints(cuts);
  }
  return total;
}

void KROhkX2SRebuild::Run(int16_t signatureMode, int16_t onlyBetweenInits) {
  SimpleRun(signatureMode, onlyBetweenInits);
  if (signatureMode == 0) CutIntoSegments(_context->GetPilot().GetLatelyBreakXSurSurSegmentsByInits());
}

// Asks the data which input edge, faces and loops each living embryo stems from, and stores the
// answers in the embryo. It comes after the ends are set.
void KROhkX2SRebuild::FindInitEdges(const KROhkHomEdgGenData& data) {
  for (KROhkEdgeEmbryo* e = NextEmbryo(nullptr); e; e = NextEmbryo(e)) {
    if (e->GetStatus() == KROhkBasicEdgeRep::Dead) continue;
    int32_t ends[2];
    KROhkVertexRep* vreps[2];
    bool stop = false;
    for (int k = 0; k < 2; ++k) {
      KROhkInitExit* p = e->GetEndPoint(k);
      // An end without a point is passed to the data as -1.
      ends[k] = p ? p->GetIndTpi() : -1;
      vreps[k] = p ? p->GetRelatedVRep() : nullptr;
      if (p && p->IsStopPoint()) stop = true;
    }
    // The volume sides come first, because the face-side search takes them as input. That search
    // is left out when an end is a stop or has no index in the data.
    data.FindVolSideGuesses(ends, e->_volSide);
    if (!stop && ends[0] >= 0 && ends[1] >= 0)
      data.FindFaceSideGuesses(ends, e->GetSignature(), e->_volSide, e->_facSide);
    data.FindInitFaces(ends, e->GetSignature(), e->_initFace);
    data.FindInitLoops(ends, e->GetSignature(), e->_initLoop);
    int16_t sign = 0, spans = 0;
    KROEdge* edge = data.FindCommonInitEdge(ends, e->GetSignature(), vreps, sign, spans);
    e->_iEdgeRep = edge ? KROhkInitEdgeRep::Find(_context, edge) : nullptr;
    e->_initEdgeRelOri = sign;
    e->_bothInitSidesConnected = spans;
  }
}

namespace {
// The connected manifold wires of a set of edge-like reps: reps joined at
// a vertex rep that exactly two of them bound. Each wire: its reps, its
// vertex reps, its kind (vertex reps minus reps: 0 closed, 1 open).
struct Wire {
  std::vector<KROhkBasicEdgeRep*> cells;
  std::set<KROhkVertexRep*> vertices;
  int16_t kind = -1;
};

// Walks from rep to rep through shared vertex reps and sums up each wire by its kind. Three reps
// in a row have 4 vertex reps, so 4 - 3 = 1, open; three in a ring have 3, so 0, closed. Three
// reps meeting at one vertex rep give three open wires, each counting that vertex rep.
std::vector<Wire> ManifoldWires(const std::vector<KROhkBasicEdgeRep*>& reps) {
  std::map<KROhkVertexRep*, std::vector<size_t>> at;
  for (size_t i = 0; i < reps.size(); ++i)
    for (int k = 0; k < 2; ++k)
      if (KROhkVertexRep* v = reps[i]->GetEndVRep(k)) {
        std::vector<size_t>& list = at[v];
        // A rep whose two ends share a vertex rep is listed there twice. Alone it thus fills the
        // vertex rep with two entries and comes out as one vertex rep minus one rep, closed.
        if (std::find(list.begin(), list.end(), i) == list.end() || reps[i]->GetEndVRep(0) == reps[i]->GetEndVRep(1))
          list.push_back(i);
      }
  std::vector<int> wireOf(reps.size(), -1);
  std::vector<Wire> wires;
  for (size_t i = 0; i < reps.size(); ++i) {
    if (wireOf[i] >= 0) continue;
    const int w = static_cast<int>(wires.size());
    wires.emplace_back();
    std::vector<size_t> stack{i};
    wireOf[i] = w;
    while (!stack.empty()) {
      const size_t c = stack.back();
      stack.pop_back();
      wires[static_cast<size_t>(w)].cells.push_back(reps[c]);
      for (int k = 0; k < 2; ++k) {
        KROhkVertexRep* v = reps[c]->GetEndVRep(k);
        if (!v) continue;
        wires[static_cast<size_t>(w)].vertices.insert(v);
        const std::vector<size_t>& list = at[v];
        if (list.size() != 2) continue;  // a branching or an end: no passage
        for (size_t o : list)
          if (wireOf[o] < 0) {
            wireOf[o] = w;
            stack.push_back(o);
          }
      }
    }
  }
  for (Wire& wire : wires)
    wire.kind = static_cast<int16_t>(static_cast<int>(wire.vertices.size()) - static_cast<int>(wire.cells.size()));
  return wires;
}
}  // namespace

// Compares how the input edges hang together with how their images do. A wire whose image falls
// short is recorded as a special case; the result is 1 on each path, so a mismatch does not stop
// the caller. If one side has no reps, _matches stays empty.
int16_t KROhkX2SRebuild::ComputeGraphMatching(const KROhkHomEdgGenData& data) {
  _matches.clear();
  std::vector<KROhkBasicEdgeRep*> initReps, finalReps;
  for (const KROhkHomEdgGenData::InitEdgItem& item : data.GetInitEdgList())
    if (KROhkInitEdgeRep* rep = item.edge ? KROhkInitEdgeRep::Find(_context, item.edge) : nullptr)
      if (std::find(initReps.begin(), initReps.end(), rep) == initReps.end()) initReps.push_back(rep);
  if (initReps.empty()) return 1;
  for (KROhkEdgeEmbryo* e = NextEmbryo(nullptr); e; e = NextEmbryo(e))
    if (e->GetStatus() != KROhkBasicEdgeRep::Dead && e->GetEndVRep(0) && e->GetEndVRep(1)) finalReps.push_back(e);
  if (finalReps.empty()) return 1;
  // Wires are compared rather than single edges, because one input edge may be rebuilt in several
  // segments.
  const std::vector<Wire> initWires = ManifoldWires(initReps), finalWires = ManifoldWires(finalReps);
  // The images of each init wire: the final wires one of whose vertex reps
  // descends from one of the init wire's.
  std::vector<std::vector<size_t>> images(initWires.size());
  for (size_t f = 0; f < finalWires.size(); ++f)
    for (KROhkVertexRep* v : finalWires[f].vertices)
      for (KROhkVertexRep* a : v->GetAncestors())
        for (size_t i = 0; i < initWires.size(); ++i)
          if (initWires[i].vertices.count(a) &&
              std::find(images[i].begin(), images[i].end(), f) == images[i].end())
            images[i].push_back(f);
  for (size_t i = 0; i < initWires.size(); ++i) {
    const int16_t k = initWires[i].kind;
    if (k != 0 && k != 1) KROhkFail(12965, kUnit);
    WireMatch match;
    match.expected = k == 0 ? 2 : 1;
    for (size_t f : images[i]) {
      const int16_t fk = finalWires[f].kind;
      if (fk != 0 && fk != 1) KROhkFail(12966, kUnit);
      // The best image counts: 2 for a closed wire, 1 for an open one. An open input wire with a
      // closed image passes, 2 against 1, while a closed one whose images are open has 1 against 2
      // and is recorded.
      match.reached = std::max<int16_t>(match.reached, fk == 0 ? 2 : 1);
    }
    _matches.push_back(match);
    if (match.reached >= match.expected) continue;
    char text[200] = "";
    if (Commented()) {
      // The cast holds because the init wires were built from init edge reps alone.
      const KROhkInitEdgeRep* first = static_cast<const KROhkInitEdgeRep*>(initWires[i].cells.front());
      static const char* const words[] = {"void  ", "open  ", "closed"};
      std::snprintf(text, sizeof text, "%s %d %s %s", "Edge graph mismatch between images of surfaces for init-edge ",
                    first->GetEdge() ? static_cast<int>(first->GetEdge()->GetPersistentTag()) : 0, " image is ",
                    words[match.reached]);
    }
    RecordSpecialCase(27, _context, text[0] ? text : nullptr);
  }
  return 1;
}

// Makes the edge reps of the living embryos and counts those obtained. With all at 0, an embryo
// that ends on a stop is left out. The embryos are listed first, so that the chain may change
// meanwhile.
int32_t KROhkX2SRebuild::GenerateAllEReps(int16_t all) {
  int32_t obtained = 0;
  std::vector<KROhkEdgeEmbryo*> embryos;
  for (KROhkEdgeEmbryo* e = NextEmbryo(nullptr); e; e = NextEmbryo(e)) embryos.push_back(e);
  for (KROhkEdgeEmbryo* e : embryos) {
    if (e->GetStatus() == KROhkBasicEdgeRep::Dead || (!all && e->HasStopEnd())) continue;
    if (e->GenerateERep()) ++obtained;
  }
  return obtained;
}

// Runs in three steps: collect the unused vertex reps, take them out of the embryos and inits,
// then delete them. It has to come after the edge reps are made, since before that no exit would
// have one. The result counts the vertex reps deleted.
int32_t KROhkX2SRebuild::RemoveUnusedExits() {
  // The vertex reps of exits that end no edge rep and hold the exits'
  // points alone (an exit absorbed by another vertex rep keeps it).
  std::set<KROhkVertexRep*> unused;
  for (KROhkInitExit* p = NextInit(nullptr, 0); p; p = NextInit(p, 0)) {
    KROhkVertexRep* v = p->GetRelatedVRep();
    if (!v || !p->IsStopPoint() || p->IsSingular() || unused.count(v)) continue;
    if (!v->GetEReps().empty()) continue;
    bool own = true;
    // One point that is not the point of a regular exit is enough to keep the vertex rep.
    for (KROhkPoint* t = v->GetFirstThkPoint(); t && own; t = t->GetNextFromVRep()) {
      bool ofAnExit = false;
      for (KROhkInitExit* q = NextInit(nullptr, 0); q && !ofAnExit; q = NextInit(q, 0))
        ofAnExit = q->GetRelatedTpt() == t && q->IsStopPoint() && !q->IsSingular();
      own = ofAnExit;
    }
    if (own) unused.insert(v);
  }
  if (unused.empty()) return 0;
  // The references are cleared before the deletion, or embryos and inits would point to freed
  // vertex reps. A null end is not in the set and stays null.
  for (KROhkEdgeEmbryo* e = NextEmbryo(nullptr); e; e = NextEmbryo(e))
    for (int k = 0; k < 2; ++k)
      if (unused.count(e->GetEndVRep(k))) e->SetEndVRep(k, nullptr);
  for (KROhkInitExit* p = NextInit(nullptr, 0); p; p = NextInit(p, 0))
    if (unused.count(p->GetRelatedVRep())) p->ForgetTpt();
  for (KROhkVertexRep* v : unused) {
    // The accumulation points that hold the rep's points alone.
    std::set<KROhkAccuPt*> alone;
    // Collected while the vertex rep still gives its points. After the deletion they could no
    // longer be reached from it.
    for (KROhkPoint* t = v->GetFirstThkPoint(); t; t = t->GetNextFromVRep())
      for (int i = 0; i < t->GetNbSurfaces(); ++i) {
        KROhkAccuPt* a = t->GetAccuPt(i);
        // An accumulation point with a p-curve rep on it, or with twins, is still needed by others
        // and stays.
        if (!a || a->GetNbAdjPCReps() > 0 || a->GetNextTwin() != a) continue;
        bool others = false;
        for (int j = 0; j < a->GetNbThkPoints() && !others; ++j)
          others = a->GetThkPoint(j) && a->GetThkPoint(j)->GetVertexRep() != v;
        if (!others) alone.insert(a);
      }
    delete v;
    for (KROhkAccuPt* a : alone) delete a;
  }
  return static_cast<int32_t>(unused.size());
}

// The full form adds the operator's starting points, the inits and the embryos.
void KROhkX2SRebuild::Dump(KROPLXOutput& out, int full) const {
  out << "KROhkX2SRebuild : surfaces " << Tag(_imageSurf[0]) << " " << Tag(_imageSurf[1]) << " ; srep#";
  for (int k = 0; k < 2; ++k) {
    const KROhkSurfRep* rep = _imageSurf[k] ? KROhkSurfRep::Find(_context, _imageSurf[k]) : nullptr;
    out << (rep ? rep->GetNumber() : 0) << (k == 0 ? " , srep#" : "");
  }
  out << " ; travail " << _isASurfWork[0] << " " << _isASurfWork[1] << " ; tangentes " << _handleTangents
      << " ; operateurs " << static_cast<int32_t>(_ops.size()) << " ; op-inits " << _nbOpInits << "\n";
  if (!full) return;
  for (int32_t i = 0; i < _nbOpInits; ++i) {
    // The parameter sets count from 1, the signs and tangents from 0.
    const KROSurParam& a = _setPt[0][i + 1];
    const KROSurParam& b = _setPt[1][i + 1];
    out << "  op-init " << i << " signe " << static_cast<int>(_signs[static_cast<size_t>(i)]) << " (" << a.GetU()
        << " , " << a.GetV() << ") (" << b.GetU() << " , " << b.GetV() << ")";
    if (_handleTangents)
      for (int j = 0; j < 4; ++j) out << " " << _tangents[static_cast<size_t>(4 * i + j)];
    out << "\n";
  }
  if (!KROhkAlgoElt::GetNbElements(&_initChain)) out << "  chaine vide\n";
  for (KROhkInitExit* p = NextInit(nullptr, 0); p; p = NextInit(p, 0)) p->Dump(out, 0, 0);
  if (!KROhkAlgoElt::GetNbElements(&_embryoChain)) out << "  chaine vide\n";
  for (KROhkEdgeEmbryo* e = NextEmbryo(nullptr); e; e = NextEmbryo(e)) e->Dump(out, 0, 0);
}
