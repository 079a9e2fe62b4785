#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KRO3DBagRep.h"
#include "KRO3DBoundingBoxRender.h"
#include "KRO3DCustomRep.h"
#include "KRO3DViewer.h"
#include "KROApplicationFrame.h"
#include "KROFrmLayout.h"
#include "KROI3DGeoVisu.h"
#include "KROManipulator.h"
#include "KROMeshFixtures.h"
#include "KROPathElement.h"
#include "KROSi3DBoxRepManipulable.h"
#include "KROSurfacicRep.h"
#include "KROVisManager.h"

namespace {

// An object shown by a representation of its own.
class Shown : public KROI3DGeoVisu {
  KRO_DECLARE_CLASS(Shown)
 public:
  Shown() = default;
  KRO3DBagRep* GiveRep() override { return withRep ? &rep : nullptr; }
  KRO3DBagRep rep;
  bool withRep = true;
};
KRO_IMPLEMENT_CLASS(Shown, KROI3DGeoVisu, "AppFrameTests")

// An object answering nothing.
class Plain : public KROBaseUnknown {};

// Records the pointer events its manipulators send.
class Listener : public KROCommand {
 public:
  Listener() : KROCommand(nullptr, "Listener") {}
  struct Seen {
    std::string sender, event;
    double point[3], normal[3], motion[3];
    int subElement, id;
  };
  void Listen(KROManipulator* m) {
    for (KRONotification* n : {KROManipulator::GetKROPreactivate(), KROManipulator::GetKROMove(),
                               KROManipulator::GetKROActivate(), KROManipulator::GetKROEndPreactivate()})
      AddAnalyseNotificationCB(m, n, static_cast<KROCommandMethod>(&Listener::Record), nullptr);
  }
  void Record(KROCommand* sender, KRONotification* notification, KROCommandClientData) {
    auto* vue = static_cast<KROVueNotification*>(notification);
    Seen s{sender->GetName(), notification->GetName(), {}, {}, {}, vue->GetPickPath()->GetCurrentSubElement(),
           vue->GetPickPath()->GetId()};
    vue->GetPickPath()->GetGlobalIntersection(s.point);
    vue->GetPickPath()->GetGlobalNormal(s.normal);
    vue->GetMotion(s.motion);
    seen.push_back(s);
  }
  std::vector<Seen> seen;

 protected:
  ~Listener() override = default;
};

KROPickPath Pick(std::initializer_list<const KRO3DRep*> reps, double x, double y, double z, int sub = -1) {
  KROPickPath pick;
  for (const KRO3DRep* r : reps) pick.AddRep(r);
  const double p[3] = {x, y, z}, n[3] = {0, 0, 1};
  pick.SetGlobalIntersection(p);
  pick.SetGlobalNormal(n);
  pick.SetCurrentSubElement(sub);
  pick.SetId(7);
  return pick;
}

void ExpectBox(const KROMathBox& box, double x0, double x1, double y0, double y1, double z0, double z1) {
  double e[6];
  box.GetExtremities(e);
  const double want[6] = {x0, x1, y0, y1, z0, z1};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(e[i], want[i], 1e-12) << i;
}

template <class T>
struct Ref {  // releases the creation reference
  explicit Ref(T* p) : p(p) {}
  ~Ref() { if (p) p->Release(); }
  T* operator->() const { return p; }
  T* p;
};

// A box counting its drags.
class CountingBox : public KROSi3DBoxRepManipulable {
 public:
  using KROSi3DBoxRepManipulable::KROSi3DBoxRepManipulable;
  int manipulated = 0;

 protected:
  void BoxHasBeenManipulated() override { ++manipulated; }
};

// Drags a box by the pointer's motion over the box's manipulator.
class Dragger : public KROCommand {
 public:
  explicit Dragger(KROSi3DBoxRepManipulable* box) : KROCommand(nullptr, "Dragger"), box(box) {
    manipulator = new KROManipulator(this, "boxHandle", box->GetRep());
    AddAnalyseNotificationCB(manipulator, KROManipulator::GetKROMove(), static_cast<KROCommandMethod>(&Dragger::Moved),
                             nullptr);
  }
  void Moved(KROCommand*, KRONotification* notification, KROCommandClientData) {
    double motion[3];
    static_cast<KROVueNotification*>(notification)->GetMotion(motion);
    box->UserTranslate(motion);
  }
  KROSi3DBoxRepManipulable* box;
  KROManipulator* manipulator;

 protected:
  ~Dragger() override { manipulator->Destroy(); }
};

KROMathBox RenderedBox(const KRO3DRep& rep) {
  KRO3DBoundingBoxRender render(KROSupport(100, 100), KRO4x4Matrix());
  render.Draw(rep, 1);
  KROMathBox box;
  render.GetBoundingBox(box);
  return box;
}

}  // namespace

TEST(Manipulators, PointerEventsGoToTheDeepestManipulatedRepWithTheirPickAndMotion) {
  KRO3DBagRep top;
  top.AddChild(kro_test_support::BoxMesh(0, 0, 0, 1, 1, 1));
  top.AddChild(std::make_unique<KRO3DCustomRep>());
  const KRO3DRep* box = top.GetChild(0);
  const KRO3DRep* custom = top.GetChild(1);
  Ref<Listener> listener(new Listener);
  auto* onTop = new KROManipulator(listener.p, "top", &top);
  auto* onBox = new KROManipulator(listener.p, "box", box);
  listener->Listen(onTop);
  listener->Listen(onBox);

  // The box's own manipulator takes picks on the box; the custom rep has none, so its father's takes them.
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Preactivate, Pick({&top, box}, 1, 0.5, 0.5, 4)), onBox);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, Pick({&top, box}, 1, 0.75, 0.25, 5)), onBox);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, Pick({&top, custom}, 3, 0, 0)), onTop);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::EndPreactivate, Pick({&top, box}, 1, 1, 1)), onBox);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, Pick({&top, box}, 1, 0, 0)), onBox);
  KRO3DBagRep elsewhere;
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, Pick({&elsewhere}, 0, 0, 0)), nullptr);

  struct Want {
    const char *sender, *event;
    double motion[3];
    int sub;
  };
  const Want want[] = {{"box", "KROPreactivate", {0, 0, 0}, 4},
                       {"box", "KROMove", {0, 0.25, -0.25}, 5},
                       {"top", "KROActivate", {0, 0, 0}, -1},
                       {"box", "KROEndPreactivate", {0, 0.25, 0.75}, -1},
                       // After the pointer left, motion starts again from zero.
                       {"box", "KROMove", {0, 0, 0}, -1}};
  ASSERT_EQ(listener->seen.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(listener->seen[i].sender, want[i].sender);
    EXPECT_EQ(listener->seen[i].event, want[i].event);
    EXPECT_EQ(listener->seen[i].subElement, want[i].sub);
    EXPECT_EQ(listener->seen[i].id, 7);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(listener->seen[i].motion[k], want[i].motion[k]);
  }

  // A destroyed manipulator takes nothing: the box's picks go to the top.
  onBox->Destroy();
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, Pick({&top, box}, 0, 0, 0)), onTop);
  onTop->Destroy();
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, Pick({&top, box}, 0, 0, 0)), nullptr);
}

TEST(Manipulators, RepPathsWalkUpFromThePickedRep) {
  KRO3DBagRep a, b, c;
  KRORepPath path;
  path.AddRep(&a);
  path.AddRep(nullptr);
  path.AddRep(&b);
  path.AddRep(&c);
  ASSERT_EQ(path.GetSize(), 3);
  path.InitToLeaf();
  EXPECT_EQ(path.NextFatherRep(), &c);
  EXPECT_EQ(path.NextFatherRep(), &b);
  EXPECT_EQ(path.NextFatherRep(), &a);
  EXPECT_EQ(path.NextFatherRep(), nullptr);
  EXPECT_EQ(path.NextFatherRep(), nullptr);
  path.InitToLeaf();
  EXPECT_EQ(path.NextFatherRep(), &c);
  EXPECT_TRUE(path.Contains(&b));
}

TEST(Manipulators, SelectorsAttachedThroughModelEventsTakePicksOfTheirObjects) {
  Ref<Plain> root(new Plain);
  Ref<Shown> part(new Shown);
  Ref<Plain> unshown(new Plain);
  Ref<KROPathElement> rootPath(new KROPathElement(root.p));
  Ref<KROPathElement> partPick(new KROPathElement(root.p));
  partPick->AddChildElement(part.p);
  Ref<KROPathElement> plainPick(new KROPathElement(root.p));
  plainPick->AddChildElement(unshown.p);

  Ref<Listener> listener(new Listener);
  auto* selector = new KROSelector("selector", listener.p);
  listener->Listen(selector);
  Ref<KROModelEvents> events(new KROModelEvents);
  KROIModelEvents_var modelEvents(static_cast<KROBaseUnknown*>(events.p));
  ASSERT_TRUE(modelEvents);
  Ref<KROAddManipulatorOnPath> add(new KROAddManipulatorOnPath(selector, rootPath.p, {"KROI3DGeoVisu"}));
  modelEvents->Dispatch(add.p);

  KROPickPath pick = Pick({&part->rep}, 2, 3, 4, 11);
  // Without the object's path nothing is known of the pick.
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, pick), nullptr);
  pick.SetObjectPath(partPick.p);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, pick), selector);
  // An object that does not answer the interface is not taken.
  KROPickPath other = Pick({&part->rep}, 0, 0, 0);
  other.SetObjectPath(plainPick.p);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, other), nullptr);
  ASSERT_EQ(listener->seen.size(), 1u);
  EXPECT_EQ(listener->seen[0].event, "KROMove");
  EXPECT_EQ(listener->seen[0].point[2], 4.0);
  EXPECT_EQ(listener->seen[0].subElement, 11);

  Ref<KRORemoveManipulatorOnPath> remove(new KRORemoveManipulatorOnPath(selector, rootPath.p));
  modelEvents->Dispatch(remove.p);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, pick), nullptr);
  EXPECT_EQ(events->GetDispatchCount(), 2);

  // Destroying an attached selector withdraws its attachment as well.
  modelEvents->Dispatch(add.p);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, pick), selector);
  selector->Destroy();
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, pick), nullptr);
}

TEST(VisManager, AttachedObjectsAreShownAndTheirPicksFindThem) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->Reset();
  KROVisManager* vis = KROVisManager::GetVisManager();
  auto* viewer = new KRONavigation3DViewer(frame->GetMainWindow(), "Viewer", 0, 200, 200);
  KRO3DViewpoint* viewpoint = viewer->GetMain3DViewpoint();

  Ref<Plain> root(new Plain);
  Ref<Shown> part(new Shown), empty(new Shown);
  empty->withRep = false;
  part->rep.AddChild(kro_test_support::BoxMesh(0, 0, 0, 1, 1, 1));
  Ref<KROPathElement> partPath(new KROPathElement(root.p));
  partPath->AddChildElement(part.p);
  Ref<KROPathElement> emptyPath(new KROPathElement(empty.p));
  Ref<KROPathElement> plainPath(new KROPathElement(root.p));

  EXPECT_EQ(vis->AttachTo(partPath.p, viewpoint, {"KROI3DGeoVisu"}, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(vis->AttachTo(partPath.p, viewpoint, {"KROI3DGeoVisu"}), -1);  // attached already
  EXPECT_EQ(vis->AttachTo(emptyPath.p, viewpoint, {}), -1);               // no representation
  EXPECT_EQ(vis->AttachTo(plainPath.p, viewpoint, {}), -1);               // not shown at all
  EXPECT_EQ(vis->AttachTo(nullptr, viewpoint, {}), -1);
  ASSERT_EQ(viewer->GetReps().size(), 1u);
  EXPECT_EQ(viewer->GetReps()[0], &part->rep);
  EXPECT_EQ(vis->GetAttachmentCount(viewpoint), 1);

  // A pick on the mesh inside the part's representation stands for the part,
  // and a selector on the root then takes it.
  KROPickPath pick = Pick({&part->rep, part->rep.GetChild(0)}, 0.5, 0.5, 1);
  ASSERT_TRUE(vis->CompletePick(viewpoint, pick));
  ASSERT_NE(pick.GetObjectPath(), nullptr);
  EXPECT_EQ(pick.GetObjectPath()->GetLeaf(), static_cast<KROBaseUnknown*>(part.p));
  KRO3DBagRep stranger;
  KROPickPath lost = Pick({&stranger}, 0, 0, 0);
  EXPECT_FALSE(vis->CompletePick(viewpoint, lost));
  Ref<Listener> listener(new Listener);
  auto* selector = new KROSelector("selector", listener.p);
  listener->Listen(selector);
  Ref<KROPathElement> rootOnly(new KROPathElement(root.p));
  selector->AttachOnPath(rootOnly.p, {"KROI3DGeoVisu"});
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, pick), selector);
  selector->Destroy();

  // An attachment whose interfaces the object does not answer shows it but gives no object.
  Ref<Shown> other(new Shown);
  other->rep.AddChild(kro_test_support::BoxMesh(5, 5, 5, 6, 6, 6));
  Ref<KROPathElement> otherPath(new KROPathElement(other.p));
  EXPECT_EQ(vis->AttachTo(otherPath.p, viewpoint, {"KROIModelEvents"}), 0);
  KROPickPath otherPick = Pick({&other->rep, other->rep.GetChild(0)}, 5, 5, 5);
  EXPECT_FALSE(vis->CompletePick(viewpoint, otherPick));

  EXPECT_EQ(vis->DetachFrom(partPath.p, viewpoint), 0);
  EXPECT_EQ(vis->DetachFrom(partPath.p, viewpoint), -1);
  ASSERT_EQ(viewer->GetReps().size(), 1u);
  EXPECT_EQ(viewer->GetReps()[0], &other->rep);
  EXPECT_FALSE(vis->CompletePick(viewpoint, pick));

  // A viewer that goes takes its attachments with it.
  frame->GetMainWindow()->RemoveChild(viewer);
  EXPECT_EQ(vis->GetAttachmentCount(viewpoint), 0);
  frame->Reset();
}

TEST(BoundingBoxRender, BoxesOfTheLastDrawingUnderPlacementsWithoutHiddenReps) {
  KRO3DBoundingBoxRender render(KROSupport(100, 100), KRO4x4Matrix());
  EXPECT_EQ(render.GetSupport().GetWidth(), 100);
  KROMathBox box;
  render.GetBoundingBox(box);
  EXPECT_TRUE(box.IsEmpty());

  // A 1x2x3 box turned a quarter about z and moved by (5,0,0): x in [3,5], y in [0,1].
  KRO3DBagRep bag;
  bag.AddChild(kro_test_support::BoxMesh(0, 0, 0, 1, 2, 3));
  const double quarter[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0};
  bag.SetMatrix(quarter);
  // A hidden marker far away does not count.
  auto marker = std::make_unique<KRO3DCustomRep>();
  const float o[3] = {100, 100, 100}, d[3] = {0, 0, 1};
  marker->AddGP(std::make_unique<KRO3DFixedArrowGP>(o, d, 20.0f, 5.0f));
  marker->GetGraphicAttributeSet().SetHidden(1);
  bag.AddChild(std::move(marker));
  render.Draw(bag, 1);
  render.GetBoundingBox(box);
  ExpectBox(box, 3, 5, 0, 1, 0, 3);

  // Shown again, the arrow from (100,100,100) along z counts, placed by the bag.
  static_cast<KRO3DCustomRep*>(bag.GetChild(1))->GetGraphicAttributeSet().SetHidden(0);
  render.Draw(bag, 1);
  render.GetBoundingBox(box);
  ExpectBox(box, -95, 5, 0, 100, 0, 120);

  // The next drawing replaces the box; a drawing of nothing gives the empty box.
  KRO3DBagRep small;
  small.AddChild(kro_test_support::BoxMesh(-1, -1, -1, 0, 0, 0));
  render.Draw(small, 1);
  render.GetBoundingBox(box);
  ExpectBox(box, -1, 0, -1, 0, -1, 0);
  render.Draw(KRO3DBagRep(), 1);
  render.GetBoundingBox(box);
  EXPECT_TRUE(box.IsEmpty());

  // The render's own placement comes last: a half turn about x.
  const double halfTurn[12] = {1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0};
  KRO3DBoundingBoxRender turned(KROSupport(100, 100), KRO4x4Matrix(halfTurn));
  turned.Draw(small, 1);
  turned.GetBoundingBox(box);
  ExpectBox(box, -1, 0, 0, 1, 0, 1);
}

TEST(BoxRepManipulable, DraggedByThePointerAndReadBackByTheBoundingBoxRender) {
  const double corner[3] = {-10, -10, -10}, ex[3] = {20, 0, 0}, ey[3] = {0, 20, 0}, ez[3] = {0, 0, 20};
  Ref<CountingBox> box(new CountingBox(corner, ex, ey, ez));
  ExpectBox(RenderedBox(*box->GetRep()), -10, 10, -10, 10, -10, 10);
  const auto* mesh = static_cast<const KROSurfacicRep*>(box->GetRep()->GetChild(0));
  EXPECT_NEAR(mesh->SignedVolume(), 8000.0, 1e-9);
  // An annotation added beside the mesh stays through every change.
  box->GetRep()->AddChild(std::make_unique<KRO3DCustomRep>());

  // The user drags the box: over it at the origin, then by (2,1,0) and (1,0,-1).
  Ref<Dragger> dragger(new Dragger(box.p));
  const KRO3DRep* shownMesh = box->GetRep()->GetChild(0);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Preactivate, Pick({box->GetRep(), shownMesh}, 0, 0, 0)),
            dragger->manipulator);
  KROManipulator::PostPointer(KROManipulator::Move, Pick({box->GetRep()}, 2, 1, 0));
  KROManipulator::PostPointer(KROManipulator::Move, Pick({box->GetRep()}, 3, 1, -1));
  EXPECT_EQ(box->manipulated, 2);
  ExpectBox(RenderedBox(*box->GetRep()), -7, 13, -9, 11, -11, 9);
  double c[3], u[3], v[3], w[3];
  box->GetBox(c, u, v, w);
  EXPECT_EQ(c[0], -7.0);
  EXPECT_EQ(c[2], -11.0);
  EXPECT_EQ(u[0], 20.0);
  ASSERT_EQ(box->GetRep()->GetChildCount(), 2);
  EXPECT_STREQ(box->GetRep()->GetChild(1)->GetClassName(), "KRO3DCustomRep");

  // Faces: the far x face in by 5, the corner's z face out by 2.
  EXPECT_EQ(box->UserMoveFace(1, -5), S_OK);
  EXPECT_EQ(box->UserMoveFace(4, 2), S_OK);
  ExpectBox(RenderedBox(*box->GetRep()), -7, 8, -9, 11, -13, 9);
  EXPECT_EQ(box->manipulated, 4);

  // Refusals change nothing and call nothing.
  EXPECT_EQ(box->UserMoveFace(6, 1), E_INVALIDARG);
  EXPECT_EQ(box->UserMoveFace(0, NAN), E_INVALIDARG);
  EXPECT_EQ(box->UserMoveFace(0, -15.5), E_INVALIDARG);  // past the far face, 15 away
  const double bad[3] = {INFINITY, 0, 0};
  EXPECT_EQ(box->UserTranslate(bad), E_INVALIDARG);
  EXPECT_EQ(box->SetBox(bad, ex, ey, ez), E_INVALIDARG);
  EXPECT_EQ(box->manipulated, 4);
  ExpectBox(RenderedBox(*box->GetRep()), -7, 8, -9, 11, -13, 9);
  // Pushed onto the far face it is flat, and a flat edge gives no direction.
  EXPECT_EQ(box->UserMoveFace(0, -15), S_OK);
  EXPECT_EQ(box->UserMoveFace(1, 1), E_INVALIDARG);

  // Set from code: no drag is reported. A turned box, in both handednesses,
  // faces outwards and is boxed by its corners.
  const double origin[3] = {0, 0, 0}, a[3] = {1, 1, 0}, b[3] = {-1, 1, 0}, h[3] = {0, 0, 2};
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    EXPECT_EQ(box->SetBox(origin, swapped ? b : a, swapped ? a : b, h), S_OK);
    ExpectBox(RenderedBox(*box->GetRep()), -1, 1, 0, 2, 0, 2);
    EXPECT_NEAR(static_cast<const KROSurfacicRep*>(box->GetRep()->GetChild(0))->SignedVolume(), 4.0, 1e-12);
  }
  EXPECT_EQ(box->manipulated, 5);
}

// The current window's viewer is borrowed: a viewer that goes takes itself
// off the window, another one set in its place stays.
TEST(FrameWindow, TheViewerThatGoesTakesItselfOffTheWindow) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->Reset();
  KROFrmWindow* window = KROFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  EXPECT_EQ(window->GetViewer(), nullptr);
  auto* first = new KRONavigation3DViewer(nullptr, "First", 0, 100, 100);
  auto* second = new KRONavigation3DViewer(nullptr, "Second", 0, 100, 100);
  window->SetViewer(first);
  EXPECT_EQ(window->GetViewer(), first);
  first->Release();
  EXPECT_EQ(window->GetViewer(), nullptr);
  window->SetViewer(second);
  auto* third = new KRONavigation3DViewer(nullptr, "Third", 0, 100, 100);
  third->Release();
  EXPECT_EQ(window->GetViewer(), second);
  window->SetViewer(nullptr);
  second->Release();
}

// An editor's selection sets shown in a viewpoint: each once, in the order
// given, and only the set named goes; a copy of the view takes no sets.
TEST(VisManager, SelectionSetsAreShownInAViewpointOnce) {
  KROFrmEditor editor;
  auto* viewer = new KRONavigation3DViewer(nullptr, "3DViewer", 0, 800, 500);
  KRO3DViewpoint* vp = viewer->GetMain3DViewpoint();
  EXPECT_TRUE(vp->GetAttachedSets().empty());
  vp->AttachSet(editor.GetPSO());
  vp->AttachSet(editor.GetHSO());
  vp->AttachSet(editor.GetPSO());
  vp->AttachSet(nullptr);
  EXPECT_EQ(vp->GetAttachedSets(), (std::vector<KROSO*>{editor.GetPSO(), editor.GetHSO()}));
  auto* other = new KRONavigation3DViewer(nullptr, "3DViewer", 0, 800, 500);
  other->GetMain3DViewpoint()->Assign(*vp);
  EXPECT_TRUE(other->GetMain3DViewpoint()->GetAttachedSets().empty());
  vp->DetachSet(editor.GetCSO());  // never attached
  vp->DetachSet(editor.GetPSO());
  EXPECT_EQ(vp->GetAttachedSets(), (std::vector<KROSO*>{editor.GetHSO()}));
  vp->DetachSet(editor.GetHSO());
  EXPECT_TRUE(vp->GetAttachedSets().empty());
  other->Release();
  viewer->Release();
}
