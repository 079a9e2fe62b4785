// Replay text of the inputs of the dynamic operators.
#include "KROOperatorTestSupport.h"

#include "KRODynInitItem.h"

namespace {

// Checks, character by character, the C++ source text written for the inputs of the dynamic
// operators. KROPLXInitItem writes the declarations of a record and of what it holds to the
// log-book stream, and returns the name under which the record can be used afterwards; Text()
// reads the stream back. Generated names share one running number within a test, whatever their
// prefix. Clearing the stream between two parts of a test drops the text but not that number.
class ReplayTextTest : public OperatorTest {
 protected:
  void SetUp() override {
    // Comes before the cells are made, since they are built with the factory inherited from the
    // base fixture.
    OperatorTest::SetUp();
    body = factory->CreateBody();
    faceA = body->CreateFace();
    faceB = body->CreateFace();
    // The cells get no geometry and no boundary: the expected texts refer to them only by name.
    edge = body->CreateEdge();
    // Known to the log book, so they are referred to by these names.
    KROPLXLogBook::StoreRef(faceA, "fA");
    KROPLXLogBook::StoreRef(faceB, "fB");
    KROPLXLogBook::StoreRef(edge, "eA");
  }
  // Continuation lines are indented by a fixed width for each kind of record. The radius uses 26:
  // 6 blanks, 18 letters of class name, a blank and the star, which puts the arguments under the
  // variable's name.
  static std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
  // The four lines of a fillet radius without ratio nor direction.
  static std::string PlainRadius(const std::string& name, const std::string& value, const std::string& location) {
    // The value and location are pasted in as they are, so callers give them as the log writes
    // them: "1" for 1.0, and "NULL" or a cell's stored name for the location.
    return "      KRODynFilletRadius *" + name + "= new KRODynFilletRadius(" + value + ",\n" + Blanks(26) + location +
           ",\n" + Blanks(26) + "NULL,\n" + Blanks(26) + "NULL);\n";
  }
  KROBody* body = nullptr;
  KROFace* faceA = nullptr;
  KROFace* faceB = nullptr;
  KROEdge* edge = nullptr;
};

TEST_F(ReplayTextTest, FilletRadiusWithoutOptions) {
  KRODynFilletRadius r(2.5, nullptr, nullptr, nullptr);
  // A radius is written as a pointer made with new, so the returned name is used without an
  // ampersand, unlike the draft records further down.
  EXPECT_EQ(KROPLXInitItem(&r).str(), "var_1");
  EXPECT_EQ(Text(), PlainRadius("var_1", "2.5", "NULL"));
}

TEST_F(ReplayTextTest, FilletRadiusWithRatioAndDirection) {
  const double ratio = 0.25, direction = -1.0;
  // The ratio and direction are passed by address, and null means not given. Each one given adds a
  // variable of its own before the radius and a delete after it.
  KRODynFilletRadius r(4.0, edge, &ratio, &direction);
  EXPECT_EQ(KROPLXInitItem(&r).str(), "var_1");
  // The radius takes number 1 before its options take 2 and 3, although their lines are written
  // first. Whole values lose their decimals: 4.0 is written 4, and -1.0 is written -1.
  EXPECT_EQ(Text(), "      double * var_2 = new double(0.25);\n"
                    "      KROAngle * var_3 = new KROAngle(-1);\n"
                    "      KRODynFilletRadius *var_1= new KRODynFilletRadius(4,\n" +
                        Blanks(26) + "eA,\n" + Blanks(26) + "var_2,\n" + Blanks(26) + "var_3);\n" +
                        "       delete var_2;\n"
                        "       delete var_3;\n");
}

TEST_F(ReplayTextTest, RadiusListsDeclareThenAppend) {
  KROListPtrKRODynFilletRadius empty;
  // An empty list is still declared, because the record that uses it needs a variable to pass.
  EXPECT_EQ(KROPLXInitItem(empty).str(), "var_1");
  EXPECT_EQ(Text(), "    KROLISTP(KRODynFilletRadius) var_1;\n");
  // Only the text is emptied. The number goes on, which is why the next list is var_2.
  KROPLXLogBook::GetStream().Clear();

  KRODynFilletRadius r(1.0, nullptr, nullptr, nullptr);
  KROListPtrKRODynFilletRadius two;
  two.Append(&r);
  // A null entry keeps its place in the list as Append(NULL) and uses up no number.
  two.Append(nullptr);
  EXPECT_EQ(KROPLXInitItem(two).str(), "var_2");
  EXPECT_EQ(Text(), "    KROLISTP(KRODynFilletRadius) var_2;\n" + PlainRadius("var_3", "1", "NULL") +
                        "    var_2.Append(var_3);\n"
                        "    var_2.Append(NULL);\n");
}

TEST_F(ReplayTextTest, FaceFaceRibbonNamesComeInAlgorithmOrder) {
  KRODynFilletRadius r(3.0, nullptr, nullptr, nullptr);
  KROListPtrKRODynFilletRadius radii;
  radii.Append(&r);
  KROListPtrKROFace first, second;
  first.Append(faceA);
  second.Append(faceB);
  // The list of faceA is given first, yet the expected text declares and passes the list of fB
  // first.
  KRODynFaceFaceFilletRibbon ribbon(first, second, radii, KRODynRolling, KROListPtrKROEdge());
  EXPECT_EQ(KROPLXInitItem(&ribbon, body).str(), "var_1");
  const std::string in = Blanks(33);
  // Numbers follow the order of visiting: the ribbon 1, the face lists 2 and 3, the radius list 4,
  // its radius 5 and the edge list 6. The ribbon's own line comes last, once all its arguments are
  // declared.
  EXPECT_EQ(Text(), "    KROLISTP(KROFace) ListFace_2;\n"
                    "    ListFace_2.Append(fB);\n"
                    "    KROLISTP(KROFace) ListFace_3;\n"
                    "    ListFace_3.Append(fA);\n"
                    "    KROLISTP(KRODynFilletRadius) var_4;\n" +
                        PlainRadius("var_5", "3", "NULL") +
                        "    var_4.Append(var_5);\n"
                        "    KROLISTP(KROEdge) ListEdge_6;\n"
                        "      KRODynFaceFaceFilletRibbon var_1(ListFace_2,\n" +
                        in + "ListFace_3,\n" + in + "var_4,\n" + in + "KRODynRolling,\n" + in + "ListEdge_6);\n");
}

TEST_F(ReplayTextTest, EdgeAndRemoveFaceRibbons) {
  KROListPtrKROEdge edges;
  edges.Append(edge);
  KRODynEdgeFilletRibbon ribbon(edges, KROListPtrKRODynFilletRadius(), KROBody::KROPropagationNone,
                                KROListPtrKROEdge(), KRODynRelimit);
  EXPECT_EQ(KROPLXInitItem(&ribbon, body).str(), "var_1");
  // 29 is 6 blanks, the 22 letters of the class name and one blank.
  const std::string in = Blanks(29);
  EXPECT_EQ(Text(), "    KROLISTP(KROEdge) ListEdge_2;\n"
                    "    ListEdge_2.Append(eA);\n"
                    "    KROLISTP(KRODynFilletRadius) var_3;\n"
                    "    KROLISTP(KROEdge) ListEdge_4;\n"
                    "      KRODynEdgeFilletRibbon var_1(ListEdge_2,\n" +
                        in + "var_3,\n" + in + "KROBody::KROPropagationNone,\n" + in + "ListEdge_4,\n" + in +
                        "KRODynRelimit);\n");
  KROPLXLogBook::GetStream().Clear();

  const KROListPtrKROFace none;
  KRODynRemoveFaceFilletRibbon removal(none, none, none);
  // The edge ribbon above used numbers 1 to 4, so this record starts at 5.
  EXPECT_EQ(KROPLXInitItem(&removal, body).str(), "var_5");
  // The same empty list is given three times but is declared three times, under 6, 7 and 8. The
  // indent is 33 as for the face-face ribbon, although this class name is two letters longer, so
  // it is not worked out from the name's length.
  EXPECT_EQ(Text(), "    KROLISTP(KROFace) ListFace_6;\n"
                    "    KROLISTP(KROFace) ListFace_7;\n"
                    "    KROLISTP(KROFace) ListFace_8;\n"
                    "      KRODynRemoveFaceFilletRibbon var_5(ListFace_6,\n" +
                        Blanks(33) + "ListFace_7,\n" + Blanks(33) + "ListFace_8);\n");
}

TEST_F(ReplayTextTest, ChamferRibbon) {
  KRODynChamferRibbon c(KROListPtrKROEdge(), KROListPtrKROFace(), KRODyna1d2, 1.5, 0.25,
                        KROBody::KROPropagationTangent);
  EXPECT_EQ(KROPLXInitItem(&c, body).str(), "var_1");
  const std::string in = Blanks(26);
  // Enumerators are written by name, with the class scope where the enumeration is nested in
  // KROBody, so that the text can be compiled.
  EXPECT_EQ(Text(), "    KROLISTP(KROEdge) ListEdge_2;\n"
                    "    KROLISTP(KROFace) ListFace_3;\n"
                    "      KRODynChamferRibbon var_1(ListEdge_2,\n" +
                        in + "ListFace_3,\n" + in + "KRODyna1d2,\n" + in + "1.5,\n" + in + "0.25,\n" + in +
                        "KROBody::KROPropagationTangent);\n");
}

TEST_F(ReplayTextTest, DraftRecordsNestRibbonsAndAngles) {
  KROListPtrKROFace faces;
  faces.Append(faceA);
  KRODynDraftAngle without(faces);
  KRODynDraftAngle with(faces, 5.0);
  KROListPtrKRODynDraftAngle angles;
  angles.Append(&without);
  KRODynDraftRibbon ribbon(angles);
  KROListPtrKRODynDraftRibbon ribbons;
  ribbons.Append(&ribbon);
  EXPECT_EQ(KROPLXInitItem(ribbons, body).str(), "var_1");
  // Each level takes its number on the way in and writes its line on the way out: list 1, ribbon
  // 2, angle list 3, angle 4, face list 5. The angles share the DraftRibbon prefix with the
  // ribbons. Both are written as plain objects, not pointers, so they are appended by address.
  EXPECT_EQ(Text(), "    KROLISTP(KRODynDraftRibbon) var_1;\n"
                    "    KROLISTP(KRODynDraftAngle) var_3;\n"
                    "    KROLISTP(KROFace) ListFace_5;\n"
                    "    ListFace_5.Append(fA);\n"
                    "      KRODynDraftAngle DraftRibbon_4(ListFace_5);\n"
                    "    var_3.Append(&DraftRibbon_4);\n"
                    "      KRODynDraftRibbon DraftRibbon_2(var_3);\n"
                    "    var_1.Append(&DraftRibbon_2);\n");
  KROPLXLogBook::GetStream().Clear();
  EXPECT_EQ(KROPLXInitItem(&with, body).str(), "DraftRibbon_6");
  // The angle value is added only when the record was built with one, on the same line and without
  // a continuation indent.
  EXPECT_EQ(Text(), "    KROLISTP(KROFace) ListFace_7;\n"
                    "    ListFace_7.Append(fA);\n"
                    "      KRODynDraftAngle DraftRibbon_6(ListFace_7,5);\n");
}

TEST_F(ReplayTextTest, DraftDomain) {
  KRODynDraftDomain domain(KROMathDirection(0, 0, 1), KROListPtrKRODynDraftRibbon(), KRODynDraftDomainReflect, faceB);
  EXPECT_EQ(KROPLXInitItem(&domain, body).str(), "DraftDomain_1");
  const std::string in = Blanks(33);
  // The direction is a variable of its own, number 2, declared before the domain that uses it; the
  // face is given by its stored name fB.
  EXPECT_EQ(Text(), "      KROMathDirection KROMathDirection_2(0,0,1);\n"
                    "    KROLISTP(KRODynDraftRibbon) var_3;\n"
                    "      KRODynDraftDomain DraftDomain_1(KROMathDirection_2,\n" +
                        in + "var_3,\n" + in + "KRODynDraftDomainReflect,\n" + in + "fB);\n");
}

TEST_F(ReplayTextTest, NullRecordsWriteNothing) {
  // The casts choose the overload, since a bare nullptr would fit several of them. A null record
  // answers NULL, which can stand directly as an argument.
  EXPECT_EQ(KROPLXInitItem(static_cast<const KRODynFilletRadius*>(nullptr)).str(), "NULL");
  EXPECT_EQ(KROPLXInitItem(static_cast<const KRODynEdgeFilletRibbon*>(nullptr), body).str(), "NULL");
  EXPECT_EQ(KROPLXInitItem(static_cast<const KRODynFaceFaceFilletRibbon*>(nullptr), body).str(), "NULL");
  EXPECT_EQ(KROPLXInitItem(static_cast<const KRODynRemoveFaceFilletRibbon*>(nullptr), body).str(), "NULL");
  EXPECT_EQ(KROPLXInitItem(static_cast<const KRODynChamferRibbon*>(nullptr), body).str(), "NULL");
  EXPECT_EQ(KROPLXInitItem(static_cast<const KRODynDraftDomain*>(nullptr), body).str(), "NULL");
  EXPECT_EQ(KROPLXInitItem(static_cast<const KRODynDraftRibbon*>(nullptr), body).str(), "NULL");
  EXPECT_EQ(KROPLXInitItem(static_cast<const KRODynDraftAngle*>(nullptr), body).str(), "NULL");
  EXPECT_EQ(Text(), "");
}

TEST_F(ReplayTextTest, EnumeratorNames) {
  // Values outside the enumeration, below or above, must give an empty string rather than a
  // neighbour's name.
  const std::pair<KROString, const char*> cases[] = {
      {KROPLXInitItem(KRODynRolling), "KRODynRolling"},
      {KROPLXInitItem(KRODynRelimit), "KRODynRelimit"},
      {KROPLXInitItem(static_cast<KRODynEdgeCrossing>(2)), ""},
      {KROPLXInitItem(KROLimStart), "KROLimStart"},
      {KROPLXInitItem(KROLimEnd), "KROLimEnd"},
      {KROPLXInitItem(KROLimOffsetFromProfile), "KROLimOffsetFromProfile"},
      {KROPLXInitItem(KROLimLastAlongAxis), "KROLimLastAlongAxis"},
      {KROPLXInitItem(static_cast<KRODynLimitType>(4)), ""},
      {KROPLXInitItem(KROPropagSingle), "KROPropagSingle"},
      {KROPLXInitItem(KROPropagClosing), "KROPropagClosing"},
      {KROPLXInitItem(KROBoolNone), "KROBoolNone"},
      {KROPLXInitItem(KROBoolRemoval), "KROBoolRemoval"},
      {KROPLXInitItem(static_cast<KRODynBooleanType>(-1)), ""},
      {KROPLXInitItem(KRODynd1d2), "KRODynd1d2"},
      {KROPLXInitItem(KRODynd2a2), "KRODynd2a2"},
      {KROPLXInitItem(KRODynda2), "KRODynda2"},
      {KROPLXInitItem(static_cast<KRODynTypeChamfer>(8)), ""},
      {KROPLXInitItem(static_cast<KRODynTypeChamfer>(-3)), ""},
      {KROPLXInitItem(KROBodyFreezeOff), "KROBodyFreezeOff"},
      {KROPLXInitItem(KROBodyFreezeOn), "KROBodyFreezeOn"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.first.str(), c.second);
  // The conversions all ran while the table was being built, so this one check covers every one of
  // them: they return text and write none.
  EXPECT_EQ(Text(), "");
}

}  // namespace
