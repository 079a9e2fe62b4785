#ifndef KROhkUtilAttrib_h
#define KROhkUtilAttrib_h
// The requests of a thickness run written on the cells of the input body
// before the stages start, and read back by them: offset values of faces
// (propagated across smooth edges), touch codes telling which cells the
// offset changes, and the initial edge reps with their sharpness. Values
// live as attributes under the keys of the run context.
//
// Touch codes: 8 a face moved by a non-zero offset; 4 / 2 the faces at a
// border edge extrapolated by a positive / negative value; 6 the
// neighbours of a moved face across a sharp edge (or a smooth one when
// offsets are not propagated), and every cell when the option
// TouchAllCells is on. A cell accumulates the bits 1, 2, 4 and 8.
#include <cstddef>
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROBody;
class KROCell;
KRO_DECLARE_LISTPTR(KROCell);
class KRODomain;
class KROEdge;
class KROFace;
class KROGeometry;
class KROSurface;
class KROVertex;
class KROhkContext;

class KRO_BREPOPS_EXPORT KROhkUtilAttrib {
 public:
  // Gives the face its offset value once per request (the visit key, made
  // by the caller, marks the faces given their value), adds touch code 8
  // for a non-zero value, code 6 to the neighbours across sharp edges (to
  // every face around an end vertex of four or more edges, else to the
  // neighbour alone), and with propagation on passes the value (an offset
  // along the outward normal, the same on both faces whatever way the body
  // holds them) across smooth edges. Every face given
  // its value is appended to `faces` once when a list is given. Needs the
  // initial edge reps of the face's edges.
  static void SetOffset(KROhkContext* context, KROFace* face, int32_t visitKey, double value, int16_t propagate,
                        KROListPtrKROCell* faces = nullptr);
  // Gives a skin's border edge (an edge of one face) its extrapolation
  // value once per request (a border edge whose value is 0 may still take
  // a non-zero one), touches its face and the faces around the inner edges
  // at its ends (4 for a positive value, 2 for a negative one), and goes on
  // from each end (the end other than `from` when given) to the next border
  // edge: with propagation on and a tangent-continuous join it passes the
  // value on; otherwise, after a non-zero value, that neighbour gets 0
  // (when it has no value yet), which stops there. Other edges are left
  // alone. A border edge without a neighbouring border edge at an end is
  // an internal error.
  static void SetExtrapolationValue(KROhkContext* context, KROEdge* edge, int32_t visitKey, double value,
                                    int16_t propagate, KROVertex* from = nullptr);
  // One initial edge rep per edge of every two-dimensional domain of the
  // body (the shells of the volumes of a solid).
  static void CreateInitEdgeReps(KROhkContext* context, KROBody* body);
  // One initial edge rep per edge of the domain: one face, sharpness 0 and
  // convexity 2 (razor blade); two faces, smooth with convexity 0 for a
  // seam edge, else the sharpness and convexity measured between the two
  // faces. An edge of no face or of three faces and more is the input error
  // KROTopOpInError 6 "TopOpInNonManifold".
  static void CreateInitEdgeRepsWithAcuteness(KROhkContext* context, KROBody* body, KRODomain* domain);
  // Both surfaces report closures, the edge's geometry is an edge curve and
  // its pcurves on both surfaces are plines running along u = constant.
  static bool IsSeamEdge(KROEdge* edge, KROSurface* first, KROSurface* second);

  // On a skin domain, with the option DirSurfOnOffsetBorder 1 or 2: at
  // each vertex of the domain where two border edges meet, and (mode 1)
  // an inner edge triggers it (a sharp edge, or a smooth one between faces
  // of different signed offsets) or (mode 2) always, each of the two that
  // is touched, has no extrapolation value yet and whose face has an offset
  // of KROEpsg or more gets the extrapolation value 0 (its offset border
  // will meet a directional surface), logged as special case 32. A vertex
  // of one or three border edges is the input error KROTopOpInError 6
  // "TopOpInNonManifold". Other modes and solid domains do nothing.
  static void PutDirectionalSurfacesOnOffsetBorderEdges(KROhkContext* context, KRODomain* domain);

  // The touch code of the object, 0 when none; a null object is an internal
  // error.
  static int16_t GetTouchFlag(const KROhkContext* context, const KROGeometry* object);
  // Adds the bits of code to the object's touch code (code 0 does
  // nothing); writes only when the value changes. Answers the object's tag.
  static int32_t UpdateTouchFlag(KROhkContext* context, KROGeometry* object, int16_t code);
  // old with the bits 1, 2, 4 and 8 of code added.
  static int16_t CombineTouchCodes(int16_t old, int16_t code);
  // Every face of the domain (of the body when null) with a touch code adds
  // it to its bounding edges.
  static void PropagateTouchFlagsToEdges(KROhkContext* context, KROBody* body, KRODomain* domain = nullptr);
  // Code 6 on every edge and face of the run's body and on the faces'
  // surfaces.
  static void TouchAllInputCells(KROhkContext* context);

  typedef void (*ValueFct)(void* value, size_t size, void* data);
  // For every cell of the dimension in the body: removes the key from the
  // cell (level 0) or from its geometry (level 1 and above; level 2 and
  // above also from the pcurves of an edge's edge curve), after handing a
  // pointer value held under the key to the callback when one is given.
  static void RemoveKeyOnCells(KROBody* body, int level, int32_t key, int16_t dimension, ValueFct callback = nullptr,
                               void* data = nullptr);
  // Callback of RemoveKeyOnCells for the pocket-offset borders a run
  // records on pcurves: the operator in the value is removed.
  static void ReleasePocketOffsetBorder(void* value, size_t size, void* data);
};

#endif
