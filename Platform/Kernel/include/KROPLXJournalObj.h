#ifndef KROPLXJournalObj_h
#define KROPLXJournalObj_h
#include "KROKernelExport.h"
#include "KROListPtr.h"

class KROGeometry;
class KROPLXJournalOperator;
class KROPLXJournalObj;
KRO_DECLARE_LISTPTR(KROPLXJournalObj);

// The name of a result cell: how the cell came about (its kind), the naming
// operator that gave the name, the cell, and the names it comes from (its
// origin list). The platform keeps one name per cell (SetJournalObj copies
// the name given into its own record, GetJournalObj answers that record).
// Origin lists hold the platform's records: a name given in an origin list
// that is not a record is copied into one. Records live as long as a cell or
// an origin list holds them; a cell's name is still found through the cell's
// tombstone after the cell is removed.
class KRO_KERNEL_EXPORT KROPLXJournalObj {
 public:
  enum Kind { PRIMITIVE = 1, CREATION = 2, MODIFICATION = 3, SUBDIVISION = 4, ABSORPTION = 5, ADJACENCE = 6 };

  // The text of the name is the naming operator's name (copied when the
  // operator is set).
  explicit KROPLXJournalObj(int kind = PRIMITIVE, KROPLXJournalOperator* namingOperator = nullptr,
                            KROGeometry* object = nullptr);
  KROPLXJournalObj(const KROPLXJournalObj& other);
  KROPLXJournalObj& operator=(const KROPLXJournalObj& other);
  ~KROPLXJournalObj();

  int GetKind() const { return _kind; }
  void SetKind(int kind) { _kind = kind; }
  KROPLXJournalOperator* GetOperator() const { return _operator; }
  void SetOperator(KROPLXJournalOperator* namingOperator);
  // The naming operator's name for names an operator gave, the decimal tag
  // of the cell for primitive names.
  const char* GetText() const;
  void SetText(const char* text);
  KROGeometry* GetObject() const { return _object; }
  void SetObject(KROGeometry* object) { _object = object; }

  const KROListPtrKROPLXJournalObj& GetFromList() const { return _from; }
  void SetFromList(const KROListPtrKROPLXJournalObj& origins);

  // Lexicographic comparison of (kind, text, origin lists compared element by
  // element, recursively); mode 0 compares everything, any other mode only
  // kind and text. Negative, 0 or positive; a null name sorts first.
  static int Compare(const KROPLXJournalObj* a, const KROPLXJournalObj* b, int mode = 0);

  // Internal: records are reference counted.
  int IsRecord() const { return _record ? 1 : 0; }
  void AddRecordRef();
  void ReleaseRecordRef();
  static KROPLXJournalObj* NewRecord(const KROPLXJournalObj& model);

 private:
  static int CompareDepth(const KROPLXJournalObj* a, const KROPLXJournalObj* b, int mode, int depth);
  void ReleaseFrom();

  int _kind;
  KROPLXJournalOperator* _operator;
  KROGeometry* _object;
  char* _text;
  KROListPtrKROPLXJournalObj _from;
  int _refs = 0;
  bool _record = false;
};

// The name of a cell, or null.
KRO_KERNEL_EXPORT KROPLXJournalObj* GetJournalObj(const KROGeometry* object);
// The name of a cell; a cell without one first gets a PRIMITIVE name built
// from its tag. A null cell raises KROGeoObInError.
KRO_KERNEL_EXPORT KROPLXJournalObj* GiveJournalObj(KROGeometry* object);
// Gives the cell a copy of name (replacing its name; the copy's object is the
// cell) and answers the record; a null name takes the cell's name away. A
// null cell raises KROGeoObInError.
KRO_KERNEL_EXPORT KROPLXJournalObj* SetJournalObj(const KROPLXJournalObj* name, KROGeometry* object);
#endif
