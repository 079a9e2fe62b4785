// Hybrid projection and lay-on. The pairs of domains: both restricted
// (checked), one restricted, or none (every suitable domain of the body
// onto every support: the shells of a support body, those of the volumes
// of its lumps included, or its wires). A domain lying on its support
// whole is put into the result as it is. Otherwise each vertex (edge) is
// projected onto each face or edge of the support by the geometric
// projections; the feet (curves) are cut by the face they fall on and the
// pieces inside kept, each recorded with the cell it comes from, the cell
// it lies on and its distance. After each support the pieces are chained
// into wires (points go into vertex domains) and the wires are turned to
// run like the wires they come from. The support is never changed. A
// failure cleans the kernel's temporary data from both bodies and is raised
// again; the operator's deletion removes what it made.
#include "KROHybProject.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybDebug.h"
#include "KROHybErrors.h"
#include "KROHybOperatorImp.h"
#include "KROHybTools.h"
#include "KROMacroPoint.h"
#include "KROMathDirection.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROProjectionOperators.h"
#include "KROScopeExit.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopBodyTools.h"
#include "KROTopCheckJournal.h"
#include "KROTopCuttingContext.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROVertexInVolume.h"
#include "KROWire.h"

KROHybProjectDomains::~KROHybProjectDomains() = default;

namespace {

enum class Kind { VxOnShell, VxOnWire, WireOnShell };

using kro_hyb::HighestDimension;

KROMathPoint PointOf(const KROVertex* v) {
  const KROPoint* p = v->GetPoint();
  return p ? p->GetMathPoint() : KROMathPoint();
}

class KROHybProject : public KROHybOperatorImp, public KROHybProjectDomains {
 public:
  KROHybProject(KROGeoFactory* factory, KROBody* body, KROBody* support, const KROMathDirection* direction,
                KROPLXJournalList* journal, Kind kind)
      : KROHybOperatorImp(factory, journal), _BodyToProject(body), _SupportBody(support), _Kind(kind) {
    if (direction) {
      _Direction = *direction;
      _HasDirection = true;
    }
    static const char* const ids[] = {"ProjectVxOnShell", "ProjectVxOnWire", "ProjectWireOnShell"};
    SetOperatorId(ids[static_cast<int>(kind)]);
    _StockBody = factory->CreateBody();
  }
  ~KROHybProject() override {
    RemoveDuplicateHolders();
    if (_StockBody && GetFactory()->IsValidObject(_StockBody)) GetTopoOperator()->RemoveBody(_StockBody);
  }

  void SetDomainToProject(KRODomain* domain) override { _DomainToProject = domain; }
  void SetDomainSupport(KRODomain* domain) override { _DomainSupport = domain; }
  void SetContext(KROHybProjectionContext context) override { _Context = context; }
  KROHybProjectionContext GetContext() const override {
    return GetHybDebug()->GetProjectPosageMode() ? KROHybLayOnMode : _Context;
  }

  KROBody* GetResult() override { return KROHybOperatorImp::GetResult(); }

  double GetDistance(KRODomain* domain) override {
    double d = 0.0;
    for (int32_t i = 1; domain && i <= domain->GetNbCellUses(); ++i) d = std::max(d, CellDistance(domain->GetCell(i)));
    if (IsDumpActive())
      KROPLXOutput::std_out << " --- Distance du domaine " << (domain ? domain->GetPersistentTag() : 0) << " = " << d
                            << "\n";
    return d;
  }

  void Run() override {
    if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
    {
      KROScopeExit clean(KROOnError, [&] {
        for (KROBody* b : {_BodyToProject, _SupportBody})
          if (GetFactory()->IsValidObject(b)) GetTopoOperator()->CleanTemporaryBoolean(b);
      });
      if (IsDumpActive()) {
        KROPLXOutput::std_out << " --- Dump Input Bodies --- " << *GetOperatorId() << "\n";
        GetTopoOperator()->Dump(_BodyToProject);
        GetTopoOperator()->Dump(_SupportBody);
      }
      if (_Kind == Kind::WireOnShell) GetTopoOperator()->SetCreationBody(GetTargetBody());
      // The cells the operator makes are reported by it once they are
      // kept; the kernel's merges and cuts of them are not.
      GetTopoOperator()->SetVertexReporting(0);
      GetTopoOperator()->SetEdgeReporting(0);
      ChoosePairs();
      if (_Kind == Kind::WireOnShell)
        for (int32_t i = 1; i <= GetTargetBody()->GetNbDomains(); ++i)
          if (GetTargetBody()->GetDomain(i)->GetLowDimension() == 1)
            ReportCreationOnDomainBoundary(GetTargetBody()->GetDomain(i), GetTargetBody());
    }
    SetRunDone(1);
  }

 protected:
  void SetInputsToReportChecker() override {
    GetReportChecker()->AddInputBody(_BodyToProject, 0);
    GetReportChecker()->AddInputBody(_SupportBody, 0);
    if (GetExternalReport() && GetTargetBody()) {
      GetExternalReport()->ReportCopy(41, _BodyToProject, GetTargetBody());
      GetExternalReport()->ReportCopy(41, _SupportBody, GetTargetBody());
    }
  }

 private:
  int Kd() const { return _Kind == Kind::WireOnShell ? 1 : 0; }
  int Ks() const { return _Kind == Kind::VxOnWire ? 1 : 2; }
  bool LayOn() const { return GetContext() == KROHybLayOnMode; }
  const KROMathVector* Direction() const { return _HasDirection ? &_Direction : nullptr; }

  std::vector<KRODomain*> Supports() const {
    return Ks() == 2 ? kro_hyb::ShellsOf(_SupportBody) : kro_hyb::DomainsOf(_SupportBody, 1);
  }

  void ChoosePairs() {
    KROBody* target = GetTargetBody();
    if (_DomainToProject && _DomainSupport) {
      if (_DomainToProject->GetLowDimension() != Kd() || _DomainSupport->GetLowDimension() != Ks())
        KRO_HYB_RAISE_INPUT(0x20002);
      ComputeProjection(_DomainToProject, _DomainSupport);
      StoreResultInBody(target);
    } else if (_DomainToProject) {
      if (_DomainToProject->GetLowDimension() != Kd()) KRO_HYB_RAISE_INPUT(0x20002);
      for (int32_t i = 1; i <= _SupportBody->GetNbDomains(); ++i) {
        _DomainSupport = _SupportBody->GetDomain(i);
        if (_DomainSupport->GetLowDimension() != Ks()) continue;
        ComputeProjection(_DomainToProject, _DomainSupport);
        StoreResultInBody(target);
      }
    } else if (_DomainSupport) {
      for (int32_t i = 1; i <= _BodyToProject->GetNbDomains(); ++i) {
        _DomainToProject = _BodyToProject->GetDomain(i);
        if (_DomainToProject->GetLowDimension() != Kd()) continue;
        if (_DomainSupport->GetLowDimension() != Ks()) KRO_HYB_RAISE_INPUT(0x20002);
        ComputeProjection(_DomainToProject, _DomainSupport);
      }
      StoreResultInBody(target);
    } else {
      for (KRODomain* s : Supports()) {
        _DomainSupport = s;
        for (int32_t i = 1; i <= _BodyToProject->GetNbDomains(); ++i) {
          KRODomain* d = _BodyToProject->GetDomain(i);
          if (d->GetLowDimension() != Kd()) continue;
          _DomainToProject = d;
          ComputeProjection(d, s);
        }
        StoreResultInBody(target);
      }
    }
  }

  int ComputeProjection(KRODomain* domain, KRODomain* support) {
    if (IsDumpActive()) {
      static const char* const titles[] = {" --- Projection VxOnShell : VxVol ", " --- Projection VxOnWire : VxVol ",
                                           " --- Projection WireOnShell : Wire "};
      KROPLXOutput::std_out << titles[static_cast<int>(_Kind)] << domain->GetPersistentTag()
                            << (Ks() == 2 ? " on Shell " : " on Wire ") << support->GetPersistentTag() << "\n";
    }
    KROTopologicalOperator* top = GetTopoOperator();
    if (top->IsLyingOn(domain, support) == 2) {
      if (IsDumpActive())
        KROPLXOutput::std_out << (Kd() == 1 ? "      --- Wire (" : "      --- VxVol (") << domain->GetPersistentTag()
                              << (Ks() == 2 ? ") Is LyingOn Shell (" : ") Is LyingOn Wire (")
                              << support->GetPersistentTag() << ")" << "\n";
      GetTargetBody()->AddDomain(domain);
      ReportCreationOnDomain(domain, nullptr);
      return 1;
    }
    int n = 0;
    if (Kd() == 0) {
      for (int32_t k = 1; k <= domain->GetNbCellUses(); ++k)
        if (KROVertex* v = dynamic_cast<KROVertex*>(domain->GetCell(k)))
          for (int32_t c = 1; c <= support->GetNbCellUses(); ++c) n += ProjectVertex(v, support->GetCell(c));
      return n;
    }
    KROListPtrKROCell toProject;
    KROBody* holder = nullptr;
    const int firstNew = _ResultList.Size() + 1;
    const KROTopLyingOnDiagnostic diagnostic =
        top->DuplicateLyingEdges(domain, support, toProject, _ReferenceList, _ResultList, _SupportList, _Distances,
                                 &holder);
    // The duplicates are chained into the operator's wires with the
    // others: the body that held them goes once they are.
    if (holder) _DuplicateHolders.push_back(holder);
    // The duplicates are made from the edges they copy, their vertices too.
    std::vector<KROCell*> named;
    for (int i = firstNew; i <= _ResultList.Size(); ++i) {
      KROEdge* copy = dynamic_cast<KROEdge*>(_ResultList[i]);
      if (!copy) continue;
      ReportCreationOnElem(_ReferenceList[i], copy, nullptr);
      KROVertex *a = nullptr, *b = nullptr;
      copy->GetVertices(&a, &b);
      for (KROCell* vx : {static_cast<KROCell*>(a), static_cast<KROCell*>(b)})
        if (vx && std::find(named.begin(), named.end(), vx) == named.end()) {
          named.push_back(vx);
          ReportCreationOnElem(_ReferenceList[i], vx, nullptr);
        }
    }
    if (diagnostic != KROTopLyingOnNone && diagnostic != KROTopLyingOnSome) KRO_HYB_RAISE_INPUT(0x20002);
    if (IsDumpActive() && diagnostic == KROTopLyingOnSome)
      KROPLXOutput::std_out << "      --- Wire (" << domain->GetPersistentTag() << ") Is Partially LyingOn Shell ("
                            << support->GetPersistentTag() << ")" << "\n"
                            << "         ---> " << domain->GetNbCellUses() - toProject.Size() << " / "
                            << domain->GetNbCellUses() << " are lying ..." << "\n";
    for (int i = 1; i <= toProject.Size(); ++i)
      if (KROEdge* e = dynamic_cast<KROEdge*>(toProject[i]))
        for (int32_t c = 1; c <= support->GetNbCellUses(); ++c)
          if (KROFace* f = dynamic_cast<KROFace*>(support->GetCell(c))) n += ProjectEdge(e, f);
    return n;
  }

  // Whether a solution at that distance is kept (lay-on: within the
  // tolerance, the tolerance itself included).
  bool Keep(double distance) const {
    if (!LayOn()) return true;
    if (IsDumpActive())
      KROPLXOutput::std_out << "            ---  tolerance = " << GetTolerance() << "\n"
                            << "            ---  distance  = " << distance << "\n"
                            << "            ---> SolutionToKeep = " << (distance <= GetTolerance()) << "\n";
    return distance <= GetTolerance();
  }

  int ProjectVertex(KROVertex* vertex, KROCell* cell) {
    const KROMathPoint p = PointOf(vertex);
    KROTopologicalOperator* top = GetTopoOperator();
    int kept = 0;
    if (KROFace* face = dynamic_cast<KROFace*>(cell)) {
      if (IsDumpActive())
        KROPLXOutput::std_out << "    --- Projection VxOnShell : Vertex " << vertex->GetPersistentTag() << " on Face "
                              << face->GetPersistentTag() << "\n";
      KROSurLimits limits;
      face->Get2DBoundingBox(limits);
      std::unique_ptr<KROProjectionPtSur> op(
          CreateProjection(GetFactory(), p, face->GetSurface(), Direction(), KROSkillValue(1)));
      op->SetLimits(limits);
      op->Run();
      op->Beginning();
      while (op->NextSolution()) {
        const double d = op->GetDistance();
        if (!Keep(d)) continue;
        KROSurParam uv;
        op->GetParam(uv);
        if (top->CalculatePosition(face, uv) == 1) continue;
        KROVertex* foot = MakeIsolateVertex(_StockBody, op->GetPointOnSurface());
        Store(foot, vertex, face, d);
        ++kept;
      }
    } else if (KROEdge* edge = dynamic_cast<KROEdge*>(cell)) {
      if (IsDumpActive())
        KROPLXOutput::std_out << "    --- Projection VxOnWire : Vertex " << vertex->GetPersistentTag() << " on Edge "
                              << edge->GetPersistentTag() << "\n";
      KROCrvParam a, b;
      edge->GetVerticesParamsOnEdgeCurve(&a, &b);
      std::unique_ptr<KROProjectionPtCrv> op(
          CreateProjection(GetFactory(), p, static_cast<KROCurve*>(edge->GetCurve()), Direction(), KROSkillValue(1)));
      op->SetLimits(KROCrvLimits(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()), 1));
      op->Run();
      op->Beginning();
      while (op->NextSolution()) {
        const double d = op->GetDistance();
        if (!Keep(d)) continue;
        KROVertex* foot = MakeIsolateVertex(_StockBody, op->GetPointOnCurve());
        // The common vertex of two edges is one foot.
        if (CheckDuplicateVertices(foot)) continue;
        Store(foot, vertex, edge, d);
        ++kept;
      }
    }
    if (IsDumpActive()) KROPLXOutput::std_out << "       --- Nombre de Points solutions apres TopoTrim = " << kept << "\n";
    return kept;
  }

  int ProjectEdge(KROEdge* edge, KROFace* face) {
    if (IsDumpActive())
      KROPLXOutput::std_out << "    --- Projection WireOnShell : Edge " << edge->GetPersistentTag() << " on Face "
                            << face->GetPersistentTag() << "\n";
    KROCrvParam a, b;
    edge->GetVerticesParamsOnEdgeCurve(&a, &b);
    const KROCrvLimits curveLimits(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()), 1);
    KROSurLimits surfaceLimits;
    face->Get2DBoundingBox(surfaceLimits);
    std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(GetFactory(), static_cast<KROCurve*>(edge->GetCurve()),
                                                             face->GetSurface(), Direction(), LayOn() ? 1 : 0,
                                                             KROSkillValue(1), &curveLimits, &surfaceLimits));
    op->Run();
    if (IsDumpActive())
      KROPLXOutput::std_out << "         --- Nombre de Courbes solutions geometriques = " << op->GetNumberOfSolutions()
                            << "\n";
    // The solutions are read first: the trimming below uses the kernel.
    std::vector<std::pair<KROPCurve*, double>> solutions;
    op->Beginning();
    while (op->NextSolution()) {
      const double d = op->GetDistance();
      if (Keep(d)) solutions.emplace_back(op->GetPCurve(), d);
    }
    int kept = 0;
    for (const auto& s : solutions) kept += TrimCurve(edge, face, s.first, s.second);
    // A straight edge along the projection (the direction, or the normal of
    // the support where it falls) has a point for image.
    if (!LayOn() && solutions.empty()) kept += ProjectCollapsedEdge(edge, face, curveLimits);
    return kept;
  }

  // The feet of a straight edge that its projection collapses to, kept
  // inside the face: with a direction, the edge runs along it; without,
  // both ends of the edge lie on the normal line of a foot. The distance is
  // the nearest the edge comes to the foot along that line (0 when it
  // crosses the support there).
  int ProjectCollapsedEdge(KROEdge* edge, KROFace* face, const KROCrvLimits& limits) {
    KROEdgeCurve* ec = edge->GetCurve();
    bool straight = false;
    for (int k = 1; k <= ec->GetNbCurves() && !straight; ++k)
      straight = ec->GetCurve(k)->IsATypeOf(KROTypeLine) != 0;
    if (!straight) return 0;
    const double res = GetFactory()->GetResolution(0);
    const KROMathPoint p0 = ec->EvalPoint(limits.GetLowValue()), p1 = ec->EvalPoint(limits.GetHighValue());
    // The lateral offset of q from the line through f along the unit u.
    auto offLine = [](const KROMathPoint& q, const KROMathPoint& f, const KROMathVector& u) {
      const KROMathVector w = q - f;
      return (w - (w * u) * u).Norm();
    };
    if (_HasDirection) {
      KROMathVector u = _Direction;
      u.Normalize();
      if (offLine(p1, p0, u) > res) return 0;
    }
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    KROTopologicalOperator* top = GetTopoOperator();
    std::unique_ptr<KROProjectionPtSur> op(
        CreateProjection(GetFactory(), p0, face->GetSurface(), Direction(), KROSkillValue(1)));
    op->SetLimits(box);
    op->Run();
    int kept = 0;
    op->Beginning();
    while (op->NextSolution()) {
      KROSurParam uv;
      op->GetParam(uv);
      const KROMathPoint foot = face->GetSurface()->EvalPoint(uv);
      KROMathVector u;
      if (_HasDirection) {
        u = _Direction;
      } else {
        const KROMathDirection n = face->GetSurface()->EvalNormal(uv);
        u = KROMathVector(n.GetX(), n.GetY(), n.GetZ());
        if (offLine(p0, foot, u) > res || offLine(p1, foot, u) > res) continue;
      }
      u.Normalize();
      if (top->CalculatePosition(face, uv) == 1) continue;
      const double s0 = (p0 - foot) * u, s1 = (p1 - foot) * u;
      const double d = s0 * s1 <= 0.0 ? 0.0 : std::min(std::fabs(s0), std::fabs(s1));
      if (IsDumpActive())
        KROPLXOutput::std_out << "              --- Relimitation PtOnSur " << edge->GetPersistentTag() << " on Face "
                              << face->GetPersistentTag() << " ---" << "\n";
      KROVertex* v = MakeIsolateVertex(_StockBody, op->GetPointOnSurface());
      // A foot on the border of two faces is one point.
      if (CheckDuplicateVertices(v)) continue;
      if (IsDumpActive())
        KROPLXOutput::std_out << "              --- Distance de Projection (" << v->GetPersistentTag() << ") = " << d
                              << "\n";
      // Named when assembled: the point may be the end of a piece.
      Store(v, edge, face, d, false);
      _CollapsedPoints.push_back(_ResultList.Size());
      ++kept;
    }
    if (IsDumpActive())
      KROPLXOutput::std_out << "              --- Nombre de Points solutions apres TopoTrim = " << kept << "\n";
    return kept;
  }

  // The projected curve as an edge cut by the face: the pieces inside or on
  // the boundary are kept, those outside go.
  int TrimCurve(KROEdge* edge, KROFace* face, KROPCurve* pcurve, double distance) {
    if (IsDumpActive())
      KROPLXOutput::std_out << "              --- Relimitation Courbe " << pcurve->GetPersistentTag() << " on Face "
                            << face->GetPersistentTag() << " ---" << "\n";
    KROEdge* isolated = MakeIsolateEdge(_StockBody, pcurve, nullptr);
    KROTopologicalOperator* top = GetTopoOperator();
    int count = 0;
    int16_t* positions = nullptr;
    // The isolated edge is the operator's own: its cut is not journalled,
    // the pieces kept are reported made from the edge and the face.
    std::vector<KROEdge*> kept;
    {
      // The pieces of a cut are made in the body holding the isolated edge.
      KROPLXJournalList* journal = top->GetJournal();
      KROBody* body = top->GetBody();
      top->SetJournal(nullptr);
      top->SetBody(_StockBody);
      KROScopeExit restore([&] {
        top->SetJournal(journal);
        top->SetBody(body);
      });
      std::unique_ptr<KROEdge*[]> pieces(top->SplitEdge(isolated, face, count, positions));
      std::unique_ptr<int16_t[]> codes(positions);
      for (int i = 0; i < count; ++i) {
        if (IsDumpActive())
          KROPLXOutput::std_out << "              --- Edge ( " << pieces[i]->GetPersistentTag()
                                << " ) - Location = " << codes[i] << "\n";
        if (codes[i] == -1 || codes[i] == 0) {
          kept.push_back(pieces[i]);
        } else if (codes[i] == 1) {
          top->DestroyEdge(pieces[i]);
        }
      }
    }
    for (KROEdge* piece : kept) {
      if (IsDumpActive())
        KROPLXOutput::std_out << "         --- Distance de Projection (" << piece->GetPersistentTag()
                              << ") = " << distance << "\n";
      Store(piece, edge, face, distance);
    }
    return static_cast<int>(kept.size());
  }

  void Store(KROCell* result, KROCell* reference, KROCell* support, double distance, bool report = true) {
    _ResultList.Append(result);
    _ReferenceList.Append(reference);
    _SupportList.Append(support);
    _Distances.Append(distance);
    if (!report) return;
    ReportCreationOnElem(reference, result, nullptr);
    ReportCreationOnElem(support, result, nullptr);
  }

  // A result vertex not yet assembled that the vertex merges into.
  KROVertex* CheckDuplicateVertices(KROVertex* vertex) {
    for (int i = _NextToAssemble; i <= _ResultList.Size(); ++i)
      if (KROVertex* v = dynamic_cast<KROVertex*>(_ResultList[i]))
        if (KROVertex* merged = TryToMergeVertices(vertex, v)) return merged;
    return nullptr;
  }

  int IndexInResults(KROCell* cell) const {
    if (const int i = _ResultList.Locate(cell)) return i;
    if (!GetReport()) return 0;
    const KROListPtrKROGeometry firsts = GetReport()->FindFirsts(cell, 1);
    for (int k = 1; k <= firsts.Size(); ++k)
      if (const int i = _ResultList.Locate(dynamic_cast<KROCell*>(firsts[k]))) return i;
    return 0;
  }

  double CellDistance(KROCell* cell) const {
    const int i = IndexInResults(cell);
    return i ? _Distances[i] : 0.0;
  }

  void StoreResultInBody(KROBody* target) {
    KROBody* working = GetWorkingBody();
    AssembleListInBody(working);
    KROTopCutting::DesactivateCutting(working);
    StabilizeOrientation(working, target);
    if (_DomainSupport && _DomainSupport->GetLowDimension() == 2) GetTopoOperator()->RecalculateTouched(_DomainSupport);
    SetWorkingBody(GetFactory()->CreateBody(), 1);
    RemoveDuplicateHolders();
  }

  void RemoveDuplicateHolders() {
    for (KROBody* b : _DuplicateHolders)
      if (GetFactory()->IsValidObject(b)) GetTopoOperator()->RemoveBody(b);
    _DuplicateHolders.clear();
  }

  // The results not yet assembled: the ends of the pieces that meet within
  // the resolution are merged, the pieces chained into wires and the
  // points put into vertex domains of the working body.
  void AssembleListInBody(KROBody* working) {
    const int n = _ResultList.Size();
    KROListPtrKROCell edges;
    std::vector<KROVertex*> ends;
    std::vector<int> points;
    for (int i = _NextToAssemble; i <= n; ++i) {
      KROCell* c = _ResultList[i];
      if (c->GetDimension() == 0) {
        points.push_back(i);
        continue;
      }
      edges.Append(c);
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(c)->GetVertices(&a, &b);
      // Each end merges into an end met before (which stays), or is new.
      for (KROVertex* v : {a, b}) {
        bool known = false;
        for (KROVertex*& other : ends) {
          known = other == v || TryToMergeVertices(v, other) != nullptr;
          if (known) break;
        }
        if (!known) ends.push_back(v);
      }
    }
    // The point of an edge collapsed by the projection that falls on an end
    // of a projected piece is that end (the entry names it from then on);
    // the others are vertex domains.
    for (int i : points) {
      KROCell* c = _ResultList[i];
      const bool collapsed = std::find(_CollapsedPoints.begin(), _CollapsedPoints.end(), i) != _CollapsedPoints.end();
      KROVertex* kept = nullptr;
      if (collapsed)
        for (KROVertex* end : ends)
          if ((kept = TryToMergeVertices(static_cast<KROVertex*>(c), end)) != nullptr) break;
      if (kept) {
        _ResultList[i] = kept;
        ReportCreationOnElem(_ReferenceList[i], kept, nullptr);
        continue;
      }
      if (collapsed) {
        ReportCreationOnElem(_ReferenceList[i], c, nullptr);
        ReportCreationOnElem(_SupportList[i], c, nullptr);
      }
      KROVertexInVolume* domain = working->CreateVertexInVolume();
      domain->AddCell(c, 1);
      working->AddDomain(domain);
    }
    if (edges.Size()) KROTopBodyTools::BuildBody(GetFactory(), edges, nullptr, working, KROBodyFreezeOff);
    _NextToAssemble = n + 1;
  }

  // The wires of the working body go into the target, each turned to run
  // like the wire it comes from.
  void StabilizeOrientation(KROBody* working, KROBody* target) {
    std::vector<KRODomain*> domains;
    for (int32_t i = 1; i <= working->GetNbDomains(); ++i) domains.push_back(working->GetDomain(i));
    for (KRODomain* d : domains) {
      working->RemoveDomain(d);
      KRODomain* reference = d->GetLowDimension() == 1 ? ReferenceWire(d) : nullptr;
      if (d->GetLowDimension() == 1 && RunsAgainstReference(d)) {
        KROWire* turned = target->CreateWire();
        for (int32_t k = d->GetNbCellUses(); k >= 1; --k) {
          int16_t o = 1;
          KROCell* e = d->GetCell(k, &o);
          turned->AddCell(e, static_cast<int16_t>(-o));
        }
        while (d->GetNbCellUses() > 0) d->RemoveCell(d->GetCell(1));
        const bool done = d->IsDone() != 0;
        GetFactory()->Remove(d, 0);
        if (done) turned->Done();
        StabilizeWireClosure(turned, reference);
        target->AddDomain(turned);
      } else {
        if (reference) StabilizeWireClosure(d, reference);
        target->AddDomain(d);
      }
    }
  }

  // The wire of the body to project that the result wire's first edge
  // comes from (the domain projected when that cannot be told).
  KRODomain* ReferenceWire(KRODomain* wire) const {
    if (wire->GetNbCellUses() == 0) return nullptr;
    if (const int i = IndexInResults(wire->GetCell(1)))
      for (int32_t k = 1; k <= _BodyToProject->GetNbDomains(); ++k) {
        KRODomain* w = _BodyToProject->GetDomain(k);
        if (w->GetLowDimension() == 1 && w->Owns(_ReferenceList[i])) return w;
      }
    return _DomainToProject && _DomainToProject->GetLowDimension() == 1 ? _DomainToProject : nullptr;
  }

  // A closed result wire of as many edges as its closed reference starts
  // where the reference starts: at the start, along the wire, of the cell
  // made from the reference's first edge.
  void StabilizeWireClosure(KRODomain* wire, KRODomain* reference) {
    if (!reference || !wire->IsClosed() || !reference->IsClosed() ||
        wire->GetNbCellUses() != reference->GetNbCellUses() || wire->GetNbCellUses() < 2)
      return;
    if (IsDumpActive()) KROPLXOutput::std_out << " --- CheckWireClosure ---" << "\n";
    KROCell* first = reference->GetCell(1);
    int32_t rank = 0;
    for (int i = 1; i <= _ReferenceList.Size() && !rank; ++i)
      if (_ReferenceList[i] == first) rank = wire->GetCellRank(_ResultList[i]);
    if (!rank)
      for (int32_t k = 1; k <= wire->GetNbCellUses() && !rank; ++k)
        if (const int i = IndexInResults(wire->GetCell(k)))
          if (_ReferenceList[i] == first) rank = k;
    if (!rank) KRO_HYB_RAISE_INTERNAL(0x2000b);
    if (IsDumpActive())
      KROPLXOutput::std_out << "Element To Compare : EdgeToCheck [" << wire->GetCell(rank)->GetPersistentTag()
                            << "], EdgeReference [" << first->GetPersistentTag() << "]" << "\n";
    // The uses before it go round to the end, in their order.
    std::vector<std::pair<KROCell*, int16_t>> moved;
    for (int32_t k = 1; k < rank; ++k) {
      int16_t o = 1;
      KROCell* c = wire->GetCell(k, &o);
      moved.emplace_back(c, o);
    }
    for (const auto& m : moved) wire->RemoveCell(m.first);
    for (const auto& m : moved) wire->AddCell(m.first, m.second);
  }

  // Whether the first edge of the result wire runs against the edge it
  // comes from: the order of two points of the piece (at 20 % and 80 % of
  // it) against the order of the reference's points nearest them, each
  // times the edge's use in its wire.
  bool RunsAgainstReference(KRODomain* wire) {
    if (wire->GetNbCellUses() == 0) KRO_HYB_RAISE_INTERNAL(0x20009);
    int16_t oc = 1;
    KROEdge* c = static_cast<KROEdge*>(wire->GetCell(1, &oc));
    const int i = IndexInResults(c);
    if (!i) KRO_HYB_RAISE_INTERNAL(0x2000b);
    KROEdge* ref = dynamic_cast<KROEdge*>(_ReferenceList[i]);
    if (!ref) return false;
    int16_t oRef = 1;
    for (int32_t k = 1; k <= _BodyToProject->GetNbDomains(); ++k) {
      KRODomain* w = _BodyToProject->GetDomain(k);
      for (int32_t m = 1; m <= w->GetNbCellUses(); ++m) {
        int16_t o = 1;
        if (w->GetCell(m, &o) == ref) oRef = o;
      }
    }
    KROCrvParam a, b;
    c->GetVerticesParamsOnEdgeCurve(&a, &b);
    KROEdgeCurve* cc = c->GetCurve();
    const double s1 = a.GetParam() + 0.2 * (b.GetParam() - a.GetParam());
    const double s2 = a.GetParam() + 0.8 * (b.GetParam() - a.GetParam());
    const KROMathPoint p1 = cc->EvalPoint(s1), p2 = cc->EvalPoint(s2);
    // The reference's parameters at the points nearest those two.
    KROEdgeCurve* rc = ref->GetCurve();
    KROCrvParam ra, rb;
    ref->GetVerticesParamsOnEdgeCurve(&ra, &rb);
    const KROCrvLimits limits(std::min(ra.GetParam(), rb.GetParam()), std::max(ra.GetParam(), rb.GetParam()), 1);
    auto nearest = [&](const KROMathPoint& p) {
      KRODistanceMinPtCrv d(GetFactory(), p, rc, &limits);
      d.Run();
      return d.GetParam().GetParam();
    };
    const double q1 = nearest(p1), q2 = nearest(p2);
    const int oriParamChk = s1 <= s2 ? 1 : -1;
    const int oriParamRef = q1 <= q2 ? 1 : -1;
    return oc * oriParamChk != oRef * oriParamRef;
  }

  KROBody* _BodyToProject;
  KROBody* _SupportBody;
  KROMathVector _Direction;
  bool _HasDirection = false;
  KRODomain* _DomainToProject = nullptr;
  KRODomain* _DomainSupport = nullptr;
  KROHybProjectionContext _Context = KROHybProjectionMode;
  KROBody* _StockBody = nullptr;
  // The bodies the lying edges were duplicated into.
  std::vector<KROBody*> _DuplicateHolders;
  int _NextToAssemble = 1;
  // The indices of the points of collapsed edges, named when assembled.
  std::vector<int> _CollapsedPoints;
  KROListPtrKROCell _ResultList;
  KROListPtrKROCell _ReferenceList;
  KROListPtrKROCell _SupportList;
  KRORawColldouble _Distances;
  Kind _Kind;
};

KROHybOperator* Create(KROGeoFactory* factory, KROBody* body, KROBody* support, const KROMathDirection* direction,
                       KROPLXJournalList* journal, const char* hook, KROHybProjectionContext context) {
  if (!factory || !body || !support) return nullptr;
  if (body == support) KRO_HYB_RAISE_INPUT(0x20002);
  for (KROBody* b : {body, support})
    if (!factory->IsValidObject(b)) KRO_HYB_RAISE_INPUT(0x20002);
  kro_hyb::CallReplayHook(hook, body, support);
  const int d1 = HighestDimension(body), d2 = HighestDimension(support);
  Kind kind;
  if (d1 == 0 && d2 == 1)
    kind = Kind::VxOnWire;
  else if (d1 == 0 && (d2 == 2 || d2 == 3))
    kind = Kind::VxOnShell;
  else if (d1 == 1 && (d2 == 2 || d2 == 3))
    kind = Kind::WireOnShell;
  else
    KRO_HYB_RAISE_INPUT(0x20002);
  KROHybProject* op = new KROHybProject(factory, body, support, direction, journal, kind);
  op->SetContext(context);
  return op;
}

}  // namespace

KROHybOperator* CreateHybProject(KROGeoFactory* factory, KROBody* body, KROBody* support,
                                 const KROMathDirection* direction, KROPLXJournalList* journal) {
  return Create(factory, body, support, direction, journal, "CreateHybProject", KROHybProjectionMode);
}

KROHybOperator* CreateHybPoseSur(KROGeoFactory* factory, KROBody* body, KROBody* support,
                                 const KROMathDirection* direction, KROPLXJournalList* journal) {
  return Create(factory, body, support, direction, journal, "CreateHybPoseSur", KROHybLayOnMode);
}
