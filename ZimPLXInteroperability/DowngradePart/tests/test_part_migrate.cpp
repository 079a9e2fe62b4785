// A part document translated into its older model: two datums into the
// "KROGEO3D" container, a box and a cylinder (in place, then turned about
// an oblique axis and moved) into a new "KROSOLCR" container as one older
// solid each, read back through the older routines (faces, edges, volume
// and centre by the divergence theorem against their closed forms), the
// generic naming carried onto the older objects, the translation recorded
// and the model saved and read back to the same bytes; the reading's
// refusals and edge cases; the generic naming on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <memory>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KRODocument.h"
#include "KRODowngradeErrors.h"
#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyTypes.h"
#include "KROLine.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPartDocument.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROPyxToZimPart.h"
#include "KROPyxToZimTrace.h"
#include "KROTrace.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace {

const double kPi = std::acos(-1.0);
// Volumes of planar solids against their closed forms, as a share.
constexpr double kShare = 1.0e-6;

// Turned 30 degrees about (1, 2, 3) / sqrt(14), then moved by (7, -4, 2).
struct Placement {
  bool turned;
  KROMathVector Dir(const KROMathVector& v) const {
    if (!turned) return v;
    const KROMathVector axis = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
    const double a = kPi / 6, cs = std::cos(a), sn = std::sin(a);
    return v * cs + (axis ^ v) * sn + axis * ((axis * v) * (1 - cs));
  }
  KROMathPoint Point(double x, double y, double z) const {
    const KROMathVector moved = Dir(KROMathVector(x, y, z));
    const KROMathVector shift = turned ? KROMathVector(7, -4, 2) : KROMathVector(0, 0, 0);
    return KROMathPoint(0, 0, 0) + moved + shift;
  }
};

class PartMigrate : public ::testing::Test {
 protected:
  void SetUp() override {
    model = NOVRAModel::Create("part");
    int32_t err = 0;
    EXPECT_EQ(gircur(model, root, err), 0);
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    part = static_cast<KROPart*>(KRODocument::Create("KROPart", KROUnicodeString("part")));
    part->SetFactory(factory);
    KROImplementationNOVRA* rootObject = KROLegacyBindElement(model, root);
    part->SetRootContainer(rootObject);
    rootObject->Release();
  }
  void TearDown() override {
    if (part) part->Release();
    KROZimReleaseViews(model->GetNumber());
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  // The live elements a workspace holds, by (type, subtype); the
  // workspace left out.
  std::multiset<std::pair<int32_t, int32_t>> Held(int32_t workspace) {
    std::multiset<std::pair<int32_t, int32_t>> out;
    model->EntityFromJele(root)->MakeCurrent();
    for (int32_t e = 1;; ++e) {
      int32_t type = 0, subtype = 0, ws = 0;
      const int32_t answer = lectyp(e, type, subtype);
      if (answer == KROLegacyErrErased) continue;
      if (answer) break;
      if (e != workspace && recwsp(e, ws) == 0 && ws == workspace) out.insert({type, subtype});
    }
    return out;
  }
  int32_t Workspace(const char* type) {
    for (int i = 0; i < part->GetContainerCount(); ++i)
      if (part->GetContainerType(i) == type) return GetNOVRAJele(part->GetContainer(i));
    return 0;
  }
  int Count(const char* type) {
    int n = 0;
    for (int i = 0; i < part->GetContainerCount(); ++i) n += part->GetContainerType(i) == type;
    return n;
  }
  std::vector<int32_t> Links(int32_t element) {
    std::vector<int32_t> out;
    EXPECT_EQ(KROLegacyLinks(element, out), 0);
    return out;
  }
  // Faces and distinct edge curves of an older solid's lumps.
  std::pair<int, int> Cells(int32_t solid) {
    std::set<int32_t> curves;
    int faces = 0;
    int32_t previous = 0, next = 0;
    for (int guard = 0; guard < 100; ++guard) {
      if (lecchn(KROLegacyChainMembers, solid, previous, next) || next == solid) break;
      previous = next;
      for (int32_t face : Links(next)) {
        ++faces;
        for (int32_t loop : Links(face))
          for (int32_t use : Links(loop)) {
            int32_t curve = 0, existing = 0, err = 0;
            EXPECT_EQ(gscted(model, use, curve, existing, err), 0);
            curves.insert(curve);
          }
      }
    }
    return {faces, static_cast<int>(curves.size())};
  }
  NOVRAModel* model = nullptr;
  int32_t root = 0;
  KROGeoFactory* factory = nullptr;
  KROPart* part = nullptr;
};

int32_t ErrorOf(KRODocument* document, int& code, unsigned& id) {
  id = 0;
  KRO_TRY { PyxToZimPartMigrate(document, code); }
  KRO_CATCH(PyxToZimTransformationInternalError, e) {
    id = e->GetId();
    return PyxToZimGetErrorNum(e);
  }
  KRO_ENDTRY
  return 0;
}

}  // namespace

TEST_F(PartMigrate, DatumsBoxAndCylinderGoToTheirContainersInPlaceAndTurned) {
  double pointTolerance = 0, curveTolerance = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t err = 0;
  ASSERT_EQ(girtol(model, pointTolerance, curveTolerance, t3, t4, t5, err), 0);
  for (const Placement at : {Placement{false}, Placement{true}}) {
    SCOPED_TRACE(at.turned ? "turned" : "in place");
    TearDown();
    SetUp();
    ASSERT_EQ(girtol(model, pointTolerance, curveTolerance, t3, t4, t5, err), 0);
    const KROCrvLimits limits(KROCrvParam(0.0), KROCrvParam(10.0));
    KROGeometry* plane = factory->CreatePlane(at.Point(0, 0, 0), at.Dir(KROMathVector(0, 0, 1)));
    KROGeometry* line = factory->CreateLine(at.Point(1, 2, 3), at.Dir(KROMathVector(0, 0.6, 0.8)), &limits);
    KROBody* box = kro_fixtures::MakeCuboid(factory, at.Point(0, 0, 0), at.Point(10, 0, 0), at.Point(0, 20, 0),
                                            at.Point(0, 0, 30));
    KROBody* cylinder = kro_fixtures::MakeCylinder(factory, at.Point(40, 0, 0), at.Point(40, 0, 10), 5);
    ASSERT_TRUE(box && cylinder);
    part->CreateVisuBodyContainer();
    part->AddVisuBody(2, plane);
    part->AddVisuBody(2, line);
    part->AddVisuBody(3, line);  // others: not read after fewer than three datums
    part->AddVisuBody(1, box);
    part->AddVisuBody(1, cylinder);
    // The generic naming: a scope per body, a node naming a face of the
    // box, a scope of no body.
    KROBrpGraph* graph = part->CreateBrepContainer();
    KROBrpScope* boxScope = graph->CreateScope();
    KROBrpScope* cylinderScope = graph->CreateScope();
    KROBrpScope* emptyScope = graph->CreateScope();
    KROListPtrKROBaseUnknown objects;
    objects.Append(box);
    boxScope->SetAssociatedObjects(objects);
    objects.RemoveAll();
    objects.Append(cylinder);
    cylinderScope->SetAssociatedObjects(objects);
    objects.RemoveAll();
    objects.Append(plane);
    emptyScope->SetAssociatedObjects(objects);
    KROListPtrKROCell boxFaces, cylinderFaces, cylinderEdges, before;
    box->GetAllCells(boxFaces, 2);
    cylinder->GetAllCells(cylinderFaces, 2);
    cylinder->GetAllCells(cylinderEdges, 1);
    box->GetAllCells(before);
    objects.RemoveAll();
    objects.Append(boxFaces[1]);
    KROBrpObject* node = graph->CreateNode(boxScope);
    node->SetAssociatedObjects(objects);
    const int objectsBefore = factory->GetNbObjects();

    int code = -1;
    PyxToZimPartMigrate(part, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Count("KROGEO3D"), 1);
    EXPECT_EQ(Count("KROSOLCR"), 1);
    EXPECT_EQ(Count("KROPyxToZimCont"), 1);
    // The datums: a plane and a line, nothing else.
    const auto geo = Held(Workspace("KROGEO3D"));
    EXPECT_EQ(geo.size(), 2u);
    EXPECT_EQ(geo.count({KROLegacyPlane, 1}), 1u);
    EXPECT_EQ(geo.count({KROLegacyLine, 1}), 1u);
    // Two older solids, named by their bodies' scopes.
    const int32_t solcr = Workspace("KROSOLCR");
    EXPECT_EQ(Held(solcr).count({KROLegacySolidRoot, KROLegacySolidSubtype}), 2u);
    ASSERT_EQ(boxScope->GetAssociatedObjects().Size(), 1);
    ASSERT_EQ(cylinderScope->GetAssociatedObjects().Size(), 1);
    EXPECT_EQ(emptyScope->GetAssociatedObjects().Size(), 0);
    const int32_t boxSolid = GetNOVRAJele(boxScope->GetAssociatedObjects()[1]);
    const int32_t cylinderSolid = GetNOVRAJele(cylinderScope->GetAssociatedObjects()[1]);
    model->EntityFromJele(root)->MakeCurrent();
    for (int32_t solid : {boxSolid, cylinderSolid}) {
      int32_t type = 0, subtype = 0, ws = 0;
      ASSERT_EQ(lectyp(solid, type, subtype), 0);
      EXPECT_EQ(type, KROLegacySolidRoot);
      EXPECT_EQ(subtype, KROLegacySolidSubtype);
      EXPECT_EQ(recwsp(solid, ws), 0);
      EXPECT_EQ(ws, solcr);
    }
    EXPECT_EQ(Cells(boxSolid), std::make_pair(6, 12));
    EXPECT_EQ(Cells(cylinderSolid), std::make_pair(cylinderFaces.Size(), cylinderEdges.Size()));
    double volume = 0, centre[3];
    ASSERT_EQ(ansvo(model, boxSolid, volume, centre, err), 0);
    EXPECT_NEAR(volume, 6000, 6000 * kShare);
    EXPECT_LT(KROMathPoint(centre[0], centre[1], centre[2]).DistanceTo(at.Point(5, 10, 15)), 30 * kShare);
    // The box's older solid read back as a newer body through the older
    // views: its cells.
    auto* back = dynamic_cast<KROBody*>(boxScope->GetAssociatedObjects()[1]);
    ASSERT_NE(back, nullptr);
    for (int16_t dim : {2, 1, 0}) {
      KROListPtrKROCell cells;
      back->GetAllCells(cells, dim);
      EXPECT_EQ(cells.Size(), dim == 2 ? 6 : dim == 1 ? 12 : 8) << dim;
    }
    // The cylinder's volume on its fitted faces (slow to integrate: the
    // turned one only; the translation's own tests take it in place).
    if (at.turned) {
      ASSERT_EQ(ansvo(model, cylinderSolid, volume, centre, err), 0);
      EXPECT_NEAR(volume, 250 * kPi, 150 * kPi * curveTolerance);  // within A t of the fitted faces
      EXPECT_LT(KROMathPoint(centre[0], centre[1], centre[2]).DistanceTo(at.Point(40, 0, 5)), curveTolerance);
    }
    // The node names the older face made from the box's face.
    ASSERT_EQ(node->GetAssociatedObjects().Size(), 1);
    int32_t type = 0, subtype = 0;
    ASSERT_EQ(lectyp(GetNOVRAJele(node->GetAssociatedObjects()[1]), type, subtype), 0);
    EXPECT_EQ(type, KROLegacyFace);
    // The newer bodies keep their cells; no scratch geometry is left.
    KROListPtrKROCell after;
    box->GetAllCells(after);
    EXPECT_EQ(after.Size(), before.Size());
    EXPECT_EQ(factory->GetNbObjects(), objectsBefore);
    // The model saves, reads back and saves to the same bytes.
    std::vector<std::vector<unsigned char>> first, second;
    ASSERT_EQ(gimwriteRecords(model, first, err), 0);
    NOVRAModel* read = nullptr;
    ASSERT_EQ(gimreadRecords(first, read, err), 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(gimwriteRecords(read, second, err), 0);
    EXPECT_EQ(first, second);
    NOVRAModel::Close(read);
  }
}

TEST_F(PartMigrate, ReadingRefusalsAndEdgeCases) {
  int code = -1;
  unsigned id = 0;
  // A document holding no part: 0x20005 (code 23).
  KRODocument* product = KRODocument::Create("KROProduct", KROUnicodeString("product"));
  EXPECT_EQ(ErrorOf(product, code, id), 23);
  EXPECT_EQ(id, 0x20005u);
  product->Release();
  // Bodies shown but no B-rep container: 0x20004 (code 22), nothing made,
  // the newer factory and the older model as they were, the older calls'
  // brackets balanced.
  part->CreateVisuBodyContainer();
  part->AddVisuBody(1, kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 2, 3)));
  const int objects = factory->GetNbObjects();
  std::vector<std::vector<unsigned char>> before, after;
  int32_t err = 0;
  ASSERT_EQ(gimwriteRecords(model, before, err), 0);
  const int32_t misuses = KROLegacyBracketMisuses();
  EXPECT_EQ(ErrorOf(part, code, id), 22);
  EXPECT_EQ(id, 0x20004u);
  EXPECT_EQ(part->GetContainerCount(), 0);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(factory->GetNbObjects(), objects);
  ASSERT_EQ(gimwriteRecords(model, after, err), 0);
  EXPECT_EQ(before, after);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
  EXPECT_EQ(KROLegacyBracketMisuses(), misuses);
  // No geometry container: 0x20004 before anything is read or made.
  KROPart* bare = static_cast<KROPart*>(KRODocument::Create("KROPart", KROUnicodeString("bare")));
  EXPECT_EQ(ErrorOf(bare, code, id), 22);
  EXPECT_EQ(id, 0x20004u);
  EXPECT_EQ(bare->GetContainerCount(), 0);
  // A part kept in no older model (no root container): 0x20004, no
  // container made.
  bare->SetFactory(factory);
  EXPECT_EQ(ErrorOf(bare, code, id), 22);
  EXPECT_EQ(id, 0x20004u);
  EXPECT_EQ(bare->GetContainerCount(), 0);
  EXPECT_EQ(code, -1);
  bare->Release();
}

TEST_F(PartMigrate, PartsWithoutBodiesAndAnExistingDatumContainer) {
  // No visualised-body container (the early layout, datums only): the run
  // makes its containers, translates nothing and records no translation
  // without a B-rep container.
  int code = -1;
  PyxToZimPartMigrate(part, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Count("KROGEO3D"), 1);
  EXPECT_EQ(Count("KROSOLCR"), 1);
  EXPECT_EQ(Count("KROPyxToZimCont"), 0);
  EXPECT_TRUE(Held(Workspace("KROSOLCR")).empty());
  // Shown datums only, run again: the datum container is reused, a new
  // solid container made; the B-rep container now present records the
  // translation.
  const int32_t geo3d = Workspace("KROGEO3D");
  part->CreateVisuBodyContainer();
  part->AddVisuBody(2, factory->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 1, 1)));
  part->CreateBrepContainer()->CreateScope();
  code = -1;
  PyxToZimPartMigrate(part, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Count("KROGEO3D"), 1);
  EXPECT_EQ(Workspace("KROGEO3D"), geo3d);
  EXPECT_EQ(Count("KROSOLCR"), 2);
  EXPECT_EQ(Count("KROPyxToZimCont"), 1);
  EXPECT_EQ(Held(geo3d).size(), 1u);
  // An older model not in a sound state (a run of older calls left open):
  // the run completes, no translation recorded.
  autfon();
  code = -1;
  PyxToZimPartMigrate(part, code);
  autfof();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Count("KROPyxToZimCont"), 1);
  EXPECT_EQ(Held(geo3d).size(), 2u);
}

// Bodies no scope names: translated, the graph left as it was (no scope
// to find it from).
TEST_F(PartMigrate, BodiesWithoutScopesLeaveTheGraphAlone) {
  part->CreateVisuBodyContainer();
  KROBody* box = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  part->AddVisuBody(1, box);
  KROBrpGraph* graph = part->CreateBrepContainer();
  KROBrpScope* scope = graph->CreateScope();
  KROListPtrKROBaseUnknown named;
  named.Append(factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)));
  scope->SetAssociatedObjects(named);
  int code = -1;
  PyxToZimPartMigrate(part, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Held(Workspace("KROSOLCR")).count({KROLegacySolidRoot, KROLegacySolidSubtype}), 1u);
  ASSERT_EQ(scope->GetAssociatedObjects().Size(), 1);
  EXPECT_EQ(scope->GetAssociatedObjects()[1], named[1]);
  EXPECT_EQ(Count("KROPyxToZimCont"), 1);
}

// Datums too small for the older model: a segment of a plane's parameters
// gives no older element and no error (code 0), the plane translated; the
// same run with the trace on writes the operations' lines and gives the
// same result. A line too short for the older model fails with the
// creation error (code 5), the containers made so far kept. The trace
// level is back where it was each time.
TEST_F(PartMigrate, DatumsTooSmallTraceOnOrOff) {
  KROTrace& trace = PyxToZimTrace();
  const int activation = trace.GetLevel();
  for (int on : {0, 1}) {
    TearDown();
    SetUp();
    trace.SetActivation(on);
    part->CreateVisuBodyContainer();
    KROPlane* plane = factory->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(1, 1, 0));
    part->AddVisuBody(2, plane);
    part->AddVisuBody(2, factory->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(1.0e-4, 0.0), plane));
    const int level = PyxToZimRgIncr(0);
    int code = -1;
    if (on) testing::internal::CaptureStdout();
    PyxToZimPartMigrate(part, code);
    trace.Flush();
    fflush(stdout);
    const std::string out = on ? testing::internal::GetCapturedStdout() : std::string();
    EXPECT_EQ(PyxToZimRgIncr(0), level);
    EXPECT_EQ(code, 0);
    const auto geo = Held(Workspace("KROGEO3D"));
    EXPECT_EQ(geo.size(), 1u);
    EXPECT_EQ(geo.count({KROLegacyPlane, 1}), 1u);
    if (!on) continue;
    for (const char* line : {"--> PyxToZimPartMigrate\n", "  --> ReadPart\n", "    --> ReadPartByVisuBodies\n",
                             "        <-> mode = 2\n", "  <-- ReadPart OK\n", "  --> MigrPart\n",
                             "    <-> Part sans Body\n", "<-- PyxToZimPartMigrate OK\n"})
      EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
  }
  trace.SetActivation(activation);
  TearDown();
  SetUp();
  const KROCrvLimits tiny(KROCrvParam(0.0), KROCrvParam(1.0e-4));
  part->CreateVisuBodyContainer();
  part->AddVisuBody(2, factory->CreateLine(KROMathPoint(1, 2, 3), KROMathVector(0, 0.6, 0.8), &tiny));
  const int level = PyxToZimRgIncr(0);
  int code = -1, number = 0;
  KRO_TRY { PyxToZimPartMigrate(part, code); }
  KRO_CATCH(PyxToZimGeometryCreationError, e) { number = PyxToZimGetErrorNum(e); }
  KRO_ENDTRY
  EXPECT_EQ(number, 5);
  EXPECT_EQ(PyxToZimRgIncr(0), level);
  EXPECT_EQ(Count("KROGEO3D"), 1);
  EXPECT_EQ(Count("KROSOLCR"), 1);
  EXPECT_EQ(Count("KROPyxToZimCont"), 0);
  EXPECT_TRUE(Held(Workspace("KROGEO3D")).empty());
}

TEST(PartGenericNaming, ScopesAndNodesRewrittenFromTheLists) {
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  auto point = [&](double x) -> KROGeometry* { return factory->CreateCartesianPoint(KROMathPoint(x, 0, 0)); };
  // Input: a face-like object, the same again, then two bodies; output:
  // their images, position for position.
  KROGeometry* a = point(1);
  KROGeometry* b1 = point(2);
  KROGeometry* b2 = point(3);
  KROGeometry* stray = point(4);
  KROGeometry* a1 = point(11);
  KROGeometry* a2 = point(12);
  KROGeometry* o1 = point(13);
  KROGeometry* o2 = point(14);
  KROListPtrKROBaseUnknown input, output, one;
  for (KROGeometry* g : {a, a, b1, b2}) input.Append(g);
  for (KROGeometry* g : {a1, a2, o1, o2}) output.Append(g);
  auto owned = std::make_unique<KROBrpGraph>();  // gone before the factory closes
  KROBrpGraph& graph = *owned;
  KROBrpScope* s1 = graph.CreateScope();
  KROBrpScope* s2 = graph.CreateScope();
  one.Append(b1);
  s1->SetAssociatedObjects(one);
  one.RemoveAll();
  one.Append(b2);
  s2->SetAssociatedObjects(one);
  KROBrpObject* twice = graph.CreateNode(s1);
  KROBrpObject* missing = graph.CreateNode(s2);
  one.RemoveAll();
  one.Append(a);
  twice->SetAssociatedObjects(one);
  one.RemoveAll();
  one.Append(stray);
  missing->SetAssociatedObjects(one);
  const PyxToZimScopeList scopes{s1};
  EXPECT_EQ(MigrGenericNaming(&scopes, 2, input, output), 0);
  // Each scope its body's image; a node the images of each occurrence of
  // its object, in list order; a node whose object is not in the input
  // emptied.
  ASSERT_EQ(s1->GetAssociatedObjects().Size(), 1);
  EXPECT_EQ(s1->GetAssociatedObjects()[1], o1);
  ASSERT_EQ(s2->GetAssociatedObjects().Size(), 1);
  EXPECT_EQ(s2->GetAssociatedObjects()[1], o2);
  ASSERT_EQ(twice->GetAssociatedObjects().Size(), 2);
  EXPECT_EQ(twice->GetAssociatedObjects()[1], a1);
  EXPECT_EQ(twice->GetAssociatedObjects()[2], a2);
  EXPECT_EQ(missing->GetAssociatedObjects().Size(), 0);
  // No bodies: every scope emptied.
  EXPECT_EQ(MigrGenericNaming(&scopes, 0, output, output), 0);
  EXPECT_EQ(s1->GetAssociatedObjects().Size(), 0);
  EXPECT_EQ(s2->GetAssociatedObjects().Size(), 0);
  // No scope: nothing to rewrite.
  EXPECT_EQ(MigrGenericNaming(nullptr, 2, input, output), 0);
  owned.reset();
  PLXCloseRootContainer(factory);
}

// The early layout (no visualised-body container): the bodies are the
// result the part feature's attribute "ResultOUT" holds, translated with
// its scope; without the attribute, or with an empty one, the part holds
// datums only and no solid is made.
TEST_F(PartMigrate, EarlyLayoutBodiesFromTheResultAttribute) {
  KROBody* box = kro_fixtures::MakeCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                          KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  ASSERT_NE(box, nullptr);
  KROBrpScope* scope = part->CreateBrepContainer()->CreateScope();
  KROListPtrKROBaseUnknown associated;
  associated.Append(box);
  scope->SetAssociatedObjects(associated);
  int code = -1;
  // No attribute, then an empty one: nothing in the solid container.
  PyxToZimPartMigrate(part, code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Held(Workspace("KROSOLCR")).empty());
  part->CreateAttribute("ResultOUT");
  ASSERT_TRUE(part->HasAttribute("ResultOUT"));
  code = -1;
  PyxToZimPartMigrate(part, code);
  EXPECT_EQ(code, 0);
  int32_t solcr = 0;
  for (int i = 0; i < part->GetContainerCount(); ++i)
    if (part->GetContainerType(i) == "KROSOLCR") solcr = GetNOVRAJele(part->GetContainer(i));
  EXPECT_TRUE(Held(solcr).empty());
  // The result holding the box (and a plane, which is no body): one older
  // solid of the box, its 6 faces and 12 edges; the scope now names it.
  KROGeometry* plane = factory->CreatePlane(KROMathPoint(0, 0, 50), KROMathVector(0, 0, 1));
  part->SetAttributeResult("ResultOUT", {box, plane}, scope);
  code = -1;
  PyxToZimPartMigrate(part, code);
  EXPECT_EQ(code, 0);
  for (int i = 0; i < part->GetContainerCount(); ++i)
    if (part->GetContainerType(i) == "KROSOLCR") solcr = GetNOVRAJele(part->GetContainer(i));
  const std::multiset<std::pair<int32_t, int32_t>> held = Held(solcr);
  ASSERT_EQ(held.count({KROLegacySolidRoot, KROLegacySolidSubtype}), 1u);
  int32_t solid = 0;
  model->EntityFromJele(root)->MakeCurrent();
  for (int32_t e = 1;; ++e) {
    int32_t type = 0, subtype = 0, ws = 0;
    const int32_t answer = lectyp(e, type, subtype);
    if (answer == KROLegacyErrErased) continue;
    if (answer) break;
    if (type == KROLegacySolidRoot && subtype == KROLegacySolidSubtype && recwsp(e, ws) == 0 && ws == solcr)
      solid = e;
  }
  ASSERT_NE(solid, 0);
  EXPECT_EQ(Cells(solid), std::make_pair(6, 12));
  EXPECT_FALSE(scope->IsAssociatedTo(box));
}
