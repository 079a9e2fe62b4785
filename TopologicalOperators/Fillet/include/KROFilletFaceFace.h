#ifndef KROFilletFaceFace_h
#define KROFilletFaceFace_h
// The initialisation of a constant fillet between two sets of faces (the
// left and the right faces, each with its body and shell; one shell or
// two, of a solid or of a skin). It makes the constant fillet's macro
// tool, asks the ribbon framework for every first solution rolling between
// the two sets, sorts each solution's steps into packets, keeps as rows the
// solutions whose steps lie on both sets, seeds the ribbon from the best
// row, checks that the seeded run is continuous, and once the ribbon has
// run seeds a further ribbon from a row it leaves uncovered, one per rim
// the sets share.
//
// Rows and inits: a row is one kept solution (its candidate steps, the
// chosen range first..last, 1-based, 0 when unset); an init is one packet
// of a row whose steps match the sets (its matching range and the packet's
// range in the row's list, and the index of its row). The inits follow
// their rows when the best row is moved to the front.
//
// Errors (TopologicalOperatorsInternalError): 0x2000f a null shell, an
// empty right set on the left shell; 0x20008 a left shell that is neither
// a solid's nor a skin's, a right shell of the other kind or of none;
// 0x20002 a face outside its set's shell, an in step of fewer than two or
// more than three supports in the redundancy tests. KROTopOpIntError 28
// "TopOpIntRibbonInitialization" when the seeded ribbon is not continuous.
// An initialisation owns its rows and ribbons: never copied.
#include <cstdint>
#include <vector>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KRORibInit.h"

class KROBlendRib;
class KROTopRibNuplet;

// A row or an init (indices 1-based into the row's steps, 0 when unset).
struct KROFaceFaceInit {
  KROListPtrKROTopRibNuplet nuplets;  // a row's candidate steps; empty for an init
  int32_t firstChosen = 0, lastChosen = 0;
  int32_t packetFirst = 0, packetLast = 0;  // an init's packet; 0 for a row
  KROBlendRib* ribbon = nullptr;            // the ribbon a row seeded
  int32_t row = 0;                          // a row's own index, an init's row (from 0)
  std::vector<int32_t> rims;                // the rims a seeding row's steps roll along
};

class KRO_BREPOPS_EXPORT KROFilletFaceFace : public KRORibInit {
 public:
  // `body` is the body the fillet is made in. Empty sets stand for every
  // face of their shell. The orientations (one per set) are kept for a
  // skin when one of them is 1 or -1, else computed.
  KROFilletFaceFace(double radius, KROBody* body, KROBody* leftBody, KRODomain* leftDomain,
                    const KROListPtrKROFace* leftFaces, KROBody* rightBody, KRODomain* rightDomain,
                    const KROListPtrKROFace* rightFaces, KROPLXJournalList* journal,
                    const KRORawCollint* orientations, KROBody::KROPropagationTypePr3 propagation);
  KROFilletFaceFace(const KROFilletFaceFace&) = delete;
  KROFilletFaceFace& operator=(const KROFilletFaceFace&) = delete;
  // The steps still held by rows go with it.
  ~KROFilletFaceFace() override;

  // Seeds the ribbon from the best row; nothing seeded when no solution
  // lies on both sets.
  void Init() override;
  // The rows' steps, the rows and inits, then the base's clean-up.
  void CleanUp() override;
  bool Seeded() const { return _seeded; }
  void Update(KROBody* body, KROPLXJournalList* journal, KROCellHashTable* table) override;
  void UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                      const KROListPtrKRODomain& otherDomains) override;
  // A step inside both its supports whose rolling supports lie one in each
  // set.
  bool IsMatching(KROTopRibNuplet* nuplet) override;
  // Drops the rows that the ribbons cover; the first row left (its index
  // in `row`, unchanged when none) answers true.
  bool StillValidInitalSolution(int* row) override;
  // The seeded ribbon first; then, once the ribbons handed out have run,
  // one more ribbon for each row they leave (sets meeting along separate
  // rims), seeded from that row. A row that cannot be seeded (no chosen
  // range, a run that is not continuous) or that rolls along no rim of
  // its own (each ribbon's steps on left and right faces sharing edges of
  // a rim no other ribbon rolls along) hands out the last ribbon again,
  // which the blend operator refuses; nothing when no row is left.
  KROTopRib* GetNextRib() override;

  // Checks the sets, fills empty ones, lists the support bodies and
  // shells, and computes the orientations when they are not given.
  void InitLocals(KROListPtrKROBody& bodies, KROListPtrKRODomain& domains);
  // Rows and inits of the solutions; the others' steps are deleted.
  void InitsSelection(int32_t count, KROListPtrKROTopRibNuplet* solutions);
  // 0 no solution, 1 matched (the analysis inits given), 2 confused only.
  int RibbonAnalysis(KROListPtrKROTopRibNuplet& candidates, std::vector<KROFaceFaceInit>& analysis);
  bool DegenerateInit(KROListPtrKROTopRibNuplet& candidates);
  // Moves to the front the first row whose chosen range has no step
  // outside, unless the first row's range lies wholly inside; its inits
  // follow it.
  void GetBestInitSelection();
  // Whether no init of the row after the first starts where the ribbon
  // could continue before it, and none but the last ends where it could
  // continue after it.
  bool ContinuousRibbonSolution(int32_t row, KROBlendRib* ribbon);
  bool RedundantInitSolution(KROListPtrKROTopRibNuplet& nuplets, KROListPtrKROTopRibNuplet& identical);
  bool RedundantInitSolution(int32_t candidate, KROListPtrKROTopRibNuplet& nuplets);
  bool SameSupports(const KROFaceFaceInit& row, KROListPtrKROTopRibNuplet& nuplets, std::vector<int32_t>& pairs);
  bool SameGeoNuplets(const KROFaceFaceInit& row, KROListPtrKROTopRibNuplet& nuplets,
                      const std::vector<int32_t>& pairs);
  bool ExoticIdenticalTracks(KROTopRibNuplet* n, KROTopRibNuplet* m);
  static void GetCommonSupports(KROTopRibNuplet* n, KROTopRibNuplet* m, std::vector<int32_t>& inN,
                                std::vector<int32_t>& inM);
  // Deletes the steps of every row but the first (whose chosen steps the
  // ribbon took).
  void CleanAllInits();
  // Deletes the steps of one row; nothing for an index past the last.
  void CleanInits(int32_t row);

  double GetRadius() const { return _radius; }
  int GetOrientationTuning() const { return _orientationTuning; }
  const KRORawCollint& GetOrientations() const { return _orientations; }
  const KROListPtrKROFace& GetLeftFaces() const { return _leftFaces; }
  const KROListPtrKROFace& GetRightFaces() const { return _rightFaces; }
  KROBody* GetLeftBody() const { return _leftBody; }
  KROBody* GetRightBody() const { return _rightBody; }
  KRODomain* GetLeftDomain() const { return _leftDomain; }
  KRODomain* GetRightDomain() const { return _rightDomain; }
  const std::vector<KROFaceFaceInit>& GetRows() const { return _rows; }
  const std::vector<KROFaceFaceInit>& GetInits() const { return _inits; }

 protected:
  // The constant fillet's macro tool on the support bodies and shells.
  virtual void CreateMacroTool(KROListPtrKROBody& bodies, KROListPtrKRODomain& domains);
  KROListPtrKROBody _supportBodies;
  KROListPtrKRODomain _supportDomains;
  std::vector<KROFaceFaceInit>& Rows() { return _rows; }
  std::vector<KROFaceFaceInit>& Inits() { return _inits; }

 private:
  // Adds a row for the solution and its inits to the arrays given.
  static void UpdateInits(KROListPtrKROTopRibNuplet& solution, const std::vector<KROFaceFaceInit>& analysis,
                          std::vector<KROFaceFaceInit>& inits, std::vector<KROFaceFaceInit>& rows);
  static void DeleteAll(KROListPtrKROTopRibNuplet& list);
  // A new ribbon from the row's chosen steps; null when the row cannot be
  // seeded (the ribbon made, if any, stays in the initialisation's keeping).
  KROBlendRib* SeedFurtherRow(int32_t row);
  // The rims (chains of edges that a left and a right face share, joined
  // at their vertices, numbered from 0) that the row's chosen steps inside
  // their supports roll along: those holding an edge that the step's left
  // and right faces share. Sorted, each once.
  std::vector<int32_t> RimsOf(const KROFaceFaceInit& row);
  // The edges the sets share and the rim of each, found once.
  void FindRims();
  std::vector<KROEdge*> _rimEdges;
  std::vector<int32_t> _rimOfEdge;
  bool _rimsFound = false;

  int _orientationTuning = 1;
  double _radius;
  KRORawCollint _orientations;
  KROListPtrKROFace _leftFaces, _rightFaces;
  KRODomain* _leftDomain;
  KRODomain* _rightDomain;
  KROBody* _leftBody;
  KROBody* _rightBody;
  std::vector<KROFaceFaceInit> _rows;
  std::vector<KROFaceFaceInit> _inits;
  KROBody::KROPropagationTypePr3 _propagation;
  bool _seeded = false;
  bool _handedOut = false;  // the seeded ribbon was handed out
};

#endif
