#include "KRONtrlDrftCones.h"

#include <cmath>
#include <memory>

#include "KROCurve.h"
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

int KRONtrlDrftCones::GetNupletIndexOfParam(double p, int first, int last, int orientation,
                                            const std::vector<double>& params) {
  const int count = last - first;
  if (count < 0 || static_cast<int>(params.size()) != count) RaiseBadTopology();
  int i = 1;
  for (double q : params)
    if (p > q) ++i;
  return orientation == -1 ? first + count - i + 1 : first + i - 1;
}
