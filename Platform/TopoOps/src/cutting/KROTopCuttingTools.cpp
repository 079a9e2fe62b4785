// Faces of bodies with their shells, interior points of faces, and shells
// and volumes built from oriented faces.
#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROError.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROLoop.h"
#include "KROObjectArgument.h"
#include "KROMathBase.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROShell.h"
#include "KROVolume.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopCutting.h"

using kro_platform::KROClassifier2D;
using kro_platform::KROVolumeFace;

namespace kro_topoops {

namespace {
// The interior point of a face is taken at once when it lies this many
// tolerances from the boundary in space.
constexpr double kInteriorClearance = 10.0;
// Halvings of the interval holding a ray's exit from a thin face.
constexpr int kInteriorExitHalvings = 6;
}  // namespace

void KROTopCheckArgument(const KROGeometry* object, const char* what, const KROGeoFactory* factory) {
  if (!object) KRORaiseTopObIn("TopObInNull", what);
  std::string key;
  try {
    KROCheckObjectArgument(object, what, factory);
    return;
  } catch (KROErrorThrow& e) {
    key = e.Get() ? e.Get()->GetMsgId() : "";
  }
  // The kernel's key, in the operator's words.
  if (key.rfind("GeoObIn", 0) == 0) key = "TopObIn" + key.substr(7);
  KRORaiseTopObIn(key.empty() ? "TopObInForeign" : key.c_str(), what);
}

int KROTopBodyDimension(const KROBody* body) {
  int dim = -1;
  if (!body) return dim;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (const KRODomain* d = body->GetDomain(i)) dim = std::max(dim, static_cast<int>(d->GetLowDimension()));
  return dim;
}

void KROTopGetVolumeFaceUses(KROCell* volume, std::vector<KROTopFaceUse>& uses) {
  for (int32_t s = 1; s <= volume->GetNbDomains(); ++s) {
    KRODomain* shell = volume->GetDomain(s);
    for (int32_t j = 1; shell && j <= shell->GetNbCellUses(); ++j) {
      int16_t side = 1;
      KROCell* c = shell->GetCell(j, &side);
      if (c && c->GetDimension() == 2) uses.push_back({static_cast<KROFace*>(c), volume, shell, side});
    }
  }
}

void KROTopGetFaceUses(const KROBody* body, std::vector<KROTopFaceUse>& uses) {
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* d = body->GetDomain(i);
    if (!d) continue;
    if (d->GetLowDimension() == 2) {
      for (int32_t k = 1; k <= d->GetNbCellUses(); ++k) {
        int16_t o = 1;
        KROCell* c = d->GetCell(k, &o);
        if (c && c->GetDimension() == 2) uses.push_back({static_cast<KROFace*>(c), nullptr, d, o});
      }
    } else if (d->GetLowDimension() == 3) {
      for (int32_t k = 1; k <= d->GetNbCellUses(); ++k) {
        KROCell* v = d->GetCell(k);
        if (v && v->GetDimension() == 3) KROTopGetVolumeFaceUses(v, uses);
      }
    }
  }
}

namespace {

// A point inside a face and how far it lies from the face's boundary.
struct InteriorCandidate {
  double u, v, gap;
};

// From the middle of each boundary element, inwards along the normal of the
// element in the parameter plane, at shrinking distances. The first step
// inside is the candidate when it is the first step tried; else (the face is
// thin across the element, and the step may land next to its far side) the
// point halfway to where the ray leaves the face again; both when
// `measured`. Each candidate is handed to `take` with its distance to the
// boundary in space: when `measured`, to the boundary point the classifier
// finds nearest; else along the ray (to the element, and to the exit when
// sought). The search stops when `take` answers true.
void InteriorCandidates(KROSurface* surface, const KROClassifier2D& classifier, bool measured,
                        const std::function<bool(const InteriorCandidate&)>& take) {
  const KROSurLimits box = classifier.GetBox();
  double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  box.GetLow().GetParams(u0, v0);
  box.GetHigh().GetParams(u1, v1);
  const double size = std::max(u1 - u0, v1 - v0);
  const double first = 0.25 * size;
  const auto inside = [&](double u, double v) { return classifier.Classify(u, v) == 1; };
  // Negative when not inside.
  const auto nearest = [&](double u, double v) {
    int element = -1;
    double at = 0.0;
    if (classifier.Classify(u, v, &element, &at) != 1) return -1.0;
    if (element < 0 || element >= classifier.GetNbElements()) return 0.0;
    KROMathPoint2D q;
    classifier.GetElement(element).pcurve->EvaluateUV(at, &q);
    KROMathPoint p, b;
    surface->Evaluate(u, v, &p);
    surface->Evaluate(q.GetX(), q.GetY(), &b);
    return p.DistanceTo(b);
  };
  for (int i = 0; i < classifier.GetNbElements(); ++i) {
    const kro_platform::KROBoundaryElement& el = classifier.GetElement(i);
    KROMathPoint2D m;
    KROMathVector2D d;
    const double t = 0.5 * (el.start + el.end);
    el.pcurve->EvaluateUV(t, &m, &d);
    if (el.end < el.start) d = -d;
    const double n = d.Norm();
    if (n <= 0.0) continue;
    KROMathPoint p;
    KROMathVector su, sv;
    surface->Evaluate(m.GetX(), m.GetY(), &p, &su, &sv);
    bool found = false;
    for (double step = first; step > kro_tol::kSearchFloorShare * size && !found; step *= 0.5) {
      for (double s : {1.0, -1.0}) {
        const double du = -s * d.GetY() / n, dv = s * d.GetX() / n;
        const double speed = (su * du + sv * dv).Norm();  // space per parameter across the element
        const double gap = measured ? nearest(m.GetX() + step * du, m.GetY() + step * dv)
                                    : (inside(m.GetX() + step * du, m.GetY() + step * dv) ? step * speed : -1.0);
        if (gap < 0.0) continue;
        found = true;
        const InteriorCandidate atStep{m.GetX() + step * du, m.GetY() + step * dv, gap};
        if (!measured && step >= first) {
          if (take(atStep)) return;
          break;
        }
        if (measured && take(atStep)) return;
        // The exit of the ray past the step: beyond it (doubling) while
        // inside, then halved a few times.
        double in = step, out = 2.0 * step;
        while (out < 2.0 * size && inside(m.GetX() + out * du, m.GetY() + out * dv)) {
          in = out;
          out *= 2.0;
        }
        for (int k = 0; k < kInteriorExitHalvings; ++k) {
          const double mid = 0.5 * (in + out);
          (inside(m.GetX() + mid * du, m.GetY() + mid * dv) ? in : out) = mid;
        }
        const double h = 0.5 * in;
        const double middle = measured ? nearest(m.GetX() + h * du, m.GetY() + h * dv)
                                       : (inside(m.GetX() + h * du, m.GetY() + h * dv) ? h * speed : -1.0);
        if (middle >= 0.0) {
          if (take({m.GetX() + h * du, m.GetY() + h * dv, middle})) return;
        } else if (!measured && take(atStep)) {
          return;
        }
        break;
      }
    }
  }
}

}  // namespace

int KROTopInteriorPoint(KROFace* face, double tolerance, KROSurParam& uv, KROMathPoint& point, double wanted) {
  KROSurface* surface = face->GetSurface();
  if (!surface) return 0;
  KROClassifier2D classifier(face, tolerance);
  // A point this far from the boundary in space is clear of it for any
  // classification at the tolerance.
  const double clear = std::max(wanted, kInteriorClearance * tolerance);
  InteriorCandidate best{0.0, 0.0, -1.0};
  InteriorCandidates(surface, classifier, false, [&](const InteriorCandidate& c) {
    if (c.gap > best.gap) best = c;
    return best.gap >= clear;
  });
  if (best.gap < 0.0) return 0;
  uv = KROSurParam(best.u, best.v, surface);
  surface->Evaluate(best.u, best.v, &point);
  return 1;
}

void KROTopInteriorPoints(KROFace* face, double tolerance, std::vector<std::pair<KROSurParam, KROMathPoint>>& points) {
  points.clear();
  KROSurface* surface = face->GetSurface();
  if (!surface) return;
  KROClassifier2D classifier(face, tolerance);
  std::vector<InteriorCandidate> found;
  InteriorCandidates(surface, classifier, true, [&](const InteriorCandidate& c) {
    found.push_back(c);
    return false;
  });
  std::stable_sort(found.begin(), found.end(),
                   [](const InteriorCandidate& a, const InteriorCandidate& b) { return a.gap > b.gap; });
  for (const InteriorCandidate& c : found) {
    KROMathPoint p;
    surface->Evaluate(c.u, c.v, &p);
    points.push_back({KROSurParam(c.u, c.v, surface), p});
  }
}

KROMathVector KROTopOutwardNormal(const KROTopFaceUse& use, const KROSurParam& uv) {
  KROMathDirection n;
  use.face->EvalNormal(uv, n);
  KROMathVector v = n;
  if (use.volume && use.side > 0) v = v * -1.0;
  return v;
}

namespace {

// The wedge a face makes at one of its edges: the direction from the
// edge's middle into the face and the face's outward normal there, both
// across the edge's tangent, and the curvature vector of the face's
// section along `into` (the normal curvature there times the unit normal
// of the surface). False when the face does not bound the edge once or no
// side of it lies inside the face.
bool FaceWedge(const KROTopFaceUse& use, const KROEdge* edge, double tol, KROMathVector& into,
               KROMathVector& normal, KROMathVector& bend) {
  KROSurface* surface = use.face->GetSurface();
  if (!surface) return false;
  KROClassifier2D classifier(use.face, tol);
  const kro_platform::KROBoundaryElement* found = nullptr;
  for (int i = 0; i < classifier.GetNbElements(); ++i) {
    const kro_platform::KROBoundaryElement& el = classifier.GetElement(i);
    if (el.edge != edge) continue;
    if (found) return false;  // a seam: both sides are this face
    found = &el;
  }
  if (!found) return false;
  KROMathPoint2D m;
  KROMathVector2D d;
  found->pcurve->EvaluateUV(0.5 * (found->start + found->end), &m, &d);
  const double n = d.Norm();
  if (!(n > 0.0)) return false;
  const KROSurLimits box = classifier.GetBox();
  double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  box.GetLow().GetParams(u0, v0);
  box.GetHigh().GetParams(u1, v1);
  const double size = std::max(u1 - u0, v1 - v0);
  // The side of the face is read at the nearest step that tells the two
  // sides apart (one inside, the other not): a farther step may cross a
  // sliver of the face or of what it leaves out (a thin corner of a hole)
  // and land in the face on the wrong side. Steps shrink by halves from a
  // hundredth of the face; they are tried from the smallest up.
  std::vector<double> steps;
  for (double step = 0.01 * size; step > kro_tol::kSearchFloorShare * size; step *= 0.5) steps.push_back(step);
  const double du = -d.GetY() / n, dv = d.GetX() / n;
  KROMathPoint p;
  KROMathVector su, sv, suu, suv, svv;
  surface->Evaluate(m.GetX(), m.GetY(), &p, &su, &sv, &suu, &suv, &svv);
  // A step shorter in space than twice the resolution lands on the edge
  // (the classifier answers 0 on both sides): not tried.
  const double across = (su * du + sv * dv).Norm();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (across > 0.0 && *step * across < 2.0 * tol) continue;
    const int left = classifier.Classify(m.GetX() + *step * du, m.GetY() + *step * dv);
    const int right = classifier.Classify(m.GetX() - *step * du, m.GetY() - *step * dv);
    if ((left == 1) == (right == 1)) continue;
    const double s = left == 1 ? 1.0 : -1.0;
    into = (su * du + sv * dv) * s;
    normal = KROTopOutwardNormal(use, KROSurParam(m.GetX(), m.GetY(), surface));
    // The second fundamental form along (du, dv) over the first (the
    // direction's sign does not matter).
    KROMathVector unit = su ^ sv;
    const double length = unit.Norm(), first = into * into;
    bend = KROMathVector(0, 0, 0);
    if (length > 0.0 && first > 0.0) {
      unit = unit * (1.0 / length);
      bend = unit * (((suu * (du * du) + suv * (2.0 * du * dv) + svv * (dv * dv)) * unit) / first);
    }
    return true;
  }
  return false;
}

// At an edge bounded by more than two of the faces, the faces around it in
// angular order pair up across the material between them, so that solids
// meeting along the edge stay apart. Answers the pairs (indices into
// `uses`), or nothing when a wedge cannot be read.
std::vector<std::pair<size_t, size_t>> RadialPairs(const std::vector<KROTopFaceUse>& faces,
                                                   const std::vector<size_t>& uses, const KROEdge* edge, double tol) {
  KROEdgeCurve* curve = edge->GetCurve();
  KROCrvParam t0, t1;
  if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&t0, &t1)) return {};
  KROMathPoint mid;
  KROMathVector tangent;
  curve->Evaluate(0.5 * (t0.GetParam() + t1.GetParam()), &mid, &tangent);
  if (!(tangent.Norm() > 0.0)) return {};
  tangent.Normalize();
  struct Wedge {
    size_t face;
    double angle;
    bool materialAhead;  // the material lies on the side of increasing angle
    double bend;         // the section's curvature toward increasing angles
  };
  const double angular = kro_tol::AngularResolution(edge->GetFactory());
  std::vector<Wedge> wedges;
  KROMathVector x, y;
  for (size_t i : uses) {
    KROMathVector into, normal, bend;
    if (!FaceWedge(faces[i], edge, tol, into, normal, bend)) return {};
    into = into - tangent * (into * tangent);
    if (!(into.Norm() > 0.0)) return {};
    into.Normalize();
    if (wedges.empty()) {
      x = into;
      y = tangent ^ x;
    }
    double a = std::atan2(into * y, into * x);
    if (a < 0.0) a += 2.0 * KROPI;
    // Just short of a full turn is the first face's own direction.
    if (a > 2.0 * KROPI - angular) a -= 2.0 * KROPI;
    wedges.push_back({i, a, (tangent ^ into) * normal < 0.0, bend * (tangent ^ into)});
  }
  // A face bounding material on both sides comes twice at one angle: the
  // side closing the wedge before it first.
  std::sort(wedges.begin(), wedges.end(), [](const Wedge& a, const Wedge& b) {
    if (a.angle < b.angle) return true;
    if (b.angle < a.angle) return false;
    return !a.materialAhead && b.materialAhead;
  });
  // Faces leaving the edge in one direction (tangent there: a cylinder on
  // a plane along one of its lines) part at the second order: the one
  // bending toward increasing angles lies beyond the other. Within a run
  // of directions one angular resolution wide, faces whose bends differ
  // by more than the resolution makes over the edge's length are ordered
  // by their bends; coincident faces (one bend) keep the order above.
  const double length = (curve->EvalPoint(t1) - curve->EvalPoint(t0)).Norm();
  const double bendTol = length > tol ? 2.0 * tol / (length * length) : 0.0;
  for (size_t k = 0; k < wedges.size();) {
    size_t end = k + 1;
    while (end < wedges.size() && wedges[end].angle - wedges[k].angle <= angular) ++end;
    double low = wedges[k].bend, high = wedges[k].bend;
    for (size_t j = k; j < end; ++j) {
      low = std::min(low, wedges[j].bend);
      high = std::max(high, wedges[j].bend);
    }
    if (end - k > 1 && bendTol > 0.0 && high - low > bendTol)
      std::stable_sort(wedges.begin() + static_cast<long>(k), wedges.begin() + static_cast<long>(end),
                       [bendTol](const Wedge& a, const Wedge& b) { return a.bend < b.bend - bendTol; });
    k = end;
  }
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t k = 0; k < wedges.size(); ++k) {
    const Wedge& a = wedges[k];
    const Wedge& b = wedges[(k + 1) % wedges.size()];
    if (a.materialAhead && !b.materialAhead) pairs.push_back({a.face, b.face});
  }
  if (pairs.size() * 2 != wedges.size()) return {};
  return pairs;
}

// Groups of faces joined by shared edges (union-find over the faces); at an
// edge of more than two faces, only the faces bounding one wedge of
// material are joined.
std::vector<std::vector<size_t>> FaceGroups(const std::vector<KROTopFaceUse>& faces, double tol = 0.0) {
  std::vector<size_t> parent(faces.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::function<size_t(size_t)> root = [&](size_t i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
  std::map<KROCell*, std::vector<size_t>> facesOfEdge;
  std::vector<KROCell*> edges;
  for (size_t i = 0; i < faces.size(); ++i) {
    std::unique_ptr<KROBoundaryIterator> it(faces[i].face->CreateBoundaryIterator());
    while (KROCell* c = it->Next()) {
      if (c->GetDimension() != 1) continue;
      std::vector<size_t>& list = facesOfEdge[c];
      if (list.empty()) edges.push_back(c);
      if (std::find(list.begin(), list.end(), i) == list.end()) list.push_back(i);
    }
  }
  for (KROCell* e : edges) {
    // A face closing on the edge as its seam runs on across it, each of its
    // sides into itself: its uses are not joined there (kept on both sides,
    // its two sides would otherwise join across the seam).
    std::vector<size_t> list;
    for (size_t i : facesOfEdge[e])
      if (static_cast<KROEdge*>(e)->GetSideOnFace(faces[i].face) != 2) list.push_back(i);
    std::vector<std::pair<size_t, size_t>> pairs;
    if (list.size() > 2 && tol > 0.0) pairs = RadialPairs(faces, list, static_cast<KROEdge*>(e), tol);
    if (pairs.empty())
      for (size_t k = 1; k < list.size(); ++k) pairs.push_back({list[0], list[k]});
    for (const auto& pr : pairs) parent[root(pr.second)] = root(pr.first);
  }
  std::map<size_t, std::vector<size_t>> groups;
  for (size_t i = 0; i < faces.size(); ++i) groups[root(i)].push_back(i);
  std::vector<std::vector<size_t>> out;
  for (auto& g : groups) out.push_back(g.second);
  return out;
}

struct ShellData {
  std::vector<size_t> faces;
  std::vector<std::unique_ptr<KROClassifier2D>> classifiers;
  std::vector<KROVolumeFace> region;
  KROMathPoint probe;  // a point just outside the material of the shell
  KROMathPoint onShell;
  bool cavity = false;
};

}  // namespace

std::vector<KROCell*> KROTopBuildVolumes(KROGeoFactory* factory, KROBody* body,
                                         const std::vector<KROTopFaceUse>& faces) {
  const double tol = factory->GetResolution();
  std::vector<ShellData> shells;
  for (const std::vector<size_t>& g : FaceGroups(faces, tol)) {
    ShellData s;
    s.faces = g;
    for (size_t i : g) {
      s.classifiers.emplace_back(new KROClassifier2D(faces[i].face, tol));
      KROVolumeFace vf;
      vf.surface = faces[i].face->GetSurface();
      vf.classifier = s.classifiers.back().get();
      vf.box = s.classifiers.back()->GetBox();
      vf.face = faces[i].face;
      s.region.push_back(vf);
    }
    // Whether the shell is a cavity: a point just beyond a face along its
    // outward normal lies inside the region the shell encloses. The point
    // goes out from two resolutions, so that it stays off the faces the
    // shell holds near that face (a face's interior point may lie near a
    // concave edge), and three faces vote.
    int inside = 0, outside = 0;
    for (size_t i : g) {
      KROSurParam uv;
      KROMathPoint p;
      if (!KROTopInteriorPoint(faces[i].face, tol, uv, p)) continue;
      KROMathVector n = KROTopOutwardNormal(faces[i], uv);
      n.Normalize();
      if (inside + outside == 0) s.onShell = p;
      int answer = 0;
      for (double step = 2.0 * tol; step <= 100.0 * tol && answer == 0; step *= 2.0) {
        s.probe = p + n * step;
        answer = kro_platform::KROPointInVolume(s.region, s.probe, tol);
      }
      if (answer == 1) ++inside;
      if (answer == -1) ++outside;
      if (inside + outside == 3) break;
    }
    s.cavity = inside > outside;
    shells.push_back(std::move(s));
  }
  // Each cavity goes into the smallest outer shell holding it (by volume of
  // the bounding box, a sufficient order for nested shells).
  std::vector<KROCell*> volumes;
  std::vector<KROCell*> volumeOfShell(shells.size(), nullptr);
  for (size_t k = 0; k < shells.size(); ++k) {
    if (shells[k].cavity) continue;
    KRODomain* lump = body->CreateDomain(3, 3, 3);
    body->AddDomain(lump);
    KROCell* volume = body->CreateVolume();
    lump->AddCell(volume, 1);
    KRODomain* shell = body->CreateShell(1);
    volume->AddDomain(shell);
    for (size_t i : shells[k].faces) volume->AddBoundingCell(faces[i].face, faces[i].side, shell);
    volumeOfShell[k] = volume;
    volumes.push_back(volume);
  }
  for (size_t k = 0; k < shells.size(); ++k) {
    if (!shells[k].cavity) continue;
    size_t best = shells.size();
    for (size_t o = 0; o < shells.size(); ++o) {
      if (shells[o].cavity) continue;
      if (kro_platform::KROPointInVolume(shells[o].region, shells[k].onShell, tol) != 1) continue;
      if (best == shells.size() || shells[o].faces.size() < shells[best].faces.size()) best = o;
    }
    if (best == shells.size()) continue;  // a cavity in nothing bounds no material
    KRODomain* shell = body->CreateShell(-1);
    volumeOfShell[best]->AddDomain(shell);
    for (size_t i : shells[k].faces) volumeOfShell[best]->AddBoundingCell(faces[i].face, faces[i].side, shell);
  }
  return volumes;
}

void KROTopBuildSkins(KROBody* body, const std::vector<KROTopFaceUse>& faces) {
  for (const std::vector<size_t>& g : FaceGroups(faces)) {
    KRODomain* skin = body->CreateShell(3);
    body->AddDomain(skin);
    for (size_t i : g) skin->AddCell(faces[i].face, faces[i].side);
  }
}

}  // namespace kro_topoops
