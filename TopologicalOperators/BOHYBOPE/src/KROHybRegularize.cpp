// Regularisation, inversion and wire simplification. The regularisation of
// a solid closes each shell of each volume into a solid of its own and
// subtracts the cavities' solids from the outer one; every solid it does
// not keep is removed, so nothing of a run stays in the factory but the
// result.
#include "KROHybRegularize.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCloseOperator.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KRODomain.h"
#include "KROError.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybAssembly.h"
#include "KROHybErrors.h"
#include "KROHybOperatorCx2.h"
#include "KROHybOperatorImp.h"
#include "KROHybTools.h"
#include "KROLump.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROScopeExit.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROVertexInVolume.h"
#include "KROWire.h"

namespace {

using kro_hyb::HighestDimension;

// Treats the whole body according to the dimension of its first domain. Dimensions 1 and 2 go
// through an assembly operator whose result body becomes the target. Dimension 3 is rebuilt shell
// by shell, and its lumps are added to the existing target. With another dimension the target is
// left as it stands and the run still counts as done.
class KROHybRegularize : public KROHybOperatorImp {
 public:
  KROHybRegularize(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal)
      : KROHybOperatorImp(factory, journal), _InputBody(body) {
    if (IsDumpActive()) {
      KROPLXOutput::std_out << " --- Dump Input Body --- " << "\n";
      GetTopoOperator()->Dump(body);
    }
    SetOperatorId("Regularize");
  }
  ~KROHybRegularize() override { _InputBody = nullptr; }

  void Run() override {
    if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
    // An empty body returns here without being marked as run, and must do so because the next line
    // reads domain 1.
    if (_InputBody->GetNbDomains() == 0) return;
    const int d = _InputBody->GetDomain(1)->GetLowDimension();
    // An error is printed only when dumping is on, then thrown on, so the operator is not marked
    // as run after a failure.
    KRO_TRY {
      if (d == 1 || d == 2)
        Assemble(d);
      else if (d == 3)
        RebuildSolid();
    }
    KRO_CATCH(KROError, e) {
      if (IsDumpActive()) e->PrintHistory();
      KRO_RETHROW;
    }
    KRO_ENDTRY
    SetRunDone(1);
  }

 protected:
  void SetInputsToReportChecker() override {
    GetReportChecker()->AddInputBody(_InputBody, 1);
    if (GetExternalReport() && GetTargetBody()) GetExternalReport()->ReportCopy(40, _InputBody, GetTargetBody());
  }

 private:
  // A wire or skin body assembled again; the assembly's journal joins this
  // operator's.
  void Assemble(int dimension) {
    KROListPtrKROBody list;
    list.Append(_InputBody);
    std::unique_ptr<KROHybOperator> op(dimension == 1 ? CreateHybWireAssembly(GetFactory(), &list, nullptr)
                                                      : CreateHybSkinAssembly(GetFactory(), &list, nullptr));
    op->SetTolerance(GetTolerance());
    op->SetFreezeMode(0);
    op->Run();
    // The journal has to be copied while op is alive, because the operator is deleted when this
    // method returns.
    if (KROPLXJournalList* report = op->GetReport()) report->Duplicate(GetReport());
    SetTargetBody(op->GetResult(), 1);
  }

  // The solids are made and combined without journal; the result's cells
  // are then named from the input cells they lie on.
  void RebuildSolid() {
    KROTopologicalOperator* top = GetTopoOperator();
    {
      KROPLXJournalList* journal = top->GetJournal();
      // With the journal detached, the intermediate skins, solids and differences leave no entries
      // about cells that are removed again. The guard sits in an inner block so that the journal
      // is back, even after an error, before the naming starts.
      top->SetJournal(nullptr);
      KROScopeExit restore([&] { top->SetJournal(journal); });
      ComputeResultingTopo();
    }
    NameFromInput();
  }

  // A result face is named from the input face whose surface carries the
  // middles of all its edges, an edge from the input edge whose curve
  // carries its middle and its ends, a vertex from the input vertex at its
  // point, a volume from an input volume; input cells naming nothing are
  // reported deleted.
  void NameFromInput() {
    KROListPtrKROCell in, out;
    _InputBody->GetAllCells(in, -1);
    GetTargetBody()->GetAllCells(out, -1);
    // One slot more than there are cells, because the cell lists count from 1; slot 0 stays
    // unused.
    std::vector<bool> used(static_cast<size_t>(in.Size()) + 1, false);
    for (int i = 1; i <= out.Size(); ++i) {
      KROCell* c = out[i];
      KROCell* origin = nullptr;
      // The search stops at the first input cell that matches, so list order decides between
      // several candidates. Two result faces cut from one input face both get that face as origin.
      // If two input vertices lie within tolerance of one result vertex, the first names it and
      // the second, unless it names another, is reported deleted.
      for (int k = 1; k <= in.Size() && !origin; ++k)
        if (in[k]->GetDimension() == c->GetDimension() && Carries(in[k], c)) {
          origin = in[k];
          used[static_cast<size_t>(k)] = true;
        }
      if (IsCellToReport(c, GetTargetBody())) ReportCreationOnElem(origin, c, nullptr);
    }
    for (int k = 1; k <= in.Size(); ++k)
      if (!used[static_cast<size_t>(k)] && IsCellToReport(in[k], _InputBody)) ReportDeletionOnElem(in[k], nullptr);
  }

  bool OnCurve(KROEdge* edge, const KROMathPoint& p) {
    KROCrvParam a, b;
    edge->GetVerticesParamsOnEdgeCurve(&a, &b);
    // The parameters are sorted because the first vertex may have the larger one: 5 and 2 give the
    // span 2 to 5. Limiting the span keeps a point on the curve's extension, beyond the edge's
    // ends, from matching.
    const KROCrvLimits limits(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()), 1);
    KRODistanceMinPtCrv d(GetFactory(), p, edge->GetCurve(), &limits);
    d.Run();
    return d.GetDistance() <= GetTolerance();
  }

  // Projects the point to surface parameters, evaluates the surface there and compares the
  // distance with the tolerance. The face's boundary plays no part, so a point outside the face
  // but on its surface passes.
  bool OnSurface(KROFace* face, const KROMathPoint& p) {
    KROSurface* s = face->GetSurface();
    KROSurParam uv;
    if (!s || !s->GetParamOfPoint(p, uv)) return false;
    KROMathPoint q;
    s->Evaluate(uv.GetU(), uv.GetV(), &q);
    return q.DistanceTo(p) <= GetTolerance();
  }

  // The middle is taken in parameter, not in length: parameters 2 and 5 give the point at 3.5.
  static KROMathPoint Middle(KROEdge* e) {
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    return e->GetCurve()->EvalPoint(0.5 * (a.GetParam() + b.GetParam()));
  }

  static KROMathPoint PointOf(KROCell* v) {
    const KROPoint* p = static_cast<KROVertex*>(v)->GetPoint();
    return p ? p->GetMathPoint() : KROMathPoint();
  }

  // Both cells must have the same dimension, which NameFromInput checks first; the input cell is
  // cast by the result's dimension without a further test.
  bool Carries(KROCell* input, KROCell* result) {
    switch (result->GetDimension()) {
      case 0:
        return PointOf(input).DistanceTo(PointOf(result)) <= GetTolerance();
      case 1: {
        KROEdge* e = static_cast<KROEdge*>(result);
        KROVertex *a = nullptr, *b = nullptr;
        e->GetVertices(&a, &b);
        KROEdge* on = static_cast<KROEdge*>(input);
        // The ends alone would not tell an arc from its chord, as both share the same two
        // vertices; the middle separates them. An edge lacking a vertex matches nothing.
        return a && b && OnCurve(on, Middle(e)) && OnCurve(on, PointOf(a)) && OnCurve(on, PointOf(b));
      }
      case 2: {
        KROFace* face = static_cast<KROFace*>(input);
        int edges = 0;
        for (int32_t l = 1; l <= result->GetNbDomains(); ++l) {
          KRODomain* loop = result->GetDomain(l);
          for (int32_t k = 1; loop && k <= loop->GetNbCellUses(); ++k)
            if (KROEdge* e = dynamic_cast<KROEdge*>(loop->GetCell(k))) {
              if (!OnSurface(face, Middle(e))) return false;
              ++edges;
            }
        }
        // A face without edges has had no point tested, so it must not match; otherwise the first
        // input face would be named as its origin.
        return edges > 0;
      }
      default:
        return true;
    }
  }

  void ComputeResultingTopo() {
    for (KRODomain* lump : kro_hyb::DomainsOf(_InputBody, 3))
      for (int32_t i = 1; i <= lump->GetNbCellUses(); ++i) {
        KROCell* volume = lump->GetCell(i);
        if (!volume) continue;
        std::vector<KROBody*> solids;
        std::vector<int> codes;
        // If a step throws, the solids still listed are removed. Entries already consumed have
        // been set to null, so they are not removed twice.
        KROScopeExit removeSolids(KROOnError, [&] { Remove(solids); });
        ComputeResultingVolumes(volume, solids, codes);
        AssembleResultingBodies(solids, codes);
      }
  }

  // Each shell bounding the volume, assembled and closed into a solid, with
  // the shell's location code (-1 for a cavity).
  void ComputeResultingVolumes(KROCell* volume, std::vector<KROBody*>& solids, std::vector<int>& codes) {
    for (int32_t k = 1; k <= volume->GetNbDomains(); ++k) {
      KRODomain* shell = volume->GetDomain(k);
      // A volume can also be bounded by domains of lower dimension, such as a vertex or a wire
      // inside it; these enclose nothing and are passed over.
      if (!shell || shell->GetLowDimension() != 2) continue;
      const int code = shell->GetLocation();
      std::vector<KROFace*> faces;
      for (int32_t f = 1; f <= shell->GetNbCellUses(); ++f)
        if (KROFace* face = dynamic_cast<KROFace*>(shell->GetCell(f))) faces.push_back(face);
      if (faces.empty()) continue;
      std::unique_ptr<KROHybOperator> op(
          CreateHybSkinAssembly(GetFactory(), faces.data(), static_cast<int>(faces.size()), 1, nullptr));
      if (!op) continue;
      op->SetTolerance(GetTolerance());
      op->SetFreezeMode(0);
      op->Run();
      KROBody* skin = op->GetResult();
      op.reset();
      if (!skin) continue;
      // From here on the skin is this method's to remove, whether or not closing it succeeds. The
      // guard is declared before the close operator, so that operator is destroyed before the skin
      // goes.
      KROScopeExit removeSkin([&] { GetTopoOperator()->RemoveBody(skin); });
      KROCloseOperator close(GetFactory(), skin, nullptr);
      close.Run();
      if (KROBody* solid = close.GetResult()) {
        // Solid and code are pushed together, so the two vectors keep matching indices even when a
        // shell yields no solid and is skipped.
        solids.push_back(solid);
        codes.push_back(code);
      }
    }
  }

  // The outer shell's solid minus the cavities' solids; its lumps go into
  // the result. The solids not used (outer shells beyond the first) go.
  void AssembleResultingBodies(std::vector<KROBody*>& solids, std::vector<int>& codes) {
    // Finds the first solid that is not a cavity, wherever it stands: codes -1, 1, -1 give b = 1,
    // and the solids at 0 and 2 are then subtracted from it.
    size_t b = 0;
    while (b < solids.size() && codes[b] == -1) ++b;
    // With cavities only, or no solids, there is nothing to subtract from; this volume adds
    // nothing to the result.
    if (b == solids.size()) {
      Remove(solids);
      return;
    }
    KROBody* base = solids[b];
    // Clearing the slot takes the base out of the loop below and out of the caller's cleanup on
    // error. During each difference the guard removeBase takes over its removal.
    solids[b] = nullptr;
    for (size_t i = 0; i < solids.size(); ++i) {
      if (!solids[i]) continue;
      if (codes[i] == -1) {
        KROBody* diff = nullptr;
        {
          KROScopeExit removeBase(KROOnError, [&] { GetTopoOperator()->RemoveBody(base); });
          diff = GetTopoOperator()->Diff(base, solids[i]);
        }
        // The old base is removed only when the difference is a new body. If the call returns null
        // or the base itself, the base stays in use for the next cavity.
        if (diff && diff != base) {
          GetTopoOperator()->RemoveBody(base);
          base = diff;
        }
      }
      GetTopoOperator()->RemoveBody(solids[i]);
      solids[i] = nullptr;
    }
    // The lumps have to be added to the target before the base is removed, since they are read
    // from it.
    for (KRODomain* lump : kro_hyb::DomainsOf(base, 3)) GetTargetBody()->AddDomain(lump);
    GetTopoOperator()->RemoveBody(base);
  }

  void Remove(std::vector<KROBody*>& bodies) {
    // Null entries are solids already consumed or removed. The factory is asked about the others
    // first, so that a body it no longer knows is not removed again.
    for (KROBody*& b : bodies)
      if (b && GetFactory()->IsValidObject(b)) GetTopoOperator()->RemoveBody(b);
    bodies.clear();
  }

  KROBody* _InputBody;
};

// Builds in the target a new domain of the same kind over the same cells, taken in reverse order
// with opposite orientations. The input domain itself is only read.
class KROHybInvertCx2 : public KROHybOperatorCx2 {
 public:
  KROHybInvertCx2(KROGeoFactory* factory, KROBody* body, KRODomain* domain, KROPLXJournalList* journal)
      : KROHybOperatorCx2(factory, nullptr, journal), _InputBody(body), _DomainToProceed(domain) {
    if (IsDumpActive()) {
      KROPLXOutput::std_out << " --- Dump Input Body ---" << "\n";
      GetTopoOperator()->Dump(body);
    }
  }
  ~KROHybInvertCx2() override {
    _InputBody = nullptr;
    _DomainToProceed = nullptr;
  }

  // Takes effect only if called before Run, which reads the domain once to build the result.
  void SetDomainToProceed(KRODomain* domain) { _DomainToProceed = domain; }

  void Run() override {
    if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
    KROBody* target = GetTargetBody();
    KRODomain* reversed = nullptr;
    switch (_DomainToProceed->GetLowDimension()) {
      case 0:
        reversed = target->CreateVertexInVolume();
        break;
      case 1:
        reversed = target->CreateWire();
        break;
      case 2:
        reversed = target->CreateShell(3);
        break;
      default:
        reversed = target->CreateLump();
        break;
    }
    target->AddDomain(reversed);
    // Flipping the orientations alone would break the chain of a wire, so the order is reversed
    // too. Edges A+, B+, C- become C+, B-, A-.
    for (int32_t n = _DomainToProceed->GetNbCellUses(); n >= 1; --n) {
      int16_t o = 1;
      KROCell* cell = _DomainToProceed->GetCell(n, &o);
      reversed->AddCell(cell, static_cast<int16_t>(-o));
    }
    AddBodyReportCopy(_InputBody, 40);
    GetDocker()->ReportKeepOnDomain(_DomainToProceed);
    SetRunDone(1);
  }

 private:
  KROBody* _InputBody;
  KRODomain* _DomainToProceed;
};

// Hands the body's wires one by one to the kernel's simplification, with the surface and option
// given at creation. The body and surface are not owned; the destructor just drops the pointers.
class KROHybWireSimplification : public KROHybOperatorImp {
 public:
  KROHybWireSimplification(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal, KROSurface* surface,
                           unsigned char option)
      : KROHybOperatorImp(factory, journal), _InputBody(body), _Surface(surface), _SimplificationOption(option) {
    SetOperatorId("WireSimplification");
  }
  ~KROHybWireSimplification() override {
    _InputBody = nullptr;
    _Surface = nullptr;
  }

  void Run() override {
    if (!_InputBody) KRO_HYB_RAISE_INPUT(0x20002);
    // All domains are checked before the first wire is simplified, so a body with another kind of
    // domain is refused untouched. The creating function makes the same test, but the body may
    // change between creation and run.
    for (int32_t i = 1; i <= _InputBody->GetNbDomains(); ++i)
      if (!dynamic_cast<KROWire*>(_InputBody->GetDomain(i))) KRO_HYB_RAISE_INPUT(0x20002);
    KROTopologicalOperator top(GetFactory(), GetReport(), GetWorkingBody());
    top.SetEdgeReporting(1);
    // The wires are collected first, so the loop does not depend on the body's domain numbering
    // while Simplify works on that body.
    std::vector<KRODomain*> wires;
    for (int32_t i = 1; i <= _InputBody->GetNbDomains(); ++i) wires.push_back(_InputBody->GetDomain(i));
    for (KRODomain* w : wires) {
      int simplified = 0;
      top.Simplify(_InputBody, w, _Surface, _SimplificationOption, &simplified);
    }
  }

 private:
  KROBody* _InputBody;
  KROSurface* _Surface;
  unsigned char _SimplificationOption;
};

// The bits of the option byte the kernel's simplification knows.
constexpr unsigned char kSimplificationOptions = 0x3;

}  // namespace

// Returns an operator that has not run yet; the caller calls Run. An empty body gives null instead
// of an operator, so the result must be tested. A null argument and a body the factory does not
// know raise different error numbers.
KROHybOperator* CreateHybRegularize(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal) {
  if (!factory || !body) KRO_HYB_RAISE_INPUT(0x20001);
  if (!factory->IsValidObject(body)) KRO_HYB_RAISE_INPUT(0x20002);
  kro_hyb::CallReplayHook("CreateHybWireRegularize", factory, KROListPtr<KROBody>(&body, 1));
  if (body->GetNbDomains() == 0) return nullptr;
  return new KROHybRegularize(factory, body, journal);
}

KROHybOperator* CreateHybInvert(KROGeoFactory* factory, const KROBody* body, const KRODomain* domain,
                                KROSkillValue skill, KROPLXJournalList* journal) {
  if (!factory || !body || !factory->IsValidObject(body)) KRO_HYB_RAISE_INPUT(0x20002);
  KROBody* b = const_cast<KROBody*>(body);
  KRODomain* d = const_cast<KRODomain*>(domain);
  // Without a domain the body must have exactly one, so that the choice is clear. A given domain
  // must be one of the body's own, compared by pointer.
  if (!d) {
    if (b->GetNbDomains() != 1) KRO_HYB_RAISE_INPUT(0x20002);
    d = b->GetDomain(1);
  } else {
    bool of = false;
    for (int32_t i = 1; i <= b->GetNbDomains() && !of; ++i) of = b->GetDomain(i) == d;
    if (!of) KRO_HYB_RAISE_INPUT(0x20002);
  }
  // The operator is held here so that it is deleted if Run throws. With skill 0 it is returned
  // already run, and a second Run raises an error; with another value running it is left to the
  // caller.
  std::unique_ptr<KROHybOperator> op(new KROHybInvertCx2(factory, b, d, journal));
  if (skill == 0) op->Run();
  return op.release();
}

KROHybOperator* CreateHybWireSimplification(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal,
                                            KROSurface* surface, unsigned char option) {
  if (!factory || !body || !factory->IsValidObject(body)) KRO_HYB_RAISE_INPUT(0x20002);
  kro_hyb::CallReplayHook("CreateHybWireSimplification", body, nullptr);
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (!dynamic_cast<KROWire*>(body->GetDomain(i))) KRO_HYB_RAISE_INPUT(0x20002);
  // Refuses an option with a bit outside the mask: 3 passes, while 4 or 5 leaves bit 4 set and
  // raises the error.
  if (option & ~kSimplificationOptions) KRO_HYB_RAISE_INPUT(0x20007);
  return new KROHybWireSimplification(factory, body, journal, surface, option);
}
