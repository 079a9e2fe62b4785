/*
 * Builds a model with many kinds of value and compares two models, so a test can check that a
 * model comes through a conversion unchanged. CompareModels pairs instances by label and passes
 * each set attribute to CompareValues, which calls itself for selects and aggregates. Both answer
 * an empty string for equality and otherwise stop at the first difference, described by a path
 * that grows on the way down, such as #12.COORDINATES[2]. BuildSample fills a model the caller has
 * created and uses MakeTriple for its points and directions.
 */
#ifndef StepModelCompare_h
#define StepModelCompare_h
// Instance-by-instance comparison of two models, and a sample model with
// every kind of value.
#include <string>

#include "StepRuntimeSession.h"

namespace step_test {

// Empty when equal, else the first difference.
inline std::string CompareValues(const SdaiPrimitiveH& a, const SdaiPrimitiveH& b, const std::string& where) {
  // Kinds must match before values are read, so a boolean and a logical differ even when both are
  // true.
  if (a.Kind() != b.Kind()) return where + ": kinds " + std::to_string(a.Kind()) + " and " + std::to_string(b.Kind());
  switch (a.Kind()) {
    case sdaiNULL: return "";
    case sdaiINTEGER: return a.AsInteger() == b.AsInteger() ? "" : where + ": integers";
    // Compared with plain ==, without tolerance: 0.0 and -0.0 count as equal, and a not-a-number
    // differs from itself.
    case sdaiREAL: return a.AsReal() == b.AsReal() ? "" : where + ": reals";
    case sdaiBOOLEAN:
    case sdaiLOGICAL: return a.AsLogical() == b.AsLogical() ? "" : where + ": logicals";
    case sdaiSTRING: return a.AsString() == b.AsString() ? "" : where + ": strings '" + a.AsString().str() + "' and '" + b.AsString().str() + "'";
    case sdaiBINARY: return a.BinaryDigits() == b.BinaryDigits() ? "" : where + ": binaries";
    case sdaiENUMERATION: return std::string(a.AsEnum().Name()) == b.AsEnum().Name() ? "" : where + ": enumerations";
    // References are compared by label and not followed, so instances that refer to each other in
    // a circle cause no endless recursion.
    case sdaiINSTANCE: return a.AsInstance()->GetLabel() == b.AsInstance()->GetLabel() ? "" : where + ": references";
    case sdaiSELECT: {
      SdaiSelectH x = a.AsSelect(), y = b.AsSelect();
      // The type name counts as part of the value: the same number under two select types is a
      // difference.
      if (std::string(x.UnderlyingTypeName()) != y.UnderlyingTypeName()) return where + ": select types";
      return CompareValues(x.getValue(), y.getValue(), where + " (select)");
    }
    case sdaiAGGR: {
      SdaiAggrInstance *x = a.AsAggr(), *y = b.AsAggr();
      if (x->GetMemberCount() != y->GetMemberCount()) return where + ": aggregate sizes";
      for (long i = 0; i < x->GetMemberCount(); ++i) {
        // Members are compared by position, so the same members in another order are reported as
        // different.
        std::string d = CompareValues(x->GetMember(i), y->GetMember(i), where + "[" + std::to_string(i) + "]");
        if (!d.empty()) return d;
      }
      return "";
    }
  }
  return where + ": unknown kind";
}

inline std::string CompareModels(const SdaiModel* a, const SdaiModel* b) {
  if (a->GetInstanceCount() != b->GetInstanceCount())
    return "instance counts " + std::to_string(a->GetInstanceCount()) + " and " + std::to_string(b->GetInstanceCount());
  for (long i = 0; i < a->GetInstanceCount(); ++i) {
    SdaiAppInstance* x = a->GetInstance(i);
    // Found by label, so the two models may hold their instances in different orders. With equal
    // counts and distinct labels, finding all of a in b also shows that b has nothing extra.
    SdaiAppInstance* y = b->FindInstance(x->GetLabel());
    std::string where = "#" + std::to_string(x->GetLabel());
    if (!y) return where + " missing";
    if (std::string(x->EntityTypeName()) != y->EntityTypeName()) return where + ": entity names";
    const SdaiEntity* e = x->GetEntity();
    for (int k = 0; k < e->GetAttrCount(); ++k) {
      const SdaiAttr* at = e->GetAttr(k);
      // The attribute for y comes from y's own entity at the same position k. Being set on one
      // side alone is a difference; unset on both sides is equal and skipped below, before any
      // value is read.
      if (x->TestAttr(at) != y->TestAttr(y->GetEntity()->GetAttr(k))) return where + "." + at->Name() + ": set flags";
      if (!x->TestAttr(at)) continue;
      std::string d = CompareValues(x->GetAttr(at), y->GetAttr(y->GetEntity()->GetAttr(k)), where + "." + at->Name());
      if (!d.empty()) return d;
    }
  }
  return "";
}

// A model with points, directions, placements, a B-spline curve, complex
// unit instances, typed select values, strings with escapes and unset attributes.
// At least 8 points are made (the curve's control points).
// A named instance with a list of three reals (points, directions).
inline SdaiAppInstance* MakeTriple(SdaiModel* m, const char* entity, const char* name, const char* list, double x,
                                   double y, double z) {
  SdaiAppInstance* p = m->CreateEntityInstance(entity);
  p->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH(name));
  SdaiAggrInstance* c = p->CreateAggrInstance(list);
  c->AddMember(x);
  c->AddMember(y);
  c->AddMember(z);
  return p;
}

// Adds to the model without clearing it. With 8 points it makes 18 instances: 8 points, 2
// placements with 3 directions, the curve, and 4 for the units.
inline void BuildSample(SdaiModel* m, int points) {
  // The curve below takes cps[0] to cps[7], so fewer points would index past the vector.
  if (points < 8) points = 8;
  auto point = [&](double x, double y, double z, const char* name) {
    return MakeTriple(m, "CARTESIAN_POINT", name, "COORDINATES", x, y, z);
  };
  auto direction = [&](double x, double y, double z) {
    return MakeTriple(m, "DIRECTION", "", "DIRECTION_RATIOS", x, y, z);
  };
  std::vector<SdaiAppInstance*> cps;
  for (int i = 0; i < points; ++i) {
    // Multiples of 0.1 are often not short decimals: 3 * 0.1 is 0.30000000000000004, so reals need
    // their full digits to come back equal.
    double t = i * 0.1;
    // The z values are tiny except at i = 7, where 1e300 swallows the small term, so both ends of
    // the exponent range occur. Every third name holds a quote, Greek letters, a backslash and an
    // accented letter, which need different escapes in the file.
    cps.push_back(point(t, t * t / 3.0, -1e-17 * i + 1e300 * (i == 7), i % 3 ? "Control Point" : "it's \xCE\xB1\xCE\xB2 \\ \xC3\xA9"));
  }
  for (int i = 0; i < points / 4; ++i) {
    SdaiAppInstance* a = m->CreateEntityInstance("AXIS2_PLACEMENT_3D");
    a->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH("Axis2P3D Location"));
    a->PutAttr("LOCATION", sdaiINSTANCE, SdaiPrimitiveH(cps[static_cast<size_t>(i)]));
    a->PutAttr("AXIS", sdaiINSTANCE, SdaiPrimitiveH(direction(0, 0, 1)));
    // With 8 points, placement 0 leaves REF_DIRECTION unset and placement 1 sets it, so both
    // states are compared.
    if (i % 2) a->PutAttr("REF_DIRECTION", sdaiINSTANCE, SdaiPrimitiveH(direction(1, 0, 0)));  // else unset
  }
  SdaiAppInstance* curve = m->CreateEntityInstance("B_SPLINE_CURVE_WITH_KNOTS");
  const SdaiEntity* ce = curve->GetEntity();
  curve->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH(""));
  curve->PutAttr("DEGREE", sdaiINTEGER, SdaiPrimitiveH(3));
  SdaiAggrInstance* l = curve->CreateAggrInstance("CONTROL_POINTS_LIST");
  for (int i = 0; i < 8; ++i) l->AddMember(SdaiPrimitiveH(cps[static_cast<size_t>(i)]));
  curve->PutAttr("CURVE_FORM", sdaiENUMERATION, SdaiPrimitiveH(SdaiEnum(ce->AttrDefinition("CURVE_FORM"), 4)));
  curve->PutAttr("CLOSED_CURVE", sdaiLOGICAL, SdaiPrimitiveH(SdaiLogical(0)));
  curve->PutAttr("SELF_INTERSECT", sdaiLOGICAL, SdaiPrimitiveH(sdaiUNKNOWN));
  SdaiAggrInstance* mult = curve->CreateAggrInstance("KNOT_MULTIPLICITIES");
  // The multiplicities add up to 12, which is 8 control points + degree 3 + 1, as a B-spline
  // needs. There is one for each of the six knots below.
  for (int k : {4, 1, 1, 1, 1, 4}) mult->AddMember(SdaiPrimitiveH(k));
  SdaiAggrInstance* knots = curve->CreateAggrInstance("KNOTS");
  for (double k : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}) knots->AddMember(k);
  curve->PutAttr("KNOT_SPEC", sdaiENUMERATION, SdaiPrimitiveH(SdaiEnum(ce->AttrDefinition("KNOT_SPEC"), 3)));

  // Units: millimetre, radian and an inch as a conversion-based unit.
  SdaiAppInstance* mm = m->CreateEntityInstance("LENGTH_UNIT+NAMED_UNIT+SI_UNIT");
  const SdaiEntity* ue = mm->GetEntity();
  mm->PutAttr("PREFIX", sdaiENUMERATION, SdaiPrimitiveH(SdaiEnum(ue->AttrDefinition("PREFIX"), 11)));
  // NAME is an enumeration here but a string on the inch below, so the kind given to PutAttr
  // depends on the entity.
  mm->PutAttr("NAME", sdaiENUMERATION, SdaiPrimitiveH(SdaiEnum(ue->AttrDefinition("NAME"), 25)));
  SdaiAppInstance* measure = m->CreateEntityInstance("LENGTH_MEASURE_WITH_UNIT");
  SdaiSelectH v = measure->GetEntity()->AttrDefinition("VALUE_COMPONENT")->Domain()->AsSelect()->CreateSelect();
  // The select carries its type name along with the number, and the writer puts that name around
  // it, as in LENGTH_MEASURE(25.4).
  v.SetUnderlyingType("LENGTH_MEASURE");
  v.set(SdaiPrimitiveH(25.4));
  measure->PutAttr("VALUE_COMPONENT", sdaiSELECT, SdaiPrimitiveH(v));
  measure->PutAttr("UNIT_COMPONENT", sdaiINSTANCE, SdaiPrimitiveH(mm));
  SdaiAppInstance* inch = m->CreateEntityInstance("CONVERSION_BASED_UNIT+LENGTH_UNIT+NAMED_UNIT");
  inch->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH("INCH"));
  inch->PutAttr("CONVERSION_FACTOR", sdaiINSTANCE, SdaiPrimitiveH(measure));
  // Made after the inch that refers to it, so the sample also has a reference to an instance
  // created later.
  SdaiAppInstance* dims = m->CreateEntityInstance("DIMENSIONAL_EXPONENTS");
  const char* exps[] = {"LENGTH_EXPONENT", "MASS_EXPONENT", "TIME_EXPONENT", "ELECTRIC_CURRENT_EXPONENT",
                        "THERMODYNAMIC_TEMPERATURE_EXPONENT", "AMOUNT_OF_SUBSTANCE_EXPONENT",
                        "LUMINOUS_INTENSITY_EXPONENT"};
  // A length has exponent 1 for length and 0 for the other six.
  for (int i = 0; i < 7; ++i) dims->PutAttr(exps[i], sdaiREAL, SdaiPrimitiveH(i == 0 ? 1.0 : 0.0));
  inch->PutAttr("DIMENSIONS", sdaiINSTANCE, SdaiPrimitiveH(dims));
}

}  // namespace step_test

#endif
