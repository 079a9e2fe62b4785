#ifndef KROZimDupliExt_h
#define KROZimDupliExt_h
// The duplications of older bodies and solids through the component model:
// the element copy of the older-element duplication completed so that the
// copy is a usable body. Registered on loading for the late types:
//
// | class | interface | late types |
// |---|---|---|
// | KRODupliBodyExt | KROIDuplicate | "KRO_7_1", "KRO_13_1" |
// | KRONewDupliBodyExt | KROINewDuplicate | those and "KROKROSOLCR_254_1", "KRO__254_1" |
// | KRODupliFrExt, KRONewDupliFrExt | both | "KROKROSOLCR_254_0", "KRO__254_0", "KROKROSOLCR_253_52", "KRO__253_52" |
//
// A format given is not passed on: every copy is made under the
// duplication's own format.
#include "KROElementDuplExt.h"
#include "KROLegacyTopoViewExport.h"

class KROBaseUnknown;
class KROGeoFactory;

// A volume or skin: the copy's object, a null handle when the copy is no
// older element (into a container of newer geometry).
class KRO_LEGACYTOPOVIEW_EXPORT KRODupliBodyExt : public KROElementDuplExt {
  KRO_DECLARE_CLASS(KRODupliBodyExt)
 public:
  KROBaseUnknown_var Duplicate(KROIContainer_var target) override;
  // Nothing is copied this way: a null handle.
  KROBaseUnknown_var KROZimPLXCopy(KROListPtrKROBaseUnknown& objects, KROGeoFactory* factory);
  static KROBaseUnknown* CreateItself();
};

// A solid's lump record (254/0): its copy wrapped in a new solid (254/1)
// of its own, answered as a body; a null handle for another record (a
// 253/52 shell is copied but not wrapped) or a failed copy.
class KRO_LEGACYTOPOVIEW_EXPORT KRODupliFrExt : public KRODupliBodyExt {
  KRO_DECLARE_CLASS(KRODupliFrExt)
 public:
  KROBaseUnknown_var Duplicate(KROIContainer_var target) override;
  static KROBaseUnknown* CreateItself();
};

// The copies of the base duplication, completed in place: a solid's copy
// (254/1) receives a copy of each of its lumps in its chain 122, in the
// source's order; a volume's or skin's copy reports, when a report journal
// is current, each copied face as made from its source face (type 23, one
// report per face; none when the copy points to another number of faces).
class KRO_LEGACYTOPOVIEW_EXPORT KRONewDupliBodyExt : public KROElementNewDuplExt {
  KRO_DECLARE_CLASS(KRONewDupliBodyExt)
 public:
  KROListValKROBaseUnknown_var* Duplicate(KROIContainer_var target, const KROFormat* format) override;
  KROBaseUnknown_var KROZimPLXCopy(KROListPtrKROBaseUnknown& objects, KROGeoFactory* factory);
  static KROBaseUnknown* CreateItself();
};

// Lump records: a new list of new solids, one per copied lump record
// 254/0 (another record is left out).
class KRO_LEGACYTOPOVIEW_EXPORT KRONewDupliFrExt : public KRONewDupliBodyExt {
  KRO_DECLARE_CLASS(KRONewDupliFrExt)
 public:
  KROListValKROBaseUnknown_var* Duplicate(KROIContainer_var target, const KROFormat* format) override;
  static KROBaseUnknown* CreateItself();
};

#endif
