#ifndef NOVRASpaceTools_h
#define NOVRASpaceTools_h
#include "KROAutomation.h"
#include "KROBaseUnknown.h"
#include "KROProductModelExport.h"
#include "KROUnicodeString.h"

// The automation interfaces of the space tools: the optimizer's workbench
// object, its result collections and their items. Scripts reach them from a
// document's workbench object "OptimizerWorkBench" (NOVRADocument); the
// libraries that implement them register data extensions of the workbench
// late type. Statuses are HRESULTs; objects answered through an out pointer
// carry one reference for the caller.

// The operations every automation object answers.
class KRO_PRODUCTMODEL_EXPORT NOVRAAutomationObject : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(NOVRAAutomationObject)
 public:
  virtual HRESULT get_Application(KROBaseUnknown*& application) = 0;
  virtual HRESULT get_Parent(KROBaseUnknown*& parent) = 0;
  virtual HRESULT get_Name(KROUnicodeString& name) = 0;
  virtual HRESULT put_Name(const KROUnicodeString& name) = 0;
  virtual HRESULT GetItem(const KROUnicodeString& id, KROBaseUnknown*& item) = 0;
};

// A collection of results: its size and enumerator.
class KRO_PRODUCTMODEL_EXPORT NOVRACollection : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRACollection)
 public:
  virtual HRESULT get_Count(int32_t& count) = 0;
  virtual HRESULT get__NewEnum(KROBaseUnknown*& enumerator) = 0;
};

// Until a loaded library implements a collection, the workbench object's
// getter answers E_NOINTERFACE for it.

// The items of the silhouette and wrapping computations.
class KRO_PRODUCTMODEL_EXPORT NOVRASilhouette : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRASilhouette)
};
class KRO_PRODUCTMODEL_EXPORT NOVRAQTOWrapping : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRAQTOWrapping)
};

// Silhouettes of a product's representation seen along directions (an
// array of three doubles per direction) at a grain, and envelopes of it at
// a grain closed by a ball of radius grain * ratio, each kept as a "vzm"
// document; a non-empty shape name also makes the result a shape of the
// product's reference.
class KRO_PRODUCTMODEL_EXPORT NOVRASilhouettes : public NOVRACollection {
  KRO_DECLARE_INTERFACE(NOVRASilhouettes)
 public:
  virtual HRESULT Add(KROBaseUnknown* product, double grain, const KROVariant& directions,
                      const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault,
                      NOVRASilhouette*& item) = 0;
};
class KRO_PRODUCTMODEL_EXPORT NOVRAQTOWrappings : public NOVRACollection {
  KRO_DECLARE_INTERFACE(NOVRAQTOWrappings)
 public:
  virtual HRESULT Add(KROBaseUnknown* product, double grain, double ratio, const KROUnicodeString& shapeName,
                      int32_t activate, int32_t isDefault, NOVRAQTOWrapping*& item) = 0;
};

// The items of the offset and thickness computations.
class KRO_PRODUCTMODEL_EXPORT NOVRAQTOOffset : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRAQTOOffset)
};
class KRO_PRODUCTMODEL_EXPORT NOVRAQTOThickness : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRAQTOThickness)
};

// Offsets of a product's representation by a signed distance, and shells
// between two signed distances, each kept as a "vzm" document. The
// constraint array holds six doubles per orientation constraint (point,
// direction), read when the switch is not 0. A non-empty shape name also
// makes the result a shape of that name of the product's reference (made
// active and default as the flags say).
class KRO_PRODUCTMODEL_EXPORT NOVRAQTOOffsets : public NOVRACollection {
  KRO_DECLARE_INTERFACE(NOVRAQTOOffsets)
 public:
  virtual HRESULT Add(KROBaseUnknown* product, double distance, int32_t constraintSwitch,
                      const KROVariant& constraints, const KROUnicodeString& shapeName, int32_t activate,
                      int32_t isDefault, NOVRAQTOOffset*& item) = 0;
};
class KRO_PRODUCTMODEL_EXPORT NOVRAQTOThicknesses : public NOVRACollection {
  KRO_DECLARE_INTERFACE(NOVRAQTOThicknesses)
 public:
  virtual HRESULT Add(KROBaseUnknown* product, double first, double second, int32_t constraintSwitch,
                      const KROVariant& constraints, const KROUnicodeString& shapeName, int32_t activate,
                      int32_t isDefault, NOVRAQTOThickness*& item) = 0;
};
class KRO_PRODUCTMODEL_EXPORT NOVRAPartComp : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRAPartComp)
};
// Comparisons of an old and a new version of a product as voxel maps: the
// material added and the material removed, each kept as a "3dmap"
// document. The type's value modulo 3 chooses the results (0 added, 1
// removed, 2 both); a type of 3 or more compares the shapes in their own
// frames (the products' placements left out).
class KRO_PRODUCTMODEL_EXPORT NOVRAPartComps : public NOVRACollection {
  KRO_DECLARE_INTERFACE(NOVRAPartComps)
 public:
  virtual HRESULT Add(KROBaseUnknown* oldProduct, KROBaseUnknown* newProduct, double accuracy,
                      double displayAccuracy, int32_t type, NOVRAPartComp*& item) = 0;
};
class KRO_PRODUCTMODEL_EXPORT NOVRASweptVolume : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRASweptVolume)
};
// The volumes the products given sweep while a replay (NOVRAReplay) moves
// them, each law of each product's driven position sampled and swept, kept
// as "vzm" documents: one for all (no shape name) or one per product that
// is also a shape of that name of its reference. The detail flag adds a
// coarse level of detail to each sweep. The root product is not read.
class KRO_PRODUCTMODEL_EXPORT NOVRASweptVolumes : public NOVRACollection {
  KRO_DECLARE_INTERFACE(NOVRASweptVolumes)
 public:
  virtual HRESULT Add(KROBaseUnknown* replay, const KROVariant& products, KROBaseUnknown* root, int32_t detail,
                      const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault,
                      NOVRASweptVolume*& item) = 0;
};

// The result item of a free-space computation.
class KRO_PRODUCTMODEL_EXPORT NOVRAFreeSpace : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRAFreeSpace)
};

// Free space in a box {xmin, xmax, ymin, ymax, zmin, zmax} at a cell size
// (`accuracy`), type 1 every empty cell, 2 the cells reached from the box's
// border; `unused` is not read. AddAroundAny works on every product of the
// document, AddAroundProducts on the products given (a script's call) or on
// those a command chose.
class KRO_PRODUCTMODEL_EXPORT NOVRAFreeSpaces : public NOVRACollection {
  KRO_DECLARE_INTERFACE(NOVRAFreeSpaces)
 public:
  virtual HRESULT AddAroundAny(double accuracy, double xmin, double xmax, double ymin, double ymax, double zmin,
                               double zmax, const KROUnicodeString& resultName, int32_t type,
                               const KROVariant& unused, NOVRAFreeSpace*& item) = 0;
  virtual HRESULT AddAroundProducts(double accuracy, double xmin, double xmax, double ymin, double ymax,
                                    double zmin, double zmax, const KROUnicodeString& resultName, int32_t type,
                                    const KROVariant& unused, const KROVariant& products,
                                    NOVRAFreeSpace*& item) = 0;
};

// The optimizer's workbench object: the neighbour query and the result
// collections.
class KRO_PRODUCTMODEL_EXPORT NOVRAOptimizerWorkBench : public NOVRAAutomationObject {
  KRO_DECLARE_INTERFACE(NOVRAOptimizerWorkBench)
 public:
  // The neighbours of the products given (an array of objects) among the
  // document's products, at a cell size and clearance: mode 1 the
  // neighbours, 2 the products given and their neighbours, 3 the others;
  // `count` receives the number found.
  virtual HRESULT QueryNeighbours(double voxelSize, double clearance, const KROVariant& products, int32_t mode,
                                  int32_t& count) = 0;
  virtual HRESULT get_Silhouettes(NOVRASilhouettes*& collection) = 0;
  virtual HRESULT get_Wrappings(NOVRAQTOWrappings*& collection) = 0;
  virtual HRESULT get_Thicknesses(NOVRAQTOThicknesses*& collection) = 0;
  virtual HRESULT get_Offsets(NOVRAQTOOffsets*& collection) = 0;
  virtual HRESULT get_PartComps(NOVRAPartComps*& collection) = 0;
  virtual HRESULT get_SweptVolumes(NOVRASweptVolumes*& collection) = 0;
  virtual HRESULT get_FreeSpaces(NOVRAFreeSpaces*& collection) = 0;
};

#endif
