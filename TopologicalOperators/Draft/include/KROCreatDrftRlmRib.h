#ifndef KROCreatDrftRlmRib_h
#define KROCreatDrftRlmRib_h
// The makers of a draft's relimitation ribbons: a relimitation ribbon
// follows the curve where the draft skin meets a face of the body. The
// maker of an open draft ribbon wraps the initial relimitation nuplets the
// draft ribbon made for one side into one relimitation ribbon. A maker
// lives for one run; its caller then takes the macro tool and the ribbons
// made.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KRORibLists.h"

class KROComplFace;
class KRODomain;
class KRODrftRib;
class KROEdge;
class KROLoop;
class KROParting;
class KRORelimCandidateFaces;
class KRORibTopOp;
class KRORlmMacroTool;
class KRORlmRib;
struct KRORuleLineForRelimInit;

class KRO_BREPOPS_EXPORT KROCreatDrftRlmRib {
 public:
  // Reads the draft ribbon's creation body, support 1 body and domain,
  // skin, neutral and equivalent neutral faces. Side 1 convex, -1 concave.
  KROCreatDrftRlmRib(KRODrftRib* ribbon, int16_t side, bool closed);
  virtual ~KROCreatDrftRlmRib();
  KROCreatDrftRlmRib(const KROCreatDrftRlmRib&) = delete;
  KROCreatDrftRlmRib& operator=(const KROCreatDrftRlmRib&) = delete;

  void SetParting(KROParting* parting, bool fromParting) {
    _parting = parting;
    _partingFlag = fromParting;
  }
  // A macro tool of the caller's to use (its skin index must be the
  // maker's and its best type 1).
  void SetRlmMacroTool(KRORlmMacroTool* macroTool) { _macroTool = macroTool; }
  KRORlmMacroTool* GetRlmMacroTool() const { return _macroTool; }
  // The macro tool the maker made, handed over (null when the caller gave
  // one or it was taken already).
  KRORlmMacroTool* ReleaseRlmMacroTool();

  // Makes the relimitation ribbons (below); KROTopOpIntError 15 for a
  // given macro tool of another skin index or best type, or lists without
  // their ranges.
  virtual void Run();

  int GetSkinIndex() const { return _skinIndex; }
  int GetRibbonOrientation() const { return _ribbonOrientation; }
  // The ribbons made, in the maker's keeping until released.
  const std::vector<KRORlmRib*>& GetInitialRibsContainer() const { return _created; }
  KRORlmRib* GetFirstAndSoleRlmRib() const { return _created.empty() ? nullptr : _created.front(); }
  std::vector<KRORlmRib*> ReleaseCreatedRibs();
  bool UseInitsContainer() const { return _useContainer; }
  int32_t GetFirstUsedList() const { return _firstUsed; }

  // Forgets the lists, the macro tool and the parting element; deletes the
  // scratch ribbon and the ribbons not taken.
  virtual void Clean();

 protected:
  virtual void SetSupportCellsAndOrientations() = 0;
  virtual void UpdateInitialNuplets() = 0;
  virtual void UpdateRlmMacroTool() = 0;
  virtual void UpdateExportedPart() = 0;
  // The ribbons made take the ribbon orientation and the relimitation type
  // 4 and propagate both ways unless the relimitation closes on itself.
  virtual void UpdateInitRibbons();
  virtual void UpdateOrientForRlmRib() = 0;
  virtual void ResetData();

  [[noreturn]] void CleanAndRaise();

  KROListPtrKROBody _bodies;
  KROListPtrKROCell _mainCells, _complCells, _draftCells;
  KRORawCollint _mainOrientations, _complOrientations, _draftOrientations;
  int _skinIndex = 1;
  int _ribbonOrientation = 1;
  KRODrftRib* _ribbon;
  KROBody* _creationBody = nullptr;
  KROBody* _supportBody = nullptr;
  KRODomain* _supportShell = nullptr;
  KRODomain* _skin = nullptr;
  int16_t _side;
  std::vector<KROFace*> _neutralFaces;
  // The initial nuplet lists with the range of each to use (1-based).
  std::vector<KROListPtrKROTopRibNuplet*> _lists;
  std::vector<int32_t> _starts, _ends;
  int32_t _firstUsed = -1;
  std::unique_ptr<KRORlmRib> _firstRibbon;
  bool _useContainer = false;
  KRORlmMacroTool* _macroTool = nullptr;
  bool _closed;
  KROParting* _parting = nullptr;
  bool _partingFlag = false;

 private:
  std::unique_ptr<KRORlmMacroTool> _ownMacroTool;
  std::vector<KRORlmRib*> _created;
};

// The maker on an open draft ribbon: one initial relimitation nuplet list
// of the side, used whole.
class KRO_BREPOPS_EXPORT KROCreatDrftRlmRibOnOpenRibbon : public KROCreatDrftRlmRib {
 public:
  // The skin index is the support index, or when 0 the draft ribbon's
  // support index of the draft skin for the side.
  KROCreatDrftRlmRibOnOpenRibbon(KRODrftRib* ribbon, int16_t side, KROListPtrKROTopRibNuplet* nuplets, bool closed,
                                 int supportIndex);

 protected:
  void SetSupportCellsAndOrientations() override {}
  // The nuplets take the macro tool's tool for the first one's supports.
  void UpdateInitialNuplets() override;
  // The tracks of the first and last nuplets on the support that is not
  // the skin make exit nuplets.
  void UpdateRlmMacroTool() override;
  // The first ribbon made has exported its whole range.
  void UpdateExportedPart() override;
  // 1 on the convex side, -1 on the concave one (this kernel reads a
  // convex edge's convexity as +1).
  void UpdateOrientForRlmRib() override { _ribbonOrientation = _side == 1 ? 1 : -1; }
};

// The maker on a closed draft ribbon: the relimitation starts from initial
// faces chosen among the candidate faces of a border of the draft faces
// (or met by a rule line), on which relimitation ribbons are sought
// against the draft faces.
class KRO_BREPOPS_EXPORT KROCreatDrftRlmRibOnClosedRibbon : public KROCreatDrftRlmRib {
 public:
  // Skin index 1 on the convex side, 2 on the concave one. The ribbon
  // operator holds the complementary faces made (may be null: they are
  // then the maker's).
  KROCreatDrftRlmRibOnClosedRibbon(KRODrftRib* ribbon, int16_t side, bool closed, KRORibTopOp* ribTopOp);
  ~KROCreatDrftRlmRibOnClosedRibbon() override;

  void SetRuleLine(KRORuleLineForRelimInit* rule) { _rule = rule; }
  void AddRelimCandidates(KRORelimCandidateFaces* candidates) { _candidates = candidates; }
  void SetOtherRlmMacroTool(KRORlmMacroTool* other) { _other = other; }

  // The initial faces: from the candidates, else from the rule line (with
  // candidates only), else from the parting element (not built);
  // KROTopOpIntError 15 with nothing to start from. Then the base's run;
  // when that makes no ribbon and both a rule line and candidates were
  // given, again from the rule line.
  void Run() override;

  // The initial faces (the relimiting faces of the candidates), their
  // types (-1 used as they are, 1 the face beyond them) and the draft
  // faces of the side; false when none.
  bool GetInitFacesFromCandidates();
  bool GetInitFacesFromRuleLine();
  const std::vector<KROFace*>& GetInitialFaces() const { return _initialFaces; }
  const std::vector<int>& GetInitialFaceTypes() const { return _types; }
  const std::vector<KROFace*>& GetDraftFaces() const { return _draftFaces; }
  const KROListPtrKROCell& GetMainCells() const { return _mainCells; }
  const KROListPtrKROCell& GetComplementaryCells() const { return _complCells; }
  // Whether the skin is cut where the draft ribbon meets itself: each
  // drafted piece then meets the relimiting faces in a run of its own, and
  // every solution list not run already makes a ribbon, on complementary
  // cells too (the grown faces of two widened sides against the top's
  // plane, each stopping where they cross).
  void SetSkinCutAtCrossings(bool cut) { _cutAtCrossings = cut; }
  // The solution lists found with their ranges, handed over (the caller
  // deletes the nuplets left in them and frees the array with delete[]).
  KROListPtrKROTopRibNuplet* ReleaseInitialRlmNupletsLists(int32_t& count, int32_t& firstUsed, KRORawCollint& starts,
                                                          KRORawCollint& ends);
  // The nuplets of the lists still held go first (before the macro tool
  // they are linked to), then the base's clean-up.
  void Clean() override;

 protected:
  // Each initial face of type -1 is a main cell; of type 1 the face beyond
  // it across its loop (the macro tool's outside face, else the ribbon
  // operator's complementary face, else a new one); the orientations from
  // the faces' in their shell (inverted for skin index 2); each draft face a
  // draft cell.
  void SetSupportCellsAndOrientations() override;
  // The relimitation ribbon seeded on the draft cells against the main and
  // complementary cells; each solution list with a run inside its
  // supports gets its initial status.
  void UpdateInitialNuplets() override;
  void UpdateRlmMacroTool() override {}
  void UpdateExportedPart() override {}
  // The base's, then each ribbon made toggles its nuplets-to-complete flag.
  void UpdateInitRibbons() override;
  // 1 for skin index 1, else -1 (as on an open ribbon, in this kernel's
  // reading of convexity).
  void UpdateOrientForRlmRib() override { _ribbonOrientation = _skinIndex == 1 ? 1 : -1; }
  void ResetData() override;

 private:
  void FreeLists();

  KRORibTopOp* _ribTopOp;
  std::vector<KROFace*> _draftFaces, _ribbonFaces, _initialFaces;
  std::vector<int> _types;
  std::vector<KROLoop*> _loops;
  std::vector<KROEdge*> _borderEdges;
  std::vector<KROComplFace*> _complFaces;
  std::vector<std::unique_ptr<KROComplFace>> _ownComplFaces;
  KRORuleLineForRelimInit* _rule = nullptr;
  KRORelimCandidateFaces* _candidates = nullptr;
  KRODrftRib* _drftRib;
  KRORlmMacroTool* _other = nullptr;
  bool _partingRestricted = false;
  bool _cutAtCrossings = false;
  KROListPtrKROTopRibNuplet* _found = nullptr;
  int32_t _foundCount = 0;
};

#endif
