#ifndef KRODrftDomain_h
#define KRODrftDomain_h
// The part of a draft that belongs to one pull direction: the faces to
// draft, the direction and the angle, the neutral element and the parting
// element. It makes the draft ribbon on the shell of the faces, propagates
// it, has it build the draft skin, and afterwards cleans the tracks, the
// body and its own objects. A mono draft has one domain; a bi draft two
// that share the first one's ribbon.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathVector.h"

#include "KRORibLists.h"

class KROBlendDrftRlm;
class KROBody;
class KRODomain;
class KRODrftRib;
class KROEdge;
class KROFace;
class KROPLXJournalList;
class KROParting;
class KRORelimCandidateFaces;
class KRORibMultiInitManager;
class KRORibTopOp;
class KRORlmMacroTool;
class KRORlmRib;
class KROTopRibMacroTool;
class KROTopRibNuplet;

class KRO_BREPOPS_EXPORT KRODrftDomain {
 public:
  // How the relimitation of a side of a closed draft ribbon starts: none,
  // from its one initial relimitation nuplet list that closes on itself,
  // or from the outer free candidate sets.
  enum RelimInitType { NoClosedInit = 0, ClosedOnItself = 1, FromOuterFreeSets = 2 };
  // The classes of candidate sets: chains of border edges of the draft
  // faces, touching the body where the ribbon does (contact) or not
  // (free), on an outer or an inner loop of the draft faces.
  enum CandidateClass { FreeInner = 0, FreeOuter = 1, ContactInner = 2, ContactOuter = 3 };

  // The neutral faces are kept only with a neutral body.
  KRODrftDomain(KROBody* creationBody, KROBody* initialBody, const std::vector<KROFace*>& facesToDraft,
                KRORibTopOp* ribTopOp, const KROMathVector& pull, double angle, int draftType,
                KROPLXJournalList* journal, KROParting* parting, KROBody* neutralBody,
                const std::vector<KROFace*>* neutralFaces);
  ~KRODrftDomain();
  KRODrftDomain(const KRODrftDomain&) = delete;
  KRODrftDomain& operator=(const KRODrftDomain&) = delete;

  // Makes the draft ribbon on the shell of the faces to draft (with the
  // neutral shell as second support for a neutral draft), seeds and
  // propagates it and stores its initial supports. KROTopOpIntError 15 for
  // faces (or neutral faces) not in one shell of their body, a ribbon
  // without a first step, initial solutions left uncovered, or a draft that
  // does not develop as one ribbon.
  void ComputeRibbon();
  KRODrftRib* GetRibbon() const { return _ribbon; }
  // The second domain of a bi draft takes the first one's ribbon (not
  // owned).
  void SetRibbon(KRODrftRib* ribbon) { _ribbon = ribbon; }
  KROTopRibMacroTool* GetMacroTool2() const;
  // Hands the domain's direction and angle to the ribbon.
  void UpdateMacroTool();
  // The ribbon builds its skin with the domain's journal; the domain reads
  // the relimitation inputs the ribbon made. Answers the skin.
  KRODomain* GetDrftSkin();
  KRODomain* GetSkin() const { return _skin; }
  // The touched state of the neutral faces recomputed; a separate neutral
  // element's shell taken out of the creation body.
  void CleanBody();
  // Undoes the cuttings the ribbon's tracks left where they are not
  // needed: mode 2 along the faces to draft where the step's edge type is
  // 2 and along a separate neutral shell, mode 1 along the neutral faces
  // where the step was solved on their real face; any other mode nothing.
  void CleanTracks(int mode);
  // Deletes the ribbons the domain made with their macro tools (the
  // ribbon of a bi draft's second domain is only forgotten).
  void CleanUpAllRibbonsAndMacroTools();

  // ---- the relimitation of the skin
  // The relimitation data made once (after the ribbon): the draft faces
  // (the ribbon's initial support faces, and for a reflect draft the faces
  // its reflect lines cover), the candidate sets of each class and the
  // initialisation type of each side.
  void InitializeRelimitationData();
  void FreeRelimitationData();
  const std::vector<KROFace*>& GetRelimDraftFaces() const;
  const std::vector<std::unique_ptr<KRORelimCandidateFaces>>& GetRelimCandidateFaces(CandidateClass c) const;
  RelimInitType GetRelimInitType(int16_t side) const;
  // One relimitation ribbon from the initial relimitation nuplets of a
  // side, appended to the side's driver (connected to itself when the
  // relimitation closes); the side's macro tool made on the first call.
  // KROTopOpIntError 15 for a side other than 1 or -1.
  void InitializeOpenOuterRelim(int16_t side, KROListPtrKROTopRibNuplet* nuplets, KROBlendDrftRlm* relimitation,
                                bool closed);
  // The relimitation ribbons started where the draft touches the body
  // (sides 1 convex only, 2 concave only, else both): one per initial
  // relimitation nuplet list; the macro tools fed with the candidate sets;
  // the track edges of the lists kept by both drivers.
  void InitializeContactRelimitation(int sides, KROBlendDrftRlm* convex, KROBlendDrftRlm* concave);
  // The places where the ribbon crosses itself: the end and start steps of
  // a closed neutral ribbon that is not smoothly closed whose contacts on
  // the neutral support there are one vertex; on a reflect ribbon the
  // steps next to a special kept edge with a special face. Pairs (first,
  // second) in the two lists.
  bool SearchInitsForSelfXRibs(std::vector<KROTopRibNuplet*>& firsts, std::vector<KROTopRibNuplet*>& seconds);
  // Relimitation ribbons started on the closed draft ribbon from a
  // candidate set or a rule line (through the maker on a closed ribbon):
  // handed to the side's driver, a manager of the solutions found appended
  // to the managers (when given). False when none was made.
  bool InitializeClosedRelim(int16_t side, KROBlendDrftRlm* relimitation, KRORelimCandidateFaces* candidates,
                             std::vector<KRORibMultiInitManager*>* managers, bool closed);
  // The relimitation of the borders of the draft faces that do not touch
  // the body: the outer free sets of a side whose ribbon closes (its
  // initialisation type 1 or 2 without sets, from the rule line), then the
  // inner free sets; the macro tools fed again and the drivers' initial
  // nuplets completed.
  void InitializeFreeRelimitation(int sides, KROBlendDrftRlm* convex, KROBlendDrftRlm* concave,
                                  std::vector<KRORibMultiInitManager*>* managers);
  // An open ribbon's faces whose border is one contact chain (B's side
  // alone): the chain's elements whose edges touch no neutral face (the
  // top edge) seed, through the maker on a closed ribbon, the side's
  // relimitation ribbon on the faces beyond them, appended to the driver.
  // Answers that ribbon, or null when there is none to seed (not exactly
  // one contact set, no such element, or nothing made).
  KRORlmRib* SeedBeyondContactChain(int16_t side, KROBlendDrftRlm* relimitation);
  // Where the ribbon crosses itself, the relimitation ribbons of both
  // sides of each crossing intersected with each other (each driver given
  // the ribbon), the skin disconnected along both drivers and its faces
  // and the relimitation steps brought up to date; nothing without a
  // crossing. A missing driver raises TopologicalOperatorsInternalError
  // 0x20002.
  void SolveDraftFaces(KROBlendDrftRlm* convex, KROBlendDrftRlm* concave);
  // After the skin was disconnected: each relimitation step of both
  // drivers whose track on its skin bounds a skin face other than its
  // support moves onto that face (the draft ribbon's relimitation faces
  // following), and the skin faces no such track bounds leave the skin and
  // the body. A missing driver, or a skin cell that is not a face, raise
  // 0x20002.
  void MajSkinAndNuplets(KROBlendDrftRlm* convex, KROBlendDrftRlm* concave);
  // Starts the relimitation (sides as above): the contact relimitation,
  // the crossings of the ribbon with itself (SolveDraftFaces), then the
  // free relimitation.
  void Relimitation(int sides, KROBlendDrftRlm* convex, KROBlendDrftRlm* concave,
                    std::vector<KRORibMultiInitManager*>* managers);
  bool IsConvexRelim() const { return _relimMade[0]; }
  bool IsConcavRelim() const { return _relimMade[1]; }
  const std::vector<KRORlmRib*>& GetConvexRlmRibs() const { return _relimRibs[0]; }
  const std::vector<KRORlmRib*>& GetConcavRlmRibs() const { return _relimRibs[1]; }
  // The side's relimitation macro tool (null until made).
  KRORlmMacroTool* GetRlmMacroTool(int16_t side) const;
  // Every relimitation macro tool of both sides forgets its exit nuplets
  // and exit contacts.
  void CleanMacroTools();

  bool IsSeparateNeutral() const { return _separateNeutral; }
  bool HasOwnNeutralShell() const { return _ownNeutralShell; }
  int GetConvexRlmDrftSpprtIndex() const { return _supportIndex[0]; }
  int GetConcavRlmDrftSpprtIndex() const { return _supportIndex[1]; }
  int32_t GetNbOfInitialConvexRelimNupletLists() const { return _listCount[0]; }
  int32_t GetNbOfInitialConcavRelimNupletLists() const { return _listCount[1]; }
  // The orientation of the draft support of the first nuplet of the
  // side's first initial relimitation nuplet list; KROTopOpIntError 15
  // without one.
  int GetSuppOrientOfConvexRlm() const { return GetSuppOrientOfRlm(0); }
  int GetSuppOrientOfConcavRlm() const { return GetSuppOrientOfRlm(1); }

 private:
  void CreateDrftRibs();
  int GetSuppOrientOfRlm(int side) const;
  void GetListsOfRelimCandidateFaces();
  void FeedMacroTool(int16_t side);
  void UseInitsBlendRlmContainer(std::vector<KRORlmRib*>& ribbons, int16_t side, KROBlendDrftRlm* relimitation);

  struct RelimData;
  std::unique_ptr<RelimData> _relimData;
  // Candidate sets made for the relimitation beyond a contact chain.
  std::vector<std::unique_ptr<KRORelimCandidateFaces>> _beyondSets;
  bool _relimMade[2] = {false, false};
  std::vector<KRORlmRib*> _relimRibs[2];
  std::vector<std::unique_ptr<KRORlmMacroTool>> _relimMacroTools[2];

  struct Made {
    std::unique_ptr<KRODrftRib> ribbon;
    std::unique_ptr<KROTopRibMacroTool> macroTool;
    Made();
    Made(Made&&) noexcept;
    Made& operator=(Made&&) noexcept;
    ~Made();
  };
  std::vector<Made> _ribbons;
  bool _ribbonsMade = false;
  KROBody* _initialBody;
  KROBody* _creationBody;
  KROBody* _neutralBody;
  std::vector<KROFace*> _faces;
  std::vector<KROFace*> _neutralFaces;
  bool _hasNeutral;
  KROMathVector _pull;
  double _angle;
  KROParting* _parting;
  KROPLXJournalList* _journal;
  KRODrftRib* _ribbon = nullptr;
  KRORibTopOp* _ribTopOp;
  int _type;
  KRODomain* _skin = nullptr;
  bool _separateNeutral;
  bool _ownNeutralShell = false;
  int32_t _listCount[2] = {0, 0};
  int _supportIndex[2] = {0, 0};
};

#endif
