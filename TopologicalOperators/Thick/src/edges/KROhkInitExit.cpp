// The init and exit points of the edge rebuild by segments.
#include <cmath>
#include <cstdio>

#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomEdgIter.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"
#include "KROhkX2SRebuild.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkInitExit";
const int kInitExitRow = 124;
// Two tangent pairs on the same lines: their mean angle within half a
// degree of 0 or pi.
constexpr double kSameLineAngle = 0.0087266463;

// Unsigned angle from 0 to pi, with no need for unit vectors. For (1,0) and (0,2) the cross is 2
// and the dot 0, giving pi/2; for (1,0) and (-1,0) they are 0 and -1, giving pi.
double AngleBetween(const KROMathVector2D& a, const KROMathVector2D& b) {
  const double cross = a.GetX() * b.GetY() - a.GetY() * b.GetX();
  const double dot = a.GetX() * b.GetX() + a.GetY() * b.GetY();
  return std::atan2(std::fabs(cross), dot);
}
}  // namespace

// The owner is kept as a plain pointer and GetImageSurface goes through it, so it must still exist
// whenever surfaces are asked for.
KROhkInitExit::KROhkInitExit(KROhkContext* context, KROhkChainMaster* chain, KROhkX2SRebuild* owner,
                             int16_t primitive)
    : KROhkAlgoElt(context, chain), _owner(owner), _primitive(primitive) {}

KROhkInitExit::~KROhkInitExit() { Clean(); }

void KROhkInitExit::Clean() {
  // The pairs and their signatures are parallel arrays and must be emptied together. The points
  // and reps below are only unlinked, not deleted.
  _pairs.clear();
  _pairSignature.clear();
  _relatedTpt = nullptr;
  _relatedVRep = nullptr;
  _initAcpt[0] = _initAcpt[1] = nullptr;
}

KROSurface* KROhkInitExit::GetImageSurface(int i) const { return _owner->GetImageSurface(i); }

// ind0 and ind1 say which of the point's own surface slots feed sides 0 and 1 here. A null point
// resets both sides to no accumulation point and default parameters.
void KROhkInitExit::SetTpt(KROhkPoint* point, int32_t ind0, int32_t ind1) {
  _relatedTpt = point;
  _relatedVRep = point ? point->GetVertexRep() : nullptr;
  const int32_t ind[2] = {ind0, ind1};
  for (int k = 0; k < 2; ++k) {
    _initAcpt[k] = point ? point->GetAccuPt(ind[k]) : nullptr;
    _initSurp[k] = point ? point->GetSurParam(ind[k]) : KROSurParam();
  }
}

// Gives _signat the sign shared by the initial edges related to the item at its vertex, or 0 when
// there are none or they disagree. Edges of sign 0 also contribute tangent pairs.
void KROhkInitExit::ComputeSignAndTangents(const KROhkHomEdgGenData& data, int32_t item) {
  const KROhkHomEdgGenData::TptItem& it = data.GetTptList().at(static_cast<size_t>(item));
  _signat = 0;
  _isTangent = 0;
  // An item without a vertex entry leaves with signature 0 and not tangent, which is why both are
  // reset before this test.
  if (it.vlistIndex < 0) return;
  const KROhkHomEdgGenData::VertexItem& vertex = data.GetVertexList().at(static_cast<size_t>(it.vlistIndex));
  const std::vector<KROhkHomEdgGenData::InitEdgItem>& edges = data.GetInitEdgList();
  bool counted = false, differ = false;
  // Without twins first, then with; within a pass edge by edge, sides +1
  // then -1.
  for (int twins = 0; twins < 2 && !counted; ++twins)
    for (size_t e = 0; e < vertex.entries.size() && !differ; ++e) {
      int32_t initEdge = -1;
      int16_t side = 0, sign = 0;
      data.GetVertexEdge(it.vlistIndex, static_cast<int32_t>(e), initEdge, side, sign);
      for (int16_t s : {int16_t(1), int16_t(-1)}) {
        int32_t best[2] = {-1, -1};
        if (initEdge < 0 || !data.IsRelatedTo(item, s, initEdge, best, twins, nullptr)) continue;
        if (!counted) {
          _signat = sign;
          counted = true;
        } else if (sign != _signat) {
          // The break leaves only the loop on sides; differ then ends the loop on edges, and
          // counted already rules out the pass with twins. With signs 0 then 1, _signat is 0 but
          // the pair from the first edge stays and _isTangent remains 1.
          _signat = 0;
          differ = true;
          break;
        }
        // A tangent edge: its tangent pair at the vertex (the vertex its
        // start or end), carried onto the image surfaces.
        const KROhkHomEdgGenData::InitEdgItem& ie = edges.at(static_cast<size_t>(initEdge));
        if (sign != 0 || !ie.edge || (side != 1 && side != -1)) continue;
        KROPointOnEdgeCurve *start = nullptr, *end = nullptr;
        ie.edge->GetVerticesPointsOnEdgeCurve(&start, &end);
        KROPointOnEdgeCurve* at = side == 1 ? start : end;
        if (!at) continue;
        TangentPair pair;
        bool complete = true;
        for (int k = 0; k < 2; ++k) {
          if (!ie.pcurve[k]) {
            // One missing p-curve drops the whole pair, so a stored pair has a direction on both
            // surfaces.
            complete = false;
            break;
          }
          KROSurParam uv;
          KROMathVector2D tangent;
          KROhkUtil::GetPCrvTangentAtECrvParm(at, ie.pcurve[k], uv, tangent);
          KROhkUtilOffset::MapDirection2D(data._InitSur[k], GetImageSurface(k), uv, tangent, pair.dir[k]);
        }
        if (!complete) continue;
        // The same edge can get here for both sides; AddTangentPair folds the repeat into the pair
        // already stored.
        AddTangentPair(pair, 0);
        _isTangent = 1;
      }
    }
  // The special case is raised for any tangent init; only the text depends on the debug row and on
  // a vertex being there to name.
  if (_isTangent) {
    char text[160] = "";
    const char* comment[] = {nullptr, nullptr};
    if (KROhkDbgPilot::Get()->GetDbg(kInitExitRow) && it.initVRep && it.initVRep->GetVertex()) {
      std::snprintf(text, sizeof text, "%s %d %s %d %s %d", "Tangent init at vertex",
                    static_cast<int>(it.initVRep->GetVertex()->GetPersistentTag()), "between surface(s)",
                    static_cast<int>(GetImageSurface(0)->GetPersistentTag()), "and",
                    static_cast<int>(GetImageSurface(1)->GetPersistentTag()));
      comment[0] = text;
    }
    KROhkSpecialCase::HandleSpecialCase(5, GetContext(), comment[0] ? comment : nullptr);
  }
}

void KROhkInitExit::AddTangentPair(const TangentPair& pair, int16_t signature) {
  for (size_t i = 0; i < _pairs.size(); ++i) {
    // Averaging the two angles demands that both directions agree or both are reversed. Both
    // reversed gives a mean of pi, the same lines; one equal and one reversed gives pi/2, so the
    // pair is stored as a new one.
    const double mean = 0.5 * (AngleBetween(pair.dir[0], _pairs[i].dir[0]) + AngleBetween(pair.dir[1], _pairs[i].dir[1]));
    if (mean > kSameLineAngle && std::fabs(mean - KROPI) > kSameLineAngle) continue;
    // A repeated pair keeps its signature only when the new one is nonzero and equal: 1 met again
    // with 1 stays 1, but 1 met with -1 becomes 0, and 0 never changes back. The directions first
    // stored are kept.
    if (!(signature != 0 && signature == _pairSignature[i])) _pairSignature[i] = 0;
    return;
  }
  _pairs.push_back(pair);
  _pairSignature.push_back(signature);
}

int16_t KROhkInitExit::GetTangentPair(int32_t k, TangentPair& pair) const {
  // The bounds check of at() throws on a bad index, so the unchecked access to the parallel
  // signature array below is covered.
  pair = _pairs.at(static_cast<size_t>(k));
  return _pairSignature[static_cast<size_t>(k)];
}

// Grows a contiguous range by one step at either end. From [4, 6], 3 gives [3, 6], 7 gives [4, 7],
// 5 changes nothing, and 9 leaves the range alone and sets nonAdherent to 1.
void KROhkInitExit::AddStartingPoint(int32_t n, int16_t& nonAdherent) {
  nonAdherent = 0;
  // Negative bounds mean an empty range, so both must be negative or neither.
  if ((_range[0] < 0) != (_range[1] < 0)) KROhkFail(12931, kUnit);
  if (_range[0] < 0) {
    _range[0] = _range[1] = n;
  } else if (n == _range[0] - 1) {
    _range[0] = n;
  } else if (n == _range[1] + 1) {
    _range[1] = n;
  } else if (n < _range[0] || n > _range[1]) {
    nonAdherent = 1;
  }
}

int16_t KROhkInitExit::ReplaceAccuPt(KROhkAccuPt* old, KROhkAccuPt* replacement) {
  int16_t replaced = 0;
  // Both sides may hold the same accumulation point, so the loop goes on after a match. A null old
  // matches empty sides, and the surface parameters in _initSurp are left as they are.
  for (int k = 0; k < 2; ++k)
    if (_initAcpt[k] == old) {
      _initAcpt[k] = replacement;
      replaced = 1;
    }
  return replaced;
}

// Builds the point first, merges it with coincident ones, and only then makes the exit on the
// owner's init chain, so that the exit records the outcome of the merging.
KROhkInitExit* KROhkInitExit::CreateExit(KROhkX2SRebuild* owner, int32_t n, int16_t singular, int16_t primitive,
                                         const KROSurParam params[2]) {
  KROhkContext* context = owner->GetContext();
  KROSurface* surfaces[2] = {owner->GetImageSurface(0), owner->GetImageSurface(1)};
  // The exit data: a bi-point on the two image surfaces in a new vertex
  // rep, its parameters recorded on the surface reps.
  KROhkVertexRep* vrep = new KROhkVertexRep(context, nullptr, 1);
  KROhkBiPoint* point = new KROhkBiPoint(context, surfaces, params, nullptr, vrep);
  point->SetStatus(KROhkPoint::Final);
  point->RecordAllOffSurParams(false);
  // Coincident accumulation points gathered: the first other vertex rep
  // met on the new point's accumulation point (or its twins) absorbs the
  // new one.
  for (int k = 0; k < 2; ++k) {
    KROhkSurfRep* rep = KROhkSurfRep::Find(context, surfaces[k]);
    if (!rep) KROhkFail(12932, kUnit);
    if (rep->GatherCoincidentThkPoints(context->GetTolerance()) > 0) {
      KROhkAccuPt* first = point->GetAccuPt(k);
      if (!first) KROhkFail(12933, kUnit);
      bool merged = false;
      // Walks the ring of twins, stopping at a null link, on return to the first, or after one
      // merge.
      KROhkAccuPt* a = first;
      do {
        for (int i = 0; i < a->GetNbThkPoints() && !merged; ++i) {
          KROhkVertexRep* other = a->GetThkPoint(i) ? a->GetThkPoint(i)->GetVertexRep() : nullptr;
          if (!other || other == point->GetVertexRep()) continue;
          // Read from the point again instead of reusing vrep, since the turn of surface 0 may
          // already have merged that rep into another.
          KROhkVertexRep* absorbed = point->GetVertexRep();
          other->MergeVReps(absorbed);
          merged = true;
        }
        a = a->GetNextTwin();
      } while (!merged && a && a != first);
    }
    rep->UpdateAccuPtsVReps();
  }
  // The check in the loop covers only surfaces where something was gathered; the exit needs an
  // accumulation point on both.
  if (!point->GetAccuPt(0) || !point->GetAccuPt(1)) KROhkFail(12934, kUnit);
  KROhkInitExit* exit = new KROhkInitExit(context, owner->GetInitChain(), owner, primitive);
  // SetTpt copies the vertex rep and accumulation points as they are now, so calling it before the
  // merges could leave the exit on an absorbed rep.
  exit->SetTpt(point, 0, 1);
  exit->SetStartingPoints(n, n);
  exit->SetSingular(singular);
  // A singular exit is marked as exit only and as a stop point, and the accumulation points found
  // on its surfaces are flagged to be skipped.
  if (singular) {
    exit->_exitOnly = 1;
    exit->_stopPoint = 1;
    for (int k = 0; k < point->GetNbSurfaces(); ++k)
      if (KROhkAccuPt* a = point->GetAccuPt(k)) a->SetSkip(1);
  }
  return exit;
}

void KROhkInitExit::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  // Number 0 stands for an absent point, vertex rep or accumulation point.
  out << " <InitExit> " << (_primitive ? "primitif" : "cree") << " tpi " << _indTpi << " tpt#"
      << (_relatedTpt ? _relatedTpt->GetNumber() : 0) << " vrep#" << (_relatedVRep ? _relatedVRep->GetNumber() : 0)
      << " signature " << _signat << " op-inits [" << _range[0] << " , " << _range[1] << "]";
  if (_exitOnly) out << " sortie seule";
  if (_stopPoint) out << " arret";
  if (_singular) out << " singulier";
  if (_isTangent) out << " tangent (" << static_cast<int32_t>(_pairs.size()) << " paires)";
  out << "\n";
  for (int k = 0; k < 2; ++k)
    out << "   surface " << k << " : (" << _initSurp[k].GetU() << " , " << _initSurp[k].GetV() << ") acpt#"
        << (_initAcpt[k] ? _initAcpt[k]->GetNumber() : 0) << "\n";
}
