// Edges written as one older edge per face side, the sides of an edge
// merged onto one older curve.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KRODowngradeErrors.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROMathPlane.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROLegacyBridge.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPyxToZimBind.h"
#include "KROPyxToZimNonManifold.h"
#include "KROPyxToZimPCurve.h"
#include "KROPyxToZimRaise.h"
#include "KROPyxToZimSurface.h"
#include "KROPyxToZimTopology.h"
#include "KROSurface.h"
#include "NOVRAModel.h"

namespace {

// Edge codes of the older model: an edge of one face, an edge two faces
// share with a sharp turn, and one they share smoothly.
constexpr int32_t kSingleFaceEdge = 123;
constexpr int32_t kSharedEdge = 126;
constexpr int32_t kSmoothEdge = 127;

// Whether two faces sharing an edge turn sharply there. Smooth only where
// that is exact: both faces on one surface with one geometry orientation
// (a seam, a surface split in two), or on two coplanar planes whose
// normals, each turned by its face's orientation, agree. Any other pair
// counts as sharp.
bool SharpBetween(const KROFace* first, const KROFace* second) {
  KROSurface* a = first->GetSurface();
  KROSurface* b = second->GetSurface();
  if (!a || !b) return true;
  const int oa = first->GetGeometryOrientation(), ob = second->GetGeometryOrientation();
  if (a == b) return oa != ob;
  auto* pa = dynamic_cast<KROPlane*>(a);
  auto* pb = dynamic_cast<KROPlane*>(b);
  if (!pa || !pb) return true;
  const KROMathPlane ma = pa->GetMathPlane(), mb = pb->GetMathPlane();
  const KROMathVector na = KROMathVector(ma.GetNormal()) * oa, nb = KROMathVector(mb.GetNormal()) * ob;
  if ((na ^ nb).Norm() > kro_tol::AngularResolution(pa->GetFactory()) || na * nb <= 0) return true;
  const double offset = std::fabs((mb.GetOrigin() - ma.GetOrigin()) * KROMathVector(ma.GetNormal()));
  return offset > kro_tol::LengthResolution(pa->GetFactory());
}

}  // namespace

PyxToZimEdge::PyxToZimEdge(KROGeoFactory* factory, KROEdge* edge, KROGeoFactory* zimFactory, int key, int buildMode,
                           KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, edge, zimFactory, key, buildMode, list) {}

PyxToZimEdge::~PyxToZimEdge() = default;

void PyxToZimEdge::CollectSubObjects() { PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__); }

void PyxToZimEdge::AddPCurve(KROCurve* curve, const KROCrvParam& first, const KROCrvParam& second, int side,
                             KROFace* face, int seams) {
  auto* pcurve = dynamic_cast<KROPCurve*>(curve);
  if (!pcurve) {
    _curve = curve;
    return;
  }
  KROSurface* support = pcurve->GetSurface();
  _subObjects.Append(support);
  _pcurves.push_back(pcurve);
  _ranges.emplace_back(first, second);
  _sides.push_back(side);
  _faces.push_back(face);
  _seams.push_back(seams);
  if (!FindAssociation(_key, _list, support)) CreateAssociation(_factory, _zimFactory, _key, support, _list, _buildMode);
  auto* converter = dynamic_cast<PyxToZimSurface*>(FindAssociation(_key, _list, support));
  if (!converter) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
  converter->AddPCurveRange(pcurve, &first, &second, seams);
}

void PyxToZimEdge::GetFaceAndSide(int index, KROFace*& face, short& side) const {
  face = nullptr;
  side = 0;
  if (index < 1 || index > static_cast<int>(_faces.size())) return;
  face = _faces[static_cast<size_t>(index - 1)];
  side = static_cast<short>(_sides[static_cast<size_t>(index - 1)]);
}

int PyxToZimEdge::GetZimEdgeOn(const KROFace* face, int side) const {
  for (size_t i = 0; i < _faces.size() && i < _pcurveEdges.size(); ++i)
    if (_faces[i] == face && _sides[i] == side) return _pcurveEdges[i];
  return 0;
}

std::vector<PyxToZimEdge::Piece> PyxToZimEdge::GetPiecesOn(const KROFace* face, int side) const {
  for (size_t i = 0; i < _faces.size() && i < _pieces.size(); ++i)
    if (_faces[i] == face && _sides[i] == side) return _pieces[i];
  return {};
}

void PyxToZimEdge::ReplacePiece(const KROFace* face, int side, int use, int replacement) {
  for (size_t i = 0; i < _faces.size() && i < _pieces.size(); ++i) {
    if (_faces[i] != face || _sides[i] != side) continue;
    for (Piece& p : _pieces[i])
      if (p.use == use) p.use = replacement;
    if (i < _pcurveEdges.size() && _pcurveEdges[i] == use) _pcurveEdges[i] = replacement;
  }
  for (int& n : _numbers)
    if (n == use) n = replacement;
}

void PyxToZimEdge::BuildNonManifoldSelection() {
  if (!_selectionPending || _faces.size() <= 2) return;
  _selectionPending = false;
  auto* edge = static_cast<KROEdge*>(_object);
  for (size_t i = 0; i < _faces.size(); ++i) {
    auto* converter = dynamic_cast<PyxToZimFace*>(_faces[i] ? FindAssociation(_key, _list, _faces[i]) : nullptr);
    if (!converter) continue;
    std::vector<KRODomain*> domains;
    std::vector<int> orientations;
    converter->GetDomains(domains, orientations);
    for (size_t d = 0; d < domains.size(); ++d) {
      const int oriented = _sides[i] * orientations[d];
      NonManifoldEdgeSelect* selection = nullptr;
      for (auto& s : _selections)
        if (s->GetDomain() == domains[d]) selection = s.get();
      if (selection)
        selection->AddFace(_sides[i], _faces[i], oriented);
      else
        _selections.push_back(
            std::make_unique<NonManifoldEdgeSelect>(edge, _sides[i], _faces[i], oriented, domains[d]));
    }
  }
  NonManifoldDomainsOperator::ComputeManifoldDomains(_selections);
}

bool PyxToZimEdge::IsNonManifold() {
  BuildNonManifoldSelection();
  for (auto& s : _selections)
    if (s->GetNumberOfAdjacentFaces() > 2) return true;
  return false;
}

bool PyxToZimEdge::Mergeable(size_t i, size_t j) const {
  if (_selections.empty() || !_faces[i] || !_faces[j]) return true;
  for (auto& s : _selections)
    if (s->AreNotMergeable(_faces[i], _sides[i], _faces[j], _sides[j])) return false;
  return true;
}

void PyxToZimEdge::MarkSharedEdge(int curve, KROFace* first, KROFace* second) {
  if (!first || !second) return;
  const bool sharp = IsNonManifold() || SharpBetween(first, second);
  int32_t error = 0;
  if (int32_t code = soacvf(NOVRAModel::FromNumber(ModelNumber()), curve, 1, 2, sharp ? kSharedEdge : kSmoothEdge,
                            error))
    PyxToZimRaiseCreation(code, __FILE__, __LINE__);
}

void PyxToZimEdge::MarkSingleFaceEdge(int curve) {
  int32_t error = 0;
  if (int32_t code = soacvf(NOVRAModel::FromNumber(ModelNumber()), curve, 1, 2, kSingleFaceEdge, error))
    PyxToZimRaiseCreation(code, __FILE__, __LINE__);
}

void PyxToZimEdge::Convert() {
  if (_results.Size() > 0) return;
  KRO_TRY { ConvertPieces(); }
  KRO_CATCH(PyxToZimGeometryInternalError, e) {
    if (static_cast<unsigned>(e->GetNumber()) != PyxToZimElementTooSmall) KRO_RETHROW;
    // Too small for the older model: one null result, no older edge.
    e->Flush();
    for (int i = 1; i <= _results.Size(); ++i)
      if (_results[i]) _results[i]->Release();
    _results = KROListPtrKROGeometry();
    _numbers.clear();
    _pcurveEdges.clear();
    _pieces.clear();
    _results.Append(static_cast<KROGeometry*>(nullptr));
  }
  KRO_ENDTRY
}

void PyxToZimEdge::ConvertPieces() {
  ConvertSubObjects();
  const int model = ModelNumber();
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  auto* edge = static_cast<KROEdge*>(_object);
  int16_t orientation = 1;
  KROEdgeCurve* edgeCurve = edge->GetCurve(&orientation);
  if (!edgeCurve) PyxToZimRaiseInternal(PyxToZimMissingGeometry, __FILE__, __LINE__);
  const double tolerance = edgeCurve->GetTolerance();
  KROPointOnEdgeCurve* first = nullptr;
  KROPointOnEdgeCurve* second = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&first, &second);
  if (!first || !second) PyxToZimRaiseInternal(PyxToZimMissingGeometry, __FILE__, __LINE__);
  // The parameters of the edge's ends on a curve of its edge curve.
  auto ends = [&](const KROCurve* curve, KROCrvParam& start, KROCrvParam& end) {
    if (!first->GetParamOnCurve(curve, start) || !second->GetParamOnCurve(curve, end))
      PyxToZimRaiseInternal(PyxToZimMissingGeometry, __FILE__, __LINE__);
    if (orientation == -1) std::swap(start, end);
  };
  if (static_cast<int>(_pcurves.size()) != _subObjects.Size())
    PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
  if (!_curve && _pcurves.empty()) _curve = edgeCurve->GetCurve(1);
  if (_curve) {
    if (!_pcurves.empty()) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    KROCrvParam start, end;
    ends(_curve, start, end);
    KROCrvParam* s = &start;
    KROCrvParam* t = &end;
    int element = 0;
    KROGeometry* bound = CreateZimRelimitedCurve(_factory, _zimFactory, _curve, edgeCurve->GetOrientation(_curve), 1,
                                                 s, t, 0, 0, nullptr, nullptr, nullptr, element);
    AddResult(element, bound);
    return;
  }
  double pointTolerance = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t error = 0;
  if (int32_t code = girtol(m, pointTolerance, t2, t3, t4, t5, error)) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
  BuildNonManifoldSelection();
  bool apart = false;
  KROMathPoint previous[2];
  _zimCurves.clear();
  _pcurveEdges.clear();
  // The support's converter, the sense and the ends of the i-th pcurve.
  auto piece = [&](size_t i, PyxToZimSurface*& surface, short& sense, KROCrvParam& start, KROCrvParam& end) {
    PyxToZimAssociation* below = FindAssociation(_key, _list, _subObjects[static_cast<int>(i) + 1]);
    surface = dynamic_cast<PyxToZimSurface*>(below);
    if (!surface || surface->GetZimNumbers().size() != 1)
      PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
    KROPCurve* pcurve = _pcurves[i];
    sense = static_cast<short>(edgeCurve->GetOrientation(pcurve));
    if (sense == 0 && i < _ranges.size()) {
      // A face's use holding its pcurve on an edge curve of its own (a merged
      // face's, which leaves the edge's curve as it was): the ends the face
      // gave, and the pcurve's sense along the edge's curve read from them.
      start = _ranges[i].first;
      end = _ranges[i].second;
      sense = static_cast<short>((end.GetParam() >= start.GetParam() ? 1 : -1) * orientation);
      if (orientation == -1) std::swap(start, end);
    } else {
      ends(pcurve, start, end);
    }
  };
  // The cuts of every pcurve: where it passes from one period of its
  // support to the next when it runs more than a period round it, and at
  // the seam lines its face is split at. A face's pcurve cut though its
  // face is not split lies on no older surface made over one period, nor
  // does the face: refused as a face that cannot be built, before any
  // older edge is made for the edge. So is a wire's pcurve cut (its wire
  // takes one older edge per edge).
  const size_t count = _pcurves.size();
  std::vector<PyxToZimSurface*> supports(count, nullptr);
  std::vector<short> senses(count, 0);
  std::vector<KROCrvParam> starts(count), finishes(count);
  std::vector<std::vector<double>> own(count);
  std::vector<KROMathPoint> cutPoints;
  for (size_t i = 0; i < count; ++i) {
    piece(i, supports[i], senses[i], starts[i], finishes[i]);
    own[i] = supports[i]->PeriodCuts(_pcurves[i], &starts[i], &finishes[i], _seams[i]);
    if (!own[i].empty() && (!_faces[i] || !_seams[i]))
      PyxToZimRaiseInternal(PyxToZimFaceCreation, __FILE__, __LINE__);
    for (double c : own[i]) cutPoints.push_back(_pcurves[i]->EvalPoint(c));
  }
  // The cuts in space, ordered from the edge's first vertex along the
  // first pcurve; those within the point tolerance of a vertex or of the
  // cut before go.
  std::vector<double> along;
  if (!cutPoints.empty()) {
    KROPCurve* reference = _pcurves[0];
    const double a = starts[0].GetParam(), b = finishes[0].GetParam();
    const KROCrvLimits range{KROCrvParam(std::fmin(a, b), reference), KROCrvParam(std::fmax(a, b), reference)};
    const KROMathPoint from = reference->EvalPoint(a), to = reference->EvalPoint(b);
    std::vector<std::pair<double, KROMathPoint>> ordered;
    for (const KROMathPoint& p : cutPoints) {
      if (p.DistanceTo(from) <= pointTolerance || p.DistanceTo(to) <= pointTolerance) continue;
      KROCrvParam t;
      if (!reference->GetParamOfPoint(p, t, &range)) PyxToZimRaiseInternal(PyxToZimFaceCreation, __FILE__, __LINE__);
      ordered.emplace_back((t.GetParam() - a) * (b >= a ? 1 : -1), p);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const std::pair<double, KROMathPoint>& x, const std::pair<double, KROMathPoint>& y) {
                return x.first < y.first;
              });
    for (const auto& o : ordered)
      if (along.empty() || o.second.DistanceTo(cutPoints.back()) > pointTolerance) {
        along.push_back(o.first);
        cutPoints.push_back(o.second);
      }
    cutPoints.erase(cutPoints.begin(), cutPoints.end() - static_cast<std::ptrdiff_t>(along.size()));
  }
  // Each pcurve's parameters at the cuts: its own cut where it made one
  // there, else the point's projection onto it. Cuts that cannot be placed
  // in order on every face side leave the faces unbuildable (0x20007).
  std::vector<std::vector<double>> bounds(count);
  for (size_t i = 0; i < count; ++i) {
    const double a = starts[i].GetParam(), b = finishes[i].GetParam();
    const KROCrvLimits range{KROCrvParam(std::fmin(a, b), _pcurves[i]), KROCrvParam(std::fmax(a, b), _pcurves[i])};
    bounds[i].push_back(a);
    for (const KROMathPoint& p : cutPoints) {
      double at = 0;
      bool found = false;
      for (double c : own[i])
        if (_pcurves[i]->EvalPoint(c).DistanceTo(p) <= pointTolerance) {
          at = c;
          found = true;
          break;
        }
      if (!found) {
        KROCrvParam t;
        if (!_pcurves[i]->GetParamOfPoint(p, t, &range) ||
            _pcurves[i]->EvalPoint(t.GetParam()).DistanceTo(p) > std::fmax(pointTolerance, tolerance))
          PyxToZimRaiseInternal(PyxToZimFaceCreation, __FILE__, __LINE__);
        at = t.GetParam();
      }
      // The cuts go on along the pcurve from its start to its end.
      if ((at - bounds[i].back()) * (b - a) <= 0) PyxToZimRaiseInternal(PyxToZimFaceCreation, __FILE__, __LINE__);
      bounds[i].push_back(at);
    }
    if ((b - bounds[i].back()) * (b - a) <= 0 && bounds[i].size() > 1)
      PyxToZimRaiseInternal(PyxToZimFaceCreation, __FILE__, __LINE__);
    bounds[i].push_back(b);
  }
  _pieces.assign(count, {});
  // Whether a pcurve's ends, or an earlier one's, lie apart from the one
  // before it.
  std::vector<bool> apartBy(count, false);
  const size_t pieces = along.size() + 1;
  for (size_t i = 0; i < count; ++i) {
    KROPCurve* pcurve = _pcurves[i];
    const KROMathPoint at[2] = {pcurve->EvalPoint(starts[i].GetParam()), pcurve->EvalPoint(finishes[i].GetParam())};
    if (i > 0 && (at[0].DistanceTo(previous[0]) > pointTolerance || at[1].DistanceTo(previous[1]) > pointTolerance))
      apart = true;
    apartBy[i] = apart;
    previous[0] = at[0];
    previous[1] = at[1];
    for (size_t k = 0; k < pieces; ++k) {
      const KROCrvParam start = pieces == 1 ? starts[i] : KROCrvParam(bounds[i][k], pcurve);
      const KROCrvParam end = pieces == 1 ? finishes[i] : KROCrvParam(bounds[i][k + 1], pcurve);
      KROMathTransformation1D su, sv;
      KROMathTransformation1D* tu = nullptr;
      KROMathTransformation1D* tv = nullptr;
      supports[i]->GetParamTransformations(pcurve, &start, &end, su, sv, tu, tv);
      PyxToZimPCurveConvert convert(_factory, model, pcurve, senses[i], start, end,
                                    supports[i]->GetZimNumbers().front(), supports[i]->GetFittedSurface(), tu, tv);
      convert.EdgeConvert();
      const int use = convert.GetZimEdge();
      _numbers.push_back(use);
      _pieces[i].push_back(Piece{use, pcurve, start.GetParam(), end.GetParam(), senses[i]});
      if (k == 0) _pcurveEdges.push_back(use);
      // The piece's older curve: the one it keeps after the merges below.
      _zimCurves.push_back(convert.GetZimCurve());
    }
  }
  // Piece by piece, each face side's older edge merged onto the first one's
  // curve. A face side of another domain, or of a domain not paired, keeps
  // its own older edge: no merge, no warning.
  for (size_t k = 0; k < pieces; ++k) {
    auto curveOf = [&](size_t i) -> int& { return _zimCurves[i * pieces + k]; };
    for (size_t i = 0; i < count; ++i) {
      const int use = _pieces[i][k].use;
      if (i == 0) {
        if (count == 1 && _buildMode && _faces[0]) MarkSingleFaceEdge(curveOf(0));
        _results.Append(PyxToZimBind(curveOf(0), "KROEdge", model));
        continue;
      }
      for (size_t j = 0; j < i; ++j) {
        if (curveOf(j) == curveOf(i) || !Mergeable(i, j)) continue;
        int32_t merged = 0;
        if (int32_t code = klumer(m, use, _pieces[j][k].use, merged, error, PyxToZimErasable(_key)))
          PyxToZimRaiseCreation(code, __FILE__, __LINE__);
        if (merged) {
          // The earlier curve stands for both: the current one is gone.
          curveOf(i) = curveOf(j);
          if (_buildMode) MarkSharedEdge(curveOf(i), _faces[i], _faces[j]);
        } else if (pointTolerance < tolerance || apartBy[i]) {
          _warning = 1;
        } else {
          PyxToZimRaiseInternal(PyxToZimNoResult, __FILE__, __LINE__);
        }
      }
    }
  }
}
