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
#include <vector>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KRODomain.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROTopRibObject.h"

class KROComplFace;
class KROEdge;
class KRORibTopOp;
class KROFace;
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
  // GetSupportImage. With an operator, its UpdateSupports is then given the
  // bodies and domains as given and the support domains now held.
  //
  // A domain that its body does not hold raises 0x20002; a body that cannot
  // be copied (removed, of another factory, a frozen creation body) raises
  // the kernel's error; either way the factory is left as it was. A needed
  // copy without creation body raises error 23.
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
  // Whether the cell may carry support `index`: within its support domain
  // when it has one.
  virtual bool IsInGoodDomain(int32_t index, KROCell* cell);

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
  void SetAdditionalDomain(int32_t index, KRODomain* domain);
  KRODomain* GetAdditionalDomain(int32_t index) const;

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

  // ---- special nuplets (owned), three values each
  virtual int32_t GetNbSpecialNuplet();
  virtual void RemoveSpecialNuplet(int32_t first, int32_t last);
  virtual KROTopRibNuplet* GetSpecialNuplet(int32_t index, int32_t values[3]);
  virtual void SetSpecialNuplet(KROTopRibNuplet* nuplet, const int32_t values[3]);

  // ---- exits of the ribbon: nuplets (not owned) with their ribbon, and
  // contact arrays (owned, one contact per support, made with new[])
  int32_t SetExitNuplet(KROTopRibNuplet* nuplet, int32_t ribbonNumber, KROTopRib* ribbon);
  void SwapExitNuplet(int32_t index, KROTopRibNuplet* nuplet);
  KROTopRibNuplet* GetExitNuplet(int32_t index, KROTopRib** ribbon = nullptr) const;
  int32_t GetNbExitNuplet() const { return _exitNuplets.Size(); }
  int32_t GetNumRibOfExit(int32_t index) const;
  virtual void ClearExitNuplet();
  // Takes the array (one contact per support); its cells of copied support
  // bodies become their copies.
  void SetExitContact(KROSupContact* contacts);
  KROSupContact* GetExitContact(int32_t index) const;
  int32_t GetNbExitContact() const { return _exitContacts.Size(); }
  // Deletes exit contact array `index`, or every one for 0.
  void ClearExitContact(int32_t index);

  // ---- splitting edges: edges of a face that cut the tracks on it, each
  // with the side of it to keep (-1, 0, 1, or 2 for none) and a flag
  // Records the edge for the face once (flag 0 without one).
  void AddSplittingEdge(KROFace* face, KROEdge* edge, int16_t orientation, const int* flag = nullptr);
  int32_t GetNbCuttingEdges(KROFace* face) const;
  // The edge at index (1..), null beyond; orientation 2 and flag 0 first.
  KROEdge* GetCuttingEdge(KROFace* face, int32_t index, int16_t* orientation = nullptr, int* flag = nullptr) const;
  bool IsACuttingEdge(KROFace* face, KROEdge* edge, int16_t* orientation = nullptr) const;
  // Forgets every splitting edge.
  void CleanSplittingEdge() { _splitting.clear(); }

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
  KROGeometry* FindSupportImage(const KROGeometry* object) const;
  // One duplicator per copied support body, kept for the images, and the
  // frozen body holding the copies besides the creation body.
  std::vector<std::unique_ptr<KROSmartBodyDuplicator>> _copies;
  KROBody* _copyHolder = nullptr;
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
  KROListPtrKROTopRibTool _tools;
  KROListPtrKROTopRibNuplet _special;
  KRORawCollint _specialValues;
  KROListPtrKROTopRibNuplet _exitNuplets;
  KRORawCollint _exitRibbonNumbers;
  KRORawCollPV _exitRibbons;
  KRORawCollPV _exitContacts;
  struct SplittingEdge {
    KROEdge* edge;
    int16_t orientation;
    int flag;
  };
  struct SplittingFace {
    KROFace* face;
    std::vector<SplittingEdge> edges;
  };
  const SplittingFace* FindSplitting(KROFace* face) const;
  std::vector<SplittingFace> _splitting;
  KROListPtrKROComplFace _complFaces;
  KRORibTopOp* _ribTopOp = nullptr;
};

#endif
