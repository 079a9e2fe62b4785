// The faces a rule line meets first, where the relimitation of a closed
// draft ribbon starts.
#include "KRODrftRlmInitOnClosedRibbon.h"

#include <algorithm>
#include <memory>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvSur.h"
#include "KROTopOpErrors.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"

namespace {

[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  // Throw leaves by exception; this tells the compiler control never comes back, as [[noreturn]]
  // promises.
  __builtin_unreachable();
}

// Lets a unique_ptr release the operator through Remove() rather than delete, also when an
// exception leaves Intersect.
struct IntersectionDeleter {
  void operator()(KROIntersectionCrvSur* op) const { op->Remove(); }
};

}  // namespace

KRODrftRlmInitOnClosedRibbon::KRODrftRlmInitOnClosedRibbon(KROBody* body, KRODomain* shell, KROGeoFactory* factory,
                                                           const std::vector<KROFace*>& given,
                                                           const std::vector<KROFace*>& candidates, KROFace* below,
                                                           KROCurve* curve, const KROCrvLimits& limits, int direction)
    : _body(body),
      _shell(shell),
      _factory(factory),
      _given(given),
      _candidates(candidates),
      _below(below),
      _curve(curve),
      _limits(limits),
      _direction(direction) {}

// Position is compared before the curve parameter: -1 or 2 wins over anything else, however far
// along. With direction 1, a point of position -1 at 0.7 beats one of position 1 at 0.2. Full ties
// give false, so the point held first stays.
bool KRODrftRlmInitOnClosedRibbon::Prefers(const Meeting& a, const Meeting& b) const {
  const bool aIn = a.position == -1 || a.position == 2, bIn = b.position == -1 || b.position == 2;
  if (aIn != bIn) return aIn;
  return _direction == 1 ? a.onCurve < b.onCurve : a.onCurve > b.onCurve;
}

bool KRODrftRlmInitOnClosedRibbon::GetBestPoint(KROFace* face, const std::vector<Meeting>& points,
                                                Meeting& best) const {
  if (points.empty()) return false;
  KROTopologicalOperator op(_factory, nullptr, _body);
  bool found = false;
  // Taken by copy: the points are cached per surface, while the position is worked out against
  // this one face.
  for (Meeting m : points) {
    m.position = op.CalculatePosition(face, m.onSurface);
    if (!found || Prefers(m, best)) best = m;
    found = true;
  }
  return found;
}

// Marks outlive the call, so a face is handed out once over all calls, and faces Run has marked
// are not handed out at all. Without a shell, no neighbour is refused for lying elsewhere.
void KRODrftRlmInitOnClosedRibbon::FindAdjFaces(KROFace* face, std::vector<KROFace*>& faces) {
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROListPtrKROCell bounded;
    static_cast<KROEdge*>(edges[i])->GetBnddFaces(_body, bounded);
    for (int j = 1; j <= bounded.Size(); ++j) {
      auto* other = static_cast<KROFace*>(bounded[j]);
      if (other == face || _marks.count(other) || (_shell && !_shell->Owns(other))) continue;
      _marks[other] = 2;
      faces.push_back(other);
    }
  }
}

void KRODrftRlmInitOnClosedRibbon::Intersect(const std::vector<KROFace*>& faces, std::vector<KROFace*>& met) {
  std::unique_ptr<KROIntersectionCrvSur, IntersectionDeleter> op;
  for (KROFace* face : faces) {
    KROSurface* surface = face->GetSurface();
    if (!surface) continue;
    // Faces lying on one surface share its points, so the curve is intersected once per surface;
    // an empty result is cached too.
    auto known = _onSurface.find(surface);
    if (known == _onSurface.end()) {
      // One operator for every surface met.
      if (!op) {
        op.reset(CreateIntersection(_factory, _curve, surface, 1));
        op->SetCurveLimits(_limits);
      } else {
        op->SetSurface(surface);
      }
      op->Run();
      std::vector<Meeting> points;
      op->BeginningPoint();
      while (op->NextPoint()) {
        Meeting m;
        KROCrvParam t;
        op->GetCrvParam(t);
        op->GetSurParam(m.onSurface);
        m.onCurve = t.GetParam();
        points.push_back(m);
      }
      known = _onSurface.emplace(surface, points).first;
    }
    Meeting best;
    // A face without points is dropped here, so whatever reaches met has an entry in _best, which
    // Sort and Run read with at().
    if (!GetBestPoint(face, known->second, best)) continue;
    met.push_back(face);
    // A face keeps the best point it was given first.
    _best.emplace(face, best);
  }
}

// Orders by parameter alone, ignoring position, so the front face may be one met outside.
// Parameters 0.7 and 0.2 become 0.2, 0.7 for direction 1 and 0.7, 0.2 otherwise; equal ones keep
// their order.
void KRODrftRlmInitOnClosedRibbon::Sort(std::vector<KROFace*>& faces) const {
  std::stable_sort(faces.begin(), faces.end(), [this](KROFace* a, KROFace* b) {
    const double ta = _best.at(a).onCurve, tb = _best.at(b).onCurve;
    return _direction == 1 ? ta < tb : ta > tb;
  });
}

// Candidates given are taken as they are, without the shell test, and win over the neighbours of
// _below; with neither, it raises. Results are appended to faces but replace locations, so the two
// match by index only if faces comes in empty. When nothing is met, it returns false and leaves
// both unchanged.
bool KRODrftRlmInitOnClosedRibbon::Run(std::vector<KROFace*>& faces, std::vector<int>& locations) {
  for (KROFace* face : _given) _marks[face] = 1;
  std::vector<KROFace*> candidates;
  if (!_candidates.empty()) {
    for (KROFace* face : _candidates) {
      _marks[face] = 1;
      candidates.push_back(face);
    }
  } else if (_below) {
    FindAdjFaces(_below, candidates);
  } else {
    RaiseBadTopology();
  }
  std::vector<KROFace*> results;
  Intersect(candidates, results);
  Sort(results);
  if (!results.empty() && _best.at(results.front()).position == 1) {
    // The first face is met outside it: its neighbours may be met within.
    std::vector<KROFace*> around, more;
    // The neighbours of every face met are searched, not just those of the first.
    for (KROFace* face : results) FindAdjFaces(face, around);
    Intersect(around, more);
    if (!more.empty()) {
      results.insert(results.end(), more.begin(), more.end());
      // A neighbour may now come first, which is why the position is read only after this.
      Sort(results);
    } else {
      // No neighbour is met either: only the first face is kept, still with position 1.
      results.resize(1);
    }
  }
  faces.insert(faces.end(), results.begin(), results.end());
  if (results.empty()) return false;
  const int position = _best.at(results.front()).position;
  // Each face gets the first one's position, not its own, with 2 turned into -1: three faces led
  // by a position 2 give -1, -1, -1.
  locations.assign(results.size(), position == 2 ? -1 : position);
  return true;
}
