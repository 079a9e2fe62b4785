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

class KROBody;
class KRODomain;
class KRODrftRib;
class KROFace;
class KROPLXJournalList;
class KROParting;
class KRORibTopOp;
class KROTopRibMacroTool;

class KRO_BREPOPS_EXPORT KRODrftDomain {
 public:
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
