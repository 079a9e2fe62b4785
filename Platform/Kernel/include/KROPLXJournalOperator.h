#ifndef KROPLXJournalOperator_h
#define KROPLXJournalOperator_h
#include <cstddef>

#include "KROKernelExport.h"
#include "KROPLXJournalObj.h"

class KROBaseUnknown;
class KROPLXOperator;
class KROPLXJournalItem;
class KROPLXJournalOperator;

// Creation function of a naming class, registered under its type code.
typedef KROPLXJournalOperator* (*KROPLXJournalOperatorCreateFct)(const char* name, int type);

// Base of the naming classes: turns the items of an operator's report
// journal into names of the result cells (KROPLXJournalObj). Holds the body
// whose cells are named (not owned) and its own name; keeps the registry of
// naming classes by type code.
//
// Handlers (each answers 1 only for an item it cannot name at all: a null
// item or one without new objects; 0 otherwise):
// - Creation: each new cell gets a CREATION name whose origins are the names
//   of the item's old objects (none for a creation from nothing);
// - Modification: each new cell gets a MODIFICATION name whose origins are
//   the names of the old objects, in item order;
// - Subdivision: each piece gets a SUBDIVISION name whose origin is the old
//   cell's name;
// - Absorption: the new cell gets an ABSORPTION name whose origins are the
//   old cells' names in item order.
// Old objects without a name get a PRIMITIVE one on the way (GiveJournalObj).
// An inactive item names nothing and answers 0.
class KRO_KERNEL_EXPORT KROPLXJournalOperator {
 public:
  virtual ~KROPLXJournalOperator();
  // KROPLXJournalObj::Compare.
  virtual int Compare(const KROPLXJournalObj* a, const KROPLXJournalObj* b, int mode) const;
  virtual const char* GetName() const;
  virtual void SetName(const char* name);
  virtual const char* GetTYPE() const = 0;
  virtual int GetType() const = 0;
  // Names the result cells of an operator.
  virtual int AssignJournalObj(KROPLXOperator* op) = 0;
  virtual KROBaseUnknown* GetBody() const { return _body; }
  virtual void SetBody(KROBaseUnknown* body) { _body = body; }

  // Registers the creation function of the naming class of a type code
  // (a null function removes it).
  static void SetPLXOperator(int code, KROPLXJournalOperatorCreateFct creation);
  // A new naming object of the class registered under code, built with name;
  // null when no class is registered or it gives nothing. The flag is
  // accepted and not used.
  static KROPLXJournalOperator* CreateInstance(const char* name, int code, int flag = 0);

  int Creation(const KROPLXJournalItem* item);
  int Modification(const KROPLXJournalItem* item);
  int Subdivision(const KROPLXJournalItem* item);
  int Absorption(const KROPLXJournalItem* item);

  // Naming objects are allocated through these; the platform keeps track of
  // them (they are never reported as lost memory).
  static void* operator new(size_t size);
  static void operator delete(void* p);

 protected:
  explicit KROPLXJournalOperator(KROBaseUnknown* body);
  explicit KROPLXJournalOperator(const char* name);
  // Copies share the body and duplicate the name.
  KROPLXJournalOperator(const KROPLXJournalOperator& other);
  KROPLXJournalOperator& operator=(const KROPLXJournalOperator& other);

 private:
  int NameNewObjects(const KROPLXJournalItem* item, int kind);

  KROBaseUnknown* _body = nullptr;
  char* _name = nullptr;
};
#endif
