// The SDAI topology builders: attributes, counts, oriented edges and shells,
// and a written face and solid that read back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROStepWriteGeometry.h"
#include "KROStepWriteTopology.h"
#include "StepTestSupport.h"

namespace {

// Builds vertices, edges, loops, faces, shells and solids with the CreateSdai functions and checks
// the attributes that result. The helpers supply geometry in the plane z = 0, pack pointers into
// the list type the builders take, and reduce an aggregate attribute to its members' labels so
// that membership and order compare as one vector. The first test calls the builders with
// differing flags and counts. The second chains them from vertex up to solid, since each needs the
// instance made before it, then writes the model as text and reads it into a second model. Both
// expect no error events along the way.
class WriteTopology : public step_test::ModelTest {
 protected:
  // A vertex at (x, y, 0).
  SdaiAppInstance* Vertex(double x, double y) {
    const double p[3] = {x, y, 0};
    return CreateSdaiVertex(model, KROUnicodeString("v"), CreateSdaiCartesianPoint(model, KROUnicodeString("p"), p));
  }
  // A straight edge between two vertices at (x0, y0, 0) and (x1, y1, 0).
  SdaiAppInstance* Edge(SdaiAppInstance* from, SdaiAppInstance* to, double x0, double y0, double x1, double y1,
                        int reversed = 0) {
    // The direction is end minus start and is not normalised: (1, 0) to (1, 1) gives (0, 1, 0).
    // The coordinates are not checked against the two vertices, so callers must pass matching
    // ones.
    const double o[3] = {x0, y0, 0}, d[3] = {x1 - x0, y1 - y0, 0};
    return CreateSdaiEdgeCurve(model, KROUnicodeString("e"), CreateSdaiLine(model, KROUnicodeString("l"), o, d),
                               reversed, from, to);
  }
  KROListPtrSdaiAppInstance List(std::initializer_list<SdaiAppInstance*> members) {
    KROListPtrSdaiAppInstance l;
    for (SdaiAppInstance* m : members) l.Append(m);
    return l;
  }
  static std::vector<long long> Labels(SdaiAppInstance* inst, const char* attr) {
    std::vector<long long> v;
    SdaiAggrInstance* a = inst->GetAttr(attr).AsAggr();
    // A null aggregate gives an empty vector, just as an empty one does, so the checks for empty
    // aggregates below read GetMemberCount directly.
    for (long i = 0; a && i < a->GetMemberCount(); ++i) v.push_back(a->GetMember(i).AsInstance()->GetLabel());
    return v;
  }
};

TEST_F(WriteTopology, FlagsCountsAndEntitiesFollowTheArguments) {
  SdaiAppInstance* a = Vertex(0, 0);
  SdaiAppInstance* b = Vertex(1, 0);
  SdaiAppInstance* e1 = Edge(a, b, 0, 0, 1, 0, 2);
  EXPECT_EQ(e1->GetAttr("SAME_SENSE").AsBoolean().Value(), 0);  // any non-zero value reverses
  SdaiAppInstance* e2 = Edge(b, a, 1, 0, 0, 0);
  EXPECT_EQ(e2->GetAttr("SAME_SENSE").AsBoolean().Value(), 1);

  // Counted after both edges exist, so the 3 is two oriented edges plus the loop; the edges
  // themselves are referenced, not copied.
  const long before = model->GetInstanceCount();
  // A flag of 1 means reversed, so it comes out as ORIENTATION 0, and 0 as 1.
  const int flags[2] = {0, 1};
  SdaiAppInstance* loop = CreateSdaiEdgeLoop(model, KROUnicodeString("loop"), List({e1, e2}), flags, 2);
  EXPECT_EQ(model->GetInstanceCount() - before, 3);
  SdaiAggrInstance* list = loop->GetAttr("EDGE_LIST").AsAggr();
  ASSERT_EQ(list->GetMemberCount(), 2);
  for (long i = 0; i < 2; ++i) {
    SdaiAppInstance* oe = list->GetMember(i).AsInstance();
    EXPECT_EQ(oe->GetAttr("NAME").AsString().str(), "Oriented Edge");
    EXPECT_EQ(oe->GetAttr("EDGE_ELEMENT").AsInstance(), i == 0 ? e1 : e2);
    EXPECT_EQ(oe->GetAttr("ORIENTATION").AsBoolean().Value(), i == 0 ? 1 : 0);
  }
  // The outer argument picks the entity type only; ORIENTATION stays 1 either way.
  for (int outer : {1, 0}) {
    SdaiAppInstance* bound = CreateSdaiFaceBound(model, KROUnicodeString("b"), loop, outer);
    EXPECT_STREQ(bound->EntityTypeName(), outer ? "FACE_OUTER_BOUND" : "FACE_BOUND");
    EXPECT_EQ(bound->GetAttr("ORIENTATION").AsBoolean().Value(), 1);
  }
  // Counts bound the lists; none gives an empty aggregate, never an unset member.
  SdaiAppInstance* f = CreateSdaiAdvancedFace(model, KROUnicodeString("f"), nullptr, 1, List({a, b}), 0);
  EXPECT_EQ(f->GetAttr("BOUNDS").AsAggr()->GetMemberCount(), 0);
  EXPECT_EQ(f->GetAttr("SAME_SENSE").AsBoolean().Value(), 0);
  // The edges are not faces, but they lie past the count of 1 and are left out.
  SdaiAppInstance* open = CreateSdaiOpenShell(model, KROUnicodeString("o"), List({f, e1, e2}), 1);
  EXPECT_EQ(Labels(open, "CFS_FACES"), (std::vector<long long>{f->GetLabel()}));
  SdaiAppInstance* closed = CreateSdaiClosedShell(model, KROUnicodeString("c"), List({f}), 5);  // above the size
  EXPECT_EQ(Labels(closed, "CFS_FACES"), (std::vector<long long>{f->GetLabel()}));

  // Unlike the edge and face flags, the last argument is the orientation itself: 0 is stored as 0,
  // and 1 as 1 below. The builder makes the inner closed shell and gives it the same name.
  SdaiAppInstance* oriented = CreateSdaiOrientedClosedShell(model, KROUnicodeString("oc"), List({f}), 1, 0);
  EXPECT_EQ(oriented->GetAttr("ORIENTATION").AsBoolean().Value(), 0);
  SdaiAppInstance* inner = oriented->GetAttr("CLOSED_SHELL_ELEMENT").AsInstance();
  EXPECT_STREQ(inner->EntityTypeName(), "CLOSED_SHELL");
  EXPECT_EQ(inner->GetAttr("NAME").AsString().str(), "oc");
  EXPECT_EQ(Labels(inner, "CFS_FACES"), (std::vector<long long>{f->GetLabel()}));

  SdaiAppInstance* other = CreateSdaiOrientedClosedShell(model, KROUnicodeString("oc2"), List({f}), 1, 1);
  EXPECT_EQ(other->GetAttr("ORIENTATION").AsBoolean().Value(), 1);
  // The count of 3 includes the outer shell: the first member becomes OUTER and the other two
  // become VOIDS in list order.
  SdaiAppInstance* voids = CreateSdaiBrepWithVoids(model, KROUnicodeString("w"), List({closed, oriented, other}), 3, 1);
  EXPECT_EQ(voids->GetAttr("OUTER").AsInstance(), closed);
  EXPECT_EQ(Labels(voids, "VOIDS"), (std::vector<long long>{oriented->GetLabel(), other->GetLabel()}));
  SdaiAppInstance* alone = CreateSdaiBrepWithVoids(model, KROUnicodeString("w1"), List({closed}), 1, 1);
  EXPECT_EQ(alone->GetAttr("VOIDS").AsAggr()->GetMemberCount(), 0);
  EXPECT_EQ(Labels(CreateSdaiConnectedEdgeSet(model, KROUnicodeString("s"), e1), "CES_EDGES"),
            (std::vector<long long>{e1->GetLabel()}));
  // The streamed message is evaluated only when the check fails, so front() is not called while
  // the count is zero.
  EXPECT_EQ(EventCount(), 0u) << step_test::Events().front().Message();
}

TEST_F(WriteTopology, ASquareFaceSolidWritesAFileThatReadsBackUnchanged) {
  SdaiAppInstance* v[4] = {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1), Vertex(0, 1)};
  const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  KROListPtrSdaiAppInstance edges;
  for (int i = 0; i < 4; ++i) {
    // The index wraps, so the edge for i = 3 runs from vertex 3 back to vertex 0 and closes the
    // loop.
    const int j = (i + 1) % 4;
    edges.Append(Edge(v[i], v[j], xy[i][0], xy[i][1], xy[j][0], xy[j][1]));
  }
  // Each edge already starts where the previous one ends, so none is reversed.
  const int flags[4] = {0, 0, 0, 0};
  SdaiAppInstance* loop = CreateSdaiEdgeLoop(model, KROUnicodeString("loop"), edges, flags, 4);
  SdaiAppInstance* bound = CreateSdaiFaceBound(model, KROUnicodeString("bound"), loop, 1);
  // The corners run counterclockwise seen from +z, which agrees with the normal z, so the face is
  // built unreversed.
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
  SdaiAppInstance* plane = CreateSdaiPlane(model, KROUnicodeString("plane"), o, z, x);
  SdaiAppInstance* face = CreateSdaiAdvancedFace(model, KROUnicodeString("face"), plane, 0, List({bound}), 1);
  SdaiAppInstance* shell = CreateSdaiClosedShell(model, KROUnicodeString("shell"), List({face}), 1);
  CreateSdaiManifoldBrep(model, KROUnicodeString("solid"), shell);
  ASSERT_EQ(EventCount(), 0u) << step_test::Events().front().Message();
  const std::string text = StepExchangeStructure(model).ToText("t");
  // The two asterisks stand for the oriented edge's start and end, which are derived from its edge
  // element. Patterns stop at # so that they do not depend on label numbers.
  for (const char* line : {"=ORIENTED_EDGE('Oriented Edge',*,*,#", "=FACE_OUTER_BOUND('bound',#",
                           "=ADVANCED_FACE('face',(#", "=MANIFOLD_SOLID_BREP('solid',#"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  SdaiModel* back = repo->CreateModel("back", "CONFIG_CONTROL_DESIGN");
  ASSERT_EQ(ReadStepBuffer(back, text.data(), text.size()), 0);
  EXPECT_EQ(EventCount(), 0u);
  EXPECT_EQ(step_test::CompareModels(model, back), "");
  // Stricter than the model comparison: labels, order and number formatting must survive too. Both
  // calls pass the same "t" so that the argument adds no difference.
  EXPECT_EQ(StepExchangeStructure(back).ToText("t"), text);
}

}  // namespace
