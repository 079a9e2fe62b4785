#ifndef KROBodyTransformation_h
#define KROBodyTransformation_h
#include "KROBrepOpsExport.h"
#include "KROPLXJournal.h"

class KROBody;
class KRODynTransformation;
class KROGeoFactory;
class KROMathTransformation;
class KROPLXJournalList;

// Deprecated front of the dynamic transformation (KRODynCreateTransformation):
// warns once at construction on the modeler's standard output and forwards
// the rest. A journal item type of 23 (modification) selects the report
// mode 0 (nothing reported), any other type 1. Binding errors of the
// creation reach the caller. Copying raises KROTopOpIntError 14
// "TopOpIntNotImplemented".
class KRO_BREPOPS_EXPORT KROBodyTransformation {
 public:
  KROBodyTransformation(KROGeoFactory* factory, KROBody* body, const KROMathTransformation* transformation,
                        KROPLXJournalList* journal, KROPLXJournal::Type type);
  virtual ~KROBodyTransformation();
  KROBodyTransformation(const KROBodyTransformation& other);
  KROBodyTransformation& operator=(const KROBodyTransformation& other);

  void SetTransformation(const KROMathTransformation& transformation);
  void Run();
  // The moved copy; null before Run or without an operator.
  KROBody* GetResult() const;

 private:
  KRODynTransformation* _op = nullptr;
};
#endif
