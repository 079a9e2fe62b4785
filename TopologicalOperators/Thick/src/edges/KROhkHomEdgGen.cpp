// The homotopic edge generator of a couple of offset surfaces: the smooth
// case (offset edge curves cut at the vertex reps on them) and the
// intersection case (the rebuild by init edges).
#include "KROhkHomEdgGen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROListPtr.h"
#include "KROMathPoint2D.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkHomEdgClone.h"
#include "KROhkHomEdgIter.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KRODebugThick.h"
#include "KROError.h"
#include "KROhkVisualDebug.h"
#include "KROhkX2SRebuild.h"
#include "KROhkXEdgeRebuild.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkHomEdgGen";

// The edge curve's pcurve on the surface, null when none.
KROPCurve* PCurveOn(const KROEdgeCurve* curve, const KROSurface* surface) {
  // The curves are numbered from 1, and those that are not p-curves are skipped. On a seam, where
  // two p-curves lie on one surface, the first one met is returned.
  for (int i = 1; i <= curve->GetNbCurves(); ++i) {
    KROPCurve* pc = dynamic_cast<KROPCurve*>(curve->GetCurve(i));
    if (pc && pc->GetSurface() == surface) return pc;
  }
  return nullptr;
}

// The parameter of the point on the curve: within its current limits
// first (a curve winding around a closed surface passes a point again far
// along its parameter), else on its whole range.
bool ParamOfPoint(const KROEdgeCurve* curve, const KROMathPoint& point, double tolerance, double& param) {
  KROCrvLimits whole, current;
  curve->GetMaxLimits(whole);
  curve->GetLimits(current);
  KROCrvParam p;
  double gap = 0.0;
  // The gap is tested against the tolerance just for the current limits; on the whole range a
  // parameter that is found is taken as it comes. When neither search succeeds, param is left
  // unchanged.
  if (curve->GetParamOfPoint(point, p, &current, &gap) && gap <= tolerance) {
    param = p.GetParam();
    return true;
  }
  if (!curve->GetParamOfPoint(point, p, &whole)) return false;
  param = p.GetParam();
  return true;
}
// The accumulation point of the thick point on the pcurve's surface
// nearest in (u, v) to the pcurve's point facing the edge curve's
// parameter (on a seam, the point on the pcurve's own border), when it
// stands at that point in space (a pole's points differ in u); null
// otherwise.
KROhkAccuPt* AccuPtNearPCurve(const KROhkPoint* tpt, const KROPCurve* pcurve, const KROEdgeCurve* curve,
                              double param, double tolerance) {
  // The edge curve and the p-curve may run on different parameters, so the parameter is first
  // carried over to the p-curve before (u, v) is evaluated.
  const KROSurParam uv = pcurve->EvalSurParam(curve->GetParamOnCurve(KROCrvParam(param, curve), pcurve));
  const KROMathPoint at = curve->EvalPoint(KROCrvParam(param, curve));
  KROhkAccuPt* best = nullptr;
  double nearest = 0.0;
  for (int i = 0; i < tpt->GetNbSurfaces(); ++i) {
    if (tpt->GetSurface(i) != pcurve->GetSurface() || !tpt->GetAccuPt(i)) continue;
    const KROSurParam p = tpt->GetSurParam(i);
    const double gap = std::hypot(p.GetU() - uv.GetU(), p.GetV() - uv.GetV());
    if (!best || gap < nearest) {
      best = tpt->GetAccuPt(i);
      nearest = gap;
    }
  }
  // Nearest in (u, v) does not mean close, so the winner must also coincide in space with the
  // curve's point.
  if (!best || best->GetPoint().DistanceTo(at) > tolerance) return nullptr;
  // The same point in space whole periods away on the surface (faces of
  // one closed surface meeting on its closing line): the caller finds or
  // makes the twin where the p-curve ends.
  if (nearest > tolerance && KROhkUtilRun::ArePeriodsApart(pcurve->GetSurface(), uv, best->GetSurParam(), tolerance))
    return nullptr;
  return best;
}
}  // namespace

// Both surface reps are required here because the other methods dereference them without a test.
// The data is kept by pointer and read again by Generate and Dump, so it must outlive the
// generator.
KROhkHomEdgGen2Sur::KROhkHomEdgGen2Sur(int32_t number, KROhkContext* context, const KROhkHomEdgGenData* data,
                                       KROManThick* driver)
    : KROhkEdgGen(number, context), _data(data), _driver(driver) {
  if (!context || !data || !data->_Srep[0] || !data->_Srep[1]) KROhkFail(12601, kUnit);
}

KROhkHomEdgGen2Sur::~KROhkHomEdgGen2Sur() { Clean(); }

// Drops what an earlier run left, so that a generator can be run again. The rebuild objects are
// otherwise kept after a run because Dump prints them. The count _made is not reset here.
void KROhkHomEdgGen2Sur::Clean() {
  _smoothCrv.clear();
  _offCrvParms.clear();
  _eRebuild.reset();
  _x2sRebuild.reset();
  _edgesToRebuild.clear();
}

// The count is stored here and not in GenerateEdgeReps, so a direct call to the latter returns its
// number without changing what GetNbMade and Dump report.
void KROhkHomEdgGen2Sur::Generate() { _made = GenerateEdgeReps(_mode); }

// Sorts the init edges into smooth and sharp, offsets the curves of the smooth ones, then runs the
// intersection of the two offset surfaces if some edges still need it. The result is the sum of
// the reps made by both ways.
int32_t KROhkHomEdgGen2Sur::GenerateEdgeReps(int16_t mode) {
  KROhkContext* context = GetContext();
  const KROhkHomEdgGenData& data = *_data;
  Clean();
  int32_t made = 0, sharp = 0;
  for (const KROhkHomEdgGenData::InitEdgItem& item : data.GetInitEdgList()) {
    if (!item.edge) KROhkFail(12602, kUnit);
    KROhkInitEdgeRep* initERep = KROhkInitEdgeRep::Find(context, item.edge);
    if (!initERep) KROhkFail(12603, kUnit);
    // An edge the modeler could not judge counts by its operation.
    const bool smooth = initERep->GetSharpness() == KROhkInitEdgeRep::Unknown
                            ? KROhkUtilOffset::GetEdgeOperationType(context, item.edge) == 2
                            : initERep->IsSmooth();
    if (!smooth) {
      ++sharp;
      continue;
    }
    KROhkInitEdgCrv* curve = KROhkInitEdgCrv::Find(context, item.edge->GetCurve());
    if (!curve) KROhkFail(12604, kUnit);
    // Several init edges may lie on one curve, and OffsetSmoothCurve gathers all of them itself.
    // Keeping the curve once avoids walking it again for each edge.
    if (std::find(_smoothCrv.begin(), _smoothCrv.end(), curve) == _smoothCrv.end()) _smoothCrv.push_back(curve);
  }
  for (KROhkInitEdgCrv* curve : _smoothCrv) made += OffsetSmoothCurve(curve);
  const bool sameImage = data._Srep[0]->GetImage() == data._Srep[1]->GetImage();
  // The intersection is left out when there are smooth curves and no sharp edge, or when both
  // sides share one image surface, which has no intersection curve with itself. Two smooth edges
  // and no sharp one skip it; two smooth and one sharp run it; so does an empty list of init
  // edges.
  if (!(!_smoothCrv.empty() && sharp == 0) && !sameImage) made += Generate2SurInterEdges(mode);
  return made;
}

// ---------------------------------------------------------------- smooth case

bool KROhkHomEdgGen2Sur::TptParamOnOffset(int32_t item, const int32_t ind[2], KROEdgeCurve* initial,
                                          KROEdgeCurve* offset, KROEdgeCurveOffset* op, double& param) const {
  const KROhkPoint* tpt = _data->GetTptList().at(static_cast<size_t>(item)).tpt;
  // The joining curve is asked for under both orders of the two surface indices, since the thick
  // point may hold it under either. A negative index ends the search and leaves the vertex rep's
  // place as the last resort.
  for (int order = 0; order < 2; ++order) {
    const int i = order ? ind[1] : ind[0], j = order ? ind[0] : ind[1];
    if (i < 0 || j < 0) break;
    KROEdgeCurve* joining = tpt->GetJoiningEdgeCurve(i, j);
    KROCrvParam p;
    if (!joining || !tpt->GetJoiningCrvParam(i, j, p)) continue;
    if (joining == offset) {
      param = p.GetParam();
      return true;
    }
    if (joining == initial) {
      // A parameter known on the initial curve has to be carried to the offset by the operator
      // before it can be sorted with the others. Without an operator the parameter is used as it
      // is.
      param = op && offset != initial ? op->Report(p.GetParam()) : p.GetParam();
      return true;
    }
  }
  // A point that knows no curve between the two surfaces (a corner's
  // tri-point): its vertex rep's place on J.
  KROhkVertexRep* v = tpt->GetVertexRep();
  return v && ParamOfPoint(offset, v->GetBarycenter(), GetContext()->GetTolerance(), param);
}

// OffsetSmoothCurve looks for a record of the item before adding one, so there can be no more
// records than thick points; going beyond means that an item was recorded twice. The edge slots
// are filled by the caller, and the point on the curve comes later, in MakeSmoothSegments.
void KROhkHomEdgGen2Sur::AddOffCrvParm(KROEdgeCurve* offset, double param, int32_t item) {
  if (_offCrvParms.size() >= _data->GetTptList().size()) KROhkFail(12605, kUnit);
  OffCrvParm record;
  record._ecrv = offset;
  record._parm = param;
  record._indTpi = item;
  record.vRep = _data->GetTptList().at(static_cast<size_t>(item)).tpt->GetVertexRep();
  _offCrvParms.push_back(record);
}

void KROhkHomEdgGen2Sur::FindSmoothOffsetPCurves(KROEdgeCurve* initial, KROEdgeCurve* offset,
                                                 KROEdgeCurveOffset* op, KROPCurve* const initPCurves[2],
                                                 KROPCurve* imagePCurves[2]) const {
  (void)op;
  const KROhkHomEdgGenData& data = *_data;
  for (int w = 0; w < 2; ++w) {
    KROSurface* image = data._Srep[w]->GetImage();
    imagePCurves[w] = nullptr;
    // Without an offset curve, the input p-curve already lies on the image surface and is reused
    // directly.
    if (offset == initial && initPCurves[w] && initPCurves[w]->GetSurface() == image) {
      imagePCurves[w] = initPCurves[w];
      continue;
    }
    KROListPtr<KROPCurve> onImage;
    const int count = offset->GetPCurvesOn(image, onImage);
    if (count == 1) {
      imagePCurves[w] = onImage[1];
      continue;
    }
    // The entry stays null when no choice can be made; MakeSmoothSegments turns that into an
    // error.
    if (count < 1 || !initPCurves[w]) continue;
    // Several (a seam): the offset keeps the input's parameters, so the
    // image pcurve at the middle of the input's range is at the input's
    // (u, v).
    KROCrvLimits l;
    initPCurves[w]->GetLimits(l);
    // Example: limits 0 and 10 give t = 5. If the input p-curve is at (0, 5) there and the two
    // image p-curves at (0, 5) and (6.283, 5), the first is taken. This works because the
    // parameters are compared without conversion.
    const double t = 0.5 * (l.GetLowValue() + l.GetHighValue());
    KROMathPoint2D a;
    initPCurves[w]->EvaluateUV(t, &a);
    for (int k = 1; k <= onImage.Size(); ++k) {
      KROMathPoint2D b;
      onImage[k]->EvaluateUV(t, &b);
      if (std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY()) <= GetContext()->GetTolerance())
        imagePCurves[w] = onImage[k];
    }
  }
}

// Gets the offset of one smooth curve, or the curve itself when neither surface moved, and records
// on it the parameters where the init edges end. MakeSmoothSegments then cuts it there. The return
// value is the number of reps made.
int32_t KROhkHomEdgGen2Sur::OffsetSmoothCurve(KROhkInitEdgCrv* initialCurve) {
  if (!initialCurve) return 0;
  KROhkContext* context = GetContext();
  const KROhkHomEdgGenData& data = *_data;
  KROSurface* images[2] = {data._Srep[0]->GetImage(), data._Srep[1]->GetImage()};
  KROSurface* initials[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    const KROOffSurAtt* att = data._Srep[k]->GetOffSurAtt();
    // The condition also fills initials[k], which the comparison with the images and the search of
    // the offset value use just after.
    if (!images[k] || !att || !(initials[k] = att->GetInitSurface())) KROhkFail(12606, kUnit);
  }
  const bool extrapolationOnly = images[0] == initials[0] && images[1] == initials[1];
  KROEdgeCurve* initial = initialCurve->GetEdgeCurve();
  KROEdgeCurve* offset = initial;
  KROEdgeCurveOffset* op = nullptr;
  int16_t relOrientation = 1;
  if (!extrapolationOnly) {
    double value = 0.0;
    if (!initialCurve->GetOffsetValue(initials[0], value)) KROhkFail(12607, kUnit);
    KROhkEdgCrvRep* rep = initialCurve->GetOffsetEdgeCurve(value, initials[0]);
    if (!rep) KROhkFail(12608, kUnit);
    op = rep->GetOffsetOperator();
    // The operator is stored on the curve's rep for that offset value, so a later request for the
    // same rep reuses the same offset curve. A final curve without its operator is refused, as the
    // operator is needed to carry parameters over and to give the relative orientation.
    if (!op) {
      if (rep->GetFinalECrv()) KROhkFail(12609, kUnit);
      // One offset surface given once when both sides share it.
      op = CreateEdgeCurveOffset(context->GetFactory(), initial, images[0], images[1] != images[0] ? images[1] : nullptr,
                                 1);
      rep->SetOffsetOperator(op);
    }
    offset = op->GetEdgeCurve();
    if (!offset) KROhkFail(12610, kUnit);
    relOrientation = static_cast<int16_t>(op->GetRelativeOrientation());
    // The orientation is multiplied into the senses of the edges below, so a zero would wipe out
    // their direction.
    if (!relOrientation) KROhkFail(12611, kUnit);
    rep->SetFinalECrv(offset);
  }

  // The records of the init edges lying on the curve: their ends' items.
  _offCrvParms.clear();
  const std::vector<KROhkHomEdgGenData::InitEdgItem>& edges = data.GetInitEdgList();
  const int32_t nItems = static_cast<int32_t>(data.GetTptList().size());
  for (size_t e = 0; e < edges.size(); ++e) {
    int16_t onE = 0;
    if (edges[e].edge->GetCurve(&onE) != initial) continue;
    // The sense of the edge along the offset curve: an edge reversed on its curve (-1), with an
    // offset running the same way (1), gives -1.
    const int16_t orientation = static_cast<int16_t>((onE < 0 ? -1 : 1) * relOrientation);
    int32_t found[2] = {-1, -1}, ind[2][2] = {{-1, -1}, {-1, -1}};
    // All items are tried at one depth before the next depth is opened, so a relation found at
    // depth 0 wins over one at depth 2. An end already found is not searched again, and each end
    // is resolved on its own.
    for (int depth = 0; depth < 3 && (found[0] < 0 || found[1] < 0); ++depth)
      for (int32_t t = 0; t < nItems && (found[0] < 0 || found[1] < 0); ++t)
        for (int end = 0; end < 2; ++end) {
          if (found[end] >= 0) continue;
          int32_t best[2] = {-1, -1}, bestItem = -1;
          if (!data.IsRelatedTo(t, end == 0 ? 1 : -1, static_cast<int32_t>(e), best, depth, &bestItem)) continue;
          // The relation may point to another item than the one asked about; the record is then
          // made for that item.
          found[end] = bestItem >= 0 ? bestItem : t;
          ind[end][0] = best[0];
          ind[end][1] = best[1];
        }
    for (int end = 0; end < 2; ++end) {
      if (found[end] < 0) continue;
      // The slot the edge fills at this end along J.
      const int slot = (end == 0) == (orientation > 0) ? 1 : 0;
      auto existing = std::find_if(_offCrvParms.begin(), _offCrvParms.end(),
                                   [&](const OffCrvParm& r) { return r._indTpi == found[end]; });
      // Two edges meeting at one thick point share its record, one in each slot. A slot already
      // filled keeps its first edge.
      if (existing != _offCrvParms.end()) {
        if (existing->_eit[slot] < 0) existing->_eit[slot] = static_cast<int32_t>(e);
        continue;
      }
      int32_t useInd[2] = {ind[end][0], ind[end][1]};
      // When the relation gave no complete pair of surface indices, the item's own pair is used
      // instead.
      if (useInd[0] < 0 || useInd[1] < 0) {
        const KROhkHomEdgGenData::TptItem& item = data.GetTptList().at(static_cast<size_t>(found[end]));
        useInd[0] = item.ind[0];
        useInd[1] = item.ind[1];
      }
      double param = 0.0;
      if (!TptParamOnOffset(found[end], useInd, initial, offset, op, param)) KROhkFail(12612, kUnit);
      AddOffCrvParm(offset, param, found[end]);
      _offCrvParms.back()._eit[slot] = static_cast<int32_t>(e);
    }
  }
  return MakeSmoothSegments(initial, offset, op, relOrientation, extrapolationOnly);
}

int32_t KROhkHomEdgGen2Sur::MakeSmoothSegments(KROEdgeCurve* initial, KROEdgeCurve* offset,
                                               KROEdgeCurveOffset* op, int16_t relOrientation,
                                               bool extrapolationOnly) {
  (void)extrapolationOnly;
  KROhkContext* context = GetContext();
  const KROhkHomEdgGenData& data = *_data;
  // A segment needs two ends, so a curve with a single record gives no rep.
  if (_offCrvParms.size() < 2) return 0;
  // The grouping and the segments both rely on neighbours in the list being neighbours along the
  // curve, which makes this sort necessary before them.
  std::stable_sort(_offCrvParms.begin(), _offCrvParms.end(),
                   [](const OffCrvParm& a, const OffCrvParm& b) { return a._parm < b._parm; });
  // One record per run of one vertex rep, at the mean of its parameters.
  std::vector<OffCrvParm> groups;
  for (size_t i = 0; i < _offCrvParms.size();) {
    size_t j = i;
    double sum = 0.0;
    OffCrvParm group = _offCrvParms[i];
    if (!group.vRep) KROhkFail(12613, kUnit);
    // Only neighbours are merged. Records at 2.0 and 2.2 on one vertex rep become one at 2.1,
    // whereas the same vertex rep met again after another one keeps a separate group. The group
    // keeps the item index of its first record.
    for (; j < _offCrvParms.size() && _offCrvParms[j].vRep == group.vRep; ++j) {
      sum += _offCrvParms[j]._parm;
      for (int s = 0; s < 2; ++s) {
        const int32_t e = _offCrvParms[j]._eit[s];
        if (e < 0) continue;
        // Merged records may complete each other's slots, but two different edges leaving or
        // arriving on the same side of one vertex rep contradict each other.
        if (group._eit[s] >= 0 && group._eit[s] != e) KROhkFail(12614, kUnit);
        group._eit[s] = e;
      }
    }
    group._parm = sum / static_cast<double>(j - i);
    // The point is made once per group, so the two segments that meet there share the same point
    // on the curve.
    group._poec = context->GetFactory()->CreatePointOnEdgeCurve(offset, KROCrvParam(group._parm, offset), offset);
    groups.push_back(group);
    i = j;
  }
  _offCrvParms = groups;
  // Consecutive records make the segments; on a closed curve, the last
  // record leads round to the first when an init edge leaves it.
  std::vector<std::pair<size_t, size_t>> segments;
  for (size_t i = 0; i + 1 < groups.size(); ++i) segments.emplace_back(i, i + 1);
  // Groups 0, 1, 2 on a periodic curve give the segments (0,1), (1,2) and, if an edge leaves 2 or
  // arrives at 0, also (2,0). The closing segment is not made between two groups of one vertex
  // rep.
  if (groups.size() >= 2 && offset->IsPeriodic() && groups.back().vRep != groups.front().vRep &&
      (groups.back()._eit[1] >= 0 || groups.front()._eit[0] >= 0))
    segments.emplace_back(groups.size() - 1, 0);

  int32_t made = 0;
  const std::vector<KROhkHomEdgGenData::InitEdgItem>& edges = data.GetInitEdgList();
  for (const auto& [ia, ib] : segments) {
    const OffCrvParm& a = groups[ia];
    const OffCrvParm& b = groups[ib];
    // The edge of a segment is the one leaving its start or, failing that, the one arriving at its
    // end. With -1 the segment covers no init edge: its rep is still made, but without init edge
    // rep or faces.
    const int32_t e = a._eit[1] >= 0 ? a._eit[1] : b._eit[0];
    KROhkVertexRep* ends[2] = {a.vRep, b.vRep};
    KROhkInitEdgeRep* initERep = nullptr;
    int16_t faceSides[2] = {2, 2}, volSides[2] = {2, 2};
    KROPCurve* initPCurves[2] = {nullptr, nullptr};
    KROFace* faces[2] = {nullptr, nullptr};
    if (e >= 0) {
      const KROhkHomEdgGenData::InitEdgItem& item = edges.at(static_cast<size_t>(e));
      initERep = KROhkInitEdgeRep::Find(context, item.edge);
      int16_t onE = 0;
      item.edge->GetCurve(&onE);
      const int16_t sense = static_cast<int16_t>((onE < 0 ? -1 : 1) * relOrientation);
      for (int w = 0; w < 2; ++w) {
        // The rep is built along the offset curve, so the face side changes sign when the edge
        // runs against it: side 1 with sense -1 becomes -1. The volume side does not depend on
        // that direction and is copied.
        faceSides[w] = static_cast<int16_t>(sense < 0 ? -item.FacSide[w] : item.FacSide[w]);
        volSides[w] = item.VolSide[w];
        faces[w] = item._InitAdjFace[w];
        // A seam of one face: each side its own use's pcurve.
        const bool seam = faces[w] && item._InitAdjFace[0] == item._InitAdjFace[1] && item.pcurve[w];
        // On a seam the face alone cannot tell which of its two p-curves is meant, so the item's
        // own is used. Elsewhere the geometry on the face comes first and the item's p-curve
        // replaces it when null.
        initPCurves[w] = faces[w] && !seam ? item.edge->GetGeometryOnFace(faces[w]) : item.pcurve[w];
        if (!initPCurves[w]) initPCurves[w] = item.pcurve[w];
      }
      int16_t found = 0;
      if (KROhkEdgeRep* existing = KROhkEdgeRep::AlreadyExists(context, ends[0], ends[1], nullptr, initERep, found)) {
        // Made by an earlier walk on this curve: kept. Another (the
        // homotopy's rep of an untouched edge) gives way.
        if (existing->GetEdgeCurve() == offset && existing->IsFinal()) continue;
        if (!context->GetPilot().GetUntouchedEdgeRepsCreation()) KROhkFail(12615, kUnit);
        // The old rep is marked dead before its replacement is made, so that two live reps do not
        // stand for the same init edge between the same ends.
        existing->SetStatus(KROhkBasicEdgeRep::Dead);
      }
    } else {
      for (int w = 0; w < 2; ++w) initPCurves[w] = PCurveOn(initial, data._InitSur[w]);
    }
    KROPCurve* imagePCurves[2] = {nullptr, nullptr};
    FindSmoothOffsetPCurves(initial, offset, op, initPCurves, imagePCurves);
    if (!imagePCurves[0] || !imagePCurves[1]) KROhkFail(12616, kUnit);
    KROPointOnEdgeCurve* poecs[2] = {a._poec, b._poec};
    KROhkEdgeRep* rep = new KROhkEdgeRep(context, ends, offset, poecs, 1, initERep, 1, nullptr);
    ++made;
    const OffCrvParm* records[2] = {&a, &b};
    for (int w = 0; w < 2; ++w) {
      const int16_t orientation = offset->GetOrientation(imagePCurves[w]) < 0 ? -1 : 1;
      KROhkAccuPt* accu[2] = {nullptr, nullptr};
      for (int k = 0; k < 2; ++k) {
        const KROhkHomEdgGenData::TptItem& item = data.GetTptList().at(static_cast<size_t>(records[k]->_indTpi));
        // The choice by position comes first because the item's own index may designate the wrong
        // border of a seam. The index is the fallback, and its point is then adapted to the end of
        // the p-curve.
        accu[k] = AccuPtNearPCurve(item.tpt, imagePCurves[w], offset, records[k]->_parm, context->GetTolerance());
        if (accu[k]) continue;
        if (item.ind[w] >= 0) accu[k] = item.tpt->GetAccuPt(item.ind[w]);
        if (accu[k]) accu[k] = KROhkUtilRun::OptimizeEndAccuptIfNeeded(accu[k], poecs[k], imagePCurves[w]);
      }
      // The swap comes after the search, as poecs and records follow the edge curve while
      // AppendPCurve gets the points in the p-curve's order. Swapping earlier would pair a point
      // with the wrong end.
      if (orientation < 0) std::swap(accu[0], accu[1]);
      rep->AppendPCurve(imagePCurves[w], orientation, faceSides[w], volSides[w], data._Srep[w], accu, faces[w],
                        faceSides[w], nullptr, -1, 0, 0);
    }
    rep->SetStatus(KROhkBasicEdgeRep::Final);
  }
  return made;
}

// ---------------------------------------------------------- intersection case

int32_t KROhkHomEdgGen2Sur::Generate2SurInterEdges(int16_t mode) {
  KROhkContext* context = GetContext();
  const KROhkHomEdgGenData& data = *_data;
  const KROhkPilot& pilot = context->GetPilot();
  const int32_t nItems = static_cast<int32_t>(data.GetTptList().size());
  // Too few thick points on the couple, by the pilot's threshold, give no intersection to look
  // for. A single one is also dropped when the pilot dismisses edges that reach a border.
  if (nItems < pilot.GetXSurfTrigInitNumber() || (nItems == 1 && pilot.GetEarlyDismissXEdgeAdjToBorder()))
    return 0;
  if (pilot.GetPlugWithInits()) {
    // The rebuild by segments: embryos cut at the points they cross, the
    // segments' graph matched against the init edges', then edge reps.
    _x2sRebuild = std::make_unique<KROhkX2SRebuild>(context, _driver);
    KROhkX2SRebuild& x2s = *_x2sRebuild;
    const int16_t all = pilot.GetEarlyDismissXEdgeAdjToBorder() ? 0 : 1;
    // The couple chosen by the debug options shows its rebuild, also when
    // an error goes through it.
    KROhkVisualDebug* visual = context->GetVisualDebug();
    const bool show = visual && KRODebugThick::IsShowWire() && visual->IsSurfRepCoupleToDebug(data._Srep[0], data._Srep[1]);
    int32_t obtained = 0;
    KRO_TRY {
      x2s.InitializeFrom(data);
      x2s.Run(0, all);
      x2s.FindInitEdges(data);
      x2s.ComputeGraphMatching(data);
      obtained = x2s.GenerateAllEReps(all);
      x2s.RemoveUnusedExits();
    }
    KRO_CATCH_ALL {
      if (show) visual->CreateDebugBodiesForBiSurf(&x2s);
      KRO_RETHROW;
    }
    KRO_ENDTRY
    if (show) visual->CreateDebugBodiesForBiSurf(&x2s);
    return obtained;
  }
  _eRebuild = std::make_unique<KROhkXEdgeRebuild>(context, _driver);
  KROhkXEdgeRebuild& rebuild = *_eRebuild;
  // The order matters: the inits are loaded and updated before the intersection runs, and the init
  // edges are matched afterwards, because the loops below select records by their initEdge.
  rebuild.InitializeFrom(data);
  rebuild.UpdateOpInits();
  bool closedOnce = false;
  for (int k = 0; k < 2; ++k) {
    const KROOffSurAtt* att = KROOffSurAtt::Find(context, data._InitSur[k]);
    // True when a surface is closed in exactly one of its two directions; one closed in both, or
    // in neither, does not count.
    if (att && (att->IsClosed(0, 1) != 0) != (att->IsClosed(1, 1) != 0)) closedOnce = true;
  }
  // Set when there is no init edge to follow, when the mode is 0, or when a surface is closed in
  // one direction. Besides steering the intersection, it decides further down whether the
  // remaining records are turned into reps.
  const int16_t stops = data.GetInitEdgList().empty() || mode == 0 || closedOnce ? 1 : 0;
  rebuild.RunIntersection(stops);
  rebuild.FindInitEdges(data);

  int32_t made = 0;
  const std::vector<KROhkXEdgeRebuild::Record>& records = rebuild.GetRecords();
  const bool early = pilot.GetEarlyDismissXEdgeAdjToBorder() != 0;
  const std::vector<KROhkHomEdgGenData::InitEdgItem>& edges = data.GetInitEdgList();
  for (size_t e = 0; e < edges.size(); ++e) {
    bool rebuilt = false;
    for (size_t j = 0; j < records.size(); ++j) {
      const KROhkXEdgeRebuild::Record& r = records[j];
      if (r.initEdge != edges[e].edge) continue;
      // An end is open when its index designates no init: with 4 inits, 0 to 3 are valid and -1 or
      // 4 is open. Such a record is refused here just when early dismissal is on.
      const bool openEnd = r.init[0] < 0 || r.init[1] < 0 || r.init[0] >= rebuild.GetNbInits() ||
                           r.init[1] >= rebuild.GetNbInits();
      if ((early && openEnd) || r.sign < 0) continue;
      if (rebuild.IsLoopOnOneVRep(static_cast<int32_t>(j)) || rebuild.HasInitFaceMismatch(static_cast<int32_t>(j)))
        continue;
      if (rebuild.GenerateERep(static_cast<int32_t>(j), &data)) ++made;
      // An edge whose accepted records all lack bothSides goes on to the path search below, even
      // if reps were made from them. Records skipped above do not count as a rebuild either.
      if (r.bothSides) rebuilt = true;
    }
    if (!rebuilt) AddEdgeToRebuild(static_cast<int32_t>(e));
  }
  // Records between inits of one input vertex.
  for (size_t j = 0; j < records.size(); ++j) {
    const KROhkXEdgeRebuild::Record& r = records[j];
    // Records that already have a rep are passed over, and both ends must be real inits before
    // their ancestors are asked for.
    if (r.edgeRep || r.init[0] < 0 || r.init[1] < 0 || r.init[0] >= rebuild.GetNbInits() ||
        r.init[1] >= rebuild.GetNbInits())
      continue;
    KROhkVertexRep* ancestors[2];
    rebuild.GetEndAncestorVReps(static_cast<int32_t>(j), ancestors);
    // Both ends must come from the same input vertex. Such a record follows no init edge, which is
    // why its rep is generated without the data.
    if (!ancestors[0] || ancestors[0] != ancestors[1]) continue;
    if (rebuild.IsLoopOnOneVRep(static_cast<int32_t>(j)) || rebuild.HasInitFaceMismatch(static_cast<int32_t>(j)))
      continue;
    if (rebuild.GenerateERep(static_cast<int32_t>(j), nullptr)) ++made;
  }
  if (stops) made += rebuild.GenerateAllEReps(0);
  // The init edges no record rebuilt: chains of records from the inits
  // where the edge starts to those where it ends.
  for (int32_t e : _edgesToRebuild) {
    // The end points must be marked and propagated before IsEdgeRebuilt can follow them. It fills
    // the path used by GeneratePath; when no chain links the two ends, the records are generated
    // in bulk instead.
    rebuild.FindEndPoints(data, e);
    rebuild.PropagateEndPoints();
    std::vector<int32_t> path;
    if (rebuild.IsEdgeRebuilt(path))
      made += rebuild.GeneratePath(path);
    else
      made += rebuild.GenerateAllEReps(1);
  }
  return made;
}

// ---------------------------------------------------------------- all couples

int32_t KROhkHomEdgGen2Sur::GenerateAllCouples(KROhkContext* context) {
  // Walks the couples of surfaces and runs one generator on each, numbered from 1. A generator is
  // destroyed at the end of its turn, so its count must be read before.
  KROhkHomEdgIter iter(context, 0);
  int32_t made = 0, number = 0;
  while (iter.NextCoupleOfSurfaces()) {
    std::unique_ptr<KROhkEdgGen> generator(iter.CreateEdgeGenerator(++number));
    generator->Generate();
    int32_t count = 0;
    if (const auto* clone = dynamic_cast<const KROhkHomEdgClone*>(generator.get()))
      count = clone->GetNbMade();
    else
      count = static_cast<KROhkHomEdgGen2Sur*>(generator.get())->GetNbMade();
    // Couples that gave nothing are reported back to the iterator with their two image surfaces.
    if (count == 0) iter.CountEmptyGeneration(iter.GetData()._ImageSur[0], iter.GetData()._ImageSur[1]);
    made += count;
  }
  return made;
}

void KROhkHomEdgGen2Sur::Dump(KROPLXOutput& out, int level) const {
  const KROhkHomEdgGenData& data = *_data;
  out << "KROhkHomEdgGen2Sur #" << GetNumber() << " : SRep#" << data._Srep[0]->GetNumber() << " , SRep#"
      << data._Srep[1]->GetNumber() << " ; courbes lisses " << static_cast<int32_t>(_smoothCrv.size())
      << " ; ereps faites = " << _made << "\n";
  bool mismatch = false;
  for (const OffCrvParm& r : _offCrvParms) {
    out << "  OffCrvParm tpi " << r._indTpi << " parm " << r._parm << " vrep#" << (r.vRep ? r.vRep->GetNumber() : 0)
        << " eit " << r._eit[0] << " " << r._eit[1] << "\n";
    // The records hold one curve at a time, so a record on another curve than the first would make
    // their parameters impossible to compare. The message goes to the error output, not into the
    // dump.
    if (r._ecrv != _offCrvParms.front()._ecrv) mismatch = true;
  }
  if (mismatch) KROPLXOutput::std_err << "KROCrvParam reference mismatch on offset smooth curves\n";
  if (_eRebuild) _eRebuild->Dump(out, level);
  if (_x2sRebuild) _x2sRebuild->Dump(out, level);
  data.Dump(out, level > 0);
}
