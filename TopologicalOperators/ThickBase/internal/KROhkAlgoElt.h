#ifndef KROhkAlgoElt_h
#define KROhkAlgoElt_h
// Bookkeeping objects of a thickness run and the chains that register them.
//
// Every object a run builds for itself derives from KROhkAlgoElt and sits,
// from construction to destruction, in the chain of its class (a
// KROhkChainMaster). The chain numbers its elements from 1 (numbers are
// never reused until DeleteAll), walks them newest to oldest and back,
// deletes them wholesale at the end of a domain, lends up to three integer
// mark slots per element for one pass and notifies observers when an
// element changes or dies.
//
// Failures raise KROTopOpIntError 13 "TopOpIntShell" at a numbered failure
// point.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROGeometry;
class KROPLXOutput;
class KROhkAlgoElt;
class KROhkChainMaster;
class KROhkContext;

// Call-back of an observer: (client, element, event code, data). Event 0 is
// sent by an element about to disappear, with null data.
typedef int (*KROhkObserverFct)(void* client, KROhkAlgoElt* element, int eventCode, void* data);

class KRO_BREPOPS_EXPORT KROhkObserverList {
 public:
  KROhkObserverList(KROhkAlgoElt* element, KROhkChainMaster* chain) : _element(element), _chain(chain) {}
  // Index of the new entry; entries keep their order of registration.
  int Add(void* client, KROhkObserverFct callback);
  // First index >= from holding client, -1 when none.
  int FindClient(void* client, int from) const;
  void RemoveAt(int index);
  void RemoveClient(void* client);
  void Notify(KROhkAlgoElt* element, int eventCode, void* data);
  int GetCount() const { return static_cast<int>(_entries.size()); }
  int GetCapacity() const { return static_cast<int>(_entries.capacity()); }
  // The element or the chain master that owns the list (the other is null).
  KROhkAlgoElt* GetOwnerElement() const { return _element; }
  KROhkChainMaster* GetOwnerChain() const { return _chain; }

 private:
  struct Entry {
    void* client;
    KROhkObserverFct callback;
  };
  KROhkAlgoElt* _element;
  KROhkChainMaster* _chain;
  std::vector<Entry> _entries;
};

class KRO_BREPOPS_EXPORT KROhkChainMaster {
 public:
  enum { MaxMarks = 3, NameSize = 20 };
  // An empty chain; a name longer than 19 characters is cut, no name gives
  // "Algo?-".
  explicit KROhkChainMaster(int16_t numberOfMarkSlots = 0, const char* shortClassName = nullptr);
  // Does not delete the elements: the owner calls DeleteAll first.
  virtual ~KROhkChainMaster();
  KROhkChainMaster(const KROhkChainMaster&) = delete;
  KROhkChainMaster& operator=(const KROhkChainMaster&) = delete;

  virtual void Check(int depth) const;
  void Dump(KROPLXOutput& output) const;
  // Dumps the elements numbered above threshold, newest first, that the
  // filter (when given) accepts.
  void DumpClass(KROPLXOutput& output, int32_t threshold, int level, bool (*filter)(KROhkAlgoElt*, void*),
                 void* userData) const;
  KROhkAlgoElt* FindByNumber(int32_t n) const;
  int32_t GetNewestNumber() const;
  // The element a modeler object carries under the chain's attribute key;
  // null for a null object or none. An element of another chain is a
  // failure point.
  KROhkAlgoElt* GetElementOfObject(const KROGeometry* object) const;
  void AddObserver(void* client, KROhkObserverFct callback);
  void RemoveObserver(void* client);

  KROhkAlgoElt* GetRoot() const { return _root; }
  KROhkAlgoElt* GetOldest() const { return _oldest; }
  int32_t GetLastNumber() const { return _lastNumber; }
  int16_t GetNbMarkSlots() const { return _nbMarks; }
  int16_t IsMarkReserved(int i) const { return i >= 1 && i <= MaxMarks ? _markInUse[i - 1] : 0; }
  const char* GetShortClassName() const { return _name; }
  uint32_t GetAttributeKey() const { return _key; }
  void SetAttributeKey(uint32_t key) { _key = key; }
  // Set on every chain of a context for the end-of-domain teardown: element
  // destructors then skip unlinking themselves from peers of this chain.
  int16_t GetBulkDelete() const { return _bulkDelete; }
  void SetBulkDelete(int16_t flag) { _bulkDelete = flag; }
  KROPLXOutput* GetDumpOutput() const { return _dumpOutput; }
  void SetDumpOutput(KROPLXOutput* output) { _dumpOutput = output; }

 private:
  friend class KROhkAlgoElt;
  KROhkAlgoElt* _root = nullptr;
  KROhkAlgoElt* _oldest = nullptr;
  int32_t _lastNumber = 0;
  int16_t _bulkDelete = 0;
  int16_t _nbMarks;
  int16_t _markInUse[MaxMarks] = {0, 0, 0};
  char _name[NameSize];
  uint32_t _key = 0;
  KROhkObserverList* _observers = nullptr;
  KROPLXOutput* _dumpOutput = nullptr;
};

class KRO_BREPOPS_EXPORT KROhkAlgoElt {
 public:
  KROhkAlgoElt(KROhkContext* context, KROhkChainMaster* chain);
  // The copy joins the chain of other as its root with a new number, the
  // same context and mark values and no observers.
  KROhkAlgoElt(const KROhkAlgoElt& other);
  KROhkAlgoElt& operator=(const KROhkAlgoElt&) = delete;
  // Notifies the observers (event 0) and unlinks the element.
  virtual ~KROhkAlgoElt();
  virtual void Dump(KROPLXOutput& output, int level, int flags) const = 0;
  virtual void Check(int depth) const;

  int32_t GetNumber() const;
  int32_t GetMark(int i) const;
  void SetMark(int i, int32_t value);
  int32_t GetMarkUnchecked(int i) const { return _marks[i - 1]; }
  const char* GetShortClassName() const;
  KROhkAlgoElt* CastToChain(const KROhkChainMaster* chain) { return chain && chain == _chain ? this : nullptr; }
  KROhkContext* GetContext() const { return _context; }
  KROhkChainMaster* GetChain() const { return _chain; }
  KROhkAlgoElt* GetOlder() const { return _older; }
  KROhkAlgoElt* GetNewer() const { return _newer; }
  void AddObserver(void* client, KROhkObserverFct callback);
  void RemoveObserver(void* client);
  // The element's observers, then the chain's.
  void NotifyObservers(int eventCode, void* data);
  void DumpHeader(KROPLXOutput& output, int level) const;

  // Chain-level operations.
  // Next older element (the root after null); NextFromOldest the next newer
  // (the oldest after null).
  static KROhkAlgoElt* Next(const KROhkChainMaster* chain, const KROhkAlgoElt* element);
  static KROhkAlgoElt* NextFromOldest(const KROhkChainMaster* chain, const KROhkAlgoElt* element);
  static int32_t GetNbElements(const KROhkChainMaster* chain);
  static KROhkAlgoElt* FindByNumber(const KROhkChainMaster* chain, int32_t n);
  // Deletes every element, frees every mark slot, restarts numbering at 1.
  static void DeleteAll(KROhkChainMaster* chain);
  // Lowest free slot (1-based), 0 when every slot is reserved.
  static int FindFreeMark(const KROhkChainMaster* chain);
  static void ReserveMark(KROhkChainMaster* chain, int i);
  // i = 0: every slot of the chain.
  static void SetMarkOnAll(KROhkChainMaster* chain, int i, int32_t value);
  static void ReleaseMark(KROhkChainMaster* chain, int i, const char* callerName);
  static void DumpAlgoElt(KROPLXOutput& output, const KROhkAlgoElt* element);
  static void DumpClass(const KROhkChainMaster* chain, int level, bool (*filter)(KROhkAlgoElt*, void*) = nullptr,
                        void* userData = nullptr);
  static void DumpClass(KROPLXOutput& output, const KROhkChainMaster* chain, int level,
                        bool (*filter)(KROhkAlgoElt*, void*) = nullptr, void* userData = nullptr);
  static void CheckAll(const KROhkChainMaster* chain, int depth);

 private:
  friend class KROhkChainMaster;
  void Link();

  int32_t _number = 0;
  KROhkAlgoElt* _older = nullptr;
  KROhkAlgoElt* _newer = nullptr;
  KROhkContext* _context;
  KROhkChainMaster* _chain;
  KROhkObserverList* _observers = nullptr;
  int32_t _marks[KROhkChainMaster::MaxMarks] = {0, 0, 0};
};

#endif
