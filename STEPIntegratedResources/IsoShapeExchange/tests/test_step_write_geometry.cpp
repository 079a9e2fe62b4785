// The SDAI geometry builders: attribute values, auxiliary instances, knot
// runs, control nets, and a written file that reads back the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KROStepWriteGeometry.h"
#include "StepTestSupport.h"

namespace {

// A model of CONFIG_CONTROL_DESIGN per test, events collected (the run time's test support).
class WriteGeometry : public step_test::ModelTest {};

std::vector<SdaiErrorEvent>& Events() { return step_test::Events(); }

// Copies a list attribute into a vector so that it can be compared exactly in one expectation. A
// null aggregate ends the loop at once, so an attribute without a list gives an empty vector, the
// same result as an empty list.
std::vector<double> Reals(SdaiAppInstance* inst, const char* attr) {
  std::vector<double> v;
  SdaiAggrInstance* a = inst->GetAttr(attr).AsAggr();
  for (long i = 0; a && i < a->GetMemberCount(); ++i) v.push_back(a->GetMember(i).AsReal());
  return v;
}
// Integer counterpart of Reals, with the same treatment of a null aggregate.
std::vector<long> Integers(SdaiAppInstance* inst, const char* attr) {
  std::vector<long> v;
  SdaiAggrInstance* a = inst->GetAttr(attr).AsAggr();
  for (long i = 0; a && i < a->GetMemberCount(); ++i) v.push_back(a->GetMember(i).AsInteger());
  return v;
}
std::string Name(SdaiAppInstance* inst) { return inst->GetAttr("NAME").AsString().str(); }

const double kO[3] = {0, 0, 0}, kZ[3] = {0, 0, 1}, kX[3] = {1, 0, 0};

// The builder takes a flat knot vector, in which repeated knots are written out, and stores each
// run of equal neighbours as one knot plus its multiplicity. For example 0 0 0 0 1 2 2 2 2 becomes
// knots 0, 1, 2 with multiplicities 4, 1, 4.
TEST_F(WriteGeometry, KnotRunsBecomeKnotsAndMultiplicities) {
  struct Case {
    std::vector<double> flat, knots;
    std::vector<long> mults;
  };
  // The smallest positive double. It must stay a knot apart from 0, which shows that runs are
  // joined by exact equality and not within a tolerance.
  const double tiny = std::nextafter(0.0, 1.0);
  // In the third case the two zeros are not adjacent, so they stay separate and the order is kept:
  // only neighbours are merged and nothing is sorted. The last case has no knots and gives two
  // empty lists.
  const Case cases[] = {
      {{0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 1, 2}, {4, 1, 4}},
      {{0, tiny}, {0, tiny}, {1, 1}},
      {{0, 1, 0}, {0, 1, 0}, {1, 1, 1}},
      {{}, {}, {}},
  };
  // Two poles of degree 1 go with every case, although the knot counts are 9, 2, 3 and 0. A
  // matching count would be 2 + 1 + 1 = 4, so these cases also rely on the builder not rejecting a
  // mismatch.
  const double pts[6] = {0, 0, 0, 1, 0, 0};
  for (const Case& c : cases) {
    SdaiAppInstance* curve = CreateSdaiBSplineCurve(model, KROUnicodeString("c"), 1, 2, pts, 0,
                                                    static_cast<int>(c.flat.size()), c.flat.data());
    EXPECT_EQ(Reals(curve, "KNOTS"), c.knots);
    EXPECT_EQ(Integers(curve, "KNOT_MULTIPLICITIES"), c.mults);
  }
  // With zero poles and zero knots both array pointers may be null. The result is still an
  // instance, with an empty pole list and the closed flag passed as 1.
  SdaiAppInstance* empty = CreateSdaiBSplineCurve(model, KROUnicodeString("e"), 3, 0, nullptr, 1, 0, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetAttr("CONTROL_POINTS_LIST").AsAggr()->GetMemberCount(), 0);
  EXPECT_EQ(empty->GetAttr("CLOSED_CURVE").AsBoolean().Value(), 1);
  EXPECT_EQ(empty->GetAttr("SELF_INTERSECT").AsLogical().Value(), 2);
  EXPECT_STREQ(empty->GetAttr("CURVE_FORM").AsEnum().Name(), "UNSPECIFIED");
  EXPECT_STREQ(empty->GetAttr("KNOT_SPEC").AsEnum().Name(), "UNSPECIFIED");
}

TEST_F(WriteGeometry, VectorsPlacementsAndLinesMakeTheirAuxiliaryInstancesInOrder) {
  // A 3-4-5 triangle keeps the numbers simple: the length is the root of 9 + 16, which is 5, and
  // the unit direction is 3/5, 4/5, 0.
  const double v[3] = {3, 4, 0}, zero[3] = {0, 0, 0};
  SdaiAppInstance* vec = CreateSdaiVector(model, KROUnicodeString("v"), v);
  EXPECT_EQ(vec->GetAttr("MAGNITUDE").AsReal(), 5.0);
  SdaiAppInstance* dir = vec->GetAttr("ORIENTATION").AsInstance();
  EXPECT_EQ(Name(dir), "Vector Direction");
  EXPECT_EQ(Reals(dir, "DIRECTION_RATIOS"), (std::vector<double>{0.6, 0.8, 0}));
  // The direction has the lower label because it is created before the vector that refers to it.
  EXPECT_LT(dir->GetLabel(), vec->GetLabel());
  // A zero vector cannot be normalised, so the direction falls back to the X axis while the
  // magnitude stays 0.
  SdaiAppInstance* null = CreateSdaiVector(model, KROUnicodeString("0"), zero);
  EXPECT_EQ(null->GetAttr("MAGNITUDE").AsReal(), 0.0);
  EXPECT_EQ(Reals(null->GetAttr("ORIENTATION").AsInstance(), "DIRECTION_RATIOS"), (std::vector<double>{1, 0, 0}));

  // Differences in the instance count show how many auxiliaries a builder makes. Without an X
  // direction there are three new instances: the point, the axis and the placement itself. The
  // optional reference direction then stays unset instead of receiving a default.
  long before = model->GetInstanceCount();
  SdaiAppInstance* bare = CreateSdaiAxis2Placement3D(model, KROUnicodeString("a"), kO, kZ, nullptr);
  EXPECT_EQ(model->GetInstanceCount() - before, 3);
  EXPECT_EQ(bare->TestAttr("REF_DIRECTION"), 0);
  before = model->GetInstanceCount();
  // Passing an X direction adds exactly one more instance, the named direction checked below.
  SdaiAppInstance* full = CreateSdaiAxis2Placement3D(model, KROUnicodeString("b"), kO, kZ, kX);
  EXPECT_EQ(model->GetInstanceCount() - before, 4);
  EXPECT_EQ(Name(full->GetAttr("REF_DIRECTION").AsInstance()), "Axis2P3D XDirection");

  // The length is 2 rather than 1, so the magnitude check at the end shows that the line's vector
  // keeps the length of the input.
  const double d[3] = {0, 0, 2};
  before = model->GetInstanceCount();
  SdaiAppInstance* line = CreateSdaiLine(model, KROUnicodeString("l"), kO, d);
  ASSERT_EQ(model->GetInstanceCount() - before, 4);
  const char* order[] = {"CARTESIAN_POINT", "DIRECTION", "VECTOR", "LINE"};
  // New instances are appended, so the old count is the index of the first one. Each instance
  // comes after those it refers to. The assertion on the count above keeps these four indexes in
  // range.
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(model->GetInstance(before + i)->EntityTypeName(), order[i]);
  EXPECT_EQ(Name(line->GetAttr("PNT").AsInstance()), "Line Origine");
  EXPECT_EQ(line->GetAttr("DIR").AsInstance()->GetAttr("MAGNITUDE").AsReal(), 2.0);
}

TEST_F(WriteGeometry, SurfaceNetsAreListedByUIndexAndTrimsKeepTheirOrder) {
  // Each pole carries its own flat index k as its X coordinate, and its weight is k + 1, so any
  // mix-up in the order of the net shows in the values.
  double pts[18], w[6];
  for (int k = 0; k < 6; ++k) {
    pts[3 * k] = k, pts[3 * k + 1] = 0, pts[3 * k + 2] = 0;
    w[k] = 1 + k;
  }
  // Each knot count is poles + degree + 1: 2 + 1 + 1 = 4 in U and 3 + 2 + 1 = 6 in V.
  const double knots[4] = {0, 0, 1, 1}, vknots[6] = {0, 0, 0, 1, 1, 1};
  SdaiAppInstance* s = CreateSdaiNurbsSurface(model, KROUnicodeString("s"), 1, 2, 2, 3, pts, w, 0, 0, 4, 6, knots,
                                              vknots);
  ASSERT_NE(s, nullptr);
  SdaiAggrInstance* rows = s->GetAttr("CONTROL_POINTS_LIST").AsAggr();
  SdaiAggrInstance* weights = s->GetAttr("WEIGHTS_DATA").AsAggr();
  ASSERT_EQ(rows->GetMemberCount(), 2);
  for (long i = 0; i < 2; ++i) {
    SdaiAggrInstance* row = rows->GetMember(i).AsAggr();
    SdaiAggrInstance* wrow = weights->GetMember(i).AsAggr();
    ASSERT_EQ(row->GetMemberCount(), 3);
    for (long j = 0; j < 3; ++j) {
      // In the flat input U runs fastest, so pole (i, j) sits at i + 2 * j, whereas the stored
      // list has one row per U index. For i = 1 and j = 2 the flat index is 5 and the weight is 6.
      EXPECT_EQ(Reals(row->GetMember(j).AsInstance(), "COORDINATES")[0], static_cast<double>(i + 2 * j));
      EXPECT_EQ(wrow->GetMember(j).AsReal(), static_cast<double>(1 + i + 2 * j));
    }
  }
  EXPECT_EQ(Integers(s, "V_MULTIPLICITIES"), (std::vector<long>{3, 3}));

  SdaiAppInstance* circle = CreateSdaiCircle(model, KROUnicodeString("c"), 5, kO, kZ, kX);
  // The first parameter is larger than the second and the sense is 0. Both values must come out as
  // given, neither swapped nor sorted.
  SdaiAppInstance* trimmed = CreateSdaiTrimmedCurve(model, KROUnicodeString("t"), circle, 2.5, 0.5, 0);
  EXPECT_EQ(trimmed->GetAttr("SENSE_AGREEMENT").AsBoolean().Value(), 0);
  // Each trim is an aggregate with a single select member, and the select must name its type as
  // well as hold the number.
  for (auto trim : {std::make_pair("TRIM_1", 2.5), std::make_pair("TRIM_2", 0.5)}) {
    SdaiAggrInstance* a = trimmed->GetAttr(trim.first).AsAggr();
    ASSERT_EQ(a->GetMemberCount(), 1);
    SdaiSelectH value = a->GetMember(0).AsSelect();
    EXPECT_STREQ(value.UnderlyingTypeName(), "PARAMETER_VALUE");
    EXPECT_EQ(value.getValue().AsReal(), trim.second);
  }
  EXPECT_STREQ(trimmed->GetAttr("MASTER_REPRESENTATION").AsEnum().Name(), "UNSPECIFIED");
}

TEST_F(WriteGeometry, EveryBuilderWritesAFileThatReadsBackCompleteAndUnchanged) {
  // Eight knots fit the cubic curve below, since 4 poles + degree 3 + 1 = 8.
  const double p[3] = {1, 2, 3}, w[4] = {1, 0.5, 0.5, 1}, knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  const double poles[12] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0};
  // The line is the basis of both the trimmed curve and the surface of revolution. Such shared
  // references must survive the round trip as well.
  SdaiAppInstance* line = CreateSdaiLine(model, KROUnicodeString("line"), kO, kX);
  CreateSdaiAxis1Placement(model, KROUnicodeString("a1"), p, kZ);
  CreateSdaiTrimmedCurve(model, KROUnicodeString("seg"), line, 0, 10, 1);
  CreateSdaiEllipse(model, KROUnicodeString("e"), 4, 2, p, kZ, kX);
  CreateSdaiHyperbola(model, KROUnicodeString("h"), 4, 2, p, kZ, kX);
  // The null X direction takes the path with an unset optional attribute through the writer and
  // the reader.
  CreateSdaiParabola(model, KROUnicodeString("p"), 1, p, kZ, nullptr);
  SdaiAppInstance* nurbs = CreateSdaiNurbsCurve(model, KROUnicodeString("n"), 3, 4, poles, w, 0, 8, knots);
  SdaiAppInstance* plane = CreateSdaiPlane(model, KROUnicodeString("pl"), kO, kZ, kX);
  CreateSdaiTrimmedSurface(model, KROUnicodeString("ts"), plane, 0, 1, 0, 2, 1, 0);
  CreateSdaiCylinder(model, KROUnicodeString("cy"), 5, kO, kZ, kX);
  CreateSdaiCone(model, KROUnicodeString("co"), 2, 0.25, kO, kZ, kX);
  CreateSdaiSphere(model, KROUnicodeString("sp"), 5, kO, kZ, kX);
  CreateSdaiTorus(model, KROUnicodeString("to"), 10, 3, kO, kZ, kX);
  CreateSdaiSurfaceOfExtrusion(model, KROUnicodeString("ex"), nurbs, kZ);
  CreateSdaiSurfaceOfRevolution(model, KROUnicodeString("rv"), line, kO, kZ);
  // Offsetting the pointer by 2 selects 0, 0, 1, 1, the four knots that a degree 1 direction with
  // 2 poles needs. Only the first four poles are used.
  CreateSdaiBSplineSurface(model, KROUnicodeString("bs"), 1, 1, 2, 2, poles, 0, 0, 4, 4, knots + 2, knots + 2);
  // The streamed message is evaluated only when the assertion fails, so front() is never called on
  // an empty list.
  ASSERT_TRUE(Events().empty()) << Events().front().Message();
  // A rational curve with knots is a complex instance, whose type name joins its component
  // entities with plus signs in alphabetical order.
  EXPECT_STREQ(nurbs->EntityTypeName(),
               "BOUNDED_CURVE+B_SPLINE_CURVE+B_SPLINE_CURVE_WITH_KNOTS+CURVE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_"
               "SPLINE_CURVE+REPRESENTATION_ITEM");
  // Every required attribute is set (derived ones are written "*").
  for (long i = 0; i < model->GetInstanceCount(); ++i) {
    SdaiAppInstance* inst = model->GetInstance(i);
    const SdaiEntity* e = inst->GetEntity();
    for (int k = 0; k < e->GetAttrCount(); ++k) {
      // Optional attributes may stay unset, and derived ones hold no value of their own, so
      // neither counts as missing.
      if (e->GetAttr(k)->IsOptional() || e->IsDerived(k)) continue;
      EXPECT_EQ(inst->TestAttr(e->GetAttr(k)), 1) << inst->EntityTypeName() << "." << e->GetAttr(k)->Name();
    }
  }
  const std::string text = StepExchangeStructure(model).ToText("t");
  ASSERT_FALSE(text.empty());
  SdaiModel* back = repo->CreateModel("back", "CONFIG_CONTROL_DESIGN");
  // The text is read into a second model of the same schema, so both models exist side by side and
  // can be compared.
  ASSERT_EQ(ReadStepBuffer(back, text.data(), text.size()), 0);
  EXPECT_TRUE(Events().empty()) << Events().front().Message();
  EXPECT_EQ(back->GetInstanceCount(), model->GetInstanceCount());
  // Writing the second model with the same argument must give identical text, which covers labels,
  // order and number formatting at once.
  EXPECT_EQ(StepExchangeStructure(back).ToText("t"), text);
  // Labels are kept on reading, so the curve can be found in the second model by its label in the
  // first.
  SdaiAppInstance* n = back->FindInstance(nurbs->GetLabel());
  // The flat vector of four 0s and four 1s comes back as two knots of multiplicity 4.
  EXPECT_EQ(Reals(n, "KNOTS"), (std::vector<double>{0, 1}));
  EXPECT_EQ(Integers(n, "KNOT_MULTIPLICITIES"), (std::vector<long>{4, 4}));
  EXPECT_EQ(Reals(n, "WEIGHTS_DATA"), (std::vector<double>{1, 0.5, 0.5, 1}));
}

}  // namespace
