// The writers' outcomes where elements below them cannot be written, and the
// free shells of a body written beside its solids.
#include <memory>

#include "KROExchangeGeometry.h"
#include "KROPrimitiveFixtures.h"
#include "KROSTEPInterface.h"
#include "KROStepWriters.h"
#include "StepTransferTestSupport.h"

using kro_fixtures::FactoryScope;
using namespace step_transfer_test;

namespace {

// ---- exchange elements of the tests

// A shell that lists no face.
class EmptyShell : public KROIExchangeShell {
  KRO_DECLARE_CLASS(EmptyShell)
 public:
  // Callers take ownership of the list, so each call makes a new one. It is empty rather than
  // null, so a writer that walks it meets no face at all.
  KROListValKROIExchangeFace_var* EnumFaces() override { return new KROListValKROIExchangeFace_var; }
};
KRO_IMPLEMENT_CLASS(EmptyShell, KROIExchangeShell, "Tests")

// A volume of the given shells.
class ListedVolume : public KROIExchangeVolume {
  KRO_DECLARE_CLASS(ListedVolume)
 public:
  // Gives out a copy because the caller deletes the list it gets. The copied handles lead to the
  // same shells, so a status recorded on one while writing can be looked up afterwards through the
  // member.
  KROListValKROIExchangeShell_var* EnumShells() override { return new KROListValKROIExchangeShell_var(shells); }
  KROListValKROIExchangeShell_var shells;
};
KRO_IMPLEMENT_CLASS(ListedVolume, KROIExchangeVolume, "Tests")

// A loop whose only use has no edge.
class EdgelessLoop : public KROIExchangeLoop {
  KRO_DECLARE_CLASS(EdgelessLoop)
 public:
  HRESULT IsOuterLoop(short* outer) override {
    *outer = 1;
    return S_OK;
  }
  // Defined further down, after EdgelessUse, since it creates one and needs the complete type.
  KROListValKROIExchangeEdgeUse_var* EnumEdgeUses() override;
  KROListValKROIExchangeEdge_var* EnumEdges() override { return nullptr; }
};
KRO_IMPLEMENT_CLASS(EdgelessLoop, KROIExchangeLoop, "Tests")

class EdgelessUse : public KROIExchangeEdgeUse {
  KRO_DECLARE_CLASS(EdgelessUse)
 public:
  // The null handle is what makes the loop unwritable: the use is listed, but it leads to no edge.
  KROIExchangeEdge_var GetEdge() override { return KROIExchangeEdge_var(); }
  int IsReversed() override { return 0; }
  KROIExchangePCurve_var GetPCurve() override { return KROIExchangePCurve_var(); }
  HRESULT GetUseFlag(int*) override { return S_OK; }
};
KRO_IMPLEMENT_CLASS(EdgelessUse, KROIExchangeEdgeUse, "Tests")

KROListValKROIExchangeEdgeUse_var* EdgelessLoop::EnumEdgeUses() {
  auto* uses = new KROListValKROIExchangeEdgeUse_var;
  EdgelessUse* use = new EdgelessUse;
  uses->Append(KROIExchangeEdgeUse_var(use));
  // The list's handle keeps the use alive. Releasing the reference that came with new leaves the
  // list as sole owner, so the use goes when the caller deletes the list.
  use->Release();
  return uses;
}

// A face on a real surface bounded by loops that cannot be written.
class UnboundedFace : public KROIExchangeFace {
  KRO_DECLARE_CLASS(UnboundedFace)
 public:
  KROListValKROIExchangeLoop_var* EnumLoops() override {
    auto* loops = new KROListValKROIExchangeLoop_var;
    EdgelessLoop* loop = new EdgelessLoop;
    loops->Append(KROIExchangeLoop_var(loop));
    loop->Release();
    return loops;
  }
  KROIExchangeSurface_var GetSurface() override { return surface; }
  int IsParamReversed() override { return 0; }
  // Null until a test sets it, which has to happen before the face is handed to a writer.
  KROIExchangeSurface_var surface;
};
KRO_IMPLEMENT_CLASS(UnboundedFace, KROIExchangeFace, "Tests")

// A body whose volumes are one body's and whose free shells another's.
class MixedBody : public KROIExchangeSurfaceBody {
  KRO_DECLARE_CLASS(MixedBody)
 public:
  KROListValKROIExchangeVolume_var* EnumVolumes() override { return solid->EnumVolumes(); }
  KROListValKROIExchangeShell_var* EnumShells() override { return skin->EnumShells(); }
  KROListValKROIExchangeFace_var* EnumFaces() override { return solid->EnumFaces(); }
  KROListValKROIExchangeEdge_var* EnumEdges() override { return solid->EnumEdges(); }
  // Both must be set before any enumeration, as each call is forwarded through one of them. Only
  // the free shells come from skin; volumes, faces and edges come from solid.
  KROIExchangeSurfaceBody_var solid, skin;
};
KRO_IMPLEMENT_CLASS(MixedBody, KROIExchangeSurfaceBody, "Tests")

template <class T>
KROBaseUnknown_var Own(T* object) {
  // The handle takes its reference before the caller's own is released; the other way round the
  // object would be destroyed first. The raw pointer a test keeps is good only as long as a handle
  // holds the object.
  KROBaseUnknown_var handle(static_cast<KROBaseUnknown*>(object));
  object->Release();
  return handle;
}

int Status(KROBaseUnknown_var element) {
  // Stays -2 when GetResult writes nothing, so an element without a status does not give an
  // indeterminate value.
  int status = -2;
  GetResult(element, &status);
  return status;
}

// An output exchange on a file of the test's folder, with the write map in
// the engine's mapping.
class Writers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KROStepAP203IsRegistered());
    step = new KROSTEPInterface;
    exchange = KROIExchangeInterface_var(static_cast<KROBaseUnknown*>(step));
    ASSERT_EQ(step->InitializeAsOutput(KROUnicodeString(dir.File("out").c_str())), S_OK);
    // The mapping, the results and the report are shared across tests, so each test empties them
    // first and then fills the mapping with the write map alone.
    KROExchangeMapping::StaticMapping()->RemoveAll();
    InitializeP42Mapping(KROExchangeMapping::StaticMapping());
    ClearResults();
    StaticReport()->Clear();
  }
  void TearDown() override {
    ClearResults();
    KROExchangeMapping::StaticMapping()->RemoveAll();
    // This handle refers to the same object as step, so it is dropped before the reference that
    // came with new is released.
    exchange = KROIExchangeInterface_var();
    step->Release();
    SdaiErrorEvent::SetErrorHandler(nullptr);
  }
  long Count(const char* entity) const {
    // Counts instances in the exchange's model in memory, so nothing has to be saved to see what
    // the writers made.
    SdaiModel* m = step->GetSdaiModel();
    return m->GetExtentSize(m->GetEntityDefinition(entity));
  }
  // The first shell of a real body's first volume, or of its free shells.
  static KROIExchangeShell_var FirstShell(KROBody* body) {
    // The body needs at least one shell, because lists count from 1 and the first item is taken
    // unchecked. The returned handle outlives the list it was read from.
    KROIExchangeSurfaceBody_var view(static_cast<KROBaseUnknown*>(body));
    std::unique_ptr<KROListValKROIExchangeVolume_var> volumes(view->EnumVolumes());
    if (volumes->Size() > 0) {
      std::unique_ptr<KROListValKROIExchangeShell_var> shells((*volumes)[1]->EnumShells());
      return (*shells)[1];
    }
    std::unique_ptr<KROListValKROIExchangeShell_var> shells(view->EnumShells());
    return (*shells)[1];
  }

  kro_test_support::KROTestTempDir dir{"step-writers"};
  FactoryScope factory;
  KROSTEPInterface* step = nullptr;
  KROIExchangeInterface_var exchange;
};

TEST_F(Writers, ASolidWhoseOuterShellFailsIsNotWrittenAndItsVoidNeverBecomesOuter) {
  ListedVolume* volume = new ListedVolume;
  KROBaseUnknown_var element = Own(volume);
  // Position gives the role: the first shell is the outer one, those after it are voids. The first
  // cannot be written, while the second, from a real box, could be, so it would show up in the
  // model if it were taken for the outer shell.
  volume->shells.Append(KROIExchangeShell_var(Own(new EmptyShell)));
  KROBody* box = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(2, 2, 2));
  volume->shells.Append(FirstShell(box));
  KROBaseUnknown_var writer = Own(new KROStepBrep);
  EXPECT_EQ(static_cast<KROStepBrep*>(writer.get())->CreateInStep(element, step), nullptr);
  EXPECT_EQ(Status(element), KROExchangeSubElementFailed);
  // The failure is recorded at both levels, on the empty shell and on the volume above it.
  EXPECT_EQ(Status(KROBaseUnknown_var(volume->shells[1].get())), KROExchangeSubElementFailed);
  EXPECT_EQ(Count("MANIFOLD_SOLID_BREP"), 0);
  EXPECT_EQ(Count("CONNECTED_FACE_SET"), 0);  // the void was not tried as an outer shell
}

TEST_F(Writers, LoopsFacesAndShellsThatWriteNothingSaySoBelowThem) {
  // A loop whose edge cannot be written.
  KROBaseUnknown_var loop = Own(new EdgelessLoop);
  KROBaseUnknown_var loopWriter = Own(new KROStepLoop);
  EXPECT_EQ(static_cast<KROStepLoop*>(loopWriter.get())->CreateInStep(loop, step), nullptr);
  EXPECT_EQ(Status(loop), KROExchangeSubElementFailed);
  // A face with that loop only.
  KROBody* box = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(2, 2, 2));
  std::unique_ptr<KROListValKROIExchangeFace_var> faces(FirstShell(box)->EnumFaces());
  UnboundedFace* face = new UnboundedFace;
  KROBaseUnknown_var faceElement = Own(face);
  // The surface comes from a real box face, which leaves the loop as the reason for the face's
  // failure.
  face->surface = (*faces)[1]->GetSurface();
  KROBaseUnknown_var faceWriter = Own(new KROStepFace);
  EXPECT_EQ(static_cast<KROStepFace*>(faceWriter.get())->CreateInStep(faceElement, step), nullptr);
  EXPECT_EQ(Status(faceElement), KROExchangeSubElementFailed);
  // A shell without faces.
  KROBaseUnknown_var shell = Own(new EmptyShell);
  KROBaseUnknown_var shellWriter = Own(new KROStepShell);
  EXPECT_EQ(static_cast<KROStepShell*>(shellWriter.get())->CreateInStep(shell, step), nullptr);
  // Having no face to write counts as a failure below the shell, the same status as for the loop
  // and the face.
  EXPECT_EQ(Status(shell), KROExchangeSubElementFailed);
  // Extent sizes are not negative, so a sum of 0 means that each of the three is 0.
  EXPECT_EQ(Count("ADVANCED_FACE") + Count("EDGE_LOOP") + Count("CONNECTED_FACE_SET"), 0);
}

TEST_F(Writers, ABodysFreeShellsAreWrittenBesideItsSolids) {
  MixedBody* body = new MixedBody;
  KROBaseUnknown_var element = Own(body);
  KROBody* box = kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(2, 2, 2));
  // The skin lies in the plane z = 5, clear of the box, whose top is at z = 2.
  KROBody* skin = kro_fixtures::MakePlanarSkin(factory, KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1),
                                               KROMathBox(-1, 1, -1, 1, 4, 6));
  body->solid = KROIExchangeSurfaceBody_var(static_cast<KROBaseUnknown*>(box));
  body->skin = KROIExchangeSurfaceBody_var(static_cast<KROBaseUnknown*>(skin));
  // The writer is found through the mapping filled in SetUp, unlike the other tests, which create
  // theirs directly.
  KROIExchangeElement_var writer = KROExchangeMapping::StaticMapping()->Construct(element);
  ASSERT_FALSE(writer.IsNull());
  writer->Create(element, exchange);
  EXPECT_EQ(Status(element), KROExchangeWritten);
  EXPECT_EQ(Count("MANIFOLD_SOLID_BREP"), 1);
  // A solid's outer shell is a CLOSED_SHELL, so the one OPEN_SHELL is the skin's.
  EXPECT_EQ(Count("OPEN_SHELL"), 1);
  EXPECT_EQ(Count("SHELL_BASED_SURFACE_MODEL"), 1);
  // The one body gives two representations, one for its solid and one for the surface model of its
  // free shell.
  EXPECT_EQ(Count("ADVANCED_BREP_SHAPE_REPRESENTATION"), 1);
  EXPECT_EQ(Count("MANIFOLD_SURFACE_SHAPE_REPRESENTATION"), 1);
}

}  // namespace
