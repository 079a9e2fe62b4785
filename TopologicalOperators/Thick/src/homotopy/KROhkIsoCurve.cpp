// Iso-curves of a thickness run: borders, lines of constant u or v and
// normal lines, with their stop points and the initial data they give the
// edge generation.
#include "KROhkIsoCurve.h"

#include <algorithm>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KRORadialIterator.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkIsoCurve";

// 1 when the surface's attribute says it is closed with tangent continuity
// in the direction (0 u, 1 v); 0 without attribute.
int ClosedIn(const KROhkContext* context, const KROSurface* surface, int direction) {
  const KROOffSurAtt* att = KROOffSurAtt::Find(context, surface);
  return att && att->IsClosed(direction, 1) ? 1 : 0;
}

// The pline of constant u (direction 1) or v (2) at the value, running
// over the other parameter's current limits (the maximal ones of an open
// direction reach the model's size), kept within a model size about their
// middle, the longest pline the factory makes.
KROPCurve* IsoLine(KROGeoFactory* factory, KROSurface* surface, int direction, double value) {
  // The result is a straight segment in parameter space from (low u, low v) to (high u, high v),
  // with the fixed parameter's pair collapsed to the value. With direction 1, value 3 and v limits
  // 0 to 10, it runs from (3, 0) to (3, 10).
  KROSurLimits l;
  surface->GetLimits(l);
  double range[2][2];
  l.GetExtremities(range[0][0], range[0][1], range[1][0], range[1][1]);
  const int fixed = direction == 1 ? 0 : 1;
  range[fixed][0] = range[fixed][1] = value;
  // This points into range, so the clamp below changes the very numbers the end points are built
  // from. With a model size of 1000, a run from -200 to 1800 has its middle at 800 and is cut to
  // 300 to 1300.
  double* run = range[1 - fixed];
  const double half = 0.5 * factory->GetModelSize();
  if (run[1] - run[0] > 2.0 * half) {
    const double middle = 0.5 * (run[0] + run[1]);
    run[0] = middle - half;
    run[1] = middle + half;
  }
  return factory->CreatePLine(KROSurParam(range[0][0], range[1][0]), KROSurParam(range[0][1], range[1][1]), surface);
}

// The pline of a border (1 low u, 2 high u, 3 low v, 4 high v) of the
// surface's maximal limits.
KROPCurve* BorderLine(KROGeoFactory* factory, KROSurface* surface, int border) {
  KROSurLimits m;
  surface->GetMaxLimits(m);
  // The order of this array has to follow the border codes, since border - 1 indexes it without a
  // check; KROhkBorder checks its codes before calling. Border 3 picks at[2], the low v, and gives
  // a line of constant v.
  const double at[4] = {m.GetUMin(), m.GetUMax(), m.GetVMin(), m.GetVMax()};
  return IsoLine(factory, surface, border <= 2 ? 1 : 2, at[border - 1]);
}

// The side of the face in the boundary of the volume of the body that
// holds it; 0 for a face of a skin, 2 when the body holds it nowhere.
int16_t SideInVolume(KROFace* face, KROBody* body) {
  // The first answer met ends the search, so the order of domains and cells counts. A cell that is
  // the face itself gives 0 at once, while a volume that reports a side other than 1 or -1 is
  // passed over.
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* domain = body->GetDomain(d);
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
      KROCell* cell = domain->GetCell(i);
      if (cell == face) return 0;
      int16_t side = 0;
      if (cell->GetDimension() == 3 && face->IsOnBorder(cell, &side) && (side == 1 || side == -1)) return side;
    }
  }
  return 2;
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  // Items are compared by address and null is dropped. Keeping one entry per item matters because
  // FindInitData decides by the size of these lists.
  if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
std::vector<T*> Common(const std::vector<T*>& a, const std::vector<T*>& b) {
  std::vector<T*> both;
  for (T* x : a)
    if (std::find(b.begin(), b.end(), x) != b.end()) both.push_back(x);
  return both;
}
}  // namespace

// ---------------------------------------------------------------- base

KROhkIsoCurve::KROhkIsoCurve(KROhkContext* context, int16_t type) : KROhkInitEdgCrv(context, nullptr, type) {}

KROhkIsoCurve::~KROhkIsoCurve() = default;

KROhkIsoCurve* KROhkIsoCurve::Cast(KROhkAlgoElt* element) {
  return dynamic_cast<KROhkIsoCurve*>(KROhkInitEdgCrv::Cast(element));
}

// The curves array has room for two, so count must be 1 or 2. One pcurve gives a plain edge curve
// and two are merged within KROEpsg; null orientations stand for 1 throughout. The pointers are
// copied because an array of KROPCurve pointers does not convert to one of KROCurve pointers.
void KROhkIsoCurve::MakeEdgeCurve(int count, KROPCurve* const pcurves[], const int16_t orientations[]) {
  KROGeoFactory* factory = GetContext()->GetFactory();
  KROCurve* curves[2] = {pcurves[0], count > 1 ? pcurves[1] : nullptr};
  const int16_t ones[2] = {1, 1};
  KROEdgeCurve* curve = count == 1 ? factory->CreateEdgeCurve(curves[0], orientations ? orientations[0] : 1)
                                   : factory->CreateMergedCurve(count, curves, orientations ? orientations : ones,
                                                                KROEpsg);
  SetOwnedCurve(curve);
}

// Side 0 is the left and 1 the right. A null point, another side or a point with other than two or
// three surfaces is ignored without an error. Duplicates are not filtered, so a point added twice
// counts twice in GetNbStopPoints.
void KROhkIsoCurve::AddStopPoint(KROhkPoint* point, int side) {
  if (!point || (side != 0 && side != 1)) return;
  const int32_t n = point->GetNbSurfaces();
  if (n == 2 || n == 3) _stops[side].push_back(point);
}

// Either output may be null when the caller needs one side only. A null point answers 0 on both
// sides.
void KROhkIsoCurve::IsStopPoint(const KROhkPoint* point, int16_t* onLeft, int16_t* onRight) const {
  int16_t* answers[2] = {onLeft, onRight};
  for (int s = 0; s < 2; ++s)
    if (answers[s])
      *answers[s] = point && std::find(_stops[s].begin(), _stops[s].end(), point) != _stops[s].end() ? 1 : 0;
}

int KROhkIsoCurve::GetNbStopPoints(int side) const {
  return side == 0 || side == 1 ? static_cast<int>(_stops[side].size()) : 0;
}

// Works in two passes. The first collects, for each end, the faces around its initial vertex whose
// surface GetCoefOri knows, with the edges next to them. The second uses the stop flags of the
// ends to pick one face per side, and derives the volume side and the edge from it. The surface
// couple plays no part here.
void KROhkIsoCurve::FindInitData(KROhkPoint* const ends[2], KROSurface* const /*couple*/[2], InitData& data) const {
  KROhkContext* context = GetContext();
  KROBody* body = context->GetInitialBody();
  data = InitData();
  GetPCurves(&data.pcurves[0], &data.pcurves[1]);
  int16_t counts[2][2] = {{0, 0}, {0, 0}};
  std::vector<KROFace*> faces[2];
  std::vector<KROEdge*> edges[2];
  for (int e = 0; e < 2; ++e) {
    KROhkPoint* ancestor = ends[e] ? KROhkPoint::GetInitialAncestor(ends[e]) : nullptr;
    KROVertex* vertex = ancestor && ancestor->GetVertexRep() ? ancestor->GetVertexRep()->GetVertex() : nullptr;
    // Both ends must lead back to a vertex of the initial body, so a null end fails here too. The
    // lines below use the ancestor unchecked and rely on KROhkFail not returning.
    if (!vertex) KROhkFail(7101, kUnit);
    const KROhkPoint* result = ancestor->GetResult();
    // The flags are indexed by end, then by side. They stay 0 unless the ancestor's result has the
    // status Stop, so an end that did not stop contributes no faces in the second pass.
    if (result && result->GetStatus() == KROhkPoint::Stop) IsStopPoint(result, &counts[e][0], &counts[e][1]);
    // The fan around the vertex alternates edges (odd positions) and faces.
    KRORadialIterator radial(vertex, body);
    const int32_t n = radial.GetNCells();
    for (int32_t p = 1; p <= n; ++p) {
      KROCell* cell = radial.GetCell(p);
      if (!cell || cell->GetDimension() != (p % 2 == 1 ? 1 : 2)) KROhkFail(7102, kUnit);
      KROFace* face = p % 2 == 0 ? static_cast<KROFace*>(cell) : nullptr;
      // Edge positions leave here too, as their face is null. Past this line p is even, so p - 1
      // is at least 1.
      if (!face || !GetCoefOri(face->GetSurface(), nullptr)) continue;
      AddOnce(faces[e], face);
      AddOnce(edges[e], static_cast<KROEdge*>(radial.GetCell(p - 1)));
      // A face at the last position closes the fan by taking the edge at position 1, unless the
      // iterator reports a border. In a closed fan of 6 cells, face 2 has edges 1 and 3, and face
      // 6 has edges 5 and 1.
      const int32_t after = p < n ? p + 1 : (radial.IsOnBorder(nullptr, 1) ? 0 : 1);
      AddOnce(edges[e], static_cast<KROEdge*>(radial.GetCell(after)));
    }
  }
  for (int s = 0; s < 2; ++s) {
    std::vector<KROFace*> f;
    std::vector<KROEdge*> g;
    // Stops at both ends leave just the faces and edges the two vertices share; a stop at one end
    // takes that end's lists whole. With no stop, both lists stay empty.
    if (counts[0][s] && counts[1][s]) {
      f = Common(faces[0], faces[1]);
      g = Common(edges[0], edges[1]);
    } else if (counts[0][s] || counts[1][s]) {
      const int e = counts[0][s] ? 0 : 1;
      f = faces[e];
      g = edges[e];
    }
    // With no face or several, the choice is ambiguous and the side keeps its default data until
    // the final exchange between sides.
    if (f.size() != 1) continue;
    KROFace* face = f[0];
    const int16_t inVolume = SideInVolume(face, body);
    // -3 means that no edge has been seen yet; it lies outside the values -1, 0, 1 and 2 used for
    // sides.
    int16_t volume = -3;
    for (KROEdge* edge : g) {
      int16_t o = 1;
      edge->GetCurve(&o);
      // The face's side is turned by the edge's orientation on its curve. With side 1,
      // orientations 1 and -1 give 1 and -1; they disagree, so the result becomes 2 and stays 2
      // for the remaining edges.
      const int16_t v = inVolume == 2 ? 2 : static_cast<int16_t>(o * inVolume);
      volume = volume == -3 || volume == v ? v : 2;
    }
    data.volumeSides[s] = volume == -3 ? 2 : volume;
    if (g.size() == 1) {
      data.edges[s] = g[0];
    } else {
      // Among several edges, or none, the choice falls on the one edge that borders the face. If
      // two or more qualify, or none does, the edge is left unset.
      KROEdge* onBorder = nullptr;
      int found = 0;
      for (KROEdge* edge : g)
        if (edge->IsOnBorder(face)) {
          onBorder = edge;
          ++found;
        }
      if (found == 1) data.edges[s] = onBorder;
    }
  }
  // Here 2 means undetermined. Sides 1 and -1 contradict each other and both become 2, while 2 and
  // 1 end as 1 and 1 in the loop below. Both sides therefore leave with the same value.
  if (data.volumeSides[0] != 2 && data.volumeSides[1] != 2 && data.volumeSides[0] != data.volumeSides[1])
    data.volumeSides[0] = data.volumeSides[1] = 2;
  for (int s = 0; s < 2; ++s) {
    if (data.volumeSides[s] == 2) data.volumeSides[s] = data.volumeSides[1 - s];
    // A side without an edge borrows the other's; both stay unset when neither side found one.
    if (!data.edges[s]) data.edges[s] = data.edges[1 - s];
  }
}

void KROhkIsoCurve::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkInitEdgCrv::Dump(out, level, flags);
  out << "   <IsoCurve>   _IsClosed=" << _isClosed << "  _MinDistOpe = 0\n";
  const char* const titles[2] = {" ThkPoint(s) stop a gauche\n", " ThkPoint(s) stop a droite\n"};
  for (int s = 0; s < 2; ++s) {
    out << titles[s];
    for (size_t j = 0; j < _stops[s].size(); ++j) {
      out << "                         #" << static_cast<int>(j) << " -> ";
      KROhkTraceAddress(out, _stops[s][j], "<ThkPoint>");
      out << "\n";
    }
  }
}

// ---------------------------------------------------------------- borders

KROhkBorder::KROhkBorder(KROhkContext* context, KROSurface* const surfaces[2], const int borders[2])
    : KROhkIsoCurve(context, 2) {
  if (!surfaces || !borders || !surfaces[0] || !surfaces[1]) KROhkFail(7103, kUnit);
  for (int i = 0; i < 2; ++i)
    if (borders[i] < 1 || borders[i] > 4) KROhkFail(7104, kUnit);
  if (!KROOffSurAtt::Find(context, surfaces[0])) KROhkFail(7105, kUnit);
  const int b0 = borders[0];
  // A line of constant u runs along v, so closure is asked in the other direction: 1 (v) for
  // borders 1 and 2, 0 (u) for 3 and 4. The first surface alone decides, which is why its
  // attribute is required above.
  _isClosed = static_cast<int16_t>(ClosedIn(context, surfaces[0], b0 <= 2 ? 1 : 0));
  KROPCurve* lines[2];
  for (int i = 0; i < 2; ++i) lines[i] = BorderLine(context->GetFactory(), surfaces[i], borders[i]);
  // The first surface is on the left of its high u and low v borders.
  const int left = b0 == 2 || b0 == 3 ? 0 : 1;
  // Members are stored left first, whatever the caller's order. For border 1 the first surface is
  // on the right, so it goes to slot 1 and _originalIndex is 1; GetOriginalSurface thus returns
  // the caller's first surface in either case.
  _surfaces[0] = surfaces[left];
  _surfaces[1] = surfaces[1 - left];
  _pcurves[0] = lines[left];
  _pcurves[1] = lines[1 - left];
  _originalIndex = static_cast<int16_t>(left == 0 ? 0 : 1);
  // The merged curve takes the lines in the caller's order, not in left and right order, both with
  // orientation 1.
  MakeEdgeCurve(2, lines, nullptr);
}

KROSurface* KROhkBorder::GetOriginalSurface(int* index) const {
  if (index) *index = _originalIndex;
  return _surfaces[_originalIndex];
}

int KROhkBorder::GetCoefOri(const KROSurface* surface, int16_t* coefficient) const {
  // If both sides hold the same surface, the left one's coefficient is returned. FindInitData uses
  // the 1 or 0 answer to select faces.
  for (int s = 0; s < 2; ++s)
    if (surface && surface == _surfaces[s]) {
      if (coefficient) *coefficient = _coefficients[s];
      return 1;
    }
  return 0;
}

void KROhkBorder::GetPCurves(KROPCurve** left, KROPCurve** right) const {
  if (left) *left = _pcurves[0];
  if (right) *right = _pcurves[1];
}

void KROhkBorder::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkIsoCurve::Dump(out, level, flags);
  out << "   <Border>     _LeftPCurve = ";
  KROhkTraceAddress(out, _pcurves[0], "<PCurve>");
  out << "     _RightPCurve = ";
  KROhkTraceAddress(out, _pcurves[1], "<PCurve>");
  out << "\n                _InitSurf = [left = ";
  KROhkTraceAddress(out, _surfaces[0], "<Surface>");
  out << " , right = ";
  KROhkTraceAddress(out, _surfaces[1], "<Surface>");
  out << "]\n                _CoefOri  = [left = " << _coefficients[0] << " , right = " << _coefficients[1] << "]\n";
}

// ---------------------------------------------------------------- lines of constant u or v

KROhkMonoIsoCrv::KROhkMonoIsoCrv(KROhkContext* context, KROSurface* surface, int flag, double value)
    : KROhkIsoCurve(context, 2), _surface(surface) {
  if (!surface) KROhkFail(7106, kUnit);
  // A flag of 0 gives a line of constant u; any other value gives constant v.
  _direction = flag == 0 ? 1 : 2;
  _isClosed = static_cast<int16_t>(ClosedIn(context, surface, _direction == 1 ? 1 : 0));
  _pcurve = IsoLine(context->GetFactory(), surface, _direction, value);
  MakeEdgeCurve(1, &_pcurve, nullptr);
}

KROSurface* KROhkMonoIsoCrv::GetOriginalSurface(int* index) const {
  if (index) *index = 0;
  return _surface;
}

int KROhkMonoIsoCrv::GetCoefOri(const KROSurface* surface, int16_t* coefficient) const {
  if (!surface || surface != _surface) return 0;
  if (coefficient) *coefficient = 1;
  return 1;
}

// The line lies on a single surface, so both sides receive the same pcurve.
void KROhkMonoIsoCrv::GetPCurves(KROPCurve** left, KROPCurve** right) const {
  if (left) *left = _pcurve;
  if (right) *right = _pcurve;
}

void KROhkMonoIsoCrv::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkIsoCurve::Dump(out, level, flags);
  out << "   <MonoIsoCrv>   _InitSurface = ";
  KROhkTraceAddress(out, _surface, "<Surface>");
  out << "  _PCurve = ";
  KROhkTraceAddress(out, _pcurve, "<PCurve>");
  out << "  _IsoDirection = " << _direction << "\n";
}

// ---------------------------------------------------------------- normal lines

KROhkNormalPLine::KROhkNormalPLine(KROhkContext* context, KROPCurve* const pcurves[2], int type,
                                   const double params[2], int16_t initType)
    : KROhkIsoCurve(context, initType) {
  // The type is also the number of distinct pcurves: 2 needs both entries, 1 reads only the first.
  if ((type != 1 && type != 2) || !pcurves || !params || !pcurves[0] || (type == 2 && !pcurves[1]))
    KROhkFail(7107, kUnit);
  _pcurves[0] = pcurves[0];
  _params[0] = params[0];
  // Repeating the first pcurve for type 1 keeps both slots filled, so the loops over the two sides
  // need no null test.
  _pcurves[1] = type == 2 ? pcurves[1] : pcurves[0];
  _params[1] = type == 2 ? params[1] : params[0];
  for (int s = 0; s < 2; ++s) _supports[s] = _pcurves[s]->GetSurface();
  _isClosed = 1;
  int16_t orientations[2] = {1, 1};
  if (type == 2) {
    const KROMathVector d0 = _pcurves[0]->EvalFirstDeriv(KROCrvParam(_params[0], _pcurves[0]));
    const KROMathVector d1 = _pcurves[1]->EvalFirstDeriv(KROCrvParam(_params[1], _pcurves[1]));
    // The second pcurve is reversed when its tangent opposes the first at the given parameters.
    // Tangents (1, 0, 0) and (-2, 0, 0) have the product -2 and give -1; perpendicular ones keep
    // 1.
    if (d0 * d1 < 0.0) orientations[1] = -1;
  }
  MakeEdgeCurve(type, _pcurves, orientations);
}

KROSurface* KROhkNormalPLine::GetOriginalSurface(int*) const {
  // A normal line has no original surface to give, so a call always ends in this failure and there
  // is no value to return.
  KROhkFail(7108, kUnit);
}

int KROhkNormalPLine::GetCoefOri(const KROSurface* surface, int16_t* coefficient) const {
  for (int s = 0; s < 2; ++s)
    if (surface && surface == _supports[s]) {
      if (coefficient) *coefficient = _coefficients[s];
      return 1;
    }
  return 0;
}

void KROhkNormalPLine::GetPCurves(KROPCurve** left, KROPCurve** right) const {
  if (left) *left = _pcurves[0];
  if (right) *right = _pcurves[1];
}

// Replaces the search around the vertices: the ends are not looked at, and the volume sides and
// edges keep the defaults of InitData.
void KROhkNormalPLine::FindInitData(KROhkPoint* const[2], KROSurface* const couple[2], InitData& data) const {
  data = InitData();
  data.faceSides[0] = data.faceSides[1] = 2;
  // The pcurves are exchanged only when the couple names the two supports in exactly the reverse
  // order. A null couple or any other mismatch keeps the stored order.
  const bool swap = couple && _supports[0] == couple[1] && _supports[1] == couple[0];
  data.pcurves[0] = _pcurves[swap ? 1 : 0];
  data.pcurves[1] = _pcurves[swap ? 0 : 1];
}

void KROhkNormalPLine::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkIsoCurve::Dump(out, level, flags);
  out << "   <NormalPLine>  _LeftPCurve = ";
  KROhkTraceAddress(out, _pcurves[0], "<PCurve>");
  out << "  _RightPCurve = ";
  KROhkTraceAddress(out, _pcurves[1], "<PCurve>");
  out << "\n";
}
