#ifndef KROMultiRibbonFillet_h
#define KROMultiRibbonFillet_h
// The fillet and chamfer driver on a solid. The caller makes it on the
// input body, the result body and the report journal, appends its edge
// requests one by one (each with its blend parameters or none) and calls
// Run. Each request becomes a ribbon initialisation; requests that cover
// each other are merged into one; the edge requests are ordered where they
// meet at vertices (the larger fillet first, the smaller stopping on it) and
// run one blend operator per request (per wire of requests when grouping
// by wire is on), after one operator per tritangent request. Between two
// operators the edges that the requests still to run rely on are followed
// through an edge-report journal, so that each
// later request is moved onto the result of the earlier ones, and the faces
// the earlier fillets made become stopping faces of the later related ones.
//
// Face-face requests run first, one operator each, then the edge requests.
//
// Errors: TopologicalOperatorsInternalError 0x2000f for a request without
// chain, a face-face request on a body that is not a support body or
// without shell, a fillet request whose radius varies (its initialisation is not
// built yet), a segmented request after unsegmented ones or the reverse,
// two different requests of one edge (faces, radius or propagation) and an
// edge request on an edge without two faces;
// KROTopOpInError 52 "TopOpInRibbonVariableSelection" for a wire holding a
// variable fillet that cannot be ordered; KROTopOpIntError 26
// "TopOpIntRibbonRelimitation", before the body changes, for requests whose
// chains meet at a vertex (their ribbons are not relimited against each
// other yet); the errors of the ordering, of
// the merges and of every operator pass unchanged, after the operators and
// initialisations made so far are deleted. After a refused append the
// driver holds its former requests; after a failed run of a single
// operator the body holds its former cells and domains.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "KROBlendParams.h"
#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KROEdgeRibbon.h"
#include "KROFace.h"
#include "KROFilletTritg.h"
#include "KRORawColl.h"

class KROBlendTopOp;
class KROChamferRibbon;
class KROEdge;
class KROEdgeFilletRibbon;
class KROPLXJournalFilter;
class KROPLXJournalList;
class KRORibInit;
class KROVertex;

class KRO_BREPOPS_EXPORT KROMultiRibbonFillet {
 public:
  // The input body becomes the first support body (when not null). Group by
  // wire when the environment variable "TORVALE" is set.
  KROMultiRibbonFillet(KROBody* input, KROBody* result, KROPLXJournalList* journal);
  KROMultiRibbonFillet(KROBody* result, KROPLXJournalList* journal);
  // The driver owns its operators, initialisations and lazy requests:
  // never copied.
  KROMultiRibbonFillet(const KROMultiRibbonFillet&) = delete;
  KROMultiRibbonFillet& operator=(const KROMultiRibbonFillet&) = delete;
  // The caller's requests stay; everything the driver made goes.
  ~KROMultiRibbonFillet();

  // An edge request (fillet of constant radius, or a chamfer), the blend
  // parameters copied into its initialisation when given. A request that
  // covers an earlier one, or that an earlier one covers, is merged into
  // it.
  void AppendEdgeFillet(KROEdgeRibbon* ribbon, KROBlendParams* params);
  void AppendChamfer(KROChamferRibbon* ribbon, KROBlendParams* params);
  // A tritangent fillet request: the ball of unknown radius touching the
  // left, the guide and the right face set (each with its body and shell;
  // an empty set stands for every face of its shell), with the blend
  // parameters copied when given and the supports' orientations (kept on a
  // skin only). The k-th set's body must be a support body already or join
  // a list of k - 1 bodies; a null body or shell raises 0x2000f. The
  // short form takes the shells of the sets' first faces in the body. Its
  // operator runs before the edge requests'.
  void AppendTritgFillet(const KROFilletTritg::FaceSet& left, const KROFilletTritg::FaceSet& guide,
                         const KROFilletTritg::FaceSet& right, KROBlendParams* params,
                         const KRORawCollint* orientations, int32_t propagationType);
  void AppendTritgFillet(KROBody* body, const KROListPtrKROFace& left, const KROListPtrKROFace& guide,
                         const KROListPtrKROFace& right, int32_t propagationType, KROBlendParams* params = nullptr);
  // A constant fillet request made and kept by the driver: the chain through
  // the edge in the first support body.
  void AppendEdgeFilletLazy(double radius, KROEdge* edge, int32_t propagationType);
  // Over the first min(radii, edges) pairs: each pair continues the
  // current request when its edge lies in the request's chain, else the
  // request is appended and a new one starts from the pair.
  void AppendEdgeFilletLazy(const std::vector<double>& radii, const KROListPtrKROEdge& edges,
                            int32_t propagationType);
  // A constant fillet between two sets of faces, each with its body and
  // shell (an empty set stands for every face of its shell); the bodies
  // must be support bodies (the first joins an empty list, the second a
  // list of one), the shells given: 0x2000f otherwise, nothing recorded.
  // The orientations (one per set) are kept for a skin only.
  void AppendFaceFaceFillet(double radius, KROBody* leftBody, KRODomain* leftShell, const KROListPtrKROFace& left,
                            KROBody* rightBody, KRODomain* rightShell, const KROListPtrKROFace& right,
                            KROBlendParams* params, const KRORawCollint* orientations,
                            KROBody::KROPropagationTypePr3 propagation);
  // The same with the shells of each set's first face (a set must not be
  // empty then: 0x2000f).
  void AppendFaceFaceFillet(double radius, KROBody* leftBody, const KROListPtrKROFace& left, KROBody* rightBody,
                            const KROListPtrKROFace& right, const KRORawCollint* orientations,
                            KROBody::KROPropagationTypePr3 propagation);

  // Sorts, runs one operator per group of edge initialisations, and
  // completes the result body. `preview` makes every request segmented.
  void Run(bool preview);

  int32_t GetNbInitialisations() const { return static_cast<int32_t>(_inits.size()); }
  KRORibInit* GetInitialisation(int32_t index) const { return _inits[static_cast<size_t>(index - 1)].get(); }
  bool IsSegmented() const { return _segmented; }
  bool IsGroupedByWire() const { return _groupByWire; }
  // The faces the fillets made, each once.
  const KROListPtrKROFace& GetGeneratedFaces() const { return _generatedFaces; }

  // The edge initialisations in their run order (edges on two faces only,
  // one per edge, identical second requests dropped), and the others.
  void Sort(std::vector<KRORibInit*>& edgeInits, std::vector<KRORibInit*>& otherInits);

 private:
  // One record per sorted edge initialisation.
  struct Relation {
    KRORibInit* init = nullptr;
    KROListPtrKROFace faces;
    std::vector<int32_t> related;  // 1-based record positions
    int null = 0;
    int32_t wireId = 0;
  };
  // The record attached to an edge while it is sorted.
  struct EdgeRecord {
    KROEdge* edge = nullptr;
    KROFace* faces[2] = {nullptr, nullptr};
    double radius = 0;
    int32_t propagation = 0;
    KRORibInit* init = nullptr;
  };

  void AppendEdgeRequest(KROEdgeRibbon* ribbon, KROBlendParams* params, bool chamfer);
  bool CompareAndModify(KRORibInit* init, KROEdgeRibbon* ribbon);
  void AddSupportBody(KROBody* body);
  void GetInitSpecificationsToBePerformed(std::vector<KRORibInit*>& remaining, std::vector<KRORibInit*>& group);
  bool DefineWireOrderOfInits(std::vector<KRORibInit*> candidates, std::vector<KRORibInit*>& wire, int32_t budget);
  bool ValidWireOfInits(const std::vector<KRORibInit*>& wire) const;
  void RunEdgeFillet(KROBlendTopOp* op, std::vector<KRORibInit*>& remaining);
  // One face-face operator; the face-face initialisations still waiting
  // follow the edges they keep through it.
  void RunFaceFaceFillets(KROBlendTopOp* op, std::vector<KRORibInit*>& waiting);
  // Runs one operator, the errors of the kernel and of the geometric
  // algorithms met inside mapped to the ribbon operator's (26, 23).
  static void RunMapped(const std::function<void()>& run);
  bool UpdateOperateur(KROBlendTopOp* op);
  void UpdateCurrentRelations(KROBlendTopOp* op);
  void UpdateGeneratedFaces(Relation& record);
  Relation* RecordOf(KRORibInit* init);
  // Whether the chains of two of the initialisations share a vertex.
  static bool ChainsMeet(const std::vector<KRORibInit*>& inits);
  // Moves into the group every remaining initialisation whose chain meets
  // the chain of one in the group, directly or through others moved.
  // Chains of opposite convexity at every vertex they share are left to
  // operators of their own, the odd one run after the other as it stops on
  // it.
  void AddMeetingInits(std::vector<KRORibInit*>& remaining, std::vector<KRORibInit*>& group) const;
  // Whether the two initialisations' chains share vertices only where one
  // chain's edge is convex and the other's concave.
  bool ConvexityChangesWhereMeeting(KRORibInit* first, KRORibInit* second) const;
  void CleanUp();
  void CleanUpAttributes() { _records.clear(); }
  // After a run that holds: the run's reports move into the caller's
  // journal and the shells the operators replaced are removed.
  void Keep();

  std::vector<Relation> _relations;
  KROListPtrKROFace _generatedFaces;
  std::vector<std::unique_ptr<KROEdgeRibbon>> _lazyRibbons;
  bool _segmented = false;
  std::vector<std::unique_ptr<KROBlendTopOp>> _edgeOperators;
  std::vector<std::unique_ptr<KROBlendTopOp>> _faceFaceOperators;
  std::vector<std::unique_ptr<KRORibInit>> _inits;
  std::unique_ptr<KROPLXJournalFilter> _filter;
  KROPLXJournalList* _journal;
  // The run's own journal (when the caller gave one): the initialisations
  // and operators report there, and the reports reach the caller's journal
  // only once the whole run holds.
  std::unique_ptr<KROPLXJournalList> _work;
  // The shells the operators replaced, out of the body: removed once the
  // whole run holds, put back when it fails.
  KROListPtrKRODomain _held;
  // The faces the sewings gave up or cut away, out of the body: removed
  // once the whole run holds, put back when it fails.
  std::vector<KROFace*> _heldFaces;
  KROBody* _result;
  KROListPtrKROBody _supportBodies;
  std::vector<EdgeRecord> _records;
  bool _groupByWire;
};

#endif
