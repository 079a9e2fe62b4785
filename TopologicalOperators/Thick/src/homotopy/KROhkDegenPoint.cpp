// Degenerate points of a thickness run and the handling of degenerated
// thick points.
#include "KROhkDegenPoint.h"

#include <algorithm>
#include <cmath>

#include "KRODomain.h"
#include "KROEdgeCurve.h"
#include "KROOffSurAtt.h"
#include "KRORadialIterator.h"
#include "KROhkAnomaly.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"
#include "KROMathConstants.h"
#include "KROPLXOutput.h"
#include "KROSharpTriPoint.h"
#include "KROSurface.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"
#include "KROhkUniSectorPoint.h"
#include "KROhkUtilDegen.h"
#include "KROhkUtilOffset.h"

namespace {
// Gathers thick points whose surfaces collapse at the same place and builds replacement points
// from the surfaces that remain. ProcessDegeneration finds or makes the degenerate offset point
// near the mean position, adds the thick point to it and notes it on the collapsing surfaces'
// anomalies. Adding a point sorts its remaining surfaces into groups of one normal, with the edge
// curves joining them. Run, which works once and so must follow the additions, combines these
// groups into new points and keeps their Final descendants as results. Tri-surface degenerate
// points are simpler: they collect three-surface points found at one place.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkDegenPoint";

// Two normals closer than half a degree (either way) are one normal.
constexpr double kHalfDegree = 0.0087266463;

// Gives the position of the point in the list, whether it was there or has just been added, so
// adding twice is harmless and earlier positions stay valid.
int AddOnce(std::vector<KROhkPoint*>& list, KROhkPoint* point) {
  auto it = std::find(list.begin(), list.end(), point);
  if (it != list.end()) return static_cast<int>(it - list.begin());
  list.push_back(point);
  return static_cast<int>(list.size()) - 1;
}

// The point of surface i of the thick point moved by its done offset.
KROMathPoint MovedPoint(const KROhkPoint* point, int i) {
  KROMathPoint centre;
  KROSurface* s[1] = {point->GetSurface(i)};
  const KROSurParam p[1] = {point->GetSurParam(i)};
  const double d[1] = {point->GetDoneOffset(i)};
  // With a single surface the centre of the offset points is that one moved point.
  KROhkUtilOffset::GetOffsetPointsSpread(centre, s, p, d, 1);
  return centre;
}
}  // namespace

// ---------------------------------------------------------------- base

KROhkDegenPoint::KROhkDegenPoint(KROhkContext* context, const KROMathPoint& point)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::DgPt)), _point(point) {}

KROhkDegenPoint::~KROhkDegenPoint() = default;

KROhkDegenPoint* KROhkDegenPoint::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkDegenPoint>(element, KROhkContext::DgPt);
}

int KROhkDegenPoint::AddResult(KROhkPoint* point) {
  if (!point) KROhkFail(7501, kUnit);
  // The first degenerate point to claim a thick point keeps it; a later one lists the point
  // without taking over the link.
  if (!point->GetDegenPt()) point->SetDegenPt(this);
  return AddOnce(_results, point);
}

int KROhkDegenPoint::AddAncestor(KROhkPoint* point) {
  if (!point) KROhkFail(7501, kUnit);
  return AddOnce(_ancestors, point);
}

KROhkPoint* KROhkDegenPoint::GetResultTpt(int i) const {
  if (i < 0 || i >= GetNbResults()) KROhkFail(7502, kUnit);
  return _results[static_cast<size_t>(i)];
}

KROhkPoint* KROhkDegenPoint::GetAncestor(int i) const {
  if (i < 0 || i >= GetNbAncestors()) KROhkFail(7502, kUnit);
  return _ancestors[static_cast<size_t>(i)];
}

// Looks among the results of the point's degenerate point for one lying on the surfaces named by
// indexes. Negative indexes are ignored, and matching receives the position of each surface in the
// result, or -1 for an ignored one. A point with no degenerate point gives null.
KROhkPoint* KROhkDegenPoint::FindResultTpt(const KROhkPoint* point, int n, const int indexes[], int matching[]) {
  const KROhkDegenPoint* degen = point ? point->GetDegenPt() : nullptr;
  if (!degen) return nullptr;
  KROhkPoint* found = nullptr;
  for (KROhkPoint* r : degen->_results) {
    std::vector<int> on(static_cast<size_t>(n), -1);
    bool all = true;
    for (int k = 0; k < n && all; ++k) {
      if (indexes[k] < 0) continue;
      const KROSurface* s = point->GetSurface(indexes[k]);
      // The search ends at the first position holding the surface, so a surface present twice in a
      // result is matched to its first place.
      for (int j = 0; j < r->GetNbSurfaces() && on[static_cast<size_t>(k)] < 0; ++j)
        if (r->GetSurface(j) == s) on[static_cast<size_t>(k)] = j;
      all = on[static_cast<size_t>(k)] >= 0;
    }
    if (!all) continue;
    // Two fitting results are ambiguous unless they share a vertex rep, and then the first one
    // stands. On this null return matching has already been written, so its content counts only
    // with a non-null result.
    if (found && found != r && (!found->GetVertexRep() || found->GetVertexRep() != r->GetVertexRep())) return nullptr;
    if (!found) {
      found = r;
      if (matching) std::copy(on.begin(), on.end(), matching);
    }
  }
  return found;
}

int16_t KROhkDegenPoint::HasSkinBorderAncestor() const {
  KROhkContext* context = GetContext();
  // A skin border makes sense for a body of dimension 2 alone; for other bodies the answer is 0 at
  // once.
  if (context->GetBodyDimension() != 2) return 0;
  for (const KROhkPoint* a : _ancestors) {
    KROhkVertexRep* rep = a->GetVertexRep();
    if (!rep || !rep->GetVertex()) continue;
    KRORadialIterator radial(rep->GetVertex(), context->GetInitialBody(), KROhkInitEdgeRep::IsSmoothEdge, context);
    int32_t number = 0;
    // Just the first domain around the vertex is examined. An ancestor without a vertex, or with
    // no domain, is passed over and the next one is tried.
    if (KRODomain* domain = radial.NextDomain(nullptr, number))
      if (radial.IsOnBorder(domain, number)) return 1;
  }
  return 0;
}

void KROhkDegenPoint::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "    point (" << _point.GetX() << ", " << _point.GetY() << ", " << _point.GetZ() << ")";
  // Results are filled by the run, so an empty result list means little while this mark is shown.
  if (!_done) out << " Run() NOT CALLED !";
  out << "\n";
  auto list = [&out](const char* label, const std::vector<KROhkPoint*>& points) {
    out << label;
    for (size_t i = 0; i < points.size(); ++i)
      out << (i % 5 == 0 ? "\n      " : " ") << points[i]->GetShortClassName() << "#" << points[i]->GetNumber();
    out << "\n";
  };
  list("    ancestors:", _ancestors);
  list("    results:", _results);
}

// ---------------------------------------------------------------- normal groups

int KROhkDegenUniNorm::AddSurfPtData(const SurfPtData& data) {
  // Records agreeing in surface, target and both parameters are merged. The first one keeps its
  // done offset and orientation, and the returned index is what the edge-curve records store.
  const double r = _context->GetTolerance();
  for (size_t i = 0; i < _surf.size(); ++i) {
    const SurfPtData& d = _surf[i];
    if (d.surface == data.surface && std::fabs(d.target - data.target) < r &&
        std::fabs(d.param.GetU() - data.param.GetU()) < r && std::fabs(d.param.GetV() - data.param.GetV()) < r)
      return static_cast<int>(i);
  }
  _surf.push_back(data);
  return static_cast<int>(_surf.size()) - 1;
}

void KROhkDegenUniNorm::AddECrvPtData(const ECrvPtData& data) {
  const double r = _context->GetTolerance();
  // The same curve at the same parameter is recorded once; the father and surface indexes of the
  // first record stay.
  for (const ECrvPtData& d : _ecrv)
    if (d.curve == data.curve && std::fabs(d.param.GetParam() - data.param.GetParam()) < r) return;
  _ecrv.push_back(data);
}

// ---------------------------------------------------------------- degenerate offset points

KROhkDegenOffsetPt::KROhkDegenOffsetPt(KROhkContext* context, const KROMathPoint& point)
    : KROhkDegenPoint(context, point) {}

KROhkDegenOffsetPt::~KROhkDegenOffsetPt() = default;

KROhkDegenOffsetPt* KROhkDegenOffsetPt::Cast(KROhkAlgoElt* element) {
  return dynamic_cast<KROhkDegenOffsetPt*>(KROhkDegenPoint::Cast(element));
}

// Walks the context's chain of degenerate points and takes the first one close enough. Points of
// other kinds fail the cast, and one with no degenerated thick point yet is passed over.
KROhkDegenOffsetPt* KROhkDegenOffsetPt::FindNear(KROhkContext* context, const KROMathPoint& point) {
  const double r = context->GetTolerance();
  KROhkChainMaster* chain = context->GetChain(KROhkContext::DgPt);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkDegenOffsetPt* d = Cast(e);
    // Both sides are squared, which spares a square root without changing the test.
    if (d && d->GetNbDegeneratedTpts() > 0 && d->GetPointXYZ().SquareDistanceTo(point) < r * r) return d;
  }
  return nullptr;
}

KROhkPoint* KROhkDegenOffsetPt::GetDegeneratedTpt(int i) const {
  if (i < 0 || i >= GetNbDegeneratedTpts()) KROhkFail(7503, kUnit);
  return _degenerated[static_cast<size_t>(i)];
}

const KROhkDegenUniNorm& KROhkDegenOffsetPt::GetNormalGroup(int i) const {
  if (i < 0 || i >= GetNbNormalGroups()) KROhkFail(7503, kUnit);
  return *_groups[static_cast<size_t>(i)];
}

// Sorts the surfaces of a thick point that do not collapse into normal groups, then records the
// edge curves between neighbours of one group. The levels array holds one entry for each surface
// of the point.
void KROhkDegenOffsetPt::AddDegeneratedTpt(KROhkPoint* point, const int16_t levels[]) {
  if (!point || !levels) KROhkFail(7504, kUnit);
  if (!point->GetDegenPt()) point->SetDegenPt(this);
  // The initial ancestor is listed rather than the point itself; several points coming from one
  // root add it once.
  if (KROhkPoint* root = KROhkPoint::GetInitialAncestor(point)) AddAncestor(root);
  const int n = point->GetNbSurfaces();
  // The group and record of each surface (-1 for a collapsing one).
  std::vector<int> group(static_cast<size_t>(n), -1), record(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    // A collapsing surface gets no group, and its -1 keeps it out of the edge-curve records below.
    if (levels[i] >= KROhkUtilDegen::AtCollapse) continue;
    const KROMathVector normal(point->GetSurface(i)->EvalNormal(point->GetSurParam(i)));
    int16_t orient = 1;
    int g = -1;
    for (size_t k = 0; k < _groups.size() && g < 0; ++k) {
      const double angle = normal.GetAngleTo(_groups[k]->GetNormal());
      // Surfaces facing opposite ways share a group: 0.3 degrees gives orient 1, 179.7 degrees
      // gives -1. The comparison is with the normal of the group's first surface, so a group does
      // not drift as surfaces are added.
      if (angle <= kHalfDegree || KROPI - angle <= kHalfDegree) {
        g = static_cast<int>(k);
        orient = angle <= kHalfDegree ? 1 : -1;
      }
    }
    if (g < 0) {
      _groups.push_back(std::make_unique<KROhkDegenUniNorm>(GetContext(), normal));
      g = static_cast<int>(_groups.size()) - 1;
    }
    group[static_cast<size_t>(i)] = g;
    record[static_cast<size_t>(i)] = _groups[static_cast<size_t>(g)]->AddSurfPtData(
        {point->GetSurface(i), point->GetSurParam(i), point->GetDoneOffset(i), point->GetTargetOffset(i), orient});
  }
  const KROhkPoint* root = KROhkPoint::GetInitialAncestor(point);
  // Neighbours are taken cyclically: three surfaces give (0, 1), (1, 2) and (2, 0). Two surfaces
  // give (0, 1) alone, since (1, 0) would be the same pair.
  for (int i = 0; n > 1 && i < n; ++i) {
    const int j = (i + 1) % n;
    if (j == i || (n == 2 && i == 1)) continue;
    const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
    // An edge curve is useful here when both its surfaces stayed, have one normal and degenerate
    // to the same level.
    if (group[a] < 0 || group[a] != group[b] || levels[i] != levels[j]) continue;
    const KROhkPoint* source = point;
    KROEdgeCurve* curve = point->GetJoiningEdgeCurve(i, j);
    // The point may have lost its curve while running, so its root is asked instead. The surface
    // count must agree because the same indexes i and j are used on the root.
    if (!curve && root && root->GetNbSurfaces() == n) {
      source = root;
      curve = root->GetJoiningEdgeCurve(i, j);
    }
    KROCrvParam param;
    // The parameter is asked of the same point that supplied the curve, as the two belong
    // together.
    if (!curve || !source->GetJoiningCrvParam(i, j, param)) continue;
    _groups[static_cast<size_t>(group[a])]->AddECrvPtData({curve, param, point, {record[a], record[b]}});
  }
  AddOnce(_degenerated, point);
}

void KROhkDegenOffsetPt::RegisterResults(KROhkPoint* point) {
  const int32_t oldest = point->GetNumber();
  // Numbers grow as points are created, so those above the starting point's number were made after
  // it. The walk ends at the first older one.
  for (KROhkPoint* p = point; p && (p == point || p->GetNumber() > oldest); p = KROhkPoint::NextInTree(p, false)) {
    // A result belongs to one degenerate point; finding it claimed by another is an error.
    if (p->GetDegenPt() && p->GetDegenPt() != this) KROhkFail(7505, kUnit);
    if (p->GetStatus() == KROhkPoint::Final) AddResult(p);
  }
}

namespace {
// Runs a point made by a degenerate point: its Waiting descendants are put
// on their offset surfaces.
void RunMade(KROhkPoint* point) {
  point->SetStatus(KROhkPoint::Work);
  // Flag 0 makes a curve/surface bi-point stopped at a curve end report it instead of raising an
  // error.
  point->Run(0);
  const int32_t oldest = point->GetNumber();
  for (KROhkPoint* p = KROhkPoint::NextInTree(point, false); p && p->GetNumber() > oldest;
       p = KROhkPoint::NextInTree(p, false))
    if (p->GetStatus() == KROhkPoint::Waiting) p->Update(0);
}
}  // namespace

// Builds replacements from the richest combination down. Three groups give sharp tri-points, and
// edge curves of one group are set against surfaces of another. Sharp bi-points are made only if
// neither gave a point, thus for two groups without curve records, and uni-normal points only if
// still nothing was made, thus for a single group. With no group at all nothing is made.
void KROhkDegenOffsetPt::Run() {
  if (IsDone()) return;
  KROhkContext* context = GetContext();
  std::vector<KROhkPoint*> made;
  const size_t g = _groups.size();
  // Sharp tri-points of three groups.
  for (size_t a = 0; a < g; ++a)
    for (size_t b = a + 1; b < g; ++b)
      for (size_t c = b + 1; c < g; ++c)
        for (const auto& ra : _groups[a]->GetSurfPts())
          for (const auto& rb : _groups[b]->GetSurfPts())
            for (const auto& rc : _groups[c]->GetSurfPts()) {
              // One surface is taken from each group, since two of one normal would not fix a
              // point. Groups of 2, 1 and 1 records give two tri-points.
              KROSurface* s[3] = {ra.surface, rb.surface, rc.surface};
              const KROSurParam p[3] = {ra.param, rb.param, rc.param};
              const double target[3] = {ra.target, rb.target, rc.target}, done[3] = {ra.done, rb.done, rc.done};
              made.push_back(new KROSharpTriPoint(context, nullptr, nullptr, s, p, target, done));
            }
  // An edge curve of one group against a surface of another.
  for (size_t a = 0; a < g; ++a)
    for (size_t b = 0; b < g; ++b) {
      // Both orders of a pair of groups are visited, because the curve comes from the first group
      // and the surface from the second. The pair with itself is left out, as its surfaces share
      // one normal.
      if (a == b) continue;
      const auto& sa = _groups[a]->GetSurfPts();
      for (const auto& e : _groups[a]->GetECrvPts())
        for (const auto& rb : _groups[b]->GetSurfPts()) {
          if (e.surf[0] < 0 && e.surf[1] < 0) KROhkFail(7506, kUnit);
          // With both neighbours of the curve known, the point lies on three surfaces; with one
          // known it is a bi-point of that surface and the crossing one.
          if (e.surf[0] >= 0 && e.surf[1] >= 0) {
            const auto& r0 = sa[static_cast<size_t>(e.surf[0])];
            const auto& r1 = sa[static_cast<size_t>(e.surf[1])];
            KROSurface* s[3] = {r0.surface, r1.surface, rb.surface};
            const KROSurParam p[3] = {r0.param, r1.param, rb.param};
            // The curve carries the target of its first surface, and the sign relates the second
            // surface to it: orientations 1 and -1 give -1.
            const int16_t signs[2] = {1, static_cast<int16_t>(r0.orient * r1.orient)};
            const double done[3] = {r0.done, r1.done, rb.done};
            made.push_back(new KROCrvSurTriPoint(context, nullptr, nullptr, s, p, e.curve, e.param.GetParam(),
                                                 r0.target, signs, rb.target, done));
          } else {
            // One index is -1 here, so the larger one is the surface that exists: {-1, 4} gives 4.
            const auto& r0 = sa[static_cast<size_t>(std::max(e.surf[0], e.surf[1]))];
            KROSurface* s[2] = {r0.surface, rb.surface};
            const KROSurParam p[2] = {r0.param, rb.param};
            const double target[2] = {r0.target, rb.target}, done[2] = {r0.done, rb.done};
            made.push_back(new KROhkHomCrvSurBiPoint(context, nullptr, nullptr, s, p, e.curve, e.param.GetParam(),
                                                     target, done));
          }
        }
    }
  if (made.empty())
    for (size_t a = 0; a < g; ++a)
      for (size_t b = a + 1; b < g; ++b)
        for (const auto& ra : _groups[a]->GetSurfPts())
          for (const auto& rb : _groups[b]->GetSurfPts()) {
            KROSurface* s[2] = {ra.surface, rb.surface};
            const KROSurParam p[2] = {ra.param, rb.param};
            const double target[2] = {ra.target, rb.target}, done[2] = {ra.done, rb.done};
            made.push_back(new KROhkHomSharpBiPoint(context, nullptr, nullptr, s, p, target, done));
          }
  if (made.empty())
    for (const auto& group : _groups) {
      // Runs of surfaces chained by consecutive edge-curve records; a
      // surface no record joins is a run of its own.
      const auto& surf = group->GetSurfPts();
      const auto& ecrv = group->GetECrvPts();
      std::vector<std::vector<int>> runs;
      std::vector<bool> used(surf.size(), false);
      // The chain must begin at a record that does not follow the one before it, or a run would be
      // cut in two. For records {1, 2} and {0, 1} the start is 1, which then gives the run 0, 1,
      // 2. In a closed ring no such record exists and 0 serves.
      size_t start = 0;
      for (size_t k = 0; k < ecrv.size(); ++k) {
        const size_t prev = (k + ecrv.size() - 1) % ecrv.size();
        if (ecrv.size() == 1 || ecrv[k].surf[0] != ecrv[prev].surf[1]) {
          start = k;
          break;
        }
      }
      for (size_t m = 0; m < ecrv.size(); ++m) {
        const auto& e = ecrv[(start + m) % ecrv.size()];
        // A record that does not begin where the last run ended opens a new run.
        if (runs.empty() || runs.back().back() != e.surf[0]) runs.push_back({e.surf[0]});
        // Keeps a closed ring from listing its first surface twice: {0, 1}, {1, 2}, {2, 0} give
        // the run 0, 1, 2.
        if (e.surf[1] != runs.back().front()) runs.back().push_back(e.surf[1]);
      }
      for (auto& run : runs)
        for (int k : run)
          if (k >= 0) used[static_cast<size_t>(k)] = true;
      // Done after the chains, so that surfaces without an edge curve still get a point of their
      // own.
      for (size_t k = 0; k < surf.size(); ++k)
        if (!used[k]) runs.push_back({static_cast<int>(k)});
      for (const auto& run : runs) {
        std::vector<int> members;
        for (int k : run)
          if (k >= 0) members.push_back(k);
        if (members.empty()) continue;
        const auto& first = surf[static_cast<size_t>(members.front())];
        KROhkUniNormalPoint* u = new KROhkUniNormalPoint(context, nullptr, nullptr,
                                                         static_cast<int32_t>(members.size()), first.target);
        for (size_t i = 0; i < members.size(); ++i) {
          const auto& r = surf[static_cast<size_t>(members[i])];
          KROPointOnEdgeCurve* none[2] = {nullptr, nullptr};
          // Orientations are stored relative to the first member, which gets 1 and whose target
          // serves the whole point.
          u->SetSurfaceData(static_cast<int>(i), r.surface, r.param, none, nullptr,
                            static_cast<int16_t>(r.orient * first.orient), r.done);
        }
        made.push_back(u);
      }
    }
  // Points are run once the building is over, because the choice of combination depends on whether
  // the list is still empty. Registering comes straight after each run, when the Waiting
  // descendants have been updated and may have become Final.
  for (KROhkPoint* p : made) {
    RunMade(p);
    RegisterResults(p);
  }
  SetDone();
}

void KROhkDegenOffsetPt::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkDegenPoint::Dump(out, level, flags);
  out << "    degenerated:";
  for (size_t i = 0; i < _degenerated.size(); ++i)
    out << (i % 5 == 0 ? "\n      " : " ") << _degenerated[i]->GetShortClassName() << "#"
        << _degenerated[i]->GetNumber();
  out << "\n";
  for (const auto& group : _groups) {
    const KROMathVector& n = group->GetNormal();
    out << "    normal (" << n.GetX() << ", " << n.GetY() << ", " << n.GetZ() << ")\n"
        << "      |Ind| SurTag |     SurParam      |DoneOff| Target|Orient|\n";
    int i = 0;
    for (const auto& r : group->GetSurfPts())
      out << "      |" << i++ << "| " << (r.surface ? r.surface->GetPersistentTag() : 0) << " | " << r.param.GetU()
          << " " << r.param.GetV() << " | " << r.done << " | " << r.target << " | " << r.orient << "|\n";
    out << "      |Ind| ECvTag |  ParamW  |DadTpt|iSurf0|iSurf1|\n";
    i = 0;
    for (const auto& e : group->GetECrvPts())
      out << "      |" << i++ << "| " << (e.curve ? e.curve->GetPersistentTag() : 0) << " | " << e.param.GetParam()
          << " | " << (e.father ? e.father->GetNumber() : 0) << " | " << e.surf[0] << " | " << e.surf[1] << "|\n";
  }
}

// ---------------------------------------------------------------- tri-surface degenerate points

KROhkDegenTriSurPt::KROhkDegenTriSurPt(KROhkContext* context, const KROMathPoint& point)
    : KROhkDegenPoint(context, point) {}

// This kind keeps its points as results and has no list of degenerated ones, so asking for one is
// an error.
KROhkPoint* KROhkDegenTriSurPt::GetDegeneratedTpt(int) const { KROhkFail(7507, kUnit); }

// Finds the degenerate point of a three-surface point, or makes one if create is set. Null comes
// back when nothing is near and creation was not asked for.
KROhkDegenTriSurPt* KROhkDegenTriSurPt::FindOrCreate(KROhkPoint* point, bool create) {
  if (!point || !point->GetContext() || point->GetNbSurfaces() != 3) KROhkFail(7508, kUnit);
  // A point already attached gets its own degenerate point back without a search; one of another
  // kind is an error.
  if (KROhkDegenPoint* own = point->GetDegenPt()) {
    KROhkDegenTriSurPt* tri = dynamic_cast<KROhkDegenTriSurPt*>(own);
    if (!tri) KROhkFail(7509, kUnit);
    return tri;
  }
  KROhkContext* context = point->GetContext();
  KROMathPoint mean(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    const KROMathPoint p = point->GetSurface(i)->EvalPoint(point->GetSurParam(i));
    // Dividing before adding builds the mean as it goes: x values 0, 3 and 6 add 0, 1 and 2 and
    // give 3.
    mean = KROMathPoint(mean.GetX() + p.GetX() / 3.0, mean.GetY() + p.GetY() / 3.0, mean.GetZ() + p.GetZ() / 3.0);
  }
  const double r = context->GetTolerance();
  KROhkDegenTriSurPt* found = nullptr;
  KROhkChainMaster* chain = context->GetChain(KROhkContext::DgPt);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e && !found; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkDegenTriSurPt* d = dynamic_cast<KROhkDegenTriSurPt*>(KROhkDegenPoint::Cast(e));
    if (d && d->GetPointXYZ().SquareDistanceTo(mean) < r * r) found = d;
  }
  if (!found && create) found = new KROhkDegenTriSurPt(context, mean);
  // This also links the point to the degenerate point, so the next call for it returns early. It
  // happens for a near one that was found even when create is false.
  if (found) found->AddResult(point);
  return found;
}

// ---------------------------------------------------------------- handling

int KROhkUtilDegen::ProcessDegeneration(KROhkPoint* point, const int16_t levels[]) {
  if (!point || !levels) KROhkFail(7510, kUnit);
  const int n = point->GetNbSurfaces();
  if (std::none_of(levels, levels + n, [](int16_t l) { return l > Regular; })) return -1;
  KROMathPoint mean(0, 0, 0);
  for (int i = 0; i < n; ++i) {
    // A surface with a negative level is taken at its unmoved point; the others are moved by the
    // offset done so far, so the mean lies where the collapse is met.
    const KROMathPoint p = levels[i] < 0 ? point->GetSurface(i)->EvalPoint(point->GetSurParam(i)) : MovedPoint(point, i);
    mean = KROMathPoint(mean.GetX() + p.GetX() / n, mean.GetY() + p.GetY() / n, mean.GetZ() + p.GetZ() / n);
  }
  KROhkContext* context = point->GetContext();
  // Thick points collapsing within the tolerance of each other share one degenerate point, which
  // lets Run combine surfaces coming from different points.
  KROhkDegenOffsetPt* degen = KROhkDegenOffsetPt::FindNear(context, mean);
  if (!degen) degen = new KROhkDegenOffsetPt(context, mean);
  degen->AddDegeneratedTpt(point, levels);
  // Each collapsing surface's rep records the degenerate point on its
  // anomaly (a level 1 counts as past the collapse while an offset is left
  // to go).
  for (int i = 0; i < n; ++i) {
    if (levels[i] <= Regular) continue;
    // The rep is looked up by the full offset of the surface: 3 done and 1 to go ask for the rep
    // at 4. A surface that collapses without such a rep is an error.
    const double value = point->GetDoneOffset(i) + point->GetTargetOffset(i);
    KROOffSurAtt* att = KROOffSurAtt::Find(context, point->GetSurface(i));
    KROhkSurfRep* rep = att ? att->GetSurfRep(value, 0) : nullptr;
    if (!rep) KROhkFail(7511, kUnit);
    // A rep carries one such anomaly, reused when further degenerate points fall on the same
    // surface.
    KROhkDegenSurfAnomaly* anomaly = KROhkDegenSurfAnomaly::Of(rep);
    if (!anomaly) anomaly = new KROhkDegenSurfAnomaly(context, rep);
    const int16_t level =
        levels[i] == AtCollapse && std::fabs(point->GetTargetOffset(i)) > KROEpsilon ? static_cast<int16_t>(PastCollapse) : levels[i];
    anomaly->AddDegenOffsetPt(degen, level);
  }
  return degen->GetNbDegeneratedTpts() - 1;
}
