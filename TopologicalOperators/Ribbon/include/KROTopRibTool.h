#ifndef KROTopRibTool_h
#define KROTopRibTool_h
// A tool solves the nuplets of one kind of ribbon on a tuple of supports:
// it creates the nuplets of its family, knows its macro tool and the
// creation body, the nuplet it continues from, the contacts through which a
// new nuplet enters (initial contacts) and leaves (exit contacts) and a
// quality word per contact (index 0 the initial side, 1.. the exits).
#include <cstdint>
#include <vector>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KRODomain.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROTopRibObject.h"
#include "KROXParam.h"

class KROMathBox;
class KROMathDirection;
class KROSupContact;
class KROTopRibGeoNuplet;
class KROTopRibMacroTool;
class KROTopRibNuplet;
class KROTopRibNupletCand;
class KROTopRibSupport;
class KROEdge;
class KROFace;
class KROVertex;
class KROVertexRadialIterator;

class KRO_BREPOPS_EXPORT KROTopRibTool : public KROTopRibObject {
 public:
  // Quality bits of a contact.
  enum { QualityTopological = 1, QualityMathematical = 2, QualityNotValid = 4, QualitySingular = 8 };

  // The support bodies are kept by reference (they outlive the tool), the
  // domains copied.
  KROTopRibTool(KROTopRibMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& bodies,
                const KROListPtrKRODomain& domains);
  KROTopRibTool(const KROTopRibTool&) = delete;
  KROTopRibTool& operator=(const KROTopRibTool&) = delete;
  ~KROTopRibTool() override;

  virtual void SetPrevNuplet(KROTopRibNuplet* nuplet) { _prev = nuplet; }
  KROTopRibNuplet* GetPrevNuplet() const { return _prev; }
  // The previous nuplet's solution when the new nuplet may reuse it: the
  // previous solution is not locked and every support agrees (same cell and
  // orientation, or same geometry and same sense); else null.
  virtual KROTopRibGeoNuplet* ReUsePrevSol(KROTopRibNuplet* nuplet);
  // Forgets the previous nuplet and the contacts, empties the qualities.
  virtual void Clear();
  // An empty nuplet of the tool's kind.
  virtual KROTopRibNuplet* CreateNuplet() = 0;
  // A new (pooled) candidate object for that end of the nuplet.
  virtual KROTopRibNupletCand* CreateNupletCand(int end, KROTopRibNuplet* nuplet);
  // The previous nuplet's candidates at that end, null without it.
  KROTopRibNupletCand* GetCandidates(int end);
  // A new nuplet whose supports 1..count are set from the array.
  KROTopRibNuplet* CreateNuplet(KROTopRibSupport* const* supports, int32_t count);
  // A new nuplet with the other's contents and outputs.
  KROTopRibNuplet* CloneNuplet(KROTopRibNuplet* nuplet);
  // Whether a closed track of a rolling support is halved into two edges
  // (its two ends made distinct); the base tool answers false.
  virtual bool CutClosedEdge() { return false; }
  // Whether the boxes of two face supports meet closely enough for a first
  // step to be worth solving; the base tool answers true.
  virtual bool DoBoxesIntersect(KROMathBox* const* /*boxes, two*/) { return true; }
  // Number of exits: the tool's own exit contacts when it has some, else
  // the macro tool's exit nuplets and exit contacts; cached.
  virtual int32_t GetNbExitContact();
  // Whether the surface of support `index` is to be extrapolated before a
  // step is solved on it; the base tool answers false (draft tools, whose
  // supports are ruled surfaces grown from the faces, answer for theirs).
  virtual bool QueryExtrapolSupportSurface(int32_t /*index*/) { return false; }

  // Raise KROTopOpIntError 23 when null.
  KROTopRibMacroTool* GetMacroTool() const;
  KROBody* GetCreationBody() const;
  const KROListPtrKROBody& GetSupportBodies() const { return *_bodies; }
  const KROListPtrKRODomain& GetSupportDomains() const { return _domains; }

  // Initial contacts (one per support, made with new[]) and their
  // directions (new[], or null), taken by the tool; a second, different
  // array raises 0x20002. Answers 0.
  int SetInitContact(KROSupContact* contacts, KROMathDirection* directions);
  KROSupContact* GetInitContact(KROMathDirection** directions = nullptr) const;
  // Appends an exit contact array (taken by the tool), marks its status and
  // answers its index.
  int32_t SetExitContact(KROSupContact* contacts, bool status);

  void SetTopQuality(int32_t index, bool flag);
  void SetMathQuality(int32_t index, bool flag);
  void SetSingular(int32_t index, bool flag);
  // Sets the not-valid bit when the flag is false.
  void SetStatus(int32_t index, bool flag);
  int GetQuality(int32_t index) const;
  int GetQuality(int32_t index, bool& topological, bool& mathematical, bool& singular, bool& status) const;
  // Contacts among 0..GetNbExitContact() topologically but not
  // mathematically valid; 0 without exit.
  int32_t GetNbNotValidMathContact();
  // 2 without macro tool, else the macro tool's side.
  int16_t GetSideToKeep(int32_t index) const;

  // ---- contacts of a new nuplet
  // The contacts (one per support of the nuplet) through which the nuplet
  // enters (index 0: the initial contacts, else the previous nuplet's end)
  // or leaves (index 1..: the own exit contacts, else the macro tool's exit
  // nuplets, read at the other end, then its exit contacts), each carried
  // onto the nuplet's support. `fromNuplet` tells whether they were read
  // from a nuplet. False when they cannot be given.
  virtual bool GetContacts(int32_t index, int end, KROTopRibNuplet* nuplet, KROSupContact* contacts,
                           int* fromNuplet = nullptr);
  // Reads the previous nuplet's contacts at that end (when given) and makes
  // each one a contact of the new nuplet's support: it stands when the
  // support is its base cell, or when its link cell bounds the support or
  // lies on it; else the link cell becomes the first cell supporting it
  // that bounds the support. False when one cannot be carried over;
  // 0x20002 when the previous nuplet has another number of supports.
  virtual bool BuildContacts(KROTopRibNuplet* previous, KROTopRibNuplet* nuplet, int end, KROSupContact* contacts);
  // The point of contact `contact` on support `support` (from 1), empty
  // until the nuplet's family writes it. The table has one row per contact
  // (0..GetNbExitContact()) and one column per support of the macro tool; it
  // is made anew, empty, when the exits outgrow it.
  KROXParam& GetContactXParam(int32_t contact, int32_t support = 1);
  // Renames a vertex in the macro tool's exit nuplets, the previous nuplet
  // and the first n contacts of every contact array held.
  void UpdateExit(KROVertex* oldVertex, KROVertex* newVertex, int32_t n);

  // ---- cells around a vertex
  // The edges and faces of the body around the vertex, in the body's radial
  // order (each face between the two edges of its loop through the vertex).
  // From a start face: the cells after it round the vertex, up to the face
  // again when the fan closes; in an open fan, the cells after it up to the
  // free edge, then those before it back to the other free edge; the start
  // face comes last (the start edge only keys the kept walk: from a face
  // the order does not depend on it). Only the start face's own fan is
  // walked: where fans meet at the vertex (parted by free edges), the
  // others are never entered. Without start face: the kernel's first fan
  // in its radial order. A free edge that lies on no face is left out when `stop` asks to
  // stop at the first border or when the macro tool stops support `side` at
  // free edges. Each cell is given once. The walk is kept: a second call on
  // the same body and vertex reuses it unless `refresh` is set and the start
  // cells or `stop` differ. The macro tool then adds the parting element's
  // candidates at the vertex when the start face is one of its parting faces.
  // Answers the walk's radial iterator (the tool's).
  KROVertexRadialIterator* GetAdjacentCells(KROBody* body, KROVertex* vertex, bool refresh, KROEdge* startEdge,
                                            KROFace* startFace, bool stop, int32_t side, KROListPtrKROCell& edges,
                                            KROListPtrKROCell& faces);
  // Across an edge: the faces of the body the edge bounds, the edge itself,
  // then the parting element's candidates at the edge when the face is one
  // of its parting faces (through the macro tool).
  void GetAdjacentCells(KROBody* body, KROEdge* edge, KROFace* face, KROListPtrKROCell& edges,
                        KROListPtrKROCell& faces);

 private:
  void Walk(KROFace* startFace, bool stop, int32_t side);
  // The fan of the walked vertex that holds the start face (the kernel's
  // first fan without start face), as the radial iterator gives it; empty
  // when no fan holds the start face.
  std::vector<KROCell*> StartFan(KROFace* startFace);
  void DropWalk();

  void SetQuality(int32_t index, int bits);
  void DropContacts();

  KROBody* _creationBody;
  const KROListPtrKROBody* _bodies;
  KROListPtrKRODomain _domains;
  KROTopRibMacroTool* _macroTool;
  KROSupContact* _initContacts = nullptr;
  KROMathDirection* _initDirections = nullptr;
  KRORawCollPV _exitContacts;
  KRORawCollint _qualities;
  int32_t _nbExits = -1;
  KROTopRibNuplet* _prev = nullptr;
  std::vector<KROXParam> _contactParams;
  int32_t _contactRows = 0;
  KROBody* _walkBody = nullptr;
  KROVertex* _walkVertex = nullptr;
  KROEdge* _walkEdge = nullptr;
  KROFace* _walkFace = nullptr;
  KROVertexRadialIterator* _walkIterator = nullptr;
  bool _walkStop = false;
  KROListPtrKROCell _adjacentEdges;
  KROListPtrKROCell _adjacentFaces;
};

#endif
