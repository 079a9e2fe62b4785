// Rows of the blends: the ball of radius r rolling in the wedge of two
// half-planes that meet along a line at an angle theta, the wedge turned at
// random. The blend's geometric solution: one piece over the whole line;
// its tracks on the half-planes at r / tan(theta / 2) from the line; every
// section a circle of radius r about the bisector at r / sin(theta / 2).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBlendGeoNuplet.h"
#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROMathCircle.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KROBlendParams.h"
#include "KROBlendRib.h"
#include "KROBlendTopOp.h"
#include "KROBodyChecker.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROFace.h"
#include "KROShell.h"
#include "KROSphere.h"
#include "KROEdgeFilletRibbon.h"
#include "KROFilletEdge.h"
#include "KROMultiRibbonFillet.h"
#include "KROSolidFixtures.h"
#include "KROTopRibNuplet.h"
#include "KROVertex.h"
#include "KROPoint.h"
#include "KROPLXJournalList.h"
#include "KROError.h"

namespace kro_invariants {
namespace {

// Positions on exact planes, and on the approximated blend surface (a tenth
// of the resolution).
constexpr double kTrack = 1e-6;
constexpr double kSurface = 1e-4;
// Samples along the line.
constexpr int kSamples = 8;

// Distance from p to the line through o along the unit u.
double ToLine(const KROMathPoint& p, const KROMathPoint& o, const KROMathVector& u) {
  const KROMathVector d = p - o;
  return (d - (d * u) * u).Norm();
}

// The edge between p and e (either way), or null.
KROEdge* EdgeBetween(const std::vector<KROEdge*>& edges, const KROMathPoint& p, const KROMathPoint& e) {
  for (KROEdge* edge : edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    const KROMathPoint a = v0->GetPoint()->GetMathPoint(), b = v1->GetPoint()->GetMathPoint();
    if ((a.DistanceTo(p) < kTrack && b.DistanceTo(e) < kTrack) || (a.DistanceTo(e) < kTrack && b.DistanceTo(p) < kTrack))
      return edge;
  }
  return nullptr;
}

// Fillets the edges of box by r in one run, then checks one closed lump of
// that many faces (gathered in faces), the body checker and the volume.
void FilletAndCheck(Case& c, const kro_test::Solid& box, const std::vector<KROEdge*>& edges, double r, int faceCount,
                    double volume, KROListPtrKROCell& faces) {
  {
    KROMultiRibbonFillet driver(box.body, box.body, nullptr);
    for (KROEdge* e : edges) driver.AppendEdgeFilletLazy(r, e, KROBody::KROPropagationTangent);
    driver.Run(false);
  }
  c.Near("one domain", box.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", box.shell->IsClosed() ? 1 : 0, 1, 0);
  box.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), faceCount, 0);
  KROBodyChecker checker(box.body);
  c.Near("body checker", checker.Run(), 0, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  c.Near("volume", mp->GetVolume(), volume, kSurface * volume);
}

void CheckBlendOfAWedge(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double theta = rnd.Uniform(40, 140) * KROPI / 180.0;
  const double r = rnd.Uniform(0.5, 3.0), length = rnd.Uniform(5.0, 30.0);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  const KROMathVector b = std::cos(theta) * v + std::sin(theta) * w;
  c.Describe("line " + Code(o) + " along " + Code(u) + ", half-planes along " + Code(v) + " and " + Code(b) +
             ", r = " + Code(r) + ", length " + Code(length));

  kro_fixtures::FactoryScope f;
  KROPlane* first = f.Get()->CreatePlane(o, u, v);
  KROPlane* second = f.Get()->CreatePlane(o, u, b);
  first->SetLimits(KROSurLimits(0.0, length, 0.0, 20.0));
  second->SetLimits(KROSurLimits(0.0, length, 0.0, 20.0));
  // The ball on the normal's side of the first plane (u x v = w), against
  // the second's (u x b points away from the wedge).
  const KROConstantFilletTool ball(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(f, first, 1, second, -1, &ball, 1));
  connect->Run();
  if (connect->GetNumberOfSolutions() != 1) {
    c.Fail("one solution in the wedge");
    return;
  }
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  KROBlendGeoNuplet geo(piece.get(), f, 2);
  double w0 = 0.0, w1 = 0.0;
  piece->GetRange(w0, w1);
  c.Near("rolled length", w1 - w0, length, kTrack * length);
  const double onFace = r / std::tan(theta / 2.0), toCentre = r / std::sin(theta / 2.0);
  const KROMathVector bisector = (v + b).Normalized();
  for (int i = 0; i < 2; ++i) {
    KROCurve* track = dynamic_cast<KROCurve*>(geo.GetTrack(i));
    if (!track) {
      c.Fail("track " + Code(i) + " is a curve");
      return;
    }
    const KROMathVector along = i == 0 ? v : b;
    const KROMathVector normal = i == 0 ? w : u.CrossProduct(b);
    for (int k = 0; k <= kSamples; ++k) {
      KROMathPoint p;
      track->Evaluate(w0 + (w1 - w0) * k / kSamples, &p);
      c.Near("track on its plane", (p - o) * normal, 0.0, kTrack);
      c.Near("track from the line", (p - o) * along, onFace, kTrack);
    }
  }
  geo.SetCommonTrackOrientation(1);
  KROPCurve* pcurves[4] = {nullptr, nullptr, nullptr, nullptr};
  KROCrvLimits limits[4];
  KROSurface* surface = nullptr;
  int orientation = 0;
  geo.ComputeSurface(KROCrvParam(w0), KROCrvParam(w1), 0, 15, 0, 1, pcurves, surface, orientation, limits);
  KROFilletSurface* blend = dynamic_cast<KROFilletSurface*>(surface);
  if (!blend) {
    c.Fail("a blend surface");
    return;
  }
  for (int k = 0; k <= kSamples; ++k) {
    const KROMathCircle iso = blend->GetIsoCircle(w0 + (w1 - w0) * k / kSamples);
    c.Near("section radius", iso.GetRadius(), r, kSurface);
    c.Near("centre from the line", ToLine(iso.GetCenter(), o, u), toCentre, kSurface);
    const KROMathVector d = iso.GetCenter() - o;
    c.Near("centre on the bisector", (d - (d * u) * u - ((d * bisector) * bisector)).Norm(), 0.0, kSurface);
  }
  c.Note("theta " + Code(theta) + ", r " + Code(r));
}

// The edge fillet of a box turned at random, on its edge x = a, y = b
// along z: seeded by the edge fillet's initialisation and propagated, its
// steps inside the faces roll quarter arcs touching x = a at y = b - r and
// y = b at x = a - r, over the whole edge (z from 0 to c).
void CheckEdgeFilletOfABox(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double r = rnd.Uniform(0.5, 0.45 * std::min(a, b));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("box " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + " of " + Code(a) + " x " +
             Code(b) + " x " + Code(h) + ", r = " + Code(r));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  auto local = [&](const KROMathPoint& p) {
    const KROMathVector d = p - o;
    return KROMathPoint(d * u, d * v, d * w);
  };
  KROEdge* edge = nullptr;
  for (KROEdge* e : box.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    const KROMathPoint p0 = local(v0->GetPoint()->GetMathPoint()), p1 = local(v1->GetPoint()->GetMathPoint());
    if (std::fabs(p0.GetX() - a) + std::fabs(p0.GetY() - b) + std::fabs(p1.GetX() - a) + std::fabs(p1.GetY() - b) <
        kTrack)
      edge = e;
  }
  if (!edge) {
    c.Fail("the edge x = a, y = b");
    return;
  }
  KROBlendParams params;
  KROEdgeFilletRibbon request(r, edge, box.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROFilletEdge init(&request, f.Get()->CreateBody(), nullptr);
  init.Run();
  KROBlendRib* rib = dynamic_cast<KROBlendRib*>(init.GetRib(0));
  if (!rib || rib->GetNbNuplets() == 0) {
    c.Fail("a seeded ribbon");
    return;
  }
  rib->Run(0, 0);
  double low = 1e300, high = -1e300;
  for (int32_t k = rib->GetStartOfRib(); k >= 1 && k <= rib->GetEndOfRib(); ++k) {
    KROTopRibNuplet* n = rib->GetNuplet(k);
    if (!(n->GetSolType() & 1)) continue;
    for (int s = 1; s <= 2; ++s) {
      KROCrvParam p0, p1;
      KROCurve *t0 = nullptr, *t1 = nullptr;
      if (!n->GetEndParam(-1, s, p0, t0) || !n->GetEndParam(1, s, p1, t1) || !t0) {
        c.Fail("a curve track");
        return;
      }
      for (int i = 0; i <= kSamples; ++i) {
        KROMathPoint p;
        t0->Evaluate(p0.GetParam() + (p1.GetParam() - p0.GetParam()) * i / kSamples, &p);
        const KROMathPoint q = local(p);
        // On x = a at y = b - r, or on y = b at x = a - r.
        const double offFaces = std::min(std::hypot(q.GetX() - a, q.GetY() - (b - r)),
                                         std::hypot(q.GetY() - b, q.GetX() - (a - r)));
        c.Near("contact on its face at r from the edge", offFaces, 0.0, kSurface);
        low = std::min(low, q.GetZ());
        high = std::max(high, q.GetZ());
      }
    }
  }
  c.Near("fillet from the bottom", low, 0.0, kSurface);
  c.Near("fillet to the top", high, h, kSurface);
  c.Note("r " + Code(r) + ", z " + Code(low) + " to " + Code(high));
}

// The same box's edge fillet through the blend operator's run: the blend
// face sewn into the box, whose shell stays closed with 7 faces; the volume
// loses h r^2 (1 - pi / 4), the corner the ball does not reach.
void CheckEdgeFilletOfABoxRun(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double r = rnd.Uniform(0.5, 0.45 * std::min(a, b));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("box " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + " of " + Code(a) + " x " +
             Code(b) + " x " + Code(h) + ", r = " + Code(r) + ", through the run");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  KROEdge* edge = nullptr;
  for (KROEdge* e : box.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    double off = 0;
    for (KROVertex* x : {v0, v1}) {
      const KROMathVector d = x->GetPoint()->GetMathPoint() - o;
      off += std::fabs(d * u - a) + std::fabs(d * v - b);
    }
    if (off < kTrack) edge = e;
  }
  if (!edge) {
    c.Fail("the edge x = a, y = b");
    return;
  }
  KROBlendParams params;
  KROEdgeFilletRibbon request(r, edge, box.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROFilletEdge init(&request, box.body, nullptr);
  KROBlendTopOp op(nullptr, box.body);
  op.Append(&init);
  op.Run(1);
  c.Near("one domain", box.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", box.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell faces;
  box.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), 7, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  const double volume = a * b * h - h * r * r * (1 - KROPI / 4);
  c.Near("volume", mp->GetVolume(), volume, kSurface * volume);
}

// A chamfer of the same box's edge through the fillet driver: two
// distances (or a distance and an angle) from a reference face drawn at
// random, d1 on the reference face and d2 on the other; the shell stays
// closed with 7 faces and the volume loses h d1 d2 / 2.
void CheckChamferOfABoxRun(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const bool onX = rnd.Coin();  // the reference face x = a, else y = b
  const double reference = onX ? b : a, other = onX ? a : b;
  const double d1 = rnd.Uniform(0.5, 0.45 * reference);
  const bool angle = rnd.Coin();
  double value2 = 0, d2 = 0;
  if (angle) {
    // The angle at d1's contact between the chamfer and the way to the edge.
    const double most = std::atan(0.45 * other / d1) * 180 / KROPI;
    value2 = rnd.Uniform(10, std::min(80.0, most));
    d2 = d1 * std::tan(value2 * KROPI / 180);
  } else {
    d2 = rnd.Uniform(0.5, 0.45 * other);
    value2 = d2;
  }
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("box " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + " of " + Code(a) + " x " +
             Code(b) + " x " + Code(h) + ", chamfer " + Code(d1) + (angle ? ", angle " : ", ") + Code(value2) +
             " from the face " + (onX ? "x = a" : "y = b"));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  KROEdge* edge = nullptr;
  for (KROEdge* e : box.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    double off = 0;
    for (KROVertex* x : {v0, v1}) {
      const KROMathVector d = x->GetPoint()->GetMathPoint() - o;
      off += std::fabs(d * u - a) + std::fabs(d * v - b);
    }
    if (off < kTrack) edge = e;
  }
  KROFace* face = nullptr;
  for (KROFace* candidate : box.faces) {
    KROListPtrKROCell vertices;
    candidate->GetDomain(1)->GetAllCells(vertices, 0);
    double off = 0;
    for (int32_t i = 1; i <= vertices.Size(); ++i) {
      const KROMathVector d = static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint() - o;
      off += onX ? std::fabs(d * u - a) : std::fabs(d * v - b);
    }
    if (off < kTrack) face = candidate;
  }
  if (!edge || !face) {
    c.Fail("the edge x = a, y = b and the reference face");
    return;
  }
  KROChamferRibbon request(d1, edge, box.body, nullptr, angle ? KRODynd1a1 : KRODynd1d2,
                           KROBody::KROPropagationTangent, nullptr);
  request.AddSpec(value2, edge);
  KROListPtrKROFace refs;
  refs.Append(face);
  request.SetRefElements(refs);
  KROMultiRibbonFillet driver(box.body, box.body, nullptr);
  driver.AppendChamfer(&request, nullptr);
  driver.Run(false);
  c.Near("one domain", box.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", box.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell faces;
  box.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), 7, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  const double volume = a * b * h - h * d1 * d2 / 2;
  c.Near("volume", mp->GetVolume(), volume, kSurface * volume);
}

// Two edges of the same box apart, filleted through the driver one after
// the other, given in a random order: the edge x = a, y = b (radius r1)
// and the edge x = 0, z = 0 (radius r2), the fillets on no common piece of
// face (r1 + r2 below the width a); the shell stays closed with 8 faces and
// the volume loses (1 - pi / 4)(h r1^2 + b r2^2).
// The edges x = a, y = b (first) and x = 0, z = 0 (second) of the box
// a x b x h at o along u, v, w; null when not found.
void TwoEdgesOfABox(const kro_test::Solid& box, const KROMathPoint& o, const KROMathVector& u,
                    const KROMathVector& v, const KROMathVector& w, double a, double b, KROEdge*& first,
                    KROEdge*& second) {
  first = second = nullptr;
  for (KROEdge* e : box.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    double off1 = 0, off2 = 0;
    for (KROVertex* x : {v0, v1}) {
      const KROMathVector d = x->GetPoint()->GetMathPoint() - o;
      off1 += std::fabs(d * u - a) + std::fabs(d * v - b);
      off2 += std::fabs(d * u) + std::fabs(d * w);
    }
    if (off1 < kTrack) first = e;
    if (off2 < kTrack) second = e;
  }
}

void CheckTwoEdgeFilletsOfABox(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double r1 = rnd.Uniform(0.5, 0.45 * std::min(a, b)), r2 = rnd.Uniform(0.5, 0.45 * std::min(a, h));
  const bool swapped = rnd.Coin();
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("box " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + " of " + Code(a) + " x " +
             Code(b) + " x " + Code(h) + ", r1 = " + Code(r1) + " on x = a, y = b, r2 = " + Code(r2) +
             " on x = 0, z = 0" + (swapped ? ", the second first" : ""));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  KROEdge *first = nullptr, *second = nullptr;
  TwoEdgesOfABox(box, o, u, v, w, a, b, first, second);
  if (!first || !second) {
    c.Fail("the edges x = a, y = b and x = 0, z = 0");
    return;
  }
  KROMultiRibbonFillet driver(box.body, box.body, nullptr);
  if (swapped) driver.AppendEdgeFilletLazy(r2, second, KROBody::KROPropagationTangent);
  driver.AppendEdgeFilletLazy(r1, first, KROBody::KROPropagationTangent);
  if (!swapped) driver.AppendEdgeFilletLazy(r2, second, KROBody::KROPropagationTangent);
  driver.Run(false);
  c.Near("one domain", box.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", box.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell faces;
  box.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), 8, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  const double volume = a * b * h - (1 - KROPI / 4) * (h * r1 * r1 + b * r2 * r2);
  c.Near("volume", mp->GetVolume(), volume, kSurface * volume);
}

// A run whose second request cannot be made (r2 beyond the width of a
// face of x = 0, z = 0) after a fillet r1 of x = a, y = b that goes
// through, in either order, on a box turned at random: the run raises and
// the box keeps its shell of 6 faces, its cells, its volume abh, the
// factory its objects and the journal its one earlier report.
void CheckFailingRunLeavesABox(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double r1 = rnd.Uniform(0.5, 0.45 * std::min(a, b)), r2 = rnd.Uniform(1.2, 2) * std::min(a, h);
  const bool swapped = rnd.Coin();
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("box " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + " of " + Code(a) + " x " +
             Code(b) + " x " + Code(h) + ", r1 = " + Code(r1) + " on x = a, y = b, r2 = " + Code(r2) +
             " on x = 0, z = 0" + (swapped ? ", the second first" : ""));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  KROEdge *first = nullptr, *second = nullptr;
  TwoEdgesOfABox(box, o, u, v, w, a, b, first, second);
  if (!first || !second) {
    c.Fail("the edges x = a, y = b and x = 0, z = 0");
    return;
  }
  KROListPtrKROCell before;
  box.body->GetDomain(1)->GetAllCells(before, -1);
  const int objects = f.Get()->GetNbObjects();
  KROPLXJournalList journal;
  journal.ReportKeep(box.faces[0]);
  bool raised = false;
  {
    KROMultiRibbonFillet driver(box.body, box.body, &journal);
    if (swapped) driver.AppendEdgeFilletLazy(r2, second, KROBody::KROPropagationTangent);
    driver.AppendEdgeFilletLazy(r1, first, KROBody::KROPropagationTangent);
    if (!swapped) driver.AppendEdgeFilletLazy(r2, second, KROBody::KROPropagationTangent);
    try {
      driver.Run(false);
    } catch (const KROErrorThrow&) {
      raised = true;
    }
  }
  c.Near("the run raised", raised ? 1 : 0, 1, 0);
  c.Near("objects", f.Get()->GetNbObjects(), objects, 0);
  c.Near("journal items", journal.GetNbChildren(), 1, 0);
  c.Near("one domain", box.body->GetNbDomains(), 1, 0);
  KROListPtrKROCell after;
  box.body->GetDomain(1)->GetAllCells(after, -1);
  int same = after.Size() == before.Size() ? 1 : 0;
  for (int32_t i = 1; same && i <= after.Size(); ++i) same = after[i] == before[i] ? 1 : 0;
  c.Near("the same cells", same, 1, 0);
  c.Near("the shell closed", box.shell->IsClosed() ? 1 : 0, 1, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  c.Near("volume", mp->GetVolume(), a * b * h, kSurface * a * b * h);
}

// The edge of a box (built from o along u, v, w) between the points p and q
// given in the box's frame; null when there is none.
KROEdge* BoxEdge(const kro_test::Solid& box, const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                 const KROMathVector& w, const KROMathPoint& p, const KROMathPoint& q) {
  for (KROEdge* e : box.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    const KROMathVector d0 = v0->GetPoint()->GetMathPoint() - o, d1 = v1->GetPoint()->GetMathPoint() - o;
    const KROMathPoint l0(d0 * u, d0 * v, d0 * w), l1(d1 * u, d1 * v, d1 * w);
    if ((l0.DistanceTo(p) < kTrack && l1.DistanceTo(q) < kTrack) ||
        (l0.DistanceTo(q) < kTrack && l1.DistanceTo(p) < kTrack))
      return e;
  }
  return nullptr;
}

// Fillets of one radius r meeting at corners of a box turned at random,
// through the driver: the two edges x = a, y = b and x = a, z = h at the
// corner (a, b, h), the third edge there left sharp, in either order; or
// the four edges of the top face z = h, in a random order (a closed chain
// of four requests). The fillets meet in mitres: the section cut off an
// edge, r^2 (1 - pi / 4), swept along each edge, gives back 2 r^3 (5/6 -
// pi/4) per mitred corner. The shell stays closed with 8 (10) faces, the
// volume is a b h - r^2 (1 - pi / 4)(h + b) + 2 r^3 (5/6 - pi/4) (a b h -
// 2 (a + b) r^2 (1 - pi / 4) + 8 r^3 (5/6 - pi/4)), and the body checker
// passes.
void CheckFilletsMeetingOnABox(Case& c, bool ring) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double r = rnd.Uniform(0.5, 0.45 * std::min(a, std::min(b, h)));
  const int order = static_cast<int>(rnd.Uniform(0, 4));  // which request comes first
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("box " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + " of " + Code(a) + " x " +
             Code(b) + " x " + Code(h) + ", r = " + Code(r) +
             (ring ? " on the four edges of z = h" : " on x = a, y = b and x = a, z = h") + ", from request " +
             std::to_string(order));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  // The edge between the box's corners p and q (in the box's frame).
  auto edgeOf = [&](const KROMathPoint& p, const KROMathPoint& q) { return BoxEdge(box, o, u, v, w, p, q); };
  std::vector<KROEdge*> edges;
  if (ring)
    edges = {edgeOf(KROMathPoint(0, 0, h), KROMathPoint(a, 0, h)), edgeOf(KROMathPoint(a, 0, h), KROMathPoint(a, b, h)),
             edgeOf(KROMathPoint(a, b, h), KROMathPoint(0, b, h)), edgeOf(KROMathPoint(0, b, h), KROMathPoint(0, 0, h))};
  else
    edges = {edgeOf(KROMathPoint(a, b, 0), KROMathPoint(a, b, h)), edgeOf(KROMathPoint(a, 0, h), KROMathPoint(a, b, h))};
  for (KROEdge* e : edges)
    if (!e) {
      c.Fail("the edges at the corner");
      return;
    }
  std::rotate(edges.begin(), edges.begin() + order % static_cast<int>(edges.size()), edges.end());
  if (ring && order % 2) std::swap(edges[1], edges[2]);
  KROMultiRibbonFillet driver(box.body, box.body, nullptr);
  for (KROEdge* e : edges) driver.AppendEdgeFilletLazy(r, e, KROBody::KROPropagationTangent);
  driver.Run(false);
  c.Near("one domain", box.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", box.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell faces;
  box.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), ring ? 10 : 8, 0);
  KROBodyChecker checker(box.body);
  c.Near("body checker", checker.Run(), 0, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  const double section = r * r * (1 - KROPI / 4), corner = 2 * r * r * r * (5.0 / 6 - KROPI / 4);
  const double volume = ring ? a * b * h - 2 * (a + b) * section + 4 * corner : a * b * h - (h + b) * section + corner;
  c.Near("volume", mp->GetVolume(), volume, kSurface * volume);
}

void CheckCornerFilletsOfABox(Case& c) { CheckFilletsMeetingOnABox(c, false); }

// The three edges at the corner (a, b, h) of a box turned at random, one
// radius r, through the driver in a random order: the ball of radius r
// touching the three faces rounds the corner. Each fillet takes the
// section r^2 (1 - pi / 4) over its edge less r, the corner cube of side r
// keeps the ball's octant: V = a b h - r^2 (1 - pi / 4)(a + b + h - 3 r) -
// r^3 (1 - pi / 6). One closed shell of 10 faces passing the body checker,
// one face of it on the sphere of radius r about the point r in from the
// three faces.
void CheckBallCornerOfABox(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double r = rnd.Uniform(0.5, 0.45 * std::min(a, std::min(b, h)));
  const int order = static_cast<int>(rnd.Uniform(0, 6));  // one of the six orders of the requests
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("box " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + " of " + Code(a) + " x " +
             Code(b) + " x " + Code(h) + ", r = " + Code(r) + " on the three edges at (a, b, h), order " +
             std::to_string(order));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  auto edgeOf = [&](const KROMathPoint& p, const KROMathPoint& q) { return BoxEdge(box, o, u, v, w, p, q); };
  const KROMathPoint corner(a, b, h);
  std::vector<KROEdge*> edges = {edgeOf(KROMathPoint(0, b, h), corner), edgeOf(KROMathPoint(a, 0, h), corner),
                                 edgeOf(KROMathPoint(a, b, 0), corner)};
  for (KROEdge* e : edges)
    if (!e) {
      c.Fail("the edges at the corner");
      return;
    }
  std::rotate(edges.begin(), edges.begin() + order % 3, edges.end());
  if (order >= 3) std::swap(edges[1], edges[2]);
  const double volume = a * b * h - r * r * (1 - KROPI / 4) * (a + b + h - 3 * r) - r * r * r * (1 - KROPI / 6);
  KROListPtrKROCell faces;
  FilletAndCheck(c, box, edges, r, 10, volume, faces);
  const KROMathPoint centre = o + (a - r) * u + (b - r) * v + (h - r) * w;
  int balls = 0;
  for (int32_t i = 1; i <= faces.Size(); ++i)
    if (auto* sphere = dynamic_cast<KROSphere*>(static_cast<KROFace*>(faces[i])->GetSurface()))
      if (std::fabs(sphere->GetRadius() - r) < kTrack && sphere->GetCenter().DistanceTo(centre) < kTrack) ++balls;
  c.Near("faces on the ball", balls, 1, 0);
}

// The corner O of a solid whose faces at O meet at no right angle, turned
// at random: the cone of the unit edge directions d1 = (1, 0, 0), d2 at an
// angle in [65, 115] degrees from it in the first two axes' plane, d3 tilted
// from the third axis by up to 0.35 either way on both, cut by the planes
// d_k . x = L_k (L_k in [18, 30]) across its edges; the three edges at O,
// one radius r, through the driver in a random order. With n_k the
// outward normals of the faces at O, the ball's centre C solves n_k . C =
// -r; the closed form: along edge k (faces i, j, interior angle t) the
// section r^2 (cot(t/2) - (pi - t) / 2) over L_k - d_k . C; at the corner
// the solid of the points C + y, y in the cone of the normals with n_k . y
// <= r for all k (three pyramids of height r on its faces), keeps the
// ball's part W r^3 / 3, W the spherical triangle of the normals. One
// closed shell of 10 faces passing the body checker, one face of it on the
// sphere of radius r about C.
void CheckBallCornerOfObliquePlanes(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  auto unit = [](const KROMathVector& v) { return v / v.Norm(); };
  auto det = [](const KROMathVector& a, const KROMathVector& b, const KROMathVector& d) { return (a ^ b) * d; };
  const double angle = rnd.Uniform(65, 115) * KROPI / 180;
  const KROMathVector d[3] = {KROMathVector(1, 0, 0), KROMathVector(std::cos(angle), std::sin(angle), 0),
                              unit(KROMathVector(rnd.Uniform(-0.35, 0.35), rnd.Uniform(-0.35, 0.35), 1))};
  const double L[3] = {rnd.Uniform(18, 30), rnd.Uniform(18, 30), rnd.Uniform(18, 30)};
  const double r = rnd.Uniform(0.5, 3);
  const int order = static_cast<int>(rnd.Uniform(0, 6));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  auto place = [&](const KROMathVector& x) { return o + x.GetX() * u + x.GetY() * v + x.GetZ() * w; };
  c.Describe("corner " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + ", edges " + Code(d[1]) +
             ", " + Code(d[2]) + " of " + Code(L[0]) + ", " + Code(L[1]) + ", " + Code(L[2]) + ", r = " + Code(r) +
             ", order " + std::to_string(order));
  KROMathVector n[3];
  for (int k = 0; k < 3; ++k) n[k] = unit(d[(k + 1) % 3] ^ d[(k + 2) % 3]) * -1;
  KROMathVector normals[6];
  double offsets[6];
  for (int k = 0; k < 3; ++k) {
    normals[k] = n[k];
    offsets[k] = 0;
    normals[k + 3] = d[k];
    offsets[k + 3] = L[k];
  }
  std::vector<KROMathVector> corners;
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j)
      for (int k = j + 1; k < 6; ++k) {
        const double D = det(normals[i], normals[j], normals[k]);
        if (std::fabs(D) < 1e-9) continue;
        const KROMathVector x = ((normals[j] ^ normals[k]) * offsets[i] + (normals[k] ^ normals[i]) * offsets[j] +
                                 (normals[i] ^ normals[j]) * offsets[k]) /
                                D;
        bool inside = true;
        for (int m = 0; m < 6; ++m) inside = inside && normals[m] * x <= offsets[m] + 1e-9;
        for (const KROMathVector& y : corners) inside = inside && (y - x).Norm() > 1e-6;
        if (inside) corners.push_back(x);
      }
  std::vector<std::vector<int>> faces;
  double volume = 0;
  for (int m = 0; m < 6; ++m) {
    std::vector<int> face;
    KROMathVector mean(0, 0, 0);
    for (size_t i = 0; i < corners.size(); ++i)
      if (std::fabs(normals[m] * corners[i] - offsets[m]) < 1e-9) {
        face.push_back(static_cast<int>(i));
        mean = mean + corners[i];
      }
    if (face.size() < 3) {
      c.Fail("the solid's faces");
      return;
    }
    mean = mean / static_cast<double>(face.size());
    const KROMathVector e0 = unit(corners[static_cast<size_t>(face[0])] - mean), e1 = normals[m] ^ e0;
    auto at = [&](int i) {
      const KROMathVector x = corners[static_cast<size_t>(i)] - mean;
      return std::atan2(x * e1, x * e0);
    };
    std::sort(face.begin(), face.end(), [&](int p, int q) { return at(p) < at(q); });
    for (size_t i = 1; i + 1 < face.size(); ++i)
      volume += det(corners[static_cast<size_t>(face[0])], corners[static_cast<size_t>(face[i])],
                    corners[static_cast<size_t>(face[i + 1])]) /
                6;
    faces.push_back(face);
  }
  const KROMathVector centre = ((n[1] ^ n[2]) + (n[2] ^ n[0]) + (n[0] ^ n[1])) * (-r / det(n[0], n[1], n[2]));
  const KROMathVector q = centre * -1;
  for (int k = 0; k < 3; ++k) {
    const KROMathVector ni = n[(k + 1) % 3], nj = n[(k + 2) % 3];
    const double g = ni * nj;
    volume -= r * r * (std::sqrt((1 - g) / (1 + g)) - std::acos(g) / 2) * (L[k] - d[k] * centre);
    const KROMathVector pa = (n[k] + ni) * (r / (1 + n[k] * ni)), pb = (n[k] + nj) * (r / (1 + n[k] * nj));
    volume -= r * ((q - n[k] * r) ^ (pb - pa)).Norm() / 6;
  }
  const double omega =
      2 * std::atan2(std::fabs(det(n[0], n[1], n[2])), 1 + n[0] * n[1] + n[1] * n[2] + n[2] * n[0]);
  volume += omega * r * r * r / 3;
  kro_fixtures::FactoryScope f;
  std::vector<KROMathPoint> points;
  for (const KROMathVector& x : corners) points.push_back(place(x));
  const kro_test::Solid solid = kro_test::BuildPolyhedron(f, points, faces, 0);
  std::vector<KROEdge*> edges;
  for (int k = 0; k < 3; ++k) {
    const KROMathPoint p = place(KROMathVector(0, 0, 0)), e = place(d[k] * L[k]);
    KROEdge* found = EdgeBetween(solid.edges, p, e);
    if (!found) {
      c.Fail("the edges at the corner");
      return;
    }
    edges.push_back(found);
  }
  std::rotate(edges.begin(), edges.begin() + order % 3, edges.end());
  if (order >= 3) std::swap(edges[1], edges[2]);
  {
    KROMultiRibbonFillet driver(solid.body, solid.body, nullptr);
    for (KROEdge* e : edges) driver.AppendEdgeFilletLazy(r, e, KROBody::KROPropagationTangent);
    driver.Run(false);
  }
  c.Near("one domain", solid.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", solid.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell cells;
  solid.shell->GetAllCells(cells, 2);
  c.Near("faces", cells.Size(), static_cast<int32_t>(faces.size()) + 4, 0);
  KROBodyChecker checker(solid.body);
  c.Near("body checker", checker.Run(), 0, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(solid.body));
  c.Near("volume", mp->GetVolume(), volume, kSurface * volume);
  const KROMathPoint ball = place(centre);
  int balls = 0;
  for (int32_t i = 1; i <= cells.Size(); ++i)
    if (auto* sphere = dynamic_cast<KROSphere*>(static_cast<KROFace*>(cells[i])->GetSurface()))
      if (std::fabs(sphere->GetRadius() - r) < kTrack && sphere->GetCenter().DistanceTo(ball) < kTrack) ++balls;
  c.Near("faces on the ball", balls, 1, 0);
}
void CheckFilletsRoundATopOfABox(Case& c) { CheckFilletsMeetingOnABox(c, true); }

// One edge of a sheared box, turned at random: the parallelepiped spanned
// by U = a u, V = b (v + s1 u), W = h (w + s2 u + s3 v), the shears from
// -0.6 to 0.6, the edge along one of them from one of its four corners, so
// that its faces meet at an acute or obtuse angle t and its end faces lean
// over it; r up to 0.4 of the faces' widths across the edge times tan(t/2)
// (the contacts r cot(t/2) from the edge). Through the driver: one closed
// shell of 7 faces passing the body checker, V = det(U, V, W) - L r^2
// (cot(t/2) - (pi - t)/2) (the section over the edge's length L, a
// slanted prism between the parallel end faces).
void CheckEdgeFilletOfAShearedBox(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  const double a = rnd.Uniform(8, 30), b = rnd.Uniform(8, 30), h = rnd.Uniform(8, 30);
  const double s1 = rnd.Uniform(-0.6, 0.6), s2 = rnd.Uniform(-0.6, 0.6), s3 = rnd.Uniform(-0.6, 0.6);
  const KROMathVector dirs[3] = {a * u, b * (v + s1 * u), h * (w + s2 * u + s3 * v)};
  const int along = rnd.Pick(3), corner = rnd.Pick(4);
  const KROMathVector e = dirs[along], p = dirs[(along + 1) % 3], q = dirs[(along + 2) % 3];
  const int i = corner & 1, j = corner >> 1;
  const KROMathVector unit = e / e.Norm();
  auto square = [&](const KROMathVector& x) { return x - unit * (x * unit); };
  const KROMathVector pp = square(p * double(1 - 2 * i)), qq = square(q * double(1 - 2 * j));
  const double t = std::acos(pp * qq / (pp.Norm() * qq.Norm()));
  const double r = rnd.Uniform(0.5, std::max(0.6, 0.4 * std::min(pp.Norm(), qq.Norm()) * std::tan(t / 2)));
  c.Describe("box " + Code(o) + " spanned by " + Code(dirs[0]) + ", " + Code(dirs[1]) + ", " + Code(dirs[2]) +
             ", the edge along " + Code(e) + " from " + Code(o + double(i) * p + double(j) * q) + ", r = " + Code(r));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + dirs[0], o + dirs[1], o + dirs[2], 0);
  const KROMathPoint s = o + double(i) * p + double(j) * q, end = s + e;
  KROEdge* edge = EdgeBetween(box.edges, s, end);
  if (!edge) {
    c.Fail("the edge");
    return;
  }
  const double volume =
      (dirs[0] ^ dirs[1]) * dirs[2] - e.Norm() * r * r * (1 / std::tan(t / 2) - (KROPI - t) / 2);
  KROListPtrKROCell faces;
  FilletAndCheck(c, box, {edge}, r, 7, volume, faces);
}

// The top rim of a cylinder (the primitive, its lateral face in two
// halves) of radius R and height H turned at random, filleted by r through
// the driver: each blend face's track is a stretch of its contact's one
// edge curve. The run holds, the shell closed and passing the body
// checker, the volume pi R^2 H less the section r^2 (1 - pi/4) swept round
// the axis at R - r (5/6 - pi/4) / (1 - pi/4) (Pappus); or it is refused
// and the cylinder keeps its cells, the factory its objects.
void CheckTopRimOf(Case& c, bool seamed, bool bottom = false) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double R = rnd.Uniform(5, 20), H = rnd.Uniform(5, 30);
  const double r = rnd.Uniform(0.1, 0.7) * std::min(R, H / 2);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector w = frame.GetThirdDirection();
  c.Describe(std::string(seamed ? "seamed " : "") + "cylinder from " + Code(o) + " along " + Code(w) +
             ", R = " + Code(R) + ", H = " + Code(H) + ", its " + (bottom ? "bottom" : "top") + " rim by r = " + Code(r));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid cylinder = seamed ? kro_test::BuildSeamedCylinder(f, o, o + H * w, R, 0)
                                          : kro_test::BuildCylinder(f, o, o + H * w, R, 0);
  KROEdge* rim = nullptr;
  for (KROEdge* e : cylinder.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    double off = 0;
    for (KROVertex* x : {v0, v1}) off += std::fabs((x->GetPoint()->GetMathPoint() - o) * w - (bottom ? 0 : H));
    if (off < kTrack) rim = e;
  }
  if (!rim) {
    c.Fail(bottom ? "a bottom arc" : "a top arc");
    return;
  }
  KROListPtrKROCell before;
  cylinder.body->GetDomain(1)->GetAllCells(before, -1);
  const int objects = f.Get()->GetNbObjects();
  bool raised = false;
  {
    KROMultiRibbonFillet driver(cylinder.body, cylinder.body, nullptr);
    driver.AppendEdgeFilletLazy(r, rim, KROBody::KROPropagationTangent);
    try {
      driver.Run(false);
    } catch (const KROErrorThrow&) {
      raised = true;
    }
  }
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(cylinder.body));
  const double full = KROPI * R * R * H;
  c.Note(raised ? "refused, the cylinder whole" : "filleted");
  if (raised) {
    c.Near("objects", f.Get()->GetNbObjects(), objects, 0);
    KROListPtrKROCell after;
    cylinder.body->GetDomain(1)->GetAllCells(after, -1);
    int same = after.Size() == before.Size() ? 1 : 0;
    for (int32_t i = 1; same && i <= after.Size(); ++i) same = after[i] == before[i] ? 1 : 0;
    c.Near("the same cells", same, 1, 0);
    c.Near("volume", mp->GetVolume(), full, kSurface * full);
    return;
  }
  c.Near("one domain", cylinder.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", cylinder.shell->IsClosed() ? 1 : 0, 1, 0);
  KROBodyChecker checker(cylinder.body);
  c.Near("body checker", checker.Run(), 0, 0);
  const double section = r * r * (1 - KROPI / 4), centroid = r * (5.0 / 6 - KROPI / 4) / (1 - KROPI / 4);
  const double volume = full - 2 * KROPI * (R - centroid) * section;
  c.Near("volume", mp->GetVolume(), volume, kSurface * volume);
}

void CheckTopRimOfACylinder(Case& c) { CheckTopRimOf(c, false); }

// The same on the cylinder whose lateral face closes on a seam (each rim
// one closed edge): the lateral track closes through a vertex on the seam.
void CheckTopRimOfASeamedCylinder(Case& c) { CheckTopRimOf(c, true); }

// Its bottom rim alone: the ring's runs end across the lateral face's seam
// the other way round.
void CheckBottomRimOfASeamedCylinder(Case& c) { CheckTopRimOf(c, true, true); }

// A chamfer (d, d) of the edge x = a, y = b and a fillet r = d of the edge
// x = a, z = h of a box turned at random, meeting at the corner (a, b, h),
// one driver, either given first: the plane and the cylinder cross in one
// mitre. The chamfer's prism d^2 / 2 over h and the fillet's (1 - pi / 4)
// d^2 over b overlap where, with p = d - (a - x) and q = d - (h - z), (p,
// q) lies in [0, d]^2 outside the quarter disc p^2 + q^2 < d^2 and
// b - y < p: the integral of p there, d^3 / 2 - d^3 / 3 = d^3 / 6. One
// closed shell of 8 faces passing the body checker,
// V = a b h - d^2 h / 2 - (1 - pi / 4) d^2 b + d^3 / 6.
void CheckChamferAndFilletAtACorner(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double d = rnd.Uniform(0.5, 0.3 * std::min(a, std::min(b, h)));
  const bool filletFirst = rnd.Coin();
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("box " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + " of " + Code(a) + " x " +
             Code(b) + " x " + Code(h) + ", chamfer and fillet " + Code(d) + (filletFirst ? ", fillet first" : ""));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  auto edgeOf = [&](const KROMathPoint& p, const KROMathPoint& q) { return BoxEdge(box, o, u, v, w, p, q); };
  const KROMathPoint corner(a, b, h);
  KROEdge* alongZ = edgeOf(KROMathPoint(a, b, 0), corner);
  KROEdge* alongY = edgeOf(KROMathPoint(a, 0, h), corner);
  if (!alongZ || !alongY) {
    c.Fail("the edges at the corner");
    return;
  }
  KROChamferRibbon bevel(d, alongZ, box.body, nullptr, KRODynd1d2, KROBody::KROPropagationTangent, nullptr);
  bevel.AddSpec(d, alongZ);
  {
    KROMultiRibbonFillet driver(box.body, box.body, nullptr);
    if (filletFirst) driver.AppendEdgeFilletLazy(d, alongY, KROBody::KROPropagationTangent);
    driver.AppendChamfer(&bevel, nullptr);
    if (!filletFirst) driver.AppendEdgeFilletLazy(d, alongY, KROBody::KROPropagationTangent);
    driver.Run(false);
  }
  c.Near("one domain", box.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", box.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell faces;
  box.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), 8, 0);
  KROBodyChecker checker(box.body);
  c.Near("body checker", checker.Run(), 0, 0);
  const double volume = a * b * h - d * d * h / 2 - (1 - KROPI / 4) * d * d * b + d * d * d / 6;
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  c.Near("volume", mp->GetVolume(), volume, kSurface * volume);
}

const bool registered = Register({"BlendOfAWedge", "", Seeds(1, 4), CheckBlendOfAWedge});
const bool registeredBox = Register({"EdgeFilletOfABox", "", Seeds(1, 4), CheckEdgeFilletOfABox});
const bool registeredBoxRun = Register({"EdgeFilletOfABoxRun", "", Seeds(1, 10), CheckEdgeFilletOfABoxRun});
const bool registeredChamfer = Register({"ChamferOfABoxRun", "", Seeds(1, 10), CheckChamferOfABoxRun});
const bool registeredTwoEdges = Register({"TwoEdgeFilletsOfABox", "", Seeds(1, 6), CheckTwoEdgeFilletsOfABox});
const bool registeredFailing = Register({"FailingRunLeavesABox", "", Seeds(1, 6), CheckFailingRunLeavesABox});
const bool registeredCorners = Register({"CornerFilletsOfABox", "", Seeds(1, 8), CheckCornerFilletsOfABox});
const bool registeredChamferFillet =
    Register({"ChamferAndFilletAtACorner", "", Seeds(1, 6), CheckChamferAndFilletAtACorner});
const bool registeredBall = Register({"BallCornerOfABox", "", Seeds(1, 8), CheckBallCornerOfABox});
const bool registeredRim = Register({"TopRimOfACylinder", "", Seeds(1, 6), CheckTopRimOfACylinder});
const bool registeredSeamedRim =
    Register({"TopRimOfASeamedCylinder", "", Seeds(1, 4), CheckTopRimOfASeamedCylinder});
const bool registeredSeamedBottomRim =
    Register({"BottomRimOfASeamedCylinder", "", Seeds(1, 4), CheckBottomRimOfASeamedCylinder});
const bool registeredObliqueBall =
    Register({"BallCornerOfObliquePlanes", "", Seeds(1, 8), CheckBallCornerOfObliquePlanes});
const bool registeredTopRing =
    Register({"FilletsRoundATopOfABox", "", Seeds(1, 8), CheckFilletsRoundATopOfABox});
const bool registeredShearedEdge =
    Register({"EdgeFilletOfAShearedBox", "", Seeds(1, 8), CheckEdgeFilletOfAShearedBox});

}  // namespace
}  // namespace kro_invariants
