// The contacts that the tool offers (where a new nuplet enters and leaves)
// placed on a freshly solved nuplet's tracks, and the end of one nuplet
// placed on the tracks of another.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInclusionOperators.h"
#include "KROMacroPoint.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROSupContact.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROVertex.h"
#include "KROXParam.h"

namespace {

// A contact that cannot be placed: bad side, index or contact array, or a
// vertex that moved under the inclusion.
constexpr unsigned int kBadInclusion = 0x20008;
// Contacts included at most by one step: the init and one exit.
constexpr int kMaxInclusions = 2;
// Support kind bit of a support the nuplet rolls on.
constexpr int kKindRolling = 1;

// Null comes back for null geometry as well as for geometry that is no curve, so callers need one
// test only.
KROCurve* CurveOf(KROGeometry* g) { return dynamic_cast<KROCurve*>(g); }

// The parameter of `from` carried onto `to`: through the edge curve that
// holds the other, else through the point.
KROCrvParam Carry(const KROCrvParam& p, KROCurve* from, KROCurve* to) {
  // Equal or missing curves leave the parameter as it is. That lets callers carry without testing
  // first.
  if (from == to || !from || !to) return p;
  if (KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(from))
    if (ec->IsHolding(to)) return ec->GetParamOnCurve(p, to);
  if (KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(to))
    if (ec->IsHolding(from)) return ec->GetParamFromCurve(from, p);
  KROCrvParam q;
  // Going through the point is the last resort, taken when neither edge curve holds the other. It
  // raises when the target curve gives no parameter for the point.
  if (!to->GetParamOfPoint(from->EvalPoint(p), q)) KRO_RIB_RAISE(KRORibBadGeometry);
  return q;
}

// Whether two curves run the same way (1) or against each other (-1).
int16_t Relative(KROCurve* a, KROCurve* b) {
  if (a == b) return 1;
  // An orientation of 0 means no relation was found and passes to the next attempt. If neither
  // curve knows the other, they are taken to run the same way.
  if (KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(a))
    if (const int16_t o = ec->GetOrientation(b)) return o;
  if (KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(b))
    if (const int16_t o = ec->GetOrientation(a)) return o;
  return 1;
}

// The pcurve of the curve on the surface: the curve itself, or one held by
// it when it is an edge curve.
KROPCurve* PCurveOn(KROCurve* curve, KROSurface* surface) {
  if (KROPCurve* pc = dynamic_cast<KROPCurve*>(curve))
    if (pc->GetSurface() == surface) return pc;
  // A pcurve on another surface is no match; an edge curve is asked for the one it holds on this
  // surface.
  if (KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(curve)) return ec->GetPCurveOn(surface);
  return nullptr;
}

// Gives the vertex a point on the edge curve at the parameter of `curve`
// (the edge curve or one it holds) unless it has one there.
void AttachPointOnCurve(KROGeoFactory* f, KROVertex* v, KROEdgeCurve* ec, KROCurve* curve, const KROCrvParam& p) {
  // Only a macro point can take a further point. One that already has a point on this edge curve
  // is left alone, which makes repeated calls harmless.
  KROMacroPoint* macro = v ? dynamic_cast<KROMacroPoint*>(v->GetPoint()) : nullptr;
  if (!macro || !ec || macro->GetPointOnEdgeCurve(ec)) return;
  macro->AddPoint(f->CreatePointOnEdgeCurve(curve, KROCrvParam(p.GetParam(), curve), ec));
}

// A contact point that was written.
bool IsKnown(const KROXParam& p) {
  // The dimension tells which parameter the contact carries, one on a curve or one on a surface.
  // Any other dimension counts as not written.
  if (p.GetDimension() == 1) return p.GetCrvParam().IsValuable() != 0;
  if (p.GetDimension() == 2) return p.GetSurParam().IsValuable() != 0;
  return false;
}

}  // namespace

// ------------------------------------------------------------ the tool's contacts

void KROTopRibNuplet::SetInitAndExitOnGeometry(int d) {
  // The nuplet enters at side -d and leaves at side d. One support without an end vertex is enough
  // for the whole side to count as missing.
  bool missingInit = false, missingExit = false;
  for (int i = 1; i <= _n; ++i) {
    if (!GetEndVertex(-d, i)) missingInit = true;
    if (!GetEndVertex(d, i)) missingExit = true;
  }
  if (!missingInit && !missingExit) return;
  KROTopRibTool* tool = GetTool();
  std::vector<KROSupContact> contacts(static_cast<size_t>(_n));
  int included = 0;
  const int32_t exits = tool->GetNbExitContact();
  // Contact 0 is the init and contacts 1 to exits are the exits. A success clears the flag of its
  // side, so the first exit that can be placed wins and the later ones are skipped.
  for (int32_t k = 0; k <= exits; ++k) {
    if (k == 0 ? !missingInit : !missingExit) continue;
    if (!tool->GetContacts(k, d, this, contacts.data())) continue;
    bool usable = false, second = false, enlarged = false, valid = false;
    tool->GetQuality(k, usable, second, enlarged, valid);
    // A contact judged unusable or invalid is passed over without error, leaving its side open for
    // the next one.
    if (!usable || !valid) continue;
    double tolerance = GetFactory()->GetResolution(0);
    // An enlarged contact is searched with the resolution multiplied by the coincidence factor;
    // the others use the plain resolution.
    if (enlarged) tolerance *= KRORibCoincidenceFactor;
    if (!IncludeContact(k == 0 ? -d : d, k, contacts.data(), tolerance)) continue;
    if (included == kMaxInclusions) KRO_RIB_RAISE(kBadInclusion);
    ++included;
    (k == 0 ? missingInit : missingExit) = false;
  }
}

bool KROTopRibNuplet::IncludeContact(int side, int32_t k, KROSupContact* contacts, double tolerance) {
  // Known contact points are placed on their tracks, the rest is derived from a reference support,
  // and then the end vertices are set and given their points. The ends are written only after the
  // parameters are solved, so a false return leaves them as they were.
  if (!_geo) return false;
  if ((side != 1 && side != -1) || k < 0 || !contacts) KRO_RIB_RAISE(kBadInclusion);
  const size_t n = static_cast<size_t>(_n);
  std::vector<KROCurve*> trackCurves(n, nullptr), curves(n, nullptr);
  std::vector<KROCrvParam> params(n);
  // A code is the number of places found on a track: 0 for none or for an unwritten point, 1 for a
  // clear answer, more for an ambiguous one.
  std::vector<int> codes(n, 0);
  bool sameCurve = true, sharedVertex = true;
  for (size_t i = 0; i < n; ++i) {
    const int ti = static_cast<int>(i);
    trackCurves[i] = _geo->GetTrackDimension(ti) == 1 ? CurveOf(_geo->GetTrack(ti)) : nullptr;
    if (trackCurves[i] != trackCurves[0]) sameCurve = false;
    if (contacts[i].GetEndVertex() != contacts[0].GetEndVertex()) sharedVertex = false;
  }
  KROTopRibTool* tool = GetTool();
  KROGeoFactory* f = GetFactory();
  bool failed = false;
  int32_t reference = 0;
  int sum = 0;
  for (int32_t i = 1; i <= _n; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    KROXParam& point = tool->GetContactXParam(k, i);
    // A point that was not written keeps code 0 but is not a failure; its parameter may still be
    // derived from the reference.
    if (!IsKnown(point)) continue;
    codes[at] = IsPointIncludedOnTrack(f, point, i, tolerance, params[at], curves[at]);
    if (codes[at] == 0) failed = true;
    // The reference is the first support with exactly one place on a curve. A track that is a
    // point can give code 1 too, but has no curve to derive the others from.
    if (reference == 0 && codes[at] == 1 && curves[at]) reference = i;
    sum += codes[at];
  }
  bool result = false;
  // Without a failure the codes may add up to at most _n: for four supports 1, 1, 0, 2 gives 4 and
  // goes on, while 1, 1, 1, 2 gives 5 and is refused. After a failure only a vertex shared by all
  // contacts allows the missing places to be derived.
  if (!failed)
    result = sum <= _n && SolveUnknownParam(params, curves, codes, reference, sharedVertex);
  else
    result = sharedVertex && SolveUnknownParam(params, curves, codes, reference, sharedVertex);
  if (!result) return false;

  // The common orientation 2 is settled here from the init contact's directions, and only if a
  // reference was found.
  if (k == 0 && _geo->GetCommonTrackOrientation() == 2 && reference > 0) {
    KROMathDirection* directions = nullptr;
    tool->GetInitContact(&directions);
    if (directions) {
      const size_t r = static_cast<size_t>(reference - 1);
      const KROMathVector derivative = curves[r]->EvalFirstDeriv(params[r]);
      // The tolerance is a lower bound for the length, so a vanishing derivative does not lead to
      // a division by zero.
      const double length = std::max(derivative.Norm(), tolerance);
      // A derivative (2, 0, 0) and a direction (-1, 0, 0) give -2 / 2 = -1, so the orientation
      // becomes -1. A value within the angular tolerance of 0 decides nothing and the 2 stays.
      const double c = (derivative * directions[r]) / length;
      if (c > KRORibAngularTolerance) _geo->SetCommonTrackOrientation(1);
      if (c < -KRORibAngularTolerance) _geo->SetCommonTrackOrientation(-1);
    }
  }
  // This has to run before the vertices get their points, since it may replace the parameters and
  // curves used for them.
  ManageErrorOnInclusion(contacts, params, curves, codes, reference, sharedVertex, side);
  SetInitOrExitVertices(side, contacts);
  KROVertex* shared = nullptr;
  bool pointMade = false;
  for (int32_t i = 1; i <= _n; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    KROSupContact& c = contacts[at];
    if (!c.GetEndVertex()) continue;
    KROVertex* v = GetEndVertex(side, i);
    // The first vertex is remembered. A later support with the same vertex and a track that is a
    // point needs nothing more.
    if (!shared)
      shared = v;
    else if (v == shared && !trackCurves[at])
      continue;
    KROVertex* previous = nullptr;
    KROVertex* bound = GetVertexInNuplet(side, i, &previous);
    // The vertex handed back as previous must be the one just set on this support. Anything else
    // means the end changed meanwhile.
    if (previous != v) KRO_RIB_RAISE(kBadInclusion);
    if (bound != v) {
      // When the nuplet holds another vertex in place of the shared one, that one becomes the
      // shared vertex, so that later supports are compared with the current one.
      if (shared == v) shared = bound;
      v = bound;
    }
    // The caller's array is rewritten as well, so it shows the vertex the nuplet really uses.
    c = KROSupContact(v, c.GetLinkCell(), c.GetTrackCell(), c.GetBaseCell(), c.GetContactType());
    // When all tracks lie on one curve, one point on it serves them all.
    if (!trackCurves[at] || (sameCurve && pointMade)) continue;
    // The vertex gets its point on the track's edge curve; a track that is
    // no edge curve yet gets it when its edge is made (at the same place).
    AttachPointOnCurve(f, v, dynamic_cast<KROEdgeCurve*>(trackCurves[at]), curves[at], params[at]);
    pointMade = true;
  }
  return true;
}

// The result is the number of places found, and param and curve describe the first. A face support
// is searched on the track's pcurve, an edge support on the track in space, and for a track that
// is a point only the distance counts.
int KROTopRibNuplet::IsPointIncludedOnTrack(KROGeoFactory* f, KROXParam& point, int32_t index, double tolerance,
                                            KROCrvParam& param, KROCurve*& curve) {
  if (index < 1 || index > _n) KRO_RIB_RAISE(KRORibBadSupportNumber);
  if (!_geo) KRO_RIB_RAISE(KRORibNullNuplet);
  KROGeometry* g = _geo->GetTrack(index - 1);
  KROCell* cell = GetSupp(index)->GetSuppCell();
  if (!g || !cell) ThrowInternalError();
  curve = nullptr;
  if (_geo->GetTrackDimension(index - 1) == 1) {
    KROCurve* track = CurveOf(g);
    if (!track) KRO_RIB_RAISE(KRORibBadDimension);
    if (cell->GetDimension() == 2) {
      KROPCurve* pc = PCurveOn(track, static_cast<KROFace*>(cell)->GetSurface());
      if (!pc) KRO_RIB_RAISE(KRORibNullNuplet);
      curve = pc;
      const KROSurParam uv = point.GetSurParam();
      std::unique_ptr<KROInclusionPtPCrv> inclusion(CreateInclusion(f, uv, pc, tolerance, 1));
      KROCrvParam a, b;
      _geo->GetParamsForInclusionTest(index - 1, a, b);
      // The track's limits are carried to the pcurve and sorted, as the two curves may run against
      // each other: 7 and 3 become 3 to 7.
      const double ta = Carry(a, track, pc).GetParam(), tb = Carry(b, track, pc).GetParam();
      inclusion->SetLimits(KROCrvLimits(std::min(ta, tb), std::max(ta, tb)));
      inclusion->Run();
      const int count = inclusion->GetNumberOfSolutions();
      if (count > 0) inclusion->GetParam(1, param);
      return count;
    }
    if (cell->GetDimension() != 1) return 0;
    KROEdgeCurve* ec = static_cast<KROEdge*>(cell)->GetCurve();
    if (!ec) KRO_RIB_RAISE(KRORibBadGeometry);
    const KROCrvParam onEdge = point.GetCrvParam();
    curve = track;
    int count = 0;
    // When the support edge's curve is itself the track, the contact's parameter is already the
    // answer and no search is needed.
    if (ec == track) {
      param = onEdge;
      count = 1;
    } else {
      std::unique_ptr<KROInclusionPtCrv> inclusion(
          CreateInclusion(f, ec->EvalPoint(onEdge), track, nullptr, tolerance, 1));
      inclusion->Run();
      count = inclusion->GetNumberOfSolutions();
      if (count > 0) inclusion->GetParam(1, param);
    }
    // Unlike the pcurve search, this one was given no limits, so the place found is checked
    // against the track's ends afterwards.
    if (count > 0 && !IsParamInsideLimitsOfSolCurve(param, track, index, tolerance)) count = 0;
    return count;
  }
  KROPoint* trackPoint = dynamic_cast<KROPoint*>(g);
  if (!trackPoint) return 0;
  KROMathPoint at;
  if (cell->GetDimension() == 1) {
    KROEdgeCurve* ec = static_cast<KROEdge*>(cell)->GetCurve();
    if (!ec) return 0;
    at = ec->EvalPoint(point.GetCrvParam());
  } else if (cell->GetDimension() == 2) {
    at = static_cast<KROFace*>(cell)->GetSurface()->EvalPoint(point.GetSurParam());
  } else {
    return 0;
  }
  // Squares are compared to save the root: with a tolerance of 0.001, a point 0.0005 away gives
  // 2.5e-7 against 1e-6 and counts.
  return at.SquareDistanceTo(trackPoint->GetMathPoint()) < tolerance * tolerance ? 1 : 0;
}

bool KROTopRibNuplet::IsParamInsideLimitsOfSolCurve(const KROCrvParam& param, KROCurve* curve, int32_t index,
                                                    double tolerance) {
  KROCurve* track = _geo ? CurveOf(_geo->GetTrack(index - 1)) : nullptr;
  if (!track || !curve) return true;
  const int c = ComputeConventionalOrientation();
  // The signs of the track's orientation, of the two curves against each other and of the
  // convention combine into one: 1 if the nuplet runs with the curve's parameter, -1 if against
  // it.
  const int f = _geo->GetTrackOrientation(index - 1) * Relative(track, curve) * c;
  const double speed = curve->EvalFirstDeriv(param).Norm();
  // The start comes first and the end second, with the sides swapped for convention -1.
  const int order[2] = {c == -1 ? 1 : -1, c == -1 ? -1 : 1};
  for (int k = 0; k < 2; ++k) {
    const KROCrvParam* end = _geo->GetEndParam(index - 1, order[k]);
    // An end that is not set does not limit the track.
    if (!end) continue;
    // The parameter difference times the speed approximates a length, which can be held against
    // the tolerance: 0.002 at speed 5 is 0.01.
    const double s = (param.GetParam() - Carry(*end, track, curve).GetParam()) * speed;
    if (std::fabs(s) <= tolerance) continue;
    // For f equal to 1, speed 1 and ends at 2 and 8, a parameter of 5 gives 3 at the start and -3
    // at the end and passes. A parameter of 9 gives 1 at the end and is refused.
    const bool beyondStart = (s > tolerance && f == 1) || (s < -tolerance && f == -1);
    const bool beforeEnd = (s < -tolerance && f == 1) || (s > tolerance && f == -1);
    if (!(k == 0 ? beyondStart : beforeEnd)) return false;
  }
  return true;
}

bool KROTopRibNuplet::SolveUnknownParam(std::vector<KROCrvParam>& params, std::vector<KROCurve*>& curves,
                                        const std::vector<int>& codes, int32_t reference, bool sharedVertex) {
  // Everything is derived from the reference support, so without one there is no answer.
  if (!_geo || reference < 1 || params.empty() || curves.empty()) return false;
  const size_t r = static_cast<size_t>(reference - 1);
  KROCurve* referenceTrack = CurveOf(_geo->GetTrack(reference - 1));
  const KROCrvParam onReference = Carry(params[r], curves[r], referenceTrack);
  bool result = true;
  for (int32_t i = 1; i <= _n; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    // Ambiguous places are always replaced, missing ones only if the contacts share a vertex. For
    // codes 1, 0, 2 with support 1 as reference, a shared vertex lets 2 and 3 be derived; without
    // it 3 is derived and 2 makes the result false.
    if (codes[at] > 1 || (codes[at] == 0 && sharedVertex)) {
      _geo->GetPointOnTrack(reference - 1, onReference, i - 1, params[at]);
      // The derived parameter belongs to the solution's track, so the curve has to change along
      // with it.
      curves[at] = CurveOf(_geo->GetTrack(i - 1));
    } else if (codes[at] == 0) {
      result = false;
    }
  }
  return result;
}

void KROTopRibNuplet::ManageErrorOnInclusion(const KROSupContact* contacts, std::vector<KROCrvParam>& params,
                                             std::vector<KROCurve*>& curves, const std::vector<int>& codes,
                                             int32_t reference, bool, int side) {
  if (!_geo || reference < 1 || side == 0) return;
  std::vector<int32_t> considered;
  for (int32_t i = 1; i <= _n; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    // Only rolling supports with a single clear place are compared; derived places follow from the
    // reference anyway.
    if (codes[at] == 1 && curves[at] && (GetSupp(i)->GetSupportType() & kKindRolling)) considered.push_back(i);
  }
  if (considered.empty()) return;
  // The considered parameters on the reference support's track.
  auto onTrack = [&](int32_t i) { return Carry(params[static_cast<size_t>(i - 1)], curves[static_cast<size_t>(i - 1)],
                                              CurveOf(_geo->GetTrack(i - 1))); };
  KROCrvParam low, high;
  // All places are mapped to the reference track, where they can be compared: 4.0, 4.2 and 4.1
  // give a low of 4.0 and a high of 4.2.
  for (size_t k = 0; k < considered.size(); ++k) {
    KROCrvParam mapped;
    _geo->GetPointOnTrack(considered[k] - 1, onTrack(considered[k]), reference - 1, mapped);
    if (k == 0 || mapped.GetParam() < low.GetParam()) low = mapped;
    if (k == 0 || mapped.GetParam() > high.GetParam()) high = mapped;
  }
  // If the two extremes count as equal, the supports agree and nothing needs aligning.
  if (_geo->IsEqual(low, reference - 1, high, reference - 1)) return;
  int32_t linked = 0, withLink = 0;
  for (int32_t i : considered)
    if (contacts[i - 1].GetLinkCell()) {
      linked = i;
      ++withLink;
    }
  // The support with a link is the one the others are moved to. With none or several there is no
  // single one to follow, so the parameters stay as they are.
  if (withLink != 1) return;
  const KROCrvParam source = onTrack(linked);
  for (int32_t i : considered) {
    if (i == linked) continue;
    const size_t at = static_cast<size_t>(i - 1);
    _geo->GetPointOnTrack(linked - 1, source, i - 1, params[at]);
    curves[at] = CurveOf(_geo->GetTrack(i - 1));
  }
}

// ------------------------------------------------------------ another nuplet's end

bool KROTopRibNuplet::IncludeEndNuplet(int side, KROTopRibNuplet* other, int endToUpdate,
                                       std::vector<KROCrvParam>* paramsOut, std::vector<KROCurve*>* curvesOut,
                                       std::vector<KROVertex*>* verticesOut, bool* unchangedOut) {
  // The end of the other nuplet is placed on this one's tracks, support by support, so both need
  // the same number of supports. On request the places are handed back or one end of this nuplet
  // is moved there.
  if (!other || other->_n != _n || !_geo) return false;
  const bool collect = paramsOut || curvesOut || verticesOut || endToUpdate != 0;
  const size_t n = static_cast<size_t>(_n);
  // params are measured on the curves found, which may be pcurves, while onTracks holds the same
  // places on the solution's tracks.
  std::vector<KROCrvParam> params(n), onTracks(n);
  std::vector<KROCurve*> curves(n, nullptr);
  std::vector<KROVertex*> vertices(n, nullptr);
  std::vector<int> codes(n, 0);
  KROGeoFactory* f = GetFactory();
  const double tolerance = f->GetResolution(0);
  bool included = true, sharedVertex = true;
  int32_t reference = 0;
  KROVertex* first = nullptr;
  for (int32_t i = 1; i <= _n && included; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    KROSupContact c;
    other->GetSupContact(side, 0, i, c);
    KROVertex* v = c.GetEndVertex();
    if (i == 1) first = v;
    if (v != first) sharedVertex = false;
    KROCell* base = c.GetBaseCell();
    KROXParam point;
    bool located = false;
    if (v && base && base->GetDimension() == 2)
      located = c.GetSurParam(static_cast<KROFace*>(base), point.GetSurParam()) != 0;
    else if (v && base && base->GetDimension() == 1)
      located = v->GetParamOnEdgeCurve(static_cast<KROEdge*>(base), point.GetCrvParam()) != 0;
    codes[at] = located ? IsPointIncludedOnTrack(f, point, i, tolerance, params[at], curves[at]) : 0;
    onTracks[at] = params[at];
    if (curves[at]) onTracks[at] = Carry(params[at], curves[at], CurveOf(_geo->GetTrack(i - 1)));
    // Only a vertex that was found on its track is kept. UpdateVerticesOnNuplet leaves a support
    // without one alone.
    if (codes[at] != 0) vertices[at] = v;
    if (codes[at] == 1 && reference == 0 && collect) reference = i;
    // A plain yes or no ends at the first support that misses. When results are wanted the loop
    // goes on, since SolveUnknownParam may fill the gap.
    if (codes[at] == 0 && !collect) included = false;
  }
  if (included && collect) {
    included = SolveUnknownParam(params, curves, codes, reference, sharedVertex);
    for (size_t at = 0; at < n; ++at)
      if (curves[at]) onTracks[at] = Carry(params[at], curves[at], CurveOf(_geo->GetTrack(static_cast<int>(at))));
  }
  bool unchanged = endToUpdate != 0;
  if (included && endToUpdate != 0) {
    for (int32_t i = 1; i <= _n && included; ++i) {
      int degenerate = 0;
      // Each parameter already lies on its own support's track, so i is given as both the source
      // and the target. The null arrays ask for the verdict only.
      const unsigned char inside =
          CheckSplitAtParamOnSupport(onTracks[static_cast<size_t>(i - 1)], i, i, degenerate, nullptr, nullptr, nullptr);
      if (!inside && degenerate == 0) included = false;
      if (degenerate != -endToUpdate) unchanged = false;
    }
  }
  if (included && endToUpdate != 0 && !unchanged) {
    // The parameters passed on are those on the tracks, so the curves must be the tracks too.
    for (size_t at = 0; at < n; ++at)
      if (curves[at]) curves[at] = CurveOf(_geo->GetTrack(static_cast<int>(at)));
    UpdateVerticesOnNuplet(endToUpdate, onTracks, curves, vertices);
  }
  // The outputs are written whatever the result, so they mean something only once the return value
  // has been checked.
  if (unchangedOut) *unchangedOut = unchanged;
  if (paramsOut) *paramsOut = onTracks;
  if (curvesOut) *curvesOut = curves;
  if (verticesOut) *verticesOut = vertices;
  return included;
}

bool KROTopRibNuplet::IncludeEndNuplet(int side, KROTopRibNuplet* other, int32_t index, KROCrvParam& param) {
  CheckIndex(index);
  std::vector<KROCrvParam> params;
  std::vector<KROCurve*> curves;
  // An endToUpdate of 0 leaves this nuplet unchanged, while asking for the parameters makes the
  // call derive the missing ones.
  if (!IncludeEndNuplet(side, other, 0, &params, &curves, nullptr, nullptr)) return false;
  // A track that is a point has no parameter to give back, even if the end was included.
  if (!_geo || _geo->GetTrackDimension(index - 1) != 1) return false;
  param = params[static_cast<size_t>(index - 1)];
  return true;
}

bool KROTopRibNuplet::UpdateVerticesOnNuplet(int side, const std::vector<KROCrvParam>& params,
                                             const std::vector<KROCurve*>& curves,
                                             const std::vector<KROVertex*>& vertices) {
  if (!_geo) return false;
  bool result = true;
  KROGeoFactory* f = GetFactory();
  for (int32_t i = 1; i <= _n; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    KROVertex* v = vertices[at];
    if (!curves[at] || !v) continue;
    KROCurve* track = _geo->GetTrackDimension(i - 1) == 1 ? CurveOf(_geo->GetTrack(i - 1)) : nullptr;
    if (!track) {
      // One track that is no curve makes the result false, but the remaining supports are still
      // updated.
      result = false;
      continue;
    }
    // On the track edge's curve when the solution's track is not one
    // itself: found again there when the track is cut at the vertex (a
    // point projected on a closed curve could fall a period away).
    KROEdgeCurve* on = dynamic_cast<KROEdgeCurve*>(track);
    if (!on)
      if (KROEdge* edge = dynamic_cast<KROEdge*>(GetTrack(i)))
        if (edge->GetCurve() && edge->GetCurve()->IsHolding(curves[at])) on = edge->GetCurve();
    AttachPointOnCurve(f, v, on, curves[at], params[at]);
    // Side 0 only attaches the points. Otherwise the end is swapped where it differs, after the
    // new vertex has got its point on the curve.
    if (side != 0 && v != GetEndVertex(side, i)) SwapEndVertex(v, i, side);
  }
  return result;
}
