#ifndef KROPrdInterfaces_h
#define KROPrdInterfaces_h
#include <memory>
#include <string>

#include "KRO3DBagRep.h"
#include "KROBaseUnknown.h"
#include "KROListVal.h"
#include "KROMathTransformation.h"
#include "KROProductModelExport.h"
#include "KROUnicodeString.h"
#include "NOVRASpaceTools.h"

// The interfaces products answer besides KROIProduct: each is an adapter on
// the product's own calls (KROPrdProduct, KROPrdReference), so that callers
// holding any component can ask for it by interface.
//
// Products also answer KROI3DGeoVisu: GiveRep gives one bag, the same
// object for the product's life, holding the product's representation in
// its root's frame (KROPrdProduct::GiveRep), made again after any change of
// the assembly; null while the product has no representation. (With the
// frame library loaded they answer KROIModelEvents too: each product's own
// channel for putting manipulators on what it shows.)

// The name an object is shown under. A product's alias is its instance name.
class KRO_PRODUCTMODEL_EXPORT KROIAlias : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIAlias)
 public:
  virtual KROUnicodeString GetAlias() = 0;
  // Renames: S_OK, E_INVALIDARG for an empty alias, E_FAIL when it cannot
  // be taken (a brother product already has it); the former alias is kept
  // on failure.
  virtual HRESULT SetAlias(const KROUnicodeString& alias) = 0;
};
KRO_DECLARE_HANDLER(KROIAlias);

// The position of a product. With a null reference the position places the
// product in its father (the product's own position); with a reference
// product it is the product's placement in that product's frame (both
// through the root). `mode` is accepted for the callers' sake (1).
class KRO_PRODUCTMODEL_EXPORT KROIMovable : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIMovable)
 public:
  // S_OK, or E_INVALIDARG for a reference that is not a product of the same
  // root (the output then the identity).
  virtual HRESULT GetPosition(KROMathTransformation& position, KROBaseUnknown* reference = nullptr, int mode = 1) = 0;
  // Moves the product so that GetPosition with the same reference answers
  // `position`; `applied`, when given, receives the product's new position
  // under its father. E_INVALIDARG (nothing moved) for a singular or
  // non-finite result or a reference of another assembly.
  virtual HRESULT SetPosition(const KROMathTransformation& position, KROBaseUnknown* reference = nullptr,
                              KROMathTransformation* applied = nullptr, int mode = 1) = 0;
};
KRO_DECLARE_HANDLER(KROIMovable);

// A product's named shapes in the session (on its reference, so shared by
// every instance of it).
class KRO_PRODUCTMODEL_EXPORT KROIProductInSession : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIProductInSession)
 public:
  // The active shape's name (empty when none is active). `repIndex` is the
  // caller's index variable (left as given); `mode` is 1. S_OK.
  virtual HRESULT GetActiveShapeName(KROUnicodeString& name, int& repIndex, int mode = 1) = 0;
  // Whether a shape of that name exists: S_OK when it does, S_FALSE when not.
  virtual HRESULT IsShapeExisting(const KROUnicodeString& name) = 0;
  // The shape of that name (borrowed; the reference keeps it), or null.
  virtual const KRO3DBagRep* GetShape(const KROUnicodeString& name) = 0;
  // The shape the product shows: the active one, else the default one, else
  // null (borrowed).
  virtual const KRO3DBagRep* GetCurrentShape() = 0;
  // Adds or replaces a shape under a name, standing for `linkable` (a
  // representation document, or null): S_OK, E_INVALIDARG for an empty
  // name or a null shape (nothing changed).
  virtual HRESULT AddShape(const KROUnicodeString& name, std::unique_ptr<KRO3DBagRep> shape,
                           KROBaseUnknown* linkable = nullptr) = 0;
  // The object the shape of that name stands for (borrowed), or null.
  virtual KROBaseUnknown* GetShapeLinkable(const KROUnicodeString& name) = 0;
  // Removes a shape: S_OK, E_FAIL when there is none of that name.
  virtual HRESULT RemoveShape(const KROUnicodeString& name) = 0;
  // Makes a shape active: S_OK, E_FAIL when there is none of that name
  // (the active shape kept). An empty name makes the default shape active
  // again (E_FAIL when there is no default). `show` and `notify` are the
  // callers' flags (1, 1 or 1, 0).
  virtual HRESULT ActivateShape(const KROUnicodeString& name, int show = 1, int notify = 1) = 0;
  // Makes a shape the default: S_OK, E_FAIL when there is none of that name.
  virtual HRESULT SetDefaultShape(const KROUnicodeString& name) = 0;
};
KRO_DECLARE_HANDLER(KROIProductInSession);

// How a product's representation is had. Kind 1: from its representation
// document (a "vzm" or "3dmap" file, cached maps apply); kind 2: from its
// current 3D representation (a shape but no representation file); kind 0:
// neither.
class KRO_PRODUCTMODEL_EXPORT KROIProductContext : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIProductContext)
 public:
  virtual int GetContextKind() = 0;
};
KRO_DECLARE_HANDLER(KROIProductContext);

// The product structure seen from a product.
class KRO_PRODUCTMODEL_EXPORT KROIAsmNavigateStruct : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIAsmNavigateStruct)
 public:
  // A new list the caller deletes: the product's name, then its part
  // number, then the names of its fathers up to the root.
  virtual KROListValKROUnicodeString* ListNames() = 0;
};
KRO_DECLARE_HANDLER(KROIAsmNavigateStruct);

// A product's representation document: whether it has one, and the
// storage name it is kept under (KROStorageName.h: the reference's
// representation file).
class KRO_PRODUCTMODEL_EXPORT KROIPrsRep : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIPrsRep)
 public:
  // S_OK when the product has a representation document, S_FALSE when not.
  virtual HRESULT IsARepresentation() = 0;
  // The representation document's storage name; empty when there is none.
  virtual std::string GetStorageName() = 0;
};
KRO_DECLARE_HANDLER(KROIPrsRep);

// The object scripts see for a component: a product's automation object is
// the product answering NOVRAProduct; a replay is its own.
class KRO_PRODUCTMODEL_EXPORT KROIBaseAccess : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIBaseAccess)
 public:
  // The automation object, with one reference for the caller: S_OK, or
  // E_FAIL (null) when there is none.
  virtual HRESULT GetAutomationObject(KROBaseUnknown*& object) = 0;
};
KRO_DECLARE_HANDLER(KROIBaseAccess);

// A product as scripts see it. Operations, in this order (the journal's
// numbers): the automation object's five (the application set with
// KROBaseObject::SetApplication; the father product, E_FAIL for a root;
// the instance name, renamed by SetName's rules; the child product of
// that name, E_FAIL when none), then the part number, read and written
// (E_INVALIDARG for an empty one, the former kept), and the number of
// children.
class KRO_PRODUCTMODEL_EXPORT NOVRAProduct : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRAProduct)
 public:
  virtual HRESULT get_PartNumber(KROUnicodeString& partNumber) = 0;
  virtual HRESULT put_PartNumber(const KROUnicodeString& partNumber) = 0;
  virtual HRESULT get_Count(int32_t& count) = 0;
};
KRO_DECLARE_HANDLER(NOVRAProduct);

#endif
