#ifndef KROTopRibNuplet_h
#define KROTopRibNuplet_h
// One solved step of a ribbon: a tuple of n supports (the nuplet's own
// copies), the tool that solved it, the geometric solution (shared, counted
// by its users), one track cell per support (an edge, or a vertex held by a
// scratch edge), the end vertices stored per support and end, and per end
// and support the contact with the support's boundary (link cell and
// contact type). Ends are named by a side: -1 the start, +1 the end.
// Supports are numbered 1..n.
//
// The per-support arrays live in a block of 8n pointer-sized slots that the
// derived nuplet reserves in itself (supports, tracks, vertex-track flags,
// end-vertex holders, link cells of both ends, contact types of both ends),
// so that making a nuplet allocates nothing beyond the object. A nuplet is
// never copied: DuplicateContents and DuplicateOutputs copy what is needed.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROPLXAttribute.h"
#include "KRORawColl.h"
#include "KRORibLists.h"
#include "KROTopRibObject.h"

class KROComplFace;

class KROArrayOfPointOnSupport;
class KROBody;
class KROCrvParam;
class KROCurve;
class KRODomain;
class KROEdge;
class KROFace;
class KROMathPoint;
class KROPoint;
class KROMathVector;
class KROGeoFactory;
class KROGeometry;
class KROTopRibGeoNuplet;
class KROTopRibNupletCand;
class KROTopRibSupCand;
class KROTopRibSupport;
class KROTopRibTool;
class KROVertex;
class KROXParam;
class KROSupContact;

// One slot of a nuplet's per-support storage.
union KROTopRibNupletSlot {
  void* pointer;
  intptr_t value;
};

// The slots of a nuplet of dimension N, as a base class that a derived
// nuplet lists before KROTopRibNuplet so that they exist when the nuplet
// is built: class Pair : private KROTopRibNupletStorage<2>, public
// KROTopRibNuplet { Pair() : KROTopRibNuplet(2, _nupletSlots) {} ... }.
template <int N>
struct KROTopRibNupletStorage {
  KROTopRibNupletSlot _nupletSlots[8 * N] = {};
};

class KRO_BREPOPS_EXPORT KROTopRibNuplet : public KROTopRibObject {
 public:
  // Slots a nuplet of dimension n needs.
  static constexpr int SlotsFor(int n) { return 8 * n; }
  // Contact type of an end not computed yet.
  enum { ContactNotComputed = 128 };

  KROTopRibNuplet(const KROTopRibNuplet&) = delete;
  KROTopRibNuplet& operator=(const KROTopRibNuplet&) = delete;
  // Destroys the tracks, deletes the supports, unlinks from the tool's
  // macro tool, lets go of the solution, deletes the temporary lists' and
  // the extra chains' nuplets. Never raises (misuse is reported).
  ~KROTopRibNuplet() override;

  void Dump(KROPLXOutput& out) override;
  void Check() override;

  // ---- tool and supports
  // KROTopOpIntError 23 without tool.
  KROTopRibTool* GetTool() const;
  bool HasTool() const { return _tool != nullptr; }
  KROBody* GetCreationBody() const;
  KROGeoFactory* GetFactory() const;
  // Nothing when it is the current tool; otherwise unlinks from the old
  // tool's macro tool and links to the new one's.
  void SetTool(KROTopRibTool* tool);
  // The macro tool is going away with this nuplet in its keeping: forget the
  // tool without unlinking.
  void ForgetTool();
  int32_t GetDimension() const { return _n; }
  // The body and the domain the tool records for support index (the last
  // recorded one for an index beyond them); null when none.
  KROBody* GetSupportBody(int32_t index) const;
  KRODomain* GetSupportDomain(int32_t index) const;
  // 0x2001a outside 1..n; KROTopOpIntError 23 for an empty slot.
  KROTopRibSupport* GetSupp(int32_t index) const;
  // 0x2001a outside 1..n. Unsets the solution when another support object
  // stood at the index; stores a copy (or assigns the stored one), then
  // clears that support's end vertices and track.
  void SetSupport(int32_t index, const KROTopRibSupport* support);
  virtual void DuplicateContents(KROTopRibNuplet* other);
  virtual void DuplicateOutputs(KROTopRibNuplet* other);

  // ---- geometric solution
  virtual void SetGeoNuplet(KROTopRibGeoNuplet* solution);
  virtual void UnsetGeoNuplet();
  KROTopRibGeoNuplet* GetGeoNuplet() const { return _geo; }
  // Re-bases the nuplet on a new solution: each edge track (once when
  // supports share it) whose solution curve changes is carried onto the new
  // curve, its bound vertices at the same numeric parameter on it; then the
  // new solution replaces the old. An edge on an edge curve of several
  // curves, or whose bound points hold parameters on other curves, raises
  // 0x20009 with the nuplet unchanged.
  void SwitchToNewGeoNuplet(KROTopRibGeoNuplet* solution);
  virtual int16_t GetCommonTrackOrientation();
  // The track cell's geometry, else the solution's track, else null.
  KROGeometry* GetGeoTrack(int32_t index) const;
  // A point solution follows its track vertex: when the solution's track
  // of the support is a point and the nuplet has a track cell there, the
  // solution takes that cell's geometry when it differs.
  virtual void UpdateGeoNupletOnEndVertex(int32_t index);
  // The representation of a vertex's point on the geometry of a support
  // cell: its point on the face's surface, or on the edge's curve; null
  // when it has none there (or the cell is neither).
  static KROPoint* GetPointOnSupport(KROVertex* vertex, KROCell* support);
  virtual bool IsSingleTrack();

  // ---- tracks and end vertices
  // The track of the support (the vertex of a vertex track), with the
  // nuplet's orientation when asked.
  KROCell* GetTrack(int32_t index, int* orientation = nullptr) const;
  KROCell* GetTrack(const KROTopRibSupport* support, int* orientation = nullptr) const;
  bool IsVertexTrack(int32_t index) const;
  // Sets the track (on every support when single-track) unless the
  // expected old track differs; clears both contacts of that support;
  // answers the old track (null when nothing changed).
  KROCell* SwapTrack(int32_t index, KROCell* cell, KROCell* expected = nullptr);
  // Releases every track (destroying cells no other nuplet uses); clears
  // the stored end vertices unless asked to keep them.
  void DestroyTracks(bool keepEndVertices);
  // The stored end vertex of that end, else the bound of the track there;
  // `bounding` is 0 for a stored vertex, 1 for a track bound.
  KROVertex* GetEndVertex(int side, int32_t index, unsigned char* bounding = nullptr) const;
  virtual void SwapEndVertex(KROVertex* vertex, int32_t index, int side);
  void UpdateEndVertex(KROVertex* oldVertex, KROVertex* newVertex);
  void SetOrientation(int orientation) { _orientation = orientation; }
  int GetOrientation() const { return _orientation; }
  void SetTransition(unsigned char flag) { _transition = flag; }
  unsigned char IsTransition() const { return _transition; }

  // True unless an edge track's two end vertices lie apart along it by the
  // tolerance or more (tracks that are no edge leave the answer as it is).
  bool IsDegenerate(double tolerance);
  // The vertex as the only piece, coded 1 when it has a point on the edge's
  // curve (it lies on the edge), else 2.
  virtual void GetVertexLocationInEdge(KROVertex* vertex, KROEdge* edge, KROListPtrKROCell& pieces,
                                       KRORawCollint& codes);

  // Number of nuplets using a track cell.
  static int GetNbReferences(const KROCell* cell);

  // ---- contacts (storage)
  KROCell* ReadLinkCell(int side, int32_t index) const;
  void SetLinkCell(int side, KROCell* cell, int32_t index);
  int32_t ReadContactType(int side, int32_t index) const;
  // Type 128 also clears the link cell.
  void SetContactType(int side, int32_t type, int32_t index);
  void ClearContact(int side, int32_t index);
  // No tracks, contacts cleared, stored end vertices dropped.
  void ClearOutputs();

  // ---- candidates at each end (made by the tool on first request)
  KROTopRibNupletCand* GetNupletCand(int side);
  // The candidate set of that end and support.
  KROTopRibSupCand* GetSupCand(int side, int32_t index);
  // The same, null when the end has no candidates yet.
  KROTopRibSupCand* HasSupCand(int side, int32_t index) const;

  // ---- solution types
  // OR of the types of the first count supports (all when 0), through the
  // 1-based index table when given; bits 1, 2, 8 resolved as 2 over 8 over 1.
  virtual int GetSolType(int count = 0, const int* indices = nullptr) const;
  int GetSolTypeOnSupport(int32_t index) const;
  // Per support: the other's type masked with 3, or this type's bit 8; a
  // type holding both 1 and 2 raises 0x20019.
  void SetSolType(const KROTopRibNuplet& other);
  void SetSolType(int type);
  // The support at the 0-based position; 0x2001a outside 0..n-1.
  void SetSolType(int type, int position);
  void UpdateConfusionSolTypes(int type);
  virtual bool IsSolOkOnSupport(int32_t index, int expected, int actual);
  bool IsSolOk(KROTopRibNuplet* expected, bool compareSupports);
  virtual bool IsSolLocked(int32_t index);
  // True when the support's track says nothing of where the step ends (a
  // guide read as one point for the whole step): two steps that both say
  // so meet on that support wherever their other supports meet, and their
  // end vertices there are not merged.
  virtual bool HoldsNoEnd(int32_t /*index*/) { return false; }
  virtual bool IsSolLocked();
  virtual void LockSol();

  // ---- solving
  // +1 or -1 from the first support on a known side of the solution, 2
  // otherwise (and for dimension 0).
  virtual int ComputeConventionalOrientation();
  virtual bool ComputeInitAndExitData(int direction);
  virtual bool IsStillRolling(int side, int32_t index);
  virtual double GetErrorOnTracks(int32_t index, double parameter);
  virtual double GetErrorOnTracks(int side);
  virtual int GetStandardDisplay();
  // Solves the step in the direction: the family's geometry. Further
  // solutions go to a new list (its first entry this nuplet), the indices
  // of the contacts used to `usedInit` and `usedExit`.
  virtual void ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                                  int32_t& usedExit) = 0;

  // Solves the step in the direction (+1 or -1, else 0x20013): the
  // family's solutions (this nuplet's first) get their conventional
  // orientation, their raw tracks, and those with tracks are cut by their
  // supports into the nuplets of one new list each, appended to `lists`
  // (`count` lists in use; a null array with a count or an array without
  // one raises 0x20011). Backward, edge supports switch orientation.
  virtual void ComputeNuplets(int direction, int32_t& count, KROListPtrKROTopRibNuplet*& lists);

  // ---- the tool's contacts placed on a fresh solution
  // Completes the end vertices from the tool's contacts: the first usable
  // initial contact that lies on the tracks becomes the start (end
  // -direction) and the first usable exit the end; a third inclusion raises
  // 0x20008.
  virtual void SetInitAndExitOnGeometry(int direction);
  // Places contact `contact` of the tool (0 the initial one) at that end of
  // the solution's tracks: each support's contact point must lie on its
  // track within the tolerance (or be found from the others through a
  // vertex they share); the contacts' vertices become the end vertices,
  // with points on the track curves. False without solution or when the
  // contact is not on the tracks; 0x20008 for a bad side, index or array.
  virtual bool IncludeContact(int side, int32_t contact, KROSupContact* contacts, double tolerance);
  // Where the point lies on the solution's track of the support (from 1):
  // 0 not on it, 1 at one parameter (`param` on `curve`: the track curve,
  // or its pcurve on a face support), more for several. The point becomes a
  // surface parameter on a face support, a curve parameter on an edge.
  virtual int IsPointIncludedOnTrack(KROGeoFactory* factory, KROXParam& point, int32_t index, double tolerance,
                                     KROCrvParam& param, KROCurve*& curve);
  // The parameter (on `curve`) lies within the solution's end parameters of
  // the support's track, within the tolerance.
  virtual bool IsParamInsideLimitsOfSolCurve(const KROCrvParam& param, KROCurve* curve, int32_t index,
                                             double tolerance);
  // Supports found at several places (code > 1), or not found while all
  // share one vertex, take the reference support's parameter mapped onto
  // their tracks. False when one cannot be found or without reference.
  virtual bool SolveUnknownParam(std::vector<KROCrvParam>& params, std::vector<KROCurve*>& curves,
                                 const std::vector<int>& codes, int32_t reference, bool sharedVertex);
  // When rolling supports found alone disagree and exactly one of them
  // touches a boundary cell, the others follow that one.
  virtual void ManageErrorOnInclusion(const KROSupContact* contacts, std::vector<KROCrvParam>& params,
                                      std::vector<KROCurve*>& curves, const std::vector<int>& codes,
                                      int32_t reference, bool sharedVertex, int side);
  // Whether the other nuplet's end `side` lies on this nuplet's tracks;
  // with `endToUpdate` this nuplet's end is moved there (`unchanged` set
  // when it already was). The parameters (on the solution's track curves),
  // curves and vertices per support go to the caller when asked for.
  virtual bool IncludeEndNuplet(int side, KROTopRibNuplet* other, int endToUpdate,
                                std::vector<KROCrvParam>* params = nullptr, std::vector<KROCurve*>* curves = nullptr,
                                std::vector<KROVertex*>* vertices = nullptr, bool* unchanged = nullptr);
  // The same for one support: the parameter on its solution track curve.
  bool IncludeEndNuplet(int side, KROTopRibNuplet* other, int32_t index, KROCrvParam& param);
  // The vertices get points on the solution's track curves at the
  // parameters and become the end vertices of that side (when not 0).
  // False without solution or when a track is no curve.
  virtual bool UpdateVerticesOnNuplet(int side, const std::vector<KROCrvParam>& params,
                                      const std::vector<KROCurve*>& curves, const std::vector<KROVertex*>& vertices);

  // ---- end data and evaluation
  // The parameter at that end on the track of the reference support (the
  // first with an edge track and a kind other than 2, written to `index`),
  // the furthest at that end among the other such supports mapped onto it.
  // 0x20020 without solution, a missing end vertex, or no such support.
  virtual void GetEndParam(int side, KROCrvParam& param, int32_t& index);
  // The parameter at that end on the solution's track curve of the support
  // (`curve`): from the end vertex on the track edge, else from the stored
  // end vertex or the solution's end data. False when it cannot tell.
  unsigned char GetEndParam(int side, int32_t index, KROCrvParam& param, KROCurve*& curve);
  // The point of support index at a parameter of its track and, asked for
  // with `normal`, the support's normal there (a face's, reversed with the
  // support; none on an edge support, which then answers false).
  virtual bool EvalOnNuplet(int32_t index, const KROCrvParam& param, KROMathPoint* point, KROMathVector* normal);
  // The same at an end: `what` bit 1 the point, bit 2 the normal.
  virtual bool EvalOnNuplet(int side, int32_t index, int what, KROMathPoint* point, KROMathVector* normal);

  // ---- contacts of the ends with the supports' boundaries
  // The contact of that end and support: the stored one with propagation 0
  // when computed, else computed from the track's end vertex and the
  // boundary cell it lies on (16), the support edge or vertex itself when
  // the nuplet no longer rolls on it (8), or none (0); stored unless its
  // link cell is still being made.
  void GetSupContact(int side, int propagation, int32_t index, KROSupContact& contact);
  // The vertex where the support's track ends at that end (the track to
  // `track`); null without track.
  virtual KROVertex* GetSupportContact(int side, KROTopRibSupport* support, KROCell*& track);
  // The cell of the support's boundary on which the vertex lies, or null.
  virtual KROCell* SupportBrdrContact(int side, KROTopRibSupport* support, KROVertex* vertex);
  // Stores the n contacts' end vertices and link cells at that end (type
  // 0); an end that already has a vertex raises 0x20011.
  void SetInitOrExitVertices(int side, const KROSupContact* contacts);
  // Whether this nuplet's end at `side` ends on the other's tracks (on its
  // end vertex at `otherSide`, -side when 0, or on its track), for the
  // support at index (every support outside 1..n).
  bool IsOnTrack(int side, KROTopRibNuplet* other, int otherSide, int32_t index, KROSupContact* contact = nullptr);
  // Largest gaps at an end between the nuplet and its candidate supports
  // across the boundary cell of the contact: the distance, and with `what`
  // bit 2 the angle measure added to it. False when nothing was measured.
  unsigned char GetGapMax(int side, int32_t index, int what, double& distance, double& angle);
  unsigned char GetGapMax(int side, int32_t index, double& gap);
  virtual unsigned char GetGapMax(int side, double& gap);

  // ---- tracks along their supports' boundaries
  // Whether the support's track (an edge on a face along a cutting edge,
  // type bit 4) lies on an edge of the face, written to `edge` (asked
  // for: false without it). 0x20002 outside 1..n.
  bool IsConfused(int32_t index, KROEdge** edge);
  // Whether the supports (index, or all outside 1..n) are all inside or
  // along a cutting edge; with `cells`, padded to n entries, each support
  // whose track runs along a whole edge of its face between its contacts
  // records that edge.
  bool IsInOrTotallyConfused(int32_t index, KROListPtrKROCell* cells);

  // ---- splitting at a parameter
  // Whether support i's track is split at the parameter given on support
  // a's track (inside it), with the cells before and after; at a
  // degenerate end no split, the end reported (-1 or +1) when none yet.
  unsigned char CheckSplitAtParamOnSupport(const KROCrvParam& param, int32_t a, int32_t i, int& degenerateEnd,
                                           KROCell** firstCells, KROCell** secondCells, KROCrvParam* params);
  // Splits the nuplet at the parameter of support a's track: this nuplet
  // keeps the first part, `second` (given, or a clone) the rest, joined by
  // a new vertex on each edge track.
  void SplitAtParam(const KROCrvParam& param, int32_t a, KROTopRibNuplet*& second, int& degenerateEnd);

  // ---- raw tracks and their cutting
  // Builds and stores the track of one support from the solution, bounded
  // by the end vertices; null when its curve is degenerate between them.
  virtual KROCell* CreateRawTrack(int32_t index);
  // The vertex bounding a new track at that end: the end vertex, or, for a
  // frozen one, a new vertex at its place stored on every support that
  // shared it.
  KROVertex* GetVertexInNuplet(int side, int32_t index, KROVertex** previous = nullptr);
  // Cuts every track by its support, synchronises the cuts along the
  // nuplet and fills `out` with one nuplet per synchronised piece; the
  // solution passes to them.
  virtual void CutAndSynchronize(int direction, KROListPtrKROTopRibNuplet& out);
  // The one piece of a track that closes on itself (its two ends at one
  // point) split at its middle parameter into two
  // pieces of its code; the solution is marked closed.
  void HalveClosedTrack(KROListPtrKROCell& pieces, KRORawCollint& codes);
  // The pieces coded 1 or 4 cut by each splitting edge of the face (the
  // macro tool's): a piece on the side of the edge to keep is coded 1, on
  // the other side 2; a piece along the edge gains 4 when no side is kept
  // or the edge's flag is set.
  void CutWithCuttingEdges(int direction, KROFace* face, KROListPtrKROCell& pieces, KRORawCollint& codes);
  // The code of a piece that touches a cutting edge of the face at its end
  // in the direction's start (start bound when direction x orientation is
  // 1, else end bound), by the angle from the cutting edge's tangent to the
  // piece's (direction x its tangent) about the face's normal there: with
  // the side to keep -1, above pi + epsilon inside (1), below pi - epsilon
  // outside (2); with +1 the reverse. Answers whether it decided (not when
  // the piece does not touch the edge there, the angle is within epsilon of
  // pi, or the side is neither).
  virtual bool PositionVsSE(int direction, KROFace* face, KROEdge* piece, KROEdge* cutting, int side,
                            int32_t& code);
  // Pieces of the track edge cut by the face, coded 1 inside, 2 outside,
  // 12 on the boundary (only the given loop when one is given).
  void MarkAlongCoveredEdge(KROFace* face, KROEdge* piece);
  virtual void CutEdgeWithFace(KROEdge* track, KROCurve* curve, KROFace* face, KROListPtrKROCell& pieces,
                               KRORawCollint& codes, KRODomain* loop);
  // Pieces of the track edge against the edge support: the part within the
  // edge (1) between the parts beyond its ends (2); wholly beyond one end,
  // the track alone (2).
  virtual void CutEdgeWithEdge(KROEdge* track, KROEdge* edge, int direction, KROTopRibSupport* support,
                               KROListPtrKROCell& pieces, KRORawCollint& codes);
  // The vertex as the only piece: 1 inside the face, 2 outside, 12 on its
  // boundary.
  virtual void GetVertexLocationInFace(KROVertex* vertex, KROFace* face, KROListPtrKROCell& pieces,
                                       KRORawCollint& codes);
  // Points of the nuplet between consecutive pieces of support index's
  // track (its start and end shared with the other supports).
  virtual void CreatePointsOnNuplet(int32_t index, const KROListPtrKROCell& pieces, KROListPtrKROPointOnNuplet& points,
                                    KROArrayOfPointOnSupport& entries, int32_t& first, int32_t& last);
  virtual void MergeAllIdenticalPointsOnNuplet(KROListPtrKROPointOnNuplet& points);
  // Orders the points along the nuplet and cuts every curve track at every
  // point where it has no vertex yet.
  virtual void SynchronizeCutsOnAllTracks(KROListPtrKROCell* pieces, KRORawCollint* codes,
                                          KROListPtrKROPointOnNuplet& points);
  // A vertex on the edge at the parameter of its curve; the edge itself is
  // both pieces (the vertex becomes an end vertex of the nuplets cut there).
  virtual KROVertex* SplitTrackEdge(KROEdge* edge, const KROCrvParam& param, KROEdge*& first, KROEdge*& second);
  // The common number of pieces of the tracks (a lone vertex piece apart);
  // 0x2000a when a support has none or another number.
  virtual int32_t CheckSynchronization(const KROListPtrKROCell* pieces);
  virtual void CreateResultingNuplets(int direction, const KROListPtrKROCell* pieces, const KRORawCollint* codes,
                                      KROListPtrKROPointOnNuplet& points, KROListPtrKROTopRibNuplet& out);

  // ---- cutting marks of the tracks on their supports
  // Marks the track of support index as cutting its support (a face, or
  // each face of the support body bounded by a support edge) at the end
  // vertex on the given boundary cell, after removing the mark of the
  // current contact; records the contact (type 16, or 0 without cell). A
  // cell not on the support's boundary is ignored.
  virtual void SetCutting(int side, int32_t index, KROCell* cell);
  // The low byte of the kernel's cutting status of that end's mark on a
  // face support running along a cutting edge; 0 otherwise.
  int GetCuttingStatus(int side, int32_t index);
  // Under the ribbon trace, writes the cutting marks of the edge tracks
  // (every support for 0); a missing track raises KROTopOpIntError 23.
  virtual void ReportCutting(int32_t index);
  // Carries the cutting marks of the edge track of face support `index`
  // over to the support's current face after the support was switched to
  // (or back from) a complementary face: the old face is the one left while
  // switched, else the face `complement` built. A track running along a
  // boundary edge of the old face that bounds the current face cuts along
  // that edge; a track with no support on either face cuts the current face
  // with its pcurve; an end vertex supported on the old face only is marked
  // on the boundary edge or vertex of the current face it lies on. The
  // marks on the old face stay. Nothing for other supports or tracks.
  void SwitchCuttingOnSupport(int32_t index, KROComplFace* complement);
  // The stored end vertex at which the edge track is to be cut (a face
  // support, or a support of kind bit 1), or null.
  KROVertex* IsTrackToSplit(int side, int32_t index);
  // Cuts the edge track at the vertex (given, or IsTrackToSplit): `kept`
  // the piece on the nuplet's side, `cutOff` the one beyond that end unless
  // an extra nuplet there took it as its track. Answers the vertex.
  virtual KROVertex* SplitTrackOnSupport(int side, int32_t index, KROEdge*& kept, KROEdge*& cutOff,
                                         KROVertex* vertex = nullptr);
  // Cuts every track at its stored end vertex of that end: the chain of
  // extra nuplets keeps the pieces; the one beyond goes to the neighbour
  // when it is given and held the track there, else goes unless used.
  void TrimTracks(int side, KROTopRibNuplet* neighbour = nullptr);

  // ---- extra nuplets around this one (owned chains)
  KROTopRibNuplet* NextExtraNuplet(int side) const { return side == -1 ? _prevExtra : _nextExtra; }
  // Hangs the nuplet at the end of the chain on that side and shows it as
  // an extra nuplet (DisplayAsExtra).
  void SetExtraNuplet(int side, KROTopRibNuplet* nuplet);
  KROTopRibNuplet* ExtractExtraNuplet(int side);
  void RemoveExtraNuplets();

  // ---- debug geometry shown for this nuplet (removed with it)
  void AddDebugGeometry(KROGeometry* geometry);
  int32_t GetNbDebugGeometry() const { return _debug.Size(); }
  KROGeometry* GetDebugGeometry(int32_t position) const { return _debug[position]; }
  // Shows the nuplet as an extra one: its debug points go, and all its
  // debug geometry unless the extra nuplets are viewed ("KROTRibExtra");
  // what stays is greyed (15, 15, 15).
  void DisplayAsExtra();

  // ---- output lists a derived nuplet attaches while post-processing
  void AddTemporaryData(int32_t count, KROListPtrKROTopRibNuplet* lists);
  void RemoveTemporaryData();

 protected:
  // n supports stored in the 8n slots (kept by the derived nuplet).
  KROTopRibNuplet(int32_t n, KROTopRibNupletSlot* slots);
  // Stores the track of the support (null: none), counting one use of it.
  void AddTrack(KROCell* cell, int32_t index);

 private:
  void CheckIndex(int32_t index) const;
  int EndOffset(int side) const { return side == -1 ? 0 : _n; }
  KROTopRibSupport*& SupportSlot(int32_t index) const;
  KROCell*& TrackSlot(int32_t index) const;
  unsigned char& VertexFlag(int32_t index) const;
  KROEdge*& HolderSlot(int32_t index) const;
  KROCell*& LinkSlot(int side, int32_t index) const;
  intptr_t& TypeSlot(int side, int32_t index) const;
  void AddEndVertex(int side, KROVertex* vertex, int32_t index);
  void ReleaseTrack(int32_t index);
  void ClearSupCand(int side, int32_t index);
  bool CreateRawTracks();
  void CutTrackWithSupport(int direction, int32_t index, KROListPtrKROCell& pieces, KRORawCollint& codes);
  void SplitTrackAndUpdatePointsOnNuplet(KROEdge* edge, const KROCrvParam& param, KROListPtrKROPointOnNuplet& points,
                                         int32_t position, int32_t index, KROEdge*& first, KROEdge*& second);

  int32_t _nbTemporary = 0;
  KROListPtrKROTopRibNuplet* _temporary = nullptr;
  KROListPtrKROGeometry _debug;
  KROTopRibNupletSlot* _slots;
  int32_t _n;
  KROTopRibTool* _tool = nullptr;
  unsigned char _transition = 0;
  KROTopRibGeoNuplet* _geo = nullptr;
  int32_t _link = 0;
  int32_t _orientation = 1;
  unsigned char _locked = 0;
  KROTopRibNupletCand* _candBefore = nullptr;
  KROTopRibNupletCand* _candAfter = nullptr;
  KROTopRibNuplet* _prevExtra = nullptr;
  KROTopRibNuplet* _nextExtra = nullptr;
};

#endif
