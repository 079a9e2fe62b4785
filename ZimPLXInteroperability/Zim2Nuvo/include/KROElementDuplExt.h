#ifndef KROElementDuplExt_h
#define KROElementDuplExt_h
// Duplication of older elements and older container elements into another
// container, through the component model's duplication interfaces.
//
// Loading the library registers, for late type "KROElement" (every older
// element), KROElementDuplExt (KROIDuplicate) and KROElementNewDuplExt
// (KROINewDuplicate), and for late type "KROContainer" (workspaces and
// sets) KROContainerNewDuplExt (KROINewDuplicate) and a KROIContainer over
// the container element itself, so that an older workspace can be a target.
// Classes registered for an element's own late type come first (the older
// bodies' own duplications derive from these).
//
// Targets are told apart by their implementation object (GetImpl): a kind
// of "PLXGeom" is a container of newer geometry (it answers KROGeoFactory);
// an older element (a plug, KROImplementationNOVRA) receives the entity
// copy: the element and what it is made of copied into the target's
// workspace (KROLegacyCopyElement); anything else receives nothing.
#include <cstdint>
#include <vector>

#include "KRODuplicate.h"
#include "KROLegacyDuplicateExport.h"
#include "KROMetaClass.h"

class NOVRAModel;

// The extension of an older element's object: created for each query, it
// holds the element's object and answers it as its implementation.
class KRO_LEGACYDUPLICATE_EXPORT KROElementDuplExt : public KROIDuplicate {
  KRO_DECLARE_CLASS(KROElementDuplExt)
 public:
  KROElementDuplExt() = default;
  KROBaseUnknown* GetImpl(int mode = 0) override;
  void SetImpl(KROBaseUnknown* object) override;
  HRESULT QueryInterface(const KROGUID& iid, void** out) override;
  using KROBaseUnknown::QueryInterface;

  // Into "PLXGeom": the first newer geometry the element translates into
  // (KROZimToPyxCopy); into an older container: the copy's object; else a
  // null handle.
  KROBaseUnknown_var Duplicate(KROIContainer_var target) override;
  static KROBaseUnknown* CreateItself();

 protected:
  KROBaseUnknown_var _object;
};

class KRO_LEGACYDUPLICATE_EXPORT KROElementNewDuplExt : public KROINewDuplicate {
  KRO_DECLARE_CLASS(KROElementNewDuplExt)
 public:
  KROElementNewDuplExt() = default;
  KROBaseUnknown* GetImpl(int mode = 0) override;
  void SetImpl(KROBaseUnknown* object) override;
  HRESULT QueryInterface(const KROGUID& iid, void** out) override;
  using KROBaseUnknown::QueryInterface;

  // A new list (the caller's). Into "PLXGeom": by the element's type, a
  // vertex, wire or skin body of its translated geometry, a cloud's
  // translation, or the body the older-model migration engine makes, the
  // new cells reported in the current report journal (README.md). Into an
  // older container: the copy's object. Else an empty list.
  KROListValKROBaseUnknown_var* Duplicate(KROIContainer_var target, const KROFormat* format) override;
  static KROBaseUnknown* CreateItself();

 protected:
  KROBaseUnknown_var _object;
};

class KRO_LEGACYDUPLICATE_EXPORT KROContainerNewDuplExt : public KROINewDuplicate {
  KRO_DECLARE_CLASS(KROContainerNewDuplExt)
 public:
  KROContainerNewDuplExt() = default;
  KROBaseUnknown* GetImpl(int mode = 0) override;
  void SetImpl(KROBaseUnknown* object) override;
  HRESULT QueryInterface(const KROGUID& iid, void** out) override;
  using KROBaseUnknown::QueryInterface;

  // A new list: the entity copy's object when there is one (workspaces and
  // sets are not copied as elements, so none today). Into "PLXGeom": the
  // container's elements of the pasted types (README.md) are pasted into
  // the target's document (KROLegacyPasteIntoDocument), the list empty.
  KROListValKROBaseUnknown_var* Duplicate(KROIContainer_var target, const KROFormat* format) override;
  static KROBaseUnknown* CreateItself();

 protected:
  KROBaseUnknown_var _object;
};

// The older element behind an object (its KROImplementationNOVRA): model
// and element numbers, (0, 0) when it stands for none.
KRO_LEGACYDUPLICATE_EXPORT void KROLegacyElementOf(KROBaseUnknown* object, int32_t& model, int32_t& element);

// The entity copy: the older element behind object copied with what it is
// made of into the workspace of the older element behind target's
// implementation object; the copy's object, or a null handle when either is
// not an older element or the copy fails (the target model then holds what
// it held). The target model's current workspace and the current model are
// kept.
KRO_LEGACYDUPLICATE_EXPORT KROBaseUnknown_var KROLegacyEntityCopy(KROBaseUnknown* object, KROBaseUnknown* target);

// Whether the container's implementation object is a kind of "PLXGeom".
KRO_LEGACYDUPLICATE_EXPORT bool KROLegacyIsGeometryContainer(KROBaseUnknown* target);

// Pastes the older elements of model, in order, into the document of
// target: the target's document (KROILinkableObject), its root container
// (KROInit, by the class name of KROIContainer), whose KROICutAndPastable
// pastes each element's component under a path element of their place
// (the component of place first, each pasted element's added below it),
// with the format (null: "NOVRA_SPEC"). Without a document, root or paste,
// nothing; the pasted objects are not kept.
KRO_LEGACYDUPLICATE_EXPORT void KROLegacyPasteIntoDocument(KROIContainer* target, NOVRAModel* model, int32_t place,
                                                           const std::vector<int32_t>& elements,
                                                           const KROFormat* format);

// The format a null format stands for: "NOVRA_SPEC".
KRO_LEGACYDUPLICATE_EXPORT const KROFormat* KROLegacyDefaultFormat();

#endif
