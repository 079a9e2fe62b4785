// Creation functions of the split, trim and disconnection operators: the
// direct forms check the bodies and choose the operator by dimension; the
// composed forms make the cutting element from the caller's second body
// (the intersection of the two bodies, on an activated copy of the first
// body when the first is frozen or inactive) before creating the operator,
// and hand every intermediate body to it, so that deleting the operator
// removes them. A failure deletes what the function made.
#include <functional>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROMathPoint.h"
#include "KROTopologicalOperator.h"
#include "KROSurface.h"
#include "KROSurParam.h"
#include "KROFace.h"
#include "KROEdgeCurve.h"
#include "KROEdge.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROVertex.h"
#include "KROPoint.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROExtrapolWireOnShell.h"
#include "KROHybErrors.h"
#include "KROHybIntersect.h"
#include "KROHybProject.h"
#include "KROHybSplitOps.h"
#include "KROHybTools.h"
#include "KROKernelErrors.h"
#include "KROTopCuttingContext.h"
#include "KROTopOpInError.h"

using kro_hyb::HighestDimension;

namespace {

// Bodies removed, or made by another factory than the operator's: refused.
void CheckBodies(KROGeoFactory* factory, std::initializer_list<const KROBody*> bodies) {
  for (const KROBody* b : bodies)
    if (b && !factory->IsValidObject(b)) KRO_HYB_RAISE_INPUT(0x20002);
}

// A body without domains cuts nothing and is cut by nothing: refused.
void CheckNotEmpty(std::initializer_list<const KROBody*> bodies) {
  for (const KROBody* b : bodies)
    if (b && b->GetNbDomains() == 0) KRO_HYB_RAISE_INPUT(0x20002);
}

bool AnyTwoEqual(const KROBody* a, const KROBody* b, const KROBody* c) { return a == b || a == c || b == c; }

// What a composition holds while it works: the boolean operator that
// activates the bodies, the activated copy of the first body, the
// intermediate bodies, the operator made. Whatever is still held when the
// composition fails goes.
class Composition {
 public:
  Composition(KROGeoFactory* factory, KROPLXJournalList* journal) : _Factory(factory), _Boolean(factory, journal) {
    _Boolean.SetEdgeReporting(1);
  }
  ~Composition() {
    for (KROBody* b : _Held)
      if (b && _Factory->IsValidObject(b)) _Boolean.RemoveBody(b);
  }
  Composition(const Composition&) = delete;
  Composition& operator=(const Composition&) = delete;

  // The first body, activated for cutting against the second (a copy when
  // the first was frozen or inactive).
  KROBody* Activate(KROBody* first, KROBody* second) {
    KRODomain* none = nullptr;
    if (_Boolean.ActivateBodies(first, second, none, nullptr)) Hold(first);
    return first;
  }
  void Hold(KROBody* body) {
    if (body) _Held.push_back(body);
  }
  // The intersection of the two bodies (null when they do not meet), held.
  KROBody* Intersect(KROBody* a, KROBody* b, KROPLXJournalList* journal) {
    std::unique_ptr<KROHybOperator> op(CreateHybIntersect(_Factory, a, b, journal));
    op->SetFreezeMode(0);
    op->Run();
    KROBody* result = op->GetResult();
    Hold(result);
    return result;
  }
  // The first body laid on the second (null when nothing lies on it), held.
  KROBody* LayOn(KROBody* laid, KROBody* support, KROPLXJournalList* journal) {
    std::unique_ptr<KROHybOperator> op(CreateHybPoseSur(_Factory, laid, support, nullptr, journal));
    op->SetFreezeMode(0);
    op->Run();
    KROBody* result = op->GetResult();
    Hold(result);
    return result;
  }
  // The wires lying on the shell body extended to its border (a copy of
  // them when nothing is to extend), held.
  KROBody* Extend(KROBody* wire, KROBody* shell, KROPLXJournalList* journal) {
    KROExtrapolOpWireOnShell op(_Factory, wire, shell, journal);
    op.SetFreezeMode(0);
    op.Run();
    KROBody* result = op.GetResult();
    Hold(result);
    return result;
  }
  // The marks the cells of a cutting element replaced by its extension
  // left on the faces of the bodies: only the extension cuts them.
  void ForgetMarks(KROBody* replaced, std::initializer_list<KROBody*> bodies) {
    KROTopologicalOperator top(_Factory, nullptr, nullptr);
    KROListPtrKROCell cells;
    replaced->GetAllCells(cells, -1);
    for (KROBody* body : bodies)
      for (KRODomain* shell : kro_hyb::ShellsOf(body))
        for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i)
          if (KROFace* face = dynamic_cast<KROFace*>(shell->GetCell(i)))
            for (int k = 1; k <= cells.Size(); ++k)
              if (cells[k]->GetDimension() < 2) top.UnsetCutting(face, cells[k]);
  }
  // The edges of the laid-on wires cut the faces of the body they lie
  // inside: the lay-on leaves no cutting marks of its own.
  void MarkLaidOn(KROBody* body, KROBody* laid) {
    KROTopologicalOperator top(_Factory, nullptr, body);
    const double tolerance = _Factory->GetResolution(0);
    KROListPtrKROCell edges;
    laid->GetAllCells(edges, 1);
    for (KRODomain* shell : kro_hyb::ShellsOf(body))
      for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
        KROFace* face = dynamic_cast<KROFace*>(shell->GetCell(i));
        KROSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface) continue;
        for (int k = 1; k <= edges.Size(); ++k) {
          KROEdge* e = static_cast<KROEdge*>(edges[k]);
          KROCrvParam a, b;
          e->GetVerticesParamsOnEdgeCurve(&a, &b);
          const KROMathPoint middle = e->GetCurve()->EvalPoint(0.5 * (a.GetParam() + b.GetParam()));
          KROSurParam uv;
          if (!surface->GetParamOfPoint(middle, uv)) continue;
          KROMathPoint q;
          surface->Evaluate(uv.GetU(), uv.GetV(), &q);
          if (q.DistanceTo(middle) > tolerance || top.CalculatePosition(face, uv) != -1) continue;
          // Marks the edge brought from an intersection are made again.
          top.UnsetCutting(face, e);
          top.SetCutting(face, e, nullptr);
          MarkEndsOnBoundary(top, face, e, tolerance);
        }
      }
  }
  // The ends of a laid-on edge on the boundary of the face it cuts cut
  // the boundary edge there.
  static void MarkEndsOnBoundary(KROTopologicalOperator& top, KROFace* face, KROEdge* e, double tolerance) {
    KROVertex* ends[2] = {nullptr, nullptr};
    e->GetVertices(&ends[0], &ends[1]);
    for (KROVertex* v : ends) {
      KROSurParam uv;
      if (!v || !v->GetPoint() || !face->GetSurface()->GetParamOfPoint(v->GetPoint()->GetMathPoint(), uv)) continue;
      KROEdge* border = nullptr;
      KROCrvParam t;
      if (top.CalculatePosition(face, uv, border, t) != 0 || !border) continue;
      KROVertex *a = nullptr, *b = nullptr;
      border->GetVertices(&a, &b);
      const KROMathPoint p = v->GetPoint()->GetMathPoint();
      if ((a && a->GetPoint() && a->GetPoint()->GetMathPoint().DistanceTo(p) <= tolerance) ||
          (b && b->GetPoint() && b->GetPoint()->GetMathPoint().DistanceTo(p) <= tolerance))
        continue;
      top.SetCutting(face, border, border->GetSideOnFace(face), v, nullptr, e);
    }
  }
  // Hands the held bodies to the operator and lets them go.
  KROHybOperator* HandOver(KROHybBoolean* op) {
    for (KROBody* b : _Held) op->SetRemoveBody(b);
    _Held.clear();
    return op;
  }

 private:
  KROGeoFactory* _Factory;
  KROTopBooleanOperator _Boolean;
  std::vector<KROBody*> _Held;
};

short SplitSide(KROHybSelectionMode mode) {
  switch (mode) {
    case 1:
    case 3:
      return -1;
    case 2:
    case 4:
      return 1;
  }
  KRO_HYB_RAISE_INPUT(0x20002);
}

void TrimSides(KROHybSelectionMode mode, short& side1, short& side2) {
  if (mode < 1 || mode > 4) KRO_HYB_RAISE_INPUT(0x20002);
  side1 = (mode == 2 || mode == 4) ? 1 : -1;
  side2 = (mode == 3 || mode == 4) ? 1 : -1;
}

// Whether a wire of the body has two free ends (one to extend).
bool HasOpenWire(const KROBody* body) {
  for (KRODomain* wire : kro_hyb::DomainsOf(body, 1)) {
    KROEdge *first = nullptr, *last = nullptr;
    KROVertex *start = nullptr, *end = nullptr;
    if (kro_hyb::WireEnds(wire, first, start, last, end)) return true;
  }
  return false;
}

int FirstDimension(const KROBody* body) { return body->GetNbDomains() ? body->GetDomain(1)->GetLowDimension() : 0; }

// Runs the operator when asked; on failure deletes it.
KROHybOperator* RunIfAsked(std::unique_ptr<KROHybOperator> op, KROSkillValue skill) {
  if (skill == 0) op->Run();
  return op.release();
}

}  // namespace

KROHybOperator* CreateHybSplit(KROGeoFactory* factory, KROBody* body, short side, KROBody* second, KROBody* cutting,
                               KROPLXJournalList* journal) {
  if (!factory || !body || !second || !cutting) return nullptr;
  if (AnyTwoEqual(body, second, cutting)) KRO_HYB_RAISE_INPUT(0x20002);
  CheckBodies(factory, {body, second, cutting});
  CheckNotEmpty({cutting});
  kro_hyb::CallReplayHook("CreateHybSplit", factory, KROListPtr<KROBody>(std::vector<KROBody*>{body, second, cutting}.data(), 3));
  const int d = HighestDimension(body);
  if (d != 1 && d != 2) KRO_HYB_RAISE_INPUT(0x20002);
  return new kro_hyb::HybSplit(factory, body, side, second, cutting, journal, d == 1);
}

KROHybOperator* CreateHybTrim(KROGeoFactory* factory, KROBody* body1, short side1, KROBody* body2, short side2,
                              KROBody* cutting, KROPLXJournalList* journal) {
  if (!factory || !body1 || !body2 || !cutting) return nullptr;
  CheckBodies(factory, {body1, body2, cutting});
  CheckNotEmpty({cutting});
  kro_hyb::CallReplayHook("CreateHybTrim", factory, KROListPtr<KROBody>(std::vector<KROBody*>{body1, body2, cutting}.data(), 3));
  const int d1 = HighestDimension(body1), d2 = HighestDimension(body2);
  if (d1 != d2 || (d1 != 1 && d1 != 2)) KRO_HYB_RAISE_INPUT(0x20002);
  return new kro_hyb::HybTrim(factory, body1, side1, body2, side2, cutting, journal, d1 == 1);
}

KROHybOperator* CreateHybDisconnect(KROGeoFactory* factory, KROBody* body, KROBody* second, KROBody* cutting,
                                    KROPLXJournalList* journal) {
  if (!factory || !body || !second || !cutting) return nullptr;
  if (AnyTwoEqual(body, second, cutting)) KRO_HYB_RAISE_INPUT(0x20002);
  CheckBodies(factory, {body, second, cutting});
  CheckNotEmpty({cutting});
  kro_hyb::CallReplayHook("CreateHybDisconnect", factory,
                          KROListPtr<KROBody>(std::vector<KROBody*>{body, second, cutting}.data(), 3));
  const int d = HighestDimension(body);
  if (d < 1 || d > 3) KRO_HYB_RAISE_INPUT(0x20002);
  return new kro_hyb::HybDisconnect(factory, body, second, cutting, journal, d == 1);
}

namespace {

// A composition: the two bodies checked and their replay hook called, the
// first activated for cutting against the second, the dimensions of their
// first domains checked, the cutting element made by their intersection,
// the operator made from it by `make` (handed the intermediate bodies) and
// run when asked. Where the bodies do not meet: null, or 0x20002 when
// `mustMeet`. Whatever fails leaves nothing of the composition behind.
// How the cutting element is made from the two bodies: by their
// intersection, by the second laid on the first, or by the lay-on for a
// second body of points and the intersection otherwise.
// A shell cut by a wire or a shell has the laid-on wire or the
// intersection extended to the shell's border first; two shells trimmed
// have their intersection extended on the first, then on the second.
enum class Cutter { Intersection, LayOn, LayOnPoints, ShellCut, ShellTrim };

KROHybOperator* Compose(KROGeoFactory* factory, const char* hook, const KROBody* a, const KROBody* b,
                        bool (*fit)(int, int), bool mustMeet, KROSkillValue skill, KROPLXJournalList* journal,
                        const std::function<KROHybOperator*(KROBody*, KROBody*, KROBody*)>& make,
                        Cutter cutter = Cutter::Intersection) {
  CheckBodies(factory, {a, b});
  CheckNotEmpty({a, b});
  KROBody* first = const_cast<KROBody*>(a);
  KROBody* second = const_cast<KROBody*>(b);
  kro_hyb::CallReplayHook(hook, first, second);
  Composition c(factory, journal);
  first = c.Activate(first, second);
  if (!fit(FirstDimension(first), FirstDimension(second))) KRO_HYB_RAISE_INPUT(0x20002);
  const bool layOn = cutter == Cutter::LayOn || (cutter == Cutter::LayOnPoints && FirstDimension(second) == 0) ||
                     (cutter == Cutter::ShellCut && FirstDimension(second) == 1);
  KROBody* cut = layOn ? c.LayOn(second, first, journal) : c.Intersect(first, second, journal);
  if (!cut) {
    if (mustMeet) KRO_HYB_RAISE_INPUT(0x20002);
    return nullptr;
  }
  const bool extend = (cutter == Cutter::ShellCut || cutter == Cutter::ShellTrim) && HasOpenWire(cut);
  if (extend) {
    // The extensions of an intersection are no intersection: they cut the
    // faces they lie inside as a laid-on wire does.
    KROBody* met = cut;
    cut = c.Extend(met, first, journal);
    c.ForgetMarks(met, {first, second});
    if (cut && cutter == Cutter::ShellTrim) {
      met = cut;
      cut = c.Extend(met, second, journal);
      c.ForgetMarks(met, {first, second});
      if (!cut) KRO_HYB_RAISE_INPUT(0x20002);
      c.MarkLaidOn(second, cut);
    }
    if (!cut) return nullptr;
  }
  if (extend || (layOn && FirstDimension(second) == 1)) c.MarkLaidOn(first, cut);
  std::unique_ptr<KROHybOperator> op(make(first, second, cut));
  c.HandOver(dynamic_cast<KROHybBoolean*>(op.get()));
  if (extend) dynamic_cast<kro_hyb::HybCut&>(*op).SetSidesFromCuttingWires();
  return RunIfAsked(std::move(op), skill);
}

// The trim of the composed bodies with the sides of the mode.
std::function<KROHybOperator*(KROBody*, KROBody*, KROBody*)> TrimMaker(KROGeoFactory* factory,
                                                                       KROHybSelectionMode mode,
                                                                       KROPLXJournalList* journal) {
  return [=](KROBody* first, KROBody* second, KROBody* cut) {
    short side1 = 0, side2 = 0;
    TrimSides(mode, side1, side2);
    return CreateHybTrim(factory, first, side1, second, side2, cut, journal);
  };
}

// The disconnection of the composed bodies.
std::function<KROHybOperator*(KROBody*, KROBody*, KROBody*)> DisconnectMaker(KROGeoFactory* factory,
                                                                             KROPLXJournalList* journal) {
  return [=](KROBody* first, KROBody* second, KROBody* cut) {
    return CreateHybDisconnect(factory, first, second, cut, journal);
  };
}

bool ShellsFit(int d1, int d2) { return d1 == 2 && d2 == 2; }
bool ShellAndCutterFit(int d1, int d2) { return d1 == 2 && (d2 == 1 || d2 == 2); }
bool SolidAndWireFit(int d1, int d2) { return (d1 == 2 || d1 == 3) && d2 == 1; }
bool WireAndPointsFit(int d1, int d2) { return d1 == 1 && d2 == 0; }
bool WiresFit(int d1, int d2) { return d1 == 1 && d2 == 1; }
bool WireAndCutterFit(int d1, int d2) { return d1 == 1 && d2 >= 0 && d2 <= 2; }

}  // namespace

KROHybOperator* CreateHybSplitShell(KROGeoFactory* factory, const KROBody* shell, const KROBody* cutting,
                                    KROHybSelectionMode mode, KROHybExtrapolationMode, KROSkillValue skill,
                                    KROPLXJournalList* journal) {
  if (!factory || !shell || !cutting) KRO_HYB_RAISE_INPUT(0x20002);
  KRO_TRY {
    return Compose(factory, "CreateHybSplitShell", shell, cutting, ShellAndCutterFit, false, skill, journal,
                   [&](KROBody* first, KROBody* second, KROBody* cut) {
                     return CreateHybSplit(factory, first, SplitSide(mode), second, cut, journal);
                   },
                   Cutter::ShellCut);
  }
  KRO_CATCH(KROSubdPropagatePositionIntError, e) {
    if (e->GetNumber() != 0x20008) KRO_RETHROW;
    e->Flush();
    (new KROTopOpInError("TopOpInSplitShellByMultiWires_ERR_6250", KRO_BREPOPS_CATALOG))
        ->Throw(__FILE__, __LINE__, nullptr);
  }
  KRO_ENDTRY
}

KROHybOperator* CreateHybTrimShell(KROGeoFactory* factory, const KROBody* shell1, const KROBody* shell2,
                                   KROHybSelectionMode mode, KROHybExtrapolationMode, KROSkillValue skill,
                                   KROPLXJournalList* journal) {
  if (!factory || !shell1 || !shell2) return nullptr;
  return Compose(factory, "CreateHybTrimShell", shell1, shell2, ShellsFit, false, skill, journal,
                 TrimMaker(factory, mode, journal), Cutter::ShellTrim);
}

KROHybOperator* CreateHybSplitWire(KROGeoFactory* factory, const KROBody* wire, const KROBody* cutting,
                                   KROHybSelectionMode mode, KROSkillValue skill, KROPLXJournalList* journal) {
  if (!factory || !wire || !cutting) KRO_HYB_RAISE_INPUT(0x20002);
  return Compose(factory, "CreateHybSplitWire", wire, cutting, WireAndCutterFit, false, skill, journal,
                 [&](KROBody* first, KROBody* second, KROBody* cut) {
                   return CreateHybSplit(factory, first, SplitSide(mode), second, cut, journal);
                 },
                 Cutter::LayOnPoints);
}

KROHybOperator* CreateHybTrimWire(KROGeoFactory* factory, const KROBody* wire1, const KROBody* wire2,
                                  KROHybSelectionMode mode, KROSkillValue skill, KROPLXJournalList* journal) {
  if (!factory || !wire1 || !wire2) return nullptr;
  return Compose(factory, "CreateHybTrimWire", wire1, wire2, WiresFit, true, skill, journal,
                 TrimMaker(factory, mode, journal));
}

KROHybOperator* CreateHybDisconnectShell(KROGeoFactory* factory, KROBody* shell, KROBody* wire,
                                         KROPLXJournalList* journal) {
  if (!factory || !shell || !wire) KRO_HYB_RAISE_INPUT(0x20002);
  return Compose(factory, "CreateHybDisconnectShell", shell, wire, SolidAndWireFit, false, 1, journal,
                 DisconnectMaker(factory, journal), Cutter::LayOn);
}

KROHybOperator* CreateHybDisconnectWire(KROGeoFactory* factory, KROBody* wire, KROBody* points,
                                        KROPLXJournalList* journal) {
  if (!factory || !wire || !points) KRO_HYB_RAISE_INPUT(0x20002);
  return Compose(factory, "CreateHybDisconnectWire", wire, points, WireAndPointsFit, false, 1, journal,
                 DisconnectMaker(factory, journal), Cutter::LayOn);
}

// The domain forms: the domains are not read.
KROHybOperator* CreateHybSplitShell(KROGeoFactory* factory, const KROBody* shell, const KROShell*,
                                    const KROBody* cutting, const KROShell*, KROHybSelectionMode mode,
                                    KROHybExtrapolationMode extrapolation, KROSkillValue skill,
                                    KROPLXJournalList* journal) {
  return CreateHybSplitShell(factory, shell, cutting, mode, extrapolation, skill, journal);
}

KROHybOperator* CreateHybTrimShell(KROGeoFactory* factory, const KROBody* shell1, const KROShell*,
                                   const KROBody* shell2, const KROShell*, KROHybSelectionMode mode,
                                   KROHybExtrapolationMode extrapolation, KROSkillValue skill,
                                   KROPLXJournalList* journal) {
  return CreateHybTrimShell(factory, shell1, shell2, mode, extrapolation, skill, journal);
}

KROHybOperator* CreateHybSplitWire(KROGeoFactory* factory, const KROBody* wire, const KROWire*,
                                   const KROBody* cutting, const KRODomain*, KROHybSelectionMode mode,
                                   KROSkillValue skill, KROPLXJournalList* journal) {
  return CreateHybSplitWire(factory, wire, cutting, mode, skill, journal);
}

KROHybOperator* CreateHybTrimWire(KROGeoFactory* factory, const KROBody* wire1, const KROWire*,
                                  const KROBody* wire2, const KROWire*, KROHybSelectionMode mode, KROSkillValue skill,
                                  KROPLXJournalList* journal) {
  return CreateHybTrimWire(factory, wire1, wire2, mode, skill, journal);
}
