// The import builder: bodies of ours from the exchange readers.
#include "KROExchangeBuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROConic.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROEllipse.h"
#include "KROError.h"
#include "KROExchangeBSplines.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROKernelTolerances.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROProjectionOperators.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KRORevolutionSurface.h"
#include "KROTabulatedCylinder.h"
#include "KROVertex.h"
#include "KROVolume.h"
#include "KROWire.h"

namespace {

KROMathPoint P(const double x[3]) { return KROMathPoint(x[0], x[1], x[2]); }
KROMathVector V(const double x[3]) { return KROMathVector(x[0], x[1], x[2]); }

// An axis system on the axis z with its first direction along ref made
// orthogonal to z (any orthogonal direction when ref is null or along z).
KROMathAxis AxisOf(const KROMathPoint& origin, KROMathVector z, KROMathVector ref) {
  z = z.Normalized();
  KROMathVector x = ref - z * (ref * z);
  if (x.Norm() <= KROEpsilon * (1 + ref.Norm())) {
    x = std::fabs(z.GetX()) < std::fabs(z.GetY()) ? KROMathVector(1, 0, 0) : KROMathVector(0, 1, 0);
    x = x - z * (x * z);
  }
  x = x.Normalized();
  return KROMathAxis(origin, x, z ^ x, z);
}

// The knot vector of a flat knot sequence for `count` poles of a degree,
// or false when the sequence does not fit them: its length is not
// count + degree + 1, it decreases, or a knot repeats more than
// degree + 1 times.
bool KnotsOf(int degree, int count, const std::vector<double>& flat, KROKnotVector& out) {
  if (degree < 1 || count < degree + 1 || static_cast<int>(flat.size()) != count + degree + 1) return false;
  std::vector<double> knots;
  std::vector<int> mults;
  for (double k : flat) {
    if (!std::isfinite(k)) return false;
    if (!knots.empty() && k < knots.back()) return false;
    if (!knots.empty() && k == knots.back()) ++mults.back();
    else knots.push_back(k), mults.push_back(1);
    if (mults.back() > degree + 1) return false;
  }
  if (knots.size() < 2) return false;
  out = KROKnotVector(degree, 0, knots, mults);
  return true;
}

// Weights of a rational form (all positive), or none.
bool WeightsOf(short rational, const std::vector<double>& read, std::vector<double>& weights) {
  weights.clear();
  if (!rational) return true;
  for (double w : read)
    if (!(w > 0) || !std::isfinite(w)) return false;
  weights = read;
  return true;
}

KROCurve* MakeNurbsCurve(KROGeoFactory* f, KROIExchangeBSplineCurve* c) {
  int degree = 0, count = 0, knotCount = 0, reservedCount = 0;
  short rational = 0, closed = 0, periodic = 0, reserved = 0;
  c->GetBSplineInfo(degree, count, knotCount, rational, closed, periodic, reserved, reservedCount);
  if (degree < 1 || count < 2 || knotCount != count + degree + 1) return nullptr;
  std::vector<double> xyz(3 * static_cast<size_t>(count)), flat(static_cast<size_t>(knotCount)),
      read(static_cast<size_t>(count), 1.0), weights;
  c->GetBSplineData(count, knotCount, count, xyz.data(), flat.data(), read.data());
  KROKnotVector knots;
  if (!KnotsOf(degree, count, flat, knots) || !WeightsOf(rational, read, weights)) return nullptr;
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < count; ++i) poles.push_back(P(&xyz[3 * static_cast<size_t>(i)]));
  return f->CreateNurbsCurve(knots, poles, rational ? &weights : nullptr);
}

KROCurve* MakeCurve(KROGeoFactory* f, KROIExchangeCurve* c) {
  double o[3], d[3], e[3], r = 0, s = 0;
  if (KROIExchangeLine_var line(c); !line.IsNull()) {
    line->GetLineData(o, d);
    return f->CreateLine(P(o), V(d));
  }
  if (KROIExchangeCircle_var circle(c); !circle.IsNull()) {
    circle->GetCircleData(o, d, r);
    circle->GetCircleInfo(e);
    return f->CreateCircle(AxisOf(P(o), V(d), V(e)), r, 0.0, 2.0 * KROPI);
  }
  if (KROIExchangeEllipse_var ellipse(c); !ellipse.IsNull()) {
    ellipse->GetEllipseData(o, d, e, r, s);
    return f->CreateEllipse(r, s, KROMathPlane(P(o), V(d), V(e)), 0.0, 2.0 * KROPI);
  }
  if (KROIExchangeBSplineCurve_var spline(c); !spline.IsNull()) return MakeNurbsCurve(f, spline.get());
  return nullptr;
}

// The profile of a swept surface, as a curve of ours.
KROCurve* ProfileOf(KROGeoFactory* f, const KROBaseUnknown_var& reader) {
  KROIExchangeCurve_var curve(reader.get());
  return curve.IsNull() ? nullptr : MakeCurve(f, curve.get());
}

// Poles (i, j) at i + j x u count in the reader, at i x v count + j in ours.
KROSurface* MakeNurbsSurface(KROGeoFactory* f, KROIExchangeBSplineSurface* s) {
  int degree[2] = {0, 0}, count[2] = {0, 0}, knotCount[2] = {0, 0}, reserved = 0;
  short rational = 0, periodic[2] = {0, 0}, closed[2] = {0, 0};
  KROBaseUnknown_var none;
  s->GetBSplineInfo(degree, count, knotCount, rational, periodic, closed, reserved, none);
  for (int d = 0; d < 2; ++d)
    if (degree[d] < 1 || count[d] < 2 || knotCount[d] != count[d] + degree[d] + 1) return nullptr;
  const size_t n = static_cast<size_t>(count[0]) * static_cast<size_t>(count[1]);
  std::vector<double> xyz(3 * n), uFlat(static_cast<size_t>(knotCount[0])), vFlat(static_cast<size_t>(knotCount[1])),
      read(n, 1.0), weights;
  s->GetBSplineData(static_cast<int>(n), knotCount[0], knotCount[1], static_cast<int>(n), xyz.data(), uFlat.data(),
                    vFlat.data(), read.data());
  KROKnotVector u, v;
  if (!KnotsOf(degree[0], count[0], uFlat, u) || !KnotsOf(degree[1], count[1], vFlat, v)) return nullptr;
  std::vector<double> ours(n, 1.0);
  std::vector<KROMathPoint> poles(n);
  for (int i = 0; i < count[0]; ++i)
    for (int j = 0; j < count[1]; ++j) {
      const size_t from = static_cast<size_t>(i + j * count[0]), to = static_cast<size_t>(i * count[1] + j);
      poles[to] = P(&xyz[3 * from]);
      ours[to] = read[from];
    }
  if (!WeightsOf(rational, ours, weights)) return nullptr;
  return f->CreateNurbsSurface(u, v, poles, rational ? &weights : nullptr);
}

KROSurface* MakeSurface(KROGeoFactory* f, KROIExchangeSurface* s) {
  double o[3], d[3], ref[3] = {0, 0, 0}, r = 0, r2 = 0, semi = 0, x1 = 0, x2 = 0;
  int expanding = 1;
  KROBaseUnknown_var none;
  const double size = f->GetModelSize();
  if (KROIExchangePlane_var plane(s); !plane.IsNull()) {
    plane->GetPlaneData(o, d, none);
    return f->CreatePlane(P(o), V(d));
  }
  if (KROIExchangeCylinder_var cyl(s); !cyl.IsNull()) {
    cyl->GetCylinderData(o, d, r, none);
    // Its reference direction is its normal where both parameters are 0: a
    // trimmed cylinder's angles count from it.
    const double origin[2] = {0, 0};
    cyl->GetNormal(1, origin, ref);
    return f->CreateCylinder(AxisOf(P(o), V(d), V(ref)), r, -size, size, 0.0, 2.0 * KROPI);
  }
  if (KROIExchangeCone_var cone(s); !cone.IsNull()) {
    cone->GetConeData(o, d, r, semi, expanding, x1, x2, none, ref);
    return f->CreateCone(AxisOf(P(o), V(d), V(ref)), r, KROPI / 2.0 - semi, 0.0, 2.0 * KROPI, -size, size);
  }
  if (KROIExchangeSphere_var sphere(s); !sphere.IsNull()) {
    sphere->GetSphereData(o, r, d, none);
    sphere->GetSphereInfo(ref);
    return f->CreateSphere(AxisOf(P(o), V(d), V(ref)), r);
  }
  if (KROIExchangeTorus_var torus(s); !torus.IsNull()) {
    torus->GetTorusData(o, d, r, r2, none);
    torus->GetTorusInfo(ref);
    return f->CreateTorus(AxisOf(P(o), V(d), V(ref)), r, 0.0, 2.0 * KROPI, r2, 0.0, 2.0 * KROPI);
  }
  if (KROIExchangeSurfaceOfRevolution_var rev(s); !rev.IsNull()) {
    KROCurve* profile = ProfileOf(f, rev->GetSurfaceOfRevolutionData(d, o, x1, x2, none));
    return profile ? f->CreateRevolutionSurface(profile, P(o), V(d), 0.0, 2.0 * KROPI) : nullptr;
  }
  if (KROIExchangeTabulatedCylinder_var tab(s); !tab.IsNull()) {
    KROCurve* profile = ProfileOf(f, tab->GetTabulatedCylinderData(d, x1, x2, none));
    return profile ? f->CreateTabulatedCylinder(profile, V(d), -size, size) : nullptr;
  }
  if (KROIExchangeBSplineSurface_var spline(s); !spline.IsNull()) return MakeNurbsSurface(f, spline.get());
  return nullptr;
}

// Indices of points by the cell of a grid holding them: points within the
// grid's side of one another lie in neighbouring cells, so a search looks
// at the 27 cells around a point only.
class PointGrid {
 public:
  explicit PointGrid(double side) : _side(side > 0 ? side : 1.0) {}
  void Add(const KROMathPoint& p, int index) { _cells[KeyOf(p)].push_back(index); }
  // The smallest index of the points around p that `match` accepts, or -1.
  template <class F>
  int Find(const KROMathPoint& p, F match) const {
    const Key k = KeyOf(p);
    int best = -1;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const auto it = _cells.find(Key{k.x + dx, k.y + dy, k.z + dz});
          if (it == _cells.end()) continue;
          for (int i : it->second)
            if ((best < 0 || i < best) && match(i)) best = i;
        }
    return best;
  }

 private:
  struct Key {
    int64_t x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      const uint64_t h = static_cast<uint64_t>(k.x) * kPrimeX ^ static_cast<uint64_t>(k.y) * kPrimeY ^
                         static_cast<uint64_t>(k.z) * kPrimeZ;
      return static_cast<size_t>(h);
    }
  };
  // Spreading multipliers of the cell coordinates.
  static constexpr uint64_t kPrimeX = 73856093, kPrimeY = 19349663, kPrimeZ = 83492791;
  // A file may hold points far past any model: their cells are clamped to
  // the grid's last ones (still matched by distance), never past int64_t.
  int64_t Cell(double coordinate) const {
    constexpr double kLast = 4.0e18;
    const double c = std::floor(coordinate / _side);
    if (!(c > -kLast)) return static_cast<int64_t>(-kLast);
    if (!(c < kLast)) return static_cast<int64_t>(kLast);
    return static_cast<int64_t>(c);
  }
  Key KeyOf(const KROMathPoint& p) const { return Key{Cell(p.GetX()), Cell(p.GetY()), Cell(p.GetZ())}; }
  double _side;
  std::unordered_map<Key, std::vector<int>, KeyHash> _cells;
};

// An edge of the body being built: its end vertices, a point inside it, its
// curve and the parameters of its ends along its direction.
struct EdgeRec {
  int v0 = -1, v1 = -1;
  KROMathPoint middle;
  KROCurve* curve = nullptr;
  double t0 = 0, t1 = 0;
  KROEdge* edge = nullptr;
  std::vector<KROCurve*> pcurves;
  std::vector<int16_t> senses;  // of each pcurve against the edge
  int uses = 0;  // the sum of the senses of its uses about the faces' normals
  KROPointOnEdgeCurve *start = nullptr, *end = nullptr;
};

// One use of an edge by a loop of a face: its sense against the edge and
// its pcurve.
struct UseRec {
  int edge;
  int16_t sense;
  KROPCurve* pcurve = nullptr;
};

struct LoopRec {
  KROLoop* loop = nullptr;
  std::vector<UseRec> uses;
};

class Builder {
 public:
  explicit Builder(KROGeoFactory* f) : _f(f), _res(f->GetResolution()) {}

  KROBody* BuildSolid(KROIExchangeVolume* volume) {
    std::unique_ptr<KROListValKROIExchangeShell_var> shells(volume->EnumShells());
    if (!shells || shells->Size() == 0) return nullptr;
    _body = _f->CreateBody();
    KRODomain* lump = _body->CreateDomain(3, 3, 3);
    KROVolume* vol = _body->CreateVolume();
    lump->AddCell(vol, 1);
    _body->AddDomain(lump);
    std::vector<FaceRec> faces;
    for (int i = 1; i <= shells->Size(); ++i) {
      KROShell* shell = _body->CreateShell(i == 1 ? 1 : -1);
      vol->AddDomain(shell);
      std::unique_ptr<KROListValKROIExchangeFace_var> fs((*shells)[i]->EnumFaces());
      for (int k = 1; fs && k <= fs->Size(); ++k) {
        FaceRec rec{nullptr, shell, -1, {}};
        if (!MakeFace((*fs)[k].get(), rec.face, rec.side, rec.loops)) return nullptr;
        faces.push_back(std::move(rec));
      }
    }
    if (faces.empty() || !BindEdges(faces)) return nullptr;
    for (FaceRec& fr : faces) vol->AddBoundingCell(fr.face, fr.side, fr.shell, nullptr);
    _body->Completed(1, "KROExchangeImport");
    return _body;
  }

  // A skin of the faces: each face on its surface in its own sense; an edge
  // bounds one face, or two running opposite ways along it.
  KROBody* BuildSkin(const std::vector<KROIExchangeFace_var>& readers) {
    if (readers.empty()) return nullptr;
    _closed = false;
    _body = _f->CreateBody();
    std::vector<FaceRec> faces;
    for (const KROIExchangeFace_var& reader : readers) {
      FaceRec rec{nullptr, nullptr, -1, {}};
      if (reader.IsNull() || !MakeFace(reader.get(), rec.face, rec.side, rec.loops)) return nullptr;
      rec.face->SetSurface(rec.face->GetSurface(), static_cast<int16_t>(-rec.side));
      faces.push_back(std::move(rec));
    }
    return Skin(faces);
  }

  // A skin of one face on the surface within its current limits (a
  // trimmed rectangle), or over the whole of a surface closed in both
  // directions or bounded by its knots; an unbounded surface makes none.
  // The face's loop runs along the rectangle's sides, a side that is a
  // point (a pole) left out, the two sides of a seam one edge.
  KROBody* BuildSurface(KROIExchangeSurface* reader) {
    KROSurface* s = LooseSurface(reader);
    if (!s) return nullptr;
    double low[2] = {0, 0}, high[2] = {0, 0};
    KROBaseUnknown_var none;
    reader->GetParamRangeRect(low, high, none);
    KROSurLimits lim;
    if (high[0] > low[0] && high[1] > low[1]) {
      double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
      if (!KROExchangeSurfaceIsoToOurs(s, low[0], low[1], u0, v0) ||
          !KROExchangeSurfaceIsoToOurs(s, high[0], high[1], u1, v1))
        return nullptr;
      lim = KROSurLimits(std::min(u0, u1), std::max(u0, u1), std::min(v0, v1), std::max(v0, v1));
      s->SetLimits(lim);
    } else if (KROIExchangeSphere_var(reader).IsNull() && KROIExchangeTorus_var(reader).IsNull() &&
               KROIExchangeBSplineSurface_var(reader).IsNull()) {
      return nullptr;
    }
    s->GetLimits(lim);
    const double u0 = lim.GetLow().GetU(), u1 = lim.GetHigh().GetU(), v0 = lim.GetLow().GetV(),
                 v1 = lim.GetHigh().GetV();
    // A face turns at most once about a closed direction.
    const double tu = Turn(s, 0).span, tv = Turn(s, 1).span;
    if ((tu > 0 && u1 - u0 > tu * (1 + kShare)) || (tv > 0 && v1 - v0 > tv * (1 + kShare))) return nullptr;
    _closed = false;
    _body = _f->CreateBody();
    FaceRec rec{_body->CreateFace(), nullptr, -1, {}};
    rec.face->SetSurface(s, 1);
    LoopRec lr;
    lr.loop = _body->CreateLoop(1);
    rec.face->AddDomain(lr.loop);
    // The corners counter-clockwise, and whether opposite sides meet on a seam.
    const KROSurParam q[4] = {KROSurParam(u0, v0), KROSurParam(u1, v0), KROSurParam(u1, v1), KROSurParam(u0, v1)};
    auto whole = [&](double turn, double from, double to) {
      return turn > 0 && std::fabs(to - from - turn) <= kShare * turn;
    };
    const bool seam[2] = {whole(tv, v0, v1), whole(tu, u0, u1)};
    int corner[4];
    for (int k = 0; k < 4; ++k) corner[k] = Vertex(PointAt(s, q[k]));
    int sideEdge[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
      const KROSurParam &a = q[k], &b = q[(k + 1) % 4];
      // A side is a point when none of its quarter points leaves its start.
      bool point = true;
      for (double t = kQuarter; t <= 1.0 && point; t += kQuarter)
        point = PointAt(s, KROSurParam(a.GetU() + t * (b.GetU() - a.GetU()), a.GetV() + t * (b.GetV() - a.GetV())))
                    .DistanceTo(PointAt(s, a)) <= _res;
      if (point) continue;
      UseRec u{0, 1, nullptr};
      // The second side of a seam runs back along the first's edge.
      if (k >= 2 && seam[k % 2] && sideEdge[k - 2] >= 0) {
        u.edge = sideEdge[k - 2];
        u.sense = -1;
        u.pcurve = _f->CreatePLine(b, a, s);
      } else {
        EdgeRec e;
        e.v0 = corner[k];
        e.v1 = corner[(k + 1) % 4];
        u.edge = sideEdge[k] = static_cast<int>(_edges.size());
        u.pcurve = _f->CreatePLine(a, b, s);
        _edges.push_back(e);
      }
      EdgeRec& e = _edges[static_cast<size_t>(u.edge)];
      e.pcurves.push_back(u.pcurve);
      e.senses.push_back(1);
      e.uses += u.sense;
      lr.uses.push_back(u);
    }
    if (lr.uses.empty()) return nullptr;
    rec.loops.push_back(std::move(lr));
    std::vector<FaceRec> faces;
    faces.push_back(std::move(rec));
    return Skin(faces);
  }

  // A wire of the curve between the limits it answers (on a closed curve
  // possibly across its seam), running from the first to the second: a
  // curve answering decreasing limits is a wire using its edge against the
  // edge's curve. An unbounded curve makes none.
  KROBody* BuildCurve(KROIExchangeCurve* reader) {
    double t1 = 0, t2 = 0;
    reader->GetParamExtents(t1, t2);
    const int16_t sense = t2 < t1 ? -1 : 1;
    if (sense < 0) std::swap(t1, t2);
    if (!(t2 > t1)) return nullptr;
    EdgeRec e;
    e.curve = MakeCurve(_f, reader);
    if (!e.curve) return nullptr;
    auto ours = [&](double t) {
      const KROConic* conic = dynamic_cast<const KROConic*>(e.curve);
      return conic ? conic->AngleToParam(t) : t;
    };
    e.t0 = ours(t1);
    e.t1 = ours(t2);
    _body = _f->CreateBody();
    e.v0 = Vertex(At(e, 0.0));
    e.v1 = Vertex(At(e, 1.0));
    _edges.push_back(e);
    return Wire(static_cast<int>(_edges.size()) - 1, sense);
  }

  // A body of one vertex on the point.
  KROBody* BuildPoint(KROIExchangePoint* reader) {
    double xyz[3];
    reader->GetPointData(xyz);
    _body = _f->CreateBody();
    KRODomain* points = _body->CreateDomain(0, 3, 3);
    KROVertex* v = _body->CreateVertex();
    v->SetPoint(_f->CreateMacroPoint(_f->CreateCartesianPoint(P(xyz))));
    points->AddCell(v, 1);
    _body->AddDomain(points);
    _body->Completed(1, "KROExchangeImport");
    return _body;
  }

  // A wire of one edge along its curve between its vertices.
  KROBody* BuildWire(KROIExchangeEdge* reader) {
    _body = _f->CreateBody();
    int index = 0;
    int16_t sense = 1;
    if (!EdgeOf(reader, index, sense)) return nullptr;
    return Wire(index, sense);
  }

 private:
  struct FaceRec {
    KROFace* face;
    KROShell* shell;
    int16_t side;
    std::vector<LoopRec> loops;
  };

  // The wire of an edge met, run along its curve, used in `sense`.
  KROBody* Wire(int index, int16_t sense) {
    EdgeRec& e = _edges[static_cast<size_t>(index)];
    KROEdgeCurve* curve = _f->CreateEdgeCurve(e.curve, 1);
    e.start = _f->CreatePointOnEdgeCurve(e.curve, KROCrvParam(e.t0, e.curve), curve);
    e.end = _f->CreatePointOnEdgeCurve(e.curve, KROCrvParam(e.t1, e.curve), curve);
    AddEdge(e, curve, 1);
    e.curve = nullptr;  // the wire's geometry
    KROWire* wire = _body->CreateWire();
    wire->AddCell(e.edge, sense);
    _body->AddDomain(wire);
    _body->Completed(1, "KROExchangeImport");
    return _body;
  }

  // The skin of the faces made: edges bound, faces in one domain.
  KROBody* Skin(std::vector<FaceRec>& faces) {
    if (!BindEdges(faces)) return nullptr;
    KRODomain* skin = _body->CreateDomain(2, 3, 3);
    for (FaceRec& fr : faces) skin->AddCell(fr.face, 1);
    _body->AddDomain(skin);
    _body->Completed(1, "KROExchangeImport");
    return _body;
  }

  static KROMathPoint PointAt(KROSurface* s, const KROSurParam& q) {
    KROMathPoint p;
    s->Evaluate(q.GetU(), q.GetV(), &p, nullptr, nullptr);
    return p;
  }

  // The surface of a loose item; a plane placed on the reader's axes, so
  // that its parameters are the file's.
  KROSurface* LooseSurface(KROIExchangeSurface* reader) {
    KROIExchangePlane_var plane(reader);
    if (plane.IsNull()) return MakeSurface(_f, reader);
    double o[3], n[3], du[3], dv[3];
    const double uv[2] = {0, 0};
    KROBaseUnknown_var none;
    plane->GetPlaneData(o, n, none);
    plane->GetTangeants(1, uv, du, dv);
    return _f->CreatePlane(P(o), V(du), V(dv));
  }

  // Binds the edges, then the faces' loops to them.
  bool BindEdges(std::vector<FaceRec>& faces) {
    for (EdgeRec& e : _edges)
      if (!BindEdge(e)) return false;
    for (FaceRec& fr : faces)
      for (LoopRec& lr : fr.loops) {
        for (const UseRec& u : lr.uses) {
          EdgeRec& e = _edges[static_cast<size_t>(u.edge)];
          fr.face->AddBoundingCell(e.edge, u.sense, lr.loop, nullptr);
          e.edge->SetGeometryOnFace(fr.face, u.sense, u.pcurve, e.start, e.end);
        }
        lr.loop->Done();
      }
    return true;
  }

  // The edge on its curve (run in `orientation`), its start and end points
  // on its vertices.
  void AddEdge(EdgeRec& e, KROEdgeCurve* curve, int16_t orientation) {
    e.edge = _body->CreateEdge();
    e.edge->SetCurve(curve, orientation);
    static_cast<KROMacroPoint*>(_vertices[static_cast<size_t>(e.v0)]->GetPoint())->AddPoint(e.start);
    static_cast<KROMacroPoint*>(_vertices[static_cast<size_t>(e.v1)]->GetPoint())->AddPoint(e.end);
    e.edge->AddBoundingCell(_vertices[static_cast<size_t>(e.v0)], 1, nullptr, e.start);
    e.edge->AddBoundingCell(_vertices[static_cast<size_t>(e.v1)], -1, nullptr, e.end);
  }

  int Vertex(const KROMathPoint& p) {
    const int found = _corners.Find(p, [&](int i) { return _points[static_cast<size_t>(i)].DistanceTo(p) <= _res; });
    if (found >= 0) return found;
    _corners.Add(p, static_cast<int>(_points.size()));
    _points.push_back(p);
    KROVertex* v = _body->CreateVertex();
    v->SetPoint(_f->CreateMacroPoint());
    _vertices.push_back(v);
    return static_cast<int>(_points.size()) - 1;
  }

  KROMathPoint At(const EdgeRec& e, double s) const {
    KROMathPoint p;
    e.curve->Evaluate(e.t0 + s * (e.t1 - e.t0), &p);
    return p;
  }

  // The edge of the reader (found among those already met by its ends and
  // its middle, else made) and the sense in which the reader runs along it.
  bool EdgeOf(KROIExchangeEdge* edge, int& index, int16_t& sense) {
    KROIExchangeCurve_var c = edge->GetCurve();
    KROIExchangeVertex_var a = edge->GetStartVertex(), b = edge->GetEndVertex();
    if (c.IsNull() || a.IsNull() || b.IsNull()) return false;
    double pa[3], pb[3];
    a->GetPoint(pa);
    b->GetPoint(pb);
    EdgeRec e;
    e.curve = MakeCurve(_f, c.get());
    if (!e.curve) return false;
    e.v0 = Vertex(P(pa));
    e.v1 = Vertex(P(pb));
    KROCrvParam q0, q1;
    e.curve->GetParamOfPoint(P(pa), q0);
    e.curve->GetParamOfPoint(P(pb), q1);
    e.t0 = q0.GetParam();
    e.t1 = q1.GetParam();
    const bool reversed = edge->IsParamReversed() != 0;
    if (e.curve->IsPeriodic() || e.curve->IsClosed()) {
      // A closed curve turns once over its maximal limits.
      KROCrvLimits whole;
      e.curve->GetMaxLimits(whole);
      const double period = e.curve->IsPeriodic() ? e.curve->GetPeriod()
                                                  : whole.GetHigh().GetParam() - whole.GetLow().GetParam();
      const double eps = _res;
      if (!(period > eps) || !std::isfinite(period) || !std::isfinite(e.t0) || !std::isfinite(e.t1)) return false;
      // The end moved on by whole turns, counted at once (parameters far
      // along the curve would otherwise take as many steps as turns).
      double& later = reversed ? e.t0 : e.t1;
      const double earlier = reversed ? e.t1 : e.t0;
      if (later <= earlier + eps) later += period * std::max(1.0, std::ceil((earlier + eps - later) / period));
      if (later <= earlier + eps) later += period;
      if (!(later > earlier + eps)) return false;
    }
    e.middle = At(e, 0.5);
    // Our edge runs along its curve.
    const int16_t along = e.t1 < e.t0 ? -1 : 1;
    if (along < 0) {
      std::swap(e.v0, e.v1);
      std::swap(e.t0, e.t1);
    }
    // The first edge met with this middle and these ends.
    index = _middles.Find(e.middle, [&](int i) {
      const EdgeRec& o = _edges[static_cast<size_t>(i)];
      if (o.middle.DistanceTo(e.middle) > _res) return false;
      // A closed edge: the same way round when its quarter points meet.
      if (o.v0 == o.v1 && e.v0 == e.v1 && o.v0 == e.v0) return true;
      return (o.v0 == e.v0 && o.v1 == e.v1) || (o.v0 == e.v1 && o.v1 == e.v0);
    });
    if (index >= 0) {
      const EdgeRec& o = _edges[static_cast<size_t>(index)];
      if (o.v0 == o.v1 && e.v0 == e.v1 && o.v0 == e.v0)
        sense = At(o, kQuarter).DistanceTo(At(e, kQuarter)) <= _res ? along : static_cast<int16_t>(-along);
      else
        sense = o.v0 == e.v0 && o.v1 == e.v1 ? along : static_cast<int16_t>(-along);
      return true;
    }
    index = static_cast<int>(_edges.size());
    sense = along;
    _middles.Add(e.middle, index);
    _edges.push_back(e);
    return true;
  }

  // How a surface closes in a direction (0 u, 1 v): the span of one turn
  // (its period, or its maximal limits' span when it closes without being
  // periodic, as an extrusion of a closed B-spline does; 0 when open) and
  // where its first turn starts (0 for a periodic direction).
  struct Closure {
    double span, low;
  };
  static Closure Turn(const KROSurface* s, int dir) {
    if (dir == 0 ? s->IsUPeriodic() : s->IsVPeriodic()) return {dir == 0 ? s->GetUPeriod() : s->GetVPeriod(), 0.0};
    if (!(dir == 0 ? s->IsUClosed() : s->IsVClosed())) return {0.0, 0.0};
    KROSurLimits m;
    s->GetMaxLimits(m);
    return dir == 0 ? Closure{m.GetHigh().GetU() - m.GetLow().GetU(), m.GetLow().GetU()}
                    : Closure{m.GetHigh().GetV() - m.GetLow().GetV(), m.GetLow().GetV()};
  }

  bool Singular(KROSurface* s, const KROSurParam& q) const {
    KROMathPoint p;
    KROMathVector su, sv;
    s->Evaluate(q.GetU(), q.GetV(), &p, &su, &sv);
    return su.Norm() <= _res || sv.Norm() <= _res;
  }

  // The parameters of points along the use (in the loop's direction) on the
  // surface, each periodic parameter taken nearest to the one before along
  // the use; the whole use then moved by periods so that it starts nearest
  // to `before` (the last point of the loop's trace off a pole) or, for the
  // loop's last use, ends on the loop's start `close`.
  std::vector<KROSurParam> Trace(KROSurface* s, const EdgeRec& e, int16_t sense, const KROSurParam* before,
                                 const KROSurParam* close) const {
    // Quarter points: an edge turns less than a period between two of them.
    static const double steps[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    std::vector<KROSurParam> q;
    std::vector<bool> pole;
    for (double st : steps) {
      KROSurParam p;
      s->GetParamOfPoint(At(e, sense > 0 ? st : 1.0 - st), p);
      q.push_back(p);
      pole.push_back(Singular(s, p));
    }
    const double pu = Turn(s, 0).span, pv = Turn(s, 1).span;
    auto nearest = [&](KROSurParam& p, const KROSurParam& ref) {
      double u = p.GetU(), v = p.GetV();
      if (pu > 0) u += pu * std::round((ref.GetU() - u) / pu);
      if (pv > 0) v += pv * std::round((ref.GetV() - v) / pv);
      p.SetParams(u, v);
    };
    for (size_t i = 1; i < q.size(); ++i) nearest(q[i], q[i - 1]);
    // A pole takes the u of its neighbour along the use.
    for (size_t i = 0; i < q.size(); ++i)
      if (pole[i]) q[i].SetU(q[i == 0 ? 1 : i - 1].GetU());
    KROSurParam from = close ? q.back() : q.front(), to;
    if (close && !pole.back()) to = *close;
    else if (before) {
      to = *before;
      if (close || pole.front())
        for (size_t i = 0; i < q.size(); ++i)
          if (!pole[i]) {
            from = q[i];
            break;
          }
    } else
      return q;
    KROSurParam moved = from;
    nearest(moved, to);
    // Leaving a pole, where the u of the points before and after may be half
    // a turn apart (a face between two meridians through the pole), the
    // loop runs along the pole's line the way that keeps the face on its
    // left: an outer loop turns counter-clockwise in the parameters (an
    // inner one clockwise), so from a pole above it goes to lower u, from a
    // pole below to higher u.
    if (pu > 0 && before && !close && pole.front()) {
      size_t off = 1;
      while (off < q.size() && pole[off]) ++off;
      if (off < q.size()) {
        const bool above = q[0].GetV() > q[off].GetV();
        const bool lower = above == (_turn > 0);
        // Back down the meridian it came up (a face bounded by a seam
        // alone) the loop has turned once about the pole.
        const double d = moved.GetU() - before->GetU();
        if (lower && d > -kShare * pu) moved.SetU(moved.GetU() - pu);
        else if (!lower && d < kShare * pu) moved.SetU(moved.GetU() + pu);
      }
    }
    for (KROSurParam& p : q) p.SetParams(p.GetU() + moved.GetU() - from.GetU(), p.GetV() + moved.GetV() - from.GetV());
    return q;
  }

  // Whether the loop's trace turns the way its role asks (an outer loop
  // counter-clockwise in the parameters, an inner one clockwise), by the
  // signed area of its traced points. A loop that does not (a torus bounded
  // by its two seams alone, traced with each seam on the side of the face it
  // does not bound) is refused rather than made into a face turned inside
  // out.
  bool TurnsItsWay(const std::vector<std::vector<KROSurParam>>& trace) const {
    std::vector<KROSurParam> points;
    for (const auto& t : trace) points.insert(points.end(), t.begin(), t.end());
    if (points.size() < 3) return true;
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const KROSurParam& a = points[i];
      const KROSurParam& b = points[(i + 1) % points.size()];
      area += a.GetU() * b.GetV() - b.GetU() * a.GetV();
    }
    return area * _turn >= 0;
  }

  // The trace of every use of the loop, each continuing the one before.
  std::vector<std::vector<KROSurParam>> TraceLoop(KROSurface* surface, const LoopRec& lr) const {
    std::vector<std::vector<KROSurParam>> trace;
    for (size_t k = 0; k < lr.uses.size(); ++k) {
      const bool last = k + 1 == lr.uses.size() && k > 0;
      const KROSurParam* close = last && !Singular(surface, trace.front().front()) ? &trace.front().front() : nullptr;
      trace.push_back(Trace(surface, _edges[lr.uses[k].edge], lr.uses[k].sense, Anchor(surface, trace), close));
    }
    return trace;
  }

  // Whether the loop is made of seams alone on a surface closed in both
  // directions: every edge it uses, used twice, once each way.
  bool SeamsAlone(KROSurface* surface, const LoopRec& lr) const {
    if (Turn(surface, 0).span <= 0 || Turn(surface, 1).span <= 0 || lr.uses.empty()) return false;
    for (const UseRec& u : lr.uses) {
      int count = 0, sum = 0;
      for (const UseRec& w : lr.uses)
        if (w.edge == u.edge) {
          ++count;
          sum += w.sense;
        }
      if (count != 2 || sum != 0) return false;
    }
    return true;
  }

  // The last point of a trace off a pole.
  const KROSurParam* Anchor(KROSurface* s, const std::vector<std::vector<KROSurParam>>& trace) const {
    for (auto t = trace.rbegin(); t != trace.rend(); ++t)
      for (auto p = t->rbegin(); p != t->rend(); ++p)
        if (!Singular(s, *p)) return &*p;
    return nullptr;
  }

  bool MakeFace(KROIExchangeFace* reader, KROFace*& face, int16_t& side, std::vector<LoopRec>& loops) {
    KROIExchangeSurface_var sr = reader->GetSurface();
    if (sr.IsNull()) return false;
    KROSurface* surface = MakeSurface(_f, sr.get());
    if (!surface) return false;
    const bool reversed = reader->IsParamReversed() != 0;
    face = _body->CreateFace();
    face->SetSurface(surface, 1);
    side = reversed ? 1 : -1;
    std::unique_ptr<KROListValKROIExchangeLoop_var> ls(reader->EnumLoops());
    if (!ls || ls->Size() == 0) return false;
    double box[4] = {1e300, -1e300, 1e300, -1e300};
    std::vector<std::vector<std::vector<KROSurParam>>> traces;
    // The extent of each loop's trace on the surface (its parameter box's
    // area), for faces whose loops name no outer one.
    std::vector<double> extents;
    bool named = false;
    for (int l = 1; l <= ls->Size(); ++l) {
      short outer = 0;
      (*ls)[l]->IsOuterLoop(&outer);
      named = named || outer != 0;
      // Loops that name no outer one are taken as outer while traced.
      _turn = outer || !named ? 1 : -1;
      LoopRec lr;
      lr.loop = _body->CreateLoop(outer ? 1 : -1);
      face->AddDomain(lr.loop);
      std::unique_ptr<KROListValKROIExchangeEdgeUse_var> us((*ls)[l]->EnumEdgeUses());
      if (!us) return false;
      for (int k = 1; k <= us->Size(); ++k) {
        KROIExchangeEdgeUse_var use = (*us)[reversed ? us->Size() + 1 - k : k];
        KROIExchangeEdge_var edge = use->GetEdge();
        UseRec u{0, 1, nullptr};
        if (edge.IsNull() || !EdgeOf(edge.get(), u.edge, u.sense)) return false;
        if (use->IsReversed() != 0) u.sense = static_cast<int16_t>(-u.sense);
        _edges[u.edge].uses += u.sense;
        if (reversed) u.sense = static_cast<int16_t>(-u.sense);
        lr.uses.push_back(u);
      }
      // The loop's trace in the surface's parameters, continuous from use
      // to use, then moved by whole periods to start in the first period.
      std::vector<std::vector<KROSurParam>> trace = TraceLoop(surface, lr);
      if ((outer || named) && !TurnsItsWay(trace)) {
        // Seams alone, each run once each way, on a surface closed both
        // ways (a torus bounded by its two seams): the loop bounds the whole
        // surface whichever way it runs, so it is taken the way its role
        // asks. Any other loop turning the wrong way is refused.
        if (!SeamsAlone(surface, lr)) return false;
        std::reverse(lr.uses.begin(), lr.uses.end());
        for (UseRec& u : lr.uses) u.sense = static_cast<int16_t>(-u.sense);
        trace = TraceLoop(surface, lr);
        if (!TurnsItsWay(trace)) return false;
      }
      double umin = 1e300, vmin = 1e300;
      for (const auto& t : trace)
        for (const KROSurParam& q : t) {
          umin = std::min(umin, q.GetU());
          vmin = std::min(vmin, q.GetV());
        }
      const Closure tu = Turn(surface, 0), tv = Turn(surface, 1);
      const double du = tu.span > 0 ? -tu.span * std::floor((umin - tu.low) / tu.span + kShare) : 0;
      const double dv = tv.span > 0 ? -tv.span * std::floor((vmin - tv.low) / tv.span + kShare) : 0;
      double own[4] = {1e300, -1e300, 1e300, -1e300};
      for (auto& t : trace)
        for (KROSurParam& q : t) {
          q.SetParams(q.GetU() + du, q.GetV() + dv);
          own[0] = std::min(own[0], q.GetU());
          own[1] = std::max(own[1], q.GetU());
          own[2] = std::min(own[2], q.GetV());
          own[3] = std::max(own[3], q.GetV());
        }
      box[0] = std::min(box[0], own[0]);
      box[1] = std::max(box[1], own[1]);
      box[2] = std::min(box[2], own[2]);
      box[3] = std::max(box[3], own[3]);
      extents.push_back((own[1] - own[0]) * (own[3] - own[2]));
      traces.push_back(std::move(trace));
      loops.push_back(std::move(lr));
    }
    // Loops that name no outer one: the outer loop holds the others, so its
    // trace spans the widest box.
    if (!named) {
      const size_t widest = static_cast<size_t>(std::max_element(extents.begin(), extents.end()) - extents.begin());
      loops[widest].loop->SetLocation(1);
    }
    surface->SetLimits(KROSurLimits(box[0], box[1], box[2], box[3]));
    for (size_t l = 0; l < loops.size(); ++l)
      for (size_t k = 0; k < loops[l].uses.size(); ++k)
        if (!MakePCurve(surface, loops[l].uses[k], traces[l][k])) return false;
    return true;
  }

  // The pcurve of a use from its trace: a line when the trace is straight,
  // a circle on a plane, else a projection; made along the edge's direction
  // (its sense against the edge recorded).
  bool MakePCurve(KROSurface* s, UseRec& u, const std::vector<KROSurParam>& q) {
    EdgeRec& e = _edges[u.edge];
    // An edge whose curve leaves the face's surface at a traced point (a
    // damaged file: a circle's centre moved off its sphere) is refused, and
    // never projected: a point of it far from the surface may have a
    // continuum of nearest places there (the sphere's centre), whose search
    // has no end.
    for (size_t k = 0; k < q.size(); ++k) {
      const double along = static_cast<double>(k) / static_cast<double>(q.size() - 1);
      const KROMathPoint onEdge = At(e, u.sense > 0 ? along : 1.0 - along);
      if (s->EvalPoint(q[k].GetU(), q[k].GetV()).DistanceTo(onEdge) > kOffSurface * _res) return false;
    }
    const KROSurParam& a = q.front();
    const KROSurParam& b = q.back();
    const double cu = b.GetU() - a.GetU(), cv = b.GetV() - a.GetV(), n = std::hypot(cu, cv);
    // Straight only when the traced points lie on their chord to rounding
    // (a line on a plane, a generatrix, a parallel or a meridian): a curve
    // bowing from its chord by less than the resolution is still a curve,
    // and a line in its place would move a thin face's boundary by that
    // bow (a sliver of a cylinder under an arc of an ellipse gained area).
    double scale = 1;
    for (const KROSurParam& p : q) scale = std::max({scale, std::fabs(p.GetU()), std::fabs(p.GetV())});
    bool straight = n > _res;
    for (const KROSurParam& p : q)
      straight = straight && std::fabs((p.GetU() - a.GetU()) * cv - (p.GetV() - a.GetV()) * cu) <= kShare * scale * n;
    KROPCurve* pc = nullptr;
    int16_t sense = 1;
    if (straight) {
      pc = u.sense > 0 ? _f->CreatePLine(a, b, s) : _f->CreatePLine(b, a, s);
    } else if (KROCircle* circle = dynamic_cast<KROCircle*>(e.curve); circle && dynamic_cast<KROPlane*>(s)) {
      // The centre's parameters on the whole plane: it may lie outside the
      // face's box, to which the plane is limited now.
      double cu = 0, cv = 0;
      static_cast<KROPlane*>(s)->GetMathPlane().GetParameters(circle->GetAxis().GetOrigin(), cu, cv);
      const KROSurParam c(cu, cv);
      auto angle = [&](const KROSurParam& p) { return std::atan2(p.GetV() - c.GetV(), p.GetU() - c.GetU()); };
      const double turn = (q[0].GetU() - c.GetU()) * (q[1].GetV() - c.GetV()) - (q[0].GetV() - c.GetV()) * (q[1].GetU() - c.GetU());
      // Along the edge: counter-clockwise in the plane when the use turns so
      // and runs with the edge, or turns the other way against it.
      const bool ccw = (turn > 0) == (u.sense > 0);
      const KROSurParam& from = u.sense > 0 ? a : b;
      const KROSurParam& to = u.sense > 0 ? b : a;
      double lo = angle(ccw ? from : to), hi = angle(ccw ? to : from);
      while (hi <= lo + kShare) hi += 2.0 * KROPI;
      pc = _f->CreatePCircle(circle->GetRadius(), c, lo, hi, s);
      sense = ccw ? 1 : -1;
    }
    if (!pc) {
      // Otherwise the edge's curve projected on the surface within the
      // use's trace: one piece, run along the curve.
      // The box of the use's traced points, grown on each side by a quarter
      // of its larger side (at most to a period in a periodic direction):
      // the curve may bulge between the traced points. The face's box would
      // not do: on a closed surface it spans a whole turn, and a use ending
      // on the seam would have a second piece of projection on its other
      // side.
      double u0 = q.front().GetU(), u1 = u0, v0 = q.front().GetV(), v1 = v0;
      for (const KROSurParam& p : q) {
        u0 = std::min(u0, p.GetU());
        u1 = std::max(u1, p.GetU());
        v0 = std::min(v0, p.GetV());
        v1 = std::max(v1, p.GetV());
      }
      const double margin = std::max(u1 - u0, v1 - v0) * kGrowth;
      auto grow = [margin](double& a, double& b, double period) {
        double m = margin;
        if (period > 0) m = std::min(m, std::max(0.0, (period - (b - a)) / 2.0));
        a -= m;
        b += m;
      };
      grow(u0, u1, Turn(s, 0).span);
      grow(v0, v1, Turn(s, 1).span);
      const KROSurLimits box(u0, u1, v0, v1);
      const KROCrvLimits range(std::min(e.t0, e.t1), std::max(e.t0, e.t1));
      KROProjectionCrvSur projection(_f, e.curve, s);
      projection.SetLimits(range, box);
      projection.Run();
      if (projection.GetNumberOfSolutions() != 1) return false;
      pc = projection.GetPCurve(1);
      sense = e.t1 > e.t0 ? 1 : -1;
    }
    if (!pc) return false;
    u.pcurve = pc;
    e.pcurves.push_back(pc);
    e.senses.push_back(sense);
    return true;
  }

  // The edge's curve merged from its pcurves (one running with the edge
  // first when there is one), its ends on its vertices. A closed shell uses
  // each edge twice, once in each sense; a skin once, or twice so.
  bool BindEdge(EdgeRec& e) {
    for (size_t i = 0; i < e.senses.size(); ++i)
      if (e.senses[i] > 0) {
        std::swap(e.senses[0], e.senses[i]);
        std::swap(e.pcurves[0], e.pcurves[i]);
        break;
      }
    if (e.pcurves.empty() || e.pcurves.size() > 2) return false;
    if (e.pcurves.size() == 2 ? e.uses != 0 || e.senses[0] < 0 : _closed) return false;
    // A lone pcurve running against the edge: the edge runs against the
    // curve made of it.
    const int16_t orientation = e.senses[0];
    std::vector<int16_t> senses(e.senses);
    for (int16_t& s : senses) s = static_cast<int16_t>(s * orientation);
    KROEdgeCurve* curve = _f->CreateMergedCurve(static_cast<int>(e.pcurves.size()), e.pcurves.data(), senses.data(), 0.0);
    KROCrvLimits lim;
    curve->GetLimits(lim);
    e.start = _f->CreatePointOnEdgeCurve(curve, orientation > 0 ? lim.GetLow() : lim.GetHigh(), curve);
    e.end = _f->CreatePointOnEdgeCurve(curve, orientation > 0 ? lim.GetHigh() : lim.GetLow(), curve);
    AddEdge(e, curve, orientation);
    return true;
  }

  // Rounding of whole periods and angles.
 public:
  // The 3D curves served only to place the points of the edges' pcurves.
  void RemoveCurves() {
    for (EdgeRec& e : _edges)
      if (e.curve && _f->IsValidObject(e.curve)) _f->Remove(e.curve, 0);
  }

 private:
  static constexpr double kShare = kro_tol::kAccumulatedRounding;
  // The share of a face's parameter box by which a projection looks beyond it.
  static constexpr double kGrowth = 0.25;
  static constexpr double kQuarter = 0.25;
  // How far, in resolutions, a traced point of an edge may lie from its
  // face's surface.
  static constexpr double kOffSurface = 10.0;
  KROGeoFactory* _f;
  double _res;
  bool _closed = true;  // shells must close
  int _turn = 1;  // the way the loop being traced turns in the parameters: 1 outer, -1 inner
  KROBody* _body = nullptr;
  std::vector<KROMathPoint> _points;
  PointGrid _corners{_res}, _middles{_res};  // of the vertices' points, of the edges' middles
  std::vector<KROVertex*> _vertices;
  std::vector<EdgeRec> _edges;
};

// A body built by `build`, or null with nothing of it left in the factory.
template <class F>
KROBody* Guarded(KROGeoFactory* factory, F build) {
  const int32_t first = factory->GetLastTag() + 1;
  Builder builder(factory);
  KROBody* body = nullptr;
  KRO_TRY { body = build(builder); }
  KRO_CATCH(KROError, e) { body = nullptr; }
  KRO_ENDTRY
  if (body) {
    builder.RemoveCurves();
    return body;
  }
  for (int32_t tag = factory->GetLastTag(); tag >= first; --tag) {
    KROGeometry* g = factory->GetObjectByTag(tag);
    if (g && factory->IsValidObject(g)) factory->Remove(g, 0);
  }
  return nullptr;
}

}  // namespace

KROBody* KROExchangeBuildSolid(KROGeoFactory* factory, KROIExchangeVolume* volume) {
  if (!factory || !volume) return nullptr;
  return Guarded(factory, [&](Builder& b) { return b.BuildSolid(volume); });
}

KROBody* KROExchangeBuildSkin(KROGeoFactory* factory, KROIExchangeShell* shell) {
  if (!factory || !shell) return nullptr;
  std::unique_ptr<KROListValKROIExchangeFace_var> list(shell->EnumFaces());
  std::vector<KROIExchangeFace_var> faces;
  for (int k = 1; list && k <= list->Size(); ++k) faces.push_back((*list)[k]);
  return Guarded(factory, [&](Builder& b) { return b.BuildSkin(faces); });
}

KROBody* KROExchangeBuildFace(KROGeoFactory* factory, KROIExchangeFace* face) {
  if (!factory || !face) return nullptr;
  const std::vector<KROIExchangeFace_var> faces{KROIExchangeFace_var(face)};
  return Guarded(factory, [&](Builder& b) { return b.BuildSkin(faces); });
}

KROBody* KROExchangeBuildWire(KROGeoFactory* factory, KROIExchangeEdge* edge) {
  if (!factory || !edge) return nullptr;
  return Guarded(factory, [&](Builder& b) { return b.BuildWire(edge); });
}

KROBody* KROExchangeBuildCurve(KROGeoFactory* factory, KROIExchangeCurve* curve) {
  if (!factory || !curve) return nullptr;
  return Guarded(factory, [&](Builder& b) { return b.BuildCurve(curve); });
}

KROBody* KROExchangeBuildSurface(KROGeoFactory* factory, KROIExchangeSurface* surface) {
  if (!factory || !surface) return nullptr;
  return Guarded(factory, [&](Builder& b) { return b.BuildSurface(surface); });
}

KROBody* KROExchangeBuildPoint(KROGeoFactory* factory, KROIExchangePoint* point) {
  if (!factory || !point) return nullptr;
  return Guarded(factory, [&](Builder& b) { return b.BuildPoint(point); });
}
