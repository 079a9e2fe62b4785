#ifndef KRONtrlDrftRib_h
#define KRONtrlDrftRib_h
// The macro tool and tool of a neutral-line draft ribbon: the ribbon
// follows the curve where the faces to draft (support 1, the initial
// support) meet the neutral faces (support 2) over the body. The macro tool
// holds the draft data (the faces of both kinds, the pull direction, the
// angle in degrees, the box the draft must cover and the draft extent, the
// heights along the pull between which draft curves and surfaces are
// built) and chooses the tool of a step: entry nuplets on the real faces,
// exit nuplets where the face to draft was moved onto its extrapolation.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathBox.h"
#include "KROMathVector.h"
#include "KROCrvParam.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROTopRibPool.h"

class KROFace;
class KRONtrlDrftRibMacroTool;
class KRORibMultiInitManager;

class KRO_BREPOPS_EXPORT KRONtrlDrftRibTool : public KRORlmTool {
  KRO_DECLARE_CLASS_POOL(KRONtrlDrftRibTool)
 public:
  KRONtrlDrftRibTool(KRONtrlDrftRibMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& bodies,
                     const KROListPtrKRODomain& domains);
  // Kind 2: an exit nuplet; any other kind an entry nuplet.
  KROTopRibNuplet* CreateNuplet() override;
  using KRORlmTool::CreateNuplet;
  // The framework's answer after an exit nuplet, else -1.
  int32_t GetNbExitContact() override;
  // The face to draft is always extrapolated before a step.
  bool QueryExtrapolSupportSurface(int32_t) override { return true; }

  // The macro tool's values; without it (0, 0, 1), 0, an empty box,
  // (0, 0) and indices 0.
  KROMathVector GetDirection() const;
  double GetAngle() const;
  KROMathBox GetBox() const;
  void GetDraftExtent(double& low, double& high) const;
  int GetNeutralIndex() const;
  int GetInitialIndex() const;
  void AddEquivNeutralFace(KROFace* face);
  KRONtrlDrftRibMacroTool* GetDraftMacroTool() const { return _draft; }

 private:
  KRONtrlDrftRibMacroTool* _draft;
};

class KRO_BREPOPS_EXPORT KRONtrlDrftRibMacroTool : public KRORlmMacroTool {
  KRO_DECLARE_CLASS_POOL(KRONtrlDrftRibMacroTool)
 public:
  // Relimits skin 2 with the best type 1, sharp edges never extrapolated;
  // the box is that of support domain 1, the pull +z, the angle 0.
  KRONtrlDrftRibMacroTool(KROBody* creationBody, const KROListPtrKROBody& bodies, const KROListPtrKRODomain* domains,
                          const KRORawCollint* orientations);

  // Two supports (else TopologicalOperatorsInternalError 0x2000e): the
  // kind is 2 when the support of the face to draft was moved onto its
  // extrapolation, else 1; a tool of that kind is reused, cleared.
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  int16_t GetSideToKeep(int32_t) override { return 2; }
  // Only the faces to draft stop at free edges.
  bool IsStoppedByFreeEdge(int32_t index) override { return index == _initialIndex; }

  void AddNeutralFace(KROFace* face) { _neutral.push_back(face); }
  void AddEquivNeutralFace(KROFace* face) { _equivNeutral.push_back(face); }
  void AddFaceToDraft(KROFace* face) { _toDraft.push_back(face); }
  const std::vector<KROFace*>& GetNeutralFaces() const { return _neutral; }
  const std::vector<KROFace*>& GetEquivNeutralFaces() const { return _equivNeutral; }
  const std::vector<KROFace*>& GetFacesToDraft() const { return _toDraft; }
  bool IsNeutralFace(KROFace* face) const;
  bool IsFaceToDraft(KROFace* face) const;

  // The direction (normalised) and the box recompute the draft extent:
  // 1.2 times the box's extent along the direction, both ways.
  void SetDirection(const KROMathVector& direction);
  const KROMathVector& GetDirection() const { return _pull; }
  // Degrees.
  void SetAngle(double angle) { _angle = angle; }
  double GetAngle() const { return _angle; }
  void SetBox(const KROMathBox& box);
  const KROMathBox& GetBox() const { return _box; }
  void SetDraftExtent(double low, double high) {
    _extent[0] = low;
    _extent[1] = high;
  }
  void GetDraftExtent(double& low, double& high) const {
    low = _extent[0];
    high = _extent[1];
  }
  int GetNeutralIndex() const { return _neutralIndex; }
  int GetInitialIndex() const { return _initialIndex; }
  void SwitchExtrapolSearchDirection() { _searchOtherWay = !_searchOtherWay; }
  bool GetExtrapolSearchSwitch() const { return _searchOtherWay; }

  // Whether support domain 1 holds every face to draft and support domain
  // 2 every neutral face (and neither list is empty).
  bool CheckValidity() const;

 private:
  void UpdateDraftExtent();

  std::vector<KROFace*> _neutral, _equivNeutral, _toDraft;
  KROMathVector _pull{0, 0, 1};
  double _angle = 0.0;
  KROMathBox _box;
  double _extent[2] = {0.0, 0.0};
  int _neutralIndex = 2;
  int _initialIndex = 1;
  bool _searchOtherWay = false;
  std::vector<KRONtrlDrftRibTool*> _draftTools;
};

// The neutral-line draft ribbon: a relimitation ribbon (nothing to
// relimit) whose steps intersect a face to draft (support 1) with a
// neutral face (support 2), on the macro tool above. It keeps, per end, the
// completion ribbon that carries it over the extrapolated face to draft
// where the faces to draft end before the neutral line; the support-edges
// type of its steps (0, 1, 2; 3 while not computed); the angle analysis
// (-2 while not computed, else 1 or -1); and the cone analysis of its runs
// of steps (the draft surface's regular pieces along the track).
class KRO_BREPOPS_EXPORT KRONtrlDrftRib : public KRORlmRib {
  KRO_DECLARE_CLASS_POOL(KRONtrlDrftRib)
 public:
  KRONtrlDrftRib();
  // Deletes both completion ribbons. Never raises.
  ~KRONtrlDrftRib() override;

  KRONtrlDrftRibMacroTool* GetDraftMacroTool() const;

  // ---- completion
  // A completion ribbon (and a scratch ribbon of the cone analysis) makes
  // no cone analysis of what it inserts.
  void SetCompletion(bool completion) { _completion = completion; }
  bool IsCompletionRib() const { return _completion; }
  // The completion ribbon of the direction (-1 or +1), made on first use
  // with `create` (a completion ribbon on this ribbon's macro tool); null
  // otherwise. Another direction raises KROTopOpIntError 15.
  KRONtrlDrftRib* GetCompletionRib(int direction, bool create);
  void DeleteCompletionRib(int direction);

  // ---- seeding and stepping
  // Seeds the ribbon on the faces to draft (support 1) against the neutral
  // faces (support 2): each solution list found is cone-analysed, the
  // first with a run inside its supports is installed and the live range
  // extended over the confused steps at both ends; a manager holding every
  // solution is appended to `managers` (the caller's). No faces of either
  // kind, or no solution, raise KROTopOpIntError 15 with nothing kept;
  // what the framework raises while solving passes through, the partial
  // solutions deleted.
  void FindInitialNuplets(std::vector<KRORibMultiInitManager*>& managers);
  // Propagates forwards, then backwards; stores the support-edge type of
  // the steps on the real faces when it is 0 or 1, and widens the live
  // range over the neighbouring steps inside the regular cone
  // (ExtendLiveRangeForExport).
  void Propagate(std::vector<KRORibMultiInitManager*>& managers);
  // One step: the framework's while the live range is set (the completion
  // ribbon of that end goes once it gives steps). Otherwise the steps
  // beyond the first one behind the cone (location -1) at that end go,
  // the live range is extended over its runs (ExtendLiveRange) and, while
  // the other end is not propagated, widened for export and put back; a
  // ribbon that then closes stops. Else the ribbon carries on over the
  // extrapolated face to draft (ContinueOnCompletionRib).
  int32_t GetNewNuplets(int direction, int mode) override;
  // The live range extended at the start (kind -1), the end (+1) or both
  // (2) over the steps sharing the end step's solution, as far as the
  // ribbon does not close and to the farthest step not solved on the
  // extrapolation of the face to draft.
  void ExtendLiveRange(int kind);
  // The end at that direction carried on over the extrapolated face to
  // draft: nothing when the end step already stands on it; the end step
  // made an exit nuplet seeding the completion ribbon on its first use;
  // else the completion ribbon's steps (tried again once the other way
  // round when completion was due), kept there while they stay on the
  // real face, else taken over.
  int32_t ContinueOnCompletionRib(int direction, int mode);
  // The completion ribbon's steps from its live end in that direction
  // onwards rebuilt on the real supports (a support moved onto its
  // extrapolation switched back, the others turned over) and inserted
  // after this ribbon's end there, each taking over its source's outputs,
  // cone data and an edge type (2 on the extrapolation or inside, that of
  // the end step along an edge); the live range then walks, without
  // closing the ribbon, over the stretch that runs along the face to draft
  // past the crossing back onto the real face. The completion ribbon goes.
  // Non-zero (the ribbon's index at that end) when the range moved, so
  // that propagation goes on there; else 0.
  int32_t TransferCompletionNuplets(int direction);
  // Steps are cone-analysed before they are inserted (not on a completion
  // ribbon, nor for an insertion inside the ribbon, direction 2), and the
  // live range is extended over the confused steps at both ends after.
  int32_t InsertAt(int32_t index, int direction, KROTopRibNupletConnexion* connexion, KROListPtrKROTopRibNuplet& list,
                   int32_t first, int32_t last, KROTopRibNupletConnexion* farConnexion = nullptr) override;
  using KRORlmRib::InsertAt;
  // The rolling from the contact's face onto a candidate face: on the
  // neutral support onto neutral faces only, whatever their tangency (the
  // orientation matched with the current face's, through the shared edge
  // or in the support domain at a vertex); on the faces to draft never
  // onto a neutral face, else onto a face tangent across the link. A
  // candidate of another dimension never rolls on; two edges, or cells of
  // another dimension, raise KROTopOpIntError 15.
  unsigned char IsNextRolling(int direction, KROTopRibNuplet* nuplet, int32_t index, const KROSupContact& contact,
                              KROCell* candidate, int flag, int& orientation) override;

  // ---- the draft angle against the faces
  // Computed once: the lowest and highest inclination of the faces to
  // draft along the live steps (10 samples a step; the steps inside or
  // along their supports when they form one block, else every step from
  // the first to the last of them); an angle more than 0.0087266463
  // radians (read in degrees) inside that range would both add and remove
  // matter: KROTopOpInError "TopOpInDraftAddRemove_ERR_6150". Otherwise -1
  // when the angle lies below the lowest inclination, else 1.
  int GetAngleAnalysis();
  // When the analysis is -1: the pull and the angle are negated on the
  // macro tool and the support-edge types swapped.
  void InvertAngleAndDirectionIfNecessary();

  // ---- support-edge types
  // Over the steps first..last (mode 1 those on the real faces to draft,
  // mode 2 those on their extrapolation, any other all): their common
  // edge type, 2 as soon as one is 2; 3 without steps. Types 0 and 1 met
  // together raise KROTopOpIntError 15.
  int ComputeSupportEdgesType(int32_t first, int32_t last, int mode);
  void SetSupportEdgesType(int type) { _supportEdgesType = type; }
  int GetSupportEdgesType() const { return _supportEdgesType; }
  // 0 and 1 swapped, on the ribbon and on each entry step.
  void InvertSupportEdgesTypes();

  // ---- queries
  // The track edges of the steps taken over from exit nuplets, in order.
  void GetEdgesFromOut(KROListPtrKROCell& edges) const;
  // With one face to draft: whether the other ribbon has, for each neutral
  // face of this one, a step between that face to draft and that neutral
  // face (a face or its copy in the other ribbon's creation body); false
  // with several faces to draft. A ribbon without faces of
  // either kind raises KROTopOpIntError 15.
  bool IsIncludedIn(const KRONtrlDrftRib& other) const;
  // The part of first..last on the real faces: `from` the first step
  // whose considered supports (the one given, or all when out of range)
  // are not solved on the extrapolation (first when all are), `to` the
  // last such step (last when all are).
  void GetRangeOffComplement(int32_t first, int32_t last, int32_t& from, int32_t& to, int32_t support) const;
  // The parameters bounding the steps from..to of a run groupFirst..
  // groupLast sharing one solution, whose curve runs from `start` to `end`
  // (increasing) with `params` the parameters between its consecutive
  // steps: along the steps (orientation 1) or against them (-1).
  static void GetRangeParameters(int32_t groupFirst, int32_t groupLast, int32_t from, int32_t to, int orientation,
                                 double start, double end, const std::vector<double>& params, double& low,
                                 double& high);

  // ---- the cone analysis
  // Analyses every run of steps sharing one solution that holds a step not
  // up to date: the regular pieces of the draft surface along the run's
  // track (KRONtrlDrftCones::GetPieces) split the steps where they start
  // and end and give each step its location (1 in a piece, -1 outside)
  // and twists; within a run every change of location starts a solution
  // of its own. An empty ribbon, or a draft extent not set, raise
  // KROTopOpIntError 15.
  void UpdateCones();
  // The same over the entries first..last of a list (in list order, or
  // reversed for direction -1) on a scratch ribbon whose live range is
  // from..to: the steps (more when split) go back where they were, first
  // and last cover them and from..to the scratch ribbon's live range.
  void UpdateConesOnList(int direction, KROListPtrKROTopRibNuplet& list, int32_t& first, int32_t& last,
                         int32_t& from, int32_t& to);
  // Over a whole list, in list order (1) or reversed (-1).
  void UpdateConesOnInitialList(KROListPtrKROTopRibNuplet& list, int32_t& from, int32_t& to, int order);
  // One end (-1 the start, +1 the end) of a piece at parameter p of the
  // run's selected curve, in step `index` of the run first..last whose
  // steps follow that curve (orientation 1) or run against it (-1), with
  // `params` the run's parameters between consecutive steps on that curve:
  // the step is split at p (last and count grow, p joins the parameters)
  // and the steps on either side marked: inside the piece location 1 with
  // the piece's twists; outside location 1 when the piece's flag there is
  // set (it ends with the limits), else -1 with both twists.
  void SplitAndSetConeLocation(int end, int32_t index, double p, int outsideFlag, bool twistAbove, bool twistBelow,
                               int32_t first, int32_t& last, int32_t& count, int orientation,
                               std::vector<double>& params);
  // The step of first..last holding parameter p, with `params` the
  // last - first parameters between consecutive steps in increasing order
  // (else KROTopOpIntError 15): with i one more than the number of them p
  // exceeds, first + i - 1 when the steps run along the parameters
  // (orientation 1), first + count - i + 1 against them.
  static int32_t GetNupletIndexOfParam(double p, int32_t first, int32_t last, int orientation,
                                       const std::vector<double>& params);

 private:
  void AnalyseRun(int32_t first, int32_t& last, double resolution);
  void MarkCone(int32_t index, bool inside, int outsideFlag, bool twistAbove, bool twistBelow);

  KRONtrlDrftRib* _completionRib[2] = {nullptr, nullptr};
  bool _completion = false;
  int _supportEdgesType = 3;
  int _angleAnalysis = -2;
};

// The live range widened, one step at a time, over the neighbouring steps
// whose location is 1 (for a neutral-line ribbon, draft type 0, the
// steps' cone location; types 1 and 2 every step; another type raises
// KROTopOpIntError 15): the ribbon's self-intersecting parts there are
// removed first when both ends have steps to take, then the end moves
// forward and the start back, stopping as soon as the ribbon closes; with
// `restore`, a ribbon that did not close gets its live range back.
KRO_BREPOPS_EXPORT void ExtendLiveRangeForExport(KROTopRib* ribbon, int draftType, bool restore);

// Every step before the live start that is inside or totally confused on
// all its supports has its confused supports made inside and becomes the
// start (the lowest such); the same after the end.
KRO_BREPOPS_EXPORT void ExtendRibbonOverConfusedNuplets(KROTopRib* ribbon);

#endif
