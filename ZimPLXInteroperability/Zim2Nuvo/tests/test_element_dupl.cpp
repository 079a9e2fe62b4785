// Older elements duplicated through the component model: into an older
// container (the element copied with what it is made of) and into a
// container of newer geometry (translated).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCloudOfPoints.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCutAndPaste.h"
#include "KRODocument.h"
#include "KRODocumentInterfaces.h"
#include "KRODuplicate.h"
#include "KROElementDuplExt.h"
#include "KROGeoFactory.h"
#include "KROInit.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROPathElement.h"
#include "KROZimTransfert.h"
#include "NOVRAModel.h"

namespace {

// A container of newer geometry: its class is a kind of "PLXGeom" and it
// answers the factory it stands for.
class GeometryContainer final : public KROIContainer {
 public:
  explicit GeometryContainer(KROGeoFactory* factory) : _factory(factory) {}
  const KROMetaClass* GetMetaObject() const override {
    static const KROMetaClass* meta = [] {
      const KROMetaClass* plx =
          fct_RetrieveMetaObject("PLXGeom", KROMetaKindClass, KROBaseUnknown::MetaObject(), "KRONull", "Tests");
      return fct_RetrieveMetaObject("TestGeometryContainer", KROMetaKindClass, plx, "KRONull", "Tests");
    }();
    return meta;
  }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    if (iid == KROGeoFactory::ClassId()) return _factory->QueryInterface(iid, out);
    return KROBaseUnknown::QueryInterface(iid, out);
  }
  using KROBaseUnknown::QueryInterface;
  std::string GetContainerType() const override { return "PLXGeom"; }
  KROListValKROISpecObject_var* ListMembers() const override { return new KROListValKROISpecObject_var; }

 private:
  KROGeoFactory* _factory;
};

class ElementDupl : public ::testing::Test {
 protected:
  void SetUp() override {
    source = NOVRAModel::Create("source");
    target = NOVRAModel::Create("target");
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  }
  void TearDown() override {
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(source);
    NOVRAModel::Close(target);
  }
  // An element's object under the interface I.
  template <class I>
  static KROHandle<I> As(NOVRAModel* model, int32_t element) {
    return KROHandle<I>(static_cast<I*>(NOVRABindInterface(element, I::ClassName(), model->GetNumber())), 0);
  }
  // The target model's workspace as a container.
  KROIContainer_var Workspace(NOVRAModel* model) { return As<KROIContainer>(model, model->GetCurrentWorkspace()); }
  static int32_t Count(NOVRAModel* model) {
    int32_t n = 0;
    for (int32_t e = 1; e < 200; ++e) n += model->EntityFromJele(e) ? 1 : 0;
    return n;
  }
  NOVRAModel* source = nullptr;
  NOVRAModel* target = nullptr;
  KROGeoFactory* factory = nullptr;
};

TEST_F(ElementDupl, PointIntoAnOlderContainerAndIntoNewerGeometry) {
  int32_t point = 0, error = 0;
  ASSERT_EQ(giwpt(source, 1.5, -2, 7, point, error), 0);
  KROIDuplicate_var dupl = As<KROIDuplicate>(source, point);
  ASSERT_TRUE(dupl);
  // Into another model's workspace: the copied entity's plug.
  KROIContainer_var into = Workspace(target);
  ASSERT_TRUE(into);
  EXPECT_EQ(std::string(into->GetContainerType()), "KROContainer");
  KROBaseUnknown_var copy = dupl->Duplicate(into);
  ASSERT_TRUE(copy);
  EXPECT_EQ(GetNOVRAMnum(copy), target->GetNumber());
  const int32_t copied = GetNOVRAJele(copy);
  int32_t type = 0;
  std::vector<double> record;
  ASSERT_EQ(girmat(target, copied, type, record, error), 0);
  ASSERT_GE(record.size(), 3u);
  EXPECT_EQ(record[0], 1.5);
  EXPECT_EQ(record[1], -2);
  EXPECT_EQ(record[2], 7);
  int32_t workspace = 0;
  giuchg(target, error);
  ASSERT_EQ(recwsp(copied, workspace), 0);
  EXPECT_EQ(workspace, target->GetCurrentWorkspace());

  // Into newer geometry: the new point.
  KROIContainer_var geometry(static_cast<KROIContainer*>(new GeometryContainer(factory)), 0);
  KROBaseUnknown_var made = dupl->Duplicate(geometry);
  ASSERT_TRUE(made);
  KROHandle<KROPoint> p(made);
  ASSERT_TRUE(p);
  double xyz[3];
  p->GetCoord(xyz);
  EXPECT_EQ(xyz[0], 1.5);
  EXPECT_EQ(xyz[1], -2);
  EXPECT_EQ(xyz[2], 7);
}

TEST_F(ElementDupl, CloudIntoNewerGeometryGivesItsPoints) {
  const double points[15] = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 1, 1, 4, 2, 2};
  int32_t cloud = 0, error = 0;
  ASSERT_EQ(KROLegacyMakeCloud(source, 5, points, 1.0, cloud, error), 0);
  KROINewDuplicate_var dupl = As<KROINewDuplicate>(source, cloud);
  ASSERT_TRUE(dupl);
  KROIContainer_var geometry(static_cast<KROIContainer*>(new GeometryContainer(factory)), 0);
  for (const KROFormat* format : {static_cast<const KROFormat*>(nullptr), KROLegacyDefaultFormat()}) {
    const int before = factory->GetNbObjects();
    std::unique_ptr<KROListValKROBaseUnknown_var> made(dupl->Duplicate(geometry, format));
    ASSERT_TRUE(made);
    // Five points, in the cloud's order; the factory gains them alone.
    ASSERT_EQ(made->Size(), 5);
    for (int k = 0; k < 5; ++k) {
      KROHandle<KROCartesianPoint> point((*made)[k + 1]);
      ASSERT_TRUE(point) << k;
      EXPECT_EQ(point->GetMathPoint().DistanceTo(KROMathPoint(points + 3 * k)), 0) << k;
    }
    EXPECT_EQ(factory->GetNbObjects(), before + 5);
  }
  // Into an older container: one copy.
  std::unique_ptr<KROListValKROBaseUnknown_var> copies(dupl->Duplicate(Workspace(target), nullptr));
  ASSERT_EQ(copies->Size(), 1);
  EXPECT_EQ(GetNOVRAMnum((*copies)[1]), target->GetNumber());
}

// Targets that receive nothing: a null container, a container that is
// neither of newer geometry nor an older element; a workspace is not copied
// as an element. Nothing is added anywhere.
TEST_F(ElementDupl, RefusedTargetsAndContainersLeaveTheModelsAlone) {
  int32_t point = 0, error = 0;
  ASSERT_EQ(giwpt(source, 1, 2, 3, point, error), 0);
  const int32_t inSource = Count(source), inTarget = Count(target);
  KROIDuplicate_var dupl = As<KROIDuplicate>(source, point);
  EXPECT_FALSE(dupl->Duplicate(KROIContainer_var()));
  KROINewDuplicate_var newDupl = As<KROINewDuplicate>(source, point);
  std::unique_ptr<KROListValKROBaseUnknown_var> none(newDupl->Duplicate(KROIContainer_var(), nullptr));
  EXPECT_EQ(none->Size(), 0);

  // A workspace answers the container duplication; it is not copied.
  KROINewDuplicate_var container = As<KROINewDuplicate>(source, source->GetCurrentWorkspace());
  ASSERT_TRUE(container);
  EXPECT_EQ(std::string(static_cast<KROBaseUnknown*>(container.get())->IsA()), "KROContainerNewDuplExt");
  std::unique_ptr<KROListValKROBaseUnknown_var> copies(container->Duplicate(Workspace(target), nullptr));
  EXPECT_EQ(copies->Size(), 0);
  // An element is no container.
  EXPECT_FALSE(As<KROIContainer>(source, point));
  EXPECT_EQ(Count(source), inSource);
  EXPECT_EQ(Count(target), inTarget);
}

}  // namespace

namespace {

// Older curves of a loaded model as newer curves: the curves of the
// elements in order (a point gives none), a composite's sub-curves.
TEST_F(ElementDupl, CurvesAndCompositeCurvesTranslated) {
  int32_t point = 0, circle = 0, err = 0;
  // W's segments 3, 4 and 5 from the origin.
  const double l1[8] = {0, 3, 1, 0, 0, 0, 0, 0}, l2[8] = {0, 4, 0, 1, 0, 3, 0, 0};
  const double l3[8] = {0, 5, -0.6, -0.8, 0, 3, 4, 0};
  int32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(giwln(source, l1, a, err), 0);
  ASSERT_EQ(giwln(source, l2, b, err), 0);
  ASSERT_EQ(giwln(source, l3, c, err), 0);
  ASSERT_EQ(giwpt(source, 1, 1, 1, point, err), 0);
  const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
  const double centre[3] = {1, 2, 3};
  ASSERT_EQ(giwcir(source, axis, centre, 2, 0, 270, circle, err), 0);
  std::vector<int> elements{a, point, circle};
  std::vector<KROCurve*> curves = KROZimTransfertCurve(factory, source, elements);
  ASSERT_EQ(curves.size(), 2u);
  KROCrvLimits limits;
  curves[0]->GetLimits(limits);
  EXPECT_NEAR(curves[0]->EvalPoint(limits.GetHigh()).GetX(), 3, 0.001);
  std::vector<int> none;
  EXPECT_TRUE(KROZimTransfertCurve(factory, source, none).empty());

  const int32_t curvesOf[3] = {a, b, c};
  int32_t composite = 0;
  ASSERT_EQ(gcwccv(source, 3, curvesOf, nullptr, composite, err), 0);
  std::vector<int> composites{composite}, counts;
  const std::vector<KROCurve*> parts = KROZimTransfertCCV(factory, source, composites, counts);
  EXPECT_EQ(parts.size(), 3u);
  EXPECT_FALSE(counts.empty());
  double length = 0;
  for (KROCurve* p : parts) {
    KROCrvLimits l;
    p->GetLimits(l);
    length += p->EvalPoint(l.GetLow()).DistanceTo(p->EvalPoint(l.GetHigh()));
  }
  EXPECT_NEAR(length, 12, 0.001);
}

}  // namespace

namespace {

// Answers the interface I for the object itself (test classes declare no
// class of their own).
template <class I>
HRESULT Answer(I* self, const KROGUID& iid, void** out) {
  if (iid != I::ClassId()) return self->KROBaseUnknown::QueryInterface(iid, out);
  *out = self;
  self->AddRef();
  return 0;
}

// What a document's root container was asked to paste: per paste, the
// pasted element, the elements along the target path, the format's name.
struct PasteCall {
  int32_t element = 0;
  std::vector<int32_t> path;
  std::string format;
};

// A root container recording its pastes (the other operations unused).
class RecordingRoot final : public KROICutAndPastable {
 public:
  explicit RecordingRoot(std::vector<PasteCall>& calls) : _calls(calls) {}
  HRESULT QueryInterface(const KROGUID& iid, void** out) override { return Answer<KROICutAndPastable>(this, iid, out); }
  using KROBaseUnknown::QueryInterface;
  KROListValKROUnicodeString* ListExtractFormats() override { return new KROListValKROUnicodeString; }
  int BoundaryExtract(KROListValKROBaseUnknown_var&, const KROListValKROBaseUnknown_var*, const KROFormat*) override {
    return 0;
  }
  KROListValKROBaseUnknown_var* Extract(KROListValKROBaseUnknown_var&, const KROFormat*) override {
    return new KROListValKROBaseUnknown_var;
  }
  KROListValKROUnicodeString* ListPasteFormats() override { return new KROListValKROUnicodeString; }
  KROListValKROBaseUnknown_var* Paste(KROListValKROBaseUnknown_var& extracted, KROListValKROBaseUnknown_var* targets,
                                      const KROFormat* format) override {
    PasteCall call;
    EXPECT_EQ(extracted.Size(), 1);
    call.element = GetNOVRAJele(extracted[1]);
    EXPECT_TRUE(targets && targets->Size() == 1);
    if (targets && targets->Size() == 1) {
      auto* path = dynamic_cast<KROPathElement*>((*targets)[1].get());
      EXPECT_NE(path, nullptr);
      for (int i = 1; path && i <= path->GetSize(); ++i) call.path.push_back(GetNOVRAJele((*path)[i]));
    }
    call.format = format ? format->GetName() : "";
    _calls.push_back(call);
    return new KROListValKROBaseUnknown_var;
  }
  KROListValKROBaseUnknown_var* Create(KROBaseUnknown_Associations&, const KROFormat*,
                                       KROListValKROBaseUnknown_var*) override {
    return new KROListValKROBaseUnknown_var;
  }
  int Update(KROBaseUnknown_Associations&, const KROFormat*, KROListValKROBaseUnknown_var*) override { return 1; }
  KROListValKROUnicodeString* ListLinkFormats() override { return new KROListValKROUnicodeString; }
  KROListValKROBaseUnknown_var* Link(KROListValKROBaseUnknown_var&, KROListValKROBaseUnknown_var*,
                                     const KROFormat*) override {
    return new KROListValKROBaseUnknown_var;
  }
  KROListValKROUnicodeString* ListRemoveFormats() override { return new KROListValKROUnicodeString; }
  int BoundaryRemove(KROListValKROBaseUnknown_var&, const KROListValKROBaseUnknown_var*, const KROFormat*) override {
    return 0;
  }
  int Remove(KROListValKROBaseUnknown_var&, const KROFormat*) override { return 0; }

 private:
  std::vector<PasteCall>& _calls;
};

// The initialisation of the recording document: its root container.
class RecordingInit final : public KROInit {
 public:
  explicit RecordingInit(std::vector<PasteCall>& calls) : _root(new RecordingRoot(calls), 0) {}
  HRESULT QueryInterface(const KROGUID& iid, void** out) override { return Answer<KROInit>(this, iid, out); }
  using KROBaseUnknown::QueryInterface;
  void Init(bool) override {}
  KROBaseUnknown* GetRootContainer(const char* name) override {
    if (std::string(name) != KROIContainer::ClassName()) return nullptr;
    _root->AddRef();
    return _root.get();
  }

 private:
  KROHandle<RecordingRoot> _root;
};

// A document whose root container is the recording one.
class RecordingDocument final : public KRODocument {
 public:
  explicit RecordingDocument(std::vector<PasteCall>& calls) : _init(new RecordingInit(calls), 0) {}
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    if (iid == KROInit::ClassId()) return _init->QueryInterface(iid, out);
    return KRODocument::QueryInterface(iid, out);
  }
  using KRODocument::QueryInterface;

 private:
  KROHandle<RecordingInit> _init;
};

// What the container tells of its document.
class Linkable final : public KROILinkableObject {
 public:
  explicit Linkable(KRODocument* document) : _document(document) {}
  HRESULT QueryInterface(const KROGUID& iid, void** out) override { return Answer<KROILinkableObject>(this, iid, out); }
  using KROBaseUnknown::QueryInterface;
  KRODocument* GetDocument() override { return _document; }

 private:
  KRODocument* _document;
};

// A geometry container of a newer document.
class DocumentContainer final : public KROIContainer {
 public:
  DocumentContainer(KROGeoFactory* factory, KRODocument* document)
      : _factory(factory), _linkable(new Linkable(document), 0) {}
  const KROMetaClass* GetMetaObject() const override {
    static const KROMetaClass* meta = [] {
      const KROMetaClass* plx =
          fct_RetrieveMetaObject("PLXGeom", KROMetaKindClass, KROBaseUnknown::MetaObject(), "KRONull", "Tests");
      return fct_RetrieveMetaObject("TestDocumentContainer", KROMetaKindClass, plx, "KRONull", "Tests");
    }();
    return meta;
  }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    if (iid == KROGeoFactory::ClassId()) return _factory->QueryInterface(iid, out);
    if (iid == KROILinkableObject::ClassId()) return _linkable->QueryInterface(iid, out);
    return KROBaseUnknown::QueryInterface(iid, out);
  }
  using KROBaseUnknown::QueryInterface;
  std::string GetContainerType() const override { return "PLXGeom"; }
  KROListValKROISpecObject_var* ListMembers() const override { return new KROListValKROISpecObject_var; }

 private:
  KROGeoFactory* _factory;
  KROHandle<Linkable> _linkable;
};

// A set of a point, a net (a kind not pasted), a line and W duplicated into
// a newer document: each pasted element in order under the set's path, the
// format "NOVRA_SPEC" for none; the answer empty. The workspace pastes the
// elements of its sets. Without a document nothing is pasted.
TEST_F(ElementDupl, ContainerPastesItsListedElementsIntoTheDocument) {
  int32_t point = 0, net = 0, set = 0, err = 0;
  ASSERT_EQ(giwpt(source, 1, 2, 3, point, err), 0);
  const double grid[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1};
  ASSERT_EQ(KROLegacyMakeNet(source, 2, 2, grid, net, err), 0);
  const double from[3] = {0, 0, 0}, to[3] = {4, 0, 0};
  const int32_t line = kro_legacy_fixtures::MakeLineElement(source, from, to);
  const int32_t w = kro_legacy_fixtures::MakeW(source);
  ASSERT_EQ(giwset(source, set, err), 0);
  for (int32_t e : {point, net, line, w}) ASSERT_EQ(gisadd(source, set, e, err), 0);
  std::vector<PasteCall> calls;
  KROHandle<RecordingDocument> document(new RecordingDocument(calls), 0);
  KROIContainer_var into(static_cast<KROIContainer*>(new DocumentContainer(factory, document.get())), 0);
  const int objects = factory->GetNbObjects();
  for (int32_t container : {set, source->GetCurrentWorkspace()}) {
    calls.clear();
    KROINewDuplicate_var dupl = As<KROINewDuplicate>(source, container);
    ASSERT_TRUE(dupl);
    std::unique_ptr<KROListValKROBaseUnknown_var> none(dupl->Duplicate(into, nullptr));
    EXPECT_EQ(none->Size(), 0);
    ASSERT_EQ(calls.size(), 3u) << container;
    const int32_t pasted[3] = {point, line, w};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(calls[k].element, pasted[k]);
      EXPECT_EQ(calls[k].format, "NOVRA_SPEC");
      // The set first, then each element pasted so far.
      ASSERT_EQ(calls[k].path.size(), static_cast<size_t>(k + 2));
      EXPECT_EQ(calls[k].path.front(), set);
      EXPECT_EQ(calls[k].path.back(), pasted[k]);
    }
  }
  // A format given passes.
  calls.clear();
  const KROFormat result("NOVRA_RESULT");
  std::unique_ptr<KROListValKROBaseUnknown_var> none(As<KROINewDuplicate>(source, set)->Duplicate(into, &result));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].format, "NOVRA_RESULT");
  // Into a geometry container of no document: nothing.
  calls.clear();
  KROIContainer_var bare(static_cast<KROIContainer*>(new GeometryContainer(factory)), 0);
  std::unique_ptr<KROListValKROBaseUnknown_var> nothing(As<KROINewDuplicate>(source, set)->Duplicate(bare, nullptr));
  EXPECT_EQ(nothing->Size(), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(factory->GetNbObjects(), objects);
}

}  // namespace
