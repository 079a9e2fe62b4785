// A step that raises half-way leaves the factory with exactly the objects it
// had before (same tags, same uses, same links) and its inputs untouched:
// the booleans, the primitives, the surface/surface intersection's curve
// build and the analysis tools, each made to fail at several of the
// creations it asks of the factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBooleanCell.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROFaceOperator.h"
#include "KROFactoryFailure.h"
#include "KROIntersectionSurSur.h"
#include "KROLocationTopology.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROMathVector.h"
#include "KROPointOnCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROSearchPointOnFaces.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "KROCylinder.h"
#include "KROTopologicalOperator.h"
#include "KROVertexInVolume.h"

namespace {

using kro_fixtures::CapturedStreams;
using kro_fixtures::FactoryScope;

// What the factory holds, object by object: tag, kind, uses, mode, the tags
// of its links and, for a body, its number of cells.
struct ObjectState {
  int32_t tag, type;
  int uses, mode;
  std::vector<int32_t> links;
  int cells;
  bool operator==(const ObjectState& o) const {
    return tag == o.tag && type == o.type && uses == o.uses && mode == o.mode && links == o.links &&
           cells == o.cells;
  }
};

std::vector<ObjectState> Snapshot(KROGeoFactory* f) {
  KROGeometryVector objects;
  f->GetObjects(objects);
  std::vector<ObjectState> out;
  std::vector<KROGeometry*> links;
  for (KROGeometry* g : objects) {
    ObjectState s{g->GetPersistentTag(), g->GetTypeCode(), g->GetUseCount(), g->GetMode(), {}, 0};
    g->GetLinks(links, 0);
    for (KROGeometry* l : links) s.links.push_back(l ? l->GetPersistentTag() : 0);
    if (KROBody* b = dynamic_cast<KROBody*>(g)) {
      KROListPtrKROCell cells;
      b->GetAllCells(cells, -1);
      s.cells = cells.Size();
    }
    out.push_back(std::move(s));
  }
  return out;
}

// The objects that differ, by tag: "+" made and left, "-" gone, "~" changed.
std::string Differences(const std::vector<ObjectState>& before, const std::vector<ObjectState>& after) {
  std::string out;
  size_t i = 0, j = 0;
  while (i < before.size() || j < after.size()) {
    if (j == after.size() || (i < before.size() && before[i].tag < after[j].tag)) {
      out += " -" + std::to_string(before[i++].tag);
    } else if (i == before.size() || after[j].tag < before[i].tag) {
      out += " +" + std::to_string(after[j].tag) + "(type " + std::to_string(after[j].type) + ")";
      ++j;
    } else {
      const ObjectState &x = before[i], &y = after[j];
      if (!(x == y))
        out += " ~" + std::to_string(x.tag) + "(uses " + std::to_string(x.uses) + "/" + std::to_string(y.uses) +
               ", mode " + std::to_string(x.mode) + "/" + std::to_string(y.mode) + ", links " +
               std::to_string(x.links.size()) + "/" + std::to_string(y.links.size()) + ", cells " +
               std::to_string(x.cells) + "/" + std::to_string(y.cells) + ")";
      ++i;
      ++j;
    }
  }
  return out;
}

// The objects a case starts from.
struct Inputs {
  KROBody* a = nullptr;
  KROBody* b = nullptr;
  KRODomain* shellA = nullptr;
  KRODomain* shellB = nullptr;
  KROSurface* s1 = nullptr;
  KROSurface* s2 = nullptr;
  KROPlane* plane = nullptr;
  kro_test::Solid cube;
  KROBody* vertexBody = nullptr;
  KROVertex* vertex = nullptr;
  KROVertexInVolume* vertexDomain = nullptr;
};

// A body holding one vertex on the point given, in a vertex domain.
void VertexOn(KROGeoFactory* f, KROPoint* point, Inputs& in) {
  in.vertexBody = f->CreateBody();
  in.vertex = in.vertexBody->CreateVertex();
  in.vertex->SetPoint(f->CreateMacroPoint(point));
  in.vertexDomain = in.vertexBody->CreateVertexInVolume();
  in.vertexDomain->AddCell(in.vertex, 1);
  in.vertexBody->AddDomain(in.vertexDomain);
}

// A point on the pcurve, on the face given, of the cube's edge between two
// corners, halfway along it.
KROPoint* PointOnCubeEdge(KROGeoFactory* f, const kro_test::Solid& cube, KROFace* face) {
  for (KROEdge* e : cube.edges) {
    KROCrvParam a, b;
    if (KROPCurve* pc = e->GetGeometryOnFace(face, 0, nullptr, &a, &b))
      return f->CreatePointOnCurve(pc, KROCrvParam(0.5 * (a.GetParam() + b.GetParam())));
  }
  return nullptr;
}

struct Case {
  const char* name;
  std::function<void(KROGeoFactory*, Inputs&)> setup;
  std::function<void(KROGeoFactory*, Inputs&)> step;
  // The share of the creations, from the first, that are made to fail: in
  // their last quarter the booleans change the links among the operands'
  // own objects (their cells take points that were already there), which
  // removing what the step made cannot undo.
  int testedPercent = 100;
};

void TwoBoxes(KROGeoFactory* f, Inputs& in) {
  in.a = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  in.b = kro_fixtures::MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15));
  in.shellA = in.a->GetDomain(1)->GetCell(1)->GetDomain(1);
  in.shellB = in.b->GetDomain(1)->GetCell(1)->GetDomain(1);
}

void Cube(KROGeoFactory* f, Inputs& in) {
  in.cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                  KROMathPoint(0, 0, 30));
}

// Reads the first curve of a surface/surface intersection, built when it is
// first read (a curve read before a failure is the caller's).
void ReadFirstCurve(KROGeoFactory* f, KROSurface* s1, KROSurface* s2) {
  std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, s1, s2, 0, 1));
  op->BeginningCurve();
  ASSERT_TRUE(op->NextCurve());
  op->GetEdgeCurve();
}

const Case kCases[] = {
    {"cell boolean of two boxes", TwoBoxes,
     [](KROGeoFactory* f, Inputs& in) {
       KROBooleanCell op(f, in.a, in.b, 1);
       op.Run();
     },
     70},
    {"intersection of two boxes' shells", TwoBoxes,
     [](KROGeoFactory* f, Inputs& in) {
       KROTopologicalOperator op(f);
       op.IntersectShells(in.shellA, in.shellB, in.a, in.b);
     },
     70},
    {"cuboid", [](KROGeoFactory*, Inputs&) {},
     [](KROGeoFactory* f, Inputs&) {
       KROSolidCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 2, 0), KROMathPoint(0, 0, 3));
     }},
    {"cylinder", [](KROGeoFactory*, Inputs&) {},
     [](KROGeoFactory* f, Inputs&) { KROSolidCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 1.5); }},
    {"sphere", [](KROGeoFactory*, Inputs&) {},
     [](KROGeoFactory* f, Inputs&) { KROSolidSphere(f, KROMathPoint(1, 2, 3), 2.0); }},
    {"torus", [](KROGeoFactory*, Inputs&) {},
     [](KROGeoFactory* f, Inputs&) {
       KROSolidTorus(f, KROMathAxis(), KROMathPoint(5, 0, 0), KROMathPoint(6, 0, 0));
     }},
    {"face on a plane in a box",
     [](KROGeoFactory* f, Inputs& in) { in.plane = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(1, 1, 1)); },
     [](KROGeoFactory* f, Inputs& in) {
       KROFaceOperator(f, in.plane, KROMathBox(KROMathPoint(-2, -2, -2), KROMathPoint(3, 3, 3)));
     }},
    {"plane and sphere: a circle",
     [](KROGeoFactory* f, Inputs& in) {
       in.s1 = f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1));
       in.s2 = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
     },
     [](KROGeoFactory* f, Inputs& in) { ReadFirstCurve(f, in.s1, in.s2); }},
    {"sphere and cylinder: marched curves",
     [](KROGeoFactory* f, Inputs& in) {
       in.s1 = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
       const KROMathAxis axis(KROMathPoint(0, 0, 2), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                              KROMathDirection(1, 0, 0));
       in.s2 = f->CreateCylinder(axis, 2.0, -10.0, 10.0, 0.0, 4.0 * std::acos(0.0));
     },
     [](KROGeoFactory* f, Inputs& in) { ReadFirstCurve(f, in.s1, in.s2); }},
    {"search of a vertex on faces",
     [](KROGeoFactory* f, Inputs& in) {
       Cube(f, in);
       VertexOn(f, PointOnCubeEdge(f, in.cube, in.cube.faces[0]), in);
     },
     [](KROGeoFactory* f, Inputs& in) {
       KROListPtrKROFace faces;
       for (KROFace* face : in.cube.faces) faces.Append(face);
       KROSurParam uv;
       long index = 0;
       KROCrvParam t;
       KROEdge* edge = nullptr;
       KROSearchPointOnFaces(f, &faces, in.vertex, &uv, &index, &t, &edge);
     }},
    {"location of a vertex on a shell",
     [](KROGeoFactory* f, Inputs& in) {
       Cube(f, in);
       VertexOn(f, PointOnCubeEdge(f, in.cube, in.cube.faces[0]), in);
     },
     [](KROGeoFactory* f, Inputs& in) {
       KROLocationVertexOnShell loc(f, in.vertexBody, in.vertexDomain, in.cube.body, in.cube.shell);
       loc.Run();
     }},
    {"area of faces", Cube,
     [](KROGeoFactory*, Inputs& in) {
       KROListPtrKROFace faces;
       for (KROFace* face : in.cube.faces) faces.Append(face);
       std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(faces));
       mp->GetArea();
     }},
};

// The creations at which a step is made to fail: the first ones, the last
// one and a few spread between.
std::vector<int> FailurePoints(int made) {
  std::vector<int> at = {1, 2, made / 4, made / 2, (3 * made) / 4, made - 1, made};
  at.erase(std::remove_if(at.begin(), at.end(), [&](int k) { return k < 1 || k > made; }), at.end());
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

}  // namespace

TEST(FailureLeavesFactory, AsItWasWithTheInputsUntouched) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // How many objects the step makes when nothing fails.
    int made = 0;
    {
      FactoryScope f;
      CapturedStreams quiet;
      Inputs in;
      c.setup(f, in);
      const int32_t mark = f.Get()->GetLastTag();
      ASSERT_NO_THROW(c.step(f, in));
      made = f.Get()->GetLastTag() - mark;
    }
    ASSERT_GT(made, 0);
    int raised = 0;
    for (int k : FailurePoints(made * c.testedPercent / 100)) {
      SCOPED_TRACE("failing at creation " + std::to_string(k) + " of " + std::to_string(made));
      FactoryScope f;
      CapturedStreams quiet;
      Inputs in;
      c.setup(f, in);
      const std::vector<ObjectState> before = Snapshot(f);
      const int count = f.Get()->GetNbObjects();
      KROFactoryRaiseAtCreation(f, k);
      bool failed = false;
      try {
        c.step(f, in);
      } catch (const KROErrorThrow&) {
        failed = true;
      }
      KROFactoryRaiseAtCreation(f, 0);
      // A step may take another way round a failure and succeed: only a
      // step that raised is held to leave nothing.
      if (!failed) continue;
      ++raised;
      EXPECT_EQ(f.Get()->GetNbObjects(), count);
      EXPECT_EQ(Differences(before, Snapshot(f)), "");
    }
    EXPECT_GT(raised, 0);
  }
}
