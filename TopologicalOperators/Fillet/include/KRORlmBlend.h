#ifndef KRORlmBlend_h
#define KRORlmBlend_h
// The relimitation of blend ribbons against the body: the relimitation
// driver the blend operator creates for its blend ribbons. On top of the
// generic driver it closes the ends left open on a skin's free border by
// planar ribbons (skin closing ribbons), builds planar ribbons on the other
// support between connected relimitation ribbons that leave it open
// (support closing ribbons), answers the blend-specific questions of the
// driver (scar partners, closure, the next ribbon along the relimited
// blend ribbon, connection across support domains) and keeps what the
// operator's disconnection reads: the splitting edges with the side to
// delete of each, the journal reports of the edges created inside and
// outside the relimitation.
#include "KROBlendRlm.h"
#include "KROBrepOpsExport.h"
#include "KROPlanarRibMaker.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROVertex.h"

class KROBlendTopOp;
class KROMathVector;
class KROPLXJournalList;
class KRORlmNuplet;
class KRORlmRib;
class KROTopRibNuplet;

class KRO_BREPOPS_EXPORT KRORlmBlend : public KROBlendRlm {
 public:
  // The relimit skin mode (set: a closed relimitation splits the skin along
  // its tracks; clear: the joined ends are merged) and the operator that
  // owns the driver (not owned; it extrapolates blend ribbons when the
  // driver asks).
  explicit KRORlmBlend(unsigned char splitSkin = 1, KROBlendTopOp* op = nullptr);
  // Cleans the disconnection marks of the support closing ribbons' tracks,
  // deletes those ribbons, the planar ribbons still held and their makers.
  ~KRORlmBlend() override;
  // The driver owns ribbons and makers: not copied.
  KRORlmBlend(const KRORlmBlend&) = delete;
  KRORlmBlend& operator=(const KRORlmBlend&) = delete;

  // The complementary faces the sewing joins back: the framework's (those
  // the exit nuplets' extrapolation edge ribbons ran on), then those the
  // ribbons' own steps ran on (a blend whose ends stand outside the faces
  // it ends on: their complements grow them by its sections).
  KROSewingCompl& GetCompl();

  // ---- the driver's blend answers
  // Scars 2k - 1 and 2k are partners; equal scars need the same relative
  // orientation; 0 or one ribbon is always compatible. Compatible ribbons
  // answer 1 only when their macro tools share support domain 1 or 2.
  int HasCompatibleNumScar(KRORlmRib* a, KRORlmRib* b) override;
  // The generic closure; when it fails without rewinding, an end that the
  // specifications made inactive is cleared (status raised by 6).
  int CheckIfClosed(int& status) override;
  // The connexions' answer; with `search`, the first other ribbon touched
  // by the relimited blend ribbon's track further along it.
  KRORlmRib* GetNextRib(int d, KRORlmRib* ribbon, bool search) override;
  // The generic merge, then the internal cuttings of the support closing
  // ribbons.
  void UpdateCuttingsAndMerge() override;
  // The generic answer when the two ribbons' other supports lie in one
  // domain; across two domains 1 only when neither nuplet is an exit
  // nuplet (and the generic answer is not 0), else 0.
  virtual int CanBeConnected(KRORlmRib* a, KRORlmNuplet* na, int da, KRORlmRib* b, KRORlmNuplet* nb, int db);
  // A's end 1 against B's start.
  int CanBeConnected(KRORlmRib* a, KRORlmRib* b);
  using KROBlendRlm::CanBeConnected;

  // ---- closing ribbons
  // Every driver ribbon end still to propagate gets a planar ribbon from
  // its skin contact into the skin (false when the skin support there is
  // not a face).
  bool CompleteSkinRelimitation();
  // Planar ribbons on the other support between connected ribbons that
  // leave it open; false on a connexion it cannot resolve.
  bool CompleteSupportRelimitation();
  // Clears the free direction of each (ribbon, end) that lies on a free
  // border of its other support.
  void UnsetFreeDirections(KRORawCollPV& ribs, KRORawCollint& sides);
  // Moves the first live exit nuplet end one nuplet inwards and answers
  // false; true when no end is an exit nuplet. A single such nuplet raises
  // 0x20011.
  bool RemoveOutEndings();
  // The end vertices on free borders of the (ribbon, end) pairs; lists of
  // different sizes raise 0x20006.
  void ConvertRibAndDirToVertex(KRORawCollPV& ribs, KRORawCollint& sides, KROListPtrKROVertex& vertices);
  void ConvertVertexToRibAndDir(KROListPtrKROVertex& vertices, KRORawCollPV& ribs, KRORawCollint& sides);

  // ---- what the disconnection reads
  bool HasSplittingEdges() const { return _splittingEdges.Size() > 0; }
  KROListPtrKROEdge& GetSplittingEdges() { return _splittingEdges; }
  KRORawCollint& GetSideToDel() { return _sidesToDelete; }
  void SetEdgeReporting(KROPLXJournalList* journal) { _edgeReporting = journal; }
  KROPLXJournalList* GetEdgeReporting() const { return _edgeReporting; }
  // The tracks of the driver's ribbons (skin closing ribbons on their
  // skin, the others on their other support), then those of the support
  // closing ribbons, reported created.
  void RecordCreatedInEdges(KROPLXJournalList* journal, KROListPtrKROEdge& edges);
  // The tracks of the macro tools' special nuplets on their other support,
  // each reported created (21) from its support cell once.
  void RecordCreatedOutEdges(KROPLXJournalList* journal, KROListPtrKROEdge& edges);

  const KROListPtrKROTopRib& GetSkinClosingRibs() const { return _skinClosing; }
  const KROListPtrKROTopRib& GetSupportClosingRibs() const { return _supportClosing; }
  KROBlendTopOp* GetOperator() const { return _operator; }

 private:
  bool CloseSupport(KRORlmRib* rib, int end, KROEndShellFunction function, const KROMathVector* first,
                    const KROMathVector* second, KRORlmRib* next);
  bool IncompleteRelim(KRORlmRib* a, KRORlmRib* b);
  bool GetGeoDirection(KRORlmRib* rib, int end, KROMathVector& d1, KROMathVector& d2);
  bool IsReached(KRORlmRib* rib, int end) const;
  bool IsSkinClosing(KROTopRib* rib) const { return _skinClosing.Locate(rib) > 0; }

  KROBlendTopOp* _operator;
  std::vector<std::unique_ptr<KROPlanarRibMaker>> _makers;
  KROListPtrKROTopRib _skinClosing;
  KROListPtrKROTopRib _supportClosing;
  KROListPtrKROTopRib _reached;
  KRORawCollint _reachedSides;
  KROListPtrKROEdge _splittingEdges;
  KRORawCollint _sidesToDelete;
  KROPLXJournalList* _edgeReporting = nullptr;
};

#endif
