#ifndef KROhkUtilOffset_h
#define KROhkUtilOffset_h
// The offset surfaces of a thickness run: the offset-surface stage of a
// domain (one offset-surface attribute per initial surface, one surface
// rep per signed offset value of its touched faces, the offset surfaces
// built once the homotopy has sized the reps' parameter boxes) and its
// helpers.
//
// A face's offset value moves it along its outward normal: the surface's
// normal turned by the face's orientation on its surface and by its
// orientation in the run's body. The signed offset value of a face on its
// surface (GetSignedOffset) is that value times both orientations, so that
// the offset surface of the signed value carries the face's image.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"
#include "KROMathVector2D.h"
#include "KROSurParam.h"

class KROBody;
class KRODomain;
class KROEdge;
class KROFace;
class KROManThick;
class KROOffSurAtt;
class KROSurLimits;
class KROSurface;
class KROhkContext;

class KRO_BREPOPS_EXPORT KROhkUtilOffset {
 public:
  // The attribute of the face's surface, made (with the closure edge
  // curves of the face on a closed surface) when missing; merges the
  // side g x side into its compiled initial sides and records a face of
  // offset exactly 0 without touch code as untouched. A face without
  // surface, or whose orientation on it is unknown, is an internal error.
  static KROOffSurAtt* CreateOffsetSurface(KROhkContext* context, KROFace* face, double value, int16_t side);
  // The face's offset value times its orientation on its surface and its
  // orientation in the run's body (1 when the body does not hold it); 0
  // for a face without offset value.
  static double GetSignedOffset(const KROhkContext* context, KROFace* face);
  // The orientation on its surface times the orientation in the run's
  // body: the sign that turns the face's offset value into its signed
  // offset on its surface.
  static int16_t GetOffsetSign(const KROhkContext* context, KROFace* face);
  // The surface of the rep of the value on the surface's attribute (null
  // when none); a surface without attribute is an internal error.
  static KROSurface* FindOffsetSurface(KROhkContext* context, KROSurface* surface, double value);
  // The initial surface for a zero value; else the offset surface over the
  // limits when the curvature-limit operator of the attribute accepts the
  // value there, null when it refuses or the factory refuses the surface.
  static KROSurface* ComputeOffsetSurface(KROOffSurAtt* attribute, double value, const KROSurLimits& limits);
  // Records the face's offset surface on the face and widens its surface
  // rep's box by the face's parameter box (offset surfaces keep the
  // parametrisation of their base). Internal errors: a null face or
  // surface, a face that has one already, a surface that is neither an
  // offset surface nor the face's own, a surface without surface rep.
  static void SetFaceOffsetSurface(KROhkContext* context, KROFace* face, KROSurface* surface);
  // The face's offset surface, null when none.
  static KROSurface* GetFaceOffsetSurface(const KROhkContext* context, const KROFace* face);
  // How the run treats an input edge: 0 untouched; 1 smooth or border
  // edge without offset (relimit or extrapolate); 2 smooth or border edge
  // to offset; 3 sharp edge without offset; 4 sharp edge recomputed by
  // intersecting its offset surfaces; 5 smooth edge between two different
  // offsets; 6 border edge to extrapolate (both meet a directional
  // surface). An edge of no face or of more than two is the input error
  // KROTopOpInError 6 "TopOpInNonManifold".
  static int16_t GetEdgeOperationType(KROhkContext* context, KROEdge* edge);
  // The kind of every edge of the domain; kinds 0 to 3 give the edge's
  // curve its initial edge-curve object (made when missing) and record the
  // offset of the edge's first face on it, between the faces' surfaces.
  static void CreateInitEdgCrvObjects(KROhkContext* context, KRODomain* domain);

  // Offset surfaces keep the parametrisation of their base: the direction
  // is copied.
  static void MapDirection2D(const KROSurface* initial, const KROSurface* offset, const KROSurParam& param,
                             const KROMathVector2D& in, KROMathVector2D& out);
  // The points S_i(p_i) + offset_i N_i(p_i): their mean, and the largest
  // distance between two of them (0 for one point).
  static double GetOffsetPointsSpread(KROMathPoint& barycentre, KROSurface* const surfaces[],
                                      const KROSurParam params[], const double offsets[], int n);
};

// The offset-surface stage of one domain.
class KRO_BREPOPS_EXPORT KROhkOffSur {
 public:
  // Every face of the driver's domain, in the ordered walk: a touched face
  // passes its touch code to its surface (and, with the option
  // SetMaxLimitsToAllSurfaces, gives it its maximal limits); its
  // attribute is made, and a touched face gets the surface rep of its
  // signed value (Final on the initial surface for 0, waiting otherwise).
  // A face without offset value is an internal error.
  KROhkOffSur(KROManThick* driver, KROBody* body);
  // Deletes every attribute (after handing their offset surfaces to the
  // context's removal) and takes the faces' offset surfaces off them.
  ~KROhkOffSur();
  KROhkOffSur(const KROhkOffSur&) = delete;
  KROhkOffSur& operator=(const KROhkOffSur&) = delete;

  // Builds the offset surface of every touched face's rep over its box,
  // records it on the face, then those of the reps no face asked for. A
  // rep left without surface sets the driver's offset failure flag.
  void CreateAllOffsetSurfaces();
  // Whether CreateAllOffsetSurfaces has run (a stage builds its surfaces
  // once; faces keep the surface they were given).
  bool AreOffsetSurfacesBuilt() const { return _built; }
  // The homotopy of single vertices: builds the offset surfaces of the
  // reps that thick points have sized and that have none yet, and records
  // them on their touched faces that have none; a rep no point has sized
  // yet is left for a later call (not turned degenerate). A rep left
  // without surface sets the driver's offset failure flag. Answers the
  // number of offset surfaces built.
  int CreateSizedOffsetSurfaces();
  // The largest absolute offset value of the domain's faces.
  double GetMaxOffset() const { return _maxOffset; }

 private:
  KROManThick* _driver;
  KROhkContext* _context;
  KROBody* _body;
  double _maxOffset = 0.0;
  bool _built = false;
};

#endif
