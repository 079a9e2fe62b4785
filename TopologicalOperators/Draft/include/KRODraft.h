#ifndef KRODraft_h
#define KRODraft_h
// One draft: faces of a body tapered by an angle about a pull direction,
// from a neutral element (type 0) or from the faces' reflect lines (types 1
// and 2), on one side (a mono draft) or on both sides of a parting element
// that is also the neutral element (a bi draft). Each direction has its
// draft domain; the draft turns the ribbon into a skin of draft faces,
// relimits the skin against the body and sews it in.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathVector.h"

class KROBlendDrftRlm;
class KROBody;
class KROCellHashTable;
class KROComplFace;
class KRODomain;
class KRODrftDomain;
class KRODrftPartingUntil;
class KROEdge;
class KROFace;
class KROLump;
class KRORlmRib;
class KROPLXJournalList;
class KRORibMultiInitManager;
class KRORibTopOp;
class KROVertex;

class KRO_BREPOPS_EXPORT KRODraft {
 public:
  enum KRODraftType { Neutral = 0, Reflect = 1, ReflectKeepingEdges = 2 };

  // The draft's own journal is chained to the caller's (none without),
  // which must outlive the draft: a draft that did not run through deletes
  // its journal, leaving the caller's as it was.
  KRODraft(KROBody* resultBody, KROBody* initialBody, const std::vector<KROFace*>& facesToDraft, KRODraftType type,
           KROPLXJournalList* journal);
  virtual ~KRODraft();
  KRODraft(const KRODraft&) = delete;
  KRODraft& operator=(const KRODraft&) = delete;

  // The next direction and angle (degrees), with its neutral element when
  // both the body and the faces are given; at most two directions
  // (TopologicalOperatorsInternalError 0x20002 for a third).
  void AddDirection(const KROMathVector& pull, double angle, KROBody* neutralBody,
                    const std::vector<KROFace*>* neutralFaces);
  // The parting element, after the directions. A side other than 1 or -1
  // is computed for a mono draft (the first face against the first
  // direction) and refused for a bi draft (0x20002). A parting element on
  // the first direction's neutral element (same body, same faces in any
  // order) is that element. A parting element of its own where a neutral
  // mono draft in place (the result body the initial one) stops (parting
  // until), its faces on one plane, cuts the drafted shell there (parting
  // mode 1; the draft needs a journal, else 0x20002): the faces are
  // drafted below the plane, what lies above it is kept, and a ledge on
  // the plane joins the two. Any other parting element is not built
  // (KROTopOpIntError 23, nothing changed).
  void SetPartingElement(KROBody* body, KRODomain* shell, const std::vector<KROFace*>& faces, int side,
                         long facesOrigin, bool partingUntil);
  // Runs the phases. A failure leaves the bodies, the caller's journal and
  // the factory as they were; the errors of the ribbons and the domains
  // are reported by phase: "TopOpIntDraftInitialization" (39) while the
  // ribbon is computed, "TopOpIntDraftRelimitation" (38) while the skin is
  // relimited, "TopOpIntDraftInternalError" (35) otherwise.
  void Run(int complete);
  bool CanRun() const { return _canRun; }
  // Remaps the faces after an earlier draft whose reports the journal
  // holds, the new body's faces in the table.
  virtual void Update(KROBody* newBody, KROPLXJournalList* journal, const KROCellHashTable& faces);
  KROLump* GetDraftLump() const { return _lump; }

  int GetNbDirections() const { return _directions; }
  int GetPartingMode() const { return _partingMode; }
  int GetSide() const { return _side; }
  const std::vector<KROFace*>& GetFacesToDraft() const { return _faces; }
  KROBody* GetInitialBody() const { return _initialBody; }
  const std::vector<KROFace*>* GetNeutralFaces(int direction) const;

 protected:
  virtual void ComputeRibbon();
  virtual void Relimitation();
  virtual void CreateSkin();
  virtual void InitializeRelimitation();
  void CreateDrftDomains();
  // The skin cut along the relimitation tracks; the pieces that lead
  // nowhere removed; a skin whose border does not lie on the support shell
  // (or on a complementary face of a relimitation ribbon),
  // or with a face on a cone reaching its apex, refused (38) before the
  // sewing changes anything.
  void CutSkinBeyondClosedRibbons();
  void DisconnectDraftSkin();
  void ManageDisconnectResult();
  void CheckSkinRelimited();
  void GatherComplements();
  // A face drafted alone, or a chain of adjacent faces, whose neighbours
  // grow onto their planes or cylinders (B's side widened, the D-shaped
  // prism's flat side widened): the contact ribbon's ends run up the
  // complements of the side neighbours, open. The ribbon on the
  // complement of the face beyond the far border (the top) is seeded and
  // rolled across the skin's corner edges until it runs on the skin faces
  // of both contact ends, both ribbons are cut where their skin tracks
  // cross and chained into one loop, and the driver is run again; answers
  // whether it closed. Nothing is tried otherwise.
  bool CloseWidenedSide();
  // The ends of the ribbon beyond's steps first to last that lie on their
  // skin face's border are recorded as cuts of that border where none is.
  void MarkBeyondEndsOnSkinBorder(KRORlmRib* beyond, int skin, int32_t first, int32_t last);
  // Where such a loop turns from a side neighbour's complement onto the
  // top's, the two complements meet along the extension of the edge the
  // two faces share: one edge from that edge's corner on the drafted face
  // to the crossing (a line between planes, an arc where a cylinder meets
  // a planar top) cuts both complements (their cutting edges, with the
  // side kept read from the track it continues).
  void CutComplementsAtCorners();
  // Where the drafted plane leaves a side neighbour on a cylinder or a cone
  // below the face beyond (a planar top across its axis; the flat side of
  // the D-shaped prism, or of the D-shaped frustum its round side narrowed
  // makes, widened past the round side), the contact ribbon runs on the
  // round side's complement only and closes below
  // the top: the complement, one sheet of the surface's turn whose two
  // ends meet where the track and the top circle cross, cannot be cut into
  // the piece the round side grows by. That piece is made as a skin face
  // (the track, the rulings up from its ends, the rest of the top circle
  // round the far side) with the piece the top grows by (that arc and the
  // chord across the top along the drafted face's top edge), each on the
  // surface and in the sense of the face it grows; the track leaves the
  // complement, and the sewing puts the skin in place of the drafted face
  // along the shell's edges. Nothing is done where any of that does not
  // hold; a construction the kernel refuses is refused 38.
  void CloseGrownRing();
  // Once the faces the sewing replaced are gone, each such straight edge
  // and the edge it continues on its line become one (not reported:
  // neither is reportable); an arc stays beside the edge it continues.
  void MergeCornerEdges();
  // Once the faces the sewing replaced are gone, each piece CloseGrownRing
  // made joins the face it grows (the ring's piece the round side's face
  // across the ruling where their parameters meet, the other ruling kept
  // as the band's seam; the disc's piece the top across the chord), and
  // the two arcs of the top circle become one edge closing on itself.
  // Pieces that do not join stay as they are.
  void MergeGrownPieces();
  // Sews the skin into the support shell in place (the contact tracks
  // along the shell's edges recorded as cutting along them first), finds
  // the draft lump, simplifies the skin's faces with their neighbours and
  // removes the emptied skin. A volume's shell that is no longer one, a
  // face the kernel cannot cut along the skin's border, or a shell the
  // sewing empties raises 38.
  void Sewing();
  // The side the sewing keeps (+1 or -1), and whether the skin is to be
  // inverted first so that its faces look out of the solid.
  int SewingSide(KRODomain* support, bool& invert) const;
  void SetDraftLump(KROLump* lump) { _lump = lump; }

 private:
  // What the run made, deleted in order: the drivers (with the relimitation
  // ribbons), the domains (with the ribbons and the macro tools), the
  // managers.
  void ReleaseRunObjects();

  KROPLXJournalList* _journal = nullptr;
  KROBody* _resultBody;
  KROLump* _lump = nullptr;
  KROBody* _initialBody;
  std::vector<KROFace*> _faces;
  KRODraftType _type;
  int _directions = 0;
  KROMathVector _pull[2];
  double _angle[2] = {0.0, 0.0};
  KROBody* _neutralBody[2] = {nullptr, nullptr};
  std::unique_ptr<std::vector<KROFace*>> _neutralFaces[2];
  int _partingMode = 0;
  long _facesOrigin = 0;
  int _side = 0;
  bool _canRun = true;
  bool _done = false;
  std::unique_ptr<KRORibTopOp> _ribTopOp;
  std::unique_ptr<KRODrftDomain> _domains[2];
  KRODomain* _skin = nullptr;
  std::unique_ptr<KROBlendDrftRlm> _relimitations[2];
  // The corners of a widened side: the side neighbour's complement, the
  // top's, the crossing vertex of their tracks.
  struct WidenedCorner {
    KROComplFace* side;
    KROComplFace* beyond;
    KROVertex* crossing;
  };
  std::vector<WidenedCorner> _corners;
  // The edges made along those extensions, merged after the sewing with
  // the edges they continue.
  std::vector<KROEdge*> _cornerEdges;
  // The pieces CloseGrownRing made, joined after the sewing with the faces
  // they grow.
  std::vector<KROFace*> _grownPieces;
  // The faces they grow, in the same order.
  std::vector<KROFace*> _grownFrom;
  std::vector<KRORibMultiInitManager*> _managers;
  // A parting element of its own where the draft stops.
  KROBody* _partingBody = nullptr;
  std::vector<KROFace*> _partingFaces;
  std::unique_ptr<KRODrftPartingUntil> _until;
};

#endif
