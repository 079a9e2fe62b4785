#ifndef KROM2PyxEngine_h
#define KROM2PyxEngine_h
// The migration engine and the migration objects: one migration object per
// intermediate object (KROMMMObject), registered by id with the engine,
// which transfers a top object into a newer body, keeps the objects that
// failed with their first error, and counts the progress of a transfer.
#include <cstdint>

#include "KROError.h"
#include "KROListPtr.h"
#include "KROM2PyxExport.h"

class KROBody;
class KROCell;
class KROGeoFactory;
class KROGeometry;
class KROMMMObject;
class KROPLXJournalInfo;
class KROPLXJournalList;
class KROPLXOutput;
class KROM2PyxTrace;
class KROM2PyxEngine;
class KROM2PyxMigrObject;
class KROM2PyxObject;

KRO_DECLARE_LISTPTR(KROBody);
KRO_DECLARE_LISTPTR(KROCell);
KRO_DECLARE_LISTPTR(KROGeometry);
KRO_DECLARE_LISTPTR(KROM2PyxObject);

// The count of face migration objects made since the last engine was
// built (the face migration counts itself): mode 0 resets it to 0, 1 adds
// one, any other value reads it. Answers the count after the call.
KRO_M2PYX_EXPORT int KROM2PyxNbFacesTotal(int mode);

// Smallest m >= n that none of the primes 2, 3, 5, 7, 11, 13, 17 and 19
// below m divides (a negative n counts as 0): 1000 gives 1009.
KRO_M2PYX_EXPORT int KROM2PyxNiceModulo(int n);

// Ordered list of migration objects (positions from 1); owns nothing.
class KRO_M2PYX_EXPORT KROM2PyxObjects : public KROListPtrKROM2PyxObject {
 public:
  explicit KROM2PyxObjects(int initialSize = 0) : KROListPtrKROM2PyxObject(initialSize) {}
  ~KROM2PyxObjects() override;
};

// Walks a list of migration objects over a snapshot of its size. After the
// current object was removed from the list, Prev() then Update() keep the
// walk on the object that followed it.
class KRO_M2PYX_EXPORT KROM2PyxObjectsIter {
 public:
  explicit KROM2PyxObjectsIter(const KROM2PyxObjects& list);
  KROM2PyxObjectsIter(const KROM2PyxObjects& list, KROM2PyxObject* start);
  // Position + 1 (- 1): the object there, or null past the snapshot's end
  // (before the first), the position staying there.
  KROM2PyxObject* Next();
  KROM2PyxObject* Prev();
  // Refresh the snapshot; the first (last) object, null for an empty list.
  KROM2PyxObject* First();
  KROM2PyxObject* Last();
  // Object i (1..snapshot size), else null.
  KROM2PyxObject* GetValue(int i);
  // Refresh the snapshot and the position of the current object (none
  // when it left the list).
  void Update();
  // Refresh the snapshot and move to the object (none when absent).
  void SetTo(KROM2PyxObject* object);
  void Reset();
  void End();
  int Size() const { return _size; }
  int Position() const { return _position; }
  KROM2PyxObject* GetCurrent() const { return _current; }

 private:
  const KROM2PyxObjects* _list;
  KROM2PyxObject* _current = nullptr;
  int _size = 0;
  int _position = 0;
};

typedef unsigned (*KROM2PyxMigrObjectKeyFct)(KROM2PyxMigrObject*);
typedef int (*KROM2PyxMigrObjectCompareFct)(KROM2PyxMigrObject*, KROM2PyxMigrObject*);
// The object's id, 0 for null.
KRO_M2PYX_EXPORT unsigned KROM2PyxMigrObjectKey(KROM2PyxMigrObject* object);
// 0 when the pointers or the ids are equal, else 1.
KRO_M2PYX_EXPORT int KROM2PyxMigrObjectCompare(KROM2PyxMigrObject* a, KROM2PyxMigrObject* b);

// Chained hash table of migration objects by key. The objects occupy
// entries 0 to Size() - 1 without gaps, in insertion order but for
// removals (the last entry moves into a removed one). Below 31 buckets the
// table lives in the object; above, its dimension is the nice modulo of
// the dimension asked, doubled (and made nice) when full.
class KRO_M2PYX_EXPORT KROM2PyxMigrObjectHTab {
 public:
  KROM2PyxMigrObjectHTab(KROM2PyxMigrObjectKeyFct key, KROM2PyxMigrObjectCompareFct compare, int dimension);
  ~KROM2PyxMigrObjectHTab();
  KROM2PyxMigrObjectHTab(const KROM2PyxMigrObjectHTab&) = delete;
  KROM2PyxMigrObjectHTab& operator=(const KROM2PyxMigrObjectHTab&) = delete;

  // Stores the object unless one comparing equal is stored (that one
  // stays).
  void Insert(KROM2PyxMigrObject* object);
  // The stored object comparing equal, or null.
  KROM2PyxMigrObject* Locate(KROM2PyxMigrObject* object) const;
  // The first object of the key's chain whose key is key, or null.
  KROM2PyxMigrObject* KeyLocate(unsigned key) const;
  // The object of entry i (0..Size() - 1), else null.
  KROM2PyxMigrObject* Get(int i) const;
  // The object after object in entry order (the first for null), or null.
  KROM2PyxMigrObject* Next(KROM2PyxMigrObject* object) const;
  void Remove(KROM2PyxMigrObject* object);
  void RemoveAll();
  int Size() const { return _size; }
  int GetDimension() const { return _dimension; }
  // The table's layout and chain lengths on out (the modeler's output
  // stream the caller chooses).
  void PrintStats(KROPLXOutput& out) const;

 private:
  struct Entry {
    KROM2PyxMigrObject* object;
    Entry* next;
  };
  static const int kInline = 31;
  void Allocate(int dimension);
  void Grow();
  Entry** Heads() const { return _heads; }
  unsigned Bucket(KROM2PyxMigrObject* object) const;

  KROM2PyxMigrObjectCompareFct _compare;
  KROM2PyxMigrObjectKeyFct _key;
  Entry* _inlineHeads[kInline];
  Entry _inlineEntries[kInline];
  Entry** _heads = nullptr;
  Entry* _entries = nullptr;
  int _dimension = 0;
  int _size = 0;
};

// The migration engine: the factory, the tolerances, a working body every
// migration object builds in, the body being filled, the migration objects
// by id, the objects whose migration failed with their first error, the
// report journal and the progress of a transfer. One engine at a time (its
// construction resets the face count).
class KRO_M2PYX_EXPORT KROM2PyxEngine {
 public:
  KROM2PyxEngine(KROGeoFactory* factory, double tolerance, double confusion);
  // confusion 100 x tolerance; the journal receives Report's items.
  KROM2PyxEngine(KROGeoFactory* factory, double tolerance, KROPLXJournalList* journal);
  // Deletes the intermediate objects of the stored migration objects (the
  // pcurves, surfaces, curves and edges first, then the rest), removes the
  // working body, freezes the bodies made.
  virtual ~KROM2PyxEngine();
  KROM2PyxEngine(const KROM2PyxEngine&) = delete;
  KROM2PyxEngine& operator=(const KROM2PyxEngine&) = delete;

  // Called after each progress step; does nothing here.
  virtual void ProgressStatus();

  KROGeoFactory* GetFactory() const { return _factory; }
  double GetTolerance() const { return _tolerance; }
  double GetConfusion() const { return _confusion; }
  KROPLXJournalList* GetReport() const { return _journal; }
  KROBody* GetWorkingBody() const { return _working; }
  KROBody* GetTargetBody() const { return _target; }
  // Makes a body other than the working one inactive for the kernel, and
  // the body being filled.
  void SetTargetBody(KROBody* body);

  // Registers the object by its id ("Element already stored :%d" on the
  // error trace when taken: the first stays).
  void Store(KROM2PyxMigrObject* object);
  KROM2PyxMigrObject* Find(unsigned id) const;
  // Id 0 does nothing; an id not stored writes "Element already removed
  // :%d" on the error trace.
  void Remove(unsigned id);
  void Remove(KROM2PyxMigrObject* object);
  const KROM2PyxMigrObjectHTab& GetTable() const { return *_table; }

  // Migrates object into body (a new body of the factory when null) and
  // completes it. An error raised while completing makes the object
  // unsuccessful and the body is removed (null answered); a body left
  // without domain is removed (null). Errors of the migration itself go to
  // the caller.
  KROBody* MakeTransfer(KROM2PyxMigrObject* object, KROBody* body);

  // Records a failure: the object once, with its first non-null error (the
  // engine keeps a reference of each error it keeps).
  void AddUnsuccessfullObject(KROM2PyxMigrObject* object, KROError* error);
  void SetUnsuccessfullObject(KROM2PyxMigrObject*) {}
  // The objects that failed (null when none) and, in errors, their errors
  // at the same positions (null when none); geometry is left unchanged.
  KROM2PyxObjects* GetUnsuccessfullObjects(KROListPtrKROGeometry& geometry, KROListPtrKROError*& errors) const;

  // One item of the journal (when there is one): old and new geometry.
  void Report(int type, const KROGeometry* oldObject, const KROGeometry* newObject, KROPLXJournalInfo* info);
  // Freezes the bodies made, in order, and forgets them.
  void LeastTransferDone();
  void UpdateProgressStatus();
  // Steps done over three per face migration object (1.0 when none).
  void GetProgressStatus(double& fraction) const;
  int GetProgressSteps() const { return _steps; }

 private:
  void Init();
  void DeleteType(int type);

  KROM2PyxObjects* _unsuccessful = nullptr;
  KROListPtrKROError* _errors = nullptr;
  KROBody* _target = nullptr;
  KROBody* _working = nullptr;
  KROGeoFactory* _factory;
  double _tolerance;
  double _confusion;
  KROPLXJournalList* _journal = nullptr;
  KROListPtrKROBody _made;
  int _steps = 0;
  KROM2PyxMigrObjectHTab* _table = nullptr;
};

// Root of the migration classes: the engine, and the two migration traces
// set up when the library loads (KROM2PyxTracesInit): with the environment
// variable "KROM2PyxTracesInFile" set, one trace "M2ToPyx" (title
// "Interoperability") written to the file "FICm2pyxout.txt" of the debug
// directory serves as both; otherwise "M2ToPyx" ("Interoperability") and
// "M2ToPyxError" ("Interoperability errors", every write at once) on the
// error stream. Both are off until activated.
class KRO_M2PYX_EXPORT KROM2PyxObject {
 public:
  explicit KROM2PyxObject(KROM2PyxEngine* engine) : _engine(engine) {}
  virtual ~KROM2PyxObject();
  KROM2PyxEngine* GetEngine() const { return _engine; }
  KROGeoFactory* GetFactory() const { return _engine ? _engine->GetFactory() : nullptr; }
  void Report(int type, const KROGeometry* oldObject, const KROGeometry* newObject, KROPLXJournalInfo* info) {
    if (_engine) _engine->Report(type, oldObject, newObject, info);
  }
  static KROM2PyxTrace* GetTrace();
  static KROM2PyxTrace* GetErrorTrace();
  // Sets the traces up (once; later calls change nothing); answers 1.
  static int KROM2PyxTracesInit();

 private:
  KROM2PyxEngine* _engine;
};

// A migration object: its intermediate object and id (0: not registered).
class KRO_M2PYX_EXPORT KROM2PyxMigrObject : public KROM2PyxObject {
 public:
  // Leaves the engine's table (by pointer, whatever the id).
  ~KROM2PyxMigrObject() override;
  // Makes body the engine's target body; each kind does this first.
  virtual void Migrate(KROBody* body);
  // Appends the newer cells made; nothing here.
  virtual void GetResultingCells(KROListPtrKROCell& cells);
  KROMMMObject* GetInterface() const { return _object; }
  unsigned GetId() const { return _id; }

 protected:
  // Registers itself with the engine when id is not 0.
  KROM2PyxMigrObject(KROM2PyxEngine* engine, KROMMMObject* object, unsigned id);

 private:
  KROMMMObject* _object;
  unsigned _id;
};

#endif
