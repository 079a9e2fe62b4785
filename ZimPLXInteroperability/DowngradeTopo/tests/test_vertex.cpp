// Vertices and the domains of isolated vertices written as older points:
// through the translation entry (a vertex given twice converted once) and
// as a body's vertex domain sharing its vertex's point.
#include <gtest/gtest.h>

#include <vector>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KRODowngradeErrors.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMacroPoint.h"
#include "KROPoint.h"
#include "KROPyxToZimTranslate.h"
#include "KROPyxToZimVertex.h"
#include "KROVertex.h"
#include "KROVertexInVolume.h"
#include "NOVRAModel.h"

namespace {

constexpr double kExact = 1.0e-12;

class VertexTranslate : public ::testing::Test {
 protected:
  void SetUp() override {
    model = NOVRAModel::Create("vertices");
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    int32_t err = 0;
    EXPECT_EQ(giwpt(model, 0, 0, 0, anchor, err), 0);
    zim = KROLegacyContainerFactoryOf(model->GetNumber(), anchor);
  }
  void TearDown() override {
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  KROVertex* Vertex(KROBody* body, const KROMathPoint& p, bool macro) {
    KROVertex* v = body->CreateVertex();
    KROPoint* point = factory->CreateCartesianPoint(p);
    v->SetPoint(macro ? factory->CreateMacroPoint(point) : point);
    return v;
  }
  // The older point's record read back from the model.
  KROMathPoint Older(int element) {
    int32_t type = 0, err = 0;
    std::vector<double> record;
    EXPECT_EQ(girmat(model, element, type, record, err), 0);
    EXPECT_EQ(type, KROLegacyPoint);
    if (record.size() < 3) return KROMathPoint(0, 0, 0);
    return KROMathPoint(record[0], record[1], record[2]);
  }
  // The elements after the anchor that are alive.
  int Count() {
    model->EntityFromJele(anchor)->MakeCurrent();
    int n = 0;
    for (int32_t e = anchor + 1; e < anchor + 50; ++e) {
      int32_t type = 0, subtype = 0;
      if (lectyp(e, type, subtype) == 0) ++n;
    }
    return n;
  }
  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  KROGeoFactory* zim = nullptr;
  int32_t anchor = 0;
};

}  // namespace

TEST_F(VertexTranslate, VerticesBecomeOlderPointsOnceEach) {
  KROBody* body = factory->CreateBody();
  const KROMathPoint a(1.5, -2.25, 1.0e3), b(-7.0, 0.125, 3.0);
  KROVertex* first = Vertex(body, a, false);
  KROVertex* second = Vertex(body, b, true);  // on a macro point
  KROListPtrKROBaseUnknown objects;
  objects.Append(first);
  objects.Append(second);
  objects.Append(first);
  int code = -1;
  KROListPtrKROBaseUnknown r = PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code);
  ASSERT_EQ(r.Size(), 3);
  EXPECT_EQ(code, 0);
  for (int i = 1; i <= 3; ++i) ASSERT_NE(r[i], nullptr) << i;
  EXPECT_EQ(GetNOVRAJele(r[1]), GetNOVRAJele(r[3]));
  EXPECT_NE(GetNOVRAJele(r[1]), GetNOVRAJele(r[2]));
  EXPECT_EQ(Count(), 2);
  EXPECT_LT(Older(GetNOVRAJele(r[1])).DistanceTo(a), kExact);
  EXPECT_LT(Older(GetNOVRAJele(r[2])).DistanceTo(b), kExact);
  // Bound as points: the older views give the same coordinates.
  auto* bound = dynamic_cast<KROPoint*>(r[2]);
  ASSERT_NE(bound, nullptr);
  double x = 0, y = 0, z = 0;
  bound->GetCoord(x, y, z);
  EXPECT_LT(KROMathPoint(x, y, z).DistanceTo(b), kExact);
  // The marks of the call are gone; the vertices keep their points.
  int32_t mark = 0;
  const int32_t last = KROGiveUniqueAttributeKey();
  for (int32_t key = 1; key < last; ++key) EXPECT_FALSE(first->GetAttribute(key, mark)) << key;
  EXPECT_NE(second->GetPoint(), nullptr);
  for (int i = 1; i <= r.Size(); ++i) r[i]->Release();
}

TEST_F(VertexTranslate, VertexDomainSharesItsVertexsPoint) {
  KROBody* body = factory->CreateBody();
  KROVertexInVolume* domain = body->CreateVertexInVolume();
  body->AddDomain(domain);
  const KROMathPoint p(3.0, 4.0, -5.0);
  KROVertex* vertex = Vertex(body, p, true);
  domain->AddCell(vertex, 1);
  KROListPtrPyxToZimAssociation list;
  const int key = KROGiveUniqueAttributeKey();
  CreateAssociation(factory, zim, key, domain, list, 1);
  ASSERT_EQ(list.Size(), 2);  // the domain's and, below it, its vertex's
  PyxToZimAssociation* converter = FindAssociation(key, list, domain);
  ASSERT_NE(converter, nullptr);
  converter->Convert();
  converter->Convert();  // once
  PyxToZimAssociation* below = FindAssociation(key, list, vertex);
  ASSERT_NE(below, nullptr);
  ASSERT_EQ(converter->GetZimNumbers().size(), 1u);
  EXPECT_EQ(converter->GetZimNumbers(), below->GetZimNumbers());
  ASSERT_EQ(converter->GetResults().Size(), 1);
  EXPECT_EQ(converter->GetResults()[1], below->GetResults()[1]);
  EXPECT_LT(Older(converter->GetZimNumbers()[0]).DistanceTo(p), kExact);
  EXPECT_EQ(Count(), 1);
  // Either converter may go first: each holds its own reference.
  for (int i = 1; i <= list.Size(); ++i) {
    if (KROGeometry* object = list[i]->GetNewerObject()) object->DeleteAttribute(key);
    delete list[i];
  }
}

TEST_F(VertexTranslate, Refusals) {
  // An empty vertex domain, and a vertex without a point: nothing is made.
  KROBody* body = factory->CreateBody();
  KROVertexInVolume* empty = body->CreateVertexInVolume();
  body->AddDomain(empty);
  KROListPtrPyxToZimAssociation list;
  const int key = KROGiveUniqueAttributeKey();
  CreateAssociation(factory, zim, key, empty, list, 1);
  ASSERT_EQ(list.Size(), 1);
  unsigned id = 0;
  KRO_TRY { list[1]->Convert(); }
  KRO_CATCH(PyxToZimGeometryInternalError, e) { id = e->GetId(); }
  KRO_ENDTRY
  EXPECT_EQ(id, 0x20001u);
  empty->DeleteAttribute(key);
  delete list[1];

  KROListPtrKROBaseUnknown objects;
  objects.Append(body->CreateVertex());
  int code = -1;
  id = 0;
  KRO_TRY { PyxToZimGeometryTranslate(factory, objects, 0, 0, zim, code); }
  KRO_CATCH(PyxToZimGeometryInternalError, e) { id = e->GetId(); }
  KRO_ENDTRY
  EXPECT_EQ(id, 0x20002u);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(Count(), 0);
}
