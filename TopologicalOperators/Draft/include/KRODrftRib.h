#ifndef KRODrftRib_h
#define KRODrftRib_h
// The draft ribbon: the one object through which a draft sees its rolling
// ribbon, a neutral-line ribbon (draft type 0) or a reflect-line ribbon
// (draft types 1 and 2). It owns the ribbon (not its macro tool, which the
// draft deletes after it), answers every question that depends on the
// kind from the right family, and keeps what the draft shares with it: the
// contact edges where relimitation runs start, the supports of the ribbon
// on the initial body, the outer relimitation candidate faces and the
// border edges to skip.
//
// A draft type other than 0, 1 or 2, and a question the kind cannot
// answer, raise KROTopOpIntError 15 "TopOpIntBadTopology".
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROMathBox.h"
#include "KROSurParam.h"
#include "KROBody.h"
#include "KRODomain.h"
#include "KROMathVector.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROTopRibPool.h"

class KROBody;
class KROCurve;
class KRODomain;
class KROEdge;
class KROFace;
class KRODraftSurfaceComputer;
class KROMathSetOfPointsND;
class KROGeoFactory;
class KROLoop;
class KROPLXJournalList;
class KROTopRibGeoNuplet;
class KROParting;
class KROPCurve;
class KRORelimCandidateFaces;
class KRORibMultiInitManager;
class KRORlmRib;
class KROSupContact;
class KROSurface;
class KROTopRib;
class KROTopRibMacroTool;
class KROTopRibNuplet;
class KROTopRibSupport;
class KROVertex;

// One export segment of a draft ribbon: a run of steps sharing one
// solution whose tracks lie where a draft face can be built.
struct KRODrftRibExportData {
  int32_t start = 0, end = 0;
  // On the pcurve generating the draft surface; the inner ones where the
  // steps meet; direction 1 when they increase from start to end.
  KROCrvParam startParam, endParam;
  std::vector<KROCrvParam> inner;
  int direction = 1;
  // Per side (0 convex, 1 concave): the transversal edges at either end
  // (1 or 2) and where a border of 2 is split.
  int startCount[2] = {1, 1}, endCount[2] = {1, 1};
  double startRatio[2] = {0.0, 0.0}, endRatio[2] = {0.0, 0.0};
  // Per side: 0 when the surface closes there (no top edge).
  bool topEdge[2] = {true, true};
  KROSurface* surface = nullptr;
  int surfaceOrientation = 0;
  // (pcurve parameter, surface u) pairs of the draft surface.
  std::shared_ptr<KROMathSetOfPointsND> map;
  int code = 0;
  int16_t relimitationOrientation = 0;
  // Per end (0 the start, 1 the end): where the neighbouring segment's
  // plane meets this segment's plane along a line through their common
  // corner (B's sides), the surface u of the corner and the slope du/dv of
  // that line on the surface; the transversal edge there runs on it.
  bool corner[2] = {false, false};
  double cornerU[2] = {0.0, 0.0}, cornerSlope[2] = {0.0, 0.0};
};

// The support edges of a segment being built: the ribbon's tracks on the
// initial faces (one per run of steps on one track) and the same edges as
// edges of the draft face with their pcurves there, the generating pcurve
// once per support face, the initial faces, and the break parameters (the
// segment's start, inner parameters and end on the generating pcurve, in
// the segment's direction).
struct KRODrftSupportEdges {
  std::vector<KROEdge*> trackEdges, draftSupportEdges;
  std::vector<KROPCurve*> supportPCurves, draftPCurves;
  std::vector<KROFace*> supportFaces;
  std::vector<KROCrvParam> breaks;
};

// The edges bounding the draft face of one side of a segment: two borders
// along the segment (on the convex side the top edge first and the support
// border second, on the concave side the other way round) with their
// pcurves on the draft surface, the transversal edges at the segment's
// start and end (two slots each, the second empty where one edge does)
// and the transversal pcurve of each end.
struct KRODrftBorderEdges {
  std::vector<KROEdge*> first, second;
  KROEdge* start[2] = {nullptr, nullptr};
  KROEdge* end[2] = {nullptr, nullptr};
  std::vector<KROPCurve*> firstPCurves, secondPCurves;
  KROPCurve* transversal[2] = {nullptr, nullptr};
};

// A rule line that starts the relimitation of a closed draft ribbon: the
// part of a curve (a pcurve on the draft surface, later on the relimited
// face) from a height's end to the support line, the side (2 the high,
// convex one; 1 the low, concave one), the draft face of that side and the
// initial face under the segment's first support edge.
struct KRORuleLineForRelimInit {
  KROCurve* curve = nullptr;
  KROCrvLimits limits;
  int side = 0;
  KROFace* face = nullptr;
  KROFace* supportFace = nullptr;
};

class KRO_BREPOPS_EXPORT KRODrftRib {
  KRO_DECLARE_CLASS_POOL(KRODrftRib)
 public:
  // Which side of the draft gets faces along the steps.
  enum SupportEdgeType { ConcaveOnly = 0, ConvexOnly = 1, BothSides = 2, PerStretch = 3 };
  // The skin of a mono draft, or of the second side of a bi draft.
  enum SkinType { MonoSkin = 0, BiSkin = 1 };
  // Draft types: neutral, and the two reflect kinds.
  enum { NeutralDraft = 0, ReflectDraft = 1, ReflectDraftBoth = 2 };

  // The macro tool of the type's family on the creation body and the
  // supports' bodies, shells and orientations, given the pull direction,
  // the angle (degrees), the faces to draft and (neutral type) the neutral
  // faces, and the parting element when there is one. A neutral draft
  // without neutral faces, a macro tool failing its validity check, or
  // another type raise KROTopOpIntError 15, nothing built.
  KRODrftRib(KROBody* creationBody, const std::vector<KROFace*>& facesToDraft, const KROListPtrKROBody& bodies,
             const KROListPtrKRODomain& domains, const KRORawCollint* orientations, const KROMathVector& pull,
             double angle, int draftType, KROParting* parting, const std::vector<KROFace*>& neutralFaces);
  // Deletes the ribbon (not its macro tool) and what the ribbon owns.
  ~KRODrftRib();
  KRODrftRib(const KRODrftRib&) = delete;
  KRODrftRib& operator=(const KRODrftRib&) = delete;

  int GetDraftRibbonType() const { return _type; }
  int GetSelfXType() const { return _selfX; }
  void SetSelfXType(int type) { _selfX = type; }
  void SetSkinType(int type) { _skinType = type; }
  int GetSkinType() const { return _skinType; }
  KRODomain* GetSkin() const { return _skin; }
  KROTopRibMacroTool* GetMacroTool() const;
  void SetMacroTool(KROTopRibMacroTool* macroTool);
  KROTopRib* GetRibbon() const { return _ribbon.get(); }

  // ---- the wrapped ribbon
  int32_t GetStartOfRib() const;
  int32_t GetEndOfRib() const;
  int IsClosed() const;
  KROListPtrKROTopRibNuplet& GetNupletList();
  int32_t GetNbNuplets() const;
  // 1-based; outside raises TopologicalOperatorsInternalError 0x20011.
  KROTopRibNuplet* GetNuplet(int32_t i) const;
  int32_t GetNupletIndex(const KROTopRibNuplet* nuplet) const;
  void RemoveUnusedNuplets(int direction);
  // The relimitation ribbon relimits this ribbon.
  void UpdateRibToRelimit(KRORlmRib* relimitation);
  void SetInvertRelimNuplet(bool invert) { _invertRelim = invert; }
  bool GetInvertRelimNuplet() const { return _invertRelim; }

  // ---- bookkeeping shared with the draft
  const std::vector<KROEdge*>& GetListOfContactEdges() const { return _contactEdges; }
  const std::vector<KROTopRibSupport*>& GetListOfInitialSupports() const { return _initialSupports; }
  std::vector<KROEdge*>* GetBorderEdgesToSkipInRCF() const { return _borderEdges.get(); }
  // Once each.
  void AddOuterRCF(KRORelimCandidateFaces* faces);
  const std::vector<KRORelimCandidateFaces*>& GetOuterRCF() const { return _outerRCF; }
  // Every live step taken over from outside (stops at the first that is
  // not); false for a reflect ribbon with steps.
  bool IsRibbonCompletelyOutside();
  // A closed ribbon whose first and last steps roll on the same cells, or
  // whose last step carries on onto the first; KROTopOpIntError 15 without
  // steps.
  bool IsSmoothlyClosed();
  // Whether the ribbon closes across a sharp corner between two planes
  // meeting along a line through the corner (B's sides): its faces are
  // built closed there, sharing the corner line, and the ribbon does not
  // cross itself. Known once the skin is made.
  bool IsClosedAtACorner() const { return _closedAtACorner; }
  // Whether the step starts an export segment whose face shares the line
  // where its plane meets the previous segment's plane (FindPlaneCorners):
  // the faces meet there and do not cross. Known once the skin is made.
  bool StartsAtAPlaneCorner(int32_t nuplet) const {
    return std::find(_planeCornerStarts.begin(), _planeCornerStarts.end(), nuplet) != _planeCornerStarts.end();
  }
  // Whether the second step follows the first at that end on every
  // support: the same contact cell where both roll on one cell, else the
  // ribbon's rolling onto the second's cell. Steps with different numbers
  // of supports raise KROTopOpIntError 15.
  bool CheckPropagationBetweenAdjacentNuplets(int side, KROTopRibNuplet* first, KROTopRibNuplet* second);
  // The initial support of every step in or along it, or taken over from
  // outside (a special keep edge only with a special face), each once.
  void StoreInitialSupports();

  // ---- the kind's answers
  void UpdateMacroTool(const KROMathVector& pull, double angle);
  void GetDraftDirection(KROMathVector& pull) const;
  double GetDraftAngle() const;
  // Low and high heights along the pull.
  void GetGlobalHeight(double heights[2]) const;
  void GetMathBoxOfInitialBody(KROMathBox& box) const;
  int GetInitialIndex() const;
  // Neutral only.
  int GetNeutralIndex() const;
  // The neutral faces and those found to play their role; none for a
  // reflect ribbon.
  std::vector<KROFace*> GetListOfNeutralFaces() const;
  std::vector<KROFace*> GetListOfEquivNeutralFaces() const;
  int GetAngleAnalysis();
  void InvertAngleAndDirectionIfNecessary();
  void SetSupportEdgesType(int type);
  int GetSupportEdgesType() const;
  int ComputeSupportEdgesType(int32_t first, int32_t last, int mode);
  // Seeding and propagation; the managers are the caller's.
  void FindInitialNuplet(std::vector<KRORibMultiInitManager*>& managers);
  void Propagate(std::vector<KRORibMultiInitManager*>& managers);
  // The track edges of the steps taken over from exit nuplets (none on a
  // reflect ribbon).
  void GetEdgesFromOut(KROListPtrKROCell& edges) const;
  // Neutral only.
  bool IsIncludedIn(const KRODrftRib& other) const;
  int GetEdgeType(KROTopRibNuplet* nuplet);
  bool IsNupletUsedInRelim(KROTopRibNuplet* nuplet) const;
  void SetNupletRelimStatus(KROTopRibNuplet* nuplet, bool used);
  bool IsNupletFromOut(KROTopRibNuplet* nuplet) const;
  int16_t GetTrackVsConeLocation(KROTopRibNuplet* nuplet) const;
  bool GetTwistAboveTrack(KROTopRibNuplet* nuplet) const;
  bool GetTwistBelowTrack(KROTopRibNuplet* nuplet) const;
  int GetInitialSupportIndex(KROTopRibNuplet* nuplet) const;
  // Reflect steps whose support is an edge and whose solution is not
  // flagged; never on a neutral ribbon.
  bool IsSpecialKeepEdge(KROTopRibNuplet* nuplet) const;
  // Reflect only: the step's special face.
  bool WithSpecialFace(KROTopRibNuplet* nuplet);

  // ---- what the relimitation starts from
  // For the steps first..last of a segment that got faces (faces[0] the
  // convex draft face, faces[1] the concave one), with the segment's
  // support-edge type and orientation (+1 or -1) and the states the
  // previous segment left (per side: 1 inside, 2 outside): a relimitation
  // entry nuplet per step inside its initial support on each side in play
  // (type 1 convex, 0 concave, 2 both), the draft face at the side's
  // support index and the initial face at the other, in one list per run
  // inside (front or back by the orientation and the invert flag); where a
  // run starts its contact edges are recorded. The states are left for the
  // next segment. A state without its low bits, an orientation other than
  // +-1, a support without two bumpers where one is needed or a track that
  // is no edge raise KROTopOpIntError 15.
  void CreateInitialRelimNuplets(int32_t first, int32_t last, KROFace* const faces[2], int type, int states[2],
                                 int16_t orientation, bool inserted[2], int32_t& convexCount,
                                 int32_t& concaveCount);
  int32_t GetNbOfInitialConvexRelimNupletLists() const { return static_cast<int32_t>(_relimLists[0].size()); }
  int32_t GetNbOfInitialConcavRelimNupletLists() const { return static_cast<int32_t>(_relimLists[1].size()); }
  // List i from 0 (KROTopOpIntError 15 outside).
  KROListPtrKROTopRibNuplet* GetInitialConvexRelimNuplet(int32_t i) const;
  KROListPtrKROTopRibNuplet* GetInitialConcavRelimNuplet(int32_t i) const;
  int GetConvexRlmDrftSpprtIndex() const { return _supportIndex[0]; }
  int GetConcavRlmDrftSpprtIndex() const { return _supportIndex[1]; }
  // Side -1 the concave one, any other the convex one.
  bool RelimUsesAllInsideNuplets(int16_t side) const { return _allInside[side == -1 ? 1 : 0]; }
  // The orientation every step first..last shares (KROTopOpIntError 15
  // when they differ).
  int GetNupletOrientation(int32_t first, int32_t last) const;
  // The concave draft faces for side -1, else the convex ones; `extra` the
  // extra relimitation faces.
  const std::vector<KROFace*>& GetDraftFacesForRelim(int16_t side, const std::vector<KROFace*>** extra = nullptr) const;
  void AddDraftFace(bool convex, KROFace* face) { (convex ? _convexFaces : _concaveFaces).push_back(face); }
  // Relimited faces replace draft faces (position by position; lists of
  // different sizes raise TopologicalOperatorsInternalError 0x20002), the
  // rule lines following them.
  void MajDraftFacesForRelim(const std::vector<KROFace*>& oldFaces, const std::vector<KROFace*>& newFaces);
  // A rule line on a replaced face moves to the first edge of the new face
  // towards another new face (its pcurve there, between the edge's
  // vertices); none: the rule line goes.
  void MajRuleLinesForRelim(std::unique_ptr<KRORuleLineForRelimInit>& rule, const std::vector<KROFace*>& oldFaces,
                            const std::vector<KROFace*>& newFaces);
  KRORuleLineForRelimInit* GetRuleLineForHighRelim() const { return _highRule.get(); }
  KRORuleLineForRelimInit* GetRuleLineForLowRelim() const { return _lowRule.get(); }
  // The rule lines from the first segment end met: the high one (type 1 or
  // 2) from the convex height's end (first[0]) to second[0], the low one
  // (type 0 or 2) from second[1] to the support line (supportLine[1]).
  void CreateRuleLine(int type, KROPCurve* iso, const KROCrvParam* const first[2],
                      const KROCrvParam* const supportLine[2], const KROCrvParam* const second[2],
                      KROFace* const faces[2], KROFace* supportFace);

  // ---- the edges of the draft faces
  // The break parameters of segment `index` (from 0; outside raises
  // KROTopOpIntError 15), in its direction.
  void InitializeDrftSupportEdges(KRODrftSupportEdges& edges, int32_t index,
                                  const std::vector<KRODrftRibExportData>& segments) const;
  // The track edges of the steps start..end on their initial faces (once
  // per run on one track) with their faces and solution flags there; the
  // break parameters give the direction (1 increasing, -1 decreasing). A
  // support that is no face under a track edge, or break parameters not
  // strictly monotonic, raise KROTopOpIntError 15.
  void GetSupportEdges(int32_t start, int32_t end, KRODrftSupportEdges& edges, std::vector<int>& solutionTypes,
                       int& direction) const;
  // The support edges of a segment on its draft surface. The support line
  // is the surface's u line at height 0 (a pline whose parameter is the
  // surface's u): every track edge gets it as its draft pcurve, and the
  // solution's edge curve (merged, its reference along it) holds it with
  // the map of the draft surface computer (pairs of the generating
  // pcurve's parameter and u) carried onto the edge curve: directly for a
  // mono draft; for a bi draft through a merged edge curve of the first
  // side's draft, made by the first side and mapped at ten parameters by
  // the second. `extended` gets the ends of the support line over the
  // surface's u limits, `supportLine` (where the pcurve is limited) the
  // images of the first and last break parameters. A direction other than
  // 1 or -1, fewer than two breaks, a skin type other than mono or bi, an
  // edge curve of another kind, oppositely oriented to its reference or
  // not holding the generating pcurve, or a held draft curve of another
  // kind raise KROTopOpIntError 15.
  void CreateSupportEdgesOnDraft(KROSurface* surface, KROTopRibGeoNuplet* geo, int direction,
                                 const KROMathSetOfPointsND& map, KRODrftSupportEdges& edges,
                                 KROSurParam extended[2], KROSurParam supportLine[2]) const;
  // The edges of segment `index` on its draft surface for the sides the
  // support-edge type gives faces (0 concave, 1 convex, 2 both): the
  // support edges (as CreateSupportEdgesOnDraft; `direction` from
  // GetSupportEdges), the transversal edges on the surface's u ends (the
  // lines of constant u from the convex height's end, through the support
  // line at 0, to the concave height's end; one edge per side, or two split
  // at the ratio of the neighbours' heights; an edge already in a slot
  // gets the line as its pcurve), the top edges on the heights' lines
  // (where the surface reaches them), and the extension edges from the
  // support line's ends to the surface's u ends where the surface was
  // extended. borders[0] is the convex side's, borders[1] the concave
  // side's; with direction -1 the start and end transversal slots are
  // exchanged. On a closed ribbon the rule lines are made from the first
  // end met. An empty ribbon or steps outside it, and the checks of the
  // support edges, raise KROTopOpIntError 15.
  void CreateWireEdges(int32_t index, const std::vector<KRODrftRibExportData>& segments, bool closed, int type,
                       KRODrftSupportEdges& edges, std::vector<int>& solutionTypes, int& direction,
                       KRODrftBorderEdges borders[2]);
  // Adds the edges of a border to the face's loop in the walk's order
  // (1 forwards, -1 backwards) with the orientation, each with its pcurve
  // on the face (the pcurve of the same position), skipping an edge equal
  // to the one added before it (`previous`, updated). A walk or an
  // orientation other than 1 or -1, or lists of different lengths, raise
  // KROTopOpIntError 15.
  static void AddBorderEdges(KROFace* face, KROLoop* loop, const std::vector<KROEdge*>& edges,
                             const std::vector<KROPCurve*>& pcurves, int walk, int16_t orientation,
                             KROEdge*& previous);
  // ---- faces a reflect-line draft covers
  // For the steps first..last (the ribbon's live range when null), those
  // whose solution is not flagged 2: the support faces (filled with the
  // range's faces, each once, when empty) and the faces reached through
  // smooth edges along each support face's boundary between the edges
  // where the step's track enters and leaves it (walked against the
  // step's draft side), each with the 1-based position of its support
  // face (once per position); `vertices`, when given, the vertices of the
  // boundary the other way round. Where the two contact edges lie on
  // different loops, the next step on the face whose contacts join the
  // outer loop closes the stretch. Nothing on a neutral ribbon. A support
  // face missing from the list, or contacts left on two loops, raise
  // TopologicalOperatorsInternalError 0x20002.
  void SearchDRLCoveredFaces(std::vector<KROFace*>& supportFaces, std::vector<KROFace*>& covered,
                             std::vector<int>& positions, std::vector<KROVertex*>* vertices = nullptr,
                             const int32_t* first = nullptr, const int32_t* last = nullptr);
  // ---- the draft faces
  // The draft skin: the pull and the angle turned over where the analysis
  // asks, the rule lines forgotten, a new skin shell (location 3) of the
  // creation body holding the draft faces (CreateDraftFaces; the convex,
  // then the concave ones, each once), and the ribbon's exported part
  // marked on both sides. Errors as CreateDraftFaces; the skin made so far
  // stays in the body for the caller to clean.
  void CreateSkin(KROPLXJournalList* journal);
  // Turns the export segments into faces: the draft surfaces made, on each
  // segment a face on the convex side, the concave side or both (by the
  // support-edge type), each bounded by one loop of its borders and
  // transversal edges (vertices merged where the edges meet), transversal
  // edges shared with the neighbouring segments and across the closure of
  // a closed ribbon, every face reported in the journal when one is given
  // (type 23 with info 1 from the segment's first support face for a
  // neutral draft, 21 for a reflect one), and the relimitation nuplet
  // lists started (lists of a side that meet end to start joined). An
  // empty ribbon, a draft surface whose u runs against its generator, the
  // steps of a segment of different orientations, relimitation lists
  // inserted differently by two segments or closure edges not shared raise
  // KROTopOpIntError 15; a run of kept-edge steps without its special face
  // TopologicalOperatorsInternalError 0x20002.
  void CreateDraftFaces(KROPLXJournalList* journal);
  // The faces of a segment: for type 1 or 2 a convex face, for type 2 or 0
  // a concave one, each with a new loop, on the surface with the
  // orientation (reduced to its sign), appended to the draft faces of its
  // side; a side without face gets neither (null).
  void CreateCurrentDraftFaces(KROBody* body, int type, int orientation, KROSurface* surface, KROLoop* loops[2],
                               KROFace* faces[2]);
  // The transversal slots of the next segment from those of this one:
  // aligned at the start on side 0 and at the end on side 1 (`target`
  // `targetCount` slots, `source` `sourceCount`), the others emptied.
  static void InitializeTransversalEdges(KROEdge* target[2], int targetCount, KROEdge* const source[2],
                                         int sourceCount, int side);
  // Whether the aligned slots hold the same edges.
  static bool CheckSharedEdges(KROEdge* const target[2], int targetCount, KROEdge* const source[2],
                               int sourceCount, int side);
  // Exchanges the start and end transversal edges of each side where both
  // are set.
  static void SwapTransversalEdges(KRODrftBorderEdges borders[2]);
  // The journal type of a draft face: 23 with info for a neutral ribbon;
  // for a reflect one 23 for a special face, 21 for a draft face, no info.
  int GetJournalType(bool special, bool& withInfo) const;
  // The map from a curve (the pcurve itself, or an edge curve holding it)
  // to a target pcurve (or the reference pcurve of a merged edge curve):
  // each (t, s) of the input map, t on the pcurve and s on the target
  // pcurve, converted onto the curve and the target edge curve; `gap` the
  // largest distance between the mapped points. Missing curves, a curve
  // not holding the pcurve or a target of another kind raise
  // KROTopOpIntError 15.
  static void GetMappingForDraftMergedCurve(KROCurve* curve, KROPCurve* pcurve, KROCurve* target,
                                            const KROMathSetOfPointsND& input, KROMathSetOfPointsND& output,
                                            double& gap);
  // The second draft's map of a bi draft: n parameters at i / (n + 1) of
  // [start, end], the same on both curves; `gap` the largest distance.
  static void Get2ndMappingForBiDraft(KROCurve* first, KROCurve* second, double start, double end, int n,
                                      KROMathSetOfPointsND& output, double& gap);
  // A new edge of the creation body on a straight pcurve of the surface
  // between two parameters (on a merged edge curve), with the orientation,
  // bounded by new vertices.
  void CreateEdgeOnDraft(KROSurface* surface, const KROSurParam& from, const KROSurParam& to, int16_t orientation,
                         KROPCurve*& pcurve, KROEdge*& edge) const;
  // The parameters below `low` leave the front of the list and those above
  // `high` its back, the counts following (by the orientation).
  static void ResetIntervallOnValidArea(double low, double high, int orientation, std::vector<KROCrvParam>& params,
                                        int32_t& firstCount, int32_t& secondCount);

  // ---- export segments
  // Cuts the live range into segments: each run of steps sharing one
  // solution gives the stretch of its steps inside the cone whose twists
  // the support-edge type allows; its parameters on the generating pcurve,
  // the draft data and orientations on its solution, and (unless it runs
  // along a kept edge) a draft surface computer over it, run, its heights
  // stored, linked with the previous segment's where they meet (across
  // the closure of a smoothly closed ribbon too). Then the transversal
  // counts. An empty ribbon, a draft extent not set, a run entering the
  // cone twice or heights of the wrong sign for the type raise
  // KROTopOpIntError 15.
  void UpdateGeoNupletsForExport(bool& closed, std::vector<KRODrftRibExportData>& segments, int32_t& nuplets);
  // Per junction of neighbouring segments (the closure too) and per side:
  // the taller side gets 2 transversal edges there, split at the ratio of
  // the heights; heights within the resolution leave 1 each. For one
  // segment (its index, from 0) only the junctions around it.
  void UpdateExportDataForTransversalEdges(std::vector<KRODrftRibExportData>& segments, bool closed,
                                           const int32_t* segment);
  // Which ends of a segment's draft surface to extend: on an open ribbon
  // -1 at the first step, 1 at the last, 2 both, the side of a kept edge
  // beside it instead; -1 and 1 turned over for orientation -1.
  // `sameSupports` whether the first and last steps roll on the same cells
  // (for -1 and 1 with more than one step).
  int GetGeoExtrapolationDirection(bool closed, int32_t start, int32_t end, int32_t count, int orientation,
                                   bool& sameSupports);
  // The kept-edge steps beside the segment: 2 both, -1 before, 1 after.
  bool HasSpecialKeepEdgeOnBorder(bool closed, int32_t start, int32_t end, int32_t count, int& side);
  // 0 for every draft type, -1 otherwise.
  int ComputeSupportForDraftSurf(int32_t, int32_t) const { return _type >= 0 && _type <= 2 ? 0 : -1; }

  // ---- the draft surface of an export segment
  // The draft surface of every segment but those along kept edges.
  void CreateAndStoreDraftSurfaces(std::vector<KRODrftRibExportData>& segments, bool closed);
  // The corners where neighbouring planar segments meet along a line
  // through their common corner (each segment's `corner` data), and the
  // height below which every face keeps a width between its corner lines
  // (per side, 0 where nothing narrows a face to nothing).
  void FindPlaneCorners(std::vector<KRODrftRibExportData>& segments, bool closed);
  // The segment's surface from its computer, extended at the ends its
  // extrapolation code asks, stored in the segment with its orientation,
  // parameter map, resulting code and relimitation orientation; the
  // transversal counts around it follow.
  void CreateDraftSurface(std::vector<KRODrftRibExportData>& segments, int32_t index, bool closed);
  // Drafted faces meeting at a sharp corner of a closed neutral line that
  // lean away from each other there (not two planes) grow past it until
  // they cross, their extensions along the support line marked in the
  // segments' codes.
  void GrowAtDivergingCorners(std::vector<KRODrftRibExportData>& segments);
  // The surface of the solution's computer, its diagnostics read, and its
  // extension (`code` asked in, done out): a cone by its parameter map
  // taken as affine (to the map's image of the pcurve's limits, or of its
  // middle where the ribbon comes back on the same supports), others by
  // DraftSurfExtr; the heights reached go back to the solution.
  void ComputeSurface(KROTopRibGeoNuplet* geo, const KROCrvParam& start, const KROCrvParam& end,
                      int32_t first, int32_t last, KROSurface*& surface, int& surfaceOrientation,
                      int16_t& relimitationOrientation, int& code, bool sameSupports,
                      std::shared_ptr<KROMathSetOfPointsND>& map);
  // The general extension: at each end asked, a small extension where the
  // segment is the whole run on the real faces (planes: the target bound by
  // 1e-10, widened by ExtrPlane to a tenth of the width; other surfaces a
  // u amount for MinMaxExtrU). The lines of neighbouring faces the
  // surface must cover are not gathered yet (no relimitation candidate
  // faces nor special faces exist before the draft domain).
  void DraftSurfExtr(KROTopRibGeoNuplet* geo, const KROCrvParam& start, const KROCrvParam& end, int32_t first,
                     int32_t last, KROSurface* surface, KRODraftSurfaceComputer* computer, int& code);
  // At the start of the segment's generating pcurve: with T its tangent, N
  // the initial surface's normal times its orientation and P the pull, e =
  // N . (T ^ P); e > 0 gives the orientations -1, -1 and the relimitation
  // orientation s, e < 0 gives 1, 1 and -s, s being 1 when the edge curve's
  // orientation times the common track orientation is 1, else -1. e = 0, or
  // a tangent or normal not defined, raise KROTopOpIntError 15.
  void ComputeDataForDraftSurface(KROTopRibGeoNuplet* geo, const KROCrvParam& start, int& firstOrientation,
                                  int& secondOrientation, int16_t& relimitationOrientation) const;
  // The surface's u range extended on one side (1 low, 2 high) by 1.25
  // times the extension asked, at least a tenth of the range, within its
  // largest limits; nothing (false) when that is more than 100 ranges, or
  // when what is gained, times the derivative's norm, is not above the
  // resolution.
  static bool ExtrU(KROGeoFactory* factory, KROSurface* surface, double extension, const KROMathVector& derivative,
                    int side);
  // ExtrU at the low end for a positive low amount, then at the high end;
  // each end extended joins the code (0 none, -1 low, 1 high, 2 both).
  static void MinMaxExtrU(KROGeoFactory* factory, KROSurface* surface, double low, double high,
                          const KROMathVector derivatives[2], int& code);
  // The planar draft surface widened to the targets (low u, high u, low v,
  // high v) set: u at the ends requested (code -1 low, 1 high, 2 both) by
  // 1.25 times the gap, at least a tenth of the width, none beyond 100
  // widths (each end widened joins the code); v on either side the same
  // way without bound, the computer's heights following. A target of
  // exactly 0 counts as any other.
  static void ExtrPlane(KROSurface* surface, const double targets[4], const bool set[4], int requested, int& code,
                        KRODraftSurfaceComputer* computer);

 private:
  bool IsNeutral() const;
  void AddContactEdge(KROEdge* edge);
  void AddInitialSupport(KROTopRibSupport* support);

  std::unique_ptr<KROTopRib> _ribbon;
  int _type;
  int _selfX = -1;
  int _skinType = MonoSkin;
  KRODomain* _skin = nullptr;
  std::vector<KROEdge*> _contactEdges;
  std::vector<KROTopRibSupport*> _initialSupports;
  bool _invertRelim = false;
  std::vector<KROFace*> _convexFaces, _concaveFaces, _extraRelimFaces;
  bool _closedAtACorner = false;
  std::vector<int32_t> _planeCornerStarts;
  double _cornerCap[2] = {0.0, 0.0};
  // Per side (0 convex, 1 concave): the relimitation nuplet lists, whether
  // every step inside was used, the draft face's support index.
  std::vector<std::unique_ptr<KROListPtrKROTopRibNuplet>> _relimLists[2];
  bool _allInside[2] = {true, true};
  int _supportIndex[2] = {0, 0};
  std::unique_ptr<KRORuleLineForRelimInit> _highRule, _lowRule;
  std::vector<KRORelimCandidateFaces*> _outerRCF;
  std::unique_ptr<std::vector<KROEdge*>> _borderEdges;
};

// A wire edge along a pcurve of an export segment (side and orientation
// +1 or -1, else KROTopOpIntError 15): an existing edge gets the pcurve
// with that orientation; otherwise a new edge of the step's creation body
// on a merged edge curve made from the pcurve (others join it later), with
// the orientation, bounded by
// vertices at the start and end parameters given on the pcurve (its limits
// where not given; swapped for orientation -1).
KRO_BREPOPS_EXPORT void CreateWireEdge(KROTopRibNuplet* nuplet, int side, KROEdge*& edge, KROPCurve* pcurve,
                                       int orientation, const KROCrvParam* start, const KROCrvParam* end);

// The unit vector of n ^ (n ^ v), n the surface's unit normal at the
// parameter: the opposite of the part of v tangent to the surface. A
// normal not defined there raises KROTopOpIntError 15.
KRO_BREPOPS_EXPORT KROMathVector ComputeOppositeTangentDirection(KROSurface* surface, double u, double v,
                                                                 const KROMathVector& direction);

#endif
