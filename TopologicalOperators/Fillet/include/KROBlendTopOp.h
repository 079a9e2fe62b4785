#ifndef KROBlendTopOp_h
#define KROBlendTopOp_h
// The ribbon operator of every blend: given one or more blend
// initialisations it computes one blend ribbon from each, exports their
// faces into one skin shell of the result body, relimits the ribbons
// against their supports and sews the skin into the support shells,
// reporting each change in the operator's journal. The fillet driver makes
// one operator per group of edge requests.
//
// Errors: KROTopOpIntError 28 "TopOpIntRibbonInitialization" when an
// initialisation gives no ribbon (or one initialisation gives several), 27
// "TopOpIntRibbonLocalReorder" when a ribbon cannot be exported, 26
// "TopOpIntRibbonRelimitation" when the relimitation fails, a volume
// shell is no volume once sewn, or the body fails the body check at the
// end of the run, or when the ribbons close round a vertex of the body
// (three fillets at a corner of a box) whose corner is left without a
// filling face; every numbered internal or input error inside the run
// becomes 23 "TopOpIntRibbonInternalError". After an error raised before
// the sewing the body holds its former cells and domains.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRORawColl.h"
#include "KRORibTopOp.h"

class KROBlendFillCorner;
class KROBlendRib;
class KROBlendRibCornerEdge;
class KROPLXJournalList;
class KRORlmBlend;
class KRORlmMacroTool;
class KROShell;

class KRO_BREPOPS_EXPORT KROBlendTopOp : public KRORibTopOp {
 public:
  KROBlendTopOp(KROPLXJournalList* journal, KROBody* body);
  ~KROBlendTopOp() override;
  // Owns its relimitation objects: never copied.
  KROBlendTopOp(const KROBlendTopOp&) = delete;
  KROBlendTopOp& operator=(const KROBlendTopOp&) = delete;

  KROBlendRib* GetCurrentBlendRib() const;
  KROBlendRib* GetBlendRib(int32_t index) const;
  void SetEdgeReporting(KROPLXJournalList* journal) { _edgeJournal = journal; }
  KROPLXJournalList* GetEdgeReporting() const { return _edgeJournal; }
  // The faces of the body that the sewing gives up or cuts away are held
  // there, out of the body, for the caller to remove once its whole run
  // holds or to put back when it fails (the checks after the sewing may
  // still refuse). Without it the sewing removes them at once.
  void SetHeldFaces(std::vector<KROFace*>* held) { _heldFaces = held; }
  // The skin shell the ribbons' faces go to (null before the export).
  KROShell* GetSkinShell() const { return _skin; }
  // The shell the skin was sewn into last (null before the sewing).
  KRODomain* GetSewnShell() const { return _sewn; }

  // The ribbons: each initialisation run once, each new ribbon propagated
  // both ways.
  virtual void ComputeBlendRibbon();
  // Exports every ribbon into the skin shell (made on the first call);
  // with several ribbons, looks for the corner they close round.
  virtual KROShell* CreateBlendRibbon();
  // The corner where the ribbons' chains meet at one vertex and the faces
  // at that vertex (of the first ribbon's first support shell) are as many
  // as the ribbons: on each face the two ribbons rolling on it cross once,
  // and each ribbon's corner edge runs from its crossing on one face to its
  // crossing on the next. Answers whether the corner closed (one corner
  // edge per face, handed to the corner filler and run).
  bool ManageIntersection();
  // Three constant fillets of one radius on the three convex edges of a
  // vertex where three planes meet: the ball of that radius touching the
  // three planes rounds the corner. Each ribbon is cut at the section
  // through the ball's centre (its steps beyond it go), so that its blend
  // face ends on the great circle arc between the ball's contacts with its
  // two faces. Answers whether the ribbons were cut.
  bool CutAtBallCorner();
  // Once the ribbons cut at the ball's sections are exported: their faces'
  // corners at each contact become one vertex and the ball's face, the
  // spherical triangle bounded by their three end edges, joins the skin.
  // Answers the face (null when the skin does not close round it).
  KROFace* FillBallCorner();
  // The corner filler once the ribbons closed round a vertex, else null.
  const KROBlendFillCorner* GetCorner() const { return _corner.get(); }
  // Relimits the ribbons against their supports; false only when the
  // failure is not raised.
  virtual bool RelimitBlendRibbon();
  virtual void DisconnectBlendRibbon();
  // Sews the skin into the shells of the supports (`first`, or all of them
  // when 0), the side negated when `flip` is set for the skin shell.
  virtual void SewBlendRibbon(int32_t first, int flip);
  // The relimitation macro tools of ribbon `index` (0: the current one),
  // one entry per support position; the tools are built for every ribbon
  // on the first call, one per support domain. A border support without
  // tool raises 0x20002.
  void GetRlmMacroTool(KRORawCollPV& tools, int32_t index);

  void CleanUp() override;

 protected:
  void ComputeRibbon() override;
  void CreateRibbon() override;

 private:
  KROTopRib* GetNextRibBlend();
  void ReleaseRelimitation();
  void ReleaseCorner();

  KROShell* _skin = nullptr;
  KRODomain* _sewn = nullptr;
  int _sewingOption = 0;
  std::unique_ptr<KRORlmBlend> _relimitation;
  std::vector<std::unique_ptr<KRORlmMacroTool>> _rlmTools;
  KROListPtrKRODomain _rlmDomains;
  KROPLXJournalList* _edgeJournal = nullptr;
  std::vector<KROFace*>* _heldFaces = nullptr;
  int _sewingSign = 1;
  // The side each support of the current ribbon keeps, read before the
  // relimitation cuts the support faces the ribbon's steps name.
  std::vector<int16_t> _sidesToKeep;
  int32_t _currentInit = 0;
  // Initialisations that gave no ribbon in the last computation.
  int32_t _barren = 0;
  std::unique_ptr<KROBlendFillCorner> _corner;
  // The ball rounding the corner once the ribbons were cut at it.
  bool _ball = false;
  double _ballCentre[3] = {0, 0, 0};
  double _ballRadius = 0;
  double _ballNormals[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  KROVertex* CornerVertex() const;
  // Every ribbon a chamfer: a corner they close needs no filling face.
  bool FlatCorner() const;
  std::vector<std::unique_ptr<KROBlendRibCornerEdge>> _cornerEdges;
  int _deliveryMode = 1;
};

#endif
