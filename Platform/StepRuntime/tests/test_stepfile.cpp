// Reading and writing STEP physical files.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "StepModelCompare.h"
#include "StepTestSupport.h"

using step_test::ModelTest;

namespace {

// The process id keeps test processes that run at the same time from sharing a file. The path is
// only composed; nothing is created.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "/step_" + std::to_string(::getpid()) + "_" + name;
}

// Puts data between a minimal header and the closing lines. The text is inserted as it stands, so
// it has to bring the semicolon and line break of its last record.
std::string Wrap(const std::string& data) {
  return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('a','b',(''),(''),'','','');\n"
         "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n" +
         data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

class StepFileTest : public ModelTest {
 protected:
  // May be called repeatedly in one test: the models share a name but are separate, and the
  // repository owns them.
  SdaiModel* NewModel() {
    SdaiModel* m = repo->CreateModel("second", "CONFIG_CONTROL_DESIGN");
    return m;
  }
  // Passes the length explicitly, so an empty or cut off text reaches the reader as exactly that.
  // The result is 0 on success.
  int Read(SdaiModel* m, const std::string& text) { return ReadStepBuffer(m, text.data(), text.size()); }
};

// Two checks complement each other here: the models are compared value by value, and the text
// written from the copy is compared with the text of the original.
TEST_F(StepFileTest, AWrittenModelReadsBackInstanceByInstance) {
  step_test::BuildSample(model, 240);
  ASSERT_EQ(EventCount(), 0u);
  ASSERT_GT(model->GetInstanceCount(), 300);
  StepExchangeStructure s(model);
  s.FileDescription().Description().Append("test");
  const std::string path = TempPath("roundtrip.stp");
  // The path set in the header is also where WriteExchangeStructure writes when it is called
  // without an argument.
  s.FileName().Name(SdaiString(path));
  ASSERT_EQ(s.WriteExchangeStructure(), 0);
  SdaiModel* back = NewModel();
  ASSERT_EQ(ReadStepFile(back, path.c_str(), 0), 0);
  EXPECT_EQ(EventCount(), 0u);
  EXPECT_EQ(step_test::CompareModels(model, back), "");
  // Compared in both directions, so a difference is found whichever of the two models the
  // comparison walks through.
  EXPECT_EQ(step_test::CompareModels(back, model), "");
  // Written again, the text is the same.
  StepExchangeStructure s2(back);
  // The header is part of the text, so description and name have to match those of the first
  // structure. ToText gets a fixed time stamp for the same reason.
  s2.FileDescription().Description().Append("test");
  s2.FileName().Name(SdaiString(path));
  EXPECT_EQ(s.ToText("T"), s2.ToText("T"));
  std::remove(path.c_str());
}

// Looks for fragments and not for the whole text, so the sample can grow without touching most
// rows. They pin down the doubled apostrophe and backslash, the hexadecimal escapes, reals with a
// point even when whole, "$" for unset values, and complex records with their parts in name order.
TEST_F(StepFileTest, TheWriterUsesTheFileForms) {
  step_test::BuildSample(model, 8);
  StepExchangeStructure s(model);
  s.FileName().Name("n");
  // The argument becomes the time stamp in FILE_NAME, which keeps the result the same from run to
  // run.
  std::string text = s.ToText("2026-01-01T00:00:00Z");
  const char* expected[] = {
      "ISO-10303-21;\nHEADER;\n",
      "FILE_NAME('n','2026-01-01T00:00:00Z',(),(),'','','');",
      "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));",
      "#1=CARTESIAN_POINT('it''s \\X2\\03B103B2\\X0\\ \\\\ \\X\\E9',(0.,0.,0.));",
      "#2=CARTESIAN_POINT('Control Point',(0.1,0.003333333333333334,-1.E-17));",
      "#8=CARTESIAN_POINT('Control Point',(0.7000000000000001,0.16333333333333336,1.E+300));",
      "#9=AXIS2_PLACEMENT_3D('Axis2P3D Location',#1,#10,$);",
      ".UNSPECIFIED.,.F.,.U.,(4,1,1,1,1,4),(0.,0.2,0.4,0.6,0.8,1.),.UNSPECIFIED.);",
      "=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));",  // derived in SI_UNIT
      "=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#",
      "=(CONVERSION_BASED_UNIT('INCH',#",
      "ENDSEC;\nEND-ISO-10303-21;\n",
  };
  for (const char* e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
}

// Each string is read, compared as UTF-8, then written and read once more. The second pass checks
// the value and not the spelling, since the writer may choose another escape for the same
// character.
TEST_F(StepFileTest, StringsDecodeEveryEscape) {
  const std::pair<const char*, const char*> cases[] = {
      {"'It''s'", "It's"},
      {"'a\\\\b'", "a\\b"},
      {"'\\S\\i'", "\xC3\xA9"},
      {"'\\X\\E9t\\X\\E9'", "\xC3\xA9t\xC3\xA9"},
      {"'\\X2\\03B103B2\\X0\\'", "\xCE\xB1\xCE\xB2"},
      {"'\\X2\\D83DDE00\\X0\\'", "\xF0\x9F\x98\x80"},
      {"'\\X4\\0001F600\\X0\\x'", "\xF0\x9F\x98\x80x"},
      {"'\\PA\\abc'", "abc"},
      {"''", ""},
  };
  for (const auto& c : cases) {
    SdaiModel* m = NewModel();
    ASSERT_EQ(Read(m, Wrap(std::string("#1=CARTESIAN_POINT(") + c.first + ",(0.,0.));\n")), 0) << c.first;
    ASSERT_EQ(m->GetInstanceCount(), 1) << c.first;
    EXPECT_EQ(m->GetInstance(0)->GetAttr("NAME").AsString().str(), c.second) << c.first;
    SdaiModel* r = NewModel();
    ASSERT_EQ(Read(r, StepExchangeStructure(m).ToText("t")), 0);
    EXPECT_EQ(r->GetInstance(0)->GetAttr("NAME").AsString().str(), c.second) << c.first;
  }
}

TEST_F(StepFileTest, RealsAreWrittenShortestAndReadBackExactly) {
  // The values sit at the edges of the format: negative zero, the largest finite double, the
  // smallest positive one, the next double above 1, and numbers such as 0.30000000000000004 that
  // need 17 digits to read back as the same double.
  const double cases[] = {0.0, -0.0, 1.0, 0.1, 1.0 / 3.0, 2.5e-300, 1.7976931348623157e308, -123456789.125,
                          5e-324, 1e21, std::nextafter(1.0, 2.0), 0.0001, -0.3, 25.4, 0.30000000000000004,
                          123456.000001, 1e-7};
  SdaiAppInstance* p = Make("CARTESIAN_POINT");
  SdaiAggrInstance* c = p->CreateAggrInstance("COORDINATES");
  for (double d : cases) c->AddMember(d);
  std::string text = StepExchangeStructure(model).ToText("t");
  EXPECT_NE(text.find("(0.,-0.,1.,0.1,0.3333333333333333,2.5E-300,1.7976931348623157E+308,-123456789.125,5.E-324,1.E+21,"
                      "1.0000000000000002,0.0001,-0.3,25.4,0.30000000000000004,123456.000001,1.E-07)"),
            std::string::npos)
      << text;
  SdaiModel* m = NewModel();
  ASSERT_EQ(Read(m, text), 0);
  SdaiAggrInstance* back = m->GetInstance(0)->GetAttr("COORDINATES").AsAggr();
  for (size_t i = 0; i < std::size(cases); ++i) {
    double r = back->GetMember(static_cast<long>(i)).AsReal();
    // Compares the bytes because == takes -0.0 and 0.0 as equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&r, &cases[i], sizeof r), 0) << cases[i];
  }
}

// A STEP file has no form for NaN or infinity, so the write has to fail as a whole: the target
// keeps its content and ToText gives an empty string instead of a partial text.
TEST_F(StepFileTest, ARealThatIsNotFiniteFailsTheWriteAndNamesItsInstance) {
  const std::string path = TempPath("notfinite.stp");
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    SdaiModel* m = NewModel();
    // A sound instance comes first, so the bad one has label 2 and the message has to name the
    // right one of the two.
    step_test::MakeTriple(m, "CARTESIAN_POINT", "fine", "COORDINATES", 1.0, 2.0, 3.0);
    SdaiAppInstance* p = step_test::MakeTriple(m, "CARTESIAN_POINT", "bad", "COORDINATES", 0.0, bad, 0.0);
    {
      // The inner block closes the stream, which flushes the old content to disk before the write
      // is tried.
      std::ofstream old(path);
      old << "old content";
    }
    step_test::Events().clear();
    StepExchangeStructure s(m);
    EXPECT_NE(s.WriteExchangeStructure(path.c_str()), 0) << bad;
    ASSERT_FALSE(step_test::Events().empty()) << bad;
    const std::string message = step_test::Events().back().Message();
    EXPECT_EQ(step_test::Events().back().Code(), sdaiVT_NVLD);
    // The message has to lead to the value: label, entity name and, in the next check, the
    // attribute.
    EXPECT_NE(message.find("#" + std::to_string(p->GetLabel()) + " (CARTESIAN_POINT)"), std::string::npos) << message;
    EXPECT_NE(message.find("COORDINATES"), std::string::npos) << message;
    std::ifstream kept(path);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old content") << bad;  // the target is left as it was
    EXPECT_EQ(s.ToText("t"), "") << bad;
  }
  std::remove(path.c_str());
}

// The records refer ahead freely: #11 names #12 and #13, and #17 names #18 before it appears.
// References can thus be settled only after the instances they point to have been read.
TEST_F(StepFileTest, ComplexInstancesForwardReferencesAndTypedValuesAreRead) {
  const std::string text = Wrap(
      "/* a comment */ #10=(NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.)LENGTH_UNIT());\n"
      "#11=( CONVERSION_BASED_UNIT ( 'DEGREE' , #12 ) PLANE_ANGLE_UNIT ( ) NAMED_UNIT ( #13 ) ) ;\n"
      "#12=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925),#14);\n"
      "#13=DIMENSIONAL_EXPONENTS(0.,0.,0.,0.,0.,0.,0.);\n"
      "#14=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
      "#15=B_SPLINE_CURVE_WITH_KNOTS('',1,(#16,#16),.UNSPECIFIED.,.F.,.F.,(2,2),(0,1),.UNSPECIFIED.);\n"
      "#16=CARTESIAN_POINT('',(1,2,3));\n"
      "#17=ORIENTED_EDGE('',*,*,#18,.T.);\n"
      "#18=EDGE_CURVE('',#19,#19,#15,.T.);\n"
      "#19=VERTEX_POINT('',#16);\n"
      "#20=CARTESIAN_POINT('',(1.,$,2.));\n");
  ASSERT_EQ(Read(model, text), 0);
  EXPECT_EQ(EventCount(), 0u);
  // Labels 10 to 20 make eleven instances; the comment in front of #10 is skipped.
  ASSERT_EQ(model->GetInstanceCount(), 11);
  SdaiAppInstance* mm = model->FindInstance(10);
  // The file lists the parts as NAMED_UNIT, SI_UNIT, LENGTH_UNIT; the entity is found all the same
  // and reports its sorted name.
  EXPECT_STREQ(mm->EntityTypeName(), "LENGTH_UNIT+NAMED_UNIT+SI_UNIT");
  // Position 11 in SI_PREFIX, counted from 0, is MILLI.
  EXPECT_EQ(mm->GetAttr("PREFIX").AsEnum().Position(), 11);
  // The "*" in the file marks a derived attribute and stores no value, so the attribute tests as
  // unset.
  EXPECT_EQ(mm->TestAttr("DIMENSIONS"), 0);
  SdaiAppInstance* deg = model->FindInstance(11);
  EXPECT_EQ(deg->IsKindOf("PLANE_ANGLE_UNIT"), 1);
  SdaiAppInstance* factor = deg->GetAttr("CONVERSION_FACTOR").AsInstance();
  EXPECT_EQ(factor, model->FindInstance(12));
  // PLANE_ANGLE_MEASURE(...) in the record names the chosen type of the select, and the number
  // inside becomes its value.
  SdaiSelectH v = factor->GetAttr("VALUE_COMPONENT").AsSelect();
  EXPECT_STREQ(v.UnderlyingTypeName(), "PLANE_ANGLE_MEASURE");
  EXPECT_EQ(v.getValue().AsReal(), 0.0174532925);
  SdaiAppInstance* curve = model->FindInstance(15);
  EXPECT_EQ(curve->GetAttr("KNOTS").AsAggr()->GetMember(1).Kind(), sdaiREAL);  // integer 1 in a real list
  EXPECT_EQ(curve->GetAttr("CONTROL_POINTS_LIST").AsAggr()->GetMember(1).AsInstance(), model->FindInstance(16));
  // The next free label is one above the highest label read, 20 + 1.
  EXPECT_EQ(model->GetNextLabel(), 21);
  EXPECT_EQ(model->FindInstance(17)->TestAttr("EDGE_START"), 0);
  SdaiAggrInstance* mixed = model->FindInstance(20)->GetAttr("COORDINATES").AsAggr();
  // A "$" inside a list keeps its place as an unset member, so the 2. after it is still at index
  // 2.
  EXPECT_TRUE(mixed->GetMember(1).IsNull());
  EXPECT_EQ(mixed->GetMember(2).AsReal(), 2.0);
  // Written back: derived attributes as "*", unset members as "$".
  const std::string back = StepExchangeStructure(model).ToText("t");
  for (const char* e : {"#17=ORIENTED_EDGE('',*,*,#18,.T.);", "#20=CARTESIAN_POINT('',(1.,$,2.));",
                        "#10=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));"})
    EXPECT_NE(back.find(e), std::string::npos) << e;
}

// A bad record costs at most itself: the read still answers 0 and the rest of the file is taken
// in. This differs from a file with broken syntax, which fails as a whole.
TEST_F(StepFileTest, BadInstancesAreDroppedOrLeftUnsetWithAnEvent) {
  struct Case {
    const char* what;
    const char* data;
    // Tells the two outcomes apart. A record with the wrong number of attributes or a forbidden
    // combination is dropped and not counted, while one with a single unusable value still counts.
    // With the abstract entity, 1 is the APPROVAL_STATUS that remains; with the repeated label,
    // one of the two points remains.
    long instances;  // kept
    int code;
  };
  const Case cases[] = {
      {"entity outside the dictionary, kept", "#1=WELD_SYMBOL('x');\n#2=CARTESIAN_POINT('',(0.,0.,0.));\n", 2,
       sdaiFL_INST},
      {"too few attributes", "#1=CARTESIAN_POINT('');\n", 0, sdaiFL_INST},
      {"too many attributes", "#1=CARTESIAN_POINT('',(0.,0.),3);\n", 0, sdaiFL_INST},
      {"abstract entity", "#1=APPROVAL_ASSIGNMENT(#2);\n#2=APPROVAL_STATUS('');\n", 1, sdaiFL_INST},
      {"label used twice", "#1=CARTESIAN_POINT('',(0.,0.));\n#1=CARTESIAN_POINT('',(1.,0.));\n", 1, sdaiFL_INST},
      {"complex combination not allowed", "#1=(CARTESIAN_POINT('',(0.,0.))DIRECTION((1.,0.)));\n", 0, sdaiFL_INST},
      {"complex combination a ONEOF forbids",
       "#1=(CIRCLE(5.)CONIC($)CURVE()ELLIPSE(5.,3.)GEOMETRIC_REPRESENTATION_ITEM()REPRESENTATION_ITEM(''));\n", 0,
       sdaiFL_INST},
      {"open and closed shell at once",
       "#1=(CLOSED_SHELL()CONNECTED_FACE_SET(())OPEN_SHELL()REPRESENTATION_ITEM('')"
       "TOPOLOGICAL_REPRESENTATION_ITEM());\n",
       0, sdaiFL_INST},
      {"undefined label", "#1=AXIS2_PLACEMENT_3D('',#99,$,$);\n", 1, sdaiFL_INST},
      {"reference of the wrong entity", "#1=AXIS2_PLACEMENT_3D('',#2,$,$);\n#2=DIRECTION('',(1.,0.,0.));\n", 2,
       sdaiFL_INST},
      {"value of the wrong kind", "#1=CARTESIAN_POINT(12,(0.,0.));\n", 1, sdaiFL_INST},
      {"unknown enumeration item", "#1=TRIMMED_CURVE('',$,(),(),.T.,.SIDEWAYS.);\n", 1, sdaiFL_INST},
      {"typed value of an unknown type", "#1=LENGTH_MEASURE_WITH_UNIT(FURLONG_MEASURE(2.),$);\n", 1, sdaiFL_INST},
  };
  for (const auto& c : cases) {
    step_test::Events().clear();
    SdaiModel* m = NewModel();
    EXPECT_EQ(Read(m, Wrap(c.data)), 0) << c.what;
    EXPECT_EQ(m->GetInstanceCount(), c.instances) << c.what;
    EXPECT_TRUE(SawEvent(c.code)) << c.what;
  }
}

// A face with a style, a colour and a layer, a derived unit and a pcurve in a
// parametric context, as other systems write them: the presentation entities
// and the derived unit are outside the dictionary.
const char* kForeign =
    "#1=CARTESIAN_POINT('',(0.,0.,0.));\n"
    "#2=DIRECTION('',(0.,0.,1.));\n"
    "#3=DIRECTION('',(1.,0.,0.));\n"
    "#4=AXIS2_PLACEMENT_3D('',#1,#2,#3);\n"
    "#5=PLANE('',#4);\n"
    "#6=ADVANCED_FACE('',(),#5,.T.);\n"
    "#7=COLOUR_RGB('',0.8,0.2,0.2);\n"
    "#8=FILL_AREA_STYLE_COLOUR('',#7);\n"
    "#9=FILL_AREA_STYLE('',(#8));\n"
    "#10=SURFACE_STYLE_FILL_AREA(#9);\n"
    "#11=SURFACE_SIDE_STYLE('',(#10));\n"
    "#12=SURFACE_STYLE_USAGE(.BOTH.,#11);\n"
    "#13=PRESENTATION_STYLE_ASSIGNMENT((#12));\n"
    "#14=STYLED_ITEM('',(#13),#6);\n"
    "#15=PRESENTATION_LAYER_ASSIGNMENT('layer 1','it''s',(#6,#14));\n"
    "#16=DERIVED_UNIT((#17));\n"
    "#17=DERIVED_UNIT_ELEMENT(#18,2.);\n"
    "#18=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
    "#19=MEASURE_WITH_UNIT(LENGTH_MEASURE(2.5),#16);\n"
    "#20=(GEOMETRIC_REPRESENTATION_CONTEXT(2)PARAMETRIC_REPRESENTATION_CONTEXT()REPRESENTATION_CONTEXT('2D SPACE',''));\n"
    "#21=CARTESIAN_POINT('',(0.,0.));\n"
    "#22=DIRECTION('',(1.,0.));\n"
    "#23=VECTOR('',#22,1.);\n"
    "#24=LINE('',#21,#23);\n"
    "#25=DEFINITIONAL_REPRESENTATION('',(#24),#20);\n"
    "#26=PCURVE('',#5,#25);\n"
    "#27=( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNIT_ASSIGNED_CONTEXT((#18))\n"
    "  REPRESENTATION_CONTEXT('','') SOME_LATER_CONTEXT(#16) );\n";

// Follows unknown records through the whole path: read, looked at through the attributes that
// refer to them, written, and read again.
TEST_F(StepFileTest, FilesOfOtherSystemsReadAndWriteBackWithoutLoss) {
  SdaiModel* m = NewModel();
  ASSERT_EQ(Read(m, Wrap(kForeign)), 0);
  EXPECT_EQ(m->GetInstanceCount(), 27);
  // One event per instance outside the dictionary, none about references.
  std::vector<long long> kept;
  for (const auto& e : step_test::Events()) {
    const std::string text = e.Message();
    // References to unknown instances must not be reported as undefined, misfitting or dropped,
    // because their type cannot be judged against the dictionary.
    EXPECT_EQ(text.find("does not define"), std::string::npos) << text;
    EXPECT_EQ(text.find("does not fit"), std::string::npos) << text;
    EXPECT_EQ(text.find("dropped"), std::string::npos) << text;
    // Such a message starts with "#" and the label. substr(1) removes the "#", and stoll stops at
    // the first character that is not a digit.
    if (text.find("outside the dictionary") != std::string::npos && text.find("kept") != std::string::npos)
      kept.push_back(std::stoll(text.substr(1)));
  }
  // Labels 7 to 17 and 27. The other fifteen records, among them the parametric context #20, use
  // entities the dictionary knows or can combine.
  EXPECT_EQ(kept, (std::vector<long long>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 27}));
  // References into and out of instances outside the dictionary stay.
  SdaiAppInstance* unit = m->FindInstance(19)->GetAttr("UNIT_COMPONENT").AsInstance();
  ASSERT_NE(unit, nullptr);
  // #19 points to #16, an unknown entity. Although it is a kind of nothing, the reference is kept,
  // unlike the reference to a known entity of the wrong type in the test above.
  EXPECT_EQ(unit->GetLabel(), 16);
  EXPECT_STREQ(unit->EntityTypeName(), "DERIVED_UNIT");
  EXPECT_EQ(unit->IsKindOf("NAMED_UNIT"), 0);
  // The kept record is the text between "#16=" and the semicolon. It is null for instances of
  // dictionary entities, which are written from their attributes instead.
  EXPECT_STREQ(unit->UnknownRecord(), "DERIVED_UNIT((#17))");
  EXPECT_EQ(m->FindInstance(6)->UnknownRecord(), nullptr);
  // One unknown part makes the whole combination unknown, and its name still lists the known
  // parts.
  EXPECT_STREQ(m->FindInstance(27)->EntityTypeName(),
               "GEOMETRIC_REPRESENTATION_CONTEXT+GLOBAL_UNIT_ASSIGNED_CONTEXT+REPRESENTATION_CONTEXT+SOME_LATER_CONTEXT");
  // The parametric context is a complex instance the supertype rules allow.
  SdaiAppInstance* ctx = m->FindInstance(26)->GetAttr("REFERENCE_TO_CURVE").AsInstance()->GetAttr("CONTEXT_OF_ITEMS")
                             .AsInstance();
  ASSERT_NE(ctx, nullptr);
  // Reached from the pcurve #26 through its representation #25 to the context #20.
  EXPECT_EQ(ctx->GetLabel(), 20);
  EXPECT_EQ(ctx->IsKindOf("PARAMETRIC_REPRESENTATION_CONTEXT"), 1);
  EXPECT_EQ(ctx->IsKindOf("GEOMETRIC_REPRESENTATION_CONTEXT"), 1);
  EXPECT_EQ(ctx->GetAttr("COORDINATE_SPACE_DIMENSION").AsInteger(), 2);
  EXPECT_EQ(ctx->GetAttr("CONTEXT_IDENTIFIER").AsString().str(), "2D SPACE");
  KROListPtrSdaiAppInstance contexts;
  m->GetExtent(m->GetEntityDefinition("REPRESENTATION_CONTEXT"), contexts);
  EXPECT_EQ(contexts.Size(), 1);  // the unknown #27 is a kind of nothing
  // Written back: every record as read; read again, the same model and text.
  const std::string text = StepExchangeStructure(m).ToText("t");
  // #27 has to come back with its spaces and its line break, since its record is kept as text.
  for (const char* line : {"#7=COLOUR_RGB('',0.8,0.2,0.2);", "#14=STYLED_ITEM('',(#13),#6);",
                           "#15=PRESENTATION_LAYER_ASSIGNMENT('layer 1','it''s',(#6,#14));",
                           "#19=MEASURE_WITH_UNIT(LENGTH_MEASURE(2.5),#16);",
                           "#20=(GEOMETRIC_REPRESENTATION_CONTEXT(2)PARAMETRIC_REPRESENTATION_CONTEXT()"
                           "REPRESENTATION_CONTEXT('2D SPACE',''));",
                           "#27=( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNIT_ASSIGNED_CONTEXT((#18))\n"
                           "  REPRESENTATION_CONTEXT('','') SOME_LATER_CONTEXT(#16) );"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The second round must be stable: reading the written text gives an equal model and, written
  // again, the identical text.
  SdaiModel* back = NewModel();
  ASSERT_EQ(Read(back, text), 0);
  EXPECT_EQ(step_test::CompareModels(m, back), "");
  EXPECT_EQ(StepExchangeStructure(back).ToText("t"), text);
  for (long i = 0; i < m->GetInstanceCount(); ++i) {
    const SdaiAppInstance* a = m->GetInstance(i);
    // The records of unknown instances are compared on their own, because those instances have no
    // attributes that could show a difference.
    if (a->UnknownRecord()) {
      EXPECT_STREQ(back->FindInstance(a->GetLabel())->UnknownRecord(), a->UnknownRecord());
    }
  }
}

TEST_F(StepFileTest, ReadingIntoAModelKeepsItsInstancesAndLabels) {
  // Takes label 1 ahead of the file, so the file's #1 clashes with it.
  SdaiAppInstance* mine = Point("mine", 1, 2, 3);  // label 1
  ASSERT_EQ(Read(model, Wrap("#1=DIRECTION('',(1.,0.,0.));\n#5=DIRECTION('',(0.,1.,0.));\n")), 0);
  EXPECT_TRUE(SawEvent(sdaiFL_INST));
  // The instance already in the model wins: the file's #1 is dropped with an event and #5 joins
  // it, which makes two.
  ASSERT_EQ(model->GetInstanceCount(), 2);
  EXPECT_EQ(model->FindInstance(1), mine);
  EXPECT_STREQ(model->FindInstance(5)->EntityTypeName(), "DIRECTION");
  // New labels continue above the highest one present, 5 + 1, whether it came from the file or
  // from the program.
  EXPECT_EQ(Make("CARTESIAN_POINT")->GetLabel(), 6);
}

// An error in the structure of the file fails the whole read and leaves the model empty, even when
// sound records came before it, as in the row with the missing ENDSEC.
TEST_F(StepFileTest, MalformedFilesFailAndAddNothing) {
  // Ten thousand opening brackets, none of them closed. The reader has to answer with an error
  // here too; following the nesting without a limit could exhaust the stack.
  std::string deep = "#1=CARTESIAN_POINT('',";
  for (int i = 0; i < 10000; ++i) deep += '(';
  const std::pair<const char*, std::string> cases[] = {
      {"missing ENDSEC", "ISO-10303-21;\nHEADER;\nFILE_NAME('');\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(0.));\n"
                         "END-ISO-10303-21;\n"},
      {"unterminated string", Wrap("#1=CARTESIAN_POINT('abc,(0.));\n")},
      {"unterminated comment", Wrap("/* #1=CARTESIAN_POINT('',(0.));\n")},
      {"list nested 10,000 deep", Wrap(deep)},
      {"not a STEP file", "hello"},
      {"empty", ""},
      {"bad \\X2\\ escape", Wrap("#1=CARTESIAN_POINT('\\X2\\12',(0.));\n")},
      {"no data section", "ISO-10303-21;\nHEADER;\nENDSEC;\nEND-ISO-10303-21;\n"},
  };
  for (const auto& c : cases) {
    step_test::Events().clear();
    SdaiModel* m = NewModel();
    EXPECT_NE(Read(m, c.second), 0) << c.first;
    EXPECT_EQ(m->GetInstanceCount(), 0) << c.first;
    EXPECT_GT(EventCount(), 0u) << c.first;
  }
}

// Cuts a valid text at many places, beginning with the empty string, so that the end falls inside
// strings, numbers, lists and keywords. Whatever was read before the cut must not stay in the
// model.
TEST_F(StepFileTest, TruncatedFilesNeverCrash) {
  step_test::BuildSample(model, 40);
  const std::string text = StepExchangeStructure(model).ToText("t");
  // Steps of 97 bytes keep the run short while the cuts fall at different places within the
  // records.
  for (size_t cut = 0; cut < text.size(); cut += 97) {
    SdaiModel* m = NewModel();
    std::string part = text.substr(0, cut);
    int rc = ReadStepBuffer(m, part.data(), part.size());
    EXPECT_NE(rc, 0) << cut;
    EXPECT_EQ(m->GetInstanceCount(), 0) << cut;
    SdaiModel* gone = m;
    // Removes the model at once, so that the repository does not collect one for every cut.
    // DeleteModel sets the pointer it is given to null.
    repo->DeleteModel(gone);
  }
}

TEST_F(StepFileTest, BoundsOnStringsListsAndInstances) {
  // The limits hold for the whole process and not for a single read, so the old ones are saved
  // here and put back at the end.
  StepReadLimits saved = GetStepReadLimits();
  StepReadLimits l = saved;
  l.maxStringBytes = 8;
  l.maxListLength = 2;
  l.maxInstances = 1;
  SetStepReadLimits(l);
  // Each text exceeds one limit by one: a string of 9 bytes against 8, a list of 3 members against
  // 2, and 2 instances against 1.
  const std::string cases[] = {
      Wrap("#1=CARTESIAN_POINT('123456789',(0.));\n"),
      Wrap("#1=CARTESIAN_POINT('',(0.,0.,0.));\n"),
      Wrap("#1=CARTESIAN_POINT('',(0.));\n#2=CARTESIAN_POINT('',(0.));\n"),
  };
  for (const auto& c : cases) {
    step_test::Events().clear();
    SdaiModel* m = NewModel();
    // A limit that is passed ends the read with its own result code, so a caller can tell it from
    // a syntax error.
    EXPECT_EQ(Read(m, c), StepReadBound) << c;
    EXPECT_TRUE(SawEvent(sdaiFL_BOUND));
  }
  // Without this, later tests in the same process would fail on their second instance. The checks
  // above are EXPECT and not ASSERT, so a failing one does not skip this line.
  SetStepReadLimits(saved);
}

TEST_F(StepFileTest, FilesThatCannotBeOpenedOrWrittenFailWithTheSystemText) {
  // The directory is not created, so opening for reading and writing both fail for the same
  // reason.
  const std::string missing = TempPath("no_such_dir") + "/x.stp";
  EXPECT_EQ(ReadStepFile(model, missing.c_str(), 0), StepReadCannotOpen);
  ASSERT_FALSE(step_test::Events().empty());
  EXPECT_NE(std::string(step_test::Events().back().Message()).find("No such file or directory"), std::string::npos);
  // Cleared so that the last event checked below comes from the write and not from the read.
  step_test::Events().clear();
  Make("CARTESIAN_POINT");
  StepExchangeStructure s(model);
  EXPECT_NE(s.WriteExchangeStructure(missing.c_str()), 0);
  ASSERT_FALSE(step_test::Events().empty());
  // A failure reported by the system has its own code, apart from the one for a value that cannot
  // be written.
  EXPECT_EQ(step_test::Events().back().Code(), sdaiSY_ERR);
  EXPECT_NE(std::string(step_test::Events().back().Message()).find("No such file or directory"), std::string::npos);
}

TEST_F(StepFileTest, WritingReplacesTheTargetAndLeavesNoTemporaryFile) {
  const std::string dir = TempPath("dir");
  // The target gets a directory of its own, because only there does removing the directory show
  // whether another file was left beside it.
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string path = dir + "/out.stp";
  {
    std::ofstream old(path);
    old << "old content";
  }
  step_test::BuildSample(model, 4);
  StepExchangeStructure s(model);
  ASSERT_EQ(s.WriteExchangeStructure(path.c_str()), 0);
  SdaiModel* m = NewModel();
  EXPECT_EQ(ReadStepFile(m, path.c_str(), 0), 0);
  // Reading the target back shows that the new content took the place of the old text, which is no
  // STEP file and would have failed to read.
  EXPECT_EQ(m->GetInstanceCount(), model->GetInstanceCount());
  std::remove(path.c_str());
  EXPECT_EQ(::rmdir(dir.c_str()), 0);  // fails when a temporary file was left behind
}

}  // namespace
