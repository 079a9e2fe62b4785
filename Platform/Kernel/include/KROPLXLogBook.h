#ifndef KROPLXLogBook_h
#define KROPLXLogBook_h
#include <vector>

#include "KROBaseUnknown.h"
#include "KROKernelExport.h"
#include "KROString.h"

class KROPLXJournalList;
class KROPLXOutput;
class KROMathDirection;
class KROMathBox;

// The modeler's log book (process-wide). While it records, operators write
// into its stream the source statements that would rebuild their calls (the
// replay text); nothing compiles or replays that text. Every operation that
// writes opens an item first: BeginItem answers 0 when the log book does not
// record (write nothing), 1 when this call opened the item (the caller closes
// it with CloseItem) and a larger number inside an item opened earlier.
// GetStatus answers the number of items open, so it is 0 outside any item.
//
// Replay identifiers: an object known to the log book (IsLogged) has a stored
// name (StoreRef). GetPersistentId answers that name, or the name the object
// would get: for a factory object its kind and tag ("Body12", with "f" and a
// factory number for objects of a second or later factory), for other
// components their interface name and a number. GetTemporaryId answers fresh
// names "<prefix>_<n>". The two kinds of names never meet.
//
// The log book holds a reference on every object it knows until Reset
// (objects of a closed factory are forgotten).
class KRO_KERNEL_EXPORT KROPLXLogBook {
 public:
  // Non-zero when journals are kept for naming result cells; initial value
  // from the environment variable KROPLT_JOURNAL_KEY (default 0).
  static int JournalKey;
  // The journal slot operators hand over for naming (cleared when that
  // journal is deleted).
  static KROPLXJournalList* journal;
  // Prefix of operator identifiers in replay text.
  static const char* ReplayString;

  // Recording is off until switched on.
  static void SetRecording(int on);
  static int IsRecording();
  static int GetStatus();
  static int BeginItem();
  // Closes the innermost item; the address (of the item's result, or null)
  // is accepted and not used.
  static void CloseItem(const void* address = nullptr);

  // The replay text, kept in memory.
  static KROPLXOutput& GetStream();
  // Also copies the text written from now on to a new file of the debug
  // directory (KROGetDebugDirectory); a null name stops the copy. Answers 1
  // when the file was made.
  static int MirrorToFile(const char* name);

  static KROString GetPersistentId(const KROBaseUnknown* object);
  static int IsLogged(const KROBaseUnknown* object);
  // Records the object under name, or under its persistent identifier when
  // name is null or empty.
  static void StoreRef(const KROBaseUnknown* object, const char* name);
  static KROString GetTemporaryId(const char* prefix);

  // Back to the initial state: not recording, no item open, empty stream,
  // no known object, counters from 1 (the key and the journal slot are kept).
  static void Reset();
};

// Replay text of platform values. Each writes to the log book's stream the
// statements that make its value known to a replay (first those of the values
// it refers to) and answers the value's replay expression. A known object
// answers its stored name and writes nothing; a null object answers "NULL".
// Declarations begin with six blanks and end with a line feed.
//
// A factory object: "<Class> * <name> = (<Class> *) <factory>->GetObjectByTag(<tag>);"
// or, with an owner that is itself a factory object,
// "... = (<Class> *) <owner>->GetFactory()->GetObjectByTag(<tag>);", where
// <Class> is the object's interface name and <name> a temporary identifier
// drawn with that prefix. The object is then known under that name.
// A factory: "KROGeoFactory * <name> = PLXCreateRootContainer(NULL, "KROGeoFactory", <resolution>);".
KRO_KERNEL_EXPORT KROString KROPLXInitItem(const KROBaseUnknown* object, const KROBaseUnknown* owner = nullptr);
// "KROMathDirection <name>(<x>,<y>,<z>);"
KRO_KERNEL_EXPORT KROString KROPLXInitItem(const KROMathDirection& direction);
// "KROMathBox <name>(<xmin>,<xmax>,<ymin>,<ymax>,<zmin>,<zmax>);" ("KROMathBox <name>;" when empty)
KRO_KERNEL_EXPORT KROString KROPLXInitItem(const KROMathBox& box);

namespace kro_platform {
KRO_KERNEL_EXPORT KROString InitItemArray(const KROBaseUnknown* const* objects, int count,
                                          const KROBaseUnknown* owner);
}
// An array of count objects: each element first, then
// "<Class> * <name>[<count>] = {<e1>,<e2>,...};" with the interface name of
// the first element. A null array or a count below 1 answers "NULL".
template <class T>
KROString KROPLXInitItem(T* const* objects, int count, const KROBaseUnknown* owner = nullptr) {
  std::vector<const KROBaseUnknown*> v;
  for (int i = 0; objects && i < count; ++i) v.push_back(objects[i]);
  return kro_platform::InitItemArray(v.empty() ? nullptr : v.data(), objects ? count : 0, owner);
}

// Declares a replay variable of the given type ("<type> * <name>;", name
// drawn with the type as prefix) and answers its name.
KRO_KERNEL_EXPORT KROString KROPLXDeclarItem(const char* type);
// Records the object under a name declared earlier (see StoreRef).
KRO_KERNEL_EXPORT void KROPLXStoreItem(const KROBaseUnknown* object, const KROString& name);
#endif
