// Identifiers and metaobjects of the space-analysis interfaces.
#include "KROISiMeasureOperations.h"
#include "KROMetaAlias.h"
#include "KROSpaceAnalysisInterfaces.h"

// Expands to the interface's MetaObject() and to a static variable whose initialiser calls it, so
// the metaobject is created while the library loads and not on first use. The local static runs
// the lambda once; later calls, and any earlier one from another source's initialiser, get the
// same pointer. The alias is set only if its first character is not the terminator, so the
// argument may not be a null pointer. Nothing reads the registration variable, hence the unused
// attribute.
#define KRO_SI_IMPLEMENT(Interface, Alias)                                                                  \
  const KROMetaClass* Interface::MetaObject() {                                                             \
    static const KROMetaClass* m = [] {                                                                     \
      KROMetaClass* meta = fct_RetrieveInterfaceMetaObject(#Interface, KROBaseUnknown::MetaObject(),        \
                                                           &IID_##Interface, "SpaceAnalysisInterfaces");   \
      if (*(Alias)) KROSetMetaAlias(meta, Alias);                                                           \
      return meta;                                                                                          \
    }();                                                                                                    \
    return m;                                                                                               \
  }                                                                                                         \
  static const KROMetaClass* kro_si_registration_##Interface __attribute__((unused)) = Interface::MetaObject();

// A const at namespace scope is normally private to its source file; these are exported because
// the included headers declare them extern first. Dropping an include would therefore break
// clients at link time. The identifiers are how FindInterface locates a metaobject, so each must
// be unique and must not change once components use it.
const IID IID_KROISiAxis = {0x82A7658E, 0x0BE9, 0x0000, {0x02, 0x80, 0x03, 0x0A, 0x2F, 0x00, 0x00, 0x00}};
const IID IID_KROISiDimension = {0x8794BDB7, 0xF46B, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0xD5, 0x00, 0x00, 0x00}};
const IID IID_KROISiDimensionFactory = {0x8794C784, 0x8D6B, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0xD5, 0x00, 0x00, 0x00}};
const IID IID_KROISiDistance = {0x816F13B0, 0x34E6, 0x0000, {0x02, 0x80, 0x03, 0x0A, 0x2F, 0x00, 0x00, 0x00}};
const IID IID_KROISiDistanceFactory = {0x816FBE05, 0xA6F0, 0x0000, {0x02, 0x80, 0x03, 0x0A, 0x2F, 0x00, 0x00, 0x00}};
const IID IID_KROISiDistanceResult = {0x81D84219, 0xC719, 0x0000, {0x02, 0x80, 0x03, 0x0A, 0x2F, 0x00, 0x00, 0x00}};
const IID IID_KROISiDistanceResultFactory = {0x81D83706, 0x357C, 0x0000, {0x02, 0x80, 0x03, 0x0A, 0x2F, 0x00, 0x00, 0x00}};
const IID IID_KROISiITFClash = {0x82CEBE53, 0x9F64, 0x0000, {0x02, 0x80, 0x02, 0x0C, 0xBC, 0x00, 0x00, 0x00}};
const IID IID_KROISiITFClashFactory = {0x82CF3FE2, 0xCE1C, 0x0000, {0x02, 0x80, 0x02, 0x0C, 0xBC, 0x00, 0x00, 0x00}};
const IID IID_KROISiITFClashIrrelevant = {0x8C429990, 0xF3FD, 0x0000, {0x02, 0x80, 0x03, 0x0D, 0x08, 0x00, 0x00, 0x00}};
const IID IID_KROISiITFClashResult = {0x82EE4240, 0x91BD, 0x0000, {0x02, 0x80, 0x02, 0x0C, 0xBC, 0x00, 0x00, 0x00}};
const IID IID_KROISiITFClashResultFactory = {0x82EE3F28, 0x6DE7, 0x0000, {0x02, 0x80, 0x02, 0x0C, 0xBC, 0x00, 0x00, 0x00}};
const IID IID_KROISiInterference = {0x828D6039, 0x613E, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0xD5, 0x00, 0x00, 0x00}};
const IID IID_KROISiInterferenceFactory = {0x828D5E13, 0x1899, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0xD5, 0x00, 0x00, 0x00}};
const IID IID_KROISiMeasure = {0x87FF7D05, 0x68EF, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0xD5, 0x00, 0x00, 0x00}};
const IID IID_KROISiMeasureFactory = {0x87FFD234, 0xB3C6, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0xD5, 0x00, 0x00, 0x00}};
// Its interface is declared in a header of its own, but the identifier and the metaobject are made
// here like the others.
const IID IID_KROISiMeasureOperations = {0x87FFD34C, 0x8E96, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0xD5, 0x00, 0x00, 0x00}};
// In text this reads 2BE5B840-AEEE-11D2-A3BB-00104B7E86DF: the first two bytes of the array form
// the fourth group and the remaining six the fifth.
const IID IID_KROISiMeasureRepPath = {0x2BE5B840, 0xAEEE, 0x11D2, {0xA3, 0xBB, 0x00, 0x10, 0x4B, 0x7E, 0x86, 0xDF}};
const IID IID_KROISiSectionPlane = {0x80D7CD5F, 0xED7E, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0xD5, 0x00, 0x00, 0x00}};
const IID IID_KROISiSectionPlaneFactory = {0x80D7CCC8, 0xA1E3, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0xD5, 0x00, 0x00, 0x00}};
const IID IID_KROISiSectionResult = {0x827F1FB9, 0x6BDA, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0x26, 0x00, 0x00, 0x00}};
const IID IID_KROISiSectionResultFactory = {0x827F1FE3, 0x20F4, 0x0000, {0x02, 0x80, 0x02, 0x0B, 0x26, 0x00, 0x00, 0x00}};

// A new interface needs its declaration in the header, an identifier above and a line here, since
// the macro pastes the name onto IID_. An alias need not resemble the class name: "Interference"
// belongs to KROISiITFClash, while KROISiInterference is a separate interface with its own
// metaobject.
KRO_SI_IMPLEMENT(KROISiAxis, "")
KRO_SI_IMPLEMENT(KROISiDimension, "")
KRO_SI_IMPLEMENT(KROISiDimensionFactory, "")
KRO_SI_IMPLEMENT(KROISiDistance, "Distance")
KRO_SI_IMPLEMENT(KROISiDistanceFactory, "")
KRO_SI_IMPLEMENT(KROISiDistanceResult, "DistanceResults")
KRO_SI_IMPLEMENT(KROISiDistanceResultFactory, "")
KRO_SI_IMPLEMENT(KROISiITFClash, "Interference")
KRO_SI_IMPLEMENT(KROISiITFClashFactory, "")
KRO_SI_IMPLEMENT(KROISiITFClashIrrelevant, "")
KRO_SI_IMPLEMENT(KROISiITFClashResult, "InterferenceResults")
KRO_SI_IMPLEMENT(KROISiITFClashResultFactory, "")
KRO_SI_IMPLEMENT(KROISiInterference, "")
KRO_SI_IMPLEMENT(KROISiInterferenceFactory, "")
KRO_SI_IMPLEMENT(KROISiMeasure, "Measure")
KRO_SI_IMPLEMENT(KROISiMeasureFactory, "")
KRO_SI_IMPLEMENT(KROISiMeasureOperations, "")
KRO_SI_IMPLEMENT(KROISiMeasureRepPath, "")
KRO_SI_IMPLEMENT(KROISiSectionPlane, "SectionPlane")
KRO_SI_IMPLEMENT(KROISiSectionPlaneFactory, "")
KRO_SI_IMPLEMENT(KROISiSectionResult, "SectionPlaneResults")
KRO_SI_IMPLEMENT(KROISiSectionResultFactory, "")
