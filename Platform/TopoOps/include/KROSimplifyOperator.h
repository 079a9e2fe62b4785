#ifndef KROSimplifyOperator_h
#define KROSimplifyOperator_h
// Merges chosen neighbouring faces of a body that lie on one surface.
#include <set>
#include <vector>

#include "KROCell.h"
#include "KROListPtr.h"
#include "KROTopoOpsExport.h"

class KROBody;
class KRODomain;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;

// A service object on a geometry factory and a journal (may be null). Given
// a body (and optionally one of its shells or skins) and the faces to
// simplify, Run merges every two of them that share an edge and lie on the
// same surface with the same sense: the merged face carries the first
// face's surface, the shared edges go, and each merge is reported as an
// absorption (journal type 25) of the two faces into the new one. Faces
// that cannot be made one face stay as they are.
class KRO_TOPOOPS_EXPORT KROSimplifyOperator {
 public:
  KROSimplifyOperator(KROGeoFactory* factory, KROPLXJournalList* journal);
  ~KROSimplifyOperator();
  KROSimplifyOperator(const KROSimplifyOperator&) = delete;
  KROSimplifyOperator& operator=(const KROSimplifyOperator&) = delete;

  // The body whose faces merge; with a shell (or skin) of it, only there.
  void SetBody(KROBody* body, KRODomain* shell = nullptr);
  // The faces that may merge (cells of other dimensions are ignored);
  // without any, every face of the body may.
  void SimplifyCells(const KROListPtrKROCell& cells);
  // Runs the merges; answers how many were made. Raises KROTopObInError
  // "TopObInNull" without a body.
  int Run();
  // Appends the faces left of the given ones after Run: the unmerged ones
  // and the merged faces.
  void RegisterOutputCellsInTable(KROListPtrKROCell& cells) const;

 private:
  KROGeoFactory* _factory;
  KROPLXJournalList* _journal;
  KROBody* _body = nullptr;
  KRODomain* _shell = nullptr;
  std::set<KROFace*> _faces;
  std::vector<KROFace*> _order;
  bool _restricted = false;
};

#endif
