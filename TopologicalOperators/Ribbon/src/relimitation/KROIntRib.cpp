// The intersection ribbon, the solution of an intersection nuplet and the
// record of a vertex where three faces meet.
#include "KROIntRib.h"

#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeometry.h"
#include "KRORibErrors.h"

// Keeps one solution of intersecting two support surfaces: a single edge curve that serves as the
// track on both, with the surfaces, their orientations, the matter side on each and the two end
// parameters. The surfaces and the curve are only pointed to, while the end parameters belong to
// the solution and are deleted with it. Separately, KROIntVertex answers which cell or third face
// goes with given faces where three faces meet.
KRO_DEFINE_CLASS_POOL(KROIntRib, 10)

KROIntRib::~KROIntRib() = default;

// ------------------------------------------------------------ the solution

KROIntRibGeoNuplet::KROIntRibGeoNuplet(const KROIntRibGeoNuplet* o)
    : KROTopRibGeoNuplet(o),
      _factory(o ? o->_factory : nullptr),
      _left(o ? o->_left : nullptr),
      _right(o ? o->_right : nullptr),
      _leftOrientation(o ? o->_leftOrientation : 0),
      _rightOrientation(o ? o->_rightOrientation : 0),
      _curve(o ? o->_curve : nullptr),
      _leftSide(o ? o->_leftSide : 0),
      _rightSide(o ? o->_rightSide : 0) {
  // The end parameters are cloned rather than shared because each solution deletes its own.
  if (!o) return;
  if (o->_start) _start = new KROCrvParam(*o->_start);
  if (o->_end) _end = new KROCrvParam(*o->_end);
  _references[0] = o->_references[0];
  _references[1] = o->_references[1];
}

KROIntRibGeoNuplet::~KROIntRibGeoNuplet() {
  delete _start;
  delete _end;
}

// Solutions number their tracks 0 and 1, while nuplets number supports 1 and 2. Both numbers give
// the same curve here; another number raises.
KROGeometry* KROIntRibGeoNuplet::GetTrack(int i) {
  if (i != 0 && i != 1) KRO_RIB_RAISE(KRORibBadSupportNumber);
  return _curve;
}

KROPCurve* KROIntRibGeoNuplet::GetReference(int i) { return i == 0 || i == 1 ? _references[i] : nullptr; }

KROCrvParam* KROIntRibGeoNuplet::GetEndParam(int, int side) { return side == -1 ? _start : _end; }

void KROIntRibGeoNuplet::SetTrack(int, KROGeometry* track) {
  KROEdgeCurve* curve = dynamic_cast<KROEdgeCurve*>(track);
  if (!curve) KRO_RIB_RAISE(KRORibBadSupportNumber);
  _curve = curve;
}

int32_t KROIntRibGeoNuplet::GetSide(int i) {
  if (i == 0) return _leftSide;
  if (i == 1) return _rightSide;
  KRO_RIB_RAISE(KRORibBadSupportNumber);
}

// The first call for a side allocates its parameter and later calls overwrite it in place. A side
// other than -1 means the end.
void KROIntRibGeoNuplet::SetEndParam(int side, const KROCrvParam& param) {
  KROCrvParam*& slot = side == -1 ? _start : _end;
  if (!slot)
    slot = new KROCrvParam(param);
  else
    *slot = param;
}

void KROIntRibGeoNuplet::SetReference(int i, KROPCurve* pcurve) {
  if (i == 0 || i == 1) _references[i] = pcurve;
}

bool KROIntRibGeoNuplet::IsContaining(const KROCurve* curve, int* orientation) const {
  if (orientation) *orientation = 0;
  if (!_curve || !curve) return false;
  if (curve == _curve) {
    if (orientation) *orientation = 1;
    return true;
  }
  const int16_t o = _curve->GetOrientation(curve);
  if (o == 0) return false;
  if (orientation) *orientation = o > 0 ? 1 : -1;
  return true;
}

// Returns 0 when the edge's curve is not part of the track. Otherwise the curve's sense is flipped
// if edge and common track disagree: with r = 1, edge orientation -1 and common orientation 1 the
// result is -1.
int KROIntRibGeoNuplet::GetRelativeOrientation(KROEdge* edge) {
  if (!edge) return 0;
  int16_t edgeOrientation = 2;
  KROEdgeCurve* ec = edge->GetCurve(&edgeOrientation);
  int r = 0;
  if (!IsContaining(ec, &r)) return 0;
  const int16_t common = GetCommonTrackOrientation();
  if ((edgeOrientation == 1 && common == -1) || (edgeOrientation == -1 && common == 1)) return -r;
  return r;
}

// ------------------------------------------------------------ three faces at a vertex

namespace {

int PositionOf(const KROFace* const faces[3], const KROFace* f) {
  for (int k = 0; k < 3; ++k)
    if (f && faces[k] == f) return k;
  return -1;
}

}  // namespace

// Null b or c are not required, but a is. The positions are written even when the answer is false,
// with -1 for a face that is null or absent.
bool KROIntVertex::Contains(const KROFace* a, const KROFace* b, const KROFace* c, int* ia, int* ib, int* ic) const {
  const int pa = PositionOf(faces, a), pb = PositionOf(faces, b), pc = PositionOf(faces, c);
  if (ia) *ia = pa;
  if (ib) *ib = pb;
  if (ic) *ic = pc;
  return pa >= 0 && (!b || pb >= 0) && (!c || pc >= 0);
}

bool KROIntVertex::Contains(const KROCell* a, const KROCell* b, const KROCell* c) const {
  auto in = [this](const KROCell* x) { return x && (cells[0] == x || cells[1] == x || cells[2] == x); };
  return in(a) && (!b || in(b)) && (!c || in(c));
}

// The cell at position k lies between faces k and k+1, and cells[2] closes the ring between faces
// 2 and 0. Positions 0 and 2 are not consecutive, so they give cells[2]. Without a usable second
// face, a's own cell is taken, or the one before it if that is null.
KROCell* KROIntVertex::GetCellOnFace(const KROFace* a, const KROFace* b) const {
  const int pa = PositionOf(faces, a);
  if (pa < 0) return nullptr;
  const int pb = PositionOf(faces, b);
  if (b && pb >= 0 && pb != pa) {
    if (pb == pa + 1) return cells[pa];
    if (pa == pb + 1) return cells[pb];
    return cells[2];
  }
  if (cells[pa]) return cells[pa];
  return cells[pa == 0 ? 2 : pa - 1];
}

KROFace* KROIntVertex::GetThirdFace(const KROFace* a, const KROFace* b) const {
  for (KROFace* f : faces)
    if (f != a && f != b) return f;
  return nullptr;
}
