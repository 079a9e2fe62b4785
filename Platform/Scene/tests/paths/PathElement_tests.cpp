/*
 * Tests the walk along a path element, with its reversal and cutting, and the graph nodes that
 * navigation instances create. Both classes count from 1 when an element or child is fetched by
 * index.
 */
#include <gtest/gtest.h>

#include "KROIGraphNode.h"
#include "KRONavigInstance.h"
#include "KROPathElement.h"

namespace {

class Leaf : public KROBaseUnknown {
 public:
  Leaf() = default;
};

TEST(PathElement, WalksTopDownAndReversed) {
  Leaf *a = new Leaf, *b = new Leaf, *c = new Leaf;
  KROPathElement* p = new KROPathElement(a);
  p->AddChildElement(b);
  p->AddChildElement(c);
  // Puts the walk back at the top; it is repeated after Reverse for the same reason.
  p->InitToTopObject();
  EXPECT_EQ(p->NextChildObject(), a);
  EXPECT_EQ(p->NextChildObject(), b);
  EXPECT_EQ(p->NextChildObject(), c);
  EXPECT_EQ(p->NextChildObject(), nullptr);
  // Reversed, the top is the object that was picked.
  p->Reverse();
  p->InitToTopObject();
  EXPECT_EQ(p->NextChildObject(), c);
  EXPECT_EQ(p->GetLeaf(), a);
  // A query the path does not answer goes to its last object.
  KROBaseUnknown_var asObject(static_cast<KROBaseUnknown*>(p));
  EXPECT_EQ(asObject->GetImpl(0), p);
  // The reversed path is c, b, a, so cutting at 2 keeps c and b, and index 3 is past the end.
  KROPathElement* cut = p->CutAt(2);
  EXPECT_EQ(cut->GetSize(), 2);
  EXPECT_EQ((*cut)[2], b);
  EXPECT_EQ((*cut)[3], nullptr);
  cut->Release();
  p->Release();
  a->Release();
  b->Release();
  c->Release();
}

TEST(NavigInstance, NodesCarryTheLateTypeAndTheirDisplay) {
  KRONavigInstance root(nullptr, "AndState_node");
  KROIGraphNode_var node(root.GetNodeImpl());
  ASSERT_FALSE(node.IsNull());
  EXPECT_STREQ(root.GetNodeImpl()->GetMetaObject()->GetLateType(), "AndState_node");
  // A new node starts with number 0 until it is set.
  EXPECT_EQ(node->GetNumber(), 0);
  EXPECT_EQ(node->GetPictureName(), "");
  node->SetNumber(60);
  node->SetPictureName("And_St");
  EXPECT_EQ(node->GetNumber(), 60);
  EXPECT_EQ(node->GetPictureName(), "And_St");
  KRONavigInstance* child = root.AddChild(nullptr, nullptr);
  EXPECT_EQ(child->GetParent(), &root);
  // The child was added without a type name, so its node falls back to this one.
  EXPECT_STREQ(child->GetNodeImpl()->GetMetaObject()->GetLateType(), "KRONull_node");
  EXPECT_EQ(root.GetChild(1), child);
  EXPECT_EQ(root.GetChild(2), nullptr);
}

}  // namespace
