#ifndef KROTopRibMacroTool_h
#define KROTopRibMacroTool_h
// The macro tool of one ribbon: the ribbon's supports (bodies, domains,
// orientations), the creation body in which the ribbon's topology is made,
// the tools it hands out for tuples of supports (owned), the nuplets linked
// to it (owned), the special nuplets, the exits of the ribbon (nuplets and
// contact arrays), the propagation per support and the default solution
// type. Each ribbon family derives its own macro tool choosing its tools.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KRODomain.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROTopRibObject.h"

class KROComplFace;
class KROEdge;
class KRORibMultiInitManager;
class KRORibTopOp;
class KROFace;
class KROParting;
class KROSmartBodyDuplicator;
class KROSupContact;
class KROTopRib;
class KROTopRibNuplet;
class KROTopRibSupport;
class KROTopRibTool;

class KRO_BREPOPS_EXPORT KROTopRibMacroTool : public KROTopRibObject {
 public:
  // n supports; bodies and domains one per support (copied), orientations
  // (copied) or null, copy flags (one per domain) or null, the ribbon
  // operator or null. Without domains a warning line is written to the
  // standard output stream.
  //
  // The ribbon makes its topology in the creation body and never changes
  // the bodies it rolls on: a support whose body is not the creation body,
  // or whose domain cannot be changed in place while its flag (1 without
  // flags) allows a copy, is copied into the creation body, each such body
  // once, and the support's body and domain become the creation body and
  // the domain's copy; the copies of the other cells are found with
  // GetSupportImage. A domain of such a body that the body does not hold
  // (a wire or skin made elsewhere over the body's cells) is copied too,
  // over the copies of its cells. With an operator, its UpdateSupports is
  // then given the bodies and domains as given and the support domains now
  // held.
  //
  // Checked before anything is made: a creation body that is removed (or
  // of no open factory) raises error 23; a support body that is removed or
  // of another factory than the creation body, and a domain without body,
  // removed, of another factory or not of its body (neither held by it nor
  // a wire over its cells) raise 0x20002. A body the kernel cannot copy (a
  // frozen creation body) raises the kernel's error; either way the factory
  // is left as it was. A needed copy without creation body raises error 23.
  KROTopRibMacroTool(KROBody* creationBody, int32_t n, const KROListPtrKROBody& bodies,
                     const KROListPtrKRODomain* domains, const KRORawCollint* orientations,
                     const KRORawCollint* copyFlags = nullptr, KRORibTopOp* op = nullptr);
  KROTopRibMacroTool(const KROTopRibMacroTool&) = delete;
  KROTopRibMacroTool& operator=(const KROTopRibMacroTool&) = delete;
  // Deletes the special nuplets (outputs cleared first), unlinks and deletes
  // the linked nuplets, deletes the tools and the exit contact arrays; the
  // exit nuplets themselves are not deleted. Never raises.
  ~KROTopRibMacroTool() override;

  // The tool solving nuplets on the supports (owned by the macro tool).
  virtual KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) = 0;
  // 1 by default.
  virtual int GetSupportType(int32_t index);
  // 1 for support 1, -1 for the last support (when not 1), 2 otherwise.
  virtual int16_t GetSideToKeep(int32_t index);
  virtual bool IsStoppedByFreeEdge(int32_t index);
  virtual int GetCellType(KROCell* cell);
  // Whether the cell may carry support `index` as far as the domains tell:
  // within its support domain, else within its additional domain, else
  // true only when it has neither (null: true).
  virtual bool IsInGoodDomain(int32_t index, KROCell* cell);
  // The parting element of drafts (not owned) with the parting codes
  // admitted for candidate faces and its option; 0x20002 when the mask is
  // non-zero and the option 0 (the three are kept all the same).
  virtual void SetPartingElement(KROParting* parting, int sideMask, int option);
  KROParting* GetPartingElement() const { return _parting; }
  int GetPartingSideMask() const { return _partingMask; }
  int GetPartingOption() const { return _partingOption; }

  // ---- supports (indices from 1)
  int32_t GetNbSupports() const { return _nbSupports; }
  const KROListPtrKROBody& GetSupportBody() const { return _bodies; }
  KROBody* GetSupportBody(int32_t index) const;
  const KROListPtrKRODomain& GetSupportDomain() const { return _domains; }
  KRODomain* GetSupportDomain(int32_t index) const;
  const KRORawCollint& GetSupportOrientation() const { return _orientations; }
  // Raises KROTopOpIntError 23 when there is none.
  KROBody* GetCreationBody() const;
  // ---- copies of the support bodies in the creation body
  // The copy of a cell or domain of a support body that was copied; any
  // other object (null included) answers itself. Cells given from the
  // support bodies (a nuplet's supports once it has a tool of this macro
  // tool, initial cells and contacts, splitting edges, additional domains)
  // are read through it, so the ribbon only sees the copies.
  template <class T>
  T* GetSupportImage(T* object) const {
    T* image = dynamic_cast<T*>(FindSupportImage(object));
    return image ? image : object;
  }
  // Whether support bodies were copied.
  bool HasSupportCopies() const { return !_copies.empty(); }
  // 0x20010 outside 1..n; 0x20002 for a removed domain or one of another
  // factory.
  void SetAdditionalDomain(int32_t index, KRODomain* domain);
  KRODomain* GetAdditionalDomain(int32_t index) const;

  // ---- candidates judged with the parting element (the cells given are
  // read through GetSupportImage)
  // Whether candidate X, met from the previous cell P through the contact
  // K, may carry support `index`; inDomain tells whether X lies in the
  // support domain (or, X in the additional domain, whether P does). With
  // a parting element and a side mask, a parting face X is admitted by its
  // codes, its parting shell and the cell the contact lies on; a face that
  // is not parting met from a parting face is admitted. Otherwise: X in the
  // support domain; else X in the additional domain; else true only when
  // support `index` has neither domain.
  bool IsInGoodDomain(int32_t index, KROCell* candidate, KROCell* previous, KROCell* contact, bool& inDomain);
  // The orientation (+1 or -1) a candidate X takes for support `index`
  // coming from the current cell A through the contact K. Unless skipped,
  // with a parting element and two faces of which one is parting, it comes
  // from the faces' orientations in their shells of the creation body and
  // the parting element's relative orientation. Otherwise: through a vertex,
  // +1 when X and A have the same orientation in support domain `index`
  // (a cell not found there counts as agreeing); through an edge, the
  // kernel's orientation across the edge. 0x20002 without contact, with a
  // contact neither vertex nor edge, through an edge between cells that are
  // not two faces, or for a parting case whose faces have no shell.
  int CalculateGoodOrientation(int32_t index, KROTopRibNuplet* nuplet, KROCell* current, KROCell* candidate,
                               KROCell* contact, bool skipParting);
  // The parting element's answers; without one, false and null.
  bool IsCuttingEdge(KROEdge* edge, KROCell*& cell, int16_t* orientation = nullptr);
  KROFace* GetOutFace(KROFace* face, KROEdge* edge, KRODomain*& shell);
  // Adds the parting element's candidates for the cell when the face is one
  // of its parting faces; nothing without parting element.
  void GetSupportCandidatesOfInitialShell(KROCell* cell, KROFace* face, KROListPtrKROCell& edges,
                                          KROListPtrKROCell& faces);

  // ---- propagation: 0x20010 for an index outside 1..n
  bool HasToPropag(int32_t index) const;
  void UnsetPropag(int32_t index);
  int GetSuppPropagType(int32_t index) const;
  void SetSuppPropagType(int32_t index, int type);
  // 1, 2, 4 or 8, else 0x20019.
  void SetDefaultTypeSol(int type);
  int GetDefaultTypeSol() const { return _defaultSolType; }

  // ---- nuplets linked to the macro tool (owned by it)
  // Appends; answers the link (the count).
  int32_t LinkNuplet(KROTopRibNuplet* nuplet);
  // Leaves a null at the link and answers the nuplet; 0x20010 outside
  // 1..count.
  KROTopRibNuplet* UnLinkNuplet(int32_t link);
  // Managers of initial solutions holding nuplets linked here: the
  // destructor takes those nuplets out of their lists before deleting them.
  void WatchInits(KRORibMultiInitManager* manager);
  void UnwatchInits(KRORibMultiInitManager* manager);

  // ---- special nuplets (owned), three values each
  virtual int32_t GetNbSpecialNuplet();
  virtual void RemoveSpecialNuplet(int32_t first, int32_t last);
  virtual KROTopRibNuplet* GetSpecialNuplet(int32_t index, int32_t values[3]);
  virtual void SetSpecialNuplet(KROTopRibNuplet* nuplet, const int32_t values[3]);

  // ---- exits of the ribbon: nuplets (not owned) with their ribbon, and
  // contact arrays (owned, one contact per support, made with new[])
  int32_t SetExitNuplet(KROTopRibNuplet* nuplet, int32_t ribbonNumber, KROTopRib* ribbon);
  void SwapExitNuplet(int32_t index, KROTopRibNuplet* nuplet);
  // Replaces the nuplet of the first exit of that ribbon number; nothing
  // when no exit has it.
  void SwapExitNuplet(KROTopRibNuplet* nuplet, int32_t ribbonNumber);
  KROTopRibNuplet* GetExitNuplet(int32_t index, KROTopRib** ribbon = nullptr) const;
  int32_t GetNbExitNuplet() const { return _exitNuplets.Size(); }
  int32_t GetNumRibOfExit(int32_t index) const;
  // The ribbon number stored with the first exit of that ribbon, 0 when it
  // has none.
  int32_t GetNumRibOfExit(const KROTopRib* ribbon) const;
  virtual void ClearExitNuplet();
  // Removes every exit of that ribbon number (>= 1; nothing for another).
  void ClearExitNupletsFromRibbon(int32_t ribbonNumber);
  // Takes the array (one contact per support); its cells of copied support
  // bodies become their copies. A removed cell, or one of another factory,
  // raises 0x20002 and the array stays the caller's.
  void SetExitContact(KROSupContact* contacts);
  KROSupContact* GetExitContact(int32_t index) const;
  int32_t GetNbExitContact() const { return _exitContacts.Size(); }
  // Deletes exit contact array `index`, or every one for 0; nothing for
  // any other index.
  void ClearExitContact(int32_t index);
  // The same without deleting: the caller takes the array (every array for
  // 0) and answers for deleting it with delete[].
  void ReleaseExitContact(int32_t index);

  // ---- splitting edges: edges of a face that cut the tracks on it, each
  // with the side of it to keep (-1, 0, 1, or 2 for none) and a flag
  struct SplittingEdge {
    KROEdge* edge;
    int16_t orientation;
    int flag;
  };
  struct SplittingFace {
    KROFace* face;
    std::vector<SplittingEdge> edges;
  };
  using SplittingEdges = std::vector<SplittingFace>;
  // Records the edge for the face once (flag 0 without one). A null or
  // removed face or edge, or one of another factory, raises 0x20002.
  void AddSplittingEdge(KROFace* face, KROEdge* edge, int16_t orientation, const int* flag = nullptr);
  // The face's own edges, then (with a parting element) the parting
  // element's cutting edges of the face, which have orientation 2, flag 0.
  int32_t GetNbCuttingEdges(KROFace* face) const;
  // The edge at index (1..), null beyond; orientation 2 and flag 0 first.
  KROEdge* GetCuttingEdge(KROFace* face, int32_t index, int16_t* orientation = nullptr, int* flag = nullptr) const;
  // A recorded face answers from its own edges alone; another face, with a
  // parting element, from the parting element's cutting edges (orientation 2).
  bool IsACuttingEdge(KROFace* face, KROEdge* edge, int16_t* orientation = nullptr) const;
  // Forgets every splitting edge.
  void CleanSplittingEdge() { _splitting.clear(); }
  // Hands every splitting edge to the caller and forgets them.
  SplittingEdges ReleaseSplittingEdge();
  // Replaces the splitting edges by the given ones (their cells of copied
  // support bodies read as the copies): with copy, the given ones are
  // copied and kept by the caller; without, they are taken and the
  // caller's are left empty. A null or removed cell among them, or one of
  // another factory, raises 0x20002 before anything changes.
  void SetSplittingEdge(bool copy, SplittingEdges& given);

  // ---- the ribbon operator, owner of the complementary faces
  // The complementary faces the macro tool holds so far pass to the
  // operator, which then makes and keeps every one.
  void SetRibTopOp(KRORibTopOp* op);
  KRORibTopOp* GetRibTopOp() const { return _ribTopOp; }
  // The other macro tool's operator; 0x20002 when it has none.
  void SetRibTopOpFromOtherMacroTool(const KROTopRibMacroTool* other);

  // ---- complementary faces of the ribbon's face supports (positions from
  // 1, 0 when not found): those of the ribbon operator once one is set
  // (made in its body); before, made in the creation body and held once
  // each by the macro tool, which releases and deletes them with itself.
  int32_t LocateComplFace(const KROComplFace* complement) const;
  int32_t LocateComplFace(const KROFace* face, const KRODomain* loop) const;
  // A new complementary face of the face across the loop; its position.
  int32_t CreateComplFace(KROFace* face, KRODomain* loop);
  // 0x20002 outside 1..count.
  KROComplFace* GetComplFace(int32_t index) const;
  int32_t GetNumberOfComplFaces() const;

 protected:
  // Takes a tool made by a derived GetTool into the macro tool's keeping.
  void AddTool(KROTopRibTool* tool);

 private:
  void CopySupportBodies(const KROListPtrKRODomain& domains, const KRORawCollint* copyFlags);
  KRODomain* CopyDomainOverCopies(const KROSmartBodyDuplicator& copy, KRODomain* domain);
  // 0x20002 for a removed cell or one of another factory (and for null
  // unless allowed).
  void CheckGivenCell(const KROCell* cell, bool mayBeNull) const;
  KROGeometry* FindSupportImage(const KROGeometry* object) const;
  // One duplicator per copied support body, kept for the images, and the
  // frozen body holding the copies besides the creation body.
  std::vector<std::unique_ptr<KROSmartBodyDuplicator>> _copies;
  KROBody* _copyHolder = nullptr;
  // Domains of a copied body that it did not hold, with their copies.
  std::vector<std::pair<const KRODomain*, KRODomain*>> _domainCopies;
  KROBody* _creationBody;
  int32_t _nbSupports;
  KROListPtrKROBody _bodies;
  KROListPtrKRODomain _domains;
  KRORawCollint _orientations;
  KROListPtrKRODomain _additionalDomains;
  KRORawCollint _notPropagated;
  KRORawCollint _propagTypes;
  int32_t _defaultSolType = 4;
  KROListPtrKROTopRibNuplet _linked;
  std::vector<KRORibMultiInitManager*> _initManagers;
  KROListPtrKROTopRibTool _tools;
  KROListPtrKROTopRibNuplet _special;
  KRORawCollint _specialValues;
  KROListPtrKROTopRibNuplet _exitNuplets;
  KRORawCollint _exitRibbonNumbers;
  KRORawCollPV _exitRibbons;
  KRORawCollPV _exitContacts;
  const SplittingFace* FindSplitting(KROFace* face) const;
  // The parting element's cutting edges of the face (none without one).
  void GetPartingCuttingEdges(KROFace* face, KROListPtrKROCell& edges) const;
  SplittingEdges _splitting;
  KROListPtrKROComplFace _complFaces;
  KRORibTopOp* _ribTopOp = nullptr;
  KROParting* _parting = nullptr;
  int _partingMask = 0;
  int _partingOption = 0;
};

#endif
