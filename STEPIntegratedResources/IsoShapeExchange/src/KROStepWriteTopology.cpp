// Builders of the topological entities the STEP writers create.
#include "KROStepWriteTopology.h"

#include "KROStepWriteSupport.h"

namespace {

using kro_step_write::Boolean;
using kro_step_write::Instance;
using kro_step_write::New;

// "Start KROStepWriteTopology::<builder>" and the matching "End" line at level 10.
class Traced : public kro_step_write::Traced {
 public:
  // Bound to a named local at the top of a builder, so its End line comes when the builder
  // returns. Builders called from within trace between the outer Start and End; an unnamed
  // temporary would write both lines at once.
  explicit Traced(const char* builder) : kro_step_write::Traced("KROStepWriteTopology", builder) {}
};

// Members first..count of the list (from 1, at most its size) as the
// aggregate attribute; none gives an empty aggregate.
void Members(SdaiAppInstance* inst, const char* attr, const KROListPtrSdaiAppInstance& list, int first, int count) {
  // Created before the loop, so the attribute holds an aggregate even when the range is empty.
  SdaiAggrInstance* a = inst->CreateAggrInstance(attr);
  // With count 5 and a list of 3, last is 3; with first 2 and count 1 the loop adds nothing.
  const int last = count < list.Size() ? count : list.Size();
  for (int i = first; i <= last; ++i) a->AddMember(SdaiPrimitiveH(list[i]));
}

// Shared by the closed and the open shell, which differ here only in the entity name. It writes no
// trace line, since its callers hold their own Traced.
SdaiAppInstance* Shell(SdaiModel* model, const char* entity, const KROUnicodeString& name,
                       const KROListPtrSdaiAppInstance& faces, int count) {
  SdaiAppInstance* inst = New(model, entity, name);
  Members(inst, "CFS_FACES", faces, 1, count);
  return inst;
}

}  // namespace

SdaiAppInstance* CreateSdaiVertex(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* point) {
  Traced t("CreateSdaiVertex");
  SdaiAppInstance* inst = New(model, "VERTEX_POINT", name);
  Instance(inst, "VERTEX_GEOMETRY", point);
  return inst;
}

// The curve's own direction is kept; a nonzero reversed only turns SAME_SENSE to FALSE, telling
// that the edge runs from start to end against its curve.
SdaiAppInstance* CreateSdaiEdgeCurve(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* curve, int reversed,
                                     SdaiAppInstance* start, SdaiAppInstance* end) {
  Traced t("CreateSdaiEdgeCurve");
  SdaiAppInstance* inst = New(model, "EDGE_CURVE", name);
  Instance(inst, "EDGE_GEOMETRY", curve);
  Boolean(inst, "SAME_SENSE", reversed == 0);
  Instance(inst, "EDGE_START", start);
  Instance(inst, "EDGE_END", end);
  return inst;
}

// The edge itself is not changed, so several oriented edges can refer to one EDGE_CURVE with
// different ORIENTATION values.
SdaiAppInstance* CreateSdaiOrientedEdge(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* edge,
                                        SdaiBoolean orientation) {
  Traced t("CreateSdaiOrientedEdge");
  SdaiAppInstance* inst = New(model, "ORIENTED_EDGE", name);
  Instance(inst, "EDGE_ELEMENT", edge);
  Boolean(inst, "ORIENTATION", orientation.IsTrue());
  return inst;
}

// Wraps edges in new ORIENTED_EDGE instances and lists those, not the edges. The flags count from
// 0 and the list from 1, so edges[2] goes with reversed[1]; reversed must hold at least the
// smaller of count and the list size. Flags {0, 1} give ORIENTATION TRUE, then FALSE.
SdaiAppInstance* CreateSdaiEdgeLoop(SdaiModel* model, KROUnicodeString name, KROListPtrSdaiAppInstance edges,
                                    const int* reversed, int count) {
  Traced t("CreateSdaiEdgeLoop");
  KROListPtrSdaiAppInstance oriented;
  const int last = count < edges.Size() ? count : edges.Size();
  for (int i = 1; i <= last; ++i)
    oriented.Append(CreateSdaiOrientedEdge(model, KROUnicodeString("Oriented Edge"), edges[i],
                                           SdaiBoolean(reversed[i - 1] == 0)));
  SdaiAppInstance* inst = New(model, "EDGE_LOOP", name);
  Members(inst, "EDGE_LIST", oriented, 1, last);
  return inst;
}

// The outer flag picks the entity type. ORIENTATION is TRUE in both cases, because the direction
// of travel is already told edge by edge in the loop's oriented edges.
SdaiAppInstance* CreateSdaiFaceBound(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* loop, int outer) {
  Traced t("CreateSdaiFaceBound");
  SdaiAppInstance* inst = New(model, outer ? "FACE_OUTER_BOUND" : "FACE_BOUND", name);
  Boolean(inst, "ORIENTATION", 1);
  Instance(inst, "BOUND", loop);
  return inst;
}

SdaiAppInstance* CreateSdaiAdvancedFace(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* surface,
                                        int reversed, KROListPtrSdaiAppInstance bounds, int count) {
  Traced t("CreateSdaiAdvancedFace");
  SdaiAppInstance* inst = New(model, "ADVANCED_FACE", name);
  Instance(inst, "FACE_GEOMETRY", surface);
  Boolean(inst, "SAME_SENSE", reversed == 0);
  Members(inst, "BOUNDS", bounds, 1, count);
  return inst;
}

SdaiAppInstance* CreateSdaiClosedShell(SdaiModel* model, KROUnicodeString name, KROListPtrSdaiAppInstance faces,
                                       int count) {
  Traced t("CreateSdaiClosedShell");
  return Shell(model, "CLOSED_SHELL", name, faces, count);
}

SdaiAppInstance* CreateSdaiOpenShell(SdaiModel* model, KROUnicodeString name, KROListPtrSdaiAppInstance faces,
                                     int count) {
  Traced t("CreateSdaiOpenShell");
  return Shell(model, "OPEN_SHELL", name, faces, count);
}

SdaiAppInstance* CreateSdaiOrientedClosedShell(SdaiModel* model, KROUnicodeString name,
                                               KROListPtrSdaiAppInstance faces, int count, int orientation) {
  Traced t("CreateSdaiOrientedClosedShell");
  SdaiAppInstance* inst = New(model, "ORIENTED_CLOSED_SHELL", name);
  // The faces belong to an inner CLOSED_SHELL of the same name, made here; the oriented shell only
  // refers to it and adds the direction.
  Instance(inst, "CLOSED_SHELL_ELEMENT", CreateSdaiClosedShell(model, name, faces, count));
  Boolean(inst, "ORIENTATION", orientation);
  return inst;
}

SdaiAppInstance* CreateSdaiConnectedEdgeSet(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* edge) {
  Traced t("CreateSdaiConnectedEdgeSet");
  SdaiAppInstance* inst = New(model, "CONNECTED_EDGE_SET", name);
  inst->CreateAggrInstance("CES_EDGES")->AddMember(SdaiPrimitiveH(edge));
  return inst;
}

SdaiAppInstance* CreateSdaiManifoldBrep(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* outer) {
  Traced t("CreateSdaiManifoldBrep");
  SdaiAppInstance* inst = New(model, "MANIFOLD_SOLID_BREP", name);
  Instance(inst, "OUTER", outer);
  return inst;
}

// The list carries two roles by position: member 1 is the outer shell and the rest are voids, so
// the caller must keep the outer shell first. With count 3, OUTER gets shells[1] and VOIDS gets
// shells[2] and shells[3].
SdaiAppInstance* CreateSdaiBrepWithVoids(SdaiModel* model, KROUnicodeString name, KROListPtrSdaiAppInstance shells,
                                         int count, int) {
  Traced t("CreateSdaiBrepWithVoids");
  SdaiAppInstance* inst = New(model, "BREP_WITH_VOIDS", name);
  if (count > 0 && shells.Size() > 0) Instance(inst, "OUTER", shells[1]);
  // Starting at 2 keeps the outer shell out of the voids; with count 1 the aggregate is created
  // but stays empty.
  Members(inst, "VOIDS", shells, 2, count);
  return inst;
}
