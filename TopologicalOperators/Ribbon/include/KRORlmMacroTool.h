#ifndef KRORlmMacroTool_h
#define KRORlmMacroTool_h
// The macro tool and the tool of relimitation ribbons. The macro tool knows
// which of its two supports is the skin to relimit (1 or 2, 0 for none),
// keeps the lists that steer the relimitation (relimiting and
// non-relimiting faces, edges that make exit nuplets, candidate face sets
// and the border edges and initial faces given for exit nuplets, ribbons
// to propagate before completion), answers the solution type of a contact
// and chooses one relimitation tool per kind: a tool of kind 2 makes exit
// nuplets, any other kind entry nuplets.
//
// GetTool refuses a number of supports other than 2 (0x2000e) and a parting
// face without usable side (0x20002).
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibPool.h"
#include "KROTopRibTool.h"

class KRORelimCandidateFaces;
class KRORlmNuplet;
class KRORlmUtil;
class KROSupContact;
class KROTopRib;
class KROTopRibNuplet;
class KROTopRibSupCand;
class KROVertex;

class KRORlmMacroTool;

class KRO_BREPOPS_EXPORT KRORlmTool : public KROTopRibTool {
  KRO_DECLARE_CLASS_POOL(KRORlmTool)
 public:
  KRORlmTool(KRORlmMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& bodies,
             const KROListPtrKRODomain& domains);
  // An exit nuplet for kind 2, else an entry nuplet.
  KROTopRibNuplet* CreateNuplet() override;
  // The framework's contacts. When they cannot be carried over and one of
  // the two nuplets is an exit nuplet whose next relimitation support lies
  // on the other nuplet's relimiting face, the previous nuplet's contacts
  // are taken with the relimiting contact's link the track of the exit
  // nuplet's last extrapolation edge nuplet (type 16; 0 without it) and
  // built again without previous nuplet. Then a skin contact without a
  // link of its own whose track bounds its face links its end vertex (type
  // 16) with the previous nuplet's relimiting face as its cell.
  bool BuildContacts(KROTopRibNuplet* previous, KROTopRibNuplet* nuplet, int end, KROSupContact* contacts) override;
  using KROTopRibTool::CreateNuplet;
  void SetKind(int kind) { _kind = kind; }
  int GetKind() const { return _kind; }
  // The macro tool's values (0, 1, 1 and 1 without it).
  int GetSkinToRlm() const;
  bool GetExtrapolEdge() const;
  bool CanSharpEdgesBeExtrapolated() const;
  bool CanBadFaceBeUsed() const;
  // The macro tool's relimitation utility (the caller's).
  KRORlmUtil* CreateRlmUtil(KRORlmNuplet* nuplet, int end) const;

 private:
  KRORlmMacroTool* _rlmMacro;
  int _kind = 8;
};

class KRO_BREPOPS_EXPORT KRORlmMacroTool : public KROTopRibMacroTool {
  KRO_DECLARE_CLASS_POOL(KRORlmMacroTool)
 public:
  // Two supports; skin 1 or 2 (0 none); best type 1 puts candidates of
  // solution type 1 first.
  KRORlmMacroTool(KROBody* creationBody, int skin, int16_t bestType, const KROListPtrKROBody& bodies,
                  const KROListPtrKRODomain* domains, const KRORawCollint* orientations);
  ~KRORlmMacroTool() override;

  // The tool of the supports' kind: 1, or with a skin the other support's
  // (2 when it has an old support cell, else its solution type); a tool of
  // that kind is reused, cleared.
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  // Support 1 keeps its left (1), support 2 its right (-1), swapped when
  // the sides are reversed; 2 for any other index.
  int16_t GetSideToKeep(int32_t index) override;
  // The skin stops at free edges, and every support when there is no skin.
  bool IsStoppedByFreeEdge(int32_t index) override;
  // The framework's, then the remembered vertex is forgotten.
  void ClearExitNuplet() override;

  bool IsSkinToRlm(int index) const { return index == _skin; }
  int GetSkinToRlm() const { return _skin; }
  int16_t GetBestType() const { return _bestType; }
  void ReverseSides() { _reversed = _reversed ? 0 : 1; }

  void AddNonRelimitingFace(KROFace* face) { _nonRelimiting.Append(face); }
  void AddRelimitingFace(KROFace* face) { _relimiting.Append(face); }
  void AddEdgeForOutNuplet(KROEdge* edge) { _outEdges.Append(edge); }
  void GetListOfNonRelimitingFaces(KROListPtrKROFace& faces) const { faces = _nonRelimiting; }
  void GetListOfRelimitingFaces(KROListPtrKROFace& faces) const { faces = _relimiting; }
  void GetListOfEdgesForOutNuplet(KROListPtrKROEdge& edges) const { edges = _outEdges; }
  void ResetListOfNonRelimitingFaces() { _nonRelimiting.RemoveAll(); }
  void ResetListOfRelimitingFaces() { _relimiting.RemoveAll(); }
  void ResetListOfEdgesForOutNuplet() { _outEdges.RemoveAll(); }
  bool FaceIsRelimiting(KROFace* face) const { return _relimiting.Locate(face) > 0; }
  bool FaceIsNonRelimiting(KROFace* face) const { return _nonRelimiting.Locate(face) > 0; }
  bool EdgeIsForOutNuplet(KROEdge* edge) const { return _outEdges.Locate(edge) > 0; }

  // Each set once (the sets stay the caller's); null before the first.
  void AddRelimCandidateFaces(KRORelimCandidateFaces* faces);
  KRORawCollPV* GetListOfRelimCandidateFaces() const { return _candidateFaces.get(); }
  // The border edges and initial faces of the sets, or the lists given,
  // appended to the data for exit nuplets.
  void SetIsotopoInfoForOutNuplet(KRORelimCandidateFaces** sets, int32_t count);
  void SetIsotopoInfoForOutNuplet(const KROListPtrKROEdge& edges, const KROListPtrKROFace& faces);
  void GetIsotopoInfoForOutNuplet(KROListPtrKROEdge& edges, KROListPtrKROFace& faces) const;
  // The contact's support face is one of those initial faces, and its link
  // is one of the border edges or a vertex on one of them.
  virtual bool IsotopoInfoIncludesContact(const KROSupContact* contact) const;

  void SetOriginalRibForVertex(int number, KROVertex* vertex);
  // The number of the ribbon whose exit nuplet ends at the vertex on
  // support 1 at d (the remembered one first); 0 when none.
  int GetOriginalRib(KROVertex* vertex, int d) const;

  // Ribbons named to propagate before completion (repeats kept).
  void SetPropagateBeforeCompletion(KROTopRib* ribbon);
  void UnsetPropagateBeforeCompletion(KROTopRib* ribbon);
  bool QueryPropagateBeforeCompletion(KROTopRib* ribbon) const;

  void DoNotUseBadFace() { _badFace = 1; }
  bool CanBadFaceBeUsed() const { return _badFace == 0; }
  void SetExtrapolEdge(bool on) { _extrapolEdge = on ? 1 : 0; }
  bool GetExtrapolEdge() const { return _extrapolEdge != 0; }
  void SetSharpEdgesMode(bool on) { _sharpEdges = on ? 1 : 0; }
  bool CanSharpEdgesBeExtrapolated() const { return _sharpEdges != 0; }

  // The candidates after position m in groups: with a parting element the
  // parting faces (those whose side flags hold 1, then the others, or the
  // reverse when the parting option's bit 1 is clear), and the other
  // candidates (solution type 1, then the others, or the reverse when the
  // best type is not 1); the parting groups first unless the nuplet's
  // support `index` is itself a parting face. Order kept within a group,
  // and nothing changes with fewer than two groups.
  void ReorderCandidates(KROTopRibNuplet* nuplet, int32_t index, int32_t m, KROTopRibSupCand* set);

  // The relimitation type of candidate `candidate` of the nuplet's support
  // `index` reached through `contact`: 1 when the edge passed there (the
  // link edge; at a link vertex the exit nuplet's contact cell, or the edge
  // of the two faces' common border through the vertex, or the edge found
  // as link on either side kept) is smooth between the support's face and
  // the candidate's, or turns with the support's orientation; otherwise the
  // contact's solution type. A parting face asks the parting element.
  virtual int GetTypeOfRlm(int d, KROTopRibNuplet* nuplet, int32_t index, const KROSupContact& contact,
                           KROTopRibSupport* candidate);

  // A new relimitation utility of the nuplet's end with the parting element
  // and its options (the caller deletes it).
  KRORlmUtil* CreateRlmUtil(KRORlmNuplet* nuplet, int end) const;

  // The macro tool's default, 2 for a contact whose track is an edge for
  // exit nuplets or that the data for exit nuplets include.
  virtual int GetTypeSol(int d, const KROSupContact* contact) const;

 private:
  KROListPtrKROFace _nonRelimiting;
  KROListPtrKROFace _relimiting;
  KROListPtrKROEdge _outEdges;
  KROVertex* _rememberedVertex = nullptr;
  int _rememberedRibbon = 0;
  unsigned char _reversed = 0;
  std::unique_ptr<KRORawCollPV> _candidateFaces;
  KROListPtrKROEdge _isoEdges;
  KROListPtrKROFace _isoFaces;
  unsigned char _badFace = 0;
  std::unique_ptr<KRORawCollPV> _beforeCompletion;
  int _skin;
  int16_t _bestType;
  unsigned char _extrapolEdge = 1;
  unsigned char _sharpEdges = 1;
  // The tools made here (the base owns them), in order.
  std::vector<KRORlmTool*> _rlmTools;
};

#endif
