#ifndef KROLegacyBridge_h
#define KROLegacyBridge_h
// The component bridge's side of older elements: the late type under which
// an older element is an object of the component model.
#include <cstdint>
#include <string>

#include "KROBaseUnknown.h"
#include "KROLegacyExport.h"

class NOVRAEntity;
class NOVRAModel;

// Late type of an element of model (the current model when null): "KRO",
// a container part, "_", the element's type, "_", its subtype (as lectyp
// answers them). The container part is "KROSOLCR" for an element of the
// solid container (a solid 254/1, and the lumps 254/0, shells 253/52 and
// wireframes 253/51 its chain 122 holds), "_" for a 253 or 254 element
// outside it (a lump of a solid of lump records, a lump alone), and none
// for every other type: "KRO_7_1" (a volume), "KROKROSOLCR_254_1",
// "KRO__254_0". Answers an error word; the late type is empty on failure.
KRO_LEGACY_EXPORT int32_t KROLegacyLateType(NOVRAModel* model, int32_t element, std::string& lateType,
                                            int32_t& error);


// The older element behind an object of the component model. Every object
// that stands for an older element answers it: the element's own object,
// and the extensions and adapters that show it through other interfaces.
class KRO_LEGACY_EXPORT KROImplementationNOVRA : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROImplementationNOVRA)
 public:
  virtual int32_t GetNOVRAJele() const = 0;
  virtual int32_t GetNOVRAMnum() const = 0;
  // The element's model and entity; null once the model is closed.
  virtual NOVRAModel* GetNOVRAModel() const = 0;
  virtual NOVRAEntity* GetNOVRAEntity() const = 0;
  // The same entity, as a plug gives it.
  NOVRAEntity* GetEntity() const { return GetNOVRAEntity(); }
  // Prepares the model for reading the element (makes it the current
  // model); answers an error word (KROLegacyErrNoElement once the model or
  // the element is gone).
  virtual int32_t PrepareModel() const = 0;

 protected:
  KROImplementationNOVRA() = default;
};
KRO_DECLARE_HANDLER(KROImplementationNOVRA);

// The plug of an older element or container: the element's object, which
// gives its entity (GetEntity); NOVRAEntity::GetPlug answers it.
typedef KROImplementationNOVRA NOVRAPlug;

// The object of an older element: its class answers the element's late
// type, so the interfaces registered for that late type are answered
// through it. One object per element while any reference to it lives:
// binding an element again answers the same object. One reference for the
// caller; null for element 0, a missing model or element.
KRO_LEGACY_EXPORT KROImplementationNOVRA* KROLegacyBindElement(NOVRAModel* model, int32_t element);

// The older element's object under the interface named (a class name that
// an interface reports, "KROBaseUnknown" for the object itself), in the
// model of that number (0: the current model). One reference for the
// caller; null for element 0, a missing element, or an interface the
// element does not answer.
KRO_LEGACY_EXPORT KROBaseUnknown* NOVRABindInterface(int32_t element, const char* interfaceName, int32_t model);

class KROGeoFactory;
// The geometry factory of the older container (workspace) that holds an
// element of the model of that number: a workspace answers KROGeoFactory,
// its objects the geometry of the elements it holds by element number, its
// cartesian points made as older points in it, other creations refused.
// Borrowed: kept while the model is open. Null for a missing element.
KRO_LEGACY_EXPORT KROGeoFactory* KROLegacyContainerFactoryOf(int32_t model, int32_t element);

// The element number and model number behind an object (its
// KROImplementationNOVRA); 0 when it stands for no older element.
KRO_LEGACY_EXPORT int32_t GetNOVRAJele(KROBaseUnknown* object);
KRO_LEGACY_EXPORT int32_t GetNOVRAMnum(KROBaseUnknown* object);

#endif
