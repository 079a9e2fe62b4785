#ifndef KRORibTopOp_h
#define KRORibTopOp_h
// The ribbon operator: the common driver of the ribbon-based operations on
// a body. It holds the initialisations (not owned) and the ribbons they
// produce, the complementary faces the ribbons' supports share (the macro
// tools of its initialisations make them here), and the shells and domains
// to remove or keep when the work is done. Run computes
// the ribbons, creates their result and cleans up; the older numbered
// errors raised meanwhile become the ribbon internal error 23. Derived
// operators implement ComputeRibbon and CreateRibbon.
#include <cstdint>

#include "KROBlendParams.h"
#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KRODomain.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROTopRibObject.h"
#include "KROTopRibPool.h"

class KROComplFace;
class KROFace;
class KROFactoryTransaction;
class KROPLXJournalList;
class KRORibInit;
class KROTopRib;

class KRO_BREPOPS_EXPORT KRORibTopOp : public KROTopRibObject {
  KRO_DECLARE_CLASS_POOL(KRORibTopOp)

 public:
  // Clean-up mode 2, finish flag 1, not in preview.
  KRORibTopOp(KROPLXJournalList* journal, KROBody* body);
  // The operator cleans its body once: never copied.
  KRORibTopOp(const KRORibTopOp&) = delete;
  KRORibTopOp& operator=(const KRORibTopOp&) = delete;
  // CleanUp, unless only the complementary faces are to be cleaned.
  // Never raises.
  ~KRORibTopOp() override;

  // ComputeRibbon, CreateRibbon, CleanUp; with `finish` non-zero the
  // body's newer cells that nothing uses are removed and the body is
  // completed. Without body, or with a removed one, KROTopOpIntError 23
  // is raised before anything is run (the body is then never cleaned). A
  // TopologicalOperatorsInternalError or
  // TopologicalOperatorsInputError raised meanwhile is discarded and
  // KROTopOpIntError 23 "TopOpIntRibbonInternalError" raised in its place;
  // any other error passes unchanged. A failed run leaves the factory with
  // the objects it had (the initialisations cleaned up first) and the body
  // with its domains, and marks the body cleaned.
  virtual void Run(int finish = 1);
  // Computes the ribbons; here KROTopOpIntError 28
  // "TopOpIntRibbonInitialization".
  virtual void ComputeRibbon();
  // Builds the result from the ribbons; here error 28 as well.
  virtual void CreateRibbon();
  // Cleans every initialisation and the complementary faces, then (once)
  // the body: the shells and wires to delete are removed; in clean-up mode
  // 2 the touched cells of each are recomputed first, the body's domains
  // holding the volume of a deleted outer shell go, and so does every
  // domain of the body not listed to keep.
  virtual void CleanUp();

  // ---- initialisations (1-based; not owned) and ribbons
  // Appends the initialisation and makes this operator its operator.
  void Append(KRORibInit* init);
  // Appends the ribbon; it becomes the current ribbon.
  void Append(KROTopRib* ribbon);
  int32_t GetNbRibInits() const { return _inits.Size(); }
  // Null outside 1..count.
  KRORibInit* GetRibInit(int32_t index) const;
  int32_t GetNbRib() const { return _ribbons.Size(); }
  // Null outside 1..count.
  KROTopRib* GetRib(int32_t index) const;
  KROTopRib* GetCurrentRib() const { return _currentRib; }
  // The ribbon's position, 0 when absent.
  int32_t Locate(const KROTopRib* ribbon) const;

  // ---- what the clean-up removes or keeps: domains of the operator's
  // body (null ones are ignored); a domain that is removed, of another
  // factory or not the body's raises 0x20002, the lists unchanged
  // Listed once.
  void AddShellToDelete(KRODomain* domain);
  // Nulls its entry when listed.
  void RemoveShellToDelete(KRODomain* domain);
  int32_t GetNbShellsToDelete() const { return _shellsToDelete.Size(); }
  // Listed once.
  void AddDomainsToKeep(KRODomain* domain);
  // Every domain of the body.
  void AddDomainsToKeep();
  int32_t GetNbDomainsToKeep() const { return _domainsToKeep.Size(); }
  // Shells to delete that the clean-up only takes out of the body and
  // appends to `held` rather than removes (null, the default: removed
  // there, their faces reported deleted). A driver running several
  // operators on one body keeps the shells they replace until its whole
  // run holds, so that a later operator's failure can put them back.
  void SetHeldShells(KROListPtrKRODomain* held) { _heldShells = held; }
  void SetCleanUpMode(int32_t mode) { _cleanUpMode = mode; }
  int32_t GetCleanUpMode() const { return _cleanUpMode; }
  int32_t GetFinish() const { return _finish; }
  int32_t IsCleaned() const { return _cleaned; }

  // ---- complementary faces (positions from 1, 0 when not found), each
  // held by one reference of the operator
  // A new complementary face of the face across the loop, made in the
  // operator's body; its position. A null or removed face, loop or body
  // raises KROTopOpIntError 23, a loop that does not bound the face
  // KROTopOpIntError 15.
  int32_t CreateComplFace(KROFace* face, KRODomain* loop);
  // Takes a complementary face made elsewhere, with the reference its
  // maker held; its position (the one it had when already listed).
  int32_t AdoptComplFace(KROComplFace* complement);
  int32_t LocateComplFace(const KROComplFace* complement) const;
  // The first complementary face of that face across that loop.
  int32_t LocateComplFace(const KROFace* face, const KRODomain* loop) const;
  // 0x20002 outside 1..count.
  KROComplFace* GetComplFace(int32_t index) const;
  int32_t GetNumberOfComplFaces() const { return _complFaces.Size(); }
  // Releases the operator's reference: while others hold the face the
  // count left is answered and the face stays; otherwise the face is
  // deleted (its unexported face leaves the body), its entry and the
  // pointer nulled, and 0 answered.
  int32_t RemoveComplFace(KROComplFace*& complement);
  // RemoveComplFace on every complementary face listed.
  void CleanComplFaces();

  void SetCleanComplFacesOnly(unsigned char only) { _complFacesOnly = only; }
  void SetPrevisu() { _preview = 1; }
  int32_t GetPrevisu() const { return _preview; }

  // Calls UpdateSupports on each initialisation after those already
  // brought up to date.
  void UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                      const KROListPtrKRODomain& otherDomains);

  KROBody* GetBody() const { return _body; }
  KROPLXJournalList* GetJournal() const { return _journal; }

 private:
  void Undo(KROFactoryTransaction& made, const KROListPtrKRODomain& domains);
  // 0x20002 unless the domain is a live domain of the body.
  void CheckOwnDomain(const KRODomain* domain) const;

  KROBody* _body;
  KROPLXJournalList* _journal;
  int32_t _cleanUpMode = 2;
  int32_t _finish = 1;
  KROListPtrKRODomain _domains;
  int32_t _updatedInits = 0;
  KROListPtrKRODomain _shellsToDelete;
  KROListPtrKRODomain _domainsToKeep;
  KROListPtrKRODomain* _heldShells = nullptr;
  int32_t _cleaned = 0;
  KROListPtrKRORibInit _inits;
  KROListPtrKROTopRib _ribbons;
  KROTopRib* _currentRib = nullptr;
  int32_t _preview = 0;
  unsigned char _complFacesOnly = 0;
  KROListPtrKROComplFace _complFaces;
};

#endif
