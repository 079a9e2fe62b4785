#include "KRONtrlDrftCones.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KRONtrlDrftRib.h"
#include "KRONtrlDrftRibGeoNuplet.h"
#include "KRONtrlDrftRibNuplet.h"
#include "KRODraftCrv.h"
#include "KROMathConstants.h"
#include "KROTopOpErrors.h"

namespace {

[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

double Speed(KROCurve* track, double t) {
  KROMathPoint p;
  KROMathVector d1;
  track->Evaluate(t, &p, &d1);
  return d1.Norm();
}

// The mean speed of the track at the two ends of [s, e].
double MeanSpeed(KROCurve* track, double s, double e) { return 0.5 * (Speed(track, s) + Speed(track, e)); }

KRONtrlDrftConePiece PieceOf(const KRODraftCrv::Piece& p, double resolution) {
  KRONtrlDrftConePiece piece;
  piece.start = p.start;
  piece.end = p.end;
  piece.startFlag = p.startFlag;
  piece.endFlag = p.endFlag;
  piece.twistAbove = std::fabs(p.above) < resolution;
  piece.twistBelow = std::fabs(p.below) < resolution;
  return piece;
}

struct DraftCrvDeleter {
  void operator()(KRODraftCrv* op) const { op->Remove(); }
};
using DraftCrvPtr = std::unique_ptr<KRODraftCrv, DraftCrvDeleter>;

}  // namespace

std::vector<KRONtrlDrftConePiece> KRONtrlDrftCones::GetPieces(KROGeoFactory* factory, KROCurve* track,
                                                              const KROMathVector& pull, double angle, double low,
                                                              double high, const KROCrvLimits& limits,
                                                              const std::vector<KROCrvParam>& params,
                                                              double resolution,
                                                              const std::vector<KROCrvLimits>& trimmed) {
  if (std::fabs(low) < KROEpsg || std::fabs(high) < KROEpsg) RaiseBadTopology();
  const double radians = angle * KRODegreeToRadian;
  DraftCrvPtr op(CreateDraftCrv(factory, track, pull, radians, low, high, limits, &params, 1));
  op->Run();
  std::vector<KRONtrlDrftConePiece> pieces;
  for (int i = 1; i <= op->GetNbPieces(); ++i) {
    const KRONtrlDrftConePiece piece = PieceOf(op->GetPiece(i), resolution);
    // Where the surface twists, the twist may come from the part of the
    // run beyond the real faces: analyse the real part alone.
    const KROCrvLimits* part = nullptr;
    if (piece.twistAbove || piece.twistBelow) {
      const double mean = MeanSpeed(track, piece.start, piece.end);
      const double tol = mean > KROEpsg ? resolution / mean : resolution;
      for (size_t k = 0; k < trimmed.size() && k < 2; ++k) {
        const double ts = trimmed[k].GetLow().GetParam(), te = trimmed[k].GetHigh().GetParam();
        const bool holds = piece.start <= ts + tol && te <= piece.end + tol;
        const bool heldBy = ts <= piece.start && piece.end <= te;
        if (holds && !heldBy) {
          part = &trimmed[k];
          break;
        }
      }
    }
    std::vector<KRONtrlDrftConePiece> list{piece};
    if (part) {
      DraftCrvPtr again(CreateDraftCrv(factory, track, pull, radians, low, high,
                                       KROCrvLimits(piece.start, piece.end), nullptr, 1));
      again->SetLimits(*part);
      again->Run();
      if (again->GetNbPieces() == 1) {
        const KRONtrlDrftConePiece mid = PieceOf(again->GetPiece(1), resolution);
        KRONtrlDrftConePiece before = piece, inner = mid, after = piece;
        before.end = mid.start;
        before.endFlag = 1;
        inner.startFlag = 1;
        inner.endFlag = 1;
        after.start = mid.end;
        after.startFlag = 1;
        list = {before, inner, after};
        auto tooShort = [&](const KRONtrlDrftConePiece& p) {
          return (p.end - p.start) * MeanSpeed(track, p.start, p.end) < resolution;
        };
        if (tooShort(list.back())) {
          list[list.size() - 2].endFlag = list.back().endFlag;
          list.pop_back();
        }
        if (tooShort(list.front())) {
          list[1].start = list.front().start;
          list[1].startFlag = list.front().startFlag;
          list.erase(list.begin());
        }
      }
    }
    pieces.insert(pieces.end(), list.begin(), list.end());
  }
  return pieces;
}

// ------------------------------------------------------------ the ribbon's cone analysis

int32_t KRONtrlDrftRib::GetNupletIndexOfParam(double p, int32_t first, int32_t last, int orientation,
                                              const std::vector<double>& params) {
  const int32_t count = last - first;
  if (count < 0 || static_cast<int32_t>(params.size()) != count) RaiseBadTopology();
  int32_t i = 1;
  for (double q : params)
    if (p > q) ++i;
  return orientation == -1 ? first + count - i + 1 : first + i - 1;
}

void KRONtrlDrftRib::MarkCone(int32_t index, bool inside, int outsideFlag, bool twistAbove, bool twistBelow) {
  KROTopRibNuplet* nuplet = GetNuplet(index);
  int16_t location = 1;
  bool above = twistAbove, below = twistBelow, twists = true;
  if (!inside) {
    if (outsideFlag) {
      twists = false;
    } else {
      location = -1;
      above = below = true;
    }
  }
  if (auto* in = dynamic_cast<KRONtrlDrftRibNuplet*>(nuplet)) {
    in->SetTrackVsConeLocation(location);
    if (twists) {
      in->SetTwistAboveTrack(above);
      in->SetTwistBelowTrack(below);
    }
  } else if (auto* out = dynamic_cast<KRONtrlDrftOutNuplet*>(nuplet)) {
    out->SetTrackVsConeLocation(location);
    if (twists) {
      out->SetTwistAboveTrack(above);
      out->SetTwistBelowTrack(below);
    }
  }
}

void KRONtrlDrftRib::SplitAndSetConeLocation(int end, int32_t index, double p, int outsideFlag, bool twistAbove,
                                             bool twistBelow, int32_t first, int32_t& last, int32_t& count,
                                             int orientation, std::vector<double>& params) {
  if (end != 1 && end != -1) return;
  // The run's steps follow the selected curve (c = 1) or run against it
  // (-1): the piece starts (end -1 on the curve) or ends (+1) here in the
  // steps' order.
  const int c = orientation;
  const bool startsHere = end == -c;
  auto* geo = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(GetNuplet(index)->GetGeoNuplet());
  KROEdgeCurve* edgeCurve = geo ? geo->GetEdgeCurve() : nullptr;
  KROCurve* selected = geo ? geo->GetPCurve() : nullptr;
  if (!edgeCurve || !selected) RaiseBadTopology();
  const KROCrvParam onEdge = edgeCurve->GetParamFromCurve(selected, KROCrvParam(p, selected));
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  const int32_t support = macro ? macro->GetInitialIndex() : 1;
  int32_t before = 0, after = 0;
  Split(index, onEdge, support, before, after);
  if (before && after && before != after) {
    ++last;
    ++count;
    if (startsHere) {
      MarkCone(before, false, outsideFlag, twistAbove, twistBelow);
      MarkCone(after, true, outsideFlag, twistAbove, twistBelow);
    } else {
      MarkCone(before, true, outsideFlag, twistAbove, twistBelow);
      MarkCone(after, false, outsideFlag, twistAbove, twistBelow);
    }
    // The new joint joins the run's parameters, kept increasing.
    params.insert(std::lower_bound(params.begin(), params.end(), p), p);
    return;
  }
  if (before) {
    // p lies on the end of step `before`.
    if (startsHere) {
      MarkCone(before, false, outsideFlag, twistAbove, twistBelow);
      if (before < last) MarkCone(before + 1, true, outsideFlag, twistAbove, twistBelow);
    } else {
      MarkCone(before, true, outsideFlag, twistAbove, twistBelow);
      if (before < last) MarkCone(before + 1, false, outsideFlag, twistAbove, twistBelow);
    }
  } else if (after) {
    // p lies on the start of step `after`.
    if (startsHere) {
      MarkCone(after, true, outsideFlag, twistAbove, twistBelow);
      if (first < after) MarkCone(after - 1, false, outsideFlag, twistAbove, twistBelow);
    } else {
      MarkCone(after, false, outsideFlag, twistAbove, twistBelow);
      if (first < after) MarkCone(after - 1, true, outsideFlag, twistAbove, twistBelow);
    }
  }
}

void KRONtrlDrftRib::AnalyseRun(int32_t first, int32_t& last, double resolution) {
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  auto* geo = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(GetNuplet(first)->GetGeoNuplet());
  KROCurve* selected = geo ? geo->GetPCurve() : nullptr;
  if (!macro || !selected) RaiseBadTopology();
  // The run's limits and joints on the edge curve (increasing), then on
  // the selected curve, increasing along it: c tells how the steps run
  // along it.
  KROCrvParam start, end;
  int v = 1;
  std::vector<KROCrvParam> inner;
  GetParameters(first, last, start, end, v, &inner);
  const int c = v * geo->GetEdgeCurveOrient();
  double s = geo->GetParameterOnPCurve(start).GetParam(), e = geo->GetParameterOnPCurve(end).GetParam();
  std::vector<double> params;
  for (const KROCrvParam& q : inner) params.push_back(geo->GetParameterOnPCurve(q).GetParam());
  if (s > e) {
    std::swap(s, e);
    std::reverse(params.begin(), params.end());
  }
  // The part of the run on the real faces: on the face to draft alone,
  // then on every support.
  std::vector<KROCrvLimits> trimmed;
  for (int32_t support : {macro->GetInitialIndex(), int32_t{0}}) {
    int32_t from = first, to = last;
    GetRangeOffComplement(first, last, from, to, support);
    double low = s, high = e;
    GetRangeParameters(first, last, from, to, c, s, e, params, low, high);
    trimmed.emplace_back(std::min(low, high), std::max(low, high));
  }
  double low = 0.0, high = 0.0;
  macro->GetDraftExtent(low, high);
  std::vector<KROCrvParam> joints;
  for (double q : params) joints.emplace_back(q, selected);
  const std::vector<KRONtrlDrftConePiece> pieces =
      KRONtrlDrftCones::GetPieces(GetFactory(), selected, macro->GetDirection(), macro->GetAngle(), low, high,
                                  KROCrvLimits(s, e), joints, resolution, trimmed);
  int32_t count = last - first + 1;
  for (const KRONtrlDrftConePiece& piece : pieces) {
    const int32_t at = GetNupletIndexOfParam(piece.start, first, last, c, params);
    SplitAndSetConeLocation(-1, at, piece.start, piece.startFlag, piece.twistAbove, piece.twistBelow, first, last,
                            count, c, params);
    const int32_t to = GetNupletIndexOfParam(piece.end, first, last, c, params);
    SplitAndSetConeLocation(1, to, piece.end, piece.endFlag, piece.twistAbove, piece.twistBelow, first, last, count,
                            c, params);
  }
}

void KRONtrlDrftRib::UpdateCones() {
  if (GetNbNuplets() == 0) RaiseBadTopology();
  KRONtrlDrftRibMacroTool* macro = GetDraftMacroTool();
  if (!macro) RaiseBadTopology();
  const double resolution = GetFactory()->GetResolution();
  double low = 0.0, high = 0.0;
  macro->GetDraftExtent(low, high);
  if (std::fabs(low) < KROEpsg || std::fabs(high) < KROEpsg) RaiseBadTopology();
  auto coneOf = [](KROTopRibNuplet* n) -> KRONtrlDrftConeData {
    if (auto* in = dynamic_cast<KRONtrlDrftRibNuplet*>(n)) return in->GetConeData();
    if (auto* out = dynamic_cast<KRONtrlDrftOutNuplet*>(n)) return out->GetConeData();
    RaiseBadTopology();
  };
  auto setLocation = [](KROTopRibNuplet* n, int16_t location) {
    if (auto* in = dynamic_cast<KRONtrlDrftRibNuplet*>(n)) in->SetTrackVsConeLocation(location);
    if (auto* out = dynamic_cast<KRONtrlDrftOutNuplet*>(n)) out->SetTrackVsConeLocation(location);
  };
  auto setUpToDate = [](KROTopRibNuplet* n) {
    if (auto* in = dynamic_cast<KRONtrlDrftRibNuplet*>(n)) in->SetConeDateIsUpToDate(true);
    if (auto* out = dynamic_cast<KRONtrlDrftOutNuplet*>(n)) out->SetConeDateIsUpToDate(true);
  };
  for (int32_t first = 1; first <= GetNbNuplets();) {
    int32_t last = first;
    SameGeometry(first, last, 1);
    bool upToDate = true;
    for (int32_t k = first; k <= last && upToDate; ++k) upToDate = coneOf(GetNuplet(k)).upToDate;
    if (!upToDate) {
      AnalyseRun(first, last, resolution);
      // Within the run every change of location starts a solution of its
      // own.
      int16_t current = 1;
      for (int32_t k = first; k <= last; ++k)
        if (const int16_t l = coneOf(GetNuplet(k)).location) {
          current = l;
          break;
        }
      KROTopRibGeoNuplet* latest = nullptr;
      for (int32_t k = first; k <= last; ++k) {
        KROTopRibNuplet* nuplet = GetNuplet(k);
        const int16_t l = coneOf(nuplet).location;
        if (l == 0) {
          setLocation(nuplet, current);
        } else if (l != current) {
          current = l;
          auto* maker = dynamic_cast<KROIntRibNuplet*>(nuplet);
          auto* from = dynamic_cast<const KROIntRibGeoNuplet*>(nuplet->GetGeoNuplet());
          if (!maker || !from) RaiseBadTopology();
          KROIntRibGeoNuplet* made = maker->CreateGeoNuplet(from);
          nuplet->SwitchToNewGeoNuplet(made);
          latest = made;
          setUpToDate(nuplet);
          continue;
        }
        if (latest && nuplet->GetGeoNuplet() != latest) nuplet->SwitchToNewGeoNuplet(latest);
        setUpToDate(nuplet);
      }
    }
    first = last + 1;
  }
}

void KRONtrlDrftRib::UpdateConesOnList(int direction, KROListPtrKROTopRibNuplet& list, int32_t& first,
                                       int32_t& last, int32_t& from, int32_t& to) {
  const int32_t lo = std::min(first, last), hi = std::max(first, last);
  if (lo < 1 || hi > list.Size()) RaiseBadTopology();
  const int32_t n = hi - lo + 1;
  // Positions lo..hi of the list <-> 1..n of the scratch ribbon.
  auto toScratch = [&](int32_t i) { return direction == -1 ? hi - i + 1 : i - lo + 1; };
  std::unique_ptr<KRONtrlDrftRib> scratch(new KRONtrlDrftRib);
  scratch->SetCompletion(true);
  scratch->SetMacroTool(GetMacroTool());
  KROListPtrKROTopRibNuplet taken;
  for (int32_t k = 1; k <= n; ++k) taken.Append(list[direction == -1 ? hi - k + 1 : lo + k - 1]);
  for (int32_t k = hi; k >= lo; --k) list.RemovePosition(k);
  const int32_t a = std::max(int32_t{1}, std::min(n, toScratch(from))), b = std::max(int32_t{1}, std::min(n, toScratch(to)));
  scratch->SetList(taken, std::min(a, b), std::max(a, b), 1);
  // Whatever happens the steps go back to the list.
  struct PutBack {
    KRONtrlDrftRib* ribbon;
    KROListPtrKROTopRibNuplet& list;
    int32_t at;
    int direction;
    int32_t count = 0;
    ~PutBack() {
      KROListPtrKROTopRibNuplet back;
      ribbon->ExtractNuplets(back);
      count = back.Size();
      for (int32_t k = 1; k <= back.Size(); ++k)
        list.InsertAt(at + k - 1, back[direction == -1 ? back.Size() - k + 1 : k]);
    }
  };
  int32_t start = 0, end = 0, count = 0;
  {
    PutBack guard{scratch.get(), list, lo, direction};
    scratch->UpdateCones();
    start = scratch->GetStartOfRib();
    end = scratch->GetEndOfRib();
    count = scratch->GetNbNuplets();
  }
  const int32_t m = count;
  auto back = [&](int32_t i) { return direction == -1 ? lo + m - i : lo + i - 1; };
  if (first <= last) {
    first = lo;
    last = lo + m - 1;
  } else {
    last = lo;
    first = lo + m - 1;
  }
  from = back(start);
  to = back(end);
  if (from > to) std::swap(from, to);
}

void KRONtrlDrftRib::UpdateConesOnInitialList(KROListPtrKROTopRibNuplet& list, int32_t& from, int32_t& to,
                                              int order) {
  const int32_t n = list.Size();
  if (n == 0) return;
  int32_t first = 1, last = n;
  auto mirror = [n](int32_t& i) { i = n - i + 1; };
  if (order == -1) {
    mirror(from);
    mirror(to);
  }
  UpdateConesOnList(order == -1 ? -1 : 1, list, first, last, from, to);
  if (order == -1) {
    mirror(from);
    mirror(to);
    if (from > to) std::swap(from, to);
  }
}
