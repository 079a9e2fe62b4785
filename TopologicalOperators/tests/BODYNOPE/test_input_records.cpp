// Input records of the fillet, chamfer and draft operators.
#include "KROOperatorTestSupport.h"

#include "KRODynDraftDomain.h"
#include "KRODynFilletRibbon.h"

#include <memory>
#include <vector>

namespace {

// Builds the input records of fillets, chamfers and drafts from bare cells and reads them back
// through their getters, without running an operator. The fixture gives each test one new body
// with four faces and four edges, and Faces and Edges turn zero-based indices into the lists the
// records take. Some records keep pointers to other records, so a test must keep the radii, angles
// and ribbons alive as long as what refers to them. Beyond plain storage, the tests pin down
// derived values, defaults and which object owns which data.
class InputRecordTest : public OperatorTest {
 protected:
  void SetUp() override {
    // Must come first: the factory used on the next line is inherited from the base fixture.
    OperatorTest::SetUp();
    body = factory->CreateBody();
    for (auto& f : faces) f = body->CreateFace();
    for (auto& e : edges) e = body->CreateEdge();
  }
  KROListPtrKROFace Faces(std::initializer_list<int> indices) {
    KROListPtrKROFace l;
    for (int i : indices) l.Append(faces[i]);
    return l;
  }
  KROListPtrKROEdge Edges(std::initializer_list<int> indices) {
    KROListPtrKROEdge l;
    for (int i : indices) l.Append(edges[i]);
    return l;
  }
  KROBody* body = nullptr;
  KROFace* faces[4] = {};
  KROEdge* edges[4] = {};
};

// The number of radii decides: one makes a constant ribbon, two a variable one. SetVariable
// overrides this for a ribbon that has a single radius.
TEST_F(InputRecordTest, EdgeFilletRibbonIsVariableWithTwoRadiiOrMore) {
  KRODynFilletRadius r1(2.0, nullptr, nullptr, nullptr), r2(3.0, edges[1], nullptr, nullptr);
  KROListPtrKRODynFilletRadius one, two;
  one.Append(&r1);
  two.Append(&r1);
  two.Append(&r2);
  KRODynEdgeFilletRibbon constant(Edges({0}), one, KROBody::KROPropagationTangent, Edges({2, 3}), KRODynRelimit);
  KRODynEdgeFilletRibbon variable(Edges({0, 1}), two, KROBody::KROPropagationNone, KROListPtrKROEdge(),
                                  KRODynRolling);
  EXPECT_EQ(constant.IsVariable(), 0);
  EXPECT_EQ(variable.IsVariable(), 1);
  constant.SetVariable();
  EXPECT_EQ(constant.IsVariable(), 1);
  EXPECT_EQ(constant.GetSupport(), Edges({0}));
  EXPECT_EQ(constant.GetSpecialEdges(), Edges({2, 3}));
  EXPECT_EQ(constant.GetPropagationType(), KROBody::KROPropagationTangent);
  EXPECT_EQ(constant.GetDefaultBehaviour(), KRODynRelimit);
  // The lists count from 1, so index 2 is the second radius appended.
  EXPECT_EQ(variable.GetRadii()[2], &r2);  // records are held, not copied
}

// Setting the relimitation option of a fillet, or the relimitation mode of a chamfer, also raises
// the skin mode from 0 to 1. The sewing and segmentation setters leave it at 0.
TEST_F(InputRecordTest, RelimitationOptionsSwitchTheSkinModeOn) {
  KRODynEdgeFilletRibbon fresh;
  EXPECT_EQ(fresh.GetMaxOption(), 2);
  EXPECT_EQ(fresh.GetSkinMode(), 0);
  fresh.SetSewingOption(static_cast<KRODynSewingOption>(3));
  fresh.SetSegmentationMode(static_cast<KRODynSegmentationMode>(1));
  EXPECT_EQ(fresh.GetSkinMode(), 0);
  EXPECT_EQ(fresh.GetSewingOption(), 3);
  fresh.SetMaxOption(static_cast<KRODynMaxRelimitationOption>(1));
  EXPECT_EQ(fresh.GetSkinMode(), 1);
  EXPECT_EQ(fresh.GetMaxOption(), 1);
  KRODynChamferRibbon chamfer;
  chamfer.SetRelimitationMode(static_cast<KRODynRelimitationMode>(4));
  EXPECT_EQ(chamfer.GetSkinMode(), 1);
  EXPECT_EQ(chamfer.GetRelimitationMode(), 4);
}

// A null pointer for the ratio or direction means that the value is absent: the Has and Test
// queries then answer 0 and the getter returns 0.0. A value of 0.0 alone therefore doesn't tell
// absent from given.
TEST_F(InputRecordTest, FilletRadiusOwnsCopiesOfItsOptionalValues) {
  KRODynFilletRadius plain(1.5, edges[0], nullptr, nullptr);
  EXPECT_EQ(plain.HasRatio(), 0);
  EXPECT_EQ(plain.TestRatio(), 0);
  EXPECT_EQ(plain.GetRatio(), 0.0);
  EXPECT_EQ(plain.HasDirection(), 0);
  EXPECT_EQ(plain.GetDirection(), 0.0);
  EXPECT_EQ(plain.GetLocation(), edges[0]);

  double ratio = 0.25, direction = -1.0;
  KRODynFilletRadius full(2.0, nullptr, &ratio, &direction);
  // Overwriting the caller's variables after construction proves that the radius copied the
  // numbers; with kept pointers the getters would return 9.0.
  ratio = 9.0;
  direction = 9.0;
  EXPECT_EQ(full.HasRatio(), 1);
  EXPECT_EQ(full.TestDirection(), 1);
  EXPECT_EQ(full.GetRatio(), 0.25);
  EXPECT_EQ(full.GetDirection(), -1.0);

  KRODynFilletRadius copy(full);
  // The target has neither optional value before this, so the assignment must create both, as well
  // as change the radius from 1.5 to 2.0.
  plain = full;  // each keeps its own doubles (the sanitizer build checks the deletes)
  EXPECT_EQ(copy.GetRatio(), 0.25);
  EXPECT_EQ(plain.GetDirection(), -1.0);
  EXPECT_EQ(plain.GetRadius(), 2.0);
}

// Support faces come back on the side given by argument order: right, then left, then the faces to
// remove. The short constructors leave the body null and the orientation at 2, while the long ones
// take body, domain, orientation and faces for each side.
TEST_F(InputRecordTest, FaceFaceAndRemoveFaceRibbonsSortTheirSupports) {
  KROListPtrKRODynFilletRadius radii;
  KRODynFaceFaceFilletRibbon byFaces(Faces({0}), Faces({1, 2}), radii, KRODynRelimit, Edges({3}));
  EXPECT_EQ(byFaces.GetRightSupport(), Faces({0}));
  EXPECT_EQ(byFaces.GetLeftSupport(), Faces({1, 2}));
  EXPECT_EQ(byFaces.GetRightOrientation(), 2);
  EXPECT_EQ(byFaces.GetLeftOrientation(), 2);
  EXPECT_EQ(byFaces.GetRightBody(), nullptr);
  EXPECT_EQ(byFaces.GetSpecialEdges(), Edges({3}));
  EXPECT_EQ(byFaces.GetDefaultBehaviour(), KRODynRelimit);

  KRODomain* d = body->CreateDomain(2, 3, 3);
  // No default behaviour is passed here, and the ribbon reports KRODynRolling.
  KRODynFaceFaceFilletRibbon bySupports(body, d, -1, Faces({0}), nullptr, nullptr, 1, Faces({3}), radii);
  EXPECT_EQ(bySupports.GetRightBody(), body);
  EXPECT_EQ(bySupports.GetRightDomain(), d);
  EXPECT_EQ(bySupports.GetRightOrientation(), -1);
  EXPECT_EQ(bySupports.GetLeftOrientation(), 1);
  EXPECT_EQ(bySupports.GetLeftSupport(), Faces({3}));
  EXPECT_EQ(bySupports.GetDefaultBehaviour(), KRODynRolling);

  KRODynRemoveFaceFilletRibbon removal(Faces({0}), Faces({1}), Faces({2, 3}));
  EXPECT_EQ(removal.GetRightSupport(), Faces({0}));
  EXPECT_EQ(removal.GetLeftSupport(), Faces({1}));
  EXPECT_EQ(removal.GetRemoveSupport(), Faces({2, 3}));
  EXPECT_EQ(removal.GetRemoveOrientation(), 2);
  EXPECT_EQ(removal.GetRadii().Size(), 0);
  KRODynRemoveFaceFilletRibbon full(body, d, 1, Faces({0}), nullptr, nullptr, -1, Faces({1}), body, nullptr, 1,
                                    Faces({2}));
  EXPECT_EQ(full.GetRemoveBody(), body);
  EXPECT_EQ(full.GetLeftOrientation(), -1);
  EXPECT_EQ(full.GetRightDomain(), d);
}

// The two values differ, so swapping left and right would fail the test.
TEST_F(InputRecordTest, ChamferTakesTheFirstValueAsLeftValue) {
  KRODynChamferRibbon c(Edges({0, 1}), Faces({2}), KRODynd1a1, 3.0, 0.5, KROBody::KROPropagationTangent);
  EXPECT_EQ(c.GetLeftValue(), 3.0);
  EXPECT_EQ(c.GetRightValue(), 0.5);
  EXPECT_EQ(c.GetTypeChamfer(), KRODynd1a1);
  EXPECT_EQ(c.GetEdge(), Edges({0, 1}));
  EXPECT_EQ(c.GetSupport(), Faces({2}));
}

// The angle is constant when at least one entry has an angle and all entries that have one agree.
// Entries without an angle are ignored: 5, none, 5 gives 5, whereas 5 and 6 give no constant and a
// value of 0.
TEST_F(InputRecordTest, DraftRibbonConstantAngle) {
  struct Case {
    std::vector<std::pair<bool, double>> angles;  // flagged, value
    int constant;
    double value;
  };
  const Case cases[] = {
      {{{false, 0.0}, {false, 0.0}}, 0, 0.0},
      {{{true, 5.0}, {false, 0.0}, {true, 5.0}}, 1, 5.0},
      {{{true, 5.0}, {true, 6.0}}, 0, 0.0},
      {{{false, 0.0}, {true, 2.5}}, 1, 2.5},
      {{}, 0, 0.0},
  };
  for (const Case& c : cases) {
    // Owns the angles, since the list takes only raw pointers; declared before the ribbon, it is
    // destroyed after it.
    std::vector<std::unique_ptr<KRODynDraftAngle>> held;
    KROListPtrKRODynDraftAngle list;
    for (const auto& a : c.angles) {
      held.emplace_back(a.first ? new KRODynDraftAngle(Faces({0}), a.second) : new KRODynDraftAngle(Faces({0})));
      list.Append(held.back().get());
    }
    KRODynDraftRibbon ribbon(list);
    EXPECT_EQ(ribbon.TestConstantAngle(), c.constant) << c.angles.size();
    EXPECT_EQ(ribbon.GetConstantAngle(), c.value) << c.angles.size();
  }
}

// The angles are walked in order and a face already listed is skipped: {2, 0} followed by {1, 0,
// 3} gives 2, 0, 1, 3.
TEST_F(InputRecordTest, DraftRibbonListsEachFaceOnceAtItsFirstPlace) {
  KRODynDraftAngle a1(Faces({2, 0}), 1.0), a2(Faces({1, 0, 3}));
  KROListPtrKRODynDraftAngle angles;
  angles.Append(&a1);
  angles.Append(&a2);
  KRODynDraftRibbon ribbon(angles);
  // The list is allocated for the caller, who has to delete it.
  KROListPtrKROFace* all = ribbon.GetListOfFaces();
  EXPECT_EQ(*all, Faces({2, 0, 1, 3}));
  delete all;
  EXPECT_EQ(a2.TestAngle(), 0);
  EXPECT_EQ(a2.GetAngle(), 0.0);
}

// Repeated AddKeepEdges calls append to a single list, so {0, 1} and then {2} give {0, 1, 2}.
// GetKeepEdges lends a pointer to that list, null until edges have been added, and the caller
// doesn't delete it.
TEST_F(InputRecordTest, DraftDomainKeepsEdgesInOneOwnedList) {
  KRODynDraftAngle a(Faces({0}), 3.0);
  KROListPtrKRODynDraftAngle angles;
  angles.Append(&a);
  KRODynDraftRibbon r(angles);
  KROListPtrKRODynDraftRibbon ribbons;
  ribbons.Append(&r);
  KRODynDraftDomain domain(KROMathDirection(0, 0, 1), ribbons, KRODynDraftDomainNeutral, faces[1]);
  KROListPtrKROEdge* keep = nullptr;
  domain.GetKeepEdges(keep);
  EXPECT_EQ(keep, nullptr);
  KROListPtrKROEdge first = Edges({0, 1}), second = Edges({2});
  domain.AddKeepEdges(first);
  domain.AddKeepEdges(second);
  domain.GetKeepEdges(keep);
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(*keep, Edges({0, 1, 2}));

  KROMathDirection d;
  domain.GetPullingDirection(d);
  EXPECT_EQ(d.GetZ(), 1.0);
  EXPECT_EQ(domain.GetDomainType(), KRODynDraftDomainNeutral);
  EXPECT_EQ(domain.GetNeutral(), faces[1]);
  domain.SetNeutral(body, nullptr);
  KROBody* nb = nullptr;
  // A deliberately non-null start value, never dereferenced here: the null check below passes only
  // if GetNeutralBody really writes the shell.
  KROShell* ns = reinterpret_cast<KROShell*>(&d);
  domain.GetNeutralBody(nb, ns);
  EXPECT_EQ(nb, body);
  EXPECT_EQ(ns, nullptr);

  // A copy has its own list of edges to keep.
  KRODynDraftDomain copy(domain);
  KROListPtrKROEdge* copied = nullptr;
  copy.GetKeepEdges(copied);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, keep);
  EXPECT_EQ(*copied, *keep);
  KROListPtrKROEdge more = Edges({3});
  copy.AddKeepEdges(more);
  // The borrowed pointer still shows the first domain's three edges after a fourth went into the
  // copy, so the two lists are independent.
  EXPECT_EQ(keep->Size(), 3);
}

}  // namespace
