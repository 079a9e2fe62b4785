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

using namespace kro_fixtures;

KROBaseUnknown* CreateTIEKROIPLXDomainBinderKROTopOpSpecAttrSchmurzExt(KROBaseUnknown* object);

namespace {

// An object of the attribute's domain, as the modeler makes them.
class SpecDomainObject : public KROBaseUnknown {
  KRO_DECLARE_CLASS(SpecDomainObject)
};
KRO_IMPLEMENT_CLASS_KIND(SpecDomainObject, KROBaseUnknown, KROMetaKindClass, "KROTopOpSpecAttrSchmurz", "Tests")

TEST(TopOpSpecAttr, IdentityAndDefinitionAreLoaded) {
  const KROPLXAttrId& id = KROTopOpSpecAttr::_UAID;
  EXPECT_STREQ(id.GetClassName(), "KROTopOpSpecAttr");
  EXPECT_STREQ(id.GetDomainName(), "KROTopOpSpecAttrSchmurz");
  EXPECT_EQ(id.GetParent(), &KROPLXAttribute::_UAID);
  EXPECT_EQ(id.GetFlag(), 1);
  ASSERT_NE(KROTopOpSpecAttr::KROTopOpSpecAttrDef, nullptr);
  EXPECT_EQ(KROPLXAttributeDef::Find("KROTopOpSpecAttr"), KROTopOpSpecAttr::KROTopOpSpecAttrDef);
  EXPECT_EQ(KROPLXAttributeDef::Find(&id), KROTopOpSpecAttr::KROTopOpSpecAttrDef);
  KROPLXAttribute* made = KROTopOpSpecAttr::KROTopOpSpecAttrDef->CreateAttribute();
  ASSERT_NE(dynamic_cast<KROTopOpSpecAttr*>(made), nullptr);
  EXPECT_EQ(made->GetPLXAttrId(), &id);
  EXPECT_EQ(made->GetAttributeDef(), KROTopOpSpecAttr::KROTopOpSpecAttrDef);
  delete made;
}

TEST(TopOpSpecAttr, CarriedByACellAndReleased) {
  FactoryScope f;
  KROBody* wire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
  KROTopOpSpecAttr* a = new KROTopOpSpecAttr;
  EXPECT_EQ(KROPutAttributeObject(wire, a), 1);
  EXPECT_EQ(KROPutAttributeObject(wire, a), 0);
  EXPECT_EQ(KROGetAttributeObject(wire, &KROTopOpSpecAttr::_UAID), a);
  // Found by the base's identity too; a copy is a new, uncarried attribute.
  EXPECT_EQ(KROGetAttributeObject(wire, &KROPLXAttribute::_UAID), a);
  KROTopOpSpecAttr copy(*a);
  EXPECT_EQ(copy.GetNbAttrRef(), 0);
  EXPECT_EQ(KROReleaseAttributeObject(wire, a), 1);  // the last reference: a is deleted
  EXPECT_EQ(KROGetAttributeObject(wire, &KROTopOpSpecAttr::_UAID), nullptr);
}

TEST(TopOpSpecAttr, DomainAnswersTheBinder) {
  SpecDomainObject* o = new SpecDomainObject;
  {
    KROIPLXDomainBinder_var binder(o);
    ASSERT_FALSE(binder.IsNull());
    EXPECT_STREQ(binder->GetDomainName(), "KROTopOpSpecAttrSchmurz");
    // The exported adapter function answers the same.
    KROBaseUnknown* tie = CreateTIEKROIPLXDomainBinderKROTopOpSpecAttrSchmurzExt(o);
    ASSERT_NE(tie, nullptr);
    EXPECT_STREQ(static_cast<KROIPLXDomainBinder*>(tie)->GetDomainName(), "KROTopOpSpecAttrSchmurz");
    tie->Release();
  }
  o->Release();
}

}  // namespace
