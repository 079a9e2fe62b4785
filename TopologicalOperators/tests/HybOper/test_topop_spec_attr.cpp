// The attribute of operator specifications: its identity and definition are
// there once the library is loaded, it follows the attribute rules on a
// cell, and its domain answers the modeler's binder.
#include <gtest/gtest.h>

#include <string>

#include "KROBody.h"
#include "KROIPLXDomainBinder.h"
#include "KROLateTypes.h"
#include "KROMetaClass.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopOpSpecAttr.h"
#include "KROWireOnShellExtrSpecAttr.h"

using namespace kro_fixtures;

// Tests the operator-specification attributes at three points: their identity and definition
// objects, their life on a cell through the put, get and release functions, and the domain binder
// that answers for objects of their domains. The binder is reached both by a
// KROIPLXDomainBinder_var query on the object and by calling the CreateTIE functions declared here
// directly. Both ways must give the same domain name, which is the class name followed by
// "Schmurz".
KROBaseUnknown* CreateTIEKROIPLXDomainBinderKROTopOpSpecAttrSchmurzExt(KROBaseUnknown* object);
KROBaseUnknown* CreateTIEKROIPLXDomainBinderKROWireOnShellExtrSpecAttrSchmurzExt(KROBaseUnknown* object);
KROBaseUnknown* CreateTIEKROIPLXDomainBinderKROWireOnShellExtrSpecBorderAttrSchmurzExt(KROBaseUnknown* object);
KROBaseUnknown* CreateTIEKROIPLXDomainBinderKROWireOnShellExtrSpecLengthAttrSchmurzExt(KROBaseUnknown* object);

namespace {

// An object of the attribute's domain, as the modeler makes them.
class SpecDomainObject : public KROBaseUnknown {
  KRO_DECLARE_CLASS(SpecDomainObject)
};
// The string given here is the attribute's domain name, not the C++ class name.
// DomainAnswersTheBinder expects a binder query on such an object to succeed and to return this
// same string, so the two must stay equal.
KRO_IMPLEMENT_CLASS_KIND(SpecDomainObject, KROBaseUnknown, KROMetaKindClass, "KROTopOpSpecAttrSchmurz", "Tests")

TEST(TopOpSpecAttr, IdentityAndDefinitionAreLoaded) {
  const KROPLXAttrId& id = KROTopOpSpecAttr::_UAID;
  EXPECT_STREQ(id.GetClassName(), "KROTopOpSpecAttr");
  EXPECT_STREQ(id.GetDomainName(), "KROTopOpSpecAttrSchmurz");
  // Parents are compared by address: an identity is one static object, and an equal copy would not
  // do.
  EXPECT_EQ(id.GetParent(), &KROPLXAttribute::_UAID);
  EXPECT_EQ(id.GetFlag(), 1);
  // Must stop the test when null, since the definition is dereferenced below to make an attribute.
  ASSERT_NE(KROTopOpSpecAttr::KROTopOpSpecAttrDef, nullptr);
  EXPECT_EQ(KROPLXAttributeDef::Find("KROTopOpSpecAttr"), KROTopOpSpecAttr::KROTopOpSpecAttrDef);
  // Looking up by name and by identity must lead to the same definition object.
  EXPECT_EQ(KROPLXAttributeDef::Find(&id), KROTopOpSpecAttr::KROTopOpSpecAttrDef);
  KROPLXAttribute* made = KROTopOpSpecAttr::KROTopOpSpecAttrDef->CreateAttribute();
  ASSERT_NE(dynamic_cast<KROTopOpSpecAttr*>(made), nullptr);
  EXPECT_EQ(made->GetPLXAttrId(), &id);
  EXPECT_EQ(made->GetAttributeDef(), KROTopOpSpecAttr::KROTopOpSpecAttrDef);
  // The attribute was put on no cell, so no release will delete it and the test does so itself.
  delete made;
}

TEST(TopOpSpecAttr, CarriedByACellAndReleased) {
  FactoryScope f;
  KROBody* wire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
  KROTopOpSpecAttr* a = new KROTopOpSpecAttr;
  EXPECT_EQ(KROPutAttributeObject(wire, a), 1);
  // Putting the same attribute twice is refused with 0 and must not count as a second reference;
  // otherwise the single release below would not be the last one.
  EXPECT_EQ(KROPutAttributeObject(wire, a), 0);
  EXPECT_EQ(KROGetAttributeObject(wire, &KROTopOpSpecAttr::_UAID), a);
  // Found by the base's identity too; a copy is a new, uncarried attribute.
  EXPECT_EQ(KROGetAttributeObject(wire, &KROPLXAttribute::_UAID), a);
  // At this point a is carried by the wire, so a count of 0 shows that the reference count is not
  // copied. The copy lives on the stack and must not be put on a cell, because the last release
  // deletes the attribute.
  KROTopOpSpecAttr copy(*a);
  EXPECT_EQ(copy.GetNbAttrRef(), 0);
  EXPECT_EQ(KROReleaseAttributeObject(wire, a), 1);  // the last reference: a is deleted
  EXPECT_EQ(KROGetAttributeObject(wire, &KROTopOpSpecAttr::_UAID), nullptr);
}

TEST(TopOpSpecAttr, DomainAnswersTheBinder) {
  SpecDomainObject* o = new SpecDomainObject;
  {
    // The inner block destroys the binder before o gives up its own reference below.
    KROIPLXDomainBinder_var binder(o);
    ASSERT_FALSE(binder.IsNull());
    EXPECT_STREQ(binder->GetDomainName(), "KROTopOpSpecAttrSchmurz");
    // The exported adapter function answers the same.
    KROBaseUnknown* tie = CreateTIEKROIPLXDomainBinderKROTopOpSpecAttrSchmurzExt(o);
    ASSERT_NE(tie, nullptr);
    EXPECT_STREQ(static_cast<KROIPLXDomainBinder*>(tie)->GetDomainName(), "KROTopOpSpecAttrSchmurz");
    // The adapter function hands its caller a reference, which is released here while o is still
    // alive.
    tie->Release();
  }
  o->Release();
}

// The extension specifications: identities under the operator
// specifications' (the border and length ones under the base attribute's,
// neither a kind of the other), definitions loaded, the abstract one
// making no attribute; the default ones are empty.
TEST(WireOnShellExtrSpecAttr, IdentitiesAndDefinitions) {
  struct Row {
    const KROPLXAttrId* id;
    const KROPLXAttributeDef* def;
    const char* name;
    const KROPLXAttrId* parent;
  } rows[] = {
      {&KROWireOnShellExtrSpecAttr::_UAID, KROWireOnShellExtrSpecAttr::KROWireOnShellExtrSpecAttrDef,
       "KROWireOnShellExtrSpecAttr", &KROTopOpSpecAttr::_UAID},
      {&KROWireOnShellExtrSpecBorderAttr::_UAID, KROWireOnShellExtrSpecBorderAttr::KROWireOnShellExtrSpecBorderAttrDef,
       "KROWireOnShellExtrSpecBorderAttr", &KROPLXAttribute::_UAID},
      {&KROWireOnShellExtrSpecLengthAttr::_UAID, KROWireOnShellExtrSpecLengthAttr::KROWireOnShellExtrSpecLengthAttrDef,
       "KROWireOnShellExtrSpecLengthAttr", &KROPLXAttribute::_UAID},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(r.id->GetClassName(), r.name);
    // For example KROWireOnShellExtrSpecAttr must give KROWireOnShellExtrSpecAttrSchmurz.
    EXPECT_EQ(std::string(r.id->GetDomainName()), std::string(r.name) + "Schmurz");
    EXPECT_EQ(r.id->GetParent(), r.parent);
    // Without this check a missing definition could pass the next line, with both sides null.
    ASSERT_NE(r.def, nullptr);
    EXPECT_EQ(KROPLXAttributeDef::Find(r.name), r.def);
  }
  EXPECT_EQ(KROWireOnShellExtrSpecAttr::KROWireOnShellExtrSpecAttrDef->CreateAttribute(), nullptr);
  EXPECT_FALSE(KROWireOnShellExtrSpecLengthAttr::_UAID.IsAKindOf(&KROWireOnShellExtrSpecBorderAttr::_UAID));
  EXPECT_TRUE(KROWireOnShellExtrSpecAttr::_UAID.IsAKindOf(&KROTopOpSpecAttr::_UAID));
  KROPLXAttribute* border = KROWireOnShellExtrSpecBorderAttr::KROWireOnShellExtrSpecBorderAttrDef->CreateAttribute();
  KROPLXAttribute* length = KROWireOnShellExtrSpecLengthAttr::KROWireOnShellExtrSpecLengthAttrDef->CreateAttribute();
  for (KROPLXAttribute* a : {border, length}) {
    // The cast succeeds for both although their identities sit directly under KROPLXAttribute. The
    // C++ inheritance and the identity tree differ here, so IsAKindOf cannot stand in for a cast,
    // nor the reverse.
    auto* spec = dynamic_cast<KROWireOnShellExtrSpecAttr*>(a);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->GetWire(), nullptr);
    EXPECT_EQ(spec->GetShell(), nullptr);
    EXPECT_EQ(spec->GetLengthToAchieve(), 0.0);
  }
  EXPECT_EQ(border->GetPLXAttrId(), &KROWireOnShellExtrSpecBorderAttr::_UAID);
  EXPECT_EQ(length->GetPLXAttrId(), &KROWireOnShellExtrSpecLengthAttr::_UAID);
  EXPECT_EQ(length->GetAttributeDef(), KROWireOnShellExtrSpecLengthAttr::KROWireOnShellExtrSpecLengthAttrDef);
  delete border;
  delete length;
}

// Objects of the specifications' domains answer the binder with them.
class ExtrSpecDomainObject : public KROBaseUnknown {
  KRO_DECLARE_CLASS(ExtrSpecDomainObject)
};
KRO_IMPLEMENT_CLASS_KIND(ExtrSpecDomainObject, KROBaseUnknown, KROMetaKindClass, "KROWireOnShellExtrSpecAttrSchmurz",
                         "Tests")

TEST(WireOnShellExtrSpecAttr, DomainsAnswerTheBinder) {
  ExtrSpecDomainObject* o = new ExtrSpecDomainObject;
  {
    KROIPLXDomainBinder_var binder(o);
    ASSERT_FALSE(binder.IsNull());
    EXPECT_STREQ(binder->GetDomainName(), "KROWireOnShellExtrSpecAttrSchmurz");
  }
  // All three adapters are made on the same object, whose registered domain is the first one. The
  // border and length adapters must still answer with their own names, so the name comes from the
  // adapter and not from the object.
  const struct {
    KROBaseUnknown* (*make)(KROBaseUnknown*);
    const char* domain;
  } ties[] = {{&CreateTIEKROIPLXDomainBinderKROWireOnShellExtrSpecAttrSchmurzExt, "KROWireOnShellExtrSpecAttrSchmurz"},
              {&CreateTIEKROIPLXDomainBinderKROWireOnShellExtrSpecBorderAttrSchmurzExt,
               "KROWireOnShellExtrSpecBorderAttrSchmurz"},
              {&CreateTIEKROIPLXDomainBinderKROWireOnShellExtrSpecLengthAttrSchmurzExt,
               "KROWireOnShellExtrSpecLengthAttrSchmurz"}};
  for (const auto& t : ties) {
    KROBaseUnknown* tie = t.make(o);
    ASSERT_NE(tie, nullptr);
    EXPECT_STREQ(static_cast<KROIPLXDomainBinder*>(tie)->GetDomainName(), t.domain);
    tie->Release();
  }
  o->Release();
}

}  // namespace
