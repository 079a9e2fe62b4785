#ifndef KROSmartBodyDuplicator_h
#define KROSmartBodyDuplicator_h
#include "KROKernelExport.h"

#include <functional>
#include <utility>
#include <vector>

class KROBody;
class KROCell;
class KRODomain;
class KROGeometry;
class KROMathTransformation;
class KROPLXJournalList;

// Copies bodies: every domain and cell of the initial bodies goes into the
// target body (a new body of the first initial body's factory when none was
// given) with the same bounding relations, orientations and geometry on
// cells. By default the copies share the source geometry; with full
// duplication the geometry is copied too (through a clone manager making
// deep copies): macro points with their points, edge curves with their
// curves, pcurves with their surfaces, each piece once. The sources are
// never changed. With a journal every copied cell is reported as modified
// into its image.
class KRO_KERNEL_EXPORT KROSmartBodyDuplicator {
 public:
  KROSmartBodyDuplicator(KROBody* source, KROBody* target, KROPLXJournalList* journal = nullptr);
  ~KROSmartBodyDuplicator();
  KROSmartBodyDuplicator(const KROSmartBodyDuplicator&) = delete;
  KROSmartBodyDuplicator& operator=(const KROSmartBodyDuplicator&) = delete;

  void AddInitialBody(KROBody* body);
  // 1: full duplication; 2: the points and macro points only (what a
  // vertex's geometry is made of, a macro point with its members), the
  // curves, edge curves, pcurves and surfaces shared; 0 (the default):
  // everything shared.
  void SetFullDuplication(int full = 1);
  // A moved copy: full duplication (1), each copy of geometry moved by the
  // transformation as it is made (parameters kept); cells and domains are
  // copied as they are. The transformation is kept and applies to the
  // copies made by the next runs, whatever full duplication mode is set
  // afterwards. Raises KROGeoObInError "GeoObInTransformation", the
  // duplicator unchanged, for one that is not a similitude of positive
  // ratio (a mirror would turn the copy inside out) or holds a value that
  // is not finite.
  void SetTransformation(const KROMathTransformation& transformation);
  // Copies what was not copied yet; raises KROTopObInError "TopObInNoSource"
  // without an initial body.
  void Run();
  KROBody* GetResult() const;
  // Image of a source cell, domain or (full duplication) piece of geometry;
  // null when it has none.
  KROGeometry* GetDuplicate(const KROGeometry* source) const;
  KROCell* GetDuplicateCell(const KROCell* source) const;
  KRODomain* GetDuplicateDomain(const KRODomain* source) const;

 private:
  struct Data;
  Data* _d;
};

// Data that services keep on cells outside the kernel (cutting marks, for
// one) follows duplication through followers: after each run of a
// duplicator, and after a face is replaced by its image, every follower is
// called with the source bodies (none for a face), the target body, the
// cells copied in that step as (source, image) pairs, and the image of any
// source cell or domain (null when it has none).
struct KRODuplicationEvent {
  std::vector<KROBody*> sources;
  KROBody* target = nullptr;
  std::vector<std::pair<KROCell*, KROCell*>> cells;
  std::function<KROGeometry*(const KROGeometry*)> image;
};
using KRODuplicationFollower = void (*)(const KRODuplicationEvent& event);
// Adds a follower (once; the same follower added again is ignored).
KRO_KERNEL_EXPORT void KROAddDuplicationFollower(KRODuplicationFollower follower);
KRO_KERNEL_EXPORT void KRORemoveDuplicationFollower(KRODuplicationFollower follower);

#endif
