#ifndef KRODynMassProperties3DPLX_h
#define KRODynMassProperties3DPLX_h
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KRODynMassProperties3D.h"
#include "KROMath3x3Matrix.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROBody;
class KROBoundaryIterator;
class KRODomain;
class KROEdge;
class KROFace;
class KROPCurve;
class KROSurface;

namespace kro_mass {
struct VectorIntegral;
}

// Mass properties of a body of the newer modeler: volume, wet area, centre
// of gravity and inertia matrix (about the centre), each computed on first
// request and kept. Every quantity is an integral over the faces, taken in
// each face's parameter plane and turned by Green's theorem into integrals
// along the boundary pcurves: the volume and the moments as the flux of
// fields parallel to z (divergence theorem about a reference height z0),
// the area with the area element |r_u x r_v|. Skins (open shells) add their
// area and area moments, wires their length moments; neither adds volume.
// The centre of gravity is the lumps' when the body has volume, else the
// area-weighted centroid of its skins, else the length-weighted centroid of
// its wires.
//
// The line integrals are adaptive (Gauss-Kronrod rules on pieces halved
// where their error estimate is largest; the inner integrals of surfaces
// periodic in u, such as spheres, cylinders, cones and tori, on quarter
// turns, of spline surfaces between their knots, the outer ones between the
// knots of spline pcurves), all quantities of a face sharing one
// subdivision. The moments are taken
// about the middle of the body's box, so that a body far from the origin
// loses nothing to rounding. The precision is relative to each quantity:
// the volume, the area, the first moments against the volume times the
// radius of gyration, the second moments against their trace. The targets
// are first set from the body's box, then, when the results show the box
// misjudged them, once more from the results. What cannot reach the
// precision (rounding, a subdivision limit) is no error: the reached
// precision tells how far it got.
//
// Second moments are kept as six values, in this order: the integrals of
// x^2, y^2, z^2, yz, zx and xy.
class KRO_BREPOPS_EXPORT KRODynMassProperties3DPLX : public KRODynMassProperties3D {
 public:
  // A face to measure, given by a face of a body or by the caller through
  // five functions, each taking the caller's data first.
  class KRO_BREPOPS_EXPORT KROClientFace {
   public:
    typedef KROSurface* (*GetSurfaceFct)(void* data);
    typedef const KROSurLimits* (*Get2DBoundingBoxFct)(void* data);
    typedef void (*StartBoundaryIteratorFct)(void* data);
    // The next boundary pcurve (null at the end) with its direction of
    // travel relative to the loop (+1 / -1), its start and end parameters
    // (the pcurve run from start to end along its own parameter), non-zero
    // for the first pcurve of each loop, and a tag for traces.
    typedef KROPCurve* (*NextPCurveFct)(void* data, short& orientation, KROCrvParam& start, KROCrvParam& end,
                                        short& firstOfLoop, int& tag);
    typedef void (*EndBoundaryIteratorFct)(void* data);

    explicit KROClientFace(KROFace* face);
    KROClientFace(void* data, GetSurfaceFct getSurface, Get2DBoundingBoxFct getBox,
                  StartBoundaryIteratorFct start, NextPCurveFct next, EndBoundaryIteratorFct end);
    // Deletes a pending boundary iterator; for a caller-backed face with
    // data, calls the end-of-iteration function.
    ~KROClientFace();
    KROClientFace(const KROClientFace&) = delete;
    KROClientFace& operator=(const KROClientFace&) = delete;

    KROSurface* GetSurface();
    const KROSurLimits* Get2DBoundingBox();
    void StartBoundaryIterator();
    KROPCurve* NextPCurve(short& orientation, KROCrvParam& start, KROCrvParam& end, short& firstOfLoop, int& tag);
    void EndBoundaryIterator();

   private:
    KROFace* _face;
    KROBoundaryIterator* _iterator;
    void* _data;
    GetSurfaceFct _getSurface;
    Get2DBoundingBoxFct _getBox;
    StartBoundaryIteratorFct _start;
    NextPCurveFct _next;
    EndBoundaryIteratorFct _end;
    KROSurLimits _box;
  };

  // Takes a reference on the body. A precision that is not positive raises
  // KROTopOpInError 53 "TopOpInInvalidPrecision".
  KRODynMassProperties3DPLX(const KROBody* body, double precision);
  ~KRODynMassProperties3DPLX() override;
  KRODynMassProperties3DPLX(const KRODynMassProperties3DPLX&) = delete;
  KRODynMassProperties3DPLX& operator=(const KRODynMassProperties3DPLX&) = delete;

  double GetVolume() override;
  double GetWetArea() override;
  KROMathPoint GetCenterOfGravity() override;
  KROMath3x3Matrix GetInertiaMatrix() override;
  // Computes in one pass what is missing for the requested outputs (any may
  // be null) and copies them out.
  void Get(double* volume, double* wetArea, KROMathPoint* centre, KROMath3x3Matrix* inertia);

  // One face, in the current mode (volume mode unless a skin left area mode
  // on): its volume, area, first moments and six second moments, each
  // signed by the face's loops (any output may be null).
  void CalculateOnFace(KROFace* face, double* volume, double* area, KROMathPoint* firstMoments,
                       double* secondMoments);
  void CalculateOnClientFace(KROClientFace* face, double* volume, double* area, KROMathPoint* firstMoments,
                             double* secondMoments);

  // The relative precision the last computation reached (the largest
  // estimated error of its quantities, each against its own magnitude; 0
  // before any computation), and whether it is within the precision asked.
  double GetReachedPrecision() const { return _reached; }
  bool IsPrecisionReached() const { return _reached <= _precision; }

 protected:
  void Calculate(double* volume, double* wetArea, KROMathPoint* centre, KROMath3x3Matrix* inertia);
  // The sums below are taken about the reference point (the middle of the
  // body's box): volume, area, three first moments, six second moments.
  void CalculateOnLump(KRODomain* lump, kro_mass::VectorIntegral& sums, bool wetArea);
  void CalculateOnShell(KRODomain* shell, kro_mass::VectorIntegral& sums, bool wetArea);
  void CalculateOnSkin(KRODomain* shell, kro_mass::VectorIntegral& sums);
  void CalculateOnWire(KRODomain* wire, KROMathPoint* centre, double* secondMoments);
  void CalculateOnEdge(KROEdge* edge, KROMathPoint* firstMoments, double* secondMoments);

 private:
  // One face's sums about the reference point, signed by its loops.
  void IntegrateFace(KROClientFace* face, kro_mass::VectorIntegral& sums);
  // The face of a shell's or skin's i-th cell use (null for another cell)
  // with its side there and the orientation of its surface, integrated.
  KROFace* IntegrateShellFace(KRODomain* shell, int32_t i, int16_t& side, int16_t& orient,
                              kro_mass::VectorIntegral& sums);
  // The absolute targets of one boundary piece from the magnitudes of the
  // body (or of a face measured alone) and the number of pieces.
  void SetTargets(double volume, double area, double radius2, int pieces);
  // The targets of a face measured alone, from its box.
  void SetFaceTargets(KROClientFace* face);
  // Frees the quantities nobody asked for from their targets (they are
  // still summed, to no precision): the mass (volume in volume mode, area
  // in area mode), the wet area, the first and the second moments.
  void KeepTargets(bool volume, bool area, bool areaMass, bool first, bool second);

  const KROBody* _body;
  KROMath3x3Matrix _inertia;
  KROMathPoint _centre;
  double _volume = 0.0;
  double _wetArea = 0.0;
  short _volumeDone = 0;
  short _wetAreaDone = 0;
  short _centreDone = 0;
  short _inertiaDone = 0;
  double _precision;
  double _reached = 0.0;

  // State of a computation: the reference point (its z is the reference
  // height z0), the absolute targets of one boundary piece in volume mode
  // and in area mode, and whether a body pass set them.
  double _z0 = 0.0;
  double _shift[2] = {0.0, 0.0};
  double _targetsVolume[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  double _targetsArea[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  bool _inBodyPass = false;
  int _mode = 0;  // 0 volume, 1 area
  double _wireLength = 0.0;  // length of the last wire integrated
};

// The newer modeler's creator: a calculator on the body with precision 0.01
// (the caller deletes it). A null body raises TopologicalOperatorsInputError
// 0x20002.
extern "C" KRO_BREPOPS_EXPORT KRODynMassProperties3D* CreateMassProperties3DNUVO(const KROBody* body);

#endif
