// Cell booleans of pieces of one curved solid whose faces on its surfaces
// overlap over part of each, the pieces cut by planes off the solid's
// centre and axis (oblique to a ball's axis and to a cylinder's, normal to
// a torus's axis off its middle, across a spline solid's top). Each piece
// is cut from the solid by the cell intersection with a box one of whose
// faces lies on the plane; the planes are parallel, so one piece holds the
// other and every volume is a closed form: A holding B, A u B is A, A n B
// is B, A - B is their difference and B - A is empty. The pieces come from
// one solid (sharing its surfaces) or from two equal ones.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "KROBodyChecker.h"
#include "KROBooleanCell.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"

namespace {
using namespace kro_fixtures;

// The frame turned about (1, 2, 3) by 0.7 rad and moved by (3, -2, 5).
KROMathAxis TurnedFrame() {
  const KROMathVector k = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const auto turn = [&](const KROMathVector& v) {
    return v * std::cos(0.7) + (k ^ v) * std::sin(0.7) + k * ((k * v) * (1.0 - std::cos(0.7)));
  };
  return KROMathAxis(KROMathPoint(3, -2, 5), KROMathDirection(turn(KROMathVector(1, 0, 0))),
                     KROMathDirection(turn(KROMathVector(0, 1, 0))), KROMathDirection(turn(KROMathVector(0, 0, 1))));
}

// A point of the frame.
KROMathPoint At(const KROMathAxis& a, double x, double y, double z) {
  return a.GetOrigin() + KROMathVector(a.GetFirstDirection()) * x + KROMathVector(a.GetSecondDirection()) * y +
         KROMathVector(a.GetThirdDirection()) * z;
}

// The slab d <= n . (p - o) <= d + thick of the frame, n a unit vector of
// the frame, as a box reaching `far` from the plane each way along it.
KROBody* Slab(KROGeoFactory* f, const KROMathAxis& a, const KROMathVector& n, double d, double thick, double far) {
  KROMathVector t = std::fabs(n.GetX()) < 0.6 ? KROMathVector(1, 0, 0) : KROMathVector(0, 1, 0);
  KROMathVector u = t - n * (t * n);
  u = u * (1 / u.Norm());
  const KROMathVector v = n ^ u;
  const auto at = [&](const KROMathVector& p) { return At(a, p.GetX(), p.GetY(), p.GetZ()); };
  const KROMathVector o = n * d - u * far - v * far;
  return kro_test::BuildCuboid(f, at(o), at(o + u * (2 * far)), at(o + v * (2 * far)), at(o + n * thick)).body;
}

// The half-space n . (p - o) >= d, as a box reaching `far` from the plane
// each way along it and beyond it.
KROBody* HalfSpace(KROGeoFactory* f, const KROMathAxis& a, const KROMathVector& n, double d, double far) {
  return Slab(f, a, n, d, far, far);
}

double VolumeOf(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(body));
  return mp->GetVolume();
}

std::string Defect(KROBody* body) {
  KROBodyChecker checker(body);
  return checker.Run() ? std::string(checker.GetKey()) + " " + checker.GetMessage() : "";
}

// One cell boolean; its result (null when it raised or made none).
KROBody* RunCell(KROGeoFactory* f, KROBody* a, KROBody* b, int type) {
  CapturedStreams quiet;
  KROBooleanCell op(f, a, b, type);
  const CaughtError e = CatchError([&] { op.Run(); });
  quiet.End();
  EXPECT_EQ(e.key, "");
  return e.key.empty() ? op.GetResult() : nullptr;
}

// The piece n . (p - o) >= d of the solid made by `make` (a new one, or
// `one` when given), and the piece n . (p - o) >= e, e > d, inside it (up
// to n . (p - o) <= top when top > e), with their closed-form volumes
// va > vb: every operation in both orders.
struct Nested {
  std::function<KROBody*(KROGeoFactory*)> make;
  KROMathVector n;
  double d, e, va, vb, far, top = 0;
};

void RunNested(const Nested& k, bool one, const KROMathAxis& frame) {
  FactoryScope f;
  KROBody* solid = one ? k.make(f) : nullptr;
  KROBody* a = RunCell(f, solid ? solid : k.make(f), HalfSpace(f, frame, k.n, k.d, k.far), 2);
  KROBody* inner =
      k.top > k.e ? Slab(f, frame, k.n, k.e, k.top - k.e, k.far) : HalfSpace(f, frame, k.n, k.e, k.far);
  KROBody* b = RunCell(f, solid ? solid : k.make(f), inner, 2);
  ASSERT_TRUE(a && b);
  const double scale = k.va;
  ASSERT_NEAR(VolumeOf(a), k.va, 1e-9 * scale);
  ASSERT_NEAR(VolumeOf(b), k.vb, 1e-9 * scale);
  const struct {
    const char* name;
    KROBody *first, *second;
    int type;
    double volume;
  } cases[] = {
      {"A u B", a, b, 1, k.va},          {"B u A", b, a, 1, k.va},          {"A n B", a, b, 2, k.vb},
      {"B n A", b, a, 2, k.vb},          {"A - B", a, b, 3, k.va - k.vb}, {"B - A", b, a, 3, 0.0},
  };
  // The results' faces are bounded by edges made where one piece's border
  // lies on the other's face, whose pcurves there are projections of their
  // curves: a ball's volumes come out within 2e-9 of the closed form.
  const double close = 1e-8 * scale;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KROBody* r = RunCell(f, c.first, c.second, c.type);
    if (!r) continue;
    if (c.volume == 0.0) {
      EXPECT_EQ(CountTopology(r).volumes, 0);
      continue;
    }
    // A slab ending inside the solid leaves A - B in two lumps: the part
    // below it and the cap beyond it.
    const bool apart = c.type == 3 && c.first == a && k.top > k.e;
    EXPECT_EQ(CountTopology(r).volumes, apart ? 2 : 1);
    EXPECT_EQ(Defect(r), "");
    EXPECT_NEAR(VolumeOf(r), c.volume, close);
  }
}

// A cap of height h of a ball of radius R.
double Cap(double R, double h) { return KROPI * h * h * (3 * R - h) / 3; }

// The part z >= c of the solid torus of radii R and m about z: the circular
// segment above c of the tube's disc, revolved about the axis (its centroid
// R from it, by symmetry), Pappus.
double TorusAbove(double R, double m, double c) {
  return 2 * KROPI * R * (m * m * std::acos(c / m) - c * std::sqrt(m * m - c * c));
}

// The part s >= s0 of the spline solid over [0, a] x [0, b] of height
// c + 9 bulge s (1 - s) t (1 - t), s = x / a, t = y / b.
double SplineFrom(double a, double b, double c, double bulge, double s0) {
  const double along = 1.0 / 6 - s0 * s0 / 2 + s0 * s0 * s0 / 3;
  return a * b * ((1 - s0) * c + 9 * bulge * along / 6);
}

// The cylinder of two halves of radius 3 along z from -5 to 5 cut by
// planes leant by 0.4 rad towards the angle phi about z, crossing the axis
// at z = -1 and z = 2.
Nested LeantCylinder(const KROMathAxis& a, double phi) {
  const double r = 3, t = std::tan(0.4);
  const KROMathVector n = KROMathVector(t * std::cos(phi), t * std::sin(phi), 1) * (1 / std::sqrt(1 + t * t));
  const double c = 1 / std::sqrt(1 + t * t);
  const auto make = [a, r](KROGeoFactory* f) {
    return kro_test::BuildCylinder(f, At(a, 0, 0, -5), At(a, 0, 0, 5), r).body;
  };
  return Nested{make, n, -1.0 * c, 2.0 * c, KROPI * r * r * 6, KROPI * r * r * 3, 30};
}

// The part n . p >= c of the cylinder of radius r along z from -5 to 5, n
// leant by b from the axis towards y: each section is the segment of the
// disc beyond d = (c - z cos b) / sin b from the axis, of area A(d) =
// r^2 acos(d / r) - d sqrt(r^2 - d^2); G' = A integrates it along d.
double SlantedPiece(double r, double b, double c) {
  const double s = std::sin(b), k = std::cos(b);
  const auto G = [r](double d) {
    return r * r * (d * std::acos(d / r) - std::sqrt(r * r - d * d)) + std::pow(r * r - d * d, 1.5) / 3;
  };
  return s / k * (G((c + 5 * k) / s) - G((c - 5 * k) / s));
}

// The cylinder of two halves of radius 3 cut by planes leant 80 degrees
// from its axis towards y, at -0.5 and 0.5 from its centre: their ellipses
// cross the rulings where the halves meet (x = +-3) at 10 degrees.
Nested SlantedCylinder(const KROMathAxis& a) {
  const double r = 3, b = 80 * KROPI / 180;
  const auto make = [a, r](KROGeoFactory* f) {
    return kro_test::BuildCylinder(f, At(a, 0, 0, -5), At(a, 0, 0, 5), r).body;
  };
  return Nested{make, KROMathVector(0, std::sin(b), std::cos(b)), -0.5, 0.5, SlantedPiece(r, b, -0.5),
                SlantedPiece(r, b, 0.5), 30};
}

struct Row {
  const char* name;
  std::function<Nested(const KROMathAxis&)> make;
};

const Row kRows[] = {
    // A ball of radius 5 about the frame's z axis cut along a direction
    // off its axis, at 1 and at 2.5 from its centre: two caps.
    {"ball",
     [](const KROMathAxis& a) {
       const double R = 5;
       return Nested{[a, R](KROGeoFactory* f) { return kro_test::BuildSphere(f, a, R).body; },
                     KROMathVector(0.48, -0.6, 0.64), 1.0, 2.5, Cap(R, R - 1.0), Cap(R, R - 2.5), 20};
     }},
    // A cylinder of radius 3 along z from -5 to 5 cut by planes leant by
    // 0.4 rad towards x, crossing the axis at z = -1 and z = 2 (inside its
    // lateral face all round): the tilt adds nothing, pi r^2 (5 - z0).
    {"cylinder of two halves",
     [](const KROMathAxis& a) {
       const double r = 3, t = std::tan(0.4);
       const KROMathVector n = KROMathVector(-t, 0, 1) * (1 / std::sqrt(1 + t * t));
       const double c = 1 / std::sqrt(1 + t * t);
       return Nested{[a, r](KROGeoFactory* f) {
                       return kro_test::BuildCylinder(f, At(a, 0, 0, -5), At(a, 0, 0, 5), r).body;
                     },
                     n, -1.0 * c, 2.0 * c, KROPI * r * r * 6, KROPI * r * r * 3, 30};
     }},
    {"seamed cylinder",
     [](const KROMathAxis& a) {
       const double r = 3, t = std::tan(0.4);
       const KROMathVector n = KROMathVector(0, t, 1) * (1 / std::sqrt(1 + t * t));
       const double c = 1 / std::sqrt(1 + t * t);
       return Nested{[a, r](KROGeoFactory* f) {
                       return kro_test::BuildSeamedCylinder(f, At(a, 0, 0, -5), At(a, 0, 0, 5), r).body;
                     },
                     n, -1.0 * c, 2.0 * c, KROPI * r * r * 6, KROPI * r * r * 3, 30};
     }},
    // A torus of radii 5 and 2 about z cut at z = -0.5 and z = 1 (the
    // pieces across its outer equator, where its face closes in v), or at
    // z = 0.5 and z = 1 (above it).
    {"torus",
     [](const KROMathAxis& a) {
       const double R = 5, m = 2;
       return Nested{[a, R, m](KROGeoFactory* f) { return kro_test::BuildTorus(f, a, R, m).body; },
                     KROMathVector(0, 0, 1), -0.5, 1.0, TorusAbove(R, m, -0.5), TorusAbove(R, m, 1.0), 20};
     }},
    {"torus above its equator",
     [](const KROMathAxis& a) {
       const double R = 5, m = 2;
       return Nested{[a, R, m](KROGeoFactory* f) { return kro_test::BuildTorus(f, a, R, m).body; },
                     KROMathVector(0, 0, 1), 0.5, 1.0, TorusAbove(R, m, 0.5), TorusAbove(R, m, 1.0), 20};
     }},
    // A spline solid over [0, 8] x [0, 6], 4 high, its top raised by 2 in
    // the middle, cut across the top at x = 2 and x = 5.
    {"spline solid",
     [](const KROMathAxis& a) {
       const double l = 8, w = 6, h = 4, bulge = 2;
       return Nested{[a, l, w, h, bulge](KROGeoFactory* f) {
                       const KROMathVector x = KROMathVector(a.GetFirstDirection()) * l,
                                           y = KROMathVector(a.GetSecondDirection()) * w,
                                           z = KROMathVector(a.GetThirdDirection()) * h;
                       return kro_test::BuildSplineTopBox(f, a.GetOrigin(), x, y, z, bulge).body;
                     },
                     KROMathVector(1, 0, 0), 2.0, 5.0, SplineFrom(l, w, h, bulge, 2.0 / l),
                     SplineFrom(l, w, h, bulge, 5.0 / l), 30};
     }},
    // The cylinder of two halves cut by planes leant towards angles 1.2 and
    // 2 rad about its axis, off the rulings where its halves meet: the
    // inner piece's ellipse runs on the outer piece's halves past the point
    // where it touches the border of its plane face's parameter box, and
    // the marching of the plane with a half stopped there, in two pieces
    // along one edge of the ellipse ("TopObIntOpenShell",
    // "TopObIntShellOrientation"). pi r^2 (5 - z0) again.
    {"cylinder of two halves leant off its rulings", [](const KROMathAxis& a) { return LeantCylinder(a, 1.2); }},
    {"cylinder of two halves leant the other way", [](const KROMathAxis& a) { return LeantCylinder(a, 2.0); }},
    // Each piece's ellipse ends on the rulings where the halves meet, and
    // keeps within the resolution of them over 5.9 resolutions: the
    // edge/edge pairs took that for an overlap, the vertices at its far end
    // making pieces of the ruling 0.006 long ("TopOpIntDisconnect").
    {"cylinder of two halves cut nearly along its axis", SlantedCylinder},
    // The first row's ball, the inner piece a slab whose upper plane cuts
    // a cap off inside one face of the ball, away from its edges: the
    // inner piece's face has the cap's circle for a hole, lying on the
    // outer piece's face. The common part of the two faces has that hole
    // too.
    {"ball and a slab capped inside an upper face",
     [](const KROMathAxis& a) {
       const double R = 5;
       return Nested{[a, R](KROGeoFactory* f) { return kro_test::BuildSphere(f, a, R).body; },
                     KROMathVector(0.48, -0.6, 0.64),
                     1.0,
                     2.5,
                     Cap(R, R - 1.0),
                     Cap(R, R - 2.5) - Cap(R, R - 4.5),
                     20,
                     4.5};
     }},
    // Below the equator, the cap 3.5 degrees from the pole, lying in the face
    // whose side on the pole has no edge.
    {"ball and a slab capped near a pole",
     [](const KROMathAxis& a) {
       const double R = 5, polar = 15 * KROPI / 180, s = std::sin(polar), c = std::cos(polar);
       return Nested{[a, R](KROGeoFactory* f) { return kro_test::BuildSphere(f, a, R).body; },
                     KROMathVector(-0.6 * s, -0.8 * s, -c),
                     0.5,
                     2.0,
                     Cap(R, R - 0.5),
                     Cap(R, R - 2.0) - Cap(R, R - 4.9),
                     20,
                     4.9};
     }},
};

class NestedPieces : public ::testing::TestWithParam<std::tuple<int, bool, bool>> {};

TEST_P(NestedPieces, VolumesAreTheClosedForms) {
  const auto [row, one, turned] = GetParam();
  const KROMathAxis frame = turned ? TurnedFrame() : KROMathAxis(KROMathPoint(0, 0, 0));
  RunNested(kRows[row].make(frame), one, frame);
}

std::string Name(const ::testing::TestParamInfo<std::tuple<int, bool, bool>>& info) {
  std::string name = kRows[std::get<0>(info.param)].name;
  for (char& ch : name)
    if (ch == ' ') ch = '_';
  return name + (std::get<1>(info.param) ? "_one_solid" : "_two_solids") +
         (std::get<2>(info.param) ? "_turned" : "");
}

// A torus of radii 5 and 2 and a box whose face lies on a plane normal to
// its axis at z = c: the face's piece inside the torus is an annulus, its
// inner circle a cut lying inside the piece of the outer one (each circle
// two edges, where the torus's meridian edges cross the plane). The
// intersection is the torus above c (Pappus), the difference the rest, the
// union the box and the torus below; a slab [c, c + 1] cuts two annuli.
// The annulus's inner disc had its outer loop turned clockwise
// ("TopObIntLoopArea" in every operation).
TEST(BooleanCellPieces, TorusCutNormalToItsAxis) {
  const double R = 5, m = 2, far = 20, torus = 2 * KROPI * KROPI * R * m * m;
  for (bool turned : {false, true})
    for (double c : {-0.5, 0.0, 0.5, 1.5})
      for (bool slab : {false, true}) {
        SCOPED_TRACE(std::string(turned ? "turned" : "model frame") + ", c = " + std::to_string(c) +
                     (slab ? ", slab" : ""));
        FactoryScope f;
        const KROMathAxis frame = turned ? TurnedFrame() : KROMathAxis(KROMathPoint(0, 0, 0));
        const double above = TorusAbove(R, m, c), top = c + 1 < m ? TorusAbove(R, m, c + 1) : 0.0;
        const double inside = slab ? above - top : above;
        KROBody* box = slab ? kro_test::BuildCuboid(f, At(frame, -far, -far, c), At(frame, far, -far, c),
                                                    At(frame, -far, far, c), At(frame, -far, -far, c + 1))
                                  .body
                            : HalfSpace(f, frame, KROMathVector(0, 0, 1), c, far);
        const double vbox = VolumeOf(box);
        KROBody* t = kro_test::BuildTorus(f, frame, R, m).body;
        const struct {
          int type;
          double volume;
          int lumps;
        } cases[] = {{2, inside, 1}, {3, torus - inside, slab && c + 1 < m ? 2 : 1}, {1, vbox + torus - inside, 1}};
        for (const auto& k : cases) {
          SCOPED_TRACE(k.type);
          KROBody* r = RunCell(f, t, box, k.type);
          if (!r) continue;
          EXPECT_EQ(CountTopology(r).volumes, k.lumps);
          EXPECT_EQ(Defect(r), "");
          EXPECT_NEAR(VolumeOf(r), k.volume, 1e-9 * torus);
        }
      }
}

// A pipe (a cylinder less a longer coaxial one) and the half-space x >= d,
// |d| below the bore's radius: the plane cuts each end's annulus twice from
// its outer ring to its inner one, and the pieces of the annulus hold the
// rings' pieces only. V(pipe n half-space) = h (S(R) - S(r)), S(q) the area
// of the disc of radius q beyond the chord at d; every operation in both
// orders.
TEST(BooleanCellPieces, PipeCutAcrossItsBore) {
  const double R = 4, r = 2, h = 6, far = 20;
  const auto beyond = [](double q, double d) { return q * q * std::acos(d / q) - d * std::sqrt(q * q - d * d); };
  for (bool turned : {false, true})
    for (double d : {-1.3, 0.0, 0.7, 1.9}) {
      SCOPED_TRACE(std::string(turned ? "turned" : "model frame") + ", d = " + std::to_string(d));
      FactoryScope f;
      const KROMathAxis frame = turned ? TurnedFrame() : KROMathAxis(KROMathPoint(0, 0, 0));
      KROBody* outer = kro_test::BuildCylinder(f, At(frame, 0, 0, 0), At(frame, 0, 0, h), R).body;
      KROBody* bore = kro_test::BuildCylinder(f, At(frame, 0, 0, -1), At(frame, 0, 0, h + 1), r).body;
      KROBody* pipe = RunCell(f, outer, bore, 3);
      ASSERT_TRUE(pipe);
      KROBody* box = HalfSpace(f, frame, KROMathVector(1, 0, 0), d, far);
      const double vpipe = KROPI * (R * R - r * r) * h, vbox = VolumeOf(box);
      const double inside = h * (beyond(R, d) - beyond(r, d));
      const struct {
        int type;
        bool swapped;
        double volume;
      } cases[] = {{2, false, inside}, {2, true, inside},         {1, false, vbox + vpipe - inside},
                   {1, true, vbox + vpipe - inside}, {3, false, vpipe - inside}, {3, true, vbox - inside}};
      for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + (k.swapped ? " (box, pipe)" : " (pipe, box)"));
        KROBody* res = k.swapped ? RunCell(f, box, pipe, k.type) : RunCell(f, pipe, box, k.type);
        if (!res) continue;
        EXPECT_EQ(Defect(res), "");
        EXPECT_NEAR(VolumeOf(res), k.volume, 1e-9 * vbox);
      }
    }
}

// Where the faces of one surface overlap along a cut off the surface's
// closing lines and axis, a piece's face beside the closing line at the
// far end of the parameter window (u = 2 pi r) was rebuilt with the
// closing line's pcurve at u = 0, its loop turned clockwise by its area
// ("TopObIntShellOrientation" and "TopObIntOpenShell" in every operation
// of the balls, the cylinders of two halves and the tori). Pieces of one
// solid share the faces no cut reached (the cylinder's top disc, the
// spline solid's end): such a face's piece was taken for one outside the
// other body, and with it the common volume (an empty intersection and a
// difference equal to the whole piece, reported as success). Turned, the
// spline solid's top edges, lying on its patch's border, were cut into
// slivers against the patch where rounding put them beyond the border
// (sliver faces: "TopObIntLoopArea", "TopObIntOpenShell").
INSTANTIATE_TEST_SUITE_P(Pieces, NestedPieces,
                         ::testing::Values(std::make_tuple(0, false, false), std::make_tuple(0, false, true),
                                           std::make_tuple(0, true, false), std::make_tuple(0, true, true),
                                           std::make_tuple(1, false, false), std::make_tuple(1, false, true),
                                           std::make_tuple(1, true, false), std::make_tuple(1, true, true),
                                           std::make_tuple(3, false, false), std::make_tuple(3, false, true),
                                           std::make_tuple(3, true, false), std::make_tuple(3, true, true),
                                           std::make_tuple(4, false, false), std::make_tuple(4, false, true),
                                           std::make_tuple(4, true, false), std::make_tuple(4, true, true),
                                           std::make_tuple(5, false, false), std::make_tuple(5, false, true),
                                           std::make_tuple(5, true, false), std::make_tuple(5, true, true),
                                           std::make_tuple(6, false, false), std::make_tuple(6, false, true),
                                           std::make_tuple(6, true, false), std::make_tuple(6, true, true),
                                           std::make_tuple(7, false, false), std::make_tuple(7, false, true),
                                           std::make_tuple(7, true, false), std::make_tuple(7, true, true),
                                           std::make_tuple(8, false, false), std::make_tuple(8, false, true),
                                           std::make_tuple(8, true, false), std::make_tuple(8, true, true),
                                           // The seamed cylinder: B's face lies on A's across the seam,
                                           // and the common face is bounded twice by the seam's piece
                                           // above B's ellipse. The partition chained its edges by their
                                           // vertices, closed a loop of the seam's piece and the top
                                           // circle at the seam's far end and made the ellipse a face of
                                           // its own; A's face then kept the stand-in of that piece, and
                                           // its loop walked up the seam to (3, 0, 5), where it found no
                                           // next edge ("TopOpIntDisconnect" in every operation).
                                           std::make_tuple(2, false, false), std::make_tuple(2, false, true),
                                           std::make_tuple(2, true, false), std::make_tuple(2, true, true),
                                           // A slab's upper plane cutting a cap off inside one face of a
                                           // ball: the common part of the pieces' faces was made without
                                           // the cap's circle, and the cap went with the common volume
                                           // (a silently wrong intersection in one order, open shells in
                                           // the other).
                                           std::make_tuple(9, false, false), std::make_tuple(9, false, true),
                                           std::make_tuple(9, true, false), std::make_tuple(9, true, true),
                                           std::make_tuple(10, false, false), std::make_tuple(10, false, true),
                                           std::make_tuple(10, true, false), std::make_tuple(10, true, true)),
                         Name);

// Pairs of pieces the invariant harness drew (a solid cut by the cell
// intersection with a box holding a half-space or a slab of a random
// plane off its centre and axis), as it printed them, with the first error
// each raised: union, intersection and difference in both operand orders
// keep the volume balance, every result passing the body checker.
struct HarnessPieces {
  const char* name;
  KROBody* (*solid)(KROGeoFactory*);
  KROBody* (*boxA)(KROGeoFactory*);  // null: A is the whole solid
  KROBody* (*boxB)(KROGeoFactory*);
  bool one;  // both pieces cut from one solid
  // Bounds of V(A n B) from an independent integration over the solid's
  // cross-sections, when given (lower <= upper).
  double lower = 0, upper = -1;
};

// Seed 1 of the curved row (planes 0.1 to 0.5 of the reach off the centre):
// cylinder, two solids; "TopObInNoPCurve".
KROBody* Solid_curved_1(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(-4.3263117127112389, 0.79707186842055078, -2.4831712230502641), KROMathPoint(4.3263117127112389, -0.79707186842055078, 2.4831712230502641), 2.6106617520658952).body; }
KROBody* BoxA_curved_1(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-12.713010559279475, -5.0343971063843451, 13.149168590229076), KROMathPoint(13.370720788277424, 0.8703609439092963, 13.428802022095368), KROMathPoint(-12.713010559279475, -3.7692346822617337, -13.566084871807094), KROMathPoint(-16.925516606035792, 13.532325157001344, 14.028438531655489)).body; }
KROBody* BoxB_curved_1(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(0.33678487780942867, -13.313916183692431, 13.460262574390402), KROMathPoint(-4.6462522150029795, 12.958958997292434, 13.001160672529075), KROMathPoint(2.7905062963817588, -13.313916183692431, -13.172136016429143), KROMathPoint(-18.306571785211958, -16.879918059140138, 11.74259514754783)).body; }

// Seed 2 of the curved row (planes 0.1 to 0.5 of the reach off the centre):
// seamed cylinder, two solids; "TopOpIntNotImplemented".
KROBody* Solid_curved_2(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(2.4217578467856753, 1.6600573374203953, -1.6874853682689159), KROMathPoint(-2.4217578467856753, -1.6600573374203953, 1.6874853682689159), 2.2789717179527855).body; }
KROBody* BoxA_curved_2(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-10.162153433397641, -5.7207944245651987, 8.4579140944723878), KROMathPoint(10.165471625364162, -5.6900199977274077, 8.4746693823950867), KROMathPoint(-10.162153433397641, 3.999389428851261, -9.395141503671125), KROMathPoint(-10.168096483094024, -2.6927895380390581, 10.106526235081986)).body; }
KROBody* BoxB_curved_2(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-6.070495708033758, -9.6057502316887806, -8.8332101126787244), KROMathPoint(1.7645277575657659, 9.0163762871379483, -11.078734448983397), KROMathPoint(-0.47004450608106207, -9.6057502316887806, 10.707734456844218), KROMathPoint(-3.5460717330490463, -10.755112121190999, -9.5567121539767452)).body; }

// Seed 3 of the curved row (planes 0.1 to 0.5 of the reach off the centre):
// cylinder, one solid; "TopOpIntDisconnect".
KROBody* Solid_curved_3(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(3.1584740310066306, 2.7139251330992722, -1.820623678718037), KROMathPoint(-3.1584740310066306, -2.7139251330992722, 1.820623678718037), 2.0410977719537122).body; }
KROBody* BoxA_curved_3(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(10.228870292466233, -12.023622692747542, 6.3770579085169619), KROMathPoint(10.759659639853087, 11.890175064808824, 5.7199317346403378), KROMathPoint(-8.3857953027564101, -12.023622692747542, -8.6588158641320891), KROMathPoint(-0.41303669811528465, -11.425384106639275, 19.551918440099904)).body; }
KROBody* BoxB_curved_3(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-9.1881416265753497, -7.3812847636403696, 12.318916101834708), KROMathPoint(11.337131271275885, 4.9058152844957128, 11.750039836879926), KROMathPoint(-9.1881416265753497, -8.4879665888082432, -11.584191032319298), KROMathPoint(-10.425436458732184, -5.3188377398682363, 12.223427568742753)).body; }

// Seed 6 of the curved row (planes 0.1 to 0.5 of the reach off the centre):
// sphere, two solids; "TopObInNoPCurve".
KROBody* Solid_curved_6(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.19942531909661682, 0.73978794616682231, 0.64260667348657952), KROMathDirection(0.30091407044569768, -0.5778606452696593, 0.75863548352046839), KROMathDirection(0.93256649323842555, 0.34466051319350166, -0.10737255857144247)), 3.652226589744711).body; }
KROBody* BoxA_curved_6(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-8.6611474239887656, 8.8227666316098201, 4.811920924786568), KROMathPoint(9.4437574004756435, 5.4887124514185013, 7.529990073626843), KROMathPoint(-8.6611474239887656, -2.9356998979715119, -9.6113193751584678), KROMathPoint(-7.9870486758006276, 11.021796311901756, 3.0191741941252745)).body; }
KROBody* BoxB_curved_6(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-9.7270441225429103, -8.1710367645651534, -3.4549247385817998), KROMathPoint(-2.8788383163049804, 7.7409094081052618, -10.252236126968509), KROMathPoint(3.38227066887878, -8.1710367645651534, 9.7525451772141718), KROMathPoint(-1.8639231872166118, -14.889205360892198, -11.259608621369072)).body; }

// Seed 12 of the curved row (planes 0.1 to 0.5 of the reach off the centre):
// torus, one solid; "TopOpIntNotImplemented".
KROBody* Solid_curved_12(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(0.82564948921124692, -0.51321917577373799, 0.23432669199929412), KROMathDirection(0.56233232659664145, 0.71498475819105956, -0.41542646764364954), KROMathDirection(0.04566481610184308, 0.47476612471046953, 0.87892653356113204)), 5.5564970802153475, 1.3000108110492579).body; }
KROBody* BoxA_curved_12(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-15.846842922126307, -10.544418258477501, 11.918837348179938), KROMathPoint(13.546458262585066, -1.1555612795681505, 17.875234751181054), KROMathPoint(-15.846842922126307, 6.2905574238482824, -14.617534930327682), KROMathPoint(-23.83218574259099, 7.2807330368796297, 23.227315592365613)).body; }
KROBody* BoxB_curved_12(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(9.2522213706435501, -14.903926040634188, -13.692635635168351), KROMathPoint(-2.6918270863422311, 13.961202992926369, -17.118929881307047), KROMathPoint(0.58677672092058408, -14.903926040634188, 16.515070814521536), KROMathPoint(29.178883826122945, -5.9799951602859878, -7.9764323593833364)).body; }

// Seed 2 of the spline row (planes 0.1 to 0.5 of the reach off the centre):
// spline solid, one solid; "TopObIntLoopArea".
KROBody* Solid_spline_2(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(1.8985660736369716, 3.5424070861827963, 4.2753729065024011), KROMathVector(-7.0871841357370355, -0.84943590589052087, -4.7834707490705393), KROMathVector(3.3185569740639438, -0.90010817626179696, -4.7569309670064266), KROMathVector(-0.028504985600851615, -5.3352700902132746, 0.98965590307216333), 1.2881192376905179).body; }
KROBody* BoxA_spline_2(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(6.7683880678693011, -16.311653442453839, -15.222633880807468), KROMathPoint(6.7651393880142141, 16.312342962464569, -15.223339103783058), KROMathPoint(-0.15243445768051522, -16.311653442453839, 16.65882417947001), KROMathPoint(10.685290897671152, -16.311245019136951, -14.372353153883697)).body; }
KROBody* BoxB_spline_2(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-15.982398842004887, 16.593975399005096, -2.1512370835931733), KROMathPoint(14.779396344506193, 15.554414777797811, 8.6634022121654954), KROMathPoint(-15.982398842004887, -15.880333613129537, -5.2728403036998088), KROMathPoint(-13.282451036051185, 17.325448397774849, -9.760814124992514)).body; }

// Seed 4 of the spline row (planes 0.1 to 0.5 of the reach off the centre):
// spline solid whole and a piece of it; "TopObInNoPCurve", the six
// operations taking 200 s under the sanitizers.
KROBody* Solid_spline_4(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(-5.4747019422253649, -1.4582593525854066, 1.6560977393185032), KROMathVector(1.7457743767716676, 3.4535456557213431, -5.7738001566748798), KROMathVector(3.7120315682755951, 3.8678523936160922, 3.4358955783520062), KROMathVector(5.4915979394034675, -4.4048793441666225, -0.97429090031413312), 2.423801837235124).body; }
KROBody* BoxB_spline_4(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(8.4951205096862221, -9.5213709426439603, 23.377202987322018), KROMathPoint(-17.638758901203957, 15.042284538365466, 13.111867025867181), KROMathPoint(22.134331611065782, -9.5213709426439603, -11.346014988352646), KROMathPoint(-8.0393634267841403, -29.827005631378384, 16.88249051511179)).body; }

// Seed 7 of the curved row (planes 0.05 to 0.3 of the reach off the centre):
// torus, one solid; "TopObInNoPCurve" in the order (B, A) only.
KROBody* Solid_curved_7(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.84820930458679211, 0.46415713629346522, -0.25514530848173578), KROMathDirection(0.48685406455793356, 0.87295272351009467, -0.03044112908102857), KROMathDirection(0.20860032463016454, -0.15003897941587688, -0.96642341094368778)), 4.3573256850344055, 1.2240335878806636).body; }
KROBody* BoxA_curved_7(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(2.0015617518370279, -9.0839069467440083, -16.129789679546427), KROMathPoint(-14.173647783846484, 9.6781510089863616, -7.2204453821522243), KROMathPoint(14.702486522275827, -9.0839069467440083, 6.9291597336991124), KROMathPoint(13.702828691845028, 4.0645405752061023, -22.57487563990226)).body; }
KROBody* BoxB_curved_7(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-12.576786443347878, -13.615616810482239, -2.0109493457240726), KROMathPoint(11.785506063521321, -9.3383779311304842, -11.022751021619371), KROMathPoint(-12.576786443347878, 10.167000830895896, 9.2769085640377398), KROMathPoint(-5.4742078101957174, -21.053384070810921, 13.659833921753314)).body; }

// Seed 10 of the curved row (planes 0.05 to 0.3 of the reach off the
// centre): seamed cylinder, two solids; "TopOpIntNotImplemented" in the
// order (A, B), "TopObIntLoopArea" and "TopObIntOpenShell" in (B, A).
KROBody* Solid_curved_10(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-3.4817813697688953, -3.7534322211973961, -2.716698760985214), KROMathPoint(3.4817813697688953, 3.7534322211973961, 2.716698760985214), 3.6407450609389587).body; }
KROBody* BoxA_curved_10(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(7.8600198513233632, -15.643289103793052, -13.651397483786498), KROMathPoint(11.397361483688487, 15.435356567938218, -11.167048765861137), KROMathPoint(-10.173946816975318, -15.643289103793052, 12.026278372334788), KROMathPoint(10.085929464141659, -16.021606482985852, -12.088094792797767)).body; }
KROBody* BoxB_curved_10(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-12.354894069505431, -13.545485896128607, 12.517331611716076), KROMathPoint(13.195053135255222, -17.028102970221251, -5.3611070034013988), KROMathPoint(-12.354894069505431, 17.253435460759341, 6.5178787685333379), KROMathPoint(0.72547490713515472, -10.03730245942049, 30.527018260972255)).body; }

// Seed 14 of the curved row (planes 0.05 to 0.3 of the reach off the
// centre): seamed cylinder, one solid; "TopOpIntDisconnect".
KROBody* Solid_curved_14(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-1.7034825697711615, -0.16029736100382627, 2.8503655987796588), KROMathPoint(1.7034825697711615, 0.16029736100382627, -2.8503655987796588), 3.7504620677557443).body; }
KROBody* BoxA_curved_14(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(5.3182525733437238, -11.805187020740529, -11.034527997554971), KROMathPoint(8.240544196282956, 11.963829140514086, -8.8525297403090111), KROMathPoint(-9.069005219237134, -11.805187020740529, 8.233939694711836), KROMathPoint(18.810427721624333, -14.388805569561196, -0.96027584937444033)).body; }
KROBody* BoxB_curved_14(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-7.7971304747563339, -12.073752087174542, 9.1778543667726797), KROMathPoint(-6.9114219533166814, 11.942325046157896, 10.020821471103851), KROMathPoint(8.7813082050712872, -12.073752087174542, -8.2411698578302595), KROMathPoint(-20.121067718502641, -11.207550410949271, -2.5513696847628005)).body; }

// Seed 16 of the curved row (planes 0.05 to 0.3 of the reach off the
// centre): torus, one solid; "TopObInNoPCurve".
KROBody* Solid_curved_16(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.79922294335474375, 0.35564168130945922, -0.48452211645162407), KROMathDirection(0.51267567144404946, 0.82414107940530745, -0.2407387321268597), KROMathDirection(0.31369785259828159, -0.44080661945124622, -0.84100129698068304)), 4.931596769070584, 1.1922516549216948).body; }
KROBody* BoxA_curved_16(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-14.233073250910694, 14.253208813652906, 1.4330105282501833), KROMathPoint(14.260794719750157, 14.252095511820777, 1.1381398457757113), KROMathPoint(-14.233073250910694, -14.241981785703354, 1.5405958182997346), KROMathPoint(-14.443879753027691, 14.176299496959412, -18.937298805284069)).body; }
KROBody* BoxB_curved_16(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-13.77534349515409, 12.554510430691549, -7.7608936936225232), KROMathPoint(14.239801021087079, 14.041811633238884, -2.7681915439545204), KROMathPoint(-13.77534349515409, -14.7548973299411, 0.37444340153052824), KROMathPoint(-10.051020406094848, 6.8365246592883882, -26.955526094753132)).body; }

// Seed 21 of the curved row (planes 0.05 to 0.3 of the reach off the
// centre): torus, one solid; "TopOpIntNotImplemented" in the order (B, A)
// only.
KROBody* Solid_curved_21(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.48628191320478564, -0.77517065453907641, -0.40328694155818279), KROMathDirection(0.67892906224716931, -0.62572843523805233, 0.38408235284990389), KROMathDirection(-0.55007747574871002, -0.087030923676579247, 0.83056630620193639)), 3.2703091982161738, 1.5756187688827659).body; }
KROBody* BoxA_curved_21(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-10.563066263770168, 8.0638106624208792, 9.9071084852911611), KROMathPoint(11.370283537451073, 11.757291434506524, 2.6901598899598591), KROMathPoint(-10.563066263770168, -12.752222700380861, -0.74609459091449359), KROMathPoint(-16.296739640256938, 15.130818637318349, -3.9016092053742053)).body; }
KROBody* BoxB_curved_21(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(8.068269460785789, -10.918465767567385, 9.4759946482246171), KROMathPoint(-1.3505539997984108, 10.196756285582401, 12.973299754828583), KROMathPoint(-0.07134346768309463, -10.918465767567385, -12.445334739357122), KROMathPoint(3.8190244118626291, -13.075246065177334, 11.053782624716623)).body; }

// Seed 30 of the curved row: two equal seamed cylinders, A a slab, B a
// half-space.
KROBody* Solid_curved_30(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(0.71784063708422985, 3.4441495704553353, -1.7270258315426841), KROMathPoint(-0.71784063708422985, -3.4441495704553353, 1.7270258315426841), 3.7364557742647011).body; }
KROBody* BoxA_curved_30(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-1.5125033421935195, -11.792703662905469, -13.723378010934846), KROMathPoint(-11.615923414715748, 11.17577920273707, -8.3581644221317291), KROMathPoint(10.521940647086215, -11.792703662905469, 8.9391014878650719), KROMathPoint(2.2249179969635713, -9.6850775555240958, -15.708058803378879)).body; }
KROBody* BoxB_curved_30(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-12.027855492284225, -4.443298453225462, 12.937959506167632), KROMathPoint(10.481019328714279, -13.982405456886251, 5.1423318194469188), KROMathPoint(-12.027855492284225, 11.793987514778348, -6.9307687761836068), KROMathPoint(-3.2684498969591527, 7.9492488756196407, 23.065499225416708)).body; }

// Seed 50 of the curved row: two equal tori, A a half-space, B a slab.
KROBody* Solid_curved_50(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(0.17126612243776107, -0.1637414722504674, -0.97152284871246508), KROMathDirection(0.98340178080927598, -0.031548540384335778, 0.17867743870103689), KROMathDirection(-0.059907034697760549, -0.98599869161417619, 0.15562045922324597)), 4.7324411134624214, 2.2128218448553207).body; }
KROBody* BoxA_curved_50(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-14.486838251951283, 17.208287549955084, -0.52975985315701379), KROMathPoint(15.273528554336696, 13.235551079083722, 9.8900860246502589), KROMathPoint(-14.486838251951283, -12.487612892607068, -11.851807041474723), KROMathPoint(-6.4741025871280229, 24.826318385841283, -20.510623870776318)).body; }
KROBody* BoxB_curved_50(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-13.680935692670669, -7.3495393417412922, 16.25658401920322), KROMathPoint(14.311022627882732, 7.6830321547737226, 15.544320576633394), KROMathPoint(-13.680935692670669, -8.8536808479556566, -15.488853668098223), KROMathPoint(-15.961071072952494, -3.1132389932719917, 16.055862414741867)).body; }

// Seed 100 of the curved row: one ball, A a half-space, B a slab.
KROBody* Solid_curved_100(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.021074637941900624, -0.97060006730322235, -0.23977357858320836), KROMathDirection(-0.99972951550362965, 0.022818164078693567, -0.0044974680605644936), KROMathDirection(0.0098364356601251656, 0.23961394103653069, -0.97081841957929815)), 4.0040426074332611).body; }
KROBody* BoxA_curved_100(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-8.7054004323050407, -8.9461864437449119, -6.7143475848195102), KROMathPoint(9.3597226358785193, -1.2378730033270609, -10.571848214472762), KROMathPoint(-8.7054004323050407, 0.011528624713779578, 11.185552398823628), KROMathPoint(-2.6712955870162203, -20.255432128164252, -1.0548187286361426)).body; }
KROBody* BoxB_curved_100(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(2.1002506754870476, -9.4212636160161818, -10.35547529457985), KROMathPoint(8.4252197053206519, 9.2099092737918635, -6.6783511201947849), KROMathPoint(-7.9599110545007283, -9.4212636160161818, 6.9488659132965402), KROMathPoint(4.8689694673276591, -10.678882054922116, -8.745835349541391)).body; }
// Seed 102 of the curved row: two equal balls, A a half-space, B a slab.
KROBody* Solid_curved_102(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.039252301359862476, -0.96605382403445961, 0.25534146922572576), KROMathDirection(0.20883231811794839, 0.2419642570192666, 0.94754544019513842), KROMathDirection(-0.97716340483433917, 0.090516890100754172, 0.19224560556498926)), 3.1241379032141299).body; }
KROBody* BoxA_curved_102(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-7.2510403437139725, 4.7233895412319526, 7.8323926306956251), KROMathPoint(7.6055219000284815, -2.4144211469264336, 8.5182730819822723), KROMathPoint(-7.2510403437139725, 3.145484953483122, -8.588521845288966), KROMathPoint(-2.3077020025052217, 14.918266201092097, 6.8527551886607618)).body; }
KROBody* BoxB_curved_102(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(1.7080076574791669, -7.2865464457218678, -8.9543733355216517), KROMathPoint(7.4747873933031315, 7.5905412604732305, -4.7647757443074523), KROMathPoint(-7.9880992433241058, -7.2865464457218687, 4.3918518268167315), KROMathPoint(4.0656730351227148, -8.6828088731198836, -7.2415163096666166)).body; }
// Seed 88 of the curved row: one torus, A and B slabs.
KROBody* Solid_curved_88(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(0.43854322661011225, 0.58066308258280985, 0.68593747741308086), KROMathDirection(0.85223699165471145, -0.51095439352442196, -0.11232861520297246), KROMathDirection(0.28525768780125632, 0.63384224556550284, -0.7189381470521381)), 3.6704603018476742, 1.9306277352199857).body; }
KROBody* BoxA_curved_88(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-13.001348108700441, -13.400033746242382, 0.54391824381459664), KROMathPoint(12.762836712645477, -12.615590059691092, -5.1815722123858921), KROMathPoint(-13.001348108700441, 12.759929544312232, 4.1280684927187048), KROMathPoint(-12.422654352871719, -13.750240737821686, 3.1000058538726134)).body; }
KROBody* BoxB_curved_88(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-13.488060851469708, -11.292948998265985, -6.3245620676432841), KROMathPoint(-1.3005413425185601, 10.214751495498778, -15.602115627678966), KROMathPoint(2.5051989809393298, -11.292948998265985, 14.685089340767476), KROMathPoint(-11.252957547086865, -13.293420106697681, -8.0259985743413651)).body; }
// Seed 118 of the curved row: a cylinder of two halves, A and B half-spaces.
KROBody* Solid_curved_118(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(-1.8888489820210659, -0.85273948688583356, 1.3041056282618144), KROMathPoint(1.8888489820210659, 0.85273948688583356, -1.3041056282618144), 2.2683487097146333).body; }
KROBody* BoxA_curved_118(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-8.6460125780913373, 6.8833034334790302, 5.3925117722343137), KROMathPoint(8.2856650709535735, 8.8311097543431014, 2.1381856117440967), KROMathPoint(-8.6460125780913373, -8.0049389372323869, -3.5185226988340856), KROMathPoint(-11.271955417889417, 12.903817794391795, -4.666351459934412)).body; }
KROBody* BoxB_curved_118(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-7.6920957561833134, 5.1303767856066917, 8.1028820553997232), KROMathPoint(6.836213314455966, 10.217769124231475, 0.095824482576968961), KROMathPoint(-7.6920957561833134, -9.5148452449298411, -1.2021578644449669), KROMathPoint(-14.260269194169366, 10.524722700259645, -0.38729040061793896)).body; }

// Seed 159 of the curved row: one torus, A and B slabs.
KROBody* Solid_curved_159(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(0.74916304081707519, 0.57236848071912261, -0.33339025263645145), KROMathDirection(-0.29552925240942607, 0.73926813633625887, 0.60509923447996561), KROMathDirection(0.59280452026282593, -0.35479141037685524, 0.72298399420648507)), 4.1603750082362971, 2.2030787350474492).body; }
KROBody* BoxA_curved_159(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-13.335050564175029, 3.005725487659789, -15.791257650628953), KROMathPoint(11.67959403128018, -12.154379531086565, -12.332068720357027), KROMathPoint(-13.335050564175029, 9.5580045127722002, 12.924502065052309), KROMathPoint(-16.25350914549599, -1.5715091312863949, -14.746837489585412)).body; }
KROBody* BoxB_curved_159(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-13.82270957211025, -14.314460586121701, -6.2038643023453819), KROMathPoint(13.153116541614926, -6.2948295093493396, -14.893947118187842), KROMathPoint(-13.82270957211025, 7.3307667141775497, 13.771404196226813), KROMathPoint(-12.772376296650952, -15.939446611905858, -4.4430273008090992)).body; }

KROBody* Solid_curved_165(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.5142042028830961, -0.81082358889614414, -0.27956957171147317), KROMathDirection(0.19836604302913866, 0.20469433458331898, -0.95851507153641269), KROMathDirection(0.8344129377654218, -0.54832958800257081, 0.055585179774911841)), 4.758803359875011, 0.98058049765629507).body; }
KROBody* BoxA_curved_165(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(12.241491085148372, -11.559313130921037, -8.9474062549484756), KROMathPoint(-0.80740594839393864, 11.108363615138771, -15.475149633069815), KROMathPoint(0.18084492192292068, -11.559313130921037, 15.161710912462116), KROMathPoint(26.693877448819137, -1.1576182324959596, -1.717563829109924)).body; }
KROBody* BoxB_curved_165(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-10.920965812036854, 12.640013079339234, -9.1921336094708224), KROMathPoint(11.39485486582106, 14.119750561825827, 5.8585554419669972), KROMathPoint(-10.920965812036854, -14.188170648935902, -6.554469053775736), KROMathPoint(-0.13952691956106023, 11.083389261370554, -25.024848081864274)).body; }

// Seed 165's pieces moved by the turned frame (the same volumes).
KROMathPoint Turned165(double x, double y, double z) { return At(TurnedFrame(), x, y, z); }
KROMathDirection Turned165(const KROMathDirection& d) {
  const KROMathVector v = Turned165(d.GetX(), d.GetY(), d.GetZ()) - Turned165(0, 0, 0);
  return KROMathDirection(v);
}
KROBody* Solid_curved_165_turned(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(Turned165(0, 0, 0), Turned165(KROMathDirection(-0.5142042028830961, -0.81082358889614414, -0.27956957171147317)), Turned165(KROMathDirection(0.19836604302913866, 0.20469433458331898, -0.95851507153641269)), Turned165(KROMathDirection(0.8344129377654218, -0.54832958800257081, 0.055585179774911841))), 4.758803359875011, 0.98058049765629507).body; }
KROBody* BoxA_curved_165_turned(KROGeoFactory* f) { return kro_test::BuildCuboid(f, Turned165(12.241491085148372, -11.559313130921037, -8.9474062549484756), Turned165(-0.80740594839393864, 11.108363615138771, -15.475149633069815), Turned165(0.18084492192292068, -11.559313130921037, 15.161710912462116), Turned165(26.693877448819137, -1.1576182324959596, -1.717563829109924)).body; }
KROBody* BoxB_curved_165_turned(KROGeoFactory* f) { return kro_test::BuildCuboid(f, Turned165(-10.920965812036854, 12.640013079339234, -9.1921336094708224), Turned165(11.39485486582106, 14.119750561825827, 5.8585554419669972), Turned165(-10.920965812036854, -14.188170648935902, -6.554469053775736), Turned165(-0.13952691956106023, 11.083389261370554, -25.024848081864274)).body; }

void PrintTo(const HarnessPieces& p, std::ostream* os) { *os << p.name; }

class HarnessPiecesTest : public ::testing::TestWithParam<HarnessPieces> {};

TEST_P(HarnessPiecesTest, VolumesAddUp) {
  const HarnessPieces& p = GetParam();
  FactoryScope f;
  KROBody* one = p.one ? p.solid(f) : nullptr;
  KROBody* a = p.boxA ? RunCell(f, one ? one : p.solid(f), p.boxA(f), 2) : (one ? one : p.solid(f));
  KROBody* b = RunCell(f, one ? one : p.solid(f), p.boxB(f), 2);
  ASSERT_TRUE(a && b);
  KROBody* pieces[2] = {a, b};
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order ? "(B, A)" : "(A, B)");
    KROBody* first = pieces[order];
    KROBody* second = pieces[1 - order];
    const double va = VolumeOf(first), vb = VolumeOf(second), tolerance = 1e-6 * (va + vb);
    double volumes[4] = {0, 0, 0, 0};
    for (int type = 1; type <= 3; ++type) {
      SCOPED_TRACE(type);
      KROBody* r = RunCell(f, first, second, type);
      if (!r || CountTopology(r).volumes == 0) continue;
      EXPECT_EQ(Defect(r), "");
      volumes[type] = VolumeOf(r);
    }
    EXPECT_NEAR(volumes[1] + volumes[2], va + vb, tolerance);
    EXPECT_NEAR(volumes[3], va - volumes[2], tolerance);
    if (p.lower <= p.upper) {
      EXPECT_GE(volumes[2], p.lower);
      EXPECT_LE(volumes[2], p.upper);
    }
    // A the whole solid and B a piece of it: A n B is B and A u B is A.
    if (!p.boxA) {
      EXPECT_NEAR(volumes[2], order ? va : vb, tolerance);
      EXPECT_NEAR(volumes[1], order ? vb : va, tolerance);
    }
  }
}

// Seed 6: the common part of the two balls' faces was rebuilt on A's
// surface with an edge whose curve (B's border, longer than the edge) was
// given no pcurve there: the projection of the edge's piece alone could
// not be added to its curve.
INSTANTIATE_TEST_SUITE_P(Pieces, HarnessPiecesTest,
                         ::testing::Values(HarnessPieces{"curved_6", Solid_curved_6, BoxA_curved_6, BoxB_curved_6,
                                                         false},
                                           // Seed 2 of the spline row: the spline solid's edges lying on its
                                           // patch's border were cut into slivers against it.
                                           HarnessPieces{"spline_2", Solid_spline_2, BoxA_spline_2, BoxB_spline_2,
                                                         true},
                                           // Seed 1: the plane face of B met A's half of the cylinder along
                                           // B's ellipse, and the marching of the two stopped where the
                                           // ellipse touches the border of the plane face's parameter box: two
                                           // curves along the edge B's ellipse already made there, whose
                                           // region then did not close ("TopOpIntDisconnect").
                                           HarnessPieces{"curved_1", Solid_curved_1, BoxA_curved_1, BoxB_curved_1,
                                                         false},
                                           // Seed 3: an ellipse edge of B ending on the ruling where A's
                                           // halves meet crosses it at 10 degrees and keeps within the
                                           // resolution of it over 5.9 resolutions; the edge/edge pair took
                                           // that for an overlap, with vertices 0.006 apart along the ruling
                                           // ("TopOpIntDisconnect").
                                           HarnessPieces{"curved_3", Solid_curved_3, BoxA_curved_3, BoxB_curved_3,
                                                         true},
                                           // Seed 12: "TopOpIntNotImplemented" in every operation (a
                                           // face/face pair refused); it passes with the mend of seed 3.
                                           HarnessPieces{"curved_12", Solid_curved_12, BoxA_curved_12,
                                                         BoxB_curved_12, true},
                                           // Seed 7 passes on this code: what raised "TopOpIntDisconnect"
                                           // was mended by an earlier change.
                                           HarnessPieces{"curved_7", Solid_curved_7, BoxA_curved_7, BoxB_curved_7,
                                                         true},
                                           // Seed 2: two faces on the two equal seamed cylinders overlap.
                                           // A's face lies on both sides of its seam, a loop at each end of
                                           // the window, and a point of one part read outside the other
                                           // part's loop: B's edges lying on A's face were dropped, the
                                           // partition made no common face, and the marching of the two
                                           // equal surfaces refused its starts ("TopOpIntNotImplemented").
                                           HarnessPieces{"curved_2", Solid_curved_2, BoxA_curved_2, BoxB_curved_2,
                                                         false},
                                           // Seed 4 of the spline row: the whole spline solid and a piece of
                                           // it; it ran 200 s before failing ("TopObInNoPCurve") and now
                                           // passes in seconds (mended by earlier changes).
                                           HarnessPieces{"spline_4", Solid_spline_4, nullptr, BoxB_spline_4, true},
                                           // Seed 10: two equal seamed cylinders, their pieces' common part a
                                           // band going round the cylinder across the seam. Pieces of B's
                                           // ellipse lying on A's face ran on the part of their curve's pcurve
                                           // beyond the parameter window, and the partition's walk found no
                                           // common face ("TopOpIntNotImplemented" from the marching of the
                                           // equal surfaces); then B's face beyond the band, on both sides of
                                           // the seam, had one of its seam uses read on the other loop's
                                           // pcurve ("TopObIntLoopArea").
                                           HarnessPieces{"curved_10", Solid_curved_10, BoxA_curved_10,
                                                         BoxB_curved_10, false, 129.76, 129.77},
                                           // Seed 14: one seamed cylinder, A's plane crossing the seam: the
                                           // common part of the pieces' faces lies on both sides of the seam,
                                           // and the partition closed it along the seam on one side only, the
                                           // part past the seam left to both remainders ("TopOpIntDisconnect").
                                           HarnessPieces{"curved_14", Solid_curved_14, BoxA_curved_14,
                                                         BoxB_curved_14, true, 90.325, 90.335},
                                           // Seed 16: one torus, each piece's torus face its own copy of the
                                           // surface. An edge lying on both pieces' faces has for its curve a
                                           // piece of a straight pcurve on A's torus; projected onto B's equal
                                           // torus it found no solution, and the common face was made with an
                                           // edge without pcurve ("TopObInNoPCurve" in every operation).
                                           // B's part of the torus lies inside A's box, so A n B is B. The
                                           // bounds: 16.4005085255 from the exact area of each section
                                           // across the torus's axis (the annulus clipped by both boxes'
                                           // planes: the outer disc's part of the clipped polygon less the
                                           // inner disc's, each by Green's theorem over its arcs and
                                           // chords), by the midpoint rule in the angle t of z = m sin t on
                                           // 4000, 16000 and 64000 sections (16.400508508, .5255, .5255),
                                           // the same integration giving the torus's 2 pi^2 R m^2 to 1e-12
                                           // and V(A), V(B) within 1.1e-7 of the volumes read here; the
                                           // bounds hold 5.5e-6 either side, 50 times that gap.
                                           HarnessPieces{"curved_16", Solid_curved_16, BoxA_curved_16,
                                                         BoxB_curved_16, true, 16.400503, 16.400514},
                                           // Seed 21: one torus; a face of B meets faces of A on the equal
                                           // surface along their borders only. No common face closes, and
                                           // the marching of the surface against itself refused its starts
                                           // ("TopOpIntNotImplemented" in the order (B, A)). The bounds:
                                           // 48.1106042383 by the same integration over the sections
                                           // across the axis (48.1106042418, .2382, .2383 on 4000, 16000
                                           // and 64000 sections), V(A) and V(B) within 4e-9 of the
                                           // volumes read here.
                                           HarnessPieces{"curved_21", Solid_curved_21, BoxA_curved_21,
                                                         BoxB_curved_21, true, 48.110599, 48.110610},
                                           // Seed 30: two equal seamed cylinders (cut from one, the same
                                           // pieces passed). A's lower plane crosses the seam, A keeping
                                           // its upper piece, and B keeps the whole seam: the common part
                                           // of the lateral faces lies on both sides of the seam, two
                                           // faces each closed by one side of the same piece, an edge of
                                           // one cylinder holding a single pcurve on the other. Built on
                                           // the second cylinder, both faces took that pcurve, one of
                                           // them on the wrong side of the window, and the part past the
                                           // seam was lost ("TopObIntOpenShell" in every operation). The
                                           // bounds: 180.6815 by the midpoint rule on 2000 x 2000 points
                                           // over the sections, falling as the grid grows.
                                           HarnessPieces{"curved_30", Solid_curved_30, BoxA_curved_30,
                                                         BoxB_curved_30, false, 180.679, 180.682},
                                           // Seed 50: two equal tori, A a half-space, B a slab. The border
                                           // of B's lower plane face, on the torus, runs through A's torus
                                           // face, leaves it across A's plane's curve and comes back in.
                                           // The marching of that face with A's, held to the boxes, went on
                                           // along the border past where it leaves; its middle in both
                                           // faces, the curve made an edge across the part outside A,
                                           // beside the pieces the edge/face pair had made, and the
                                           // disconnection found no loop ("TopOpIntDisconnect" in every
                                           // operation). The bounds: 77.15809 by the midpoint rule on
                                           // 8000 x 8000 columns along the axis (r, angle), falling as the
                                           // grid grows (77.15832 on 2000, 77.15815 on 4000).
                                           HarnessPieces{"curved_50", Solid_curved_50, BoxA_curved_50,
                                                         BoxB_curved_50, false, 77.1578, 77.1583},
                                           // Seed 100: one ball, A a half-space, B a slab whose upper plane
                                           // cuts a cap off the ball inside A's lower face, away from its
                                           // edges and poles. The common part of that face and B's (which
                                           // has the cap's circle for a hole) was made without the hole:
                                           // the cap went with the common volume, and the cap's face, left
                                           // of A's, was one inner loop (a silently wrong intersection in
                                           // the order (B, A), "TopObIntOpenShell" in the order (A, B)).
                                           // The bounds: 81.29582468 from the closed-form area of the
                                           // circular segment each section of the slab keeps, integrated
                                           // along the slab's normal by adaptive quadrature split where the
                                           // chord is tangent (the midpoint rule on 2000 and 8000 sections
                                           // gives 81.2958290 and 81.2958249, falling towards it).
                                           HarnessPieces{"curved_100", Solid_curved_100, BoxA_curved_100,
                                                         BoxB_curved_100, true, 81.2957, 81.2959},
                                           // Seed 102: two equal balls, A a half-space, B a slab, both
                                           // holding the south pole and the piece of the closing meridian
                                           // below A's plane. That piece, an edge of A lying on B's equal
                                           // sphere, got its pcurve there from points whose last, at the
                                           // pole, read u = 0.024 (any u is the pole): a bent spline, not
                                           // the line u = 0. The common faces, one each side of the
                                           // window, took it both, and the disconnection, giving the piece
                                           // the other side by moving it across, found it 0.0015 off the
                                           // meridian ("GeoObInGap" in every operation). The bounds:
                                           // 27.893102 by the midpoint rule on 4000 x 4000 to 16000 x
                                           // 16000 chords along A's normal, the same integration giving
                                           // both caps' volumes to 1e-6.
                                           HarnessPieces{"curved_102", Solid_curved_102, BoxA_curved_102,
                                                         BoxB_curved_102, false, 27.8929, 27.8933},
                                           // Seed 88: one torus, two slabs. The lower planes' sections
                                           // of the torus cross at 18 degrees, on the border of A's torus
                                           // face; the edges through that crossing got two vertices
                                           // 0.0025 apart (the curve/curve intersection answered the
                                           // first point of a shallow crossing, not where the curves
                                           // meet), the plane/plane edge ended at one of them and the
                                           // shells did not close ("TopObIntOpenShell" in the order
                                           // (B, A)). The bounds: 39.58154 by the midpoint rule on
                                           // 2000 x 2000 columns along the axis (r, angle), the exact
                                           // chord clipped by both boxes, falling as the grid grows
                                           // (39.58206 on 500, 39.58162 on 1000).
                                           HarnessPieces{"curved_88", Solid_curved_88, BoxA_curved_88,
                                                         BoxB_curved_88, true, 39.5813, 39.5817},
                                           // Seed 118: one cylinder of two halves, A and B half-spaces
                                           // whose normals lie 21 degrees apart. A pcurve of the result
                                           // left its edge's curve by 0.02 ("TopObIntPCurveCourse" in the
                                           // union (A, B), the union and the difference (B, A)), and the
                                           // intersection (B, A) answered an empty body. It holds since a
                                           // shallow curve/curve contact answers where the curves meet
                                           // closest (seed 88). The bounds: 16.93732105 from the exact area
                                           // of each section across the axis (the disc clipped by both
                                           // boxes' planes, by Green's theorem over its arcs and chords),
                                           // by the midpoint rule on 4000, 16000 and 64000 sections along
                                           // the axis (16.937321064, .053, .052), the same integration
                                           // giving V(A) and V(B) to 1e-9.
                                           HarnessPieces{"curved_118", Solid_curved_118, BoxA_curved_118,
                                                         BoxB_curved_118, true, 16.9373, 16.93734},
                                           // Seed 159: one torus, two slabs. B's lower plane face is an
                                           // annulus (the torus cut across its tube), and A's plane cuts it
                                           // from the outer ring to the inner one twice. The partition of
                                           // that face took the inner ring's start, reached by the cuts and
                                           // already in a region, for a contour left to place, and added
                                           // the region to itself again: a face of three equal loops
                                           // ("TopObIntOpenShell" in the union of both orders, the
                                           // intersection and the difference (B, A)). The bounds: 97.35362
                                           // by the midpoint rule on 16000 x 16000 columns along the axis
                                           // (r, angle), the exact chord clipped by both boxes, falling as
                                           // the grid grows (97.35392 on 2000, 97.35364 on 8000).
                                           HarnessPieces{"curved_159", Solid_curved_159, BoxA_curved_159,
                                                         BoxB_curved_159, true, 97.3535, 97.3537},
                                           // Seed 165: one torus, A and B half-spaces. B's plane passes
                                           // 0.00045 from a meridian circle of the torus bounding A's
                                           // faces, without crossing it: the pieces' section curve and
                                           // that circle touch, within the resolution along 0.085 of it.
                                           // B's section has a vertex at the touch; the edge/edge pairs
                                           // took each edge's stretch for an overlap and made vertices at
                                           // its far ends too, where the curves part by a resolution
                                           // (an empty intersection reported as success in the order
                                           // (B, A), "TopObIntPCurveEnds", "TopObIntOpenShell",
                                           // "TopObIntCoincidentEdges" elsewhere). The bounds: 20.80997
                                           // by the midpoint rule on 8000 x 8000 columns along the axis
                                           // (r, angle), the exact chord clipped by both boxes' planes,
                                           // falling as the grid grows (20.81019 on 1000, 20.80999 on
                                           // 4000); the same integration gives V(A) 47.85573 and V(B)
                                           // 42.26637.
                                           HarnessPieces{"curved_165", Solid_curved_165, BoxA_curved_165,
                                                         BoxB_curved_165, true, 20.8097, 20.8102},
                                           // The same pieces moved by the turned frame.
                                           HarnessPieces{"curved_165_turned", Solid_curved_165_turned,
                                                         BoxA_curved_165_turned, BoxB_curved_165_turned, true,
                                                         20.8097, 20.8102}));

}  // namespace
