// What a part document keeps for its translation into older models: the
// B-rep graph's scopes and nodes with their associated objects (references
// held and given back), the containers made by their types' makers, the
// shown objects by mode.
#include <gtest/gtest.h>

#include "KRODocument.h"
#include "KROPartDocument.h"

namespace {

// Components standing for bodies, geometry and containers here.
KROBaseUnknown* NewComponent() { return new KROProduct; }

KROBaseUnknown* gMade = nullptr;
KROBaseUnknown* MakeOne(KROPart*, const char*) {
  gMade = NewComponent();
  return gMade;
}
KROBaseUnknown* MakeNone(KROPart*, const char*) { return nullptr; }

}  // namespace

TEST(PartDocument, GraphAssociationsHoldTheirObjects) {
  KROBaseUnknown* a = NewComponent();
  KROBaseUnknown* b = NewComponent();
  {
    KROBrpGraph graph;
    KROBrpScope* s1 = graph.CreateScope();
    KROBrpScope* s2 = graph.CreateScope();
    EXPECT_EQ(s1->GetNumber(), 1);
    EXPECT_EQ(s2->GetNumber(), 2);
    EXPECT_EQ(s2->GetGraph(), &graph);
    KROBrpObject* n1 = graph.CreateNode(s2);
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(n1->GetScope(), s2);
    EXPECT_EQ(s2->GetSize(), 1);
    EXPECT_EQ(s2->GetNode(1), n1);
    EXPECT_EQ(graph.GetNode(1), n1);
    KROBrpGraph other;
    EXPECT_EQ(other.CreateNode(s1), nullptr);  // a scope of another graph
    KROListPtrKROBaseUnknown objects;
    objects.Append(a);
    objects.Append(nullptr);
    objects.Append(b);
    s2->SetAssociatedObjects(objects);
    n1->SetAssociatedObjects(objects);
    EXPECT_EQ(s2->GetAssociatedObjects().Size(), 2);  // the null left out
    EXPECT_EQ(a->GetRefCount(), 3u);
    EXPECT_EQ(graph.FindScopeAssociatedTo(b), s2);
    EXPECT_EQ(graph.FindScopeAssociatedTo(nullptr), nullptr);
    // Replaced as a whole: the former objects given back.
    objects.RemoveAll();
    objects.Append(b);
    s2->SetAssociatedObjects(objects);
    EXPECT_EQ(a->GetRefCount(), 2u);
    s1->SetAssociatedObjects(objects);
    EXPECT_EQ(graph.FindScopeAssociatedTo(b), s1);  // the first scope
    EXPECT_EQ(graph.FindScopeAssociatedTo(a), nullptr);
    EXPECT_EQ(b->GetRefCount(), 4u);
  }
  EXPECT_EQ(a->GetRefCount(), 1u);
  EXPECT_EQ(b->GetRefCount(), 1u);
  a->Release();
  b->Release();
}

TEST(PartDocument, ContainersShownObjectsAndTheGraphLiveWithThePart) {
  KROBaseUnknown* body = NewComponent();
  KROPart* part = new KROPart;
  EXPECT_EQ(part->GetBrepGraph(), nullptr);
  EXPECT_FALSE(part->HasVisuBodyContainer());
  // No maker for the type, or a maker making none: nothing kept.
  EXPECT_EQ(part->CreateContainer("PartDocumentTestType"), nullptr);
  KRORegisterPartContainerMaker("PartDocumentTestType", &MakeNone);
  EXPECT_EQ(part->CreateContainer("PartDocumentTestType"), nullptr);
  EXPECT_EQ(part->GetContainerCount(), 0);
  KRORegisterPartContainerMaker("PartDocumentTestType", &MakeOne);
  KROBaseUnknown* made = part->CreateContainer("PartDocumentTestType");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, gMade);
  ASSERT_EQ(part->GetContainerCount(), 1);
  EXPECT_EQ(part->GetContainerType(0), "PartDocumentTestType");
  EXPECT_EQ(part->GetContainer(0), made);
  KRORegisterPartContainerMaker("PartDocumentTestType", nullptr);
  EXPECT_EQ(part->CreateContainer("PartDocumentTestType"), nullptr);
  // Shown objects: only with the container, by mode 0 to 3.
  part->AddVisuBody(1, body);
  EXPECT_TRUE(part->GetVisuBodies(1).empty());
  part->CreateVisuBodyContainer();
  part->AddVisuBody(1, body);
  part->AddVisuBody(4, body);
  part->AddVisuBody(-1, body);
  part->AddVisuBody(2, nullptr);
  ASSERT_EQ(part->GetVisuBodies(1).size(), 1u);
  EXPECT_EQ(part->GetVisuBodies(1)[0], body);
  EXPECT_TRUE(part->GetVisuBodies(2).empty());
  EXPECT_TRUE(part->GetVisuBodies(7).empty());
  KROBrpGraph* graph = part->CreateBrepContainer();
  EXPECT_EQ(part->CreateBrepContainer(), graph);
  KROListPtrKROBaseUnknown objects;
  objects.Append(body);
  graph->CreateScope()->SetAssociatedObjects(objects);
  part->SetRootContainer(body);
  EXPECT_EQ(part->GetRootContainer(), body);
  EXPECT_EQ(body->GetRefCount(), 4u);
  made->AddRef();
  part->Release();
  EXPECT_EQ(body->GetRefCount(), 1u);
  EXPECT_EQ(made->GetRefCount(), 1u);
  made->Release();
  body->Release();
}
