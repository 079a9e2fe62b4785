#ifndef KROBody_h
#define KROBody_h
#include <cstdint>

#include "KROCell.h"
#include "KRODomain.h"
#include "KROGeometry.h"
#include "KROKernelExport.h"
#include "KROListPtr.h"

class KROBody;
class KROCellHashTable;
class KROEdge;
class KROFace;
class KROLoop;
class KROLump;
class KROMathBox;
class KROPLXJournalList;
class KROShell;
class KROSmartBodyDuplicator;
class KROVertex;
class KROVertexInFace;
class KROVertexInVolume;
class KROVolume;
class KROWire;

KRO_DECLARE_LISTPTR(KROBody);

enum KROBodyFreezeMode { KROBodyFreezeOff = 0, KROBodyFreezeOn = 1 };

// A body: an ordered list of body-level domains (isolated vertices, wires,
// skin shells, lumps of volumes). A cell belongs to the body when one of its
// domains reaches it through domains and boundaries. A domain may be held by
// several bodies; removing a body keeps what another body still holds.
//
// A frozen body is read-only: creating cells or domains in it, adding or
// removing its domains, changing the cells and domains it holds, and
// removing those from the factory raise KROTopObInError "TopObInFrozen".
// Attributes and touch marks may still be set, and the body itself may be
// removed.
class KRO_KERNEL_EXPORT KROBody : public KROGeometry {
  KRO_DECLARE_INTERFACE(KROBody)
 public:
  // How an operation spreads from the edges it is given: not at all, or on
  // to the edges that continue them tangentially. Operators that take it may
  // give further values a meaning of their own.
  enum KROPropagationTypePr3 : int32_t { KROPropagationNone = 0, KROPropagationTangent = 1 };

  // ---- creation (the new objects belong to the factory; they are in no
  // domain yet)
  // lowDim: dimension of the cells held; highDim: that of the space (3 for
  // body-level domains and shells, 2 for loops and vertices in a face, 1
  // for the vertices of an edge); location: 3 body level, 1 outer, -1 inner.
  // (0,3,3) isolated vertices, (1,3,3) wire, (2,3,3) skin shell, (3,3,3)
  // lump, (2,3,1) / (2,3,-1) shells of a volume, (1,x,1) / (1,x,-1) loops.
  virtual KRODomain* CreateDomain(int16_t lowDim, int16_t highDim, int16_t location) = 0;
  virtual KROCell* CreateCell(int16_t dim) = 0;
  virtual KROVertex* CreateVertex() = 0;
  virtual KROEdge* CreateEdge() = 0;
  virtual KROFace* CreateFace() = 0;
  virtual KROVolume* CreateVolume() = 0;
  virtual KROLump* CreateLump() = 0;
  // 3 stand-alone skin, 1 first shell of a volume, -1 further shells.
  virtual KROShell* CreateShell(int16_t location) = 0;
  // 1 outer, -1 inner.
  virtual KROLoop* CreateLoop(int16_t location) = 0;
  virtual KROWire* CreateWire() = 0;
  virtual KROVertexInVolume* CreateVertexInVolume() = 0;
  virtual KROVertexInFace* CreateVertexInFace() = 0;

  // ---- domains, from 1
  // A domain that bounds a cell cannot be added ("TopObInDomainOwner").
  virtual void AddDomain(KRODomain* domain) = 0;
  virtual void RemoveDomain(KRODomain* domain) = 0;
  virtual int32_t GetNbDomains() const = 0;
  virtual KRODomain* GetDomain(int32_t i) const = 0;  // null outside 1..count

  // ---- cells
  // Every cell of the body of the given dimension (-1: all), each once, in
  // creation order.
  virtual void GetAllCells(KROListPtrKROCell& cells, int16_t dim = -1) const = 0;
  // The same as a new table owned by the caller.
  virtual KROCellHashTable* GetAllCells(int16_t dim) const = 0;
  virtual int HoldsCell(const KROCell* cell) const = 0;
  // The domain is one of the body's domains or bounds a cell of the body.
  virtual int HoldsDomain(const KRODomain* domain) const = 0;
  // The edges on the border of a set of faces: appends to `edges`, in the
  // order of the faces and of their loops, each edge of the faces used once
  // only by them (an edge between two faces of the set, or used twice by
  // one face as a seam, is inside the set). The faces must all lie in one
  // shell of the body (a volume's shell or a skin); otherwise, and for an
  // empty set, nothing is appended. Null, foreign or removed entries belong
  // to no shell. A face listed twice counts once. So the faces of a closed
  // shell give no edge, those of an open skin its free edges.
  virtual void SelectEdgesFromFaces(const KROListPtrKROCell& faces, KROListPtrKROCell& edges) const = 0;

  // ---- states
  // Finishes the body: closes the loops and wires not yet done, marks its
  // edges completed; with freeze non-zero also freezes it. The name labels
  // traces.
  virtual void Completed(int freeze = 0, const char* name = nullptr) = 0;
  virtual int IsCompleted() const = 0;
  virtual const char* GetName() const = 0;
  virtual void Freeze(KROBodyFreezeMode mode = KROBodyFreezeOn) = 0;
  virtual KROBodyFreezeMode GetFreezeMode() const = 0;
  // Validates the topology and its geometry; raises KROTopObIntError with a
  // key naming the first defect (see KROBodyChecker).
  virtual void Check() const = 0;
  virtual void GetBoundingBox(KROMathBox& box) const = 0;

  // Activation for cutting marks and booleans (a flag kept for the
  // operators; active when new).
  virtual void ForceActivate() = 0;
  virtual void Inactivate() = 0;
  virtual int IsActive() const = 0;

  // ---- duplication
  // A duplicator copying `source` (may be null: add bodies with
  // AddInitialBody) into this body. Owned by the caller.
  virtual KROSmartBodyDuplicator* CreateSmartDuplicator(KROBody* source, KROPLXJournalList* journal = nullptr) = 0;

 protected:
  KROBody() = default;
};

// The oldest body (smallest persistent tag) that holds the cell, or null
// when no body holds it (or the cell is null, removed or of another
// implementation). Read from the domains that hold the cell up to their
// bodies: the time does not grow with the factory.
KRO_KERNEL_EXPORT KROBody* KROFirstBodyHoldingCell(const KROCell* cell);

// Names the body: the name GetName answers (a null name empties it). A
// null body raises KROTopObInError "TopObInNull", a removed one
// "TopObInRemoved".
KRO_KERNEL_EXPORT void KROBodyPutName(KROBody* body, const char* name);

#endif
