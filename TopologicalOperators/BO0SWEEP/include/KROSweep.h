#ifndef KROSweep_h
#define KROSweep_h
// The sweep operator: every cell of a profile body swept along every cell of
// a center body, the generated cells assembled into a new result body of
// the caller's factory, each reported from the (center cell, profile cell)
// pair that made it. The kinds (KROPrism, ...) pick the engine behind the
// operations: the sweep's stages are internal to the module.
#include <memory>
#include <vector>

#include "KROBoolType.h"
#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROListPtr.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROSweepGeo2.h"
#include "KROSweepLimit.h"

class KROBody;
class KROEdge;
class KROGeoFactory;
class KROPLXJournalList;
class KROSweepEngine;
class KROVertex;

// The sweeps' trace switch for outside users: read at library load from
// "KROSWEEPTRACE" (a decimal integer; 0 when unset or not a number).
// Nothing in the sweeps reads it: their dumps print at modeler trace level
// -10 or lower.
class KRO_BREPOPS_EXPORT KRODebugSweep {
 public:
  static int32_t TraceOn;
  // Stores the level; announces the switch on the modeler's output.
  static void SetTraceLevel(int32_t level);
  // The level of a text, 0 for a null text or one that is not a whole
  // decimal integer of 32 bits.
  static int32_t ParseLevel(const char* text);
};

// The sweep as hosts drive it: settings, Run, results and queries. Each
// operation goes to the sweep's engine (internal to the module).
class KRO_BREPOPS_EXPORT KROSweep {
 public:
  // Makes the (empty) result body in the factory and the sweep's journal as
  // a child of the caller's; Start and End are offset limits at 0.
  KROSweep(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROPLXJournalList* journal);
  virtual ~KROSweep();
  // The sweep owns its limits, operand, journal and tables: no copies.
  KROSweep(const KROSweep&) = delete;
  KROSweep& operator=(const KROSweep&) = delete;

  void SetProfile(KROBody* profile);
  KROBody* GetProfile() const;
  KROBody* GetCenter() const;

  // Replaces the limit at the position (nothing outside 0..3).
  void SetLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset, KROGeometry* limit,
                KROBody* propagationBody, KROPropagationType propagation, unsigned char thickness);
  void SetLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset, KROListPtrKROCell& cells,
                KROBody* propagationBody, KROPropagationType propagation, unsigned char thickness);
  // Null outside 0..3 or when unset. Limits live until the sweep is deleted.
  KROSweepLimit* GetLimit(int id) const;
  // During Run: whether the analysis before the relimitation made the
  // center limit `id` a location (an Until limit on a body besides the
  // reference), which the relimitation then splits off; the limit keeps
  // its Until type.
  bool IsLocation(int id) const;
  // Unless the sweep is a revolution, closure on makes both profile limits
  // LastAlongAxis limits on the closure body; off removes them.
  void SetProfileClosure(unsigned char closure, KROBody* body);
  unsigned char GetProfileClosure() const;
  // Whether the profile closure's limits cut the swept solid: a prism or a
  // general sweep with closure on and a profile limit on a body (its
  // propagation body, or an Until limit's own body); the sweep is then
  // relimited on the graph of pieces.
  bool ClosureCuts() const;
  void SetBoolean(KROBoolType type, KROBody* operand);
  KROBody* GetBoolean(int& type) const;
  void SetVirtualBoolean(unsigned char on);
  unsigned char IsOperationVirtual() const;
  void SetBothResult(unsigned char on);
  unsigned char IsBothResult() const;
  void SetExtrapolationOnly(unsigned char on);
  // The old shape: where the relimitation would combine the operand of a
  // virtual boolean asking for both results (the analysis of the limits
  // leaves the operand to it), it builds the relimited sweep alone and no
  // boolean result; "KROPLXOldShapeOn" does the same for every sweep.
  void SetOldShapeRequested(unsigned char on);
  void SetSimplification(unsigned char on);
  void SetFreezeMode(unsigned char on);

  // The pipeline: profile and center checked, topology, geometry, limit
  // cells, loops closed, journal. On an error the run's records are
  // released and the error goes on to the caller.
  void Run();

  // Raises KROTopOpInError 10 "TopOpInInvalidGeometry" when there is no
  // result or it holds no cell.
  KROBody* GetResult() const;
  // Raises TopologicalOperatorsInternalError 0x20005 ("BadSweepTopology")
  // when there is no boolean result or it holds no cell.
  KROBody* GetBooleanResult() const;
  unsigned char InvariantResult() const;
  KROPLXJournalList* GetTopReport() const;
  KROPLXJournalList* GetBooleanTopReport() const;
  KROListPtrKROCell GetTopCellList() const;
  KROListPtrKROCell GetBottomCellList() const;
  KROSweepType GetSweepType() const;
  // The profile's plane, its normal along the sweep: for a revolution the
  // plane through the axis origin spanned by the axis's first two
  // directions; otherwise the plane of the profile's first face
  // ("TopOpInInvalidProfileBody" without a planar one), its normal turned
  // along the prism's direction, or, for the other kinds, along the center
  // where the center crosses the profile (a crossing on exactly one center
  // cell, else "TopOpInInvalidProfileBody"). A turned plane keeps its origin.
  KROMathPlane GetRefPlane();
  // First and last vertex of a one-wire body, the edges there and the
  // vertices' sides on them.
  void GetBodyExtremities(KROBody* body, KROVertex*& first, KROEdge*& firstEdge, int16_t& firstSide,
                          KROVertex*& last, KROEdge*& lastEdge, int16_t& lastSide) const;
  // The same of the swept profile: during Run the profile the closure
  // built, else the given one.
  void GetProfileExtremities(KROVertex*& first, KROEdge*& firstEdge, int16_t& firstSide, KROVertex*& last,
                             KROEdge*& lastEdge, int16_t& lastSide) const;
  // With the profile closure on, after Run: the edges of the swept profile
  // the closure added are appended to `added`, those that lie on an edge of
  // the given profile to `given`. Closure off: both lists stay as they are.
  void GetProfileCell(KROListPtrKROCell& added, KROListPtrKROCell& given);

 protected:
  // A kind's sweep over the engine of its kind.
  explicit KROSweep(std::unique_ptr<KROSweepEngine> engine);
  KROSweepEngine& Engine() const { return *_engine; }

 private:
  std::unique_ptr<KROSweepEngine> _engine;
};

// A profile swept along a straight direction between two offsets.
class KRO_BREPOPS_EXPORT KROPrism : public KROSweep {
 public:
  KROPrism(KROGeoFactory* factory, KROBody* profile, const KROMathDirection& direction, double start, double end,
           KROPLXJournalList* journal);
  ~KROPrism() override;
  const KROMathDirection& GetDirection() const;
  double GetStartOffset() const;
  double GetEndOffset() const;
  void SetStiffenerMode(unsigned char mode, unsigned char side);
  unsigned char GetStiffenerMode(unsigned char& side) const;
  // Extent of the result along the direction from the point, 0.1 in from
  // each end. Valid after Run.
  void GetLength(const KROMathPoint& point, const KROMathDirection& direction, double& min, double& max) const;
  // A stiffener: the stiffener mode with the profile closure on. The open
  // profile is closed by an arc on the chosen side, the swept solid is cut
  // by the profile limits' bodies, and only the pieces holding what the
  // caller's profile edges swept stay.
  bool IsStiffener() const;
};

// A profile turned about an axis (its origin and third direction) from a
// start to an end angle (radians). A span within the square root of the
// math epsilon of a half turn is a half turn, one that short of a whole
// turn is a full turn, built from start + 0.5 unless "KRONewRevol360" is
// set. Profile cells on the axis sweep into nothing: their copies at the
// start and end become one cell. A planar ring of a full turn is one face,
// and so are the first and last copies of a planar profile on the axis
// after a half turn. With the profile closure, an open wire is closed by
// its perpendiculars to the axis and the axis between their feet.
class KRO_BREPOPS_EXPORT KRORevol : public KROSweep {
 public:
  KRORevol(KROGeoFactory* factory, KROBody* profile, const KROMathAxis& axis, double start, double end,
           KROPLXJournalList* journal);
  ~KRORevol() override;
  KROMathAxis GetAxis() const;
  double GetStartAngle() const;
  double GetEndAngle() const;
  unsigned char IsFullTurn() const;
  // Extent of the result along the direction from the point, 0.1 in from
  // each end. Valid after Run.
  void GetLength(const KROMathPoint& point, const KROMathDirection& direction, double& min, double& max) const;
};

// A shell profile moved by one or two offset distances. It has no
// geometric definition: Run checks the profile (none: "TopOpInInvalidProfileBody";
// a domain not of dimension 2: "TopOpInInvalidDimension"), then refuses
// with "TopOpIntNotImplemented", building nothing.
class KRO_BREPOPS_EXPORT KROOffst : public KROSweep {
 public:
  KROOffst(KROGeoFactory* factory, KROBody* profile, double offset, KROPLXJournalList* journal);
  KROOffst(KROGeoFactory* factory, KROBody* profile, double first, double second, KROPLXJournalList* journal);
  ~KROOffst() override;
  double GetFirstOffset() const;
  double GetSecondOffset() const;
  int32_t HasTwoOffsets() const;
};

// A profile swept along a center of curves, the moving frame given by an
// extruder (its co-operand surfaces gathered, corners of the center found)
// or by an extrusion definition; neither is owned. The center's edges are
// not split where the swept cells ask for it yet.
class KRO_BREPOPS_EXPORT KROSweepDef : public KROSweep {
 public:
  KROSweepDef(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROExtrudeDef* definition,
              KROPLXJournalList* journal);
  KROSweepDef(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROExtruder* extruder,
              KROPLXJournalList* journal);
  ~KROSweepDef() override;
};
#endif
