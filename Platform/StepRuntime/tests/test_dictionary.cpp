// The generated CONFIG_CONTROL_DESIGN dictionary, restored into the run time.
#include "StepTestSupport.h"

using step_test::ModelTest;

namespace {

// Collects names in GetAttr index order, so comparing the result with an expected vector checks
// order as well as content. An entity with no attributes gives an empty vector. The pointer is
// used unchecked, so callers assert that it is not null first.
std::vector<std::string> AttrNames(const SdaiEntity* e) {
  std::vector<std::string> v;
  for (int i = 0; i < e->GetAttrCount(); ++i) v.push_back(e->GetAttr(i)->Name());
  return v;
}

// The attrs list holds inherited names too, in index order, not just those the entity declares
// itself.
struct AttrOrder {
  const char* entity;
  std::vector<std::string> attrs;
};

// Adds nothing to ModelTest; it gives these tests their own suite name and lets them use the base
// fixture's model.
class DictionaryTest : public ModelTest {};

// The expected lists start at the root of the supertype graph and end with the entity's own
// attributes. For B_SPLINE_CURVE_WITH_KNOTS that is NAME from the root, then DEGREE to
// SELF_INTERSECT from B_SPLINE_CURVE, then its own three knot attributes. The order matters beyond
// this test, because a record in a STEP file gives its values by position and not by name.
TEST_F(DictionaryTest, AttributeOrderIsSupertypesFirstEachInheritedOnce) {
  const AttrOrder cases[] = {
      {"CARTESIAN_POINT", {"NAME", "COORDINATES"}},
      {"AXIS2_PLACEMENT_3D", {"NAME", "LOCATION", "AXIS", "REF_DIRECTION"}},
      {"B_SPLINE_CURVE_WITH_KNOTS",
       {"NAME", "DEGREE", "CONTROL_POINTS_LIST", "CURVE_FORM", "CLOSED_CURVE", "SELF_INTERSECT", "KNOT_MULTIPLICITIES",
        "KNOTS", "KNOT_SPEC"}},
      {"ADVANCED_FACE", {"NAME", "BOUNDS", "FACE_GEOMETRY", "SAME_SENSE"}},
      {"PRODUCT", {"ID", "NAME", "DESCRIPTION", "PROD_CTX"}},
      {"PRODUCT_DEFINITION", {"ID", "DESCRIPTION", "FORMATION", "PROD_DEF_CTX"}},
      // Reached along two paths (surface curve and bounded curve): NAME once.
      {"BOUNDED_SURFACE_CURVE", {"NAME", "CURVE_3D", "ASSOCIATED_GEOMETRY", "MASTER_REPRESENTATION"}},
      // Complex: each part's own attributes, parts in ascending byte order.
      {"LENGTH_UNIT+NAMED_UNIT+SI_UNIT", {"DIMENSIONS", "PREFIX", "NAME"}},
      {"CONVERSION_BASED_UNIT+LENGTH_UNIT+NAMED_UNIT", {"NAME", "CONVERSION_FACTOR", "DIMENSIONS"}},
  };
  for (const auto& c : cases) {
    const SdaiEntity* e = model->GetEntityDefinition(c.entity);
    // ASSERT leaves the whole test at the first unknown entity, since AttrNames would dereference
    // the null pointer; the remaining rows are then not checked.
    ASSERT_NE(e, nullptr) << c.entity;
    EXPECT_EQ(AttrNames(e), c.attrs) << c.entity;
  }
}

// The derived mark belongs to the pair of entity and attribute, not to the attribute alone.
// EDGE_START is derived in ORIENTED_EDGE but is an ordinary value in EDGE_CURVE, and DIMENSIONS is
// derived where SI_UNIT takes part but not in the conversion based unit. The file writer depends
// on this mark: a derived attribute is written as "*".
TEST_F(DictionaryTest, AttributesRedeclaredAsDerivedAreMarked) {
  struct Derived {
    const char* entity;
    const char* attr;
    bool derived;
  };
  const Derived cases[] = {
      {"ORIENTED_EDGE", "EDGE_START", true},     {"ORIENTED_EDGE", "EDGE_ELEMENT", false},
      {"EDGE_CURVE", "EDGE_START", false},       {"ORIENTED_CLOSED_SHELL", "CFS_FACES", true},
      {"CLOSED_SHELL", "CFS_FACES", false},      {"LENGTH_UNIT+NAMED_UNIT+SI_UNIT", "DIMENSIONS", true},
      {"CONVERSION_BASED_UNIT+LENGTH_UNIT+NAMED_UNIT", "DIMENSIONS", false},
  };
  for (const auto& c : cases) {
    const SdaiEntity* e = model->GetEntityDefinition(c.entity);
    ASSERT_NE(e, nullptr);
    // The index has to come from the same entity that is asked. By the order test above,
    // DIMENSIONS comes first in LENGTH_UNIT+NAMED_UNIT+SI_UNIT but third in
    // CONVERSION_BASED_UNIT+LENGTH_UNIT+NAMED_UNIT.
    EXPECT_EQ(e->IsDerived(e->AttrIndex(c.attr)), c.derived) << c.entity << "." << c.attr;
  }
}

// The rows fix four rules: an entity is a kind of itself, names match in either case, the relation
// runs from subtype to supertype and not back, and a complex entity is a kind of its parts but not
// of a unit that is no part of it.
TEST_F(DictionaryTest, KindTestsFollowSupertypes) {
  struct Kind {
    const char* entity;
    const char* of;
    bool expected;
  };
  const Kind cases[] = {
      {"ADVANCED_FACE", "FACE_SURFACE", true},
      {"ADVANCED_FACE", "FACE", true},
      {"ADVANCED_FACE", "REPRESENTATION_ITEM", true},
      {"ADVANCED_FACE", "advanced_face", true},
      {"ADVANCED_FACE", "EDGE", false},
      {"FACE", "ADVANCED_FACE", false},
      {"CLOSED_SHELL", "CONNECTED_FACE_SET", true},
      {"LENGTH_UNIT+NAMED_UNIT+SI_UNIT", "SI_UNIT", true},
      {"LENGTH_UNIT+NAMED_UNIT+SI_UNIT", "LENGTH_UNIT", true},
      {"LENGTH_UNIT+NAMED_UNIT+SI_UNIT", "PLANE_ANGLE_UNIT", false},
      {"GEOMETRIC_REPRESENTATION_CONTEXT+GLOBAL_UNIT_ASSIGNED_CONTEXT+REPRESENTATION_CONTEXT",
       "GLOBAL_UNIT_ASSIGNED_CONTEXT", true},
  };
  for (const auto& c : cases) {
    const SdaiEntity* e = model->GetEntityDefinition(c.entity);
    ASSERT_NE(e, nullptr) << c.entity;
    EXPECT_EQ(e->IsKindOf(c.of), c.expected) << c.entity << " of " << c.of;
  }
}

// Item order is part of the contract, because an enumeration value is held as a position counted
// from 0. In B_SPLINE_CURVE_FORM position 4 is UNSPECIFIED, and in SI_PREFIX position 11 is MILLI;
// other tests rely on both. The lists are not alphabetical, so sorting them would change what
// stored positions mean.
TEST_F(DictionaryTest, EnumerationsListTheirItemsInTheDictionaryOrder) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"AHEAD_OR_BEHIND", {"AHEAD", "BEHIND"}},
      {"B_SPLINE_CURVE_FORM",
       {"ELLIPTIC_ARC", "POLYLINE_FORM", "PARABOLIC_ARC", "CIRCULAR_ARC", "UNSPECIFIED", "HYPERBOLIC_ARC"}},
      {"B_SPLINE_SURFACE_FORM",
       {"SURF_OF_LINEAR_EXTRUSION", "PLANE_SURF", "GENERALISED_CONE", "TOROIDAL_SURF", "CONICAL_SURF",
        "SPHERICAL_SURF", "UNSPECIFIED", "RULED_SURF", "SURF_OF_REVOLUTION", "CYLINDRICAL_SURF", "QUADRIC_SURF"}},
      {"PREFERRED_SURFACE_CURVE_REPRESENTATION", {"PCURVE_S2", "PCURVE_S1", "CURVE_3D"}},
      {"TRANSITION_CODE", {"DISCONTINUOUS", "CONT_SAME_GRADIENT_SAME_CURVATURE", "CONT_SAME_GRADIENT", "CONTINUOUS"}},
      {"KNOT_TYPE", {"UNIFORM_KNOTS", "QUASI_UNIFORM_KNOTS", "PIECEWISE_BEZIER_KNOTS", "UNSPECIFIED"}},
      {"SI_PREFIX",
       {"EXA", "PICO", "MEGA", "FEMTO", "ATTO", "CENTI", "NANO", "HECTO", "MICRO", "TERA", "GIGA", "MILLI", "PETA",
        "DECI", "KILO", "DECA"}},
      {"SI_UNIT_NAME",
       {"HERTZ", "DEGREE_CELSIUS", "SIEMENS", "SIEVERT", "LUX", "WATT", "OHM", "SECOND", "BECQUEREL", "PASCAL",
        "HENRY", "TESLA", "VOLT", "JOULE", "KELVIN", "AMPERE", "GRAM", "STERADIAN", "MOLE", "LUMEN", "GRAY",
        "CANDELA", "FARAD", "RADIAN", "NEWTON", "METRE", "WEBER", "COULOMB"}},
      {"SOURCE", {"BOUGHT", "NOT_KNOWN", "MADE"}},
      {"TRIMMING_PREFERENCE", {"PARAMETER", "UNSPECIFIED", "CARTESIAN"}},
  };
  const SdaiSchema* s = model->Underlying_schema();
  // Counting the schema's enumerations guards against the opposite gap: a type added to the
  // dictionary without a row here fails the comparison, although each listed row would still pass.
  int enumerations = 0;
  for (int i = 0; i < s->GetDefinedTypeCount(); ++i)
    if (s->GetDefinedType(i)->Underlying()->Kind() == SdaiEnumerationType) ++enumerations;
  EXPECT_EQ(enumerations, static_cast<int>(cases.size()));
  for (const auto& c : cases) {
    const SdaiType* t = s->Type(c.first);
    ASSERT_NE(t, nullptr) << c.first;
    // The named type is a defined type that wraps the enumeration, so kind and items are read from
    // its underlying type.
    const SdaiType* e = t->Underlying();
    ASSERT_EQ(e->Kind(), SdaiEnumerationType) << c.first;
    std::vector<std::string> items;
    for (int i = 0; i < e->GetItemCount(); ++i) items.push_back(e->GetItem(i));
    EXPECT_EQ(items, c.second) << c.first;
  }
}

// The names below sort "_" before letters, as in B_SPLINE_SURFACE+BOUNDED_SURFACE. In ascending
// byte order "O" (0x4F) comes before "_" (0x5F), which puts BOUNDED_SURFACE first. Lookup has to
// accept both spellings and answer with one entity, whose own name is in byte order.
TEST_F(DictionaryTest, ComplexCombinationsAreFoundUnderEitherNameOrder) {
  const char* combos[] = {
      "REPRESENTATION_RELATIONSHIP+REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION+SHAPE_REPRESENTATION_RELATIONSHIP",
      "GEOMETRIC_REPRESENTATION_CONTEXT+GLOBAL_UNIT_ASSIGNED_CONTEXT+REPRESENTATION_CONTEXT",
      "GEOMETRIC_REPRESENTATION_CONTEXT+GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT+GLOBAL_UNIT_ASSIGNED_CONTEXT+"
      "REPRESENTATION_CONTEXT",
      "CONVERSION_BASED_UNIT+NAMED_UNIT+PLANE_ANGLE_UNIT",
      "CONVERSION_BASED_UNIT+LENGTH_UNIT+NAMED_UNIT",
      "NAMED_UNIT+SI_UNIT+SOLID_ANGLE_UNIT",
      "NAMED_UNIT+PLANE_ANGLE_UNIT+SI_UNIT",
      "LENGTH_UNIT+NAMED_UNIT+SI_UNIT",
      "BREP_WITH_VOIDS+FACETED_BREP+GEOMETRIC_REPRESENTATION_ITEM+MANIFOLD_SOLID_BREP+REPRESENTATION_ITEM+SOLID_MODEL",
      "B_SPLINE_SURFACE+BOUNDED_SURFACE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_SURFACE+REPRESENTATION_ITEM+"
      "SURFACE+UNIFORM_SURFACE",
      "B_SPLINE_SURFACE+BOUNDED_SURFACE+GEOMETRIC_REPRESENTATION_ITEM+QUASI_UNIFORM_SURFACE+RATIONAL_B_SPLINE_SURFACE+"
      "REPRESENTATION_ITEM+SURFACE",
      "B_SPLINE_SURFACE+B_SPLINE_SURFACE_WITH_KNOTS+BOUNDED_SURFACE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_"
      "SURFACE+REPRESENTATION_ITEM+SURFACE",
      "B_SPLINE_CURVE+BOUNDED_CURVE+CURVE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_CURVE+REPRESENTATION_ITEM+"
      "UNIFORM_CURVE",
      "B_SPLINE_CURVE+BOUNDED_CURVE+CURVE+GEOMETRIC_REPRESENTATION_ITEM+QUASI_UNIFORM_CURVE+RATIONAL_B_SPLINE_CURVE+"
      "REPRESENTATION_ITEM",
      "B_SPLINE_CURVE+B_SPLINE_CURVE_WITH_KNOTS+BOUNDED_CURVE+CURVE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_"
      "CURVE+REPRESENTATION_ITEM",
      "BOUNDED_CURVE+CURVE+GEOMETRIC_REPRESENTATION_ITEM+REPRESENTATION_ITEM+SURFACE_CURVE",
  };
  const SdaiSchema* s = model->Underlying_schema();
  int complexCount = 0;
  for (int i = 0; i < s->GetEntityCount(); ++i)
    if (s->GetEntity(i)->IsComplex()) ++complexCount;
  // This equals the number of rows in combos. Combinations made at run time by ComplexEntity do
  // not enter the schema's entity list, so the count does not depend on which tests ran before.
  EXPECT_EQ(complexCount, 16);
  for (const char* c : combos) {
    const SdaiEntity* e = s->GetEntity(c);
    ASSERT_NE(e, nullptr) << c;
    EXPECT_TRUE(e->IsComplex());
    // Name gives the canonical spelling, not the one used for the lookup, so the expected text is
    // the row passed through SdaiCanonicalEntityName.
    EXPECT_EQ(std::string(e->Name()), SdaiCanonicalEntityName(c));
  }
  // The rational B-spline curve of the read map, named in ascending byte order.
  const SdaiEntity* byBytes = s->GetEntity(
      "BOUNDED_CURVE+B_SPLINE_CURVE+B_SPLINE_CURVE_WITH_KNOTS+CURVE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_"
      "CURVE+REPRESENTATION_ITEM");
  // Index 14 is the row with B_SPLINE_CURVE_WITH_KNOTS and RATIONAL_B_SPLINE_CURVE; a row inserted
  // before it would shift the index. Equal pointers show that both spellings lead to the same
  // object and not to two equal ones.
  EXPECT_EQ(byBytes, s->GetEntity(combos[14]));
  EXPECT_STREQ(byBytes->Name(),
               "BOUNDED_CURVE+B_SPLINE_CURVE+B_SPLINE_CURVE_WITH_KNOTS+CURVE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_"
               "SPLINE_CURVE+REPRESENTATION_ITEM");
  // GetEntity only looks up. A combination that is neither in the dictionary nor made earlier
  // gives null and is not created on the way.
  EXPECT_EQ(s->GetEntity("CURVE+B_SPLINE_CURVE"), nullptr);
}

// ComplexEntity either makes a combination at run time or refuses it with a reason. The refusals
// cover parts that are just one entity with its supertypes (EDGE_LOOP already includes LOOP and
// PATH), two alternatives of a ONEOF (CIRCLE and ELLIPSE), a missing supertype, and parts that
// share no supertype graph.
TEST_F(DictionaryTest, ComplexEntitiesFollowTheSupertypeRules) {
  struct Case {
    std::vector<const char*> parts;
    // Holds a fragment of the reason, matched by find, so the rest of the message can change
    // without touching the table.
    const char* refusal;  // null: allowed
  };
  const Case cases[] = {
      {{"PARAMETRIC_REPRESENTATION_CONTEXT", "REPRESENTATION_CONTEXT", "GEOMETRIC_REPRESENTATION_CONTEXT"}, nullptr},
      {{"NAMED_UNIT", "MASS_UNIT", "SI_UNIT"}, nullptr},  // two ONEOF groups joined by ANDOR
      {{"EDGE_LOOP", "LOOP", "PATH", "TOPOLOGICAL_REPRESENTATION_ITEM", "REPRESENTATION_ITEM"}, "a single entity"},
      {{"CIRCLE", "ELLIPSE", "CONIC", "CURVE", "GEOMETRIC_REPRESENTATION_ITEM", "REPRESENTATION_ITEM"}, "ONEOF"},
      {{"OPEN_SHELL", "CLOSED_SHELL", "CONNECTED_FACE_SET", "TOPOLOGICAL_REPRESENTATION_ITEM", "REPRESENTATION_ITEM"},
       "ONEOF"},
      {{"NAMED_UNIT", "SI_UNIT", "CONVERSION_BASED_UNIT"}, "ONEOF"},
      {{"GEOMETRIC_REPRESENTATION_CONTEXT", "PARAMETRIC_REPRESENTATION_CONTEXT"}, "supertype REPRESENTATION_CONTEXT"},
      {{"CARTESIAN_POINT", "POINT", "GEOMETRIC_REPRESENTATION_ITEM", "REPRESENTATION_ITEM"}, "a single entity"},
      {{"REPRESENTATION_CONTEXT", "NAMED_UNIT"}, "one supertype graph"},
  };
  const SdaiSchema* s = model->Underlying_schema();
  // Taken before anything is made, for the comparison at the end of the test.
  const int entities = s->GetEntityCount();
  for (const Case& c : cases) {
    std::vector<const SdaiEntity*> parts;
    std::string name;
    for (const char* p : c.parts) {
      parts.push_back(s->GetEntity(p));
      // Checked after the push but before ComplexEntity runs, so a misspelt part name stops the
      // test here and no null part is passed on.
      ASSERT_NE(parts.back(), nullptr) << p;
      // Joins the parts in row order, for example NAMED_UNIT+MASS_UNIT+SI_UNIT, which is not
      // sorted. The lookups by this name below therefore also go through the reordering.
      name += std::string(name.empty() ? "" : "+") + p;
    }
    std::string why;
    const SdaiEntity* e = s->ComplexEntity(parts, &why);
    if (c.refusal) {
      EXPECT_EQ(e, nullptr) << name;
      EXPECT_NE(why.find(c.refusal), std::string::npos) << name << ": " << why;
      // A refused combination must leave no trace: looking up its name afterwards still gives
      // null.
      EXPECT_EQ(s->GetEntity(name.c_str()), nullptr) << name;
      continue;
    }
    ASSERT_NE(e, nullptr) << name << ": " << why;
    EXPECT_TRUE(e->IsComplex());
    EXPECT_EQ(std::string(e->Name()), SdaiCanonicalEntityName(name.c_str()));
    EXPECT_EQ(s->GetEntity(name.c_str()), e);   // found from now on, under any order
    EXPECT_EQ(s->ComplexEntity(parts), e);       // made once
    for (const SdaiEntity* p : parts) EXPECT_TRUE(e->IsKindOf(p)) << p->Name();
    // The relation is one way here too: a part does not become a kind of the combination it joins.
    EXPECT_FALSE(parts[0]->IsKindOf(e));
  }
  // The made combination's values: each part's own attributes, parts in name order.
  const SdaiEntity* ctx = s->GetEntity("GEOMETRIC_REPRESENTATION_CONTEXT+PARAMETRIC_REPRESENTATION_CONTEXT+"
                                       "REPRESENTATION_CONTEXT");
  ASSERT_NE(ctx, nullptr);
  // The three names come from two parts. GEOMETRIC_REPRESENTATION_CONTEXT gives
  // COORDINATE_SPACE_DIMENSION, PARAMETRIC_REPRESENTATION_CONTEXT has no attribute of its own, and
  // REPRESENTATION_CONTEXT gives the last two. The table row listed the parts in another order,
  // which has no effect on the result.
  EXPECT_EQ(AttrNames(ctx), (std::vector<std::string>{"COORDINATE_SPACE_DIMENSION", "CONTEXT_IDENTIFIER",
                                                      "CONTEXT_TYPE"}));
  EXPECT_TRUE(ctx->IsKindOf("REPRESENTATION_CONTEXT"));
  const SdaiEntity* mass = s->GetEntity("MASS_UNIT+NAMED_UNIT+SI_UNIT");
  ASSERT_NE(mass, nullptr);
  EXPECT_TRUE(mass->IsDerived(mass->AttrIndex("DIMENSIONS")));  // derived in SI_UNIT
  EXPECT_EQ(s->GetEntityCount(), entities);  // the schema's own list is unchanged
}

// An unknown entity stands for a name the dictionary lacks, so that a file's record can still have
// a type. It has no attributes and no place in the supertype graph.
TEST_F(DictionaryTest, EntitiesOutsideTheDictionaryAreKindsOfNothing) {
  const SdaiSchema* s = model->Underlying_schema();
  const SdaiEntity* styled = s->UnknownEntity("styled_item");
  ASSERT_NE(styled, nullptr);
  EXPECT_TRUE(styled->IsUnknown());
  EXPECT_STREQ(styled->Name(), "STYLED_ITEM");
  // One object serves a name in either letter case, so unknown entities can be compared by
  // pointer.
  EXPECT_EQ(s->UnknownEntity("STYLED_ITEM"), styled);
  // Unknown entities are kept apart from the dictionary's own, so asking for one does not make the
  // name known to GetEntity.
  EXPECT_EQ(s->GetEntity("STYLED_ITEM"), nullptr);
  // Unlike a dictionary entity, it is not even a kind of itself, which keeps its instances out of
  // extents.
  EXPECT_FALSE(styled->IsKindOf(styled));
  EXPECT_FALSE(styled->IsKindOf("REPRESENTATION_ITEM"));
  EXPECT_FALSE(s->GetEntity("REPRESENTATION_ITEM")->IsKindOf(styled));
  EXPECT_EQ(styled->GetAttrCount(), 0);
  EXPECT_EQ(styled->CreateEntityInstance(model), nullptr);
  EXPECT_TRUE(SawEvent(sdaiED_NVLD));
}

// Restore is all or nothing: a fault in the relations gives 0, an event and no schema, even when
// the descriptors are sound.
TEST_F(DictionaryTest, BadTablesAddNothingAndRaiseAnEvent) {
  // Entries are referred to by number from 1: #1 is the schema, #2 the entity A and #3 the
  // attribute X. With three entries, #7 and #9 in the relations below point at nothing.
  const char* desc[] = {"Schema(BROKEN)", "Entity(A,INSTANTIABLE,SIMPLE,INDEPENDENT)", "ExplicitAttr(X)"};
  const char* goodRel[] = {"#2.Composition(#2)", "#2.Attributes(#3)", "#3.ExplAttrInfos(RealType(8),REQ)"};
  const char* badRel[][3] = {
      {"#2.Composition(#2)", "#2.Attributes(#3)", "#3.ExplAttrInfos(#9,REQ)"},   // domain out of range
      {"#2.Composition(#2)", "#2.Supertypes(#2)", "#3.ExplAttrInfos(RealType(8),REQ)"},  // cycle, attribute orphan
      {"#2.Composition(#2)", "#7.Attributes(#3)", "#3.ExplAttrInfos(RealType(8),REQ)"},
      {"#2.Attributes(#3)", "#2.OneOf(#2,Alt(#3))", "#3.ExplAttrInfos(RealType(8),REQ)"},  // an alternative not an entity
  };
  for (auto& rel : badRel) {
    // Cleared for each row, so that the event of an earlier row cannot satisfy the check for this
    // one.
    step_test::Events().clear();
    EXPECT_EQ(KROSdaiSchemaRestore::Restore(SdaiDictionaryRepo::TheOne(), 3, desc, 3, const_cast<const char**>(rel), 1, 1), 0);
    EXPECT_TRUE(SawEvent(sdaiSC_NEXS));
    EXPECT_EQ(SdaiDictionaryRepo::TheOne()->FindSchema("BROKEN"), nullptr);
  }
  // The same descriptors restore with sound relations, so the refusals above came from the
  // relations alone, and the failed attempts did not block the name BROKEN.
  EXPECT_EQ(KROSdaiSchemaRestore::Restore(SdaiDictionaryRepo::TheOne(), 3, desc, 3, goodRel, 1, 1), 1);
  const SdaiSchema* s = SdaiDictionaryRepo::TheOne()->FindSchema("BROKEN");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->GetEntity("A")->GetAttr(0)->Name(), "X");
}

}  // namespace
