// Rows of the drafts: a box a x b x h turned and moved at random, its four
// side faces drafted in one draft about its bottom face, the pull along
// its height, by an angle from 1 to 8 degrees narrowing or widening. With
// t = tan angle the result is the frustum of volume
// h (ab - (a + b) h t + 4/3 h^2 t^2) (t < 0 widening); it passes the body
// checker and keeps the box's 6 faces, 12 edges and 8 vertices. The draft
// works in place: the box's body is the result. Narrowing boxes keep h t
// within 0.4 of the smaller side, so that the corner lines meet above the
// top and the result is that frustum.
//
// The bi draft of a box a x b x 2h about a plane through its middle (a
// rectangle of a skin of its own, wider than the box, the neutral and
// parting element), pulled both ways along the height: two such frustums
// of height h back to back, 10 faces, 20 edges, 12 vertices.
//
// One side or both sides of a D-shaped prism turned and moved at random,
// drafted about its bottom: the prism less a wedge, the half cone frustum,
// or the half cone cut by the drafted plane.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODraft.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROMathConstants.h"
#include "KROMultiDraft.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace kro_invariants {
namespace {

// Volumes agree to this fraction of the closed form's.
constexpr double kVolumeRelative = 1e-9;
// The same for results with curved faces.
constexpr double kCurvedVolumeRelative = 1e-7;
// Corners lie on their closed forms to this distance.
constexpr double kCorner = 1e-9;

// The faces of the solid's shell, their edges and the edges' vertices.
void GatherCells(const kro_test::Solid& solid, KROListPtrKROCell& faces, KROListPtrKROCell& edges,
                 KROListPtrKROCell& vertices) {
  for (int32_t k = 1; k <= solid.shell->GetNbCellUses(); ++k) faces.Append(solid.shell->GetCell(k));
  for (int32_t k = 1; k <= faces.Size(); ++k) {
    KROListPtrKROCell of;
    KROTopTools::GetAllEdges(static_cast<KROFace*>(faces[k]), of);
    for (int32_t e = 1; e <= of.Size(); ++e)
      if (edges.Locate(of[e]) == 0) edges.Append(of[e]);
  }
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    KROVertex *p = nullptr, *q = nullptr;
    static_cast<KROEdge*>(edges[e])->GetVertices(&p, &q);
    for (KROVertex* x : {p, q})
      if (x && vertices.Locate(x) == 0) vertices.Append(x);
  }
}

// Drafts the given faces of box about its bottom face, pull w, by degrees;
// checks the run, the body checker, one lump and the volume against closed
// (what names the solid in the failure), and gathers the cells. False when
// the run or the checker failed.
bool DraftAboutTheBottom(Case& c, const kro_test::Solid& box, const std::vector<KROFace*>& drafted,
                         const KROMathVector& w, double degrees, double closed, const std::string& what,
                         const std::string& sizes, KROListPtrKROCell& faces, KROListPtrKROCell& edges,
                         KROListPtrKROCell& vertices) {
  const std::vector<KROFace*> bottom = {box.faces[0]};
  KROPLXJournalList journal;
  try {
    KROMultiDraft multi(box.body, box.body, &journal);
    KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
    multi.AppendMonoDraft(drafted, w, degrees, KRODraft::Neutral, nullptr, &neutral);
    multi.Run(1);
    if (multi.GetNbQueued() != 0) c.Fail("the draft left queued");
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the draft raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return false;
  }
  KROBodyChecker checker(box.body);
  if (checker.Run()) {
    c.Fail("the body checker answers " + std::string(checker.GetKey()));
    return false;
  }
  if (box.body->GetNbDomains() != 1) c.Fail("one lump");
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(box.body));
  const double volume = mass->GetVolume();
  c.Note(sizes + ": V " + Code(volume) + " for " + Code(closed));
  c.Near(what, volume, closed, kVolumeRelative * closed);
  GatherCells(box, faces, edges, vertices);
  if (faces.Size() != 6 || edges.Size() != 12 || vertices.Size() != 8)
    c.Fail("6 faces, 12 edges, 8 vertices: " + Code(faces.Size()) + ", " + Code(edges.Size()) + ", " +
           Code(vertices.Size()));
  // The faces the draft's cuts replaced went at its commit: no edge bounds
  // a third face.
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    KROListPtrKROCell bounded;
    edges[e]->GetBnddCells(nullptr, bounded, 2);
    if (bounded.Size() != 2) c.Fail("an edge bounding " + Code(bounded.Size()) + " faces");
  }
  return true;
}

void CheckBoxSidesDrafted(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30);
  const bool narrowing = rnd.Coin();
  const double degrees = rnd.Uniform(1, 8) * (narrowing ? 1.0 : -1.0);
  const double t = std::tan(degrees * KROPI / 180.0);
  const double h = rnd.Uniform(5, narrowing ? std::min(30.0, 0.4 * std::min(a, b) / t) : 30.0);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("// the four sides drafted about the bottom, pull w, by the angle (degrees, < 0 widening)");
  c.Describe("kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0) with o = " + Code(o) + ", u = " +
             Code(u) + ", v = " + Code(v) + ", w = " + Code(w) + ";");
  c.Describe("double a = " + Code(a) + ", b = " + Code(b) + ", h = " + Code(h) + ", angle = " + Code(degrees) + ";");
  const double closed = h * (a * b - (a + b) * h * t + 4.0 / 3.0 * h * h * t * t);

  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  const std::string sizes = "a " + Code(a) + ", b " + Code(b) + ", h " + Code(h) + ", angle " + Code(degrees);
  KROListPtrKROCell faces, edges, vertices;
  if (!DraftAboutTheBottom(c, box, sides, w, degrees, closed, "the frustum's volume", sizes, faces, edges, vertices))
    return;

  // The cells: 6 faces, 12 edges, 8 vertices, each a bottom corner or a
  // corner of the top inset by h t.
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
    const double px = d * u, py = d * v, pz = d * w;
    const bool top = std::fabs(pz - h) < kCorner;
    if (!top) c.Near("a corner on the bottom or the top", pz, 0.0, kCorner);
    const double inset = top ? h * t : 0.0;
    c.Near("a corner on its side along a", std::min(std::fabs(px - inset), std::fabs(px - (a - inset))), 0.0, kCorner);
    c.Near("a corner on its side along b", std::min(std::fabs(py - inset), std::fabs(py - (b - inset))), 0.0, kCorner);
  }
}

void CheckBiDraftOfBoxSides(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30);
  const bool narrowing = rnd.Coin();
  const double degrees = rnd.Uniform(1, 8) * (narrowing ? 1.0 : -1.0);
  const double t = std::tan(degrees * KROPI / 180.0);
  const double h = rnd.Uniform(3, narrowing ? std::min(15.0, 0.4 * std::min(a, b) / t) : 15.0);
  const double margin = rnd.Uniform(2, 20);
  const KROMathPoint m = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  const KROMathPoint o = m - h * w;
  c.Describe("// the four sides drafted about the rectangle through the middle, pulls w above and -w below, by the");
  c.Describe("// angle (degrees, < 0 widening), the parting side 1");
  c.Describe("kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + 2 * h * w, 0) with o = " + Code(o) + ", u = " +
             Code(u) + ", v = " + Code(v) + ", w = " + Code(w) + ";");
  c.Describe("kro_test::BuildRectangleSkin(f, -margin, -margin, a + margin, b + margin, o + h * w, u, v);");
  c.Describe("double a = " + Code(a) + ", b = " + Code(b) + ", h = " + Code(h) + ", margin = " + Code(margin) +
             ", angle = " + Code(degrees) + ";");
  const double closed = 2.0 * h * (a * b - (a + b) * h * t + 4.0 / 3.0 * h * h * t * t);

  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + 2.0 * h * w, 0);
  const kro_test::Solid plane = kro_test::BuildRectangleSkin(f, -margin, -margin, a + margin, b + margin, m, u, v);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  const std::vector<KROFace*> element = {plane.faces[0]};
  KROPLXJournalList journal;
  try {
    KROMultiDraft multi(box.body, box.body, &journal);
    KROMultiDraft::KRONeutralData neutral{plane.body, &element};
    KROMultiDraft::KROPartingData parting;
    parting.body = plane.body;
    parting.faces = &element;
    parting.side = 1;
    const KROMultiDraft::KRONeutralData* both[2] = {&neutral, &neutral};
    const KROMathVector pulls[2] = {w, w * -1.0};
    const double angles[2] = {degrees, degrees};
    const KRODraft::KRODraftType types[2] = {KRODraft::Neutral, KRODraft::Neutral};
    multi.AppendBiDraft(sides, pulls, angles, types, &parting, both);
    multi.Run(1);
    if (multi.GetNbQueued() != 0) c.Fail("the draft left queued");
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the draft raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return;
  }
  KROBodyChecker checker(box.body);
  if (checker.Run()) {
    c.Fail("the body checker answers " + std::string(checker.GetKey()));
    return;
  }
  if (box.body->GetNbDomains() != 1) c.Fail("one lump");
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(box.body));
  const double volume = mass->GetVolume();
  c.Note("a " + Code(a) + ", b " + Code(b) + ", h " + Code(h) + ", angle " + Code(degrees) + ": V " + Code(volume) +
         " for " + Code(closed));
  c.Near("the two frustums' volume", volume, closed, kVolumeRelative * closed);

  // The cells: 10 faces, 20 edges, 12 vertices, each a corner of the
  // middle or a corner of an end inset by h t.
  KROListPtrKROCell faces, edges, vertices;
  GatherCells(box, faces, edges, vertices);
  if (faces.Size() != 10 || edges.Size() != 20 || vertices.Size() != 12)
    c.Fail("10 faces, 20 edges, 12 vertices: " + Code(faces.Size()) + ", " + Code(edges.Size()) + ", " +
           Code(vertices.Size()));
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - m;
    const double px = d * u, py = d * v, pz = d * w;
    const bool end = std::fabs(std::fabs(pz) - h) < kCorner;
    if (!end) c.Near("a corner on the middle or an end", pz, 0.0, kCorner);
    const double inset = end ? h * t : 0.0;
    c.Near("a corner on its side along a", std::min(std::fabs(px - inset), std::fabs(px - (a - inset))), 0.0, kCorner);
    c.Near("a corner on its side along b", std::min(std::fabs(py - inset), std::fabs(py - (b - inset))), 0.0, kCorner);
  }
}

// One side of a box a x b x h (the side opposite u), or both sides along b
// (u = 0 and u = a) in one draft, drafted about its bottom face narrowing
// by 1 to 8 degrees (h t within 0.8 of a for one side, 0.4 for both: two
// chains of faces apart, each drafted in turn), or widening by as much
// (t negative, half of the cases): the prism of the trapezoid section, V =
// abh - b h^2 t / 2 a side, 6 faces, 12 edges, 8 vertices, the top corners
// on a drafted side inset by h t (outset when widened), the body checker's
// pass.
void CheckSidesOfBoxDrafted(Case& c, bool opposite) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30);
  double degrees = rnd.Uniform(1, 8);
  double t = std::tan(degrees * KROPI / 180.0);
  const double h = rnd.Uniform(5, std::min(30.0, (opposite ? 0.4 : 0.8) * a / t));
  // Half of the cases widen (the neighbours and the top grow onto their
  // planes); t then negative.
  const bool widened = rnd.Pick(2) == 1;
  if (widened) degrees = -degrees, t = -t;
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe(opposite ? "// the sides opposite u and along u drafted in one draft about the bottom, pull w, narrowing by a "
                        "positive angle (degrees), widening by a negative one"
                      : "// the side opposite u drafted about the bottom, pull w, narrowing by a positive angle (degrees), "
                        "widening by a negative one");
  c.Describe("kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0) with o = " + Code(o) + ", u = " +
             Code(u) + ", v = " + Code(v) + ", w = " + Code(w) + ";");
  c.Describe("double a = " + Code(a) + ", b = " + Code(b) + ", h = " + Code(h) + ", angle = " + Code(degrees) + ";");
  const double closed = a * b * h - (opposite ? 2.0 : 1.0) * b * h * h * t / 2.0;

  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  const std::string sizes = "a " + Code(a) + ", b " + Code(b) + ", h " + Code(h) + ", angle " + Code(degrees);
  KROListPtrKROCell faces, edges, vertices;
  const std::vector<KROFace*> drafted =
      opposite ? std::vector<KROFace*>{box.faces[2], box.faces[3]} : std::vector<KROFace*>{box.faces[2]};
  if (!DraftAboutTheBottom(c, box, drafted, w, degrees, closed, "the prism's volume", sizes, faces, edges, vertices))
    return;
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
    const double px = d * u, py = d * v, pz = d * w;
    const bool top = std::fabs(pz - h) < kCorner;
    if (!top) c.Near("a corner on the bottom or the top", pz, 0.0, kCorner);
    const double inset = top ? h * t : 0.0;
    c.Near("a corner on its side along a",
           std::min(std::fabs(px - inset), std::fabs(px - (a - (opposite ? inset : 0.0)))), 0.0, kCorner);
    c.Near("a corner on its side along b", std::min(std::fabs(py), std::fabs(py - b)), 0.0, kCorner);
  }
}

// One side or both sides of the D-shaped prism (half a disc of radius r
// standing on its diameter, height h, turned and moved at random) drafted
// about its bottom narrowing by 2 to 9 degrees (h t within 0.6 r for one
// side, 0.45 r for both: the parabolas below meet over their apex at
// h t = r / 2): the flat side alone leans in over the half disc
// and the round side relimits it, V = pi r^2 h / 2 - (F(h t) - F(0)) / t
// with F(a) = r^2 (a asin(a / r) + sqrt(r^2 - a^2)) - (r^2 - a^2)^(3/2) / 3;
// the round side alone becomes the cone of radius r - z t, V = pi (r^3 -
// (r - h t)^3) / (6 t); both sides cross along the parabolas x^2 = r^2 -
// 2 r z t, each section the segment of the disc of radius R = r - z t
// beyond the chord at a = z t, A = R^2 acos(a / R) - a sqrt(R^2 - a^2),
// integrated over the height by Simpson's rule (4000 steps). Or the round
// side alone widened by the angle: the cone of radius r + z t, the flat
// side grown onto its plane out to the cone's end rulings, V = pi ((r +
// h t)^3 - r^3) / (6 t); or (drawn among those, one in two) the flat side
// alone widened: the cylinder grown past its end rulings to meet the plane
// along the ellipse x^2 + z^2 t^2 = r^2, each section the disc of radius r
// beyond the chord at -z t (the segment above with R = r, a = -z t); or
// (drawn among the both sides, one in two) both sides widened: they grow
// past the corners and cross along x^2 = r^2 + 2 r z t, each section the
// segment above with R = r + z t, a = -z t (one in two of those steeper
// and taller, h t > r); or (drawn among the flat sides widened short of
// the round side, one in two) the round side narrowed by another angle
// first in the same queue, the flat side then widened beside its cone,
// each section the segment above with R = r - z tRound, a = -z t. Four faces, 6 edges and 4
// vertices still (the least body: the top circle one
// edge; past the round side 5 edges and 3 vertices, the cylinder's face a
// band seamed along a ruling), the body checker's pass.
void CheckDPrismSidesDrafted(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double r = rnd.Uniform(4, 15);
  double degrees = rnd.Uniform(2, 9);
  double t = std::tan(degrees * KROPI / 180.0);
  // 0 the flat side, 1 the round side, 2 both (below the parabolas' apex,
  // where the top section vanishes), 3 the round side widened.
  int which = rnd.Pick(4);
  double h = rnd.Uniform(3, std::min(15.0, (which == 2 ? 0.45 : 0.6) * r / t));
  // 4: of the widened, the flat side instead.
  if (which == 3 && rnd.Uniform(0, 1) < 0.5) which = 4;
  // Half of the flat sides widened past the round side (drawn last: the
  // other draws stay those drawn before): a steeper angle and a height
  // beyond r / t, where the plane leaves the cylinder below the top.
  const bool past = which == 4 && rnd.Uniform(0, 1) < 0.5;
  const double pastDegrees = past ? rnd.Uniform(12, 30) : degrees;
  const double pastT = std::tan(pastDegrees * KROPI / 180.0);
  const double pastH = past ? rnd.Uniform(1.05, 2.0) * r / pastT : 0.0;
  // Half of the both sides drafted widened instead (drawn last alike): the
  // drafted plane and cone grow past the corners until they cross.
  const bool bothWidened = which == 2 && rnd.Uniform(0, 1) < 0.5;
  // Half of those steeper and taller, the flat side pushed past the round
  // side (h t > r).
  if (bothWidened && rnd.Uniform(0, 1) < 0.5) {
    degrees = rnd.Uniform(12, 30);
    t = std::tan(degrees * KROPI / 180.0);
    h = rnd.Uniform(1.05, 2.0) * r / t;
  }
  // Half of the flat sides widened short of the round side beside a cone
  // instead (drawn last alike): the round side narrowed first in the same
  // queue, its cone holding the plane's chord up to the top.
  const bool besideCone = which == 4 && !past && rnd.Uniform(0, 1) < 0.5;
  double roundDegrees = besideCone ? rnd.Uniform(2, 9) : 0.0;
  double tRound = std::tan(roundDegrees * KROPI / 180.0);
  if (besideCone) h = rnd.Uniform(3, std::min(15.0, 0.45 * r / (t + tRound)));
  // Half of the flat sides widened past the round side beside a cone
  // instead (drawn last alike): the round side narrowed first in the same
  // queue, the plane leaving its cone below the top, at r / (t + tRound).
  const bool pastCone = past && rnd.Uniform(0, 1) < 0.5;
  const double pastRoundDegrees = pastCone ? rnd.Uniform(2, 9) : 0.0;
  const double pastTRound = std::tan(pastRoundDegrees * KROPI / 180.0);
  const double pastConeH = pastCone ? rnd.Uniform(1.05, 2.0) * r / (pastT + pastTRound) : 0.0;
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector w = frame.GetThirdDirection();
  if (past) {
    degrees = pastDegrees;
    t = pastT;
    h = pastH;
  }
  if (pastCone) {
    roundDegrees = pastRoundDegrees;
    tRound = pastTRound;
    h = pastConeH;
  }
  const bool queuedRound = besideCone || pastCone;
  const char* const titles[5] = {"// the flat side drafted about the bottom, pull w, narrowing by the angle (degrees)",
                                 "// the round side drafted about the bottom, pull w, narrowing by the angle (degrees)",
                                 "// both sides drafted about the bottom, pull w, narrowing by the angle (degrees)",
                                 "// the round side drafted about the bottom, pull w, widening by the angle (degrees)",
                                 "// the flat side drafted about the bottom, pull w, widening by the angle (degrees)"};
  c.Describe(bothWidened  ? "// both sides drafted about the bottom, pull w, widening by the angle (degrees)"
             : queuedRound ? "// the round side drafted about the bottom, pull w, narrowing by roundAngle (degrees), "
                             "then in the same queue the flat side widening by the angle"
                          : titles[which]);
  c.Describe("kro_test::BuildDPrism(f, o, w, r, h) with o = " + Code(o) + ", w = " + Code(w) + ";");
  c.Describe("double r = " + Code(r) + ", h = " + Code(h) + ", angle = " + Code(degrees) +
             (queuedRound ? ", roundAngle = " + Code(roundDegrees) : std::string()) + ";");
  auto F = [r](double a) {
    return r * r * (a * std::asin(a / r) + std::sqrt(r * r - a * a)) - std::pow(r * r - a * a, 1.5) / 3.0;
  };
  auto section = [r, t, tRound, which, bothWidened](double z) {
    const double R = which == 4 ? r - z * tRound : (bothWidened ? r + z * t : r - z * t);
    const double a = which == 4 ? -std::min(z * t, R) : (bothWidened ? -z * t : z * t);
    return R * R * std::acos(a / R) - a * std::sqrt(R * R - a * a);
  };
  double closed = 0.0;
  if (which == 0) {
    closed = KROPI * r * r * h / 2.0 - (F(h * t) - F(0.0)) / t;
  } else if (which == 1) {
    closed = KROPI * (r * r * r - std::pow(r - h * t, 3.0)) / (6.0 * t);
  } else if (which == 3) {
    closed = KROPI * (std::pow(r + h * t, 3.0) - r * r * r) / (6.0 * t);
  } else {
    // Past the round side, the whole disc above r / (t + tRound): of the
    // cylinder, or of the cone's frustum.
    const double top = past ? r / (t + tRound) : h;
    const int steps = 4000;
    closed = section(0.0) + section(top);
    for (int i = 1; i < steps; ++i) closed += (i % 2 ? 4.0 : 2.0) * section(top * i / steps);
    closed *= top / steps / 3.0;
    closed += pastCone ? KROPI * (std::pow(r - top * tRound, 3.0) - std::pow(r - h * tRound, 3.0)) / (3.0 * tRound)
                       : KROPI * r * r * (h - top);
  }

  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const kro_test::Solid prism = kro_test::BuildDPrism(f, o, w, r, h);
  const std::vector<KROFace*> bottom = {prism.faces[1]};
  const std::vector<KROFace*> drafted = which == 0 || which == 4 ? std::vector<KROFace*>{prism.faces[3]}
                                        : which == 2 ? std::vector<KROFace*>{prism.faces[3], prism.faces[2]}
                                                     : std::vector<KROFace*>{prism.faces[2]};
  KROPLXJournalList journal;
  try {
    KROMultiDraft multi(prism.body, prism.body, &journal);
    KROMultiDraft::KRONeutralData neutral{prism.body, &bottom};
    if (queuedRound) multi.AppendMonoDraft({prism.faces[2]}, w, roundDegrees, KRODraft::Neutral, nullptr, &neutral);
    multi.AppendMonoDraft(drafted, w, which >= 3 || bothWidened ? -degrees : degrees, KRODraft::Neutral, nullptr,
                          &neutral);
    multi.Run(1);
    if (multi.GetNbQueued() != 0) c.Fail("the draft left queued");
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the draft raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return;
  }
  KROBodyChecker checker(prism.body);
  if (checker.Run()) {
    c.Fail("the body checker answers " + std::string(checker.GetKey()));
    return;
  }
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(prism.body));
  const double volume = mass->GetVolume();
  c.Note("r " + Code(r) + ", h " + Code(h) + ", angle " + Code(degrees) + ", sides " + Code(which) +
         (queuedRound ? ", beside the cone narrowed by " + Code(roundDegrees) : std::string()) + ": V " +
         Code(volume) + " for " + Code(closed));
  c.Near("the drafted prism's volume", volume, closed, kCurvedVolumeRelative * closed);
  // The least body; past the round side the cylinder's face a band round
  // the axis with a seam, the top a whole disc: 5 edges, 3 vertices.
  if (prism.shell->GetNbCellUses() != 4) c.Fail("4 faces: " + Code(prism.shell->GetNbCellUses()));
  KROListPtrKROCell edges, vertices;
  prism.body->GetAllCells(edges, 1);
  prism.body->GetAllCells(vertices, 0);
  const int32_t expectedEdges = past ? 5 : 6, expectedVertices = past ? 3 : 4;
  if (edges.Size() != expectedEdges || vertices.Size() != expectedVertices)
    c.Fail("the least body, " + Code(expectedEdges) + " edges and " + Code(expectedVertices) +
           " vertices: " + Code(edges.Size()) + " and " + Code(vertices.Size()));
}

// Three adjacent sides of a box a x b x h (u = 0, v = 0, u = a) in one
// draft about its bottom face, narrowing by 1 to 8 degrees, the faces
// given in a drawn order (the chain starts at either end or in its
// middle): V = abh - (2b + a) h^2 t / 2 + 2 h^3 t^2 / 3, 6 faces, 12
// edges, 8 vertices, the top corners on a drafted side inset by h t, the
// body checker's pass.
void CheckChainOfBoxSidesDrafted(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30);
  const double drawn = rnd.Uniform(1, 8);
  const double h = rnd.Uniform(5, std::min(30.0, 0.4 * std::min(a, b) / std::tan(drawn * KROPI / 180.0)));
  // The cuboid's faces 2 (u = 0), 1 (v = 0), 3 (u = a), in a drawn order.
  std::vector<size_t> order = {2, 1, 3};
  const double first = rnd.Uniform(0, 3);
  std::rotate(order.begin(), order.begin() + (first < 1 ? 0 : first < 2 ? 1 : 2), order.end());
  if (rnd.Uniform(0, 1) < 0.5) std::swap(order[1], order[2]);
  // Half of the boxes widened (drawn last: the narrowing boxes stay those
  // drawn before).
  const bool widened = rnd.Uniform(0, 1) < 0.5;
  const double degrees = widened ? -drawn : drawn;
  const double t = std::tan(degrees * KROPI / 180.0);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe(std::string("// the sides opposite u, opposite v and along u drafted in one draft about the bottom, "
                         "pull w, ") + (widened ? "widening" : "narrowing"));
  c.Describe("kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0) with o = " + Code(o) + ", u = " +
             Code(u) + ", v = " + Code(v) + ", w = " + Code(w) + ";");
  c.Describe("double a = " + Code(a) + ", b = " + Code(b) + ", h = " + Code(h) + ", angle = " + Code(degrees) +
             "; faces " + Code(static_cast<int>(order[0])) + ", " + Code(static_cast<int>(order[1])) + ", " +
             Code(static_cast<int>(order[2])) + ";");
  const double closed = a * b * h - (2.0 * b + a) * h * h * t / 2.0 + 2.0 * h * h * h * t * t / 3.0;

  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  const std::string sizes = "a " + Code(a) + ", b " + Code(b) + ", h " + Code(h) + ", angle " + Code(degrees);
  KROListPtrKROCell faces, edges, vertices;
  const std::vector<KROFace*> drafted = {box.faces[order[0]], box.faces[order[1]], box.faces[order[2]]};
  if (!DraftAboutTheBottom(c, box, drafted, w, degrees, closed, "the volume", sizes, faces, edges, vertices)) return;
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
    const double px = d * u, py = d * v, pz = d * w;
    const bool top = std::fabs(pz - h) < kCorner;
    if (!top) c.Near("a corner on the bottom or the top", pz, 0.0, kCorner);
    const double inset = top ? h * t : 0.0;
    c.Near("a corner on its side along a", std::min(std::fabs(px - inset), std::fabs(px - (a - inset))), 0.0, kCorner);
    c.Near("a corner on its side along b", std::min(std::fabs(py - inset), std::fabs(py - b)), 0.0, kCorner);
  }
}

// Two adjacent sides of a box, opposite u and along v (u = 0 and v = b),
// drafted in one draft about the bottom, narrowing or widening: they meet
// along the line where their planes cross, each section the rectangle
// (a - z t) x (b - z t), V = abh - (a + b) h^2 t / 2 + h^3 t^2 / 3; the
// top corners on a drafted side inset by h t (outset when widened).
void CheckAdjacentBoxSidesDrafted(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30);
  const double drawn = rnd.Uniform(1, 8);
  const double h = rnd.Uniform(5, std::min(30.0, 0.4 * std::min(a, b) / std::tan(drawn * KROPI / 180.0)));
  const bool widened = rnd.Uniform(0, 1) < 0.5;
  const bool firstAlongV = rnd.Uniform(0, 1) < 0.5;
  const double degrees = widened ? -drawn : drawn;
  const double t = std::tan(degrees * KROPI / 180.0);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  // The cuboid's faces 2 (u = 0) and 4 (v = b), in a drawn order.
  const std::vector<size_t> order = firstAlongV ? std::vector<size_t>{4, 2} : std::vector<size_t>{2, 4};
  c.Describe(std::string("// the sides u = 0 and v = b drafted in one draft about the bottom, pull w, ") +
             (widened ? "widening" : "narrowing"));
  c.Describe("kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0) with o = " + Code(o) + ", u = " +
             Code(u) + ", v = " + Code(v) + ", w = " + Code(w) + ";");
  c.Describe("double a = " + Code(a) + ", b = " + Code(b) + ", h = " + Code(h) + ", angle = " + Code(degrees) +
             "; faces " + Code(static_cast<int>(order[0])) + ", " + Code(static_cast<int>(order[1])) + ";");
  const double closed = a * b * h - (a + b) * h * h * t / 2.0 + h * h * h * t * t / 3.0;

  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  const std::string sizes = "a " + Code(a) + ", b " + Code(b) + ", h " + Code(h) + ", angle " + Code(degrees);
  KROListPtrKROCell faces, edges, vertices;
  const std::vector<KROFace*> drafted = {box.faces[order[0]], box.faces[order[1]]};
  if (!DraftAboutTheBottom(c, box, drafted, w, degrees, closed, "the volume", sizes, faces, edges, vertices)) return;
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
    const double px = d * u, py = d * v, pz = d * w;
    const bool top = std::fabs(pz - h) < kCorner;
    if (!top) c.Near("a corner on the bottom or the top", pz, 0.0, kCorner);
    const double inset = top ? h * t : 0.0;
    c.Near("a corner on its side along b", std::min(std::fabs(px - inset), std::fabs(px - a)), 0.0, kCorner);
    c.Near("a corner on its side along a", std::min(std::fabs(py), std::fabs(py - (b - inset))), 0.0, kCorner);
  }
}

void CheckOneSideOfBoxDrafted(Case& c) { CheckSidesOfBoxDrafted(c, false); }
void CheckOppositeSidesOfBoxDrafted(Case& c) { CheckSidesOfBoxDrafted(c, true); }

const bool registered[] = {
    Register({"DraftOfBoxSides", "", Seeds(1, 8), CheckBoxSidesDrafted}),
    Register({"BiDraftOfBoxSides", "", Seeds(1, 8), CheckBiDraftOfBoxSides}),
    Register({"DraftOfOneBoxSide", "", Seeds(1, 8), CheckOneSideOfBoxDrafted}),
    Register({"DraftOfOppositeBoxSides", "", Seeds(1, 8), CheckOppositeSidesOfBoxDrafted}),
    Register({"DraftOfAChainOfBoxSides", "", Seeds(1, 8), CheckChainOfBoxSidesDrafted}),
    Register({"DraftOfTwoAdjacentBoxSides", "", Seeds(1, 8), CheckAdjacentBoxSidesDrafted}),
    Register({"DraftOfDPrismSides", "", Seeds(1, 6), CheckDPrismSidesDrafted}),
};

}  // namespace
}  // namespace kro_invariants
