#ifndef KROSweepJournal_h
#define KROSweepJournal_h
// Where each cell of a sweep's result comes from: a private report list,
// child of the caller's journal, written with creation items (type 21).
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROPLXJournalList.h"

class KROBody;
class KROCell;
class KROEdge;
class KROGeometry;
class KROVertex;

namespace kro_brepops {

class KRO_BREPOPS_EXPORT Journal {
 public:
  // The report list is a child of the caller's journal (which then owns
  // it), or the sweep's own without one.
  explicit Journal(KROPLXJournalList* caller);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  KROPLXJournalList* GetReport() const { return _report; }
  // Result generated from (center cell, profile cell).
  void AddItem(KROCell* center, KROCell* profile, KROGeometry* generated);
  void AddCreation(KROGeometry* origin, KROGeometry* result);
  // Cells made from nothing, with the number as journal information.
  void AddCenterEdge(int number, KROEdge* edge);
  void AddCenterEdge(KROEdge* edge);
  void AddCenterVertex(int number, KROVertex* vertex);
  void AddNewEdge(int number, KROGeometry* geometry);
  // Cells made from nothing (a center the sweep built) that nothing is
  // reported made from, as a full turn's center vertices: their items are
  // set inactive, so that the journal names only what the result keeps.
  void DropUnusedCenterCells();
  // A cell of the closed profile made from cells of the caller's profile.
  void AddProfileCreation(const KROListPtrKROGeometry& origins, KROGeometry* made);
  // The items of closed-profile cells nothing is reported made from and
  // the result does not hold (its corners and the edges on the axis, which
  // sweep into nothing or into cells inside faces) are set inactive.
  void DropUnusedProfileCells(KROBody* result);
  // Prints the report list at modeler trace level -10 or lower.
  void Dump() const;
  // Copies the items of a working journal, in order, into target (nothing
  // without one). An edge or vertex made where a cell of the swept body
  // meets a cell of another body is reported from the other body's cells
  // only, so that the last images of a profile cell stay the cells swept
  // from it. A swept cell the sweep did not report (an edge or vertex
  // inside the swept body, made by no creation item of `named`, the list
  // of the sweep's own reports, target when null) is no origin: it leaves
  // the items naming it, an item left without origins that changes cells
  // goes, and so do the cells that item made wherever they are named later.
  static void Transfer(const KROPLXJournalList& work, KROPLXJournalList* target, const KROBody* swept,
                       const KROPLXJournalList* named = nullptr);

 private:
  void Add(KROGeometry* o1, KROGeometry* o2, KROGeometry* result, bool numbered, int number);
  KROPLXJournalList* _report;
  std::unique_ptr<KROPLXJournalList> _own;
  std::vector<const KROGeometry*> _profileMade;
};

}  // namespace kro_brepops
#endif
