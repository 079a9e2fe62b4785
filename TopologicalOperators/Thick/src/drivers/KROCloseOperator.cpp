// Close operator. Border edges (edges bounding one face of the skin) are
// grouped into connected sets, each ordered into one closed chain (an
// opening). Each opening gets a plane: one that the pcurves of its edges
// share, else the plane holding its curves (their affine support). The skin
// is duplicated in full into a work body; each opening becomes a planar face
// there whose loop runs through the duplicated edges, an edge without a
// pcurve on the plane getting the projection of its curve onto the plane as
// a further member of its (copied) edge curve. The faces of the work body
// are then gathered into connected shells; each bounds a volume of a lump
// in the result, its faces turned over when the volume comes out negative.
#include "KROCloseOperator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCurveAffineSupport.h"
#include "KRODomain.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathPlane.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROProjectionOperators.h"
#include "KROScopeExit.h"
#include "KROShell.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopOpErrors.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROKernelTolerances.h"
#include "KROTopOperator.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

[[noreturn]] void RaiseIn(unsigned int number, const char* key) {
  (new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  throw;  // not reached
}
[[noreturn]] void RaiseInternal() {
  (new KROTopOpIntError(43, "TopOpIntCloseInternalError", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  throw;  // not reached
}

// The pcurve of the edge curve (held directly) on the surface, or null.
KROPCurve* PCurveOn(const KROEdgeCurve* ec, const KROSurface* s) {
  for (int i = 1; ec && i <= ec->GetNbCurves(); ++i) {
    KROCurve* c = ec->GetCurve(i);
    if (c && c->IsATypeOf(KROTypePCurve) && static_cast<KROPCurve*>(c)->GetSurface() == s)
      return static_cast<KROPCurve*>(c);
  }
  return nullptr;
}

// The chain as one closed loop of edges, or empty when it is not one.
std::vector<KROEdge*> OrderEdgeList(const std::vector<KROEdge*>& edges) {
  const size_t n = edges.size();
  if (n < 2) {
    if (n == 1) {
      KROVertex *a = nullptr, *b = nullptr;
      edges[0]->GetVertices(&a, &b);
      if (a != b) return {};
    }
    return edges;
  }
  std::vector<KROVertex*> vertices;
  std::vector<std::vector<KROEdge*>> at;
  auto slot = [&](KROVertex* v) -> std::vector<KROEdge*>& {
    for (size_t i = 0; i < vertices.size(); ++i)
      if (vertices[i] == v) return at[i];
    vertices.push_back(v);
    at.emplace_back();
    return at.back();
  };
  for (KROEdge* e : edges) {
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    slot(a).push_back(e);
    slot(b).push_back(e);
  }
  if (vertices.size() != n) return {};
  for (const auto& s : at)
    if (s.size() != 2) return {};
  std::vector<KROEdge*> order{edges[0]};
  KROVertex *start = nullptr, *v = nullptr;
  edges[0]->GetVertices(&start, &v);
  while (order.size() < n) {
    const std::vector<KROEdge*>& s = slot(v);
    KROEdge* next = s[0] == order.back() ? s[1] : s[0];
    KROVertex *a = nullptr, *b = nullptr;
    next->GetVertices(&a, &b);
    v = a == v ? b : a;
    order.push_back(next);
  }
  return order;
}

}  // namespace

class KROCloseOperatorImp : public KROTopOperator {
 public:
  KROCloseOperatorImp(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal)
      : KROTopOperator(factory, journal), _input(body) {
    SetOperatorId(KROString("KROCloseOperator"));
  }

  void SetBoolean(KRODynBooleanType type, KROBody* operand, KROPLXJournalList* journal) {
    _type = type;
    _operand = operand;
    _operandJournal = journal;
    _booleanResult = nullptr;
  }
  KROBody* GetBooleanResult() const { return _booleanResult; }

  int Run() override {
    if (!_input) (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
    KROGeoFactory* f = GetFactory();
    KROTopologicalOperator top(f, nullptr, nullptr);
    KROBody* work = nullptr;
    std::vector<KROGeometry*> made;
    {
      // A failed close leaves nothing it made, and no result.
      KROScopeExit undo(KROOnError, [&] {
        if (work) top.RemoveBody(work);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
          if (f->IsValidObject(*it)) f->Remove(*it, 0);
        SetResult(nullptr);
      });
      // Openings.
      KROListPtrKROCell edges, border, grouped;
      _input->GetAllCells(edges, 1);
      for (int i = 1; i <= edges.Size(); ++i) {
        KROListPtrKROCell faces;
        static_cast<KROEdge*>(edges[i])->GetBnddFaces(_input, faces);
        if (faces.Size() == 1) border.Append(edges[i]);
      }
      KRORawColllong counts;
      KROTopTools::GroupCells(border, grouped, counts);
      std::vector<std::vector<KROEdge*>> openings;
      for (int g = 1, at = 1; g <= counts.Size(); ++g) {
        std::vector<KROEdge*> group;
        for (long k = 0; k < counts[g]; ++k) group.push_back(static_cast<KROEdge*>(grouped[at++]));
        openings.push_back(OrderEdgeList(group));
        if (openings.back().empty()) RaiseIn(32, "TopOpInCloseInvalidOpening");
      }
      std::vector<KROPlane*> planes;
      for (const auto& o : openings) planes.push_back(ChoosePlane(o, planes, made));
      // The work body: a full copy of the skin.
      work = f->CreateBody();
      std::unique_ptr<KROPLXJournalList> copies(new KROPLXJournalList());
      KROSmartBodyDuplicator dup(_input, work, copies.get());
      dup.SetFullDuplication(1);
      dup.Run();
      std::vector<KROCell*> newFaces;
      for (size_t k = 0; k < openings.size(); ++k) newFaces.push_back(CloseOpening(openings[k], planes[k], dup, work, made));
      // Volumes.
      KROListPtrKROCell faces;
      work->GetAllCells(faces, 2);
      for (KROCell* c : newFaces)
        if (!faces.Locate(c)) faces.Append(c);
      KROBody* result = f->CreateBody();
      made.push_back(result);
      std::vector<KROVolume*> volumes;
      while (faces.Size() > 0) {
        KROShell* shell = KROTopTools::MakeShellFromFaces(result, faces);
        shell->SetLocation(1);  // the outer shell of its volume
        KRODomain* lump = result->CreateDomain(3, 3, 3);
        KROVolume* volume = result->CreateVolume();
        volumes.push_back(volume);
        lump->AddCell(volume, 1);
        volume->AddDomain(shell);
        // Measured alone in a scratch body.
        KROBody* scratch = f->CreateBody();
        scratch->AddDomain(lump);
        double v = 0.0;
        {
          std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(scratch));
          v = mp->GetVolume();
        }
        scratch->RemoveDomain(lump);
        f->Remove(scratch, 0);
        if (v < 0.0) shell->Invert();
        result->AddDomain(lump);
      }
      if (work) top.RemoveBody(work);
      work = nullptr;
      result->Completed(1);
      SetResult(result);
      if (KROPLXJournalList* journal = GetJournal()) {
        // Each face of the skin into its copy; each new face from the
        // edges of its opening, which go; the volumes new; the result a
        // copy of the skin.
        KROListPtrKROCell inputFaces;
        _input->GetAllCells(inputFaces, 2);
        for (int i = 1; i <= inputFaces.Size(); ++i) {
          KROListPtrKROGeometry from, to;
          from.Append(inputFaces[i]);
          to.Append(dup.GetDuplicateCell(inputFaces[i]));
          journal->Report(23, from, to);
        }
        for (size_t k = 0; k < openings.size(); ++k) {
          KROListPtrKROGeometry origins;
          for (KROEdge* e : openings[k]) origins.Append(e);
          journal->ReportCreation(origins, newFaces[k]);
          journal->ReportDeletion(origins);
        }
        for (KROVolume* v : volumes) journal->ReportCreation(v);
        journal->ReportCopy(40, _input, result);
      }
      if (_operand && _type >= 1 && _type <= 3) {
        KROTopologicalOperator boolean(f, _operandJournal, nullptr);
        _booleanResult = _type == 1 ? boolean.Union(_operand, result)
                                    : (_type == 2 ? boolean.Inter(_operand, result) : boolean.Diff(_operand, result));
      }
    }
    return 0;
  }

 private:
  // A plane that the pcurves of the opening's edges share, else the plane
  // of an earlier opening or the one holding its curves (made, then listed).
  KROPlane* ChoosePlane(const std::vector<KROEdge*>& opening, const std::vector<KROPlane*>& earlier,
                        std::vector<KROGeometry*>& made) {
    KROEdgeCurve* first = opening.front()->GetCurve();
    for (int i = 1; first && i <= first->GetNbCurves(); ++i) {
      KROCurve* c = first->GetCurve(i);
      if (!c || !c->IsATypeOf(KROTypePCurve)) continue;
      KROSurface* s = static_cast<KROPCurve*>(c)->GetSurface();
      if (!s || !s->IsATypeOf(KROTypePlane)) continue;
      bool all = true;
      for (KROEdge* e : opening) all = all && PCurveOn(e->GetCurve(), s);
      if (all) return static_cast<KROPlane*>(s);
    }
    std::vector<KROCurve*> curves;
    std::vector<KROCrvLimits> limits;
    for (KROEdge* e : opening) {
      KROCrvParam a, b;
      e->GetVerticesParamsOnEdgeCurve(&a, &b);
      curves.push_back(e->GetCurve());
      limits.emplace_back(KROCrvParam(std::min(a.GetParam(), b.GetParam()), e->GetCurve()),
                          KROCrvParam(std::max(a.GetParam(), b.GetParam()), e->GetCurve()));
    }
    std::unique_ptr<KROCurveAffineSupport> support(CreateCurveAffineSupport(
        GetFactory(), static_cast<int>(curves.size()), curves.data(), limits.data(), 0.0, 0));
    if (support->GetDimension() > 2) RaiseIn(31, "TopOpInCloseNonPlanarOpening");
    KROMathPlane mp;
    support->GetPlane(mp);
    for (KROPlane* p : earlier) {
      const KROMathPlane q = p->GetMathPlane();
      if (std::fabs(std::fabs(q.GetNormal() * mp.GetNormal()) - 1.0) <= kro_tol::kRelativeRounding &&
          q.DistanceTo(mp.GetOrigin()) <= GetFactory()->GetResolution(0))
        return p;
    }
    KROPlane* plane = GetFactory()->CreatePlane(mp);
    made.push_back(plane);
    return plane;
  }

  // A face of the work body on the plane whose loop runs through the
  // duplicates of the opening's edges.
  KROFace* CloseOpening(const std::vector<KROEdge*>& opening, KROPlane* plane, const KROSmartBodyDuplicator& dup,
                        KROBody* work, std::vector<KROGeometry*>& made) {
    KROGeoFactory* f = GetFactory();
    KROFace* face = work->CreateFace();
    face->SetSurface(plane, 1);
    KROLoop* loop = work->CreateLoop(1);
    face->AddDomain(loop);
    std::vector<KROEdge*> copies;
    for (KROEdge* e : opening) {
      KROEdge* c = static_cast<KROEdge*>(dup.GetDuplicateCell(e));
      if (!c) RaiseInternal();
      copies.push_back(c);
    }
    int16_t o = 1;
    for (size_t k = 0; k < copies.size(); ++k) {
      KROVertex *a = nullptr, *b = nullptr;
      copies[k]->GetVertices(&a, &b);
      if (k == 0) {
        KROVertex *c = nullptr, *d = nullptr;
        if (copies.size() > 1) copies[1]->GetVertices(&c, &d);
        o = copies.size() < 2 || b == c || b == d ? 1 : -1;
      } else {
        KROVertex *pa = nullptr, *pb = nullptr;
        copies[k - 1]->GetVertices(&pa, &pb);
        KROVertex* prevEnd = o > 0 ? pb : pa;
        o = a == prevEnd ? 1 : -1;
      }
      KROEdgeCurve* ec = copies[k]->GetCurve();
      KROPCurve* pc = PCurveOn(ec, plane);
      if (!pc) {
        KROCrvParam s, t;
        copies[k]->GetVerticesParamsOnEdgeCurve(&s, &t);
        const KROCrvLimits range(KROCrvParam(std::min(s.GetParam(), t.GetParam()), ec),
                                 KROCrvParam(std::max(s.GetParam(), t.GetParam()), ec));
        std::unique_ptr<KROProjectionCrvSur> proj(CreateProjection(f, ec, plane, 0, &range));
        if (proj->GetNumberOfSolutions() != 1) RaiseInternal();
        pc = proj->GetPCurve(1);
        made.push_back(pc);
        if (!ec->AddCurve(pc, f->GetResolution(0), 1)) RaiseInternal();
      }
      face->AddBoundingCell(copies[k], o, loop, pc);
    }
    loop->Done();
    if (loop->CalcArea() < 0.0) loop->Invert();
    return face;
  }

  KROBody* _input;
  KROBody* _operand = nullptr;
  KROBody* _booleanResult = nullptr;
  KROPLXJournalList* _operandJournal = nullptr;
  int _type = 0;
};

KROCloseOperator::KROCloseOperator(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal)
    : _imp(new KROCloseOperatorImp(factory, body, journal)) {}
KROCloseOperator::~KROCloseOperator() = default;
void KROCloseOperator::SetBooleanOperation(KRODynBooleanType type, KROBody* operand, KROPLXJournalList* journal) {
  _imp->SetBoolean(type, operand, journal);
}
int KROCloseOperator::Run() { return _imp->Run(); }
KROBody* KROCloseOperator::GetResult() { return _imp->GetResult(); }
KROBody* KROCloseOperator::GetBooleanResult() { return _imp->GetBooleanResult(); }
