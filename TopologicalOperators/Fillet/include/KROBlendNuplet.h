#ifndef KROBlendNuplet_h
#define KROBlendNuplet_h
// One solved step of a blend ribbon: one or two rolling supports (faces or
// edges of the body) and the guide supports, whose geometric solution is a
// piece of the connect solver's solution (a KROBlendGeoNuplet). The kind
// nuplets (constant and variable fillet, chamfer, tritangent fillet) name
// the face the blend points to and their relimitation ribbons.
#include <cstdint>
#include <limits>

#include "KROBrepOpsExport.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KROTopRibNuplet.h"
#include "KROVertex.h"

class KROBlendGeoNuplet;
class KROBlendTool;
class KROConnect;
class KROConnectTool;
class KROConnectPiece;
class KROCrvParam;
class KROBody;
class KROEdge;
class KROPLXJournalList;
class KRORlmRib;

class KRO_BREPOPS_EXPORT KROBlendNuplet : public KROTopRibNuplet {
 public:
  // Location flags of a support's solution.
  enum : int { SolIn = 1, SolOut = 2, SolLocked = 4, SolUndecided = 8 };

  ~KROBlendNuplet() override;

  // The nuplet's tool as a blend tool (KROTopOpIntError 23 without tool,
  // 0x20006 for a tool of another kind).
  KROBlendTool* GetBlendTool() const;

  // ---- exits
  // The exit data of one end: for each exit of the tool (0 the entry), its
  // contacts on the supports (the exit's topological quality), each
  // support's contact parameter (a face's surface parameter, an edge's
  // curve parameter; a closed edge's contact at its seam takes the far end
  // of its range), singular when two supports of type bit 1 share the end
  // vertex; then a contact on the border of a rolling face is carried
  // across its edge onto the next face (the exit's mathematical quality).
  bool ComputeInitAndExitData(int end) override;
  // Carries the border contact of support i (its old face the contact's
  // base cell, its new face the support's cell) across the edge onto the
  // new face, the other rolling support j's contact following on its face
  // (g > 0: the guide edge support whose spine parameter follows). Each
  // candidate edge in turn (the contact's link edge, else the edges through
  // the contact vertex on both faces, its track edge last); errors of one
  // edge are dropped and the next is tried. True when reported: the
  // contact parameters of i, j (and g) of exit `exit` rewritten; at once
  // when the contact's base cell is an edge. 0x2001A when support g is not
  // an edge.
  bool ReportOnNextByEdge(int i, int j, int g, KROSupContact* contacts, int32_t exit,
                          const KROConnectTool* connectTool);

  // ---- solving
  // The connect solver of the step (the saved one for a transition step,
  // else a new one saved in the tool), its start points from the exits,
  // run; solution 0 goes to this nuplet, each further one to a new nuplet
  // of the tool (returned in `further`, m entries, when m > 1). Both
  // counters are -1.
  void ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                          int32_t& usedExit) override;
  // The connect solver between the rolling supports: two faces (with the
  // edge they share as common curve), or an edge rolling against a face
  // for a constant radius (the edge numbered 0 in the solver, its two
  // bumper faces' pcurves; a transition step when the tool does not keep
  // the edge); null otherwise. `geo` is set to null. 0x2001A with more
  // than two rolling supports, 0x20014 for a support that is neither a
  // face nor an edge or a bumper that is not a face, 0x20011 for an edge
  // support without two bumpers, 0x20006 for an edge of undetermined side
  // on a bumper.
  virtual KROConnect* CreateOpConnect(int end, KROBlendGeoNuplet*& geo);
  // The middle of the parameters of the edge's vertices on its curve.
  virtual void ComputeParamOnCommonCurve(int end, KROEdge* edge, KROCrvParam& param);
  // The solver's start value on a guide edge for the contact `exit` read
  // at the end `end` (exit 0: the previous step's end): false keeps the
  // contact vertex's parameter on the edge's curve.
  virtual bool GetGuideStartParam(int32_t /*exit*/, int /*end*/, KROEdge* /*guide*/, KROCrvParam& /*param*/) {
    return false;
  }
  // The tool's geometric solution on the piece, the guides recorded and
  // each guide edge's curve as its track.
  virtual KROBlendGeoNuplet* CreateGeoNuplet(KROConnectPiece* piece);
  // Gives the connect the exits' contact parameters as start points (mode
  // 5) and the singular exits' as singular points. `firstTaken`: exit 0 was
  // counted; `others`: another exit was, their indices in `exits` (new[],
  // taken by the caller, null when none). True when a point was counted.
  bool SetInitDataOnConnect(KROConnect* connect, int end, bool& firstTaken, bool& others, int32_t& count,
                            int32_t*& exits);

  // A singular exit whose contacts all share one end vertex is refused
  // unless the solution knows its pointing point; the framework decides
  // otherwise.
  bool IncludeContact(int side, int32_t contact, KROSupContact* contacts, double tolerance) override;

  // ---- end gaps and locks
  // The largest gap of the supports at the end, plus the local radius
  // times their largest angular gap; never below ten times the
  // resolution. False when no support answered.
  unsigned char GetGapMax(int side, double& gap) override;
  using KROTopRibNuplet::GetGapMax;
  virtual double GetLocalRadius(int end);
  // Locked by the base, on a vertex track, with flags 4, or on the side the
  // solution is twisted on (1: support 2, 2: support 1, above 2: any).
  bool IsSolLocked(int32_t index) override;
  using KROTopRibNuplet::IsSolLocked;
  // 0 not twisted (a transition step never is), 1 or 2 the side twisted;
  // 0x20006 when the two ends lie on different pieces.
  int32_t IsTwisted(int* which = nullptr);

  // ---- location of the supports
  // 1 both rolling supports in, 2 out (or a guide not in), 8 undecided;
  // 0x2001A when no rule applies. Kinds whose guide rolls too decide
  // otherwise.
  virtual int GetGlobalSolType();
  // The rolling support in, else the one undecided support; 0 otherwise.
  int32_t GetSupportInOrConfused();
  // Decides the undecided rolling supports whose side is kept: a support
  // whose contact at an end passes through a link vertex onto a next face
  // is out, one whose contacts stay is in. 0x2001A with more than two
  // rolling supports.
  void UpdateLocation();
  // Takes the location of undecided supports from a neighbour on the same
  // tracks; true when none was undecided or all were resolved. 0x20011
  // for a neighbour support without location.
  bool PropagLocation(KROBlendNuplet* other);

  // ---- matching the request
  void SetSpecMatching(double v1, double v2);
  // The cached answer; computed once from the blend initialisation (1
  // without one).
  int IsSpecMatching();
  void UnsetSpecMatching();
  void GetSpecMatchingValues(double& v1, double& v2) const {
    v1 = _specValues[0];
    v2 = _specValues[1];
  }
  // Whether one of the rolling face supports is in the left list and
  // another in the right list; the third list is only searched.
  bool FaceMatching(const KROListPtrKROFace& left, const KROListPtrKROFace& right, const KROListPtrKROFace& third);
  bool FaceMatching(const KROListPtrKROFace& left, const KROListPtrKROFace& right);

  // Follows the changes of the body the journal recorded: a rolling
  // support's cell, its track and the faces the blend points to take their
  // one image (a vanished track or pointed face becomes null); a cell with
  // several images raises 0x20002. Each change is written on the standard
  // output stream under the trace.
  void UpdateWithJournal(const KROPLXJournalList* journal);

  // The rolling test of a blend carried over the edge from the old face
  // onto the new face at one of its vertices (the edge's side on the old
  // face `side`, 2 undetermined; `newOrientation` the orientation of the
  // new face's pcurve, the face support's): the hole in the edge (the gap
  // between the two faces' points), the sharpness (the chord between their
  // unit normals), the convexity (1 convex, -1 concave, 0 unknown) and
  // whether the rolling ball (radius times sharpness) is above the
  // resolution; written under the trace. True when a ball of constant
  // radius rolls on the edge: no hole, sharp, convex and big enough.
  static bool RollsOnSharpEdge(KROEdge* edge, int side, KROFace* oldFace, KROFace* newFace, KROVertex* vertex,
                               int newOrientation, const KROConnectTool* tool, double resolution);

  void SetStoppingFaces(int side);
  bool HasStoppingFaces(int side) const;

  // Whether the edge crosses the step: the plane through the middle of the
  // two rolling contacts spanned by the supports' normals there (a contact
  // without normal, on an edge support, spans with its offset from that
  // middle) cuts the edge between its vertices at Q; the distance from Q to
  // the line through the contacts, grown by Q's distance to the nearer
  // contact when Q falls outside them, must be below `distance`, which then
  // becomes it. False without tracks or with fewer than two rolling
  // supports; `gap` is the kinds' second criterion, untouched here. 0x2001A
  // with more than two rolling supports.
  virtual bool EdgeMatching(KROEdge* edge, double& distance, double& gap);

  // Whether the track of a rolling support meets the edge: a vertex track
  // with a point on the edge, a curve track whose curve meets the edge's
  // curve, each curve taken over its range grown by its length at both
  // ends. 0x2001A with more than two rolling supports.
  bool IsIntereferingWith(KROEdge* edge);

  // ---- tangency and the ends
  // Among the common edges of the two face supports (skipping an edge whose
  // convexity between them, times the first support's orientation, is -1),
  // the end vertices where the faces meet tangentially, each with the side
  // of the vertex the ribbon lies on: the first support's orientation,
  // negated when the edge runs with side 1 on the first face, +1 at the
  // edge's first vertex and -1 at its second. An edge tangent at both ends
  // gives neither. Vertices among the cells are not looked at.
  static void AreTangents(KROTopRibSupport** supports, KROBody* body, KROListPtrKROCell& cells,
                          KROListPtrKROVertex& vertices, KRORawCollint& signs);
  // The edge closing the blend face pointed between supports s1 and s2 at
  // that end: the first edge bounding GetFace(s1, s2) whose vertices are
  // the two supports' end vertices there (`va`, `vb`, in either order);
  // null without pointed face or such an edge.
  void GetTransEdge(int end, int s1, int s2, KROEdge*& edge, KROVertex*& va, KROVertex*& vb);

  // ---- the kinds
  virtual void CheckIfPointedBlend(int /*end*/) {}
  virtual KROFace* GetFace(int a, int b) = 0;
  virtual void SetFace(KROFace* face, int a, int b) = 0;
  virtual void SetRlmRib(KRORlmRib* ribbon, int index, int side) = 0;
  virtual KRORlmRib* GetRlmRib(int index) = 0;
  virtual KRORlmRib* GetDualRlmRib(int /*index*/) { return nullptr; }

 protected:
  KROBlendNuplet(int32_t n, KROTopRibNupletSlot* slots);

  // The support position of rolling support i: the nuplet's own when set,
  // else the tool's.
  int GetPosRolling(int i) const;
  void SetPosRolling(int i, int position);
  // 0x2001A with more than two rolling supports; the count otherwise.
  int CheckRollingCount() const;
  // Whether the support at that position lies on a skin (its domain of
  // location 3) and the face given touches the skin's free border (one of
  // its edges bounds fewer than two faces of that skin). 0x20008 without
  // a domain that is a boundary (1, -1) or a skin.
  bool IsASkinSupport(int position, KROFace* face);

 private:
  bool IsTrackInterferingWith(int position, KROEdge* edge);
  // The index a connect solver gave support s at its creation: the edge of
  // an edge rolling against a face 0 and the face 1, else s - 1.
  int CreationIndexOf(int s) const;
  KROConnect* CreateEdgeFaceConnect(KROTopRibSupport* edgeSupport, KROTopRibSupport* faceSupport);
  // The rolling test and the transition onto the sharp edge (after a
  // report that moved the other contact too far).
  bool RollOnSharpEdge(int i, int j, KROEdge* edge, int side, KROFace* oldFace, KROFace* newFace, KROVertex* vertex,
                       int oF, int32_t exit, const KROConnectTool* connectTool);

  KRORawCollint _rollingPositions;
  int _specMatching = -1;
  double _specValues[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  int _stoppingFaces = 0;
};

#endif
