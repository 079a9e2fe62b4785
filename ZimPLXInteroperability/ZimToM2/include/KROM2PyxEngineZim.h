#ifndef KROM2PyxEngineZim_h
#define KROM2PyxEngineZim_h
// The engine that migrates elements of an older model into newer bodies:
// for each element number it is given, it decides whether the kind can be
// migrated, builds the intermediate object of that kind (reading the
// element's older topology, KROM2PyxObjectsZim.h) and asks the
// intermediate model to transfer it. Geometry is translated on demand by
// the engine's own older-to-newer geometry front. Elements whose object
// cannot be built, and objects whose transfer fails, are recorded with
// their errors.
//
// Older-routine failures raise KROInteropKrogeoError MiscError with the
// routine's code and name as parameters.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROMMMEngine.h"
#include "KROMigrationInputExport.h"

class KROGeomZimToPyx;
class KROPLXJournalList;
class NOVRAModel;
KRO_DECLARE_LISTPTR(KROBody);

class KRO_MIGRATIONINPUT_EXPORT KROM2PyxEngineZim : public KROMMMEngine {
 public:
  // The base engine over factory with the tolerance and a confusion of 100
  // times it; the geometry front made on the model and the factory. The
  // journal is not used.
  KROM2PyxEngineZim(NOVRAModel* model, KROGeoFactory* factory, double tolerance,
                    KROPLXJournalList* journal = nullptr);
  // Deletes every intermediate object the engine built, then its records.
  ~KROM2PyxEngineZim() override;
  KROM2PyxEngineZim(const KROM2PyxEngineZim&) = delete;
  KROM2PyxEngineZim& operator=(const KROM2PyxEngineZim&) = delete;

  // The object built for the element (its id), or null.
  KROMMMObject* IsAlreadyCreated(int element) const;
  // Migrates one element: null when its kind is refused, when it was
  // already turned into an object, or when no body is made.
  KROBody* Transfer(int element, KROBody* ignored = nullptr);
  // Every object built first (later elements find and share the objects of
  // earlier ones), then each transferred: one entry per element, in order
  // (null for a refused element or one listed before).
  void Transfer(const std::vector<int>& elements, KROListPtrKROBody& bodies);
  // Appends the newer cells made from an element (a curve element: those
  // of the edge its chain 122 leads to); an element never migrated leaves
  // cells unchanged.
  void GetResult(int element, KROListPtrKROCell& cells);
  // The failures, the engine's own (objects not built) first, then the
  // intermediate model's (objects not transferred); the engine's records
  // are handed over (its errors become the caller's: Release them) and
  // emptied. Answers their count.
  int GetUnsuccessfullJeles(std::vector<int>& elements, KROListPtrKROGeometry& geometries,
                            KROListPtrKROError& errors);
  // The same, the errors discarded.
  int GetUnsuccessfullJeles(std::vector<int>& elements, KROListPtrKROGeometry& geometries);
  // The element an object stands for (its id); 0 for none.
  static int GetJele(const KROMMMObject* object);
  void LeastTransferDone() { FreezeAll(); }
  KROGeomZimToPyx* GetGeomZimToPyx() const { return _front.get(); }
  NOVRAModel* GetModelNumber() const { return _model; }

  // Whether an element can be migrated (1) or not (0), with its type and
  // subtype (232 read as the type its subtype holds, subtype 0).
  int GetAllowedType(int element, int& type, int& subtype);
  // The engine keeps every intermediate object made for it, and deletes
  // them with itself.
  template <class T>
  T* Adopt(T* object) {
    _owned.emplace_back(object);
    return object;
  }

 private:
  KROMMMObject* CreateObject(int type, int subtype, int element);

  std::unique_ptr<KROGeomZimToPyx> _front;
  NOVRAModel* _model;
  std::vector<int> _failedJeles;
  std::vector<KROError*> _failedErrors;  // a reference each
  std::vector<std::unique_ptr<KROMMMObject>> _owned;
};

#endif
