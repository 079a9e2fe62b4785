#ifndef KROMMMEngine_h
#define KROMMMEngine_h
// The intermediate migration model: an engine over a geometry factory
// holding the intermediate objects by id, transferring a top object into a
// newer body through the driver the rebuild library registers, and keeping
// the objects whose transfer failed with their errors and geometries.
#include <cstdint>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "KROListPtr.h"
#include "KROMMMExport.h"

class KROBody;
class KROCell;
class KROError;
class KROGeoFactory;
class KROGeometry;
class KROMMMObject;
class KROMMMEngine;
KRO_DECLARE_LISTPTR(KROMMMObject);
KRO_DECLARE_LISTPTR(KROCell);
KRO_DECLARE_LISTPTR(KROError);
KRO_DECLARE_LISTPTR(KROGeometry);
// A list of intermediate objects (positions from 1).
typedef KROListPtrKROMMMObject KROMMMObjects;

// The driver of a transfer: the newer body made in the engine's factory
// from a top object, or null. One process-wide driver, registered by the
// rebuild library; none at load.
typedef KROBody* (*KROMMMTransferDriver)(KROMMMEngine& engine, KROMMMObject& object);
// Registers driver (null: none); answers the driver registered before.
KRO_MMM_EXPORT KROMMMTransferDriver KROMMMRegisterTransfer(KROMMMTransferDriver driver);
KRO_MMM_EXPORT KROMMMTransferDriver KROMMMGetTransfer();

class KRO_MMM_EXPORT KROMMMEngine {
 public:
  // confusion: the distance below which two points are one (callers pass
  // 100 times the tolerance).
  KROMMMEngine(KROGeoFactory* factory, double tolerance, double confusion);
  virtual ~KROMMMEngine();
  KROMMMEngine(const KROMMMEngine&) = delete;
  KROMMMEngine& operator=(const KROMMMEngine&) = delete;

  // Progress of a transfer, from 0 to 1; the default does nothing.
  virtual void ProgressStatus(double fraction);

  // The live object built with that id, or null (id 0 is never registered).
  KROMMMObject* Find(uint32_t id) const;
  // The newer body the registered driver makes of object, or null (null
  // in, or no driver).
  KROBody* Transfer(KROMMMObject* object);
  // Appends the objects not transferred, their errors and geometries (one
  // each, null where none); answers their count. The errors stay the
  // engine's.
  int GetUnsuccessfullObjects(KROMMMObjects& objects, KROListPtrKROError& errors,
                              KROListPtrKROGeometry& geometries) const;
  // Records an object whose transfer failed, with its first error (the
  // engine keeps a reference of its own until it or the object dies) and
  // its geometry (not owned); a second record of the same object keeps the
  // first.
  void AddUnsuccessfull(KROMMMObject* object, KROError* error, KROGeometry* geometry);
  // The caller is done with the bodies: the objects no longer change.
  void FreezeAll();
  bool IsFrozen() const { return _frozen; }
  double GetResolution() const { return _tolerance; }
  double GetConfusion() const { return _confusion; }
  KROGeoFactory* GetFactory() const { return _factory; }

  // Registration by the objects (id 0 ignored); the first object of an id
  // keeps it.
  void Register(KROMMMObject* object);
  void Unregister(KROMMMObject* object);
  // Room for count registered objects at least (a hint before many are
  // made).
  void ReserveObjects(size_t count) { _objects.reserve(count); }

 private:
  struct Failure {
    KROMMMObject* object;
    KROError* error;
    KROGeometry* geometry;
  };
  KROGeoFactory* _factory;
  double _tolerance, _confusion;
  bool _frozen = false;
  std::unordered_map<uint32_t, KROMMMObject*> _objects;
  std::vector<Failure> _failures;
};

#endif
