// Cell booleans where the seam of a closed face (a cylinder's lateral face
// closing on an edge used twice) becomes the border between the piece kept
// and the piece dropped. The seamed cylinder A has radius 2 about the z axis,
// heights [0, 10], its seam the line through (2, 0); each case also runs with
// A built as two halves (edges on the same line). Volumes are in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "BooleanCellChecks.h"
#include "KROBodyChecker.h"
#include "KROBooleanCell.h"
#include "KROCellLocationData.h"
#include "KROFace.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROMathConstants.h"
#include "KROMathTransformation.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROTopCheckJournal.h"
#include "KROTransfoManager.h"
#include "KROVertex.h"

namespace {
using namespace kro_fixtures;
using namespace boolean_cell_test;

// A's frame: its base centre, the direction to its seam and its axis. B is
// placed in it, so that it stands the same way on A's seam however the
// cylinder chose its reference direction.
struct Frame {
  KROMathPoint o;
  KROMathVector x, y, z;
  KROMathPoint operator()(double u, double v, double w) const { return o + x * u + y * v + z * w; }
};

// The other body B, its volume, the volume it shares with A, and the lumps
// of A - B and of B - A (one each unless said).
struct Other {
  KROBody* body;
  double volume, shared;
  int lumpsAMinusB = 1, lumpsBMinusA = 1;
};

// Runs union, intersection and removal in both argument orders, in the model
// frame and turned, with A seamed or in two halves: the volume, the lumps, the
// body checker and the journal checker (both operands inherited).
void RunAll(const std::function<Other(FactoryScope&, const Frame&)>& makeB) {
  for (bool halves : {false, true})
    for (bool turned : {false, true})
      for (int type : {1, 2, 3})
        for (bool swapped : {false, true}) {
          SCOPED_TRACE(std::string(halves ? "two halves" : "seamed") + (turned ? ", turned" : "") + ", type " +
                       std::to_string(type) + (swapped ? ", swapped" : ""));
          FactoryScope f;
          const KROMathPoint a0 = Turned(KROMathPoint(0, 0, 0), turned), a1 = Turned(KROMathPoint(0, 0, 10), turned);
          kro_test::Solid a =
              halves ? kro_test::BuildCylinder(f, a0, a1, 2.0) : kro_test::BuildSeamedCylinder(f, a0, a1, 2.0);
          Frame frame{a0, (a.vertices[0]->GetPoint()->GetMathPoint() - a0) * 0.5, KROMathVector(), (a1 - a0) * 0.1};
          frame.y = frame.z ^ frame.x;
          ASSERT_NEAR(frame.x.Norm(), 1.0, 1e-12);
          ASSERT_NEAR(frame.x * frame.z, 0.0, 1e-12);
          const Other b = makeB(f, frame);
          const double va = KROPI * 4.0 * 10.0;
          const double volume = type == 1   ? va + b.volume - b.shared
                                : type == 2 ? b.shared
                                            : (swapped ? b.volume : va) - b.shared;
          KROBody* first = swapped ? b.body : a.body;
          KROBody* second = swapped ? a.body : b.body;
          const int lumps = type != 3 ? 1 : swapped ? b.lumpsBMinusA : b.lumpsAMinusB;
          RunChecked(f, type, first, second, volume, lumps, volume);
        }
}

// B a cylinder of radius 3 about the line through (2, 3 s) parallel to A's
// axis: its face holds A's seam line and crosses A's face there at a right
// angle. B runs through A's height (its face then holds the whole seam and
// passes through the seam's end vertices) or ends inside it. A and B share
// the lens of two discs of radii 2 and 3 whose centres lie sqrt 13 apart:
// 4 acos(2 / sqrt 13) + 9 acos(3 / sqrt 13) - 6 per unit of height.
TEST(BooleanCellSeam, SeamOnAnotherCylinder) {
  const double lens = 4.0 * std::acos(2.0 / std::sqrt(13.0)) + 9.0 * std::acos(3.0 / std::sqrt(13.0)) - 6.0;
  const struct {
    const char* name;
    double low, high, shared;  // B's heights, and the height it shares with A
  } heights[] = {{"B through A", -1.0, 11.0, 10.0}, {"B within A's height", 2.0, 8.0, 6.0}};
  for (double s : {1.0, -1.0})
    for (const auto& h : heights) {
      SCOPED_TRACE(std::string(h.name) + (s < 0 ? ", below" : ", above"));
      RunAll([&](FactoryScope& f, const Frame& at) {
        KROBody* b = kro_test::BuildCylinder(f, at(2, 3 * s, h.low), at(2, 3 * s, h.high), 3.0).body;
        return Other{b, KROPI * 9.0 * (h.high - h.low), lens * h.shared};
      });
    }
}

// Turns a solid's geometry in place about the line through o along d: its
// cells stay, their surfaces' charts and their vertices turn with it.
void TurnInPlace(const kro_test::Solid& s, const KROMathPoint& o, const KROMathVector& d, double angle) {
  KROTransfoManager mover(KROMathTransformation::Rotation(o, d, angle), nullptr, 2);
  for (KROFace* face : s.faces) mover.Add(face->GetSurface());
  for (KROVertex* v : s.vertices) mover.Add(v->GetPoint());
  mover.Run();
}

// B a frustum on A's axis whose bottom circle is A's circle at height 4: it
// widens to radius 4 at height 8 (outside A: A - B is the two ends of A) or
// narrows to radius 1 there (inside A: B - A is empty, and A - B is A's part
// below B's bottom disc and the part above it around B). Its circle is two
// arcs; turned about the axis, their ends lie on A's seam (no turn) or away
// from it (the seam then crosses an arc inside).
TEST(BooleanCellSeam, FrustumOnACircleOfTheFace) {
  const struct {
    const char* name;
    double top;  // B's radius at height 8
    double volume, shared;
    int lumpsAMinusB, lumpsBMinusA;
  } frusta[] = {{"widening", 4.0, KROPI * 4.0 / 3.0 * (4.0 + 8.0 + 16.0), KROPI * 4.0 * 4.0, 2, 1},
                {"narrowing", 1.0, KROPI * 4.0 / 3.0 * (4.0 + 2.0 + 1.0), KROPI * 4.0 / 3.0 * (4.0 + 2.0 + 1.0), 2, 0}};
  for (const auto& k : frusta)
    for (double turn : {0.0, 1.0, KROPI / 2.0}) {
      SCOPED_TRACE(std::string(k.name) + ", B turned by " + std::to_string(turn));
      RunAll([&](FactoryScope& f, const Frame& at) {
        const kro_test::Solid b = kro_test::BuildCylinder(f, at(0, 0, 4), at(0, 0, 8), 2.0, 1, k.top);
        if (turn != 0.0) TurnInPlace(b, at(0, 0, 0), at.z, turn);
        Other other{b.body, k.volume, k.shared};
        other.lumpsAMinusB = k.lumpsAMinusB;
        other.lumpsBMinusA = k.lumpsBMinusA;
        return other;
      });
    }
}

// B a box with a face on the plane y = 0 through A's axis and seam, holding
// the half of A at y >= 0 between heights 2 and 8.
TEST(BooleanCellSeam, SeamOnAPlaneThroughTheAxis) {
  RunAll([&](FactoryScope& f, const Frame& at) {
    KROBody* b = kro_test::BuildCuboid(f, at(-3, 0, 2), at(3, 0, 2), at(-3, 5, 2), at(-3, 0, 8)).body;
    return Other{b, 6.0 * 5.0 * 6.0, KROPI * 2.0 * 6.0};
  });
}


// Pieces of one ball (one pair of sphere objects), each cut from it by the
// cell booleans with a box, meeting along the ball's seam (its meridian of
// longitude 0, on the half plane y = 0, x > 0): the halves y >= 0 and
// y <= 0 meet along the whole plane y = 0, the quarters x, y >= 0 and
// x >= 0 >= y along the seam's half plane only; the box x >= r - h cuts a
// cap across the seam, pi h^2 (3r - h) / 3. Each piece's edges along the
// plane lie on the other's; the intersection makes each once, and its
// edges there take the pcurves of the edges they lie on. The union and the
// differences take those edges as the pieces of both bodies' edges, and the
// flat faces lying on each other leave one face between the two. The ball
// and the boxes in the model frame and turned together.
void RunPiecesOfABall(bool turned) {
  const double r = 5.0, h = 2.0;
  const double ball = 4.0 * KROPI * r * r * r / 3.0, cap = KROPI * h * h * (3.0 * r - h) / 3.0;
  const KROMathVector k = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const auto turn = [&](const KROMathVector& v) {
    return v * std::cos(0.7) + (k ^ v) * std::sin(0.7) + k * ((k * v) * (1.0 - std::cos(0.7)));
  };
  FactoryScope f;
  const auto at = [&](double x, double y, double z) { return Turned(KROMathPoint(x, y, z), turned); };
  const auto box = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
    return kro_test::BuildCuboid(f, at(x0, y0, z0), at(x1, y0, z0), at(x0, y1, z0), at(x0, y0, z1)).body;
  };
  const KROMathAxis axis = turned ? KROMathAxis(at(0, 0, 0), KROMathDirection(turn(KROMathVector(1, 0, 0))),
                                                KROMathDirection(turn(KROMathVector(0, 1, 0))),
                                                KROMathDirection(turn(KROMathVector(0, 0, 1))))
                                  : KROMathAxis(KROMathPoint(0, 0, 0));
  // One boolean: its volume, lumps, body checker and journal checker.
  const auto run = [&](int type, KROBody* a, KROBody* b, double volume, int lumps) {
    return RunChecked(f, type, a, b, volume, lumps, ball);
  };
  const auto piece = [&](double x0, double y0, double x1, double y1, double volume) {
    const kro_test::Solid whole = kro_test::BuildSphere(f, axis, r);
    return run(2, whole.body, box(x0, y0, -10, x1, y1, 10), volume, 1);
  };
  KROBody* up = piece(-10, 0, 10, 10, ball / 2);
  KROBody* down = piece(-10, -10, 10, 0, ball / 2);
  KROBody* q1 = piece(0, 0, 10, 10, ball / 4);
  KROBody* q4 = piece(0, -10, 10, 0, ball / 4);
  ASSERT_TRUE(up && down && q1 && q4);
  const struct {
    const char* name;
    int type;
    KROBody *a, *b;
    double volume;
    int lumps;
  } cases[] = {
      {"halves united", 1, up, down, ball, 1},
      {"halves intersected", 2, up, down, 0, 0},
      {"half less the other", 3, down, up, ball / 2, 1},
      {"other half less the first", 3, up, down, ball / 2, 1},
      {"quarters united", 1, q1, q4, ball / 2, 1},
      {"quarters intersected", 2, q4, q1, 0, 0},
      {"quarter less the other", 3, q4, q1, ball / 4, 1},
      {"half and the cap's box", 2, up, box(r - h, -10, -10, 10, 10, 10), cap / 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run(c.type, c.a, c.b, c.volume, c.lumps);
  }
  // The united quarters, a half made of two faces on each side of the
  // seam, cut again across the seam.
  SCOPED_TRACE("the united quarters");
  KROBody* half = run(1, q1, q4, ball / 2, 1);
  ASSERT_TRUE(half);
  run(2, half, box(r - h, -10, -10, 10, 10, 10), cap, 1);
  run(3, half, box(r - h, -10, -10, 10, 10, 10), ball / 2 - cap, 1);
}
TEST(BooleanCellSeam, PiecesOfABallMeetingAlongItsSeam) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "model frame");
    RunPiecesOfABall(turned);
  }
}

// A solid of revolution about the z axis of a frame (its angle 0 along the
// frame's x axis, where a seamed surface closes), the frame and the solid's
// volume in closed form.
struct Revolved {
  kro_test::Solid solid;
  KROMathPoint o;
  KROMathVector x, y, z;
  double volume;
};

// Pieces of one solid of revolution cut by the cell booleans with boxes
// through its axis: the half y >= 0, the quarters x, y >= 0 and
// x >= 0 >= y, and the half x >= 0 made by uniting those quarters (two
// faces of each surface, meeting along the half plane of angle 0). Their
// faces on one surface overlap over part of each (the half and a quarter
// inside it, the united quarters and the half across them) or meet along
// the half plane (the half and the quarter beside it): each boolean's
// volume is a quarter of the solid's a whole number of times, by symmetry
// about the axis; with the lumps, the body checker and the journal checker.
// With `separate`, each piece is cut from a solid of its own (equal surfaces
// of distinct objects), else all from one (the pieces share its surfaces).
// With `turn`, the half covers the angles [turn, turn + pi] (its border
// crossing the quarters' faces inside): each volume is the solid's times
// the share of the turn its angles cover, and the half and the quarter
// x >= 0 >= y no longer touch.
void RunHalvesAndQuarters(const std::function<Revolved(FactoryScope&)>& make, bool separate, double turn = 0.0) {
  FactoryScope f;
  const Revolved s = make(f);
  const auto solid = [&]() { return separate ? make(f).solid.body : s.solid.body; };
  const double v = s.volume, far = 100.0;
  // A box of the frame turned about its axis by the angle given.
  const auto box = [&](double x0, double y0, double x1, double y1, double angle) {
    const KROMathVector ex = s.x * std::cos(angle) + s.y * std::sin(angle), ey = s.z ^ ex;
    const auto at = [&](double x, double y, double z) { return s.o + ex * x + ey * y + s.z * z; };
    return kro_test::BuildCuboid(f, at(x0, y0, -far), at(x1, y0, -far), at(x0, y1, -far), at(x0, y0, far)).body;
  };
  const auto run = [&](int type, KROBody* a, KROBody* b, double volume, int lumps) {
    return RunChecked(f, type, a, b, volume, lumps, v);
  };
  KROBody* up = run(2, solid(), box(-far, 0, far, far, turn), v / 2, 1);
  KROBody* q1 = run(2, solid(), box(0, 0, far, far, 0.0), v / 4, 1);
  KROBody* q4 = run(2, solid(), box(0, -far, far, 0, 0.0), v / 4, 1);
  ASSERT_TRUE(up && q1 && q4);
  KROBody* half = run(1, q1, q4, v / 2, 1);
  ASSERT_TRUE(half);
  // The angles each result covers, as the share of a quarter turn it adds
  // to or takes from a whole number of quarters: t the turn's share.
  const double t = turn / (KROPI / 2.0);
  const int apart = turn > 0.0 ? 2 : 1;
  const struct {
    const char* name;
    int type;
    KROBody *a, *b;
    double quarters;
    int lumps;
  } cases[] = {
      {"half and the quarter inside it united", 1, up, q1, 2 + t, 1},
      {"half and the quarter inside it intersected", 2, q1, up, 1 - t, 1},
      {"half less the quarter inside it", 3, up, q1, 1 + t, 1},
      {"quarter less the half around it", 3, q1, up, t, turn > 0.0 ? 1 : 0},
      {"half and the quarter beside it united", 1, q4, up, 3, apart},
      {"half and the quarter beside it intersected", 2, up, q4, 0, 0},
      {"half less the quarter beside it", 3, up, q4, 2, 1},
      {"quarter less the half beside it", 3, q4, up, 1, 1},
      {"united quarters and the half across them united", 1, half, up, 3 + t, 1},
      {"half and the united quarters across it united", 1, up, half, 3 + t, 1},
      {"united quarters and the half across them intersected", 2, half, up, 1 - t, 1},
      {"half and the united quarters across it intersected", 2, up, half, 1 - t, 1},
      {"united quarters less the half across them", 3, half, up, 1 + t, 1},
      {"half less the united quarters across it", 3, up, half, 1 + t, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run(c.type, c.a, c.b, c.quarters * v / 4, c.lumps);
  }
}

// The frame of a turned placement: the model frame turned about (1, 2, 3)
// by 0.7 rad and moved by (3, -2, 5), or the model frame itself.
KROMathAxis FrameAxis(bool turned) {
  if (!turned) return KROMathAxis(KROMathPoint(0, 0, 0));
  const KROMathPoint o = Turned(KROMathPoint(0, 0, 0), true);
  const auto dir = [&](double x, double y, double z) {
    return KROMathDirection(Turned(KROMathPoint(x, y, z), true) - o);
  };
  return KROMathAxis(o, dir(1, 0, 0), dir(0, 1, 0), dir(0, 0, 1));
}

// The axis frame of a solid whose first vertex lies at angle 0 on the
// circle of centre o about the axis along z.
Revolved FromFirstVertex(const kro_test::Solid& s, const KROMathPoint& o, const KROMathVector& z, double volume) {
  Revolved r{s, o, KROMathVector(), KROMathVector(), z * (1.0 / z.Norm()), volume};
  const KROMathVector to = s.vertices[0]->GetPoint()->GetMathPoint() - o;
  r.x = to - r.z * (to * r.z);
  r.x = r.x * (1.0 / r.x.Norm());
  r.y = r.z ^ r.x;
  return r;
}

// A ball of radius 5 (two spheres, each of two faces, one closing along the
// meridian of angle 0): the united quarters x >= 0 meet along that meridian's
// half plane, where the half y >= 0 crosses them.
TEST(BooleanCellSeam, UnitedHalvesOverlappingAcrossTheSeam) {
  for (double turn : {0.0, 0.4})
    for (bool separate : {false, true})
      for (bool turned : {false, true}) {
        SCOPED_TRACE(std::string(turned ? "turned" : "model frame") + (separate ? ", separate balls" : ", one ball") +
                     ", half turned by " + std::to_string(turn));
        RunHalvesAndQuarters(
            [&](FactoryScope& f) {
              const KROMathAxis axis = FrameAxis(turned);
              const double r = 5.0;
              return FromFirstVertex(kro_test::BuildSphere(f, axis, r), axis.GetOrigin(), axis.GetThirdDirection(),
                                     4.0 * KROPI * r * r * r / 3.0);
            },
            separate, turn);
      }
}

// The same pieces of a torus (four tori, each of one face), a cylinder of
// two halves, a seamed cylinder, a cone and a frustum, their axes along z
// or turned.
TEST(BooleanCellSeam, HalvesAndQuartersOfOtherSolidsOfRevolution) {
  const double R = 5.0, m = 2.0, r = 3.0, h = 8.0;
  const struct {
    const char* name;
    std::function<kro_test::Solid(FactoryScope&, const KROMathPoint&, const KROMathPoint&, const KROMathAxis&)> make;
    double volume;
  } solids[] = {
      {"torus", [&](FactoryScope& f, const KROMathPoint&, const KROMathPoint&,
                    const KROMathAxis& axis) { return kro_test::BuildTorus(f, axis, R, m); },
       2.0 * KROPI * KROPI * R * m * m},
      {"cylinder of two halves", [&](FactoryScope& f, const KROMathPoint& b, const KROMathPoint& t,
                                     const KROMathAxis&) { return kro_test::BuildCylinder(f, b, t, r); },
       KROPI * r * r * h},
      {"seamed cylinder", [&](FactoryScope& f, const KROMathPoint& b, const KROMathPoint& t,
                              const KROMathAxis&) { return kro_test::BuildSeamedCylinder(f, b, t, r); },
       KROPI * r * r * h},
      {"cone", [&](FactoryScope& f, const KROMathPoint& b, const KROMathPoint& t,
                   const KROMathAxis&) { return kro_test::BuildCone(f, b, t, r); },
       KROPI * r * r * h / 3.0},
      {"frustum", [&](FactoryScope& f, const KROMathPoint& b, const KROMathPoint& t,
                      const KROMathAxis&) { return kro_test::BuildCylinder(f, b, t, r, 1, 1.0); },
       KROPI * h / 3.0 * (r * r + r + 1.0)},
  };
  // The half turned about the axis in the turned placement only.
  for (const auto& k : solids)
    for (bool separate : {false, true})
      for (double turn : {0.0, 0.4})
        for (bool turned : {false, true}) {
          if (turn > 0.0 && !turned) continue;
          SCOPED_TRACE(std::string(k.name) + (turned ? ", turned" : ", model frame") +
                       (separate ? ", separate solids" : ", one solid") + ", half turned by " + std::to_string(turn));
          RunHalvesAndQuarters(
              [&](FactoryScope& f) {
                const KROMathAxis axis = FrameAxis(turned);
                const KROMathVector z = axis.GetThirdDirection();
                const KROMathPoint b = axis.GetOrigin() - z * (h / 2.0), t = axis.GetOrigin() + z * (h / 2.0);
                return FromFirstVertex(k.make(f, b, t, axis), b, z, k.volume);
              },
              separate, turn);
        }
}

// A seamed cylinder of radius 2 and height 10 cut by the half-space
// n . p >= d of its frame (x towards the seam) that holds its whole seam,
// its plane crossing both end discs: what is left of the cylinder's face
// lies on both sides of the seam, one outer loop at each end of its
// parameter window. Each point of that face is inside,
// outside or on it as the half-space says, on either side of the seam.
// Read loop by loop, a point of one part was outside the other part's loop
// and so outside the face: the edges of an equal cylinder's piece lying on
// it were dropped, no common face was made for the two pieces' faces and
// the boolean refused them ("TopOpIntNotImplemented").
TEST(BooleanCellSeam, FaceOnBothSidesOfItsSeamLocatesPoints) {
  const double r = 2.0, h = 10.0, far = 40.0;
  const struct {
    const char* name;
    KROMathVector n;
    double d;
  } planes[] = {
      {"plane along the axis", KROMathVector(1, 0, 0), 0.6},
      {"plane leant from the axis", KROMathVector(0.9, 0, 0.2), 0.5},
      {"plane leant sideways", KROMathVector(0.8, 0.5, -0.05), 0.4},
      {"plane leaving a thin strip by the seam", KROMathVector(1, -0.1, 0), 1.7},
  };
  for (const auto& k : planes)
    for (bool turned : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (turned ? ", turned" : ""));
      FactoryScope f;
      const KROMathPoint a0 = Turned(KROMathPoint(0, 0, 0), turned), a1 = Turned(KROMathPoint(0, 0, h), turned);
      kro_test::Solid a = kro_test::BuildSeamedCylinder(f, a0, a1, r);
      Frame frame{a0, (a.vertices[0]->GetPoint()->GetMathPoint() - a0) * (1.0 / r), KROMathVector(),
                  (a1 - a0) * (1.0 / h)};
      frame.y = frame.z ^ frame.x;
      const KROMathVector n = k.n * (1.0 / k.n.Norm());
      // The seam (r, 0, w) lies inside the half-space all along.
      ASSERT_GT(std::min(n.GetX() * r + n.GetZ() * 0.0, n.GetX() * r + n.GetZ() * h), k.d);
      // The half-space as a box: a face on the plane, reaching `far` along
      // it and beyond it.
      KROMathVector t = std::fabs(n.GetX()) < 0.6 ? KROMathVector(1, 0, 0) : KROMathVector(0, 1, 0);
      KROMathVector u = t - n * (t * n);
      u = u * (1.0 / u.Norm());
      const KROMathVector v = n ^ u;
      const auto at = [&](const KROMathVector& p) { return frame(p.GetX(), p.GetY(), p.GetZ()); };
      const KROMathVector o = n * k.d - u * far - v * far;
      KROBody* box = kro_test::BuildCuboid(f, at(o), at(o + u * (2 * far)), at(o + v * (2 * far)), at(o + n * far)).body;
      KROBody* piece = nullptr;
      {
        CapturedStreams quiet;
        KROBooleanCell op(f, a.body, box, 2);
        const CaughtError e = CatchError([&] { op.Run(); });
        quiet.End();
        ASSERT_EQ(e.key, "");
        piece = op.GetResult();
      }
      ASSERT_TRUE(piece);
      EXPECT_EQ(Defect(piece), "");
      KROListPtrKROCell faces;
      piece->GetAllCells(faces, 2);
      KROFace* lateral = nullptr;
      for (int i = 1; i <= faces.Size(); ++i) {
        auto* face = static_cast<KROFace*>(faces[i]);
        if (face->GetSurface()->IsUPeriodic() || face->GetSurface()->IsVPeriodic()) lateral = face;
      }
      ASSERT_TRUE(lateral);
      // The fixture: a loop at each end of the window.
      EXPECT_EQ(lateral->GetNbDomains(), 2);
      std::unique_ptr<CellLocationData> data(BuildCellLocationData(f, lateral));
      ASSERT_TRUE(data);
      for (double angle : {0.02, -0.02, 0.3, -0.3, 0.7, -0.7, 1.2, -1.2, 2.0, -2.0, 3.1})
        for (double w : {0.5, 2.5, 5.0, 7.5, 9.5}) {
          const double x = r * std::cos(angle), y = r * std::sin(angle);
          const double side = n.GetX() * x + n.GetY() * y + n.GetZ() * w - k.d;
          if (std::fabs(side) < 0.02) continue;
          SCOPED_TRACE(testing::Message() << "angle " << angle << ", height " << w);
          EXPECT_EQ(data->GetLocation(frame(x, y, w)), side > 0 ? -1 : 1);
        }
    }
}

}  // namespace
