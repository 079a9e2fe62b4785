#ifndef KROSweepKinds_h
#define KROSweepKinds_h
// The engines of the sweep's kinds: the prism, the revolution, the offset
// and the general sweep along a center, each overriding the base engine's
// virtual steps. KROPrism, KRORevol, KROOffst and KROSweepDef own one each.
#include <vector>

#include "KROSweepEngine.h"

// A profile swept along a straight direction between two offsets.
class KRO_BREPOPS_EXPORT KROPrismEngine : public KROSweepEngine {
 public:
  KROPrismEngine(KROGeoFactory* factory, KROBody* profile, const KROMathDirection& direction, double start, double end,
                 KROPLXJournalList* journal);
  ~KROPrismEngine() override;
  const KROMathDirection& GetDirection() const { return _direction; }
  double GetStartOffset() const { return _start; }
  double GetEndOffset() const { return _end; }
  void SetStiffenerMode(unsigned char mode, unsigned char side) {
    _stiffener = mode;
    _stiffenerSide = side;
  }
  unsigned char GetStiffenerMode(unsigned char& side) const {
    side = _stiffenerSide;
    return _stiffener;
  }
  // Extent of the result along the direction from the point, 0.1 in from
  // each end. Valid after Run.
  void GetLength(const KROMathPoint& point, const KROMathDirection& direction, double& min, double& max) const {
    LengthAlong(point, direction, min, max);
  }
  // A stiffener: the stiffener mode with the profile closure on. The open
  // profile is closed by an arc on the chosen side, the swept solid is cut
  // by the profile limits' bodies, and only the pieces holding what the
  // caller's profile edges swept stay.
  bool IsStiffener() const { return _stiffener && _closure; }

 protected:
  void SetVerifCenter() override {}
  void Clear() override;
  KROBody* SweepCnt(KROGeoFactory* factory) override;
  void CenterExtrapole() override;
  // In stiffener mode, ProfileCloseStiffener; otherwise the sweeps' own.
  KROBody* ProfileClose(KROBody* profile) override;
  // The open wire of straight edges extended straight at both ends, along
  // its end tangents, to the sphere about the box of the profile and both
  // profile limits' bodies (their propagation body when it closes, else
  // their limiting element; "TopOpInInvalidProfileBody" without one) whose
  // radius R is half the box's diagonal; closed by the arc of radius R
  // through both extended ends, bulging to the chosen side of the chord
  // d from the first end to the last: along N x d for a side byte other
  // than 0, against it for 0, N the profile's plane normal turned along the
  // prism's direction (a one-line wire lies in the plane holding it and
  // the direction). Extensions that cross each other are cut there and
  // close the wire without an arc. Each profile limit gets as associate
  // vertex the face's corner at its extended end.
  KROBody* ProfileCloseStiffener(KROBody* profile);
  // At each center limit given by a plane or a face the result is trimmed
  // by a skin of the plane over the result's shadow along the direction
  // (reported made from the plane) or by the face; with a limit stopping at
  // a body, on the graph of pieces instead.
  void RelimitByLimits() override;
  // At a limit stopping at a body (Next, Thru, Last, Until) the extended
  // prism is relimited on the graph of pieces, planes and faces limits
  // then standing as skins; planes and faces alone trim it directly.
  bool RelimitsOnGraph() const override;

 private:
  KROMathDirection _direction;
  double _start;
  double _end;
  unsigned char _stiffener = 0;
  unsigned char _stiffenerSide = 1;
  KROBody* _ownCenter = nullptr;
};

// A profile turned about an axis (its origin and third direction) from a
// start to an end angle (radians). A span within the square root of the
// math epsilon of a half turn is a half turn, one that short of a whole
// turn is a full turn, built from start + 0.5 unless "KRONewRevol360" is
// set. Profile cells on the axis sweep into nothing: their copies at the
// start and end become one cell. A planar ring of a full turn is one face,
// and so are the first and last copies of a planar profile on the axis
// after a half turn. With the profile
// closure, an open wire is closed by its perpendiculars to the axis and the
// axis between their feet.
class KRO_BREPOPS_EXPORT KRORevolEngine : public KROSweepEngine {
 public:
  KRORevolEngine(KROGeoFactory* factory, KROBody* profile, const KROMathAxis& axis, double start, double end,
                 KROPLXJournalList* journal);
  ~KRORevolEngine() override;
  KROMathAxis GetAxis() const { return _axis; }
  double GetStartAngle() const { return _start; }
  double GetEndAngle() const { return _end; }
  unsigned char IsFullTurn() const { return _full; }
  void GetLength(const KROMathPoint& point, const KROMathDirection& direction, double& min, double& max) const {
    LengthAlong(point, direction, min, max);
  }

 protected:
  void SetVerifCenter() override {}
  void MakeSelfSafe() override;
  void Clear() override;
  KROBody* SweepCnt(KROGeoFactory* factory) override;
  void PostGeoExtrude() override;
  void FixDegenerateCells() override;
  bool IsDegenerate(KRODomain* domain) override;
  bool IsDegenerate(KROCell* cell) override;
  KROBody* ProfileClose(KROBody* profile) override;
  // A full turn sweeps a profile edge normal to the axis into two half
  // rings on one plane: they become one face.
  void MergePlanarTopBottomFaces();
  // A full turn of a profile face with holes sweeps each hole into a
  // cavity: the faces of each volume's outer shell that hang together
  // (through shared edges) make one shell each, the one holding the outer
  // face staying outer (location 1) and the others becoming inner shells
  // (location -1), each face keeping its side.
  void ComputeNewInternalDomains();
  // The face of the volume whose box reaches farthest along +x (the first
  // one on ties); null for a volume without faces.
  KROCell* FindAnOuterFace(KROCell* volume) const;
  // The second half ring of a full turn is built on the first half's
  // plane, so that the merge joins two faces of one surface.
  void GeoExtrude(kro_brepops::BrepCell* record) override;
  using KROSweepEngine::GeoExtrude;
  // The plane of the first half ring made by the same profile edge as the
  // second half's face `record`, that edge normal to the axis; null
  // otherwise.
  KROSurface* FirstHalfPlane(kro_brepops::BrepCell* record);
  // Whether the edge's chord is normal to the axis, within the resolution.
  bool NormalToAxis(KROCell* edge) const;
  // A half turn of a planar profile on the axis leaves its first and last
  // copies on one plane, meeting on the axis: they become one face.
  void MergePlanarFirstLastFaces();
  // The two copies of the profile face merged across the edges they share
  // (on the axis) by the kernel's simplification of those edges, then the
  // straight edges meeting on one line at those edges' vertices by its
  // simplification of the vertices, the records of the merged edges led to
  // the edge they merged into. The merged face, or null when the copies
  // stay two.
  KROFace* SimplifyAcrossAxis(KROFace* first, KROFace* last);
  // At any limit other than an offset the turn is extended to a full turn
  // and relimited on the graph of pieces, split where the profile lies.
  bool RelimitsOnGraph() const override;
  bool SplitAtStart(std::vector<KROMathPoint>& at, std::vector<KROMathVector>& along) override;
  // Limits on both sides: the half-plane opposite the profile splits the
  // full turn, each side's search running half a turn at most from the
  // profile. A turn whose start is an offset away from its profile is
  // split by the half-plane at its start angle, the search starting there.
  KROBody* SplitAway(std::vector<KROMathPoint>& at, std::vector<KROMathVector>& along,
                     std::vector<KROMathPoint>& profile, bool& fromProfile) override;
  // The half-plane reaches past the profile's box by a margin; where it
  // meets a limit's body outside the turn the cut fails, and the margin is
  // halved down to a hundred resolutions.
  bool NarrowSplit() override;

 private:
  // A full turn from the start angle (shifted past it unless
  // "KRONewRevol360" is set).
  void MakeFullTurn();
  // The angle from the profile of the half-plane splitting the extended
  // turn: pi with limits on both sides, the caller's start angle when the
  // start is an offset away from the profile, else 0 (split at the
  // profile itself).
  double SplitAngle() const;
  // Whether the copies of an on-axis profile cell at the center vertices
  // stay (to be merged into one): all of them for a partial turn; for a
  // full turn only vertices ending a profile edge off the axis.
  bool IsRetained(KROCell* cell) const;
  // The copies of each retained on-axis cell merged into one.
  void MergeDegenerateCopies();
  // Takes a generated cell out of every cell and domain of the result.
  void Detach(KROCell* cell);
  // Both records of two merged faces lead to the merged face, whose loops
  // replace theirs among the loops to close.
  void RelinkMerged(kro_brepops::BrepCell* first, kro_brepops::BrepCell* second, KROFace* merged);

  KROMathAxis _axis;
  double _start;
  double _end;
  unsigned char _full = 0;
  // The angles and turn as constructed: a run extending the turn towards
  // its limits gives them back at its end.
  double _givenStart;
  double _givenEnd;
  unsigned char _givenFull = 0;
  // The start angle the caller gave (before the full turn's shift).
  double _callerStart;
  KROBody* _ownCenter = nullptr;
  // The start-away half-plane's margin past the profile's box.
  double _splitMargin = 0.0;
  // The profile cells on the axis: they sweep into nothing.
  KROListPtrKROCell _degenerate;
};
// A shell profile moved by one or two offset distances. It has no
// geometric definition: Run checks the profile (none: "TopOpInInvalidProfileBody";
// a domain not of dimension 2: "TopOpInInvalidDimension"), then refuses
// with "TopOpIntNotImplemented", building nothing.
class KRO_BREPOPS_EXPORT KROOffstEngine : public KROSweepEngine {
 public:
  KROOffstEngine(KROGeoFactory* factory, KROBody* profile, double offset, KROPLXJournalList* journal);
  KROOffstEngine(KROGeoFactory* factory, KROBody* profile, double first, double second, KROPLXJournalList* journal);
  ~KROOffstEngine() override;
  double GetFirstOffset() const { return _first; }
  double GetSecondOffset() const { return _second; }
  int32_t HasTwoOffsets() const { return _two; }

 protected:
  void SetVerifCenter() override {}
  void SetVerifProfile() override;
  KROBody* SweepCnt(KROGeoFactory* factory) override;

 private:
  double _first;
  double _second = 0.0;
  int32_t _two = 0;
};

// A profile swept along a center of curves, the moving frame given by an
// extruder (its co-operand surfaces gathered, corners of the center found)
// or by an extrusion definition; neither is owned. The center's edges are
// not split where the swept cells ask for it yet.
namespace kro_brepops {

// A generated edge to be split after the sweep, at the parameters of its
// curve the geometric sweep object handed out. Neither is owned.
class KRO_BREPOPS_EXPORT EdgeToBeCut {
 public:
  EdgeToBeCut(KROEdge* edge, KROSetOfCrvParams* breaks) : _edge(edge), _breaks(breaks) {}
  EdgeToBeCut(const EdgeToBeCut&) = default;
  EdgeToBeCut& operator=(const EdgeToBeCut&) = default;
  ~EdgeToBeCut() = default;
  KROEdge* GetEdge() const { return _edge; }
  KROSetOfCrvParams* GetSetOfBreaks() const { return _breaks; }

 private:
  KROEdge* _edge;
  KROSetOfCrvParams* _breaks;
};

using KROListPtrEdgeToBeCut = KROListPtr<EdgeToBeCut>;

}  // namespace kro_brepops

class KRO_BREPOPS_EXPORT KROSweepDefEngine : public KROSweepEngine {
 public:
  KROSweepDefEngine(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROExtrudeDef* definition,
                    KROPLXJournalList* journal);
  KROSweepDefEngine(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROExtruder* extruder,
                    KROPLXJournalList* journal);
  ~KROSweepDefEngine() override;

 protected:
  void SetCenter() override;
  bool IsCenterVertexC1(KROVertex* vertex) override;
  void GetCenterEdgeLimits(KROEdge* edge, KROCrvLimits& limits) override;
  void CenterExtrapole() override;
  // The geometry of a generated cell; a profile edge placed at a corner of
  // the center is recorded to be cut where its sweep object asks.
  void GeoExtrudeLate(kro_brepops::BrepCell* record) override;
  // Splits the recorded edges at their breaks strictly inside them.
  void NonIsoExtrude() override;
  void Clear() override;
  // The frame carrying the profile to its place at a center point: the
  // extrusion definition's with the existing-surfaces-off flag set, the
  // extruder's otherwise.
  KROMathTransformation FrameAt(const KROMathPoint& point) const;
  // The kind of that frame (1 linear, 2 circular, 4 along a chain).
  int FrameKind() const;
  // The center with every edge that runs against its curve replaced by a
  // new edge on the same curve running along it (entered in the wire the
  // other way, reported made from the old edge); the center itself when
  // no edge runs against its curve and nothing is prolonged. `before` and
  // `after` (radians, for a frame turning about an axis) prolong the
  // center along the circle about the axis through its first or last
  // point by a new edge, reported made from the edge it prolongs, as is
  // its free end.
  KROBody* RebuildCenter(KROBody* center, double before = 0.0, double after = 0.0);
  // For a frame turning about an axis: the angles by which the center's
  // start and end are to be prolonged about the axis (0: not at all) so
  // that the profile carried on passes each limit (other than an offset)
  // met beyond that end: past the angular sector of the limit's box as
  // seen from the axis, or past its plane. A limit met within the center's
  // own turn, a sector holding the axis, or a center that is not arcs about
  // the axis gives 0; the center and the two prolongations turn less than a
  // full turn with the profile's own angular width.
  void AnglesAboutAxis(KROVertex* first, KROVertex* last, double angles[2]);
  // The box of the profile carried by the frame to a center point.
  KROMathBox CarriedProfileBox(const KROMathPoint& point);
  // The base's journal, then the items the center's extension and rebuild
  // reported of center cells nothing is made from are set inactive.
  void Report() override;

 public:
  // Reached by the module's tests too.
  // The open profile extended at its ends up to its profile limits (their
  // closing body, else their limiting element) as seen from the profile
  // carried to each end of the center: for the center's first and then its
  // last vertex, ProfileExtrapoleBasic with the inverse of the frame there.
  // The profile itself when closed or when no profile limit stops anywhere.
  KROBody* ProfileExtrapole(KROBody* profile) override;

 protected:
  // The extension against the limits moved by `transformation`: past the
  // moved limiting element's box, or to the moved plane, from a box of 0.2
  // about the end (no default length; straight end edges replaced).
  KROBody* ProfileExtrapoleBasic(KROBody* profile, const KROMathTransformation& transformation);
  using KROSweepEngine::ProfileExtrapoleBasic;
  static void CollectItems(class KROPLXJournal* node, std::vector<class KROPLXJournalItem*>& items);

 private:
  // The sweep journal's items the center's extension and rebuild wrote
  // (children from + 1 to to of its report list).
  int _centerReportsFrom = 0;
  int _centerReportsTo = 0;
  // Where the profile lies along a chain prolonged before its start (the
  // given center's first point), for the frame.
  bool _placed = false;
  KROMathPoint _placement;
  KROListPtr<KROVertex> _corners;
  KROListPtr<KROEdge> _cornerEdges;
  std::vector<KROCrvLimits> _cornerLimits;
  void ForgetEdgesToBeCut();
  kro_brepops::KROListPtrEdgeToBeCut _edgesToBeCut;
};
#endif
