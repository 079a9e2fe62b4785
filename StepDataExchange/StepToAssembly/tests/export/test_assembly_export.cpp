// Product documents written by the "stp" converter: the tree, the names and
// the placements read back here and by another system's assembly reader, the
// rules of the schema on every product, and the refusals that leave the
// target file as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KROAsmToStepMonitor.h"
#include "KROEntryPoint.h"
#include "KROIConvert.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROStepError.h"
#include "KROStpToAsmMonitor.h"
#include "StepTransferTestSupport.h"

using kro_fixtures::FactoryScope;
using namespace step_transfer_test;

namespace {

// Absolute tolerance for a single placement coefficient. The volume checks against the peer
// multiply it by 6000, which gives 6e-6 for the box and the cylinder alike.
constexpr double kPlacementTolerance = 1e-9;
// Sine and cosine of 45 degrees. C3 uses it for both in-plane columns, so they stay unit length:
// 0.5 + 0.5 = 1. It must stay above kTable, which reads it during initialisation in this same
// source order.
const double kHalf = std::sqrt(0.5);

// One expected occurrence, and also the input that builds it. Entries 0-2 are where the x axis
// goes, 3-5 the y axis, 6-8 the z axis, 9-11 the origin. For B2 the columns (0,1,0), (0,0,1),
// (1,0,0) send x to y, y to z and z to x.
struct Row {
  const char* instance;
  const char* part;
  double position[12];  // rotation columns, translation
};

// The assembly of the acceptance table: BOX and CYL placed three times each.
const Row kTable[] = {
    {"B1", "BOX", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
    {"C1", "CYL", {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 0, 0}},
    {"B2", "BOX", {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 100, 0}},
    {"C2", "CYL", {1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 100}},
    {"B3", "BOX", {1, 0, 0, 0, 1, 0, 0, 0, 1, -50.5, 25.25, 12.125}},
    {"C3", "CYL", {kHalf, kHalf, 0, -kHalf, kHalf, 0, 0, 0, 1, 10, 20, 30}},
};

// Part documents of the two parts, and a product document placing them.
class Assembly {
 public:
  // The sizes fix the volumes used by the tests: 10 * 20 * 30 = 6000 for the box, and pi * 25 * 10
  // = 250 pi for the cylinder. The number is both the root's part number and the file name in the
  // document's path, so "ASM" must later come back as "ASM.KROProduct".
  explicit Assembly(KROGeoFactory* factory, const std::string& number = "ASM") {
    _box = Part(kro_fixtures::MakeBox(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)), "BOX");
    _cyl = Part(kro_fixtures::MakeCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5), "CYL");
    _doc = KROPrdDocument::Create(number, KROUnicodeString(("assemblies/" + number + ".KROProduct").c_str()));
  }
  ~Assembly() {
    _doc->Release();
    for (KROPrdReference* r : {_box, _cyl}) r->Release();
  }
  // The destructor releases raw pointers, so a copy would release the same document and references
  // a second time.
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;

  KROPrdProduct* Root() const { return _doc->GetRootProduct(); }
  // A name other than "BOX" yields the cylinder, so a misspelt part does not fail here but shows
  // up later as a wrong part name.
  KROPrdReference* Reference(const std::string& part) const { return part == "BOX" ? _box : _cyl; }
  KROPrdDocument* Document() const { return _doc; }
  // Adds an instance and positions it, reporting a failure without stopping the test. The father
  // must not be null, and a failed placement returns null, so a caller that nests placements
  // depends on the outer one having succeeded.
  KROPrdProduct* Place(KROPrdProduct* father, KROPrdReference* ref, const std::string& name, const double pos[12]) {
    KROPrdProduct* p = father->AddProduct(ref, name);
    EXPECT_NE(p, nullptr) << name;
    if (p) {
      EXPECT_EQ(p->SetPosition(pos), S_OK) << name;
    }
    return p;
  }
  void PlaceTable() {
    for (const Row& r : kTable) Place(Root(), Reference(r.part), r.instance, r.position);
  }

 private:
  static KROPrdReference* Part(KROBody* body, const char* number) {
    KRODocument* doc = KRODocument::Create("KROPart", KROUnicodeString(number));
    // The cast is unchecked and relies on the type name given to Create just above being
    // "KROPart".
    static_cast<KROPart*>(doc)->AddBody(body);
    auto* ref = new KROPrdReference(number);
    ref->SetPart(doc);
    // This path uses backslashes while the product document's path uses a forward slash. The first
    // test expects "BOX.KROPart" and "ASM.KROProduct" as document names, so the writer has to cut
    // a path at either separator.
    ref->SetPartDocument(std::string("C:\\parts\\") + number + ".KROPart");
    // The reference goes on using the part document after this, so it must hold the document on
    // its own account; only the creator's count is given up here.
    doc->Release();
    return ref;
  }
  KROPrdReference *_box, *_cyl;
  KROPrdDocument* _doc;
};

// The converter registered for "stp", its library loaded as a host loads it
// (the application protocol's library comes with the exchange).
KROIConvert_var Converter() {
  // These checks come before the creation below because they bring in the libraries that it needs:
  // "stp" can be found only once its converter's library is there.
  EXPECT_TRUE(KROStepAP203IsRegistered());
  EXPECT_NE(KROGetEntryPoint("IsoAssemblyExchange", "CreateTIEKROIConvertKROAsmToStepMonitor"), nullptr);
  void* made = nullptr;
  EXPECT_EQ(KROCreateClassInstance("stp", nullptr, 0, KROIConvert::ClassId(), &made), S_OK);
  KROIConvert_var c(static_cast<KROBaseUnknown*>(made));
  // The handle keeps its own count on the converter, so the count that came with the creation is
  // given back. Without this each call would leave one converter alive. The null check covers a
  // creation that failed.
  if (made) static_cast<KROBaseUnknown*>(made)->Release();
  return c;
}

// Runs the converter: "" when it wrote the file, else the name the error carries.
std::string Transcript(KROBaseUnknown* document, const std::string& path) {
  // A fresh converter is made for each export, so what one export leaves on a converter object
  // cannot reach the next. State kept outside the object still can, which the refusals test looks
  // for by exporting again afterwards.
  KROIConvert_var convert = Converter();
  if (convert.IsNull()) return "no converter";
  KROStreamArea target(KROUnicodeString(path.c_str()));
  // Stays empty unless an error is caught, so "" says that no error was raised, not that a file
  // exists: the "vzm" document in the refusals test gives "" and leaves no text at the target.
  std::string failure;
  KRO_TRY { convert->Transcript(document, &target); }
  // The first parameter of the error is what the refusal tests compare: an instance name, a part
  // number or a target path. "?" stands for an error without that parameter, so that it is not
  // mistaken for success.
  KRO_CATCH(KROStepError, e) { failure = e->GetNLSParameter(1) ? e->GetNLSParameter(1) : "?"; }
  KRO_ENDTRY
  return failure;
}

// A null instance, an unset attribute and a value that is not a string give "" alike. The rule
// checks use this: a missing name is then simply not among the allowed values.
std::string Text(SdaiAppInstance* inst, const char* attr) {
  if (!inst || !inst->TestAttr(attr)) return "";
  const SdaiPrimitiveH v = inst->GetAttr(attr);
  return v.Kind() == sdaiSTRING ? v.AsString().str() : "";
}

// Follows an attribute to the instances it refers to, whichever way it is held: one instance, a
// select around one, or an aggregate. Members that are not instances are dropped, and an unset
// attribute gives an empty list. Callers that take element 0 therefore require the attribute to be
// set.
std::vector<SdaiAppInstance*> Named(SdaiAppInstance* inst, const char* attr) {
  std::vector<SdaiAppInstance*> out;
  if (!inst || !inst->TestAttr(attr)) return out;
  const SdaiPrimitiveH v = inst->GetAttr(attr);
  if (v.Kind() == sdaiINSTANCE) {
    out.push_back(v.AsInstance());
  } else if (v.Kind() == sdaiSELECT) {
    // A select may hold a plain value instead of an instance; that yields null here and adds
    // nothing.
    if (SdaiAppInstance* i = v.AsSelect().getValue().AsInstance()) out.push_back(i);
  } else if (SdaiAggrInstance* a = v.AsAggr()) {
    for (long i = 0; i < a->GetMemberCount(); ++i)
      if (a->GetMember(i).Kind() == sdaiINSTANCE) out.push_back(a->GetMember(i).AsInstance());
  }
  return out;
}

// Unlike the two helpers above, this one needs a non-null instance. The test of the aggregate
// inside the loop condition turns an attribute that is not an aggregate into an empty list.
std::vector<double> Reals(SdaiAppInstance* inst, const char* attr) {
  std::vector<double> out;
  SdaiAggrInstance* a = inst->GetAttr(attr).AsAggr();
  for (long i = 0; a && i < a->GetMemberCount(); ++i) out.push_back(a->GetMember(i).AsReal());
  return out;
}

// The frame an AXIS2_PLACEMENT_3D states: x, y, z columns then the origin.
std::vector<double> Frame(SdaiAppInstance* placement) {
  // Both directions have to be written out in the file, since element 0 is taken without a check.
  // They are used as they stand, neither normalised nor made perpendicular, so a writer that
  // states skewed or unscaled directions fails the comparison with the table.
  const std::vector<double> o = Reals(Named(placement, "LOCATION")[0], "COORDINATES");
  const std::vector<double> z = Reals(Named(placement, "AXIS")[0], "DIRECTION_RATIOS");
  const std::vector<double> x = Reals(Named(placement, "REF_DIRECTION")[0], "DIRECTION_RATIOS");
  // The y axis is not stored, so it is computed as z cross x. For C1, z = (0,0,1) and x = (0,1,0)
  // give (0*0 - 1*1, 1*0 - 0*0, 0*1 - 0*0) = (-1,0,0), which is the second column of its row.
  const std::vector<double> y{z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  return {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2], o[0], o[1], o[2]};
}

// Declared ahead because the first test calls it before its definition further down.
std::string Contents(const std::string& path);

// Whether some other instance of the file refers to the instance (USEDIN
// not empty): its label appears beyond its own definition.
bool Used(const std::string& text, SdaiAppInstance* inst) {
  // Works on the text of the file, not on the model, so the labels of the instances read back must
  // be those written in the file.
  const std::string label = "#" + std::to_string(inst->GetLabel());
  size_t uses = 0;
  for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
    const char after = at + label.size() < text.size() ? text[at + label.size()] : ' ';
    // A digit after the match means a longer label: looking for "#12" also hits "#123", which is
    // another instance.
    if (after >= '0' && after <= '9') continue;
    // A label at the start of a line is taken as the instance's own definition and not counted.
    // This relies on each definition beginning its line, with no blank before the label.
    const bool definition = at == 0 || text[at - 1] == '\n';
    if (!definition) ++uses;
  }
  return uses > 0;
}

// Compares whole strings and respects case, so "Approved" or a trailing blank does not pass for
// "approved".
bool OneOf(const std::string& value, std::initializer_list<const char*> allowed) {
  for (const char* a : allowed)
    if (value == a) return true;
  return false;
}

// The rules of the schema that the product structure and its frame must
// meet, each by its name: the names of those a file breaks.
std::vector<std::string> BrokenRules(const ReadBack& file, const std::string& text) {
  std::vector<std::string> broken;
  // Runs one condition over the instances of an entity and stops at the first that fails, so a
  // check adds at most one entry, such as "global_unit_assignment #57". An entity with no
  // instances passes, which is why the tests also assert counts.
  auto check = [&](const char* rule, const char* entity, const std::function<bool(SdaiAppInstance*)>& ok) {
    for (SdaiAppInstance* i : file.All(entity))
      if (!ok(i)) {
        broken.push_back(std::string(rule) + " #" + std::to_string(i->GetLabel()));
        return;
      }
  };
  check("application_context_requires_ap_definition", "APPLICATION_CONTEXT", [&](SdaiAppInstance* ac) {
    // Counts the protocol definitions that refer to exactly this context and carry the right
    // schema name. Two of them break the rule just as none does.
    int n = 0;
    for (SdaiAppInstance* apd : file.All("APPLICATION_PROTOCOL_DEFINITION"))
      n += Named(apd, "APPLICATION") == std::vector<SdaiAppInstance*>{ac} &&
           Text(apd, "APPLICATION_INTERPRETED_MODEL_SCHEMA_NAME") == "config_control_design";
    return n == 1;
  });
  // This check and the next four share one pattern: an instance of the general type must also be
  // of the named subtype. IsKindOf accepts further subtypes of it as well, where IsInstanceOf
  // would demand the exact type.
  check("subtype_mandatory_product_definition_formation", "PRODUCT_DEFINITION_FORMATION",
        [](SdaiAppInstance* i) { return i->IsKindOf("PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE") != 0; });
  check("subtype_mandatory_product_definition_usage", "PRODUCT_DEFINITION_USAGE",
        [](SdaiAppInstance* i) { return i->IsKindOf("ASSEMBLY_COMPONENT_USAGE") != 0; });
  check("subtype_mandatory_product_context", "PRODUCT_CONTEXT",
        [](SdaiAppInstance* i) { return i->IsKindOf("MECHANICAL_CONTEXT") != 0; });
  check("subtype_mandatory_representation", "REPRESENTATION",
        [](SdaiAppInstance* i) { return i->IsKindOf("SHAPE_REPRESENTATION") != 0; });
  check("subtype_mandatory_representation_context", "REPRESENTATION_CONTEXT",
        [](SdaiAppInstance* i) { return i->IsKindOf("GEOMETRIC_REPRESENTATION_CONTEXT") != 0; });
  check("subtype_mandatory_shape_representation", "SHAPE_REPRESENTATION", [](SdaiAppInstance* sr) {
    // Only a plain shape representation is restricted to placements. Its subtypes, such as those
    // holding solids, pass at once, since their items are geometry. An empty item list passes here
    // too and is caught by the separate check on ITEMS in the first test.
    if (!sr->IsInstanceOf("SHAPE_REPRESENTATION")) return true;
    for (SdaiAppInstance* it : Named(sr, "ITEMS"))
      if (!it->IsKindOf("AXIS2_PLACEMENT_3D")) return false;
    return true;
  });
  check("global_unit_assignment", "GLOBAL_UNIT_ASSIGNED_CONTEXT", [](SdaiAppInstance* c) {
    const std::vector<SdaiAppInstance*> units = Named(c, "UNITS");
    int length = 0, angle = 0, solid = 0;
    for (SdaiAppInstance* u : units) {
      // The comparison with 0 turns each answer into 0 or 1 before adding, so a unit counts once
      // whatever non-zero value IsKindOf returns. The size test below then rules out a fourth unit
      // of some other kind.
      length += u->IsKindOf("LENGTH_UNIT") != 0;
      angle += u->IsKindOf("PLANE_ANGLE_UNIT") != 0;
      solid += u->IsKindOf("SOLID_ANGLE_UNIT") != 0;
    }
    return units.size() == 3 && length == 1 && angle == 1 && solid == 1;
  });
  check("design_context_for_property", "PRODUCT_DEFINITION", [](SdaiAppInstance* pd) {
    const std::vector<SdaiAppInstance*> ctx = Named(pd, "PROD_DEF_CTX");
    return ctx.size() == 1 && ctx[0]->IsKindOf("DESIGN_CONTEXT");
  });
  // Instances of these types may exist only in the service of another instance, so each has to be
  // referred to somewhere. The rule name is made from the entity name in lower case: "NAMED_UNIT"
  // becomes "dependent_instantiable_named_unit".
  for (const char* e : {"NAMED_UNIT", "APPROVAL_STATUS", "DATE", "DATE_TIME_ROLE", "DOCUMENT_TYPE",
                        "PERSON_AND_ORGANIZATION_ROLE", "SECURITY_CLASSIFICATION_LEVEL", "SHAPE_REPRESENTATION"}) {
    const std::string rule = "dependent_instantiable_" + [&] {
      std::string n(e);
      for (char& ch : n) ch = static_cast<char>(std::tolower(ch));
      return n;
    }();
    check(rule.c_str(), e, [&](SdaiAppInstance* i) { return Used(text, i); });
  }
  // From here to the security levels, each check holds a name to the schema's closed list of
  // values. A new role or category in the writer must be one of these words exactly.
  check("restrict_approval_status", "APPROVAL_STATUS", [](SdaiAppInstance* i) {
    return OneOf(Text(i, "NAME"), {"approved", "not_yet_approved", "disapproved", "withdrawn"});
  });
  check("restrict_date_time_role", "DATE_TIME_ROLE", [](SdaiAppInstance* i) {
    return OneOf(Text(i, "NAME"), {"creation_date", "request_date", "release_date", "start_date", "contract_date",
                                   "certification_date", "sign_off_date", "classification_date",
                                   "declassification_date"});
  });
  check("restrict_document_type", "DOCUMENT_TYPE", [](SdaiAppInstance* i) {
    return OneOf(Text(i, "PRODUCT_DATA_TYPE"), {"material_specification", "process_specification",
                                                "design_specification", "surface_finish_specification",
                                                "cad_filename", "drawing"});
  });
  check("restrict_person_organization_role", "PERSON_AND_ORGANIZATION_ROLE", [](SdaiAppInstance* i) {
    return OneOf(Text(i, "NAME"), {"request_recipient", "initiator", "part_supplier", "design_supplier",
                                   "configuration_manager", "contractor", "classification_officer", "creator",
                                   "design_owner"});
  });
  check("restrict_product_category_value", "PRODUCT_RELATED_PRODUCT_CATEGORY", [](SdaiAppInstance* i) {
    return OneOf(Text(i, "NAME"), {"assembly", "detail", "customer_furnished_equipment", "inseparable_assembly",
                                   "cast", "coined", "drawn", "extruded", "forged", "formed", "machined", "molded",
                                   "rolled", "sheared"});
  });
  check("restrict_security_classification_level", "SECURITY_CLASSIFICATION_LEVEL", [](SdaiAppInstance* i) {
    return OneOf(Text(i, "NAME"), {"unclassified", "classified", "proprietary", "confidential", "secret",
                                   "top_secret"});
  });
  // UNIQUE rules: PRODUCT (ID), DOCUMENT (ID), PRODUCT_DEFINITION_USAGE (ID,
  // relating, related).
  std::map<std::string, int> seen;
  // Comparing with 2 reports a repeated value once, at its second appearance; a third or fourth
  // adds nothing. The prefix in the key keeps products, documents and usages apart in the one map.
  for (SdaiAppInstance* i : file.All("PRODUCT"))
    if (++seen["PRODUCT " + Text(i, "ID")] == 2) broken.push_back("UNIQUE of PRODUCT " + Text(i, "ID"));
  for (SdaiAppInstance* i : file.All("DOCUMENT"))
    if (++seen["DOCUMENT " + Text(i, "ID")] == 2) broken.push_back("UNIQUE of DOCUMENT " + Text(i, "ID"));
  for (SdaiAppInstance* i : file.All("PRODUCT_DEFINITION_USAGE")) {
    // The same ID is allowed between different pairs of definitions, so the key joins it with the
    // labels of both ends, as in "PDU 1 #20 #35". Both attributes must be set, as element 0 is
    // taken directly.
    const std::string key = "PDU " + Text(i, "ID") + " #" +
                            std::to_string(Named(i, "RELATING_PRODUCT_DEFINITION")[0]->GetLabel()) + " #" +
                            std::to_string(Named(i, "RELATED_PRODUCT_DEFINITION")[0]->GetLabel());
    if (++seen[key] == 2) broken.push_back("UNIQUE of PRODUCT_DEFINITION_USAGE " + key);
  }
  return broken;
}

// Each occurrence of the file by its NAME: its placement in its parent (the
// child's placement, TRANSFORM_ITEM_1, is the identity in our files) and the
// product it places.
struct Occurrence {
  // Twelve numbers in the order of Row::position, so the two can be compared index by index.
  std::vector<double> position;
  std::string part;
};
std::map<std::string, Occurrence> Occurrences(const ReadBack& file) {
  // Keyed by instance name, so two occurrences with one name collapse into one entry. The caller's
  // check on the size notices that, and it suits only files whose occurrence names are unique, not
  // the nested assembly.
  std::map<std::string, Occurrence> out;
  for (SdaiAppInstance* cdsr : file.All("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION")) {
    // From each shape relation two paths are followed: through the represented relation to the
    // usage, which gives the instance name and the part, and through the representation relation
    // to the transformation, which gives the placement.
    SdaiAppInstance* pds = Named(cdsr, "REPRESENTED_PRODUCT_RELATION")[0];
    SdaiAppInstance* nauo = Named(pds, "DEFINITION")[0];
    SdaiAppInstance* rel = Named(cdsr, "REPRESENTATION_RELATION")[0];
    SdaiAppInstance* idt = Named(rel, "TRANSFORMATION_OPERATOR")[0];
    // The placement in the parent can be read from the second item alone only if the first one is
    // the identity. Otherwise the two would have to be combined, so this is checked on each
    // occurrence.
    EXPECT_EQ(Frame(Named(idt, "TRANSFORM_ITEM_1")[0]), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    SdaiAppInstance* def = Named(nauo, "RELATED_PRODUCT_DEFINITION")[0];
    SdaiAppInstance* product = Named(Named(def, "FORMATION")[0], "OF_PRODUCT")[0];
    out[Text(nauo, "NAME")] = {Frame(Named(idt, "TRANSFORM_ITEM_2")[0]), Text(product, "NAME")};
  }
  return out;
}

void ExpectPosition(const std::vector<double>& got, const double* want, const std::string& what) {
  // Guards the indexing below. In a helper this assertion leaves only the helper, so the calling
  // test goes on to its next row.
  ASSERT_EQ(got.size(), 12u) << what;
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(got[k], want[k], kPlacementTolerance) << what << " coefficient " << k;
}

// A placed part as the peer reads it.
struct PeerPart {
  // The instance name is matched against the table's instance column and the shape name against
  // its part column.
  std::string instance, shape;
  double position[12];
  double volume;
};

// What OCCT's assembly reader, run as a program of its own, finds in a file;
// false when the peer is not built or fails.
bool PeerRead(const std::string& path, int& free, std::vector<PeerPart>& parts) {
#ifdef KRO_OCCT_ASSEMBLY_PEER
  parts.clear();
  // Quotes keep a path with blanks as one argument of the shell command.
  const std::string command = std::string("'") + KRO_OCCT_ASSEMBLY_PEER + "' '" + path + "'";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return false;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  // A non-zero exit status discards the output, even when some of it could have been parsed.
  if (pclose(out) != 0) return false;
  std::istringstream lines(text);
  std::string line;
  // Stays -1 until a "free" line arrives, so output without that line counts as a failure at the
  // end, while "free 0" is a valid answer.
  free = -1;
  while (std::getline(lines, line)) {
    if (line.rfind("free ", 0) == 0) free = std::stoi(line.substr(5));
    if (line.rfind("part ", 0) != 0) continue;
    // The rest of the line has four fields split by bars: instance, shape, twelve numbers
    // separated by blanks, volume. An example is "B1|BOX|1 0 0 0 1 0 0 0 1 0 0 0|6000". A bar
    // inside a name would shift the fields.
    std::istringstream fields(line.substr(5));
    PeerPart p;
    std::string numbers, volume;
    std::getline(fields, p.instance, '|');
    std::getline(fields, p.shape, '|');
    std::getline(fields, numbers, '|');
    std::getline(fields, volume, '|');
    std::istringstream n(numbers);
    for (double& v : p.position) n >> v;
    p.volume = std::stod(volume);
    parts.push_back(p);
  }
  return free >= 0;
#else
  (void)path;
  (void)free;
  (void)parts;
  return false;
#endif
}

// The table's assembly: one product per reference, one occurrence per
// instance placed as the table says, each product with its own context and
// the rules of the schema on every product.
TEST(StepAssemblyExport, TheTableKeepsItsTreeNamesAndPlacements) {
  // Declared before the assembly so that it is destroyed after it: the bodies of the parts are
  // made in this factory.
  FactoryScope factory;
  Assembly asm1(factory);
  asm1.PlaceTable();
  kro_test_support::KROTestTempDir dir("asm-export");
  const std::string path = dir.File("asm.stp");
  ASSERT_EQ(Transcript(asm1.Document(), path), "");
  ReadBack file(path);
  ASSERT_EQ(file.rc, 0);
  EXPECT_EQ(DictionaryFault(file.model), "");
  EXPECT_EQ(BrokenRules(file, Contents(path)), std::vector<std::string>());
  // Three products are ASM, BOX and CYL; the six placements add usages, not products or solids.
  // The single date and the three units (length, plane angle, solid angle) show that these are
  // shared across the products although each has its own context.
  EXPECT_EQ(file.Count("PRODUCT"), 3);
  EXPECT_EQ(file.Count("NEXT_ASSEMBLY_USAGE_OCCURRENCE"), 6);
  EXPECT_EQ(file.Count("MANIFOLD_SOLID_BREP"), 2);
  EXPECT_EQ(file.Count("DATE_AND_TIME"), 1);
  EXPECT_EQ(file.Count("NAMED_UNIT"), 3);
  const std::map<std::string, Occurrence> occurrences = Occurrences(file);
  // Six entries mean that the six names are distinct, since equal names would have overwritten
  // each other in the map.
  ASSERT_EQ(occurrences.size(), 6u);
  for (const Row& r : kTable) {
    auto o = occurrences.find(r.instance);
    ASSERT_NE(o, occurrences.end()) << r.instance;
    EXPECT_EQ(o->second.part, r.part);
    ExpectPosition(o->second.position, r.position, r.instance);
  }
  // Each placement relates two representations of contexts of their own.
  for (SdaiAppInstance* rel : file.All("REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION"))
    EXPECT_NE(Named(Named(rel, "REP_1")[0], "CONTEXT_OF_ITEMS"), Named(Named(rel, "REP_2")[0], "CONTEXT_OF_ITEMS"))
        << "WR1 of representation_relationship_with_transformation: #" << rel->GetLabel();
  // Every shape representation has items in its context.
  for (SdaiAppInstance* rep : file.All("SHAPE_REPRESENTATION")) {
    EXPECT_FALSE(Named(rep, "ITEMS").empty()) << "#" << rep->GetLabel();
    EXPECT_EQ(Named(rep, "CONTEXT_OF_ITEMS").size(), 1u) << "#" << rep->GetLabel();
  }
  // Unique identifiers: products, documents, occurrences; each document
  // names the last part of its path.
  for (const char* entity : {"PRODUCT", "DOCUMENT"}) {
    std::map<std::string, int> ids;
    for (SdaiAppInstance* i : file.All(entity)) EXPECT_EQ(++ids[Text(i, "ID")], 1) << entity << " " << Text(i, "ID");
  }
  std::vector<std::string> documents;
  for (SdaiAppInstance* d : file.All("DOCUMENT")) documents.push_back(Text(d, "NAME"));
  // The comparison includes the order: the root's document comes first, then the parts in the
  // order in which the table first places them.
  EXPECT_EQ(documents, (std::vector<std::string>{"ASM.KROProduct", "BOX.KROPart", "CYL.KROPart"}));
  // The description is a single blank, not an empty string. Text gives "" for an unset attribute,
  // so this also proves that it was written.
  for (SdaiAppInstance* f : file.All("PRODUCT_DEFINITION_FORMATION")) EXPECT_EQ(Text(f, "DESCRIPTION"), " ");
  // The management data covers every product, formation and definition.
  struct Coverage {
    const char* rule;
    const char* entity;
    const char* by;
    const char* attr;
    const char* role;
  };
  // One row reads: each instance of `entity` must be named in the attribute `attr` of some `by`
  // instance, and where a role is given that instance must carry it. The creator and
  // design_supplier rows differ only in the role, so one assignment cannot serve for both.
  const Coverage rules[] = {
      {"product_requires_version", "PRODUCT", "PRODUCT_DEFINITION_FORMATION", "OF_PRODUCT", nullptr},
      {"product_requires_product_category", "PRODUCT", "PRODUCT_RELATED_PRODUCT_CATEGORY", "PRODUCTS", nullptr},
      {"product_requires_person_organization (design_owner)", "PRODUCT",
       "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT", "ITEMS", "design_owner"},
      {"product_version_requires_approval", "PRODUCT_DEFINITION_FORMATION", "CC_DESIGN_APPROVAL", "ITEMS", nullptr},
      {"product_version_requires_person_organization (creator)", "PRODUCT_DEFINITION_FORMATION",
       "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT", "ITEMS", "creator"},
      {"product_version_requires_person_organization (design_supplier)", "PRODUCT_DEFINITION_FORMATION",
       "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT", "ITEMS", "design_supplier"},
      {"product_version_requires_security_classification", "PRODUCT_DEFINITION_FORMATION",
       "CC_DESIGN_SECURITY_CLASSIFICATION", "ITEMS", nullptr},
      {"product_definition_requires_approval", "PRODUCT_DEFINITION", "CC_DESIGN_APPROVAL", "ITEMS", nullptr},
      {"product_definition_requires_date_time (creation_date)", "PRODUCT_DEFINITION",
       "CC_DESIGN_DATE_AND_TIME_ASSIGNMENT", "ITEMS", "creation_date"},
      {"product_definition_requires_person_organization (creator)", "PRODUCT_DEFINITION",
       "CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT", "ITEMS", "creator"},
      {"acu_requires_security_classification", "NEXT_ASSEMBLY_USAGE_OCCURRENCE",
       "CC_DESIGN_SECURITY_CLASSIFICATION", "ITEMS", nullptr},
  };
  for (const Coverage& r : rules) {
    const std::vector<SdaiAppInstance*> all = file.All(r.entity);
    // Without instances the loop below would check nothing and the rule would seem to hold.
    ASSERT_FALSE(all.empty()) << r.rule;
    for (SdaiAppInstance* inst : all) {
      bool covered = false;
      for (SdaiAppInstance* by : file.All(r.by)) {
        // An assignment without a role goes through Text as null and gives "", which matches no
        // role, so it is passed over. The comparison is of string contents, not of pointers.
        if (r.role && Text(Named(by, "ROLE").empty() ? nullptr : Named(by, "ROLE")[0], "NAME") != r.role) continue;
        for (SdaiAppInstance* named : Named(by, r.attr)) covered = covered || named == inst;
      }
      EXPECT_TRUE(covered) << r.rule << ": #" << inst->GetLabel();
    }
  }

  // Another system reads the same tree: one free assembly, six parts on two
  // shapes, each at its place with its volume.
  int free = 0;
  std::vector<PeerPart> parts;
  // The skip ends the test at this point, so the checks that do not need the peer have to stand
  // above it.
  if (!PeerRead(path, free, parts)) GTEST_SKIP() << "OCCT's assembly reader is not built";
  EXPECT_EQ(free, 1);
  ASSERT_EQ(parts.size(), 6u);
  double total = 0;
  for (const PeerPart& p : parts) {
    total += p.volume;
    const Row* row = nullptr;
    for (const Row& r : kTable)
      if (p.instance == r.instance) row = &r;
    ASSERT_NE(row, nullptr) << p.instance;
    EXPECT_EQ(p.shape, row->part);
    ExpectPosition(std::vector<double>(p.position, p.position + 12), row->position, p.instance);
    EXPECT_NEAR(p.volume, p.shape == "BOX" ? 6000.0 : 250 * KROPI, kPlacementTolerance * 6000) << p.instance;
    if (p.instance == "B2") {
      // The box's centre (5, 10, 15) turned x->y->z->x and moved by (0, 100, 0).
      const double* m = p.position;
      const double c[3] = {5, 10, 15};
      // With B2's numbers: the first coordinate is 1 * 15 + 0 = 15, the second 1 * 5 + 100 = 105,
      // the third 1 * 10 + 0 = 10. A transposed rotation would give (10, 115, 5), so this tells
      // columns from rows.
      const double centre[3] = {m[0] * c[0] + m[3] * c[1] + m[6] * c[2] + m[9],
                                m[1] * c[0] + m[4] * c[1] + m[7] * c[2] + m[10],
                                m[2] * c[0] + m[5] * c[1] + m[8] * c[2] + m[11]};
      EXPECT_NEAR(centre[0], 15, kPlacementTolerance);
      EXPECT_NEAR(centre[1], 105, kPlacementTolerance);
      EXPECT_NEAR(centre[2], 10, kPlacementTolerance);
    }
  }
  // Three boxes and three cylinders: 3 * 6000 + 3 * 250 pi = 18000 + 2356.194490192.
  EXPECT_NEAR(total, 20356.194490192, 1e-6);
}

// A file's whole text ("" when it cannot be read).
std::string Contents(const std::string& path) {
  // Binary mode keeps the bytes as they are, so comparing two results compares files byte for
  // byte. A missing file gives "" just as an empty one does, and the refusal tests use that.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Sub-assemblies placed twice each: a reference written once, its children
// visited once, every path from the root placed where its positions compose.
TEST(StepAssemblyExport, NestedSubAssembliesAreWrittenOnceAndPlacedOnEveryPath) {
  FactoryScope factory;
  Assembly a(factory, "ASM3");
  KROPrdReference* sub1 = new KROPrdReference("SUB1");
  KROPrdReference* sub2 = new KROPrdReference("SUB2");
  const double far[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1000, 0, 0};
  const double turned[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 500, 0};
  const double beside[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0};
  // Both instances in a braced list are placed before the loop body runs on the first. The two S1
  // instances receive the same children, as do the S2 instances: instances of one reference must
  // agree in their children, or the export is refused, as the "SUB" case below shows.
  for (KROPrdProduct* s1 : {a.Place(a.Root(), sub1, "S1a", kIdentity), a.Place(a.Root(), sub1, "S1b", far)})
    for (KROPrdProduct* s2 : {a.Place(s1, sub2, "S2a", kIdentity), a.Place(s1, sub2, "S2b", turned)}) {
      a.Place(s2, a.Reference("BOX"), "BOX1", kIdentity);
      a.Place(s2, a.Reference("CYL"), "CYL1", beside);
    }
  // The tree is still exported after this, so the placed products must hold the references
  // themselves.
  sub1->Release();
  sub2->Release();
  kro_test_support::KROTestTempDir dir("asm-nested");
  const std::string path = dir.File("asm3.stp");
  ASSERT_EQ(Transcript(a.Document(), path), "");
  {
    ReadBack file(path);
    ASSERT_EQ(file.rc, 0);
    EXPECT_EQ(DictionaryFault(file.model), "");
    EXPECT_EQ(BrokenRules(file, Contents(path)), std::vector<std::string>());
    // Five products: ASM3, SUB1, SUB2, BOX and CYL. Six usages: two S1 in the root, two S2 in
    // SUB1, and a box and a cylinder in SUB2. Writing each path separately would give 2 + 4 + 8 =
    // 14 usages.
    EXPECT_EQ(file.Count("PRODUCT"), 5);
    EXPECT_EQ(file.Count("NEXT_ASSEMBLY_USAGE_OCCURRENCE"), 6);
    EXPECT_EQ(file.Count("MANIFOLD_SOLID_BREP"), 2);
  }
  const std::vector<std::vector<double>> boxes{{0, 0, 0}, {0, 500, 0}, {1000, 0, 0}, {1000, 500, 0}};
  // The turned cylinder shows the order of composition: its offset (100,0,0) is first turned to
  // (0,100,0) and then moved by (0,500,0), giving (0,600,0). Under the far instance it becomes
  // (1000,600,0).
  const std::vector<std::vector<double>> cyls{{100, 0, 0}, {0, 600, 0}, {1100, 0, 0}, {1000, 600, 0}};
  {
    // Read back here: the shared sub-assemblies expanded under each instance.
    KROStpToAsmMonitor monitor;
    // The return value matches the usages stated in the file, not the expanded tree, which has 14
    // products below the root.
    ASSERT_EQ(monitor.ReadStpFile(path.c_str()), 6);
    auto* doc = static_cast<KROPrdDocument*>(monitor.GetDocument());
    ASSERT_NE(doc, nullptr);
    const std::vector<KROPrdProduct*> below = doc->GetRootProduct()->ListDescendants(false);
    EXPECT_EQ(below.size(), 14u);
    std::multiset<std::vector<double>> leaves;
    for (KROPrdProduct* p : below) {
      if (p->GetChildCount() > 0) continue;
      const KROMathTransformation t = p->GetAbsolutePosition();
      double c[12];
      t.GetCoef(c);
      const std::string& number = p->GetReference()->GetPartNumber();
      // Rounding to whole units lets the multiset compare doubles exactly; the expected places are
      // all whole numbers. The leading 0 or 1 tells box from cylinder. The fine tolerance is
      // applied to the peer's result further down.
      leaves.insert({number == "BOX" ? 0.0 : 1.0, std::round(c[9]), std::round(c[10]), std::round(c[11])});
    }
    std::multiset<std::vector<double>> want;
    for (const auto& b : boxes) want.insert({0.0, b[0], b[1], b[2]});
    for (const auto& c : cyls) want.insert({1.0, c[0], c[1], c[2]});
    EXPECT_EQ(leaves, want);
  }
  int free = 0;
  std::vector<PeerPart> parts;
  if (!PeerRead(path, free, parts)) GTEST_SKIP() << "OCCT's assembly reader is not built";
  EXPECT_EQ(free, 1);
  ASSERT_EQ(parts.size(), 8u);
  // Where each part's origin lands, and whether it is turned.
  std::multimap<std::string, std::vector<double>> at;
  double total = 0;
  for (const PeerPart& p : parts) {
    total += p.volume;
    // The fourth number is the second component of the turned x axis: 0 when the part is not
    // turned, 1 after a quarter turn about z.
    at.insert({p.shape, {p.position[9], p.position[10], p.position[11], p.position[1]}});
  }
  const std::multimap<std::string, std::vector<double>> want{
      {"BOX", {0, 0, 0, 0}},     {"BOX", {0, 500, 0, 1}},   {"BOX", {1000, 0, 0, 0}},   {"BOX", {1000, 500, 0, 1}},
      {"CYL", {100, 0, 0, 0}},   {"CYL", {0, 600, 0, 1}},   {"CYL", {1100, 0, 0, 0}},   {"CYL", {1000, 600, 0, 1}}};
  // The eight expected places are distinct and the peer gave exactly eight parts, so finding each
  // one means that none is left over or doubled. A multimap search with a tolerance replaces the
  // exact comparison used above.
  for (const auto& w : want) {
    bool found = false;
    for (auto it = at.lower_bound(w.first); it != at.upper_bound(w.first); ++it) {
      bool same = true;
      for (int k = 0; k < 4; ++k) same = same && std::fabs(it->second[k] - w.second[k]) <= kPlacementTolerance;
      found = found || same;
    }
    EXPECT_TRUE(found) << w.first << " at (" << w.second[0] << ", " << w.second[1] << ", " << w.second[2] << ")";
  }
  // Four boxes and four cylinders: 24000 + 1000 pi.
  EXPECT_NEAR(total, 27141.592653590, 1e-6);
}

// A part placed a thousand times, turned a quarter more each time: one
// product, a thousand occurrences, one solid.
TEST(StepAssemblyExport, AThousandInstancesOfOnePart) {
  FactoryScope factory;
  Assembly a(factory, "MANY");
  for (int k = 0; k < 1000; ++k) {
    // Cosine and sine of the quarter turns come from tables, so the rotations are exact. For k =
    // 237, q = 1 gives the columns (0,1,0) and (-1,0,0), and the digits 7, 3 and 2 give the place
    // (700, 300, 200). The integer divisions fill a grid of 10 by 10 by 10 without repeating a
    // place.
    const double c[4] = {1, 0, -1, 0}, s[4] = {0, 1, 0, -1};
    const int q = k % 4;
    const double pos[12] = {c[q], s[q], 0, -s[q], c[q], 0, 0, 0, 1,
                            100.0 * (k % 10), 100.0 * ((k / 10) % 10), 100.0 * (k / 100)};
    a.Place(a.Root(), a.Reference("BOX"), "B" + std::to_string(k), pos);
  }
  kro_test_support::KROTestTempDir dir("asm-many");
  const std::string path = dir.File("many.stp");
  ASSERT_EQ(Transcript(a.Document(), path), "");
  {
    ReadBack file(path);
    ASSERT_EQ(file.rc, 0);
    EXPECT_EQ(file.Count("PRODUCT"), 2);
    EXPECT_EQ(file.Count("NEXT_ASSEMBLY_USAGE_OCCURRENCE"), 1000);
    EXPECT_EQ(file.Count("MANIFOLD_SOLID_BREP"), 1);
  }
  {
    // Read back here: a thousand products on one reference holding one solid.
    KROStpToAsmMonitor monitor;
    ASSERT_EQ(monitor.ReadStpFile(path.c_str()), 1000);
    KROPrdProduct* root = static_cast<KROPrdDocument*>(monitor.GetDocument())->GetRootProduct();
    ASSERT_EQ(root->GetChildCount(), 1000);
    KROPrdReference* ref = root->GetChild(0)->GetReference();
    // Compares pointers, not part numbers: the thousand products must share one reference object,
    // or the solid would be held many times over.
    for (int k = 1; k < 1000; ++k) EXPECT_EQ(root->GetChild(k)->GetReference(), ref);
    auto* part = static_cast<KROPart*>(ref->GetPart());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetBodyCount(), 1);
  }
  int free = 0;
  std::vector<PeerPart> parts;
  if (!PeerRead(path, free, parts)) GTEST_SKIP() << "OCCT's assembly reader is not built";
  ASSERT_EQ(parts.size(), 1000u);
  double total = 0;
  for (const PeerPart& p : parts) {
    total += p.volume;
    EXPECT_EQ(p.shape, "BOX");
  }
  // The tolerance is wider than in the other tests because rounding errors of a thousand volumes
  // add up in the sum.
  EXPECT_NEAR(total, 6000000.0, 1e-3);
}

// A part document written alone: one product "Part" holding its solid, with
// the frame of the schema; an assembly root without children still has its
// shape's items and context.
TEST(StepAssemblyExport, APartDocumentAndABareRoot) {
  FactoryScope factory;
  Assembly a(factory, "BARE");
  kro_test_support::KROTestTempDir dir("asm-part");
  const std::string part = dir.File("box.stp");
  ASSERT_EQ(Transcript(a.Reference("BOX")->GetPart(), part), "");
  {
    ReadBack file(part);
    ASSERT_EQ(file.rc, 0);
    EXPECT_EQ(DictionaryFault(file.model), "");
    EXPECT_EQ(BrokenRules(file, Contents(part)), std::vector<std::string>());
    ASSERT_EQ(file.Count("PRODUCT"), 1);
    // The reference's number "BOX" is not known to the part document itself, so the product is
    // expected under "Part", and no DOCUMENT is expected with it.
    EXPECT_EQ(Text(file.All("PRODUCT")[0], "ID"), "Part");
    EXPECT_EQ(file.Count("NEXT_ASSEMBLY_USAGE_OCCURRENCE"), 0);
    EXPECT_EQ(file.Count("DOCUMENT"), 0);
    EXPECT_EQ(file.Count("MANIFOLD_SOLID_BREP"), 1);
  }
  int free = 0;
  std::vector<PeerPart> parts;
  // The peer is optional here instead of ending the test by a skip, since the checks of the bare
  // root follow and do not need it.
  const bool peer = PeerRead(part, free, parts);
  if (peer) {
    EXPECT_EQ(free, 1);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NEAR(parts[0].volume, 6000.0, kPlacementTolerance * 6000);
  }

  const std::string bare = dir.File("bare.stp");
  ASSERT_EQ(Transcript(a.Document(), bare), "");
  ReadBack file(bare);
  ASSERT_EQ(file.rc, 0);
  EXPECT_EQ(DictionaryFault(file.model), "");
  EXPECT_EQ(BrokenRules(file, Contents(bare)), std::vector<std::string>());
  EXPECT_EQ(file.Count("PRODUCT"), 1);
  ASSERT_EQ(file.Count("SHAPE_REPRESENTATION"), 1);
  SdaiAppInstance* rep = file.All("SHAPE_REPRESENTATION")[0];
  // With no children and no geometry the representation still needs an item, as an empty ITEMS
  // list would not be valid.
  EXPECT_EQ(Named(rep, "ITEMS").size(), 1u);
  EXPECT_EQ(Named(rep, "CONTEXT_OF_ITEMS").size(), 1u);
  ASSERT_EQ(file.Count("DOCUMENT"), 1);
  EXPECT_EQ(Text(file.All("DOCUMENT")[0], "NAME"), "BARE.KROProduct");
}

// Refusals: each names what it refuses, leaves the target as it was and
// leaves nothing behind for the next export.
TEST(StepAssemblyExport, RefusalsLeaveTheTargetAsItWas) {
  FactoryScope factory;
  kro_test_support::KROTestTempDir dir("asm-refused");
  const std::string path = dir.File("asm.stp");
  {
    Assembly good(factory);
    good.PlaceTable();
    ASSERT_EQ(Transcript(good.Document(), path), "");
  }
  const std::string former = Contents(path);
  // If the first export had written nothing, the later comparisons would be between two empty
  // strings and would prove nothing.
  ASSERT_FALSE(former.empty());
  // The name serves twice: as the instance name in the tree and as the text the error is expected
  // to carry.
  struct Bad {
    const char* name;
    double position[12];
  };
  // Each matrix fails in its own way to be a rigid motion: the first has determinant -1, the
  // second has axes of length 2, and in the third the x and y axes have the dot product 0.5.
  const Bad positions[] = {
      {"mirrored", {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0}},
      {"scaled", {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}},
      {"sheared", {1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (const Bad& b : positions) {
    Assembly a(factory);
    a.PlaceTable();
    // Place expects SetPosition to accept these matrices, so the refusal comes from the converter.
    // The bad instance follows six good ones, so the export must give up without having touched
    // the target.
    a.Place(a.Root(), a.Reference("BOX"), b.name, b.position);
    EXPECT_EQ(Transcript(a.Document(), path), b.name);
    EXPECT_EQ(Contents(path), former) << b.name;
  }
  {
    // Two instances of one reference holding different children.
    Assembly a(factory);
    // A reference is written as one product with one set of children, so it cannot stand for both
    // instances. The error names the shared reference, not S1 or S2.
    KROPrdReference* sub = new KROPrdReference("SUB");
    KROPrdProduct* s1 = a.Place(a.Root(), sub, "S1", kIdentity);
    KROPrdProduct* s2 = a.Place(a.Root(), sub, "S2", kIdentity);
    a.Place(s1, a.Reference("BOX"), "B", kIdentity);
    a.Place(s2, a.Reference("CYL"), "C", kIdentity);
    sub->Release();
    EXPECT_EQ(Transcript(a.Document(), path), "SUB");
    EXPECT_EQ(Contents(path), former);
  }
  {
    // A target that cannot be written.
    Assembly a(factory);
    a.PlaceTable();
    // The folder "missing" is never created, so the file cannot be opened for writing. The error
    // carries the full path, and nothing appears there.
    const std::string unwritable = dir.File("missing") + "/asm.stp";
    EXPECT_EQ(Transcript(a.Document(), unwritable), unwritable);
    EXPECT_EQ(Contents(unwritable), "");
  }
  // The next export starts afresh: one date and time, the table's counts.
  Assembly again(factory);
  again.PlaceTable();
  const std::string next = dir.File("next.stp");
  ASSERT_EQ(Transcript(again.Document(), next), "");
  ReadBack file(next);
  ASSERT_EQ(file.rc, 0);
  // Instances left over from the refused exports would raise these counts above those of a single
  // clean export of the table.
  EXPECT_EQ(file.Count("DATE_AND_TIME"), 1);
  EXPECT_EQ(file.Count("PRODUCT"), 3);
  EXPECT_EQ(file.Count("NEXT_ASSEMBLY_USAGE_OCCURRENCE"), 6);
  // A document of neither kind writes nothing.
  KRODocument* other = KRODocument::Create("vzm", KROUnicodeString("other.vzm"));
  ASSERT_NE(other, nullptr);
  const std::string none = dir.File("none.stp");
  // Neither an error nor a file: the converter passes over such a document silently, and the empty
  // contents are what shows it.
  EXPECT_EQ(Transcript(other, none), "");
  EXPECT_EQ(Contents(none), "");
  other->Release();
}

// Our files read back: the same tree, names and positions, one reference
// per part whose part document holds its solid.
TEST(StepAssemblyExport, ReadBackHereTheTreeAndTheParts) {
  FactoryScope factory;
  Assembly a(factory);
  a.PlaceTable();
  kro_test_support::KROTestTempDir dir("asm-roundtrip");
  const std::string path = dir.File("asm.stp");
  ASSERT_EQ(Transcript(a.Document(), path), "");
  KROStpToAsmMonitor monitor;
  ASSERT_EQ(monitor.ReadStpFile(path.c_str()), 6);
  auto* doc = static_cast<KROPrdDocument*>(monitor.GetDocument());
  ASSERT_NE(doc, nullptr);
  KROPrdProduct* root = doc->GetRootProduct();
  EXPECT_EQ(root->GetReference()->GetPartNumber(), "ASM");
  ASSERT_EQ(root->GetChildCount(), 6);
  std::map<std::string, KROPrdReference*> refs;
  for (const Row& r : kTable) {
    KROPrdProduct* p = root->FindChild(r.instance);
    ASSERT_NE(p, nullptr) << r.instance;
    EXPECT_EQ(p->GetReference()->GetPartNumber(), r.part);
    double pos[12];
    p->GetPosition(pos);
    ExpectPosition(std::vector<double>(pos, pos + 12), r.position, r.instance);
    // Rows of one part write to the same entry, so the map ends with one reference per part name
    // for the checks on the solids below.
    refs[r.part] = p->GetReference();
  }
  ASSERT_EQ(refs.size(), 2u);
  struct Solid {
    const char* part;
    double volume;
    int faces, edges, vertices;
  };
  // The counts tell whether the solid came back with its topology and not just its volume. The
  // cylinder's four faces fit two caps and a side in two halves: 4 vertices - 6 edges + 4 faces =
  // 2, and the box gives 8 - 12 + 6 = 2.
  for (const Solid& s : {Solid{"BOX", 6000.0, 6, 12, 8}, Solid{"CYL", 250 * KROPI, 4, 6, 4}}) {
    KROBaseUnknown* held = refs[s.part]->GetPart();
    ASSERT_NE(held, nullptr) << s.part;
    // Checked before the static_cast below, which would accept an object of another kind without
    // complaint.
    ASSERT_TRUE(held->IsAKindOf("KROPart"));
    auto* part = static_cast<KROPart*>(held);
    ASSERT_EQ(part->GetBodyCount(), 1) << s.part;
    auto* body = static_cast<KROBody*>(part->GetBody(0));
    // The tolerance scales with the volume: 6e-6 for the box, about 7.9e-7 for the cylinder.
    EXPECT_NEAR(KRODynMassProperties3DPLX(body, 1e-9).GetVolume(), s.volume, s.volume * 1e-9) << s.part;
    const kro_fixtures::TopologyCounts counts = kro_fixtures::CountTopology(body);
    EXPECT_EQ(counts.faces, s.faces) << s.part;
    EXPECT_EQ(counts.edges, s.edges) << s.part;
    EXPECT_EQ(counts.vertices, s.vertices) << s.part;
  }
}

// Another system's files (written by OCCT's assembly writer, AP203) open
// here with their trees, names, positions and part solids.
TEST(StepAssemblyImport, AnotherSystemsAssembliesOpenWithTheirTrees) {
  const std::string data = KRO_ASSEMBLY_TEST_DATA;
  {
    KROStpToAsmMonitor monitor;
    // The file must describe the same assembly as kTable, since the rows serve as the expected
    // values here too; a change to the table needs a new data file.
    ASSERT_EQ(monitor.ReadStpFile((data + "/occt_asm.stp").c_str()), 6);
    auto* doc = static_cast<KROPrdDocument*>(monitor.GetDocument());
    ASSERT_NE(doc, nullptr);
    KROPrdProduct* root = doc->GetRootProduct();
    ASSERT_EQ(root->GetChildCount(), 6);
    for (const Row& r : kTable) {
      KROPrdProduct* p = root->FindChild(r.instance);
      ASSERT_NE(p, nullptr) << r.instance;
      EXPECT_EQ(p->GetReference()->GetPartNumber(), r.part) << r.instance;
      double pos[12];
      p->GetPosition(pos);
      ExpectPosition(std::vector<double>(pos, pos + 12), r.position, r.instance);
      KROBaseUnknown* held = p->GetReference()->GetPart();
      ASSERT_NE(held, nullptr) << r.instance;
      auto* part = static_cast<KROPart*>(held);
      ASSERT_EQ(part->GetBodyCount(), 1) << r.instance;
      const double volume = std::string(r.part) == "BOX" ? 6000.0 : 250 * KROPI;
      EXPECT_NEAR(KRODynMassProperties3DPLX(static_cast<KROBody*>(part->GetBody(0)), 1e-9).GetVolume(), volume,
                  volume * 1e-9)
          << r.instance;
    }
  }
  {
    KROStpToAsmMonitor monitor;
    // The same nested assembly as in the export test: six usages in the file that expand to 14
    // products, eight of them leaves.
    ASSERT_EQ(monitor.ReadStpFile((data + "/occt_asm3.stp").c_str()), 6);
    auto* doc = static_cast<KROPrdDocument*>(monitor.GetDocument());
    ASSERT_NE(doc, nullptr);
    const std::vector<KROPrdProduct*> below = doc->GetRootProduct()->ListDescendants(false);
    EXPECT_EQ(below.size(), 14u);
    std::multiset<std::vector<double>> leaves;
    double total = 0;
    for (KROPrdProduct* p : below) {
      if (p->GetChildCount() > 0) continue;
      double c[12];
      p->GetAbsolutePosition().GetCoef(c);
      const bool box = p->GetReference()->GetPartNumber() == "BOX";
      // Turned a quarter about z: the x axis goes to y.
      leaves.insert({box ? 0.0 : 1.0, std::round(c[9]), std::round(c[10]), std::round(c[11]), std::round(c[1])});
      auto* part = static_cast<KROPart*>(p->GetReference()->GetPart());
      ASSERT_NE(part, nullptr);
      ASSERT_EQ(part->GetBodyCount(), 1);
      // The volume is added for each leaf although leaves share part documents, so the sum is that
      // of the placed parts: 4 * 6000 + 4 * 250 pi.
      total += KRODynMassProperties3DPLX(static_cast<KROBody*>(part->GetBody(0)), 1e-9).GetVolume();
    }
    const std::multiset<std::vector<double>> want{
        {0, 0, 0, 0, 0},    {0, 0, 500, 0, 1},   {0, 1000, 0, 0, 0},   {0, 1000, 500, 0, 1},
        {1, 100, 0, 0, 0},  {1, 0, 600, 0, 1},   {1, 1100, 0, 0, 0},   {1, 1000, 600, 0, 1}};
    EXPECT_EQ(leaves, want);
    EXPECT_NEAR(total, 27141.592653590, 1e-6);
  }
}

}  // namespace
