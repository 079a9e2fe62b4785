#ifndef KROSweepLimit_h
#define KROSweepLimit_h
// How a sweep stops: its four limits (start and end along the center, start
// and end of an open profile), what each learns while the sweep runs, and
// the boolean operand a limit adds to the relimitation.
#include <memory>

#include "KROBoolType.h"
#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROListPtr.h"
#include "KROMathBox.h"

class KROBody;
class KROGeometry;
class KROMathBox2D;
class KROMathLine;
class KROVertex;

enum KROLimit : int32_t { Start = 0, End = 1, StartProfile = 2, EndProfile = 3 };
enum KROLimitType : int32_t {
  OffsetFromProfile = 0,
  Until = 1,
  NextAlongAxis = 2,
  ThruNextAlongAxis = 3,
  LastAlongAxis = 4,
  // An Until limit turned by the relimitation analysis into a location
  // limit (its body is not the one relimited); never given by a caller.
  LocationAlongAxis = 5
};
enum KROPropagationType : int32_t { Single = 0, Extrapolated = 1, Closing = 2 };

namespace kro_brepops {

// A boolean operand: its type and the operand (not owned).
class KRO_BREPOPS_EXPORT SweepOper {
 public:
  SweepOper(int type, KROGeometry* operand) : _type(type), _operand(operand) {}
  int GetType() const { return _type; }
  KROGeometry* GetBody() const { return _operand; }

 private:
  int _type;
  KROGeometry* _operand;
};

}  // namespace kro_brepops

// One limit of a sweep. The geometry and bodies it refers to are not owned;
// it owns its final cell list. Copying is deleted (the final list would be
// shared).
class KRO_BREPOPS_EXPORT KROSweepLimit {
 public:
  KROSweepLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset, KROGeometry* limit,
                KROBody* propagationBody, KROPropagationType propagation, unsigned char thickness);
  // The limit is the first of the cells (null for an empty list).
  KROSweepLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset, KROListPtrKROCell& cells,
                KROBody* propagationBody, KROPropagationType propagation, unsigned char thickness);
  ~KROSweepLimit();
  KROSweepLimit(const KROSweepLimit&) = delete;
  KROSweepLimit& operator=(const KROSweepLimit&) = delete;

  // On when the environment variable "KROPLXOldShapeOn" exists (read once,
  // at load): a relimitation asked for both results of a virtual boolean
  // then builds the relimited sweep alone, as for an old-shape request.
  static bool OldShapeOn;

  KROLimit GetId() const { return _id; }
  KROLimitType GetType() const { return _type; }
  void SetType(KROLimitType type) { _type = type; }
  unsigned char IsAxisReverted() const { return _reverted; }
  void SetAxisReversion(unsigned char reverted) { _reverted = reverted; }
  double GetOffset() const { return _offset; }
  KROGeometry* GetLimit() const { return _limit; }
  KROGeometry* GetLimitInitial() const { return _limitInitial; }
  // The current limit becomes the initial one.
  void SetLimit(KROGeometry* limit);
  // Puts back the limit and the initial limit a SetLimit replaced (a sweep
  // giving its limits their own geometry back after a run).
  void RestoreLimit(KROGeometry* limit, KROGeometry* initial) {
    _limit = limit;
    _limitInitial = initial;
  }
  KROBody* GetPropagationBody() const { return _body; }
  KROBody* GetPropagationBodyInitial() const { return _bodyInitial; }
  void SetPropagationBody(KROBody* body);
  KROPropagationType GetPropagationFlag() const { return _propagation; }
  double GetExtraValue() const { return _extra; }
  void SetExtraValue(double value) { _extra = value; }
  KROVertex* GetAssociateCell() const { return _associate; }
  void SetAssociateCell(KROVertex* vertex) { _associate = vertex; }
  int GetStatus() const { return _status; }
  void SetStatus(int status) { _status = status; }
  unsigned char GetThickness() const { return _thickness; }
  void SetThickness(unsigned char thickness) { _thickness = thickness; }
  // The limiting cells, null when none were given.
  const KROListPtrKROCell* GetListOfLimitCells() const { return _cells.Size() ? &_cells : nullptr; }
  // Result cells generated at this limit, one slot per profile domain
  // (slots from 1).
  KROListPtrKROCell GetBrepCellList() const { return _brep; }
  void SetBrepCellList(int n) { _brep.Size(n); }
  void SetBrepCell(int i, KROCell* cell);
  // Takes the list: the first becomes the held list, later ones are added
  // to it without duplicates (and deleted).
  void SetFinalBrepCell(KROListPtrKROCell* cells);
  KROListPtrKROCell* GetFinalBrepCell() const { return _final.get(); }

  // Positions of the limit along an axis (the line through the centre of
  // the profile's box along the sweep direction) over the profile's
  // footprint (BoxFootprint): low and high of its extent widened by the
  // margin; the answer is the mean distance at which the footprint's corner
  // lines meet the limit, or the middle of [low, high]. An offset limit
  // answers its (signed) offset.
  double ExtraEvaluation(const KROMathBox2D* footprint, const KROMathLine* axis, double margin, double& low,
                         double& high);
  void BoxEvaluation(const KROMathBox2D* footprint, const KROMathLine* axis, double& low, double& high);
  // The distance along the line (from its origin, in its direction) at
  // which it meets the limit in the sense the type asks; false when none.
  unsigned char InterEvaluation(const KROMathLine* line, double& t);
  // The limit's position when the other center limit is an offset at a;
  // [b, c] this limit's extent, d its mean position.
  double ExtraCalculation(double a, double b, double c, double d);
  // The operand of the relimitation for this limit (the caller deletes it),
  // or null.
  kro_brepops::SweepOper* GetOperation() const;
  // Prints the limit at modeler trace level -10 or lower.
  void Dump() const;

 private:
  KROLimit _id;
  KROLimitType _type;
  unsigned char _reverted;
  double _offset;
  KROGeometry* _limit;
  KROListPtrKROCell _cells;
  KROGeometry* _limitInitial = nullptr;
  KROBody* _body;
  KROBody* _bodyInitial = nullptr;
  KROPropagationType _propagation;
  double _extra = 0.0;
  KROVertex* _associate = nullptr;
  KROListPtrKROCell _brep;
  int _status = 0;
  unsigned char _thickness;
  std::unique_ptr<KROListPtrKROCell> _final;
};

// The box of a geometry (a body's grown to hold its vertices' points),
// inflated by 0.01 on every side.
KRO_BREPOPS_EXPORT KROMathBox BoxCalculation(KROGeometry* geometry);
#endif
