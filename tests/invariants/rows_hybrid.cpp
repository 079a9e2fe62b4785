// Rows of the hybrid operators, on a random skin (planar polygons of one or
// two domains, a whole turned sphere, a whole turned torus, a spline patch,
// a cylinder with its seam) and a random plane through it:
//  - the split keeping one side and the split keeping the other: their
//    areas add up to the skin's;
//  - the intersection of the skin with the plane and of the plane with the
//    skin: the same wires (as many, of the same length, open ones with the
//    same ends).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybIntersect.h"
#include "KROHybSplit.h"
#include "KROInvariantProfiles.h"
#include "KROInvariants.h"
#include "KROKnotVector.h"
#include "KROMathBox.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"

namespace kro_invariants {
namespace {

// Areas and lengths from the mass properties agree to this fraction.
constexpr double kMeasureRelative = 1e-6;

double Area(const KROBody* body) {
  double total = 0;
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(faces[i])));
    total += mp->GetArea();
  }
  return total;
}

double Length(KROEdge* e) {
  std::unique_ptr<KRODynMassProperties1DOnEdge> mp(KRODynCreateMassProperties1DOnEdge(e));
  return mp->GetLength();
}

struct SkinCase {
  KROBody* skin = nullptr;
  KROBody* plane = nullptr;
  double size = 0;  // about the skin's diameter
};

SkinCase DrawSkin(Case& c, KROGeoFactory* f) {
  Random& r = c.Draw();
  SkinCase k;
  const KROMathAxis frame = r.Frame(KROMathPoint(r.Uniform(-3, 3), r.Uniform(-3, 3), r.Uniform(-3, 3)));
  switch (r.Pick(5)) {
    case 0: {
      std::vector<Polygon> polygons{DrawStar(r, 0, 0, r.Uniform(2, 6))};
      if (r.Coin()) polygons.push_back(DrawStar(r, 14, 0, r.Uniform(1, 4)));
      const std::string code =
          PolygonsCode(frame.GetOrigin(), frame.GetFirstDirection(), frame.GetSecondDirection(), polygons);
      c.Describe("KROBody* skin = " + code + ";");
      k.skin = PolygonsOnPlane(f, frame.GetOrigin(), frame.GetFirstDirection(), frame.GetSecondDirection(), polygons);
      k.size = 24;
      break;
    }
    case 1: {
      const double radius = r.Uniform(2, 6);
      c.Describe("KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, f->CreateSphere(" + Code(frame) + ", " +
                 Code(radius) + "));");
      k.skin = kro_fixtures::MakeSurfaceSkin(f, f->CreateSphere(frame, radius));
      k.size = 2 * radius;
      break;
    }
    case 2: {
      const double big = r.Uniform(3, 6), small = r.Uniform(0.8, big - 1);
      c.Describe("KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, f->CreateTorus(" + Code(frame) + ", " + Code(big) +
                 ", 0, 2 * KROPI, " + Code(small) + ", 0, 2 * KROPI));");
      k.skin = kro_fixtures::MakeSurfaceSkin(f, f->CreateTorus(frame, big, 0, 2 * KROPI, small, 0, 2 * KROPI));
      k.size = 2 * (big + small);
      break;
    }
    case 3: {
      std::vector<KROMathPoint> poles;
      std::string code = "{";
      const double bump = r.Uniform(0.5, 3);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          poles.push_back(frame.EvalPoint(3.0 * i - 4.5, 3.0 * j - 4.5, r.Uniform(-bump, bump)));
          code += (i + j ? ", " : "") + Code(poles.back());
        }
      c.Describe("KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, f->CreateNurbsSurface(KROKnotVector::Uniform(3, "
                 "1), KROKnotVector::Uniform(3, 1), " +
                 code + "}));");
      k.skin = kro_fixtures::MakeSurfaceSkin(
          f, f->CreateNurbsSurface(KROKnotVector::Uniform(3, 1), KROKnotVector::Uniform(3, 1), poles));
      k.size = 14;
      break;
    }
    default: {
      // About the z axis through the origin, heights 0 to h: the plane is
      // drawn about its middle.
      const double radius = r.Uniform(2, 5), height = r.Uniform(3, 10);
      c.Describe("KROBody* skin = kro_test::BuildCylinderSkin(f, " + Code(radius) + ", " + Code(height) + ").body;");
      k.skin = kro_test::BuildCylinderSkin(f, radius, height).body;
      k.size = std::max(2 * radius, height);
      const KROMathPoint middle(r.Uniform(-0.5, 0.5) * radius, r.Uniform(-0.5, 0.5) * radius, height / 2);
      const KROMathVector normal = r.Direction();
      const KROMathPoint origin = middle + normal * r.Uniform(-0.3, 0.3) * k.size;
      const double reach = 2 * k.size + 10;
      const KROMathPoint low = origin - KROMathVector(reach, reach, reach), high = origin + KROMathVector(reach, reach, reach);
      const KROMathBox box(low, high);
      c.Describe("KROBody* plane = kro_fixtures::MakePlanarSkin(f, " + Code(origin) + ", " + Code(normal) +
                 ", KROMathBox(" + Code(low) + ", " + Code(high) + "));");
      k.plane = kro_fixtures::MakePlanarSkin(f, origin, normal, box);
      return k;
    }
  }
  // A plane through a point near the frame's origin, turned at random.
  const KROMathVector normal = r.Direction();
  const KROMathPoint origin = frame.GetOrigin() + normal * r.Uniform(-0.3, 0.3) * k.size;
  const double reach = 2 * k.size + 10;
  const KROMathPoint low = origin - KROMathVector(reach, reach, reach), high = origin + KROMathVector(reach, reach, reach);
      const KROMathBox box(low, high);
  c.Describe("KROBody* plane = kro_fixtures::MakePlanarSkin(f, " + Code(origin) + ", " + Code(normal) +
             ", KROMathBox(" + Code(low) + ", " + Code(high) + "));");
  k.plane = kro_fixtures::MakePlanarSkin(f, origin, normal, box);
  return k;
}

void CheckSplitAreas(Case& c) {
  kro_fixtures::FactoryScope f;
  const SkinCase k = DrawSkin(c, f);
  const double whole = Area(k.skin);
  double sides[2] = {0, 0};
  int kept = 0;
  for (int side = 0; side < 2; ++side) {
    const KROHybSelectionMode mode = side ? KROHybSelection2 : KROHybSelection1;
    std::unique_ptr<KROHybOperator> op(
        CreateHybSplitShell(f, k.skin, k.plane, mode, KROHybExtrapolationNone, 0, nullptr));
    // Null where the plane misses the skin.
    KROBody* result = op ? op->GetResult() : nullptr;
    if (result) {
      sides[side] = Area(result);
      ++kept;
    }
  }
  c.Note("skin " + Code(whole) + ", sides " + Code(sides[0]) + " and " + Code(sides[1]));
  if (kept == 1) c.Fail("one side of the split answers a body, the other none");
  if (kept == 2)
    c.Near("the areas of both sides add up to the skin's", sides[0] + sides[1], whole, kMeasureRelative * whole);
}

// What the tests compare of an intersection's wires: their number, their
// total length and the ends of the open ones.
struct Wires {
  int count = 0;
  double length = 0;
  std::vector<KROMathPoint> ends;
};

Wires Intersect(Case& c, KROGeoFactory* f, KROBody* first, KROBody* second, const std::string& order) {
  Wires w;
  std::unique_ptr<KROHybOperator> op(CreateHybIntersect(f, first, second, nullptr));
  if (!op) {
    c.Fail("no intersection operator " + order);
    return w;
  }
  op->Run();
  KROBody* result = op->GetResult();
  if (!result) return w;
  for (int i = 1; i <= result->GetNbDomains(); ++i) {
    KRODomain* wire = result->GetDomain(i);
    if (wire->GetLowDimension() != 1) continue;
    ++w.count;
    std::vector<KROVertex*> free;
    for (int k = 1; k <= wire->GetNbCellUses(); ++k) {
      auto* e = static_cast<KROEdge*>(wire->GetCell(k));
      w.length += Length(e);
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      for (KROVertex* v : {a, b}) {
        auto at = std::find(free.begin(), free.end(), v);
        if (at == free.end())
          free.push_back(v);
        else
          free.erase(at);
      }
    }
    for (KROVertex* v : free) w.ends.push_back(kro_fixtures::VertexPoint(v));
  }
  return w;
}

void CheckIntersectionOrders(Case& c) {
  kro_fixtures::FactoryScope f;
  const SkinCase k = DrawSkin(c, f);
  const Wires ab = Intersect(c, f, k.skin, k.plane, "(skin, plane)");
  const Wires ba = Intersect(c, f, k.plane, k.skin, "(plane, skin)");
  c.Note(std::to_string(ab.count) + " wires of length " + Code(ab.length) + ", " + std::to_string(ab.ends.size()) +
         " ends; the other order " + std::to_string(ba.count) + ", " + Code(ba.length));
  if (ab.count != ba.count)
    c.Fail("(skin, plane) gives " + std::to_string(ab.count) + " wires, (plane, skin) " + std::to_string(ba.count));
  c.Near("the wires' length in both orders", ba.length, ab.length, kMeasureRelative * std::max(1.0, ab.length));
  if (ab.ends.size() != ba.ends.size()) {
    c.Fail("(skin, plane) gives " + std::to_string(ab.ends.size()) + " wire ends, (plane, skin) " +
           std::to_string(ba.ends.size()));
    return;
  }
  const double resolution = f.Get()->GetResolution(0);
  for (const KROMathPoint& p : ab.ends) {
    double nearest = 1e300;
    for (const KROMathPoint& q : ba.ends) nearest = std::min(nearest, p.DistanceTo(q));
    if (nearest > resolution) c.Fail("the wire end " + Code(p) + " of (skin, plane) is no end of (plane, skin)");
  }
}

// The first seeds, and seeds of two-domain planar skins where the plane
// misses one domain.
std::vector<uint64_t> SplitSeeds() {
  std::vector<uint64_t> seeds = Seeds(1, 12);
  for (int s : {115, 129, 217, 221, 228, 259, 268, 367, 372, 1011, 1030, 1105, 1130, 1141, 1156, 1167, 1195, 1199, 1278})
    seeds.push_back(static_cast<uint64_t>(s));
  return seeds;
}

const bool registered[] = {
    Register({"SplitAreasAddUp", "", SplitSeeds(), CheckSplitAreas}),
    Register({"IntersectionInBothOrders", "", Seeds(1, 12), CheckIntersectionOrders}),
};

}  // namespace
}  // namespace kro_invariants
