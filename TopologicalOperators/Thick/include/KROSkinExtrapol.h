#ifndef KROSkinExtrapol_h
#define KROSkinExtrapol_h
// The extrapolation of skin borders alone: the free border edges of a skin
// body carried beyond the border along their faces by values given per
// edge, the faces otherwise where they are, into a new skin of the
// input's factory. A front end over the thickness operator (KROThick),
// which it owns: it cannot be copied or assigned.
#include <cstdint>
#include <memory>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROEdge;
KRO_DECLARE_LISTPTR(KROEdge);
class KROPLXJournalList;
class KROThick;

class KRO_BREPOPS_EXPORT KROSkinExtrapol {
 public:
  // As KROThick (body, journal): the same refusals of bad bodies.
  explicit KROSkinExtrapol(KROBody* body, KROPLXJournalList* journal = nullptr);
  ~KROSkinExtrapol();
  KROSkinExtrapol(const KROSkinExtrapol&) = delete;
  KROSkinExtrapol& operator=(const KROSkinExtrapol&) = delete;

  void Append(KROEdge* edge, double value);
  void Append(const KROListPtrKROEdge& edges, double value);
  void SetDefaultExtrapolationValue(double value);
  // 0 propagation off, 1 on; any other value changes nothing.
  void SetPropagationMode(int16_t mode);
  void SetFreezeMode(KROBodyFreezeMode mode);
  void Run();
  KROBody* GetResult() const;
  KROPLXJournalList* GetJournal() const;
  // The thickness operator it runs.
  const KROThick* GetThick() const { return _thick.get(); }

 private:
  std::unique_ptr<KROThick> _thick;
};

#endif
