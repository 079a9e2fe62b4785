#ifndef KROhkBorderMapping_h
#define KROhkBorderMapping_h
// The border of a thickened skin as the image of the input skin's border:
// for every closed border loop of the input (its cells as vertex, edge,
// vertex, edge, ...), the positions of their images among the cells of the
// result's border, whether each input cell has exactly one image
// (isotopological) and the journal's account of the result's border cells.
// The skin's domain driver makes one per domain after the rebuild; the
// per-body driver appends the mappings of its domains; two runs' mappings
// are related by Merge.
//
// The mapping owns its arrays only; the cells are the input's and the
// result's.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROCell;
class KROEdge;
class KROPLXJournalInfo;
class KROPLXJournalList;
class KROPLXOutput;
class KROhkContext;
class KROhkSkinBorderVRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkBorderMapping {
 public:
  KROhkBorderMapping() = default;
  KROhkBorderMapping(const KROhkBorderMapping&) = delete;
  KROhkBorderMapping& operator=(const KROhkBorderMapping&) = delete;
  ~KROhkBorderMapping() { Clean(); }

  // The run (its skin-border vertex reps, edge and face reps), its journal
  // (may be null) and the journal type and information of offset faces
  // (23 with the modification's information; 21 in the shell operator's
  // runs).
  void Init(KROhkContext* context, KROPLXJournalList* journal, int16_t journalType, const KROPLXJournalInfo* info);
  // Maps every border cycle of the run. Internal errors 13 (7801 to 7815)
  // where the run's reps do not make a border.
  void GenerateMapping();
  // Reports the result's border cells from the input's.
  void UpdateJournal();
  // Appends the other's arrays (its image positions shifted by this
  // mapping's image count); not isotopological when the other is not.
  void Append(const KROhkBorderMapping& other);
  // Relates two mappings: order 1 when m1 is isotopological, else -1 when
  // m2 is (the two exchanged), else 0 (nothing written). The outputs take
  // the non-isotopological side's (m2's) component and cycle sizes, the
  // images of m1 and of m2, and m2's first and last image positions.
  static void Merge(const KROhkBorderMapping* m1, const KROhkBorderMapping* m2, std::vector<int32_t>& componentSizes,
                    std::vector<int32_t>& cycleSizes, std::vector<KROCell*>& images1,
                    std::vector<KROCell*>& images2, std::vector<int32_t>& firstImages,
                    std::vector<int32_t>& lastImages, int16_t& order);
  void Dump(KROPLXOutput& output) const;
  // Empties the arrays, forgets the run and the journal.
  void Clean();

  int16_t IsIsotopological() const { return _isotopological; }
  const std::vector<int32_t>& GetConnectedCompSizes() const { return _connectedCompSizes; }
  const std::vector<int32_t>& GetCycleSizes() const { return _cycleSizes; }
  const std::vector<KROCell*>& GetInitBd() const { return _initBd; }
  const std::vector<KROCell*>& GetImageBd() const { return _imageBd; }
  const std::vector<int32_t>& GetFirstImages() const { return _firstImage; }
  const std::vector<int32_t>& GetLastImages() const { return _lastImage; }

 private:
  // The element that follows the first of the cycle whose border edge has
  // an image (its image vertex rep and edge out), null when none has.
  KROhkSkinBorderVRep* FindLoopStart(KROhkSkinBorderVRep* start, int mark, KROhkVertexRep*& imageVRep,
                                     KROEdge*& imageEdge);
  void ComputeMappingForCurrentLoop(KROhkSkinBorderVRep* start, KROhkVertexRep* startImage, KROEdge* previousImage,
                                    int mark);
  int32_t FindNewEdgesBetween2Images(KROEdge* previousImage, KROhkVertexRep* a, KROhkVertexRep* b);
  // The image of the border edge of C towards N: the edge and its ends on
  // C's and N's sides (final vertex reps); false when it has none.
  bool ImageOf(KROhkSkinBorderVRep* c, KROhkSkinBorderVRep* n, KROEdge*& image, KROhkVertexRep*& p0,
               KROhkVertexRep*& p1, int finalPoint);
  void AppendImage(KROCell* cell);

  KROhkContext* _context = nullptr;
  KROPLXJournalList* _journal = nullptr;
  int16_t _journalType = 23;
  const KROPLXJournalInfo* _journalInfo = nullptr;
  std::vector<int32_t> _connectedCompSizes;
  std::vector<int32_t> _cycleSizes;
  std::vector<KROCell*> _initBd;
  std::vector<KROCell*> _imageBd;
  std::vector<int32_t> _firstImage;
  std::vector<int32_t> _lastImage;
  int16_t _isotopological = 1;
};

#endif
