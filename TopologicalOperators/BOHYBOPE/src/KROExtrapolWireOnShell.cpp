// Extension of wires lying on a shell: the wires are copied into the
// result body, and each end to extend grows a chain of straight parameter
// lines, one a face, each cut by its face and carried into the next face
// across the shell edge it reaches.
#include "KROExtrapolWireOnShell.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybErrors.h"
#include "KROHybOperatorImp.h"
#include "KROHybTools.h"
#include "KROMacroPoint.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "KROPLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROScopeExit.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopCheckJournal.h"
#include "KROTopOpInError.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROShell.h"
#include "KROWireOnShellExtrSpecAttr.h"

namespace {

[[noreturn]] void RaiseInvalidWire() {
  (new KROTopOpInError("TopOpInExtrapolWireOnShellInvalidWire_ERR_6050", KRO_BREPOPS_CATALOG))
      ->Throw(__FILE__, __LINE__, nullptr);
}

KROMathPoint PointOf(const KROVertex* v) {
  KROPoint* p = v ? v->GetPoint() : nullptr;
  return p ? p->GetMathPoint() : KROMathPoint();
}

// The tangent of the edge's curve at its vertex `v`, pointing away from
// the edge.
KROMathVector OutwardTangent(KROEdge* edge, KROVertex* v) {
  KROCrvParam a, b;
  edge->GetVerticesParamsOnEdgeCurve(&a, &b);
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  const bool atStart = v == start;
  const KROMathVector d = edge->GetCurve()->EvalFirstDeriv(atStart ? a : b);
  const bool increasing = b.GetParam() > a.GetParam();
  return (atStart ? !increasing : increasing) ? d : -d;
}

// The parameters (du, dv) with du su + dv sv nearest v (least squares);
// false where su and sv are parallel.
bool ParamsOfVector(const KROMathVector& v, const KROMathVector& su, const KROMathVector& sv, KROMathVector2D& out) {
  const double g = su * v, r = sv * v, a = su * su, b = su * sv, c = sv * sv;
  const double t = c * a - b * b;
  if (!(std::fabs(t) > KROEpsilon * a * c)) return false;
  out = KROMathVector2D((g * c - r * b) / t, (r * a - g * b) / t);
  return true;
}

// v turned by `angle` about the unit axis k.
KROMathVector Rotate(const KROMathVector& v, const KROMathVector& k, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + (k ^ v) * s + k * ((k * v) * (1.0 - c));
}

// The orientation of the face in the shells of the body (0 when absent).
int16_t OrientationInShells(KROFace* face, KROBody* body) {
  for (KRODomain* shell : kro_hyb::ShellsOf(body))
    for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
      int16_t o = 0;
      if (shell->GetCell(i, &o) == face) return o;
    }
  return 0;
}

// The parameters of the point on the face's surface, when the point lies
// on the surface within the tolerance.
bool ParamOnSurface(KROSurface* surface, const KROMathPoint& p, double tolerance, KROSurParam& uv) {
  if (!surface || !surface->GetParamOfPoint(p, uv)) return false;
  KROMathPoint q;
  surface->Evaluate(uv.GetU(), uv.GetV(), &q);
  return q.DistanceTo(p) <= tolerance;
}

}  // namespace

class KROExtrapolOpWireOnShell::Impl : public KROHybOperatorImp {
 public:
  Impl(KROGeoFactory* factory, KROBody* wireBody, KROBody* shellBody, KROPLXJournalList* journal)
      : KROHybOperatorImp(factory, journal), _WireBody(wireBody), _ShellBody(shellBody) {
    SetOperatorId("ExtrapolWireOnShell");
  }

  void SetJournalFromEdges() { _JournalFromEdges = true; }

  // The specifications put on the inputs' vertices and not used go.
  ~Impl() override {
    for (const auto& spec : _Specs) TakeOff(spec.first, spec.second);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void Append(KROVertex* vertex, double length) {
    if (!vertex || !GetFactory()->IsValidObject(vertex) || kro_hyb::NbBoundedCells(vertex, _WireBody) != 1)
      RaiseInvalidWire();
    KROWire* wire = nullptr;
    for (KRODomain* w : kro_hyb::DomainsOf(_WireBody, 1)) {
      KROEdge *first = nullptr, *last = nullptr;
      KROVertex *start = nullptr, *end = nullptr;
      if (kro_hyb::WireEnds(w, first, start, last, end) && (start == vertex || end == vertex))
        wire = dynamic_cast<KROWire*>(w);
    }
    KROShell* shell = nullptr;
    for (KRODomain* d : kro_hyb::ShellsOf(_ShellBody))
      if (!shell && wire && GetTopoOperator()->IsLyingOn(wire, d) != 0) shell = dynamic_cast<KROShell*>(d);
    KROPLXAttribute* spec = length > 0.0 ? new KROWireOnShellExtrSpecLengthAttr(wire, shell, length)
                                         : new KROWireOnShellExtrSpecBorderAttr(wire, shell);
    KROPutAttributeObject(vertex, spec);
    _Specs.emplace_back(vertex, spec);
  }

  void Run() override {
    if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
    SetRunDone(1);
    KROTopologicalOperator* top = GetTopoOperator();
    _Lying.clear();
    if (!LiesOnShells()) RaiseInvalidWire();
    {
      KROScopeExit clean(KROOnError, [&] {
        if (GetFactory()->IsValidObject(_ShellBody)) GetTopoOperator()->CleanTemporaryBoolean(_ShellBody);
      });
      top->SetBody(GetTargetBody());
      top->SetCreationBody(GetTargetBody());
      // The cells the operator keeps are reported by it, not the kernel's
      // cuts and merges of them.
      top->SetJournal(nullptr);
      KROSmartBodyDuplicator copy(_WireBody, GetTargetBody(), GetReport());
      copy.Run();
      for (const End& end : EndsToExtend()) {
        if (end.spec) TakeOff(copy.GetDuplicateCell(end.vertex), end.spec);
        Extend(static_cast<KROVertex*>(copy.GetDuplicateCell(end.vertex)),
               static_cast<KROEdge*>(copy.GetDuplicateCell(end.edge)),
               _JournalFromEdges ? static_cast<KROCell*>(end.edge) : end.vertex, end.atStart, end.length);
        ++_Chain;
      }
      // The specifications left on the copied ends stay with the inputs.
      for (const auto& spec : _Specs) TakeOff(copy.GetDuplicateCell(spec.first), spec.second);
      CheckCrossings();
    }
  }

  KROBody* GetResult() override { return KROHybOperatorImp::GetResult(); }

 protected:
  void SetInputsToReportChecker() override {
    GetReportChecker()->AddInputBody(_WireBody, 0);
    GetReportChecker()->AddInputBody(_ShellBody, 0);
  }

 private:
  struct End {
    KROVertex* vertex;
    KROEdge* edge;
    bool atStart;
    double length;  // 0: to the border
    KROPLXAttribute* spec;  // the specification used, taken off the vertex
  };

  // Takes the specification off the cell when the cell still carries it
  // (the attribute goes with the last cell carrying it).
  void TakeOff(KROGeometry* cell, KROPLXAttribute* spec) {
    if (!cell || !GetFactory()->IsValidObject(cell)) return;
    KROListPtrKROPLXAttribute carried;
    KROGetListAttributeObjects(cell, carried);
    if (carried.Locate(spec)) KROReleaseAttributeObject(cell, spec);
  }

  // The specification of the vertex: a border one first, else a length one.
  static KROWireOnShellExtrSpecAttr* SpecOf(KROVertex* v) {
    KROPLXAttribute* a = KROGetAttributeObject(v, &KROWireOnShellExtrSpecBorderAttr::_UAID);
    if (!a) a = KROGetAttributeObject(v, &KROWireOnShellExtrSpecLengthAttr::_UAID);
    return dynamic_cast<KROWireOnShellExtrSpecAttr*>(a);
  }

  // Whether the wire lies on a shell of the shell body, wholly or in part;
  // read once per wire during a run (the inputs do not change there).
  bool LiesOnShells(KRODomain* wire) {
    const auto known = _Lying.find(wire);
    if (known != _Lying.end()) return known->second;
    bool lies = false;
    for (KRODomain* shell : kro_hyb::ShellsOf(_ShellBody))
      if (!lies && GetTopoOperator()->IsLyingOn(wire, shell) != 0) lies = true;
    _Lying[wire] = lies;
    return lies;
  }

  // Some wire lies on the shell body.
  bool LiesOnShells() {
    for (KRODomain* wire : kro_hyb::DomainsOf(_WireBody, 1))
      if (LiesOnShells(wire)) return true;
    return false;
  }

  // The free ends of the input wires to extend, with their edges.
  std::vector<End> EndsToExtend() {
    std::vector<End> ends;
    for (KRODomain* wire : kro_hyb::DomainsOf(_WireBody, 1)) {
      KROEdge *first = nullptr, *last = nullptr;
      KROVertex *start = nullptr, *end = nullptr;
      if (!kro_hyb::WireEnds(wire, first, start, last, end) || !LiesOnShells(wire)) continue;
      const std::pair<KROVertex*, KROEdge*> both[] = {{start, first}, {end, last}};
      for (int k = 0; k < 2; ++k) {
        KROVertex* v = both[k].first;
        if (_Specs.empty()) {
          ends.push_back({v, both[k].second, k == 0, 0.0, nullptr});
        } else if (KROWireOnShellExtrSpecAttr* spec = SpecOf(v)) {
          ends.push_back({v, both[k].second, k == 0, spec->GetLengthToAchieve(), spec});
          TakeOff(v, spec);
        }
      }
    }
    return ends;
  }

  // The faces of the shell body the point lies on (inside or on the
  // boundary), each with the point's parameters; empty when the point
  // lies on a free border edge of the shell.
  std::vector<std::pair<KROFace*, KROSurParam>> FacesAt(const KROMathPoint& p) {
    std::vector<std::pair<KROFace*, KROSurParam>> faces;
    const double tolerance = GetFactory()->GetResolution(0);
    for (KRODomain* shell : kro_hyb::ShellsOf(_ShellBody))
      for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
        KROFace* face = dynamic_cast<KROFace*>(shell->GetCell(i));
        KROSurParam uv;
        if (!face || !ParamOnSurface(face->GetSurface(), p, tolerance, uv)) continue;
        KROEdge* edge = nullptr;
        KROCrvParam t;
        const int position = GetTopoOperator()->CalculatePosition(face, uv, edge, t);
        if (position == 1) continue;
        if (position == 0 && edge && IsFreeBorder(edge, face)) return {};
        faces.emplace_back(face, uv);
      }
    return faces;
  }

  bool IsFreeBorder(KROEdge* edge, KROFace* face) const {
    return kro_hyb::NbBoundedCells(edge, _ShellBody) == 1 && edge->GetSideOnFace(face) != 2;
  }

  // One step: the straight parameter line of the face's surface from uv
  // along the 3D direction t, cut by the face. Answers the first piece
  // when it lies inside or on the face (the rest destroyed), else null
  // (everything destroyed).
  KROEdge* Step(KROFace* face, const KROSurParam& uv, const KROMathVector& t) {
    KROSurface* surface = face->GetSurface();
    KROMathPoint p;
    KROMathVector su, sv;
    surface->Evaluate(uv.GetU(), uv.GetV(), &p, &su, &sv);
    KROMathVector2D d;
    if (!ParamsOfVector(t, su, sv, d) || d.IsNull()) return nullptr;
    d.Normalize();
    // Far enough to leave the face's parameter box.
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    const double cu = 0.5 * (box.GetUMin() + box.GetUMax()), cv = 0.5 * (box.GetVMin() + box.GetVMax());
    const double reach = std::hypot(uv.GetU() - cu, uv.GetV() - cv) +
                         std::hypot(box.GetUMax() - box.GetUMin(), box.GetVMax() - box.GetVMin());
    const KROCrvLimits limits(0.0, reach);
    KROPLine* line = GetFactory()->CreatePLine(surface, uv, d, &limits);
    KROEdge* edge = MakeIsolateEdge(GetTargetBody(), line, &limits);
    int count = 0;
    int16_t* positions = nullptr;
    KROEdge** pieces = GetTopoOperator()->SplitEdge(edge, face, count, positions);
    KROEdge* kept = count > 0 && (positions[0] == -1 || positions[0] == 0) ? pieces[0] : nullptr;
    std::vector<KROVertex*> loose;
    for (int i = 0; i < count; ++i) {
      if (pieces[i] == kept) continue;
      KROVertex *a = nullptr, *b = nullptr;
      pieces[i]->GetVertices(&a, &b);
      GetTopoOperator()->DestroyEdge(pieces[i]);
      loose.push_back(a);
      loose.push_back(b);
    }
    delete[] pieces;
    delete[] positions;
    for (KROVertex* v : loose)
      if (v && GetFactory()->IsValidObject(v)) GetTopoOperator()->DestroyVertex(v);
    return kept;
  }

  // Cuts the edge (running from its +1 vertex) to the length from its
  // start, the rest destroyed; answers the piece kept.
  KROEdge* Shorten(KROEdge* edge, double length) {
    KROCrvParam a, b;
    edge->GetVerticesParamsOnEdgeCurve(&a, &b);
    const double sign = b.GetParam() > a.GetParam() ? 1.0 : -1.0;
    KROMassProperties1D mp(edge->GetCurve());
    const KROCrvParam at = mp.GetParamFromLength(a, sign * length);
    KROEdge *first = nullptr, *second = nullptr;
    GetTopoOperator()->SplitEdge(edge, at, &first, &second);
    KROVertex *c = nullptr, *e = nullptr;
    second->GetVertices(&c, &e);
    GetTopoOperator()->DestroyEdge(second);
    if (e && GetFactory()->IsValidObject(e)) GetTopoOperator()->DestroyVertex(e);
    return first;
  }

  double Length(KROEdge* edge) const {
    KROCrvParam a, b;
    edge->GetVerticesParamsOnEdgeCurve(&a, &b);
    return std::fabs(KROMassProperties1D(edge->GetCurve()).GetLengthFromParams(a, b));
  }

  // The chain of steps at the end vertex v of the copied wire, whose edge
  // there is e; reported from `origin`. length 0: to the border.
  void Extend(KROVertex* v, KROEdge* e, KROCell* origin, bool atStart, double length) {
    if (!v || !e) RaiseInvalidWire();
    const double tolerance = GetFactory()->GetResolution(0);
    KROMathPoint p = PointOf(v);
    KROMathVector t = OutwardTangent(e, v);
    std::vector<std::pair<KROFace*, KROSurParam>> candidates = FacesAt(p);
    std::vector<KROEdge*> made;
    std::vector<std::pair<KROEdge*, KROMathPoint>> crossed;
    KROVertex* from = v;
    double achieved = 0.0;
    while (!candidates.empty()) {
      KROEdge* piece = nullptr;
      KROFace* face = nullptr;
      for (const auto& c : candidates)
        if ((piece = Step(c.first, c.second, t))) {
          face = c.first;
          break;
        }
      if (!piece) break;
      KROVertex *a = nullptr, *b = nullptr;
      piece->GetVertices(&a, &b);
      if (a != from) MergeVertexInto(from, a);
      bool last = false;
      if (length > 0.0) {
        const double l = Length(piece);
        if (achieved + l >= length - tolerance) {
          if (achieved + l > length + tolerance) piece = Shorten(piece, length - achieved);
          piece->GetVertices(&a, &b);
          last = true;
        }
        achieved += l;
      }
      made.push_back(piece);
      _Pieces.push_back({face, piece, _Chain});
      ReportCreationOnElem(origin, piece, nullptr);
      ReportCreationOnElem(origin, b, nullptr);
      if (last) break;
      // Where the piece ends: a shell edge leads on, anything else stops.
      KROCell* on = GetTopoOperator()->GetCellSupport(b);
      KROEdge* border = on && on->GetDimension() == 1 ? static_cast<KROEdge*>(on) : nullptr;
      if (!border || IsFreeBorder(border, face)) break;
      p = PointOf(b);
      bool seen = false;
      for (const auto& c : crossed) seen = seen || (c.first == border && c.second.DistanceTo(p) <= tolerance);
      if (seen) break;
      crossed.emplace_back(border, p);
      KROFace* next = face;
      KROListPtrKROCell faces;
      border->GetBnddFaces(_ShellBody, faces);
      for (int i = 1; i <= faces.Size(); ++i)
        if (faces[i] != face) next = static_cast<KROFace*>(faces[i]);
      if (next == face && border->GetSideOnFace(face) != 2) break;
      t = OutwardTangent(piece, b);
      if (next != face && !Turn(face, next, border, p, t)) break;
      KROSurParam uv;
      if (!ParamOnSurface(next->GetSurface(), p, tolerance, uv)) break;
      candidates = {{next, uv}};
      from = b;
    }
    if (made.empty()) return;
    // The extension as a wire of its own: away from the end vertex, or
    // towards the wire's start.
    KRODomain* wire = GetTargetBody()->CreateWire();
    if (atStart)
      for (auto it = made.rbegin(); it != made.rend(); ++it) wire->AddCell(*it, -1);
    else
      for (KROEdge* edge : made) wire->AddCell(edge, 1);
    GetTargetBody()->AddDomain(wire);
  }

  // Extensions of two ends crossing each other in a face: the crossing
  // vertices go and KROTopOpInError "..._ERR_6051" is raised.
  void CheckCrossings() {
    for (size_t i = 0; i < _Pieces.size(); ++i)
      for (size_t j = i + 1; j < _Pieces.size(); ++j) {
        const Piece &a = _Pieces[i], &b = _Pieces[j];
        if (a.face != b.face || a.chain == b.chain) continue;
        int count = 0;
        KROVertex** crossings = GetTopoOperator()->IntersectCuttingEdges(a.face, a.edge, b.edge, count, 0, 0);
        std::vector<KROVertex*> found(crossings, crossings + count);
        delete[] crossings;
        if (found.empty()) continue;
        for (KROVertex* v : found)
          if (GetFactory()->IsValidObject(v)) GetTopoOperator()->DestroyVertex(v);
        (new KROTopOpInError("TopOpInExtrapolWireOnShellSelfIntersection_ERR_6051", KRO_BREPOPS_CATALOG))
            ->Throw(__FILE__, __LINE__, nullptr);
      }
  }

  // Turns the direction t at the point p of the shell edge from face f1
  // into face f2 by the angle between their normals about the edge.
  bool Turn(KROFace* f1, KROFace* f2, KROEdge* edge, const KROMathPoint& p, KROMathVector& t) {
    const double tolerance = GetFactory()->GetResolution(0);
    KROCrvParam s;
    KROEdgeCurve* curve = edge->GetCurve();
    if (!curve || !curve->GetParamOfPoint(p, s)) return false;
    KROMathVector axis = curve->EvalFirstDeriv(s);
    if (axis.IsNull()) return false;
    axis.Normalize();
    KROMathVector normals[2];
    KROFace* faces[2] = {f1, f2};
    for (int k = 0; k < 2; ++k) {
      int16_t o = 0;
      KROSurface* surface = faces[k]->GetSurface(&o);
      KROSurParam uv;
      if (!ParamOnSurface(surface, p, tolerance, uv) || surface->IsNormalUnstableNear(uv)) return false;
      const int16_t inShell = OrientationInShells(faces[k], _ShellBody);
      if (!inShell) return false;
      normals[k] = surface->EvalNormal(uv) * static_cast<double>(o * inShell);
    }
    t = Rotate(t, axis, normals[0].GetAngleTo(normals[1], axis));
    return true;
  }

  KROBody* _WireBody;
  KROBody* _ShellBody;
  bool _JournalFromEdges = false;
  // The specifications put on the ends asked for, on their vertices.
  std::vector<std::pair<KROVertex*, KROPLXAttribute*>> _Specs;
  std::map<KRODomain*, bool> _Lying;  // a run's wires lying on the shell body
  // The pieces of every extension with their faces and the rank of their
  // chain (one chain an end).
  struct Piece {
    KROFace* face;
    KROEdge* edge;
    int chain;
  };
  std::vector<Piece> _Pieces;
  int _Chain = 0;
};

KROExtrapolOpWireOnShell::KROExtrapolOpWireOnShell(KROGeoFactory* factory, KROBody* wireBody, KROBody* shellBody,
                                                   KROPLXJournalList* journal) {
  if (!factory || !wireBody || !shellBody || wireBody == shellBody) KRO_HYB_RAISE_INPUT(0x20002);
  for (const KROBody* b : {wireBody, shellBody})
    if (!factory->IsValidObject(b)) KRO_HYB_RAISE_INPUT(0x20002);
  for (int32_t i = 1; i <= wireBody->GetNbDomains(); ++i)
    if (wireBody->GetDomain(i)->GetLowDimension() != 1) KRO_HYB_RAISE_INPUT(0x20002);
  if (!wireBody->GetNbDomains() || kro_hyb::ShellsOf(shellBody).empty()) KRO_HYB_RAISE_INPUT(0x20002);
  _Impl = std::make_unique<Impl>(factory, wireBody, shellBody, journal);
}

KROExtrapolOpWireOnShell::~KROExtrapolOpWireOnShell() = default;

void KROExtrapolOpWireOnShell::SetJournalFromEdges() { _Impl->SetJournalFromEdges(); }
void KROExtrapolOpWireOnShell::Append(KROVertex* vertex, double length) { _Impl->Append(vertex, length); }
void KROExtrapolOpWireOnShell::Run() { _Impl->Run(); }
KROBody* KROExtrapolOpWireOnShell::GetResult() { return _Impl->GetResult(); }
short KROExtrapolOpWireOnShell::GetFreezeMode() const { return _Impl->GetFreezeMode(); }
void KROExtrapolOpWireOnShell::SetFreezeMode(short mode) { _Impl->SetFreezeMode(mode); }
