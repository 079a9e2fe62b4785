// Volume, wet area, centre of gravity and inertia of a body.
#include "KRODynMassProperties3DPLX.h"

#include "KROBrepOpsSourcePositions.h"
#include "KRODynMassProperties2DPLX.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEnvironment.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROMassIntegrands.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROSurface.h"
#include "KROTabulatedCylinder.h"
#include "KROTopOpArguments.h"
#include "KROTopOpInError.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROPoint.h"
#include "TopologicalOperatorsInputError.h"

namespace {

namespace pos = kro_brepops_positions;

// "DebugMP3D" is read once, when the library is loaded.
const bool kTrace = KROGetEnv("DebugMP3D") != nullptr;

[[noreturn]] void RaiseInvalidTopology(const KROSourcePosition& at) {
  TopologicalOperatorsInputError* e = new TopologicalOperatorsInputError(0x20002);
  e->Throw(at.file, at.line, nullptr);
}

void Clear(double* volume, double* area, KROMathPoint* first, double* second) {
  if (volume) *volume = 0.0;
  if (area) *area = 0.0;
  if (first) *first = KROMathPoint();
  if (second)
    for (int i = 0; i < 6; ++i) second[i] = 0.0;
}

// Adds factor times the results of one part into the running totals.
void Accumulate(double factor, double v, double a, const KROMathPoint& m, const double* s, double* volume,
                double* area, KROMathPoint* first, double* second) {
  if (volume) *volume += factor * v;
  if (area) *area += factor * a;
  if (first) *first = *first + m * factor;
  if (second)
    for (int i = 0; i < 6; ++i) second[i] += factor * s[i];
}

// Two parameter points differ when u or v differ by more than KROSqrtEpsg.
bool Differ(const KROSurParam& a, const KROSurParam& b) {
  return std::fabs(a.GetU() - b.GetU()) > KROSqrtEpsg || std::fabs(a.GetV() - b.GetV()) > KROSqrtEpsg;
}

// Halvings that bring the pcurve's count (its polynomial arcs) to 0.
int PCurveHalvings(const KROPCurve* pc) {
  int count = 0;
  if (pc->IsATypeOf(KROTypePNurbs) || pc->IsATypeOf(KROTypePSpline)) {
    if (const KROPNurbs* n = dynamic_cast<const KROPNurbs*>(pc)) count = n->GetKnotVector().GetNbArcs();
  }
  int k = 0;
  while (count > 0) {
    count /= 2;
    ++k;
  }
  return k;
}

void TracePoint(const KROMathPoint& p) {
  KROPLXOutput::_std_out << "(" << p.GetX() << ", " << p.GetY() << ", " << p.GetZ() << ")";
}

}  // namespace

struct KRODynMassProperties3DPLX::Equations {
  explicit Equations(const KROSurface* s) : surface(s) {}
  KROSurfaceEquations surface;
};

// ---- client face

KRODynMassProperties3DPLX::KROClientFace::KROClientFace(KROFace* face)
    : _face(face),
      _iterator(nullptr),
      _data(nullptr),
      _getSurface(nullptr),
      _getBox(nullptr),
      _start(nullptr),
      _next(nullptr),
      _end(nullptr) {}

KRODynMassProperties3DPLX::KROClientFace::KROClientFace(void* data, GetSurfaceFct getSurface,
                                                        Get2DBoundingBoxFct getBox, StartBoundaryIteratorFct start,
                                                        NextPCurveFct next, EndBoundaryIteratorFct end)
    : _face(nullptr),
      _iterator(nullptr),
      _data(data),
      _getSurface(getSurface),
      _getBox(getBox),
      _start(start),
      _next(next),
      _end(end) {}

KRODynMassProperties3DPLX::KROClientFace::~KROClientFace() {
  delete _iterator;
  if (_data && _end) _end(_data);
}

KROSurface* KRODynMassProperties3DPLX::KROClientFace::GetSurface() {
  if (_face) return _face->GetSurface();
  return _getSurface ? _getSurface(_data) : nullptr;
}

const KROSurLimits* KRODynMassProperties3DPLX::KROClientFace::Get2DBoundingBox() {
  if (_face) {
    _face->Get2DBoundingBox(_box);
    return &_box;
  }
  return _getBox ? _getBox(_data) : nullptr;
}

void KRODynMassProperties3DPLX::KROClientFace::StartBoundaryIterator() {
  if (_face) {
    delete _iterator;
    _iterator = _face->CreateBoundaryIterator();
  } else if (_start) {
    _start(_data);
  }
}

KROPCurve* KRODynMassProperties3DPLX::KROClientFace::NextPCurve(short& orientation, KROCrvParam& start,
                                                                KROCrvParam& end, short& firstOfLoop, int& tag) {
  if (!_face) return _next ? _next(_data, orientation, start, end, firstOfLoop, tag) : nullptr;
  if (!_iterator) return nullptr;
  int16_t o = 0, fresh = 0;
  KRODomain* d = nullptr;
  bool pendingFirst = false;
  while (KROCell* c = _iterator->Next(&o, &d, &fresh)) {
    if (fresh) pendingFirst = true;
    if (c->GetDimension() != 1) continue;
    KROEdge* e = static_cast<KROEdge*>(c);
    int16_t ro = 1;
    KROCrvParam t0, t1;
    KROPCurve* pc = e->GetGeometryOnFace(_face, o, &ro, &t0, &t1);
    if (!pc) continue;  // an edge without pcurve on the face adds nothing
    tag = e->GetPersistentTag();
    firstOfLoop = pendingFirst ? 1 : 0;
    // The pcurve runs along its own parameter from start to end; the
    // orientation turns when it runs against the edge.
    double a = t0.GetParam(), b = t1.GetParam();
    if (std::fabs(b - a) <= kro_tol::kRelativeRounding * (1.0 + std::fabs(a)) && pc->IsPeriodic())
      b = a + ro * pc->GetPeriod();
    int16_t rel = (b == a) ? ro : (b > a ? 1 : -1);
    start = KROCrvParam(std::min(a, b), pc);
    end = KROCrvParam(std::max(a, b), pc);
    orientation = static_cast<short>(rel < 0 ? -o : o);
    return pc;
  }
  return nullptr;
}

void KRODynMassProperties3DPLX::KROClientFace::EndBoundaryIterator() {
  if (_face) {
    delete _iterator;
    _iterator = nullptr;
  } else if (_end) {
    _end(_data);
  }
}

// ---- calculator

KRODynMassProperties3DPLX::KRODynMassProperties3DPLX(const KROBody* body, double precision)
    : _body(body), _precision(precision) {
  if (!(precision > 0.0)) {
    KROTopOpInError* e = new KROTopOpInError(53, "TopOpInInvalidPrecision", KRO_BREPOPS_CATALOG);
    KRO_THROW(e);
  }
  if (_body) const_cast<KROBody*>(_body)->AddRef();
}

KRODynMassProperties3DPLX::~KRODynMassProperties3DPLX() {
  if (_body) const_cast<KROBody*>(_body)->Release();
}

double KRODynMassProperties3DPLX::GetVolume() {
  if (!_volumeDone) {
    Calculate(&_volume, nullptr, nullptr, nullptr);
    _volumeDone = 1;
  }
  return _volume;
}

double KRODynMassProperties3DPLX::GetWetArea() {
  if (!_wetAreaDone) {
    Calculate(nullptr, &_wetArea, nullptr, nullptr);
    _wetAreaDone = 1;
  }
  return _wetArea;
}

KROMathPoint KRODynMassProperties3DPLX::GetCenterOfGravity() {
  if (KROCX_NPLXDebugEntry* hook = KROCX_NPLX::GetDebug("Centre de gravite"))
    hook->Run(const_cast<KROBody*>(_body), nullptr, "", 0);
  if (!_centreDone) {
    Calculate(_volumeDone ? nullptr : &_volume, nullptr, &_centre, nullptr);
    _volumeDone = 1;
    _centreDone = 1;
  }
  return _centre;
}

KROMath3x3Matrix KRODynMassProperties3DPLX::GetInertiaMatrix() {
  if (!_inertiaDone) {
    GetCenterOfGravity();
    Calculate(nullptr, nullptr, nullptr, &_inertia);
    _inertiaDone = 1;
  }
  return _inertia;
}

void KRODynMassProperties3DPLX::Get(double* volume, double* wetArea, KROMathPoint* centre, KROMath3x3Matrix* inertia) {
  const bool needVolume = !_volumeDone && (volume || centre || inertia);
  const bool needArea = !_wetAreaDone && wetArea;
  const bool needCentre = !_centreDone && (centre || inertia);
  const bool needInertia = !_inertiaDone && inertia;
  if (needVolume || needArea || needCentre || needInertia) {
    Calculate(needVolume ? &_volume : nullptr, needArea ? &_wetArea : nullptr, needCentre ? &_centre : nullptr,
              needInertia ? &_inertia : nullptr);
    if (needVolume) _volumeDone = 1;
    if (needArea) _wetAreaDone = 1;
    if (needCentre) _centreDone = 1;
    if (needInertia) _inertiaDone = 1;
  }
  if (volume) *volume = _volume;
  if (wetArea) *wetArea = _wetArea;
  if (centre) *centre = _centre;
  if (inertia) *inertia = _inertia;
}

void KRODynMassProperties3DPLX::Calculate(double* volume, double* wetArea, KROMathPoint* centre,
                                          KROMath3x3Matrix* inertia) {
  if (!_body) RaiseInvalidTopology(pos::kMass3DNotAVolume);
  // 1-2. The body's box; an error there counts as an empty body. Only its
  // height matters (the reference height below, any value of which gives
  // the same results): the vertices give it at once when there are any.
  KROMathBox box;
  {
    KROListPtrKROCell vertices;
    _body->GetAllCells(vertices, 0);
    for (int i = 1; i <= vertices.Size(); ++i)
      if (KROPoint* p = static_cast<KROVertex*>(vertices[i])->GetPoint()) box.AddInside(p->GetMathPoint());
  }
  if (box.IsEmpty()) KRO_TRY { _body->GetBoundingBox(box); }
  KRO_CATCH(KROError, e) {
    e->Flush();
    box.SetToEmpty();
  }
  KRO_ENDTRY
  if (box.IsEmpty()) {
    if (volume) *volume = 0.0;
    if (wetArea) *wetArea = 0.0;
    return;
  }
  // 3. The reference height.
  _z0 = 0.5 * (box.GetMin(2) + box.GetMax(2));
  if (kTrace) KROPLXOutput::_std_out << "zmin=" << _z0 << "\n";
  // 4. Domains. Lumps give volume, skins area and wires length; the centre
  // and the second moments come from the lumps when the body has volume,
  // else from the skins (area-weighted), else from the wires
  // (length-weighted).
  const bool wantCentre = centre || inertia;
  const bool needVolume = volume || wantCentre;
  double vol = 0.0, area = 0.0, length = 0.0;
  double lumpS[6] = {0, 0, 0, 0, 0, 0}, skinS[6] = {0, 0, 0, 0, 0, 0}, wireS[6] = {0, 0, 0, 0, 0, 0};
  KROMathPoint lumpM, skinM, wireM;
  int nbSkins = 0, nbWires = 0;
  if (volume) *volume = 0.0;
  if (wetArea) *wetArea = 0.0;
  for (int32_t i = 1; i <= _body->GetNbDomains(); ++i) {
    KRODomain* d = _body->GetDomain(i);
    if (!d || d->GetHighDimension() != 3) RaiseInvalidTopology(pos::kMass3DNotAVolume);
    double dv = 0.0, da = 0.0, ds[6] = {0, 0, 0, 0, 0, 0};
    KROMathPoint dm;
    switch (d->GetLowDimension()) {
      case 3:
        CalculateOnLump(d, needVolume ? &dv : nullptr, wetArea ? &da : nullptr, wantCentre ? &dm : nullptr,
                        inertia ? ds : nullptr);
        vol += dv;
        area += da;
        lumpM = lumpM + dm;
        for (int k = 0; k < 6; ++k) lumpS[k] += ds[k];
        break;
      case 2:
        if (wetArea || wantCentre) {
          CalculateOnSkin(d, &da, wantCentre ? &dm : nullptr, inertia ? ds : nullptr);
          area += da;
          skinM = skinM + dm * da;  // the skin's centroid, weighted by its area
          for (int k = 0; k < 6; ++k) skinS[k] += ds[k];
          ++nbSkins;
        }
        break;
      case 1:
        if (wantCentre) {
          CalculateOnWire(d, &dm, inertia ? ds : nullptr);
          length += _wireLength;
          wireM = wireM + dm * _wireLength;
          for (int k = 0; k < 6; ++k) wireS[k] += ds[k];
          ++nbWires;
        }
        break;
      default:
        RaiseInvalidTopology(pos::kMass3DNotAVolume);
    }
  }
  if (volume) *volume = vol;
  if (wetArea) *wetArea = area;
  const double V = needVolume ? vol : _volume;
  // 5. Centre.
  KROMathPoint first = lumpM;
  const double* second = lumpS;
  double mass = V;
  if (V == 0.0 && nbSkins > 0) {
    first = skinM;
    second = skinS;
    mass = area;
  } else if (V == 0.0 && nbWires > 0) {
    first = wireM;
    second = wireS;
    mass = length;
  }
  KROMathPoint g = first;
  if (mass != 0.0) g = first / mass;
  double c[3] = {g.GetX(), g.GetY(), g.GetZ()};
  for (double& x : c)
    if (std::fabs(x) < _precision) x = 0.0;
  g = KROMathPoint(c[0], c[1], c[2]);
  if (centre) *centre = g;
  // 6. Inertia about the centre.
  if (inertia) {
    const KROMathPoint cg = centre ? g : _centre;
    const double xg = cg.GetX(), yg = cg.GetY(), zg = cg.GetZ();
    const double A = second[2] + second[1], B = second[2] + second[0], C = second[1] + second[0];
    double M = 0.0;
    for (double x : {A, B, C, second[3], second[4], second[5]}) M = std::max(M, std::fabs(x));
    const double eps = M * _precision * _precision * _precision;
    double Ixx = A - V * yg * yg - V * zg * zg;
    double Iyy = B - V * zg * zg - V * xg * xg;
    double Izz = C - V * xg * xg - V * yg * yg;
    double Pyz = second[3] - yg * zg * V;
    double Pzx = second[4] - xg * zg * V;
    double Pxy = second[5] - xg * yg * V;
    for (double* x : {&Ixx, &Iyy, &Izz, &Pyz, &Pzx, &Pxy})
      if (std::fabs(*x) < eps) *x = 0.0;
    if (std::fabs(Ixx - Iyy) < eps) Ixx = Iyy = 0.5 * (Ixx + Iyy);
    if (std::fabs(Ixx - Izz) < eps) Ixx = Izz = 0.5 * (Ixx + Izz);
    if (std::fabs(Iyy - Izz) < eps) Iyy = Izz = 0.5 * (Iyy + Izz);
    *inertia = KROMath3x3Matrix(KROMathVector(Ixx, -Pxy, -Pzx), KROMathVector(-Pxy, Iyy, -Pyz),
                                KROMathVector(-Pzx, -Pyz, Izz));
  }
}

void KRODynMassProperties3DPLX::CalculateOnLump(KRODomain* lump, double* volume, double* wetArea,
                                                KROMathPoint* firstMoments, double* secondMoments) {
  _mode = 0;
  Clear(volume, wetArea, firstMoments, secondMoments);
  for (int32_t i = 1; i <= lump->GetNbCellUses(); ++i) {
    KROCell* cell = lump->GetCell(i);
    if (!cell || cell->GetDimension() != 3) continue;
    for (int32_t k = 1; k <= cell->GetNbDomains(); ++k) {
      KRODomain* shell = cell->GetDomain(k);
      if (!shell || shell->GetLowDimension() != 2) continue;
      // A volume must be closed: an open shell bounds nothing.
      if (!shell->IsClosed()) RaiseInvalidTopology(pos::kMass3DOpenShell);
      double v = 0.0, a = 0.0, s[6] = {0, 0, 0, 0, 0, 0};
      KROMathPoint m;
      CalculateOnShell(shell, volume ? &v : nullptr, (wetArea && shell->GetLocation() == 1) ? &a : nullptr,
                       firstMoments ? &m : nullptr, secondMoments ? s : nullptr);
      Accumulate(1.0, v, a, m, s, volume, wetArea, firstMoments, secondMoments);
    }
  }
}

void KRODynMassProperties3DPLX::CalculateOnShell(KRODomain* shell, double* volume, double* wetArea,
                                                 KROMathPoint* firstMoments, double* secondMoments) {
  Clear(volume, wetArea, firstMoments, secondMoments);
  _mode = 0;
  const int32_t n = shell->GetNbCellUses();
  const double saved = _precision;
  if (n < 50) _precision *= 0.01;
  if (n < 10) _precision *= 0.01;
  try {
    for (int32_t i = 1; i <= n; ++i) {
      int16_t side = 0;
      KROCell* cell = shell->GetCell(i, &side);
      if (!cell || cell->GetDimension() != 2) continue;
      KROFace* face = static_cast<KROFace*>(cell);
      int16_t orient = 1;
      KROSurface* s = face->GetSurface(&orient);
      double v = 0.0, a = 0.0, sm[6] = {0, 0, 0, 0, 0, 0};
      KROMathPoint m;
      CalculateOnFace(face, volume ? &v : nullptr, wetArea ? &a : nullptr, firstMoments ? &m : nullptr,
                      secondMoments ? sm : nullptr);
      if (volume) *volume += -side * v;
      if (wetArea) *wetArea += orient * a;
      if (firstMoments) *firstMoments = *firstMoments + m * (-side);
      if (secondMoments)
        for (int k = 0; k < 6; ++k) secondMoments[k] += -side * sm[k];
      if (kTrace) {
        KROPLXOutput& out = KROPLXOutput::_std_out;
        out << "Face " << face->GetPersistentTag() << " " << (s ? s->IsA() : "") << " Side=" << side
            << " FaceOri=" << orient;
        if (volume) out << " volume " << -side * v << " (shell " << *volume << ")";
        if (wetArea) out << " area   " << orient * a << " (shell " << *wetArea << ")";
        if (firstMoments) TracePoint(m * (-side));
        out << "\n";
      }
    }
  } catch (...) {
    // The precision is this object's own setting, not the factory's.
    _precision = saved;
    throw;
  }
  _precision = saved;
  if (kTrace) {
    if (volume) KROPLXOutput::_std_out << "Shell " << shell->GetPersistentTag() << " Volume=" << *volume << "\n";
    if (wetArea) KROPLXOutput::_std_out << "Shell " << shell->GetPersistentTag() << " Area  =" << *wetArea << "\n";
  }
}

void KRODynMassProperties3DPLX::CalculateOnSkin(KRODomain* shell, double* area, KROMathPoint* firstMoments,
                                                double* secondMoments) {
  _mode = 1;
  Clear(nullptr, area, firstMoments, secondMoments);
  double total = 0.0;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    KROCell* cell = shell->GetCell(i);
    if (!cell || cell->GetDimension() != 2) continue;
    KROFace* face = static_cast<KROFace*>(cell);
    int16_t orient = 1;
    KROSurface* s = face->GetSurface(&orient);
    double a = 0.0, sm[6] = {0, 0, 0, 0, 0, 0};
    KROMathPoint m;
    CalculateOnFace(face, nullptr, &a, firstMoments ? &m : nullptr, secondMoments ? sm : nullptr);
    total += orient * a;
    if (firstMoments) *firstMoments = *firstMoments + m * orient;
    if (secondMoments)
      for (int k = 0; k < 6; ++k) secondMoments[k] += orient * sm[k];
    if (kTrace) {
      KROPLXOutput& out = KROPLXOutput::_std_out;
      out << "Face " << face->GetPersistentTag() << " " << (s ? s->IsA() : "") << " FaceOri=" << orient;
      if (area) out << " area   " << orient * a << " (shell " << total << ")";
      if (firstMoments) TracePoint(m * orient);
      out << "\n";
    }
  }
  if (area) *area = total;
  if (firstMoments && total != 0.0) *firstMoments = *firstMoments / total;
  if (kTrace && area) KROPLXOutput::_std_out << "Skin " << shell->GetPersistentTag() << " Area  =" << total << "\n";
}

void KRODynMassProperties3DPLX::CalculateOnWire(KRODomain* wire, KROMathPoint* centre, double* secondMoments) {
  double length = 0.0, sm[6] = {0, 0, 0, 0, 0, 0};
  KROMathPoint first;
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    KROCell* cell = wire->GetCell(i);
    if (!cell || cell->GetDimension() != 1) continue;
    KROEdge* edge = static_cast<KROEdge*>(cell);
    {
      KRODynMassProperties1DOnEdge* lp = CreateMassProperties1DOnEdgeNUVO(edge);
      std::unique_ptr<KRODynMassProperties1DOnEdge> keep(lp);
      length += lp->GetLength();
    }
    KROMathPoint m;
    double s[6] = {0, 0, 0, 0, 0, 0};
    CalculateOnEdge(edge, &m, s);
    first = first + m;
    for (int k = 0; k < 6; ++k) sm[k] += s[k];
  }
  _wireLength = length;
  if (centre) {
    if (length != 0.0) first = first * (1.0 / length);
    *centre = first;
  }
  if (secondMoments)
    for (int k = 0; k < 6; ++k) secondMoments[k] = sm[k];
}

void KRODynMassProperties3DPLX::CalculateOnEdge(KROEdge* edge, KROMathPoint* firstMoments, double* secondMoments) {
  int16_t orient = 1;
  KROEdgeCurve* curve = edge->GetCurve(&orient);
  if (!curve) RaiseInvalidTopology(pos::kMass3DNoEdgeCurve);
  KROCrvParam ps, pe;
  if (!edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) {
    KROCrvLimits lim;
    curve->GetLimits(lim);
    ps = orient > 0 ? lim.GetLow() : lim.GetHigh();
    pe = orient > 0 ? lim.GetHigh() : lim.GetLow();
  }
  KROCurveEquations eq(curve);
  const double t0 = ps.GetParam(), t1 = pe.GetParam();
  if (firstMoments) {
    double c[3];
    for (int i = 0; i < 3; ++i) {
      KROCurveGravityFunctionX g(eq.Get(0), eq.Get(1), eq.Get(2), i);
      c[i] = orient * g.Integrate(t0, t1, _precision);
    }
    *firstMoments = KROMathPoint(c[0], c[1], c[2]);
  }
  if (secondMoments) {
    const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {2, 0}, {0, 1}};
    for (int k = 0; k < 6; ++k) {
      KROInertiaFunctionX f(eq.Get(pairs[k][0]), eq.Get(pairs[k][1]));
      secondMoments[k] = orient * f.Integrate(t0, t1, _precision);
    }
  }
}

void KRODynMassProperties3DPLX::CalculateOnFace(KROFace* face, double* volume, double* area,
                                                KROMathPoint* firstMoments, double* secondMoments) {
  if (!face) RaiseInvalidTopology(pos::kMass3DNoFace);
  KROClientFace client(face);
  CalculateOnClientFace(&client, volume, area, firstMoments, secondMoments);
}

namespace {

// The integrands of one face, deleted with it.
struct FaceIntegrands {
  std::unique_ptr<KROVolumeFunctionXY> volume;
  std::unique_ptr<KROWetAreaFunctionXY> area;
  std::unique_ptr<KROInertiaFunctionXY> inertia[6];
  std::unique_ptr<KROGravityFunctionXY> gravity[3];
};

}  // namespace

void KRODynMassProperties3DPLX::CalculateOnClientFace(KROClientFace* face, double* volume, double* area,
                                                      KROMathPoint* firstMoments, double* secondMoments) {
  Clear(volume, area, firstMoments, secondMoments);
  if (!face) RaiseInvalidTopology(pos::kMass3DNoFace);
  _surface = face->GetSurface();
  if (!_surface) RaiseInvalidTopology(pos::kMass3DNoSurface);
  const KROSurLimits* box = face->Get2DBoundingBox();
  if (!box || box->IsEmpty()) RaiseInvalidTopology(pos::kMass3DNoBox);
  _box = *box;
  _box.GetExtremities(_u0, _u1, _v0, _v1);
  _u0 = 0.5 * (_u0 + _u1);
  std::unique_ptr<Equations> eq(new Equations(_surface));
  _equations = eq.get();
  _x = const_cast<KROMathFunctionXY*>(eq->surface.Get(0));
  _y = const_cast<KROMathFunctionXY*>(eq->surface.Get(1));
  _z = const_cast<KROMathFunctionXY*>(eq->surface.Get(2));
  // 2. Integrands of what is asked.
  FaceIntegrands fi;
  const KROMathFunctionXY* xyz[3] = {_x, _y, _z};
  const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {2, 0}, {0, 1}};
  if (volume) fi.volume.reset(new KROVolumeFunctionXY(_x, _y, _z, _z0));
  if (area) fi.area.reset(new KROWetAreaFunctionXY(_x, _y, _z));
  if (secondMoments)
    for (int k = 0; k < 6; ++k) {
      fi.inertia[k].reset(new KROInertiaFunctionXY(_x, _y, _z, _z0, xyz[pairs[k][0]], xyz[pairs[k][1]]));
      fi.inertia[k]->SetAreaMode(_mode);
    }
  if (firstMoments)
    for (int k = 0; k < 3; ++k) {
      fi.gravity[k].reset(new KROGravityFunctionXY(_x, _y, _z, _z0, xyz[k]));
      fi.gravity[k]->SetAreaMode(_mode);
    }
  _volumeFct = fi.volume.get();
  _areaFct = fi.area.get();
  for (int k = 0; k < 6; ++k) _inertiaFct[k] = fi.inertia[k].get();
  for (int k = 0; k < 3; ++k) _gravityFct[k] = fi.gravity[k].get();
  // 3. Kind of surface.
  _isPlane = _isCylinderLike = 0;
  if (_surface->IsATypeOf(KROTypePlane)) {
    _isPlane = 1;
    const KROMathPlane mp = static_cast<KROPlane*>(_surface)->GetMathPlane();
    mp.GetOrigin().GetCoord(_planeOrigin);
    mp.GetNormal().GetCoord(_planeNormal);
  } else if (_surface->IsATypeOf(KROTypeCylinder)) {
    _isCylinderLike = 1;
    _axis = static_cast<KROCylinder*>(_surface)->GetAxis();
    _direction = _axis.GetThirdDirection();
  } else if (_surface->IsATypeOf(KROTypeTabulatedCylinder)) {
    _isCylinderLike = 1;
    _direction = static_cast<KROTabulatedCylinder*>(_surface)->GetDirection();
  }
  // 4-5. The boundary, with the gaps between pcurves that do not meet.
  struct Reset {
    KRODynMassProperties3DPLX* self;
    ~Reset() {
      self->_equations = nullptr;
      self->_x = self->_y = self->_z = nullptr;
      self->_volumeFct = nullptr;
      self->_areaFct = nullptr;
      for (auto*& f : self->_inertiaFct) f = nullptr;
      for (auto*& f : self->_gravityFct) f = nullptr;
    }
  } reset{this};
  face->StartBoundaryIterator();
  bool firstOfFace = true, haveLoop = false;
  KROSurParam loopStart, prevEnd;
  short o = 0, fresh = 0;
  int tag = 0;
  KROCrvParam start, end;
  while (KROPCurve* pc = face->NextPCurve(o, start, end, fresh, tag)) {
    const double tol = _precision * std::pow(0.1, PCurveHalvings(pc));
    const double factor = o == 1 ? 1.0 : (o == -1 ? -1.0 : 0.0);
    const KROSurParam p0 = pc->EvalSurParam(start), p1 = pc->EvalSurParam(end);
    const KROSurParam S = factor > 0 ? p0 : p1, E = factor > 0 ? p1 : p0;
    if (fresh || firstOfFace) {
      if (!firstOfFace && haveLoop && Differ(prevEnd, loopStart))
        CalculateOnFaceGap(prevEnd, loopStart, volume, area, firstMoments, secondMoments);
      loopStart = S;
      haveLoop = true;
    } else if (Differ(S, prevEnd)) {
      CalculateOnFaceGap(prevEnd, S, volume, area, firstMoments, secondMoments);
    }
    prevEnd = E;
    firstOfFace = false;
    double v = 0.0, a = 0.0, s[6] = {0, 0, 0, 0, 0, 0};
    KROMathVector m;
    CalculateOnPCurve(start, end, pc, volume ? &v : nullptr, area ? &a : nullptr, secondMoments ? s : nullptr,
                      firstMoments ? &m : nullptr, tol);
    Accumulate(factor, v, a, KROMathPoint::FromVector(m), s, volume, area, firstMoments, secondMoments);
    if (kTrace) {
      KROPLXOutput& out = KROPLXOutput::_std_out;
      out << " Edge " << tag << " Side=" << o << " IsoType=" << pc->GetIsoType() << " Multiply=" << factor << "\n";
      if (volume) out << " Volume " << factor * v << "\n";
      if (area) out << " Area   " << factor * a << "\n";
      if (firstMoments) {
        out << " COG ";
        TracePoint(KROMathPoint::FromVector(m * factor));
        out << "\n";
      }
      if (secondMoments) {
        out << " IData";
        for (double x : s) out << " " << factor * x;
        out << "\n";
      }
    }
  }
  face->EndBoundaryIterator();
  if (haveLoop && Differ(prevEnd, loopStart))
    CalculateOnFaceGap(prevEnd, loopStart, volume, area, firstMoments, secondMoments);
}

void KRODynMassProperties3DPLX::CalculateOnFaceGap(const KROSurParam& from, const KROSurParam& to, double* volume,
                                                   double* area, KROMathPoint* firstMoments,
                                                   double* secondMoments) {
  KROGeoFactory* factory = _surface->GetFactory();
  double v = 0.0, a = 0.0, s[6] = {0, 0, 0, 0, 0, 0};
  KROMathVector m;
  {
    KROFactoryTransaction scratch(factory);  // the gap's line goes once it is measured
    KROPLine* line = factory->CreatePLine(KROSurParam(from.GetU(), from.GetV()),
                                          KROSurParam(to.GetU(), to.GetV()), _surface);
    KROCrvLimits lim;
    line->GetLimits(lim);
    CalculateOnPCurve(lim.GetLow(), lim.GetHigh(), line, volume ? &v : nullptr, area ? &a : nullptr,
                      secondMoments ? s : nullptr, firstMoments ? &m : nullptr, _precision);
  }
  Accumulate(1.0, v, a, KROMathPoint::FromVector(m), s, volume, area, firstMoments, secondMoments);
  if (kTrace) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    out << " Traitement gap UV entre " << from.ToString() << " et " << to.ToString() << ":\n";
    if (volume) out << " Volume " << v << "\n";
    if (area) out << " Area   " << a << "\n";
  }
}

namespace {

// Nodes and weights of the 10-point Gauss-Legendre rule on [-1, 1] (the
// positive half; the rule is symmetric).
const double kGaussX[5] = {0.1488743389816312108848260, 0.4333953941292471907992659, 0.6794095682990244062343274,
                           0.8650633666889845107320967, 0.9739065285171717200779640};
const double kGaussW[5] = {0.2955242247147528701738930, 0.2692667193099963550912269, 0.2190863625159820439955349,
                           0.1494513491505805931457763, 0.0666713443219471324436046};

// The parameter lengths over which the integrands of an elementary surface
// stay polynomials of low degree (planes, the straight directions of
// cylinders and cones) or trigonometric polynomials of low degree over a
// quarter turn (the angles of cylinders, cones, spheres and tori). False
// for the other surfaces.
bool ElementarySpans(const KROSurface* s, double& spanU, double& spanV) {
  const bool plane = s->IsATypeOf(KROTypePlane), sphere = s->IsATypeOf(KROTypeSphere);
  if (!plane && !sphere && !s->IsATypeOf(KROTypeCylinder) && !s->IsATypeOf(KROTypeCone) &&
      !s->IsATypeOf(KROTypeTorus))
    return false;
  spanU = s->IsUPeriodic() ? 0.25 * s->GetUPeriod() : KROMathInfinite;
  spanV = s->IsVPeriodic() ? 0.25 * s->GetVPeriod() : KROMathInfinite;
  if (sphere) {
    // The latitude: a quarter turn is half its whole range.
    KROSurLimits ml;
    s->GetMaxLimits(ml);
    spanV = 0.5 * (ml.GetVMax() - ml.GetVMin());
  }
  return spanU > 0.0 && spanV > 0.0;
}

// The integral of f over [u0, u1] x [v0, v1]: on elementary surfaces by the
// 10 x 10 Gauss rule on every pair of spans (exact to rounding for the
// integrands of volumes, areas and moments there), otherwise adaptively to
// the tolerance.
double RectangleIntegral(const KROSurface* s, const KROMathFunctionXY* f, double u0, double u1, double v0, double v1,
                         double tolerance) {
  double spanU, spanV;
  if (!ElementarySpans(s, spanU, spanV)) return f->IntegrateRelative(u0, u1, v0, v1, tolerance);
  const int nu = std::max(1, static_cast<int>(std::ceil(std::fabs(u1 - u0) / spanU - kro_tol::kAccumulatedRounding)));
  const int nv = std::max(1, static_cast<int>(std::ceil(std::fabs(v1 - v0) / spanV - kro_tol::kAccumulatedRounding)));
  const double du = (u1 - u0) / nu, dv = (v1 - v0) / nv;
  double total = 0.0;
  for (int i = 0; i < nu; ++i) {
    const double cu = u0 + (i + 0.5) * du;
    for (int j = 0; j < nv; ++j) {
      const double cv = v0 + (j + 0.5) * dv;
      double sum = 0.0;
      for (int a = 0; a < 10; ++a) {
        const double xa = (a < 5 ? -kGaussX[4 - a] : kGaussX[a - 5]) * 0.5 * du;
        const double wa = a < 5 ? kGaussW[4 - a] : kGaussW[a - 5];
        for (int b = 0; b < 10; ++b) {
          const double xb = (b < 5 ? -kGaussX[4 - b] : kGaussX[b - 5]) * 0.5 * dv;
          const double wb = b < 5 ? kGaussW[4 - b] : kGaussW[b - 5];
          sum += wa * wb * f->Eval(cu + xa, cv + xb);
        }
      }
      total += sum * 0.25 * du * dv;
    }
  }
  return total;
}

}  // namespace

void KRODynMassProperties3DPLX::CalculateOnPCurve(const KROCrvParam& start, const KROCrvParam& end,
                                                  KROPCurve* pcurve, double* volume, double* area,
                                                  double* secondMoments, KROMathVector* firstMoments,
                                                  double tolerance) {
  if (volume) *volume = 0.0;
  if (area) *area = 0.0;
  if (firstMoments) *firstMoments = KROMathVector();
  if (secondMoments)
    for (int k = 0; k < 6; ++k) secondMoments[k] = 0.0;
  // 1. Kind: iso lines of the parameter plane, or general.
  enum { General, IsoU, IsoV } kind = General;
  const KROSurParam ps = pcurve->EvalSurParam(start), pe = pcurve->EvalSurParam(end);
  if (pcurve->IsATypeOf(KROTypePLine)) {
    if (std::fabs(pe.GetU() - ps.GetU()) < KROEpsg)
      kind = IsoU;
    else if (std::fabs(pe.GetV() - ps.GetV()) < KROEpsg)
      kind = IsoV;
  }
  const double u1 = ps.GetU(), vs = ps.GetV(), ve = pe.GetV();
  // The plane's area of the rectangle [u0, u1] x [vs, ve].
  auto planeArea = [&]() {
    const KROMathPoint A = _surface->EvalPoint(_u0, vs), B = _surface->EvalPoint(u1, vs),
                       C = _surface->EvalPoint(u1, ve);
    const KROMathVector n(_planeNormal[0], _planeNormal[1], _planeNormal[2]);
    return n * ((B - A) ^ (C - B));
  };
  // 5. A general pcurve: the first form of the double integral with v(t).
  auto general = [&](bool areaOnly) {
    KROPCurveEquations pq(pcurve);
    const KROMathFunctionX* uf = pq.Get(0);
    const KROMathFunctionX* vf = pq.Get(1);
    const double t0 = start.GetParam(), t1 = end.GetParam();
    if (area) {
      KROWetAreaFunctionXY f(_x, _y, _z, vf);
      *area = f.IntegrateRelative(t0, t1, _u0, *uf, tolerance);
    }
    if (areaOnly) return;
    if (volume) {
      KROVolumeFunctionXY f(_x, _y, _z, _z0, vf);
      f.SetAreaMode(_mode);
      *volume = f.IntegrateRelative(t0, t1, _u0, *uf, tolerance);
    }
    const KROMathFunctionXY* xyz[3] = {_x, _y, _z};
    if (firstMoments) {
      double c[3];
      for (int k = 0; k < 3; ++k) {
        KROGravityFunctionXY f(_x, _y, _z, _z0, xyz[k], vf);
        f.SetAreaMode(_mode);
        c[k] = f.IntegrateRelative(t0, t1, _u0, *uf, tolerance);
      }
      *firstMoments = KROMathVector(c[0], c[1], c[2]);
    }
    if (secondMoments) {
      const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {2, 0}, {0, 1}};
      for (int k = 0; k < 6; ++k) {
        KROInertiaFunctionXY f(_x, _y, _z, _z0, xyz[pairs[k][0]], xyz[pairs[k][1]], vf);
        f.SetAreaMode(_mode);
        secondMoments[k] = f.IntegrateRelative(t0, t1, _u0, *uf, tolerance);
      }
    }
  };
  // 2. Faces whose normal has no z component: area only, in volume mode.
  const bool flat =
      _mode == 0 && ((_isPlane && std::fabs(_planeNormal[2]) < KROEpsg) ||
                     (_isCylinderLike && std::fabs(_direction.GetX()) < KROEpsg &&
                      std::fabs(_direction.GetY()) < KROEpsg));
  if (flat) {
    if (!area) return;
    if (kind == IsoU)
      *area = _isPlane ? planeArea()
                       : (_areaFct ? RectangleIntegral(_surface, _areaFct, _u0, u1, vs, ve, tolerance) : 0.0);
    else if (kind == General)
      general(true);
    return;
  }
  // 3. Iso-v: dv = 0 along it.
  if (kind == IsoV) return;
  // 4. Iso-u at u1: the rectangle [u0, u1] x [vs, ve].
  if (kind == IsoU) {
    if (std::fabs(u1 - _u0) < KROSqrtEpsg) return;
    if (kTrace && volume) KROPLXOutput::_std_out << "|u-_umin|=" << std::fabs(u1 - _u0) << "\n";
    if (volume && _volumeFct) *volume = RectangleIntegral(_surface, _volumeFct, _u0, u1, vs, ve, tolerance);
    if (area) {
      if (_isPlane)
        *area = planeArea();
      else if (_areaFct)
        *area = RectangleIntegral(_surface, _areaFct, _u0, u1, vs, ve, tolerance);
    }
    if (firstMoments) {
      double c[3] = {0, 0, 0};
      for (int k = 0; k < 3; ++k)
        if (_gravityFct[k]) c[k] = RectangleIntegral(_surface, _gravityFct[k], _u0, u1, vs, ve, tolerance);
      *firstMoments = KROMathVector(c[0], c[1], c[2]);
    }
    if (secondMoments)
      for (int k = 0; k < 6; ++k)
        if (_inertiaFct[k])
          secondMoments[k] = RectangleIntegral(_surface, _inertiaFct[k], _u0, u1, vs, ve, tolerance);
    return;
  }
  general(false);
}

KRODynMassProperties3D* CreateMassProperties3DNUVO(const KROBody* body) {
  if (!body) {
    RaiseInvalidTopology(pos::kMass3DNullBody);
  }
  KROTopOpCheckArgument(body, "the body to measure");
  return new KRODynMassProperties3DPLX(body, 0.01);
}
