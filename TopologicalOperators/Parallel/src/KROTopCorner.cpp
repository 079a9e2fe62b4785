#include "KROTopCorner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROHybIntersect.h"
#include "KROHybOperator.h"
#include "KROKindCast.h"
#include "KROLaw.h"
#include "KROLayDownOperator.h"
#include "KROMassProperties1D.h"
#include "KROMathPoint.h"
#include "KROPLXJournalList.h"
#include "KROParallelRibbon.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopBodyTools.h"
#include "KROTopOpErrors.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROVertexOperator.h"
#include "KROWire.h"
#include "KROWireTopOp.h"

namespace {

[[noreturn]] void RaiseIn(unsigned int number, const char* key, const char* param = nullptr) {
  KROTopOpInError* e = new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG);
  if (param) e->AddNLSParameter(param);
  e->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}
[[noreturn]] void RaiseInt(unsigned int number, const char* key) {
  (new KROTopOpIntError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

KROWire* FirstWire(KROBody* body) {
  for (int32_t d = 1; body && d <= body->GetNbDomains(); ++d)
    if (KROWire* w = KROKindCast<KROWire>(body->GetDomain(d))) return w;
  return nullptr;
}

KROVertex* FirstVertex(KROBody* body) {
  KROListPtrKROCell cells;
  if (body) body->GetAllCells(cells, 0);
  return cells.Size() > 0 ? static_cast<KROVertex*>(cells[1]) : nullptr;
}

KROMathPoint PointOf(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// A body of one vertex at the point.
KROBody* PointBody(KROGeoFactory* factory, const KROMathPoint& p) {
  KROVertexOperator op(factory, factory->CreateCartesianPoint(p));
  op.Run();
  return op.GetResult();
}

// A new body holding the cell alone (a wire for an edge with its
// orientation, isolated vertices for a vertex).
KROBody* BodyOf(KROGeoFactory* factory, KROCell* cell, int16_t orientation) {
  KROListPtrKROCell cells;
  cells.Append(cell);
  return KROTopBodyTools::BuildBody(factory, cells, &orientation, nullptr, KROBodyFreezeOff);
}

// The edge of the wire the point lies on and its parameter on the edge's
// curve; false when none.
bool Locate(KROGeoFactory* factory, KROWire* wire, const KROMathPoint& p, int32_t& index, double& param) {
  const double res = factory->GetResolution(0);
  for (int32_t i = 1; wire && i <= wire->GetNbCellUses(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(wire->GetCell(i));
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    KRODistanceMinPtCrv nearest(factory, p, e->GetCurve());
    nearest.SetLimits(KROCrvLimits(std::fmin(a.GetParam(), b.GetParam()), std::fmax(a.GetParam(), b.GetParam())));
    nearest.Run();
    if (nearest.GetNumberOfSolutions() > 0 && nearest.GetDistance(1) <= res) {
      index = i;
      param = nearest.GetParam().GetParam();
      return true;
    }
  }
  return false;
}

double EdgeLength(KROEdge* e) {
  KROCrvParam a, b;
  e->GetVerticesParamsOnEdgeCurve(&a, &b);
  return std::fabs(KROMassProperties1D(e->GetCurve()).GetLengthFromParams(a, b));
}

// The wire of the body cut at the points (the wire's vertices there after
// the cut); the copy is a new body.
KROBody* CutAt(KROGeoFactory* factory, KROBody* body, const std::vector<KROMathPoint>& points) {
  KROBody* copy = factory->CreateBody();
  DuplicateDomain(body, copy, FirstWire(body));
  const double res = factory->GetResolution(0);
  for (const KROMathPoint& p : points) {
    KROWire* w = FirstWire(copy);
    int32_t index = 0;
    double t = 0.0;
    if (!Locate(factory, w, p, index, t)) continue;
    KROEdge* e = static_cast<KROEdge*>(w->GetCell(index));
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    if ((a && PointOf(a).DistanceTo(p) <= res) || (b && PointOf(b).DistanceTo(p) <= res)) continue;
    KROTopBodyTools::SplitEdge(factory, copy, e, {t}, nullptr);
  }
  return copy;
}

// The position (from 1) of the wire's vertex at the point, 0 when none.
int32_t VertexAt(KROGeoFactory* factory, KROWire* w, const KROMathPoint& p) {
  const double res = factory->GetResolution(0);
  for (int32_t i = 1; i <= w->GetNbVertices(); ++i)
    if (KROVertex* v = w->GetVertex(i))
      if (PointOf(v).DistanceTo(p) <= res) return i;
  return 0;
}

// Closes the body's wire when its two ends meet (within the resolution):
// the end vertex merged into the start one. Whether the wire is closed.
bool CloseWire(KROGeoFactory* factory, KROBody* body) {
  KROWire* w = FirstWire(body);
  if (!w) return false;
  if (w->IsClosed()) return true;
  KROVertex *s = nullptr, *e = nullptr;
  w->GetExtremities(&s, &e);
  if (!s || !e || PointOf(s).DistanceTo(PointOf(e)) > factory->GetResolution(0)) return false;
  KROTopologicalOperator topo(factory);
  if (!topo.CanMergeVertices(s, e)) return false;
  topo.MergeVertices(s, e);
  body->Completed(0, "");
  return FirstWire(body)->IsClosed() != 0;
}

// The parallels of one curve: per cell its laid body, its parallel, and the
// driver and initialisation kept alive for the reports.
struct Parallels {
  explicit Parallels(KROGeoFactory* f) : factory(f) {}
  ~Parallels() {
    drivers.clear();
    inits.clear();
    KROTopologicalOperator topo(factory);
    for (KROBody* b : bodies)
      if (b) topo.RemoveBody(b);
    for (KROLaw* l : laws) factory->Remove(l);
  }
  Parallels(const Parallels&) = delete;
  Parallels& operator=(const Parallels&) = delete;
  KROGeoFactory* factory;
  std::vector<KROBody*> laid, parallel, bodies;
  std::vector<KROLaw*> laws;
  std::vector<std::unique_ptr<KROWireTopOp>> drivers;
  std::vector<std::unique_ptr<KROWireInit>> inits;
};

class KROTopCornerBiTgtRad : public KROTopCorner {
 public:
  KROTopCornerBiTgtRad(KROGeoFactory* factory, KROBody* first, KROBody* second, KROBody* support, double radius,
                       KROPLXJournalList* journal)
      : KROTopCorner(factory),
        _first(first),
        _second(second),
        _support(support),
        _journal(journal),
        _radius(radius) {}
  ~KROTopCornerBiTgtRad() override { ReleaseSlots(); }

  int Run() override;
  long GetNumberOfCorners() override { return GetNumberOfResults(); }
  unsigned char BeginningCorner() override { return BeginningResult(); }
  unsigned char NextCorner() override { return NextResult(); }
  KROBody* GetCorner(KROPLXJournalList* journal) override;
  void GetCurOrients(short& first, short& second, short& third) override {
    const int32_t k = GetNumCur();
    if (k < 0) RaiseInt(15, "TopOpIntBadTopology");
    first = _orients[static_cast<size_t>(k)][0];
    second = _orients[static_cast<size_t>(k)][1];
    third = _orients[static_cast<size_t>(k)][2];
  }
  void GetCenterRadius(KROMathPoint& centre, double& radius) override {
    const int32_t k = GetNumCur();
    if (k < 0 || !_centres[static_cast<size_t>(k)]) RaiseInt(15, "TopOpIntBadTopology");
    centre = PointOf(FirstVertex(_centres[static_cast<size_t>(k)]));
    radius = _radius;
  }
  void SetOffsetOrientation(int first, int second, int) override {
    _side1 = first == 1 ? 1 : -1;
    _side2 = second == 1 ? 1 : -1;
  }
  void GetOffsetOrientation(int& first, int& second, int& third) override {
    first = _side1 == 1 ? 1 : (_side1 == -1 ? -1 : 0);
    second = _side2 == 1 ? 1 : (_side2 == -1 ? -1 : 0);
    third = 0;
  }
  KROBody* GetResult() override;
  long SetSupportTrimmingMode(long mode) override {
    _trimming = mode;
    return 0;
  }
  long SetCircleMode(int32_t mode, double, double) override {
    if (mode == 2) return 2;
    _mode = mode;
    return 0;
  }
  int32_t GetCircleMode(int32_t& mode, double&, double&) override {
    mode = _mode;
    return _mode;
  }

 private:
  void RunPair(short side1, short side2);
  void CreateParall(KROBody* curve, short side, Parallels& out);
  KROBody* GetReport(KROBody* curve, KROVertex* centre, Parallels& parallels, size_t index);
  // The relimited corner k (1-based) as a new body.
  KROBody* GetRelimitDomain(int32_t k);
  KROBody* Trimmed(KROBody* corner, int32_t k, KROPLXJournalList* journal);
  void ReleaseSlots();
  KROShell* Shell() const { return static_cast<KROShell*>(_support->GetDomain(1)); }
  // Reports the edges and free vertices of the body created from nothing.
  static void ReportCreated(KROPLXJournalList* journal, KROBody* body);

  KROBody* _first;
  KROBody* _second;
  KROBody* _support;
  KROPLXJournalList* _journal;
  double _radius;
  long _trimming = 0;
  int32_t _mode = KROCircleFull;
  short _side1 = 1, _side2 = 1;
  std::vector<KROBody*> _tangency1, _tangency2, _centres;
  std::vector<std::array<short, 3>> _orients;
};

void KROTopCornerBiTgtRad::ReleaseSlots() {
  KROTopologicalOperator topo(GetFactory());
  for (std::vector<KROBody*>* v : {&_tangency1, &_tangency2, &_centres}) {
    for (KROBody* b : *v)
      if (b) topo.RemoveBody(b);
    v->clear();
  }
  _orients.clear();
}

void KROTopCornerBiTgtRad::ReportCreated(KROPLXJournalList* journal, KROBody* body) {
  if (!journal || !body) return;
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    KROCell* c = cells[i];
    if (c->GetDimension() == 1) {
      journal->ReportCreation(c);
    } else if (c->GetDimension() == 0) {
      KROListPtrKROCell bounded;
      c->GetBnddCells(body, bounded, 1);
      if (bounded.Size() == 1) journal->ReportCreation(c);
    }
  }
}

int KROTopCornerBiTgtRad::Run() {
  ReleaseResults();
  ReleaseSlots();
  // A failed run leaves no corner and the factory as it was.
  KROFactoryTransaction transaction(GetFactory());
  struct Forget {
    KROTopCornerBiTgtRad& op;
    const KROFactoryTransaction& transaction;
    ~Forget() {
      if (transaction.Committed()) return;
      op.ReleaseResults();
      op._tangency1.clear();
      op._tangency2.clear();
      op._centres.clear();
      op._orients.clear();
    }
  } forget{*this, transaction};
  const bool wire1 = _first->GetDomain(1)->GetLowDimension() == 1;
  const bool wire2 = _second->GetDomain(1)->GetLowDimension() == 1;
  std::vector<short> sides1, sides2;
  for (short s : {static_cast<short>(-1), static_cast<short>(1)}) {
    if (wire1 ? (_side1 == 0 || _side1 == s) : s == 1) sides1.push_back(s);
    if (wire2 ? (_side2 == 0 || _side2 == s) : s == 1) sides2.push_back(s);
  }
  for (short s1 : sides1)
    for (short s2 : sides2) RunPair(s1, s2);
  transaction.Commit();
  if (GetNumberOfResults() > 1 && _trimming == 1)
    (new KROTopOpInError("TopOpInTrimmedCorner_ERR_6300", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  return 0;
}

void KROTopCornerBiTgtRad::CreateParall(KROBody* curve, short side, Parallels& out) {
  KROGeoFactory* f = GetFactory();
  KRODomain* domain = curve->GetDomain(1);
  for (int32_t c = 1; c <= domain->GetNbCellUses(); ++c) {
    int16_t o = 1;
    KROCell* cell = domain->GetCell(c, &o);
    KROBody* alone = BodyOf(f, cell, o);
    KROLayDownOperator layDown(f, alone, _support, nullptr);
    layDown.Run();
    const KROLayDownDiagnostic diagnostic = layDown.GetDiagnostic();
    if (diagnostic == KROLayDownNoResult || diagnostic == KROLayDownUnmatched) {
      out.bodies.push_back(alone);
      RaiseIn(35, "TopOpInNotLyingOn");
    }
    KROBody* laid = layDown.GetResult();
    out.bodies.push_back(alone);
    if (laid != alone) out.bodies.push_back(laid);
    KROBody* parallel = f->CreateBody();
    out.bodies.push_back(parallel);
    out.laid.push_back(laid);
    out.parallel.push_back(parallel);
    std::unique_ptr<KROWireTopOp> driver(new KROWireTopOp(f, nullptr, parallel));
    std::unique_ptr<KROWireInit> init;
    if (cell->GetDimension() == 1) {
      KROLaw* law = f->CreateConstantLaw(std::fabs(_radius));
      out.laws.push_back(law);
      KROParallelInit* p = new KROParallelInit(nullptr, parallel, laid, static_cast<KROWire*>(laid->GetDomain(1)),
                                               _support, Shell(), law, nullptr, side == 1 ? 1 : -1);
      p->SetCheckCurvature(0);
      init.reset(p);
    } else {
      init.reset(new KROCornerInit(nullptr, parallel, laid, laid->GetDomain(1), _support, Shell(), std::fabs(_radius)));
    }
    driver->Append(init.get());
    out.inits.push_back(std::move(init));
    out.drivers.push_back(std::move(driver));
    out.drivers.back()->Run(0);
    if (parallel->GetNbDomains() == 0) RaiseIn(43, "TopOpInCornerOutsideSupport");
  }
}

KROBody* KROTopCornerBiTgtRad::GetReport(KROBody* curve, KROVertex* centre, Parallels& parallels, size_t index) {
  KROGeoFactory* f = GetFactory();
  if (curve->GetNbDomains() != 1) return nullptr;
  KRODomain* domain = curve->GetDomain(1);
  if (domain->GetLowDimension() == 0) return BodyOf(f, domain->GetCell(1), 1);
  int wire = 0, edge = 0;
  KROCrvParam t;
  KROEdgeCurve* track = nullptr;
  parallels.drivers[index]->ReportVertex(centre, wire, edge, t, &track);
  KROCurve* guide = track;
  if (!guide) guide = static_cast<KROEdge*>(parallels.laid[index]->GetDomain(1)->GetCell(1))->GetCurve();
  // The tangency is where the centre's section meets the guide: the foot
  // of the centre on the laid edge, (C - G(t)) . G'(t) = 0, near the
  // reported point.
  KROMathPoint tangency = guide->EvalPoint(t.GetParam());
  {
    KROEdge* laidEdge = static_cast<KROEdge*>(parallels.laid[index]->GetDomain(1)->GetCell(1));
    KROCrvParam a, b;
    if (laidEdge->GetCurve() && laidEdge->GetVerticesParamsOnEdgeCurve(&a, &b)) {
      KRODistanceMinPtCrv foot(f, PointOf(centre), laidEdge->GetCurve());
      foot.SetLimits(KROCrvLimits(std::fmin(a.GetParam(), b.GetParam()), std::fmax(a.GetParam(), b.GetParam())));
      foot.Run();
      const double res = f->GetResolution(0);
      if (foot.GetNumberOfSolutions() > 0) {
        const KROMathPoint refined = laidEdge->GetCurve()->EvalPoint(foot.GetParam().GetParam());
        if (refined.DistanceTo(tangency) <= 10.0 * res) tangency = refined;
      }
    }
  }
  KROBody* point = PointBody(f, tangency);
  KROLayDownOperator layDown(f, point, curve, nullptr);
  layDown.Run();
  const KROLayDownDiagnostic diagnostic = layDown.GetDiagnostic();
  KROBody* laid = diagnostic == KROLayDownNoResult || diagnostic == KROLayDownUnmatched ? nullptr : layDown.GetResult();
  if (laid != point) KROTopologicalOperator(f).RemoveBody(point);
  return laid;
}

void KROTopCornerBiTgtRad::RunPair(short side1, short side2) {
  KROGeoFactory* f = GetFactory();
  // No sub-operator reports during the run.
  struct Aside {
    KROPLXJournalList*& slot;
    KROPLXJournalList* kept;
    ~Aside() { slot = kept; }
  } aside{_journal, _journal};
  _journal = nullptr;
  KROTopologicalOperator topo(f);
  Parallels p1(f), p2(f);
  CreateParall(_first, side1, p1);
  CreateParall(_second, side2, p2);
  const double res = f->GetResolution(0);
  for (size_t i = 0; i < p1.parallel.size(); ++i) {
    for (size_t j = 0; j < p2.parallel.size(); ++j) {
      std::unique_ptr<KROHybOperator> cut(CreateHybIntersect(f, p1.parallel[i], p2.parallel[j], nullptr));
      if (!cut) continue;
      cut->Run();
      KROBody* meet = cut->GetResult();
      cut.reset();
      if (!meet) continue;
      struct Remove {
        KROTopologicalOperator& topo;
        KROBody* body;
        ~Remove() { topo.RemoveBody(body); }
      } removeMeet{topo, meet};
      for (int32_t d = 1; d <= meet->GetNbDomains(); ++d) {
        KRODomain* domain = meet->GetDomain(d);
        if (domain->GetLowDimension() != 0) RaiseInt(43, "TopOpInCornerOutsideSupport");
        for (int32_t v = 1; v <= domain->GetNbCellUses(); ++v) {
          KROVertex* centre = static_cast<KROVertex*>(domain->GetCell(v));
          KROBody* centreBody = BodyOf(f, centre, 1);
          std::vector<KROBody*> scratch{centreBody};
          KROBody* t1 = GetReport(_first, centre, p1, i);
          KROBody* t2 = GetReport(_second, centre, p2, j);
          // The circle starts at the first tangency point.
          std::vector<std::vector<double>> start;
          if (KROVertex* tv = t1 ? FirstVertex(t1) : nullptr) {
            int16_t og = 1, of = 1;
            if (KROFace* face = KROWireInit::FaceCarrying(tv, Shell(), &og, &of)) {
              KROSurParam uv;
              if (face->GetSurface()->GetParamOfPoint(PointOf(tv), uv)) start.push_back({uv.GetU(), uv.GetV()});
            }
          }
          KROBody* circle = f->CreateBody();
          // A circle the ribbon cannot roll round (it leaves the shell, or
          // cannot come back to its start) does not fit on the support.
          bool rolled = true;
          KRO_TRY {
            KROCornerInit init(nullptr, circle, centreBody, centreBody->GetDomain(1), _support, Shell(),
                               std::fabs(_radius));
            init.SetStartingPoints(start);
            KROWireTopOp driver(f, nullptr, circle);
            driver.Append(&init);
            driver.Run(1);
          }
          KRO_CATCH(KROError, e) { rolled = false; }
          KRO_ENDTRY
          if (!rolled) RaiseIn(43, "TopOpInCornerOutsideSupport");
          if (circle->GetNbDomains() != 1) {
            topo.RemoveBody(circle);
            RaiseInt(48, "TopOpIntCornerTooManySolutions");
          }
          if (!CloseWire(f, circle)) {
            topo.RemoveBody(circle);
            RaiseIn(43, "TopOpInCornerOutsideSupport");
          }
          KROLayDownOperator layDown(f, circle, _support, nullptr);
          layDown.Run();
          KROBody* corner = layDown.GetResult();
          if (!corner) corner = circle;
          if (corner != circle) scratch.push_back(circle);
          if (!corner->GetDomain(1) || !CloseWire(f, corner)) {
            if (corner != circle) topo.RemoveBody(corner);
            RaiseInt(47, "TopOpIntCornerRelimitation");
          }
          if (!IsWireOnSmoothSupport(corner, _support)) {
            topo.RemoveBody(corner);
            for (KROBody* b : scratch) topo.RemoveBody(b);
            for (KROBody* b : {t1, t2})
              if (b) topo.RemoveBody(b);
            RaiseInt(43, "TopOpInCornerOutsideSupport");
          }
          std::unique_ptr<KROPLXJournalList> journal(new KROPLXJournalList);
          ReportCreated(journal.get(), corner);
          KROPLXJournalList* j1 = journal.release();
          AddResults(&corner, &j1, 1);
          _orients.push_back({side1, side2, 1});
          // The tangency points laid onto the corner.
          KROBody* on[2] = {nullptr, nullptr};
          KROBody* given[2] = {t1, t2};
          for (int k = 0; k < 2; ++k) {
            if (!given[k]) continue;
            KROLayDownOperator onCorner(f, given[k], corner, nullptr);
            onCorner.Run();
            const KROLayDownDiagnostic dg = onCorner.GetDiagnostic();
            on[k] = dg == KROLayDownNoResult || dg == KROLayDownUnmatched ? nullptr : onCorner.GetResult();
            if (on[k] != given[k]) topo.RemoveBody(given[k]);
          }
          _tangency1.push_back(on[0]);
          _tangency2.push_back(on[1]);
          if (on[0] || on[1]) {
            _centres.push_back(centreBody);
            scratch.erase(scratch.begin());
          } else {
            _centres.push_back(nullptr);
          }
          for (KROBody* b : scratch) topo.RemoveBody(b);
          (void)res;
        }
      }
    }
  }
}

KROBody* KROTopCornerBiTgtRad::GetRelimitDomain(int32_t k) {
  KROGeoFactory* f = GetFactory();
  KROBody* result = GetNumBody(k);
  if (!result || result->GetNbDomains() == 0) return nullptr;
  if (_mode == KROCircleFull) {
    KROBody* copy = f->CreateBody();
    for (int32_t d = 1; d <= result->GetNbDomains(); ++d) DuplicateDomain(result, copy, result->GetDomain(d));
    return copy;
  }
  if (_mode != KROCircleShortArc && _mode != KROCircleLongArc) RaiseIn(45, "TopOpInCornerNotAvailable");
  KRODomain* domain = result->GetDomain(1);
  if (domain->GetLowDimension() != 1) RaiseIn(44, "TopOpInCornerDegenerated");
  if (!domain->IsClosed()) RaiseIn(43, "TopOpInCornerOutsideSupport");
  KROBody* t[2] = {_tangency1[static_cast<size_t>(k - 1)], _tangency2[static_cast<size_t>(k - 1)]};
  // Without both tangency points on the circle there is no arc.
  if (!t[0] || !t[1]) RaiseIn(44, "TopOpInCornerDegenerated");
  const KROMathPoint p[2] = {PointOf(FirstVertex(t[0])), PointOf(FirstVertex(t[1]))};
  KROBody* cut = CutAt(f, result, {p[0], p[1]});
  KROTopologicalOperator topo(f);
  KROWire* w = FirstWire(cut);
  int32_t a = VertexAt(f, w, p[0]), b = VertexAt(f, w, p[1]);
  if (a == 0 || b == 0) {
    topo.RemoveBody(cut);
    RaiseIn(44, "TopOpInCornerDegenerated");
  }
  if (a > b) std::swap(a, b);
  // Vertex i starts use i: the inner arc is uses a to b - 1.
  const int32_t n = w->GetNbCellUses();
  double inner = 0.0, outer = 0.0;
  for (int32_t i = 1; i <= n; ++i) (i >= a && i < b ? inner : outer) += EdgeLength(static_cast<KROEdge*>(w->GetCell(i)));
  const bool keepInner = _mode == KROCircleShortArc ? outer > inner : !(outer > inner);
  KROListPtrKROCell cells;
  std::vector<int16_t> orientations;
  auto take = [&](int32_t i) {
    int16_t o = 1;
    cells.Append(w->GetCell(i, &o));
    orientations.push_back(o);
  };
  if (keepInner) {
    for (int32_t i = a; i < b; ++i) take(i);
  } else {
    for (int32_t i = b; i <= n; ++i) take(i);
    for (int32_t i = 1; i < a; ++i) take(i);
  }
  KROBody* arc = KROTopBodyTools::BuildBody(f, cells, orientations.data(), nullptr, KROBodyFreezeOff);
  KROBody* copy = f->CreateBody();
  DuplicateDomain(arc, copy, FirstWire(arc));
  topo.RemoveBody(arc);
  topo.RemoveBody(cut);
  return copy;
}

KROBody* KROTopCornerBiTgtRad::Trimmed(KROBody* corner, int32_t k, KROPLXJournalList* journal) {
  KROBody* trimmed = nullptr;
  DoSmooth(GetFactory(), corner, _first, _tangency1[static_cast<size_t>(k - 1)], _second,
           _tangency2[static_cast<size_t>(k - 1)], journal, trimmed);
  return trimmed;
}

KROBody* KROTopCornerBiTgtRad::GetResult() {
  const int32_t n = GetNumberOfResults();
  if (n == 0) return nullptr;
  KROGeoFactory* f = GetFactory();
  KROFactoryTransaction transaction(f);
  KROTopologicalOperator topo(f);
  KROBody* body = f->CreateBody();
  for (int32_t k = 1; k <= n; ++k) {
    KROBody* part = GetRelimitDomain(k);
    for (int32_t d = 1; part && d <= part->GetNbDomains(); ++d) DuplicateDomain(part, body, part->GetDomain(d));
    topo.RemoveBody(part);
  }
  const bool arc = _mode == KROCircleShortArc || _mode == KROCircleLongArc;
  if (body->GetNbDomains() == 1 && _trimming == 1 && arc && n == 1) {
    KROBody* trimmed = Trimmed(body, 1, _journal);
    if (trimmed && trimmed != body) {
      topo.RemoveBody(body);
      body = trimmed;
    }
  } else if (n > 1 && _trimming == 1) {
    (new KROTopOpInError("TopOpInTrimmedCorner_ERR_6300", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  } else {
    ReportCreated(_journal, body);
  }
  body->Completed(1, "");
  transaction.Commit();
  return body;
}

KROBody* KROTopCornerBiTgtRad::GetCorner(KROPLXJournalList* journal) {
  const int32_t k = GetNumCur() + 1;
  if (k < 1) return nullptr;
  KROGeoFactory* f = GetFactory();
  KROFactoryTransaction transaction(f);
  KROBody* body = GetRelimitDomain(k);
  if (!body) return nullptr;
  const bool arc = _mode == KROCircleShortArc || _mode == KROCircleLongArc;
  if (GetNumberOfResults() == 1 && _trimming == 1 && arc) {
    KROBody* trimmed = Trimmed(body, k, journal);
    if (trimmed && trimmed != body) {
      KROTopologicalOperator(f).RemoveBody(body);
      body = trimmed;
    }
  } else {
    ReportCreated(journal, body);
  }
  if (_journal)
    for (KROBody* input : {_first, _second, _support}) _journal->ReportCopy(41, input, body);
  body->Completed(1, "");
  transaction.Commit();
  return body;
}

}  // namespace

KROTopCorner::KROTopCorner(KROGeoFactory* factory) : KROTopMultiResult(factory) {}

KROTopCorner::~KROTopCorner() = default;

KROTopCorner* CreateTopOpCorner(KROGeoFactory* factory, KROBody* first, KROBody* second, KROBody* support,
                                double radius, KROPLXJournalList* journal) {
  if (!factory || !first || !second || !support) RaiseIn(0, "TopOpInNull");
  for (KROBody* b : {first, second, support})
    if (b->GetNbDomains() != 1) RaiseIn(12, "TopOpInNonConnectedBody");
  for (KROBody* b : {first, second})
    if (b->GetDomain(1)->GetLowDimension() > 1) RaiseIn(7, "TopOpInInvalidDimension", "1");
  if (support->GetDomain(1)->GetLowDimension() != 2) RaiseIn(7, "TopOpInInvalidDimension", "2");
  return new KROTopCornerBiTgtRad(factory, first, second, support, radius, journal);
}
