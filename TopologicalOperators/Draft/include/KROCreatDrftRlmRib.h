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

class KRODomain;
class KRODrftRib;
class KROParting;
class KRORlmMacroTool;
class KRORlmRib;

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
  void Run();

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
  // -1 on the convex side, 1 on the concave one.
  void UpdateOrientForRlmRib() override { _ribbonOrientation = _side == 1 ? -1 : 1; }
};

#endif
