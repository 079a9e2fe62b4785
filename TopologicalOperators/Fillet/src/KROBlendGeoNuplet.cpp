// The geometric solution of a blend step on a piece of the connect solver.
#include "KROBlendGeoNuplet.h"

#include <cstdlib>
#include <utility>

#include "KROConnectPiece.h"
#include "KROError.h"
#include "KROPLXOutput.h"
#include "KROSurParam.h"
#include "KROCurve.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROSurface.h"

namespace {

// "RunBlendDeformation", read once when the library is loaded: set (any
// value) lets the solutions deform.
const bool kRunBlendDeformation = std::getenv("RunBlendDeformation") != nullptr;

}  // namespace

KROBlendGeoNuplet::KROBlendGeoNuplet(KROConnectPiece* const piece, KROGeoFactory* factory, int n)
    : _piece(piece),
      _curveTracks(static_cast<size_t>(n > 0 ? n : 0), nullptr),
      _pointTracks(static_cast<size_t>(n > 0 ? n : 0), nullptr),
      _factory(factory),
      _dimension(n > 0 ? n : 0) {}

void KROBlendGeoNuplet::AdoptPiece(std::unique_ptr<KROConnectPiece> piece) {
  if (piece) _piece = piece.get();
  _ownedPiece = std::move(piece);
}

KROBlendGeoNuplet::~KROBlendGeoNuplet() {
  _piece = nullptr;
  _factory = nullptr;
}

int KROBlendGeoNuplet::PieceTrack(int i) const {
  if (i == _guide) return -1;
  return _guide >= 0 && i > _guide ? i - 1 : i;
}

KROGeometry* KROBlendGeoNuplet::BuildTrack(int i) {
  const int t = PieceTrack(i);
  if (!_piece || t < 0 || t > 1) return nullptr;
  return _piece->BuildTrack(t);
}

KROGeometry* KROBlendGeoNuplet::GetTrack(int i) {
  if (i < 0 || i >= _dimension) return nullptr;
  const size_t k = static_cast<size_t>(i);
  if (_curveTracks[k]) return _curveTracks[k];
  if (_pointTracks[k]) return _pointTracks[k];
  KROGeometry* g = BuildTrack(i);
  if (dynamic_cast<KROCurve*>(g))
    _curveTracks[k] = g;
  else if (dynamic_cast<KROMacroPoint*>(g))
    _pointTracks[k] = g;
  return g;
}

int16_t KROBlendGeoNuplet::GetTrackDimension(int i) { return dynamic_cast<KROCurve*>(GetTrack(i)) ? 1 : 0; }

bool KROBlendGeoNuplet::IsCurve(int i) { return GetTrackDimension(i) == 1; }

void KROBlendGeoNuplet::SetTrack(int i, KROGeometry* track) {
  if (i < 0 || i >= _dimension) KRO_FILLET_RAISE(KROFilletBadTopology);
  const size_t k = static_cast<size_t>(i);
  if (dynamic_cast<KROCurve*>(track))
    _curveTracks[k] = track;
  else if (dynamic_cast<KROMacroPoint*>(track))
    _pointTracks[k] = track;
  else
    KRO_FILLET_RAISE(KROFilletBadTopology);
}

int16_t KROBlendGeoNuplet::GetTrackOrientation(int i) {
  const int t = PieceTrack(i);
  if (!_piece || t < 0 || t > 1) return 2;
  const int sense = _piece->GetSense(t);
  if (sense == 1 || sense == 2) return 1;
  if (sense == -1 || sense == -2) return -1;
  return 2;
}

int32_t KROBlendGeoNuplet::GetSide(int i) {
  const int t = PieceTrack(i);
  if (t < 0) return 0;
  return _piece && t <= 1 ? _piece->GetSide(t) : 0;
}

int32_t KROBlendGeoNuplet::GetSuppReference() {
  for (int i = 0; i < _dimension; ++i)
    if (i != _guide && IsCurve(i)) return i;
  return 0;
}

unsigned char KROBlendGeoNuplet::IsClosed() {
  if (KROTopRibGeoNuplet::IsClosed()) return 1;
  return _piece && _piece->IsClosed() ? 1 : 0;
}

void KROBlendGeoNuplet::GetPointOnTrack(int i, const KROCrvParam& p, int j, KROCrvParam& q) {
  // Every track of a piece runs on the piece's parameter.
  const int from = PieceTrack(i), to = PieceTrack(j);
  double w = p.GetParam();
  if (_piece && from >= 0 && to >= 0) w = _piece->GetParamOnTrack(from, w, to);
  q = KROCrvParam(w, dynamic_cast<KROCurve*>(GetTrack(j)));
}

KROCrvParam* KROBlendGeoNuplet::GetEndParam(int i, int side) {
  std::unique_ptr<KROCrvParam> result;
  if (i == _guide) {
    for (int k = 0; k < _dimension && !result; ++k) {
      if (k == _guide || !IsCurve(k)) continue;
      KROCurve* curve = static_cast<KROCurve*>(GetTrack(k));
      KROCrvLimits limits;
      curve->GetLimits(limits);
      const KROCrvParam end(side * GetTrackOrientation(k) == 1 ? limits.GetHighValue() : limits.GetLowValue(), curve);
      result.reset(new KROCrvParam());
      GetPointOnTrack(k, end, i, *result);
    }
    if (!result) return nullptr;
  } else {
    if (!IsCurve(i)) KRO_FILLET_RAISE(KROFilletBadTopology);
    double w0 = 0.0, w1 = 0.0;
    _piece->GetRange(w0, w1);
    result.reset(new KROCrvParam(side * GetTrackOrientation(i) == 1 ? w1 : w0, static_cast<KROCurve*>(GetTrack(i))));
  }
  std::unique_ptr<KROCrvParam>& slot = _endParams[side == -1 ? 0 : 1];
  slot = std::move(result);
  return slot.get();
}

void KROBlendGeoNuplet::SetPosGuide(int i, int count) {
  if (count != 1) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  _guide = i;
}

int KROBlendGeoNuplet::GetPosGuide(int k) const {
  if (k != 1) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  return _guide;
}

int32_t KROBlendGeoNuplet::IsTwisted(const KROCrvParam& p1, const KROCrvParam& p2, int track, int posA, int posB,
                                     int& which) {
  which = 0;
  const int t = PieceTrack(track);
  if (!_piece || t < 0) return 0;
  const bool along = GetCommonTrackOrientation() == 1;
  const double a = along ? p1.GetParam() : p2.GetParam(), b = along ? p2.GetParam() : p1.GetParam();
  const int twist = _piece->IsTwisted(a, b, t);
  if (twist == 1) which = posA;
  if (twist == 2) which = posB;
  return twist;
}

void KROBlendGeoNuplet::ComputeSurface(const KROCrvParam& start, const KROCrvParam& end, int track, long code,
                                       int border1, int border2, KROPCurve** pcurves, KROSurface*& surface,
                                       int& orientation, KROCrvLimits* limits) {
  const bool curve1 = IsCurve(border1), curve2 = IsCurve(border2);
  if (!curve1 && !curve2) {
    for (int k = 0; k < 4; ++k) pcurves[k] = nullptr;
    orientation = 0;
    return;
  }
  const int t = PieceTrack(track), b1 = PieceTrack(border1), b2 = PieceTrack(border2);
  // The piece takes the borders in the order given, so the code's bits 1
  // and 2 stay with them.
  const bool along = GetCommonTrackOrientation() == 1;
  const double w0 = along ? start.GetParam() : end.GetParam(), w1 = along ? end.GetParam() : start.GetParam();
  KROPCurve* got[4] = {nullptr, nullptr, nullptr, nullptr};
  KROCrvLimits lims[4];
  surface = nullptr;
  if (_piece && t >= 0 && b1 >= 0 && b2 >= 0)
    surface = _piece->ComputeSurface(w0, w1, t, code, b1, b2, got, orientation, lims);
  if (!surface) KRO_FILLET_RAISE(KROFilletInternal);
  const int across[2] = {orientation == 1 ? 1 : 3, orientation == 1 ? 3 : 1};
  pcurves[1] = got[across[0]];
  limits[1] = lims[across[0]];
  pcurves[3] = got[across[1]];
  limits[3] = lims[across[1]];
  pcurves[0] = got[0];
  limits[0] = lims[0];
  pcurves[2] = got[2];
  limits[2] = lims[2];
  // A border that is a point has no pcurve.
  const bool curves[2] = {curve1, curve2};
  for (int k = 0; k < 2; ++k) {
    if (curves[k] || !pcurves[2 * k]) continue;
    if (_factory) _factory->Remove(pcurves[2 * k]);
    pcurves[2 * k] = nullptr;
    limits[2 * k] = KROCrvLimits();
  }
}

int32_t KROBlendGeoNuplet::Deform(KROCrvParam*, KROCrvParam*, KROSurParam* startTargets, KROSurParam* endTargets,
                                  KROMathVector2D*, KROMathVector2D*, KROMathVector2D*, KROMathVector2D*) {
  if (!kRunBlendDeformation) return -2;
  // The targets of the supports the piece has tracks on.
  const KROSurParam* start[2] = {nullptr, nullptr};
  const KROSurParam* end[2] = {nullptr, nullptr};
  for (int i = 0; i < _dimension; ++i) {
    const int t = PieceTrack(i);
    if (t < 0 || t > 1) continue;
    start[t] = startTargets ? &startTargets[i] : nullptr;
    end[t] = endTargets ? &endTargets[i] : nullptr;
  }
  try {
    if (!_piece || _piece->Deform(start, end) != 0) KRO_FILLET_RAISE(KROFilletInternal);
  } catch (const KROErrorThrow& e) {
    e.Get()->Flush();
    if (KROFilletTracing())
      KROPLXOutput::_std_out << "SetDeformationData: Not implemented yet for that type of Ribbon." << "\n";
    return -1;
  }
  return 1;
}
