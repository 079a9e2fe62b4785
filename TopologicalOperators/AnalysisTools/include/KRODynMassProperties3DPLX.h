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
class KROMathFunctionXY;
class KROPCurve;
class KROSurface;
class KROVolumicFunctionXY;
class KROWetAreaFunctionXY;
class KROGravityFunctionXY;
class KROInertiaFunctionXY;
class KROVolumeFunctionXY;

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

 protected:
  void Calculate(double* volume, double* wetArea, KROMathPoint* centre, KROMath3x3Matrix* inertia);
  void CalculateOnLump(KRODomain* lump, double* volume, double* wetArea, KROMathPoint* firstMoments,
                       double* secondMoments);
  void CalculateOnShell(KRODomain* shell, double* volume, double* wetArea, KROMathPoint* firstMoments,
                        double* secondMoments);
  void CalculateOnSkin(KRODomain* shell, double* area, KROMathPoint* firstMoments, double* secondMoments);
  void CalculateOnWire(KRODomain* wire, KROMathPoint* centre, double* secondMoments);
  void CalculateOnEdge(KROEdge* edge, KROMathPoint* firstMoments, double* secondMoments);

 private:
  void CalculateOnPCurve(const KROCrvParam& start, const KROCrvParam& end, KROPCurve* pcurve, double* volume,
                         double* area, double* secondMoments, KROMathVector* firstMoments, double tolerance);
  void CalculateOnFaceGap(const KROSurParam& from, const KROSurParam& to, double* volume, double* area,
                          KROMathPoint* firstMoments, double* secondMoments);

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

  // Scratch state of the face being integrated.
  KROSurface* _surface = nullptr;
  KROVolumeFunctionXY* _volumeFct = nullptr;
  KROWetAreaFunctionXY* _areaFct = nullptr;
  KROSurLimits _box;
  double _z0 = 0.0;
  int _mode = 0;  // 0 volume, 1 area
  short _isPlane = 0;
  short _isCylinderLike = 0;
  double _planeOrigin[3] = {0, 0, 0};
  double _planeNormal[3] = {0, 0, 1};
  KROMathAxis _axis;
  KROMathDirection _direction;
  KROMathFunctionXY* _x = nullptr;
  KROMathFunctionXY* _y = nullptr;
  KROMathFunctionXY* _z = nullptr;
  double _u0 = 0.0, _u1 = 0.0, _v0 = 0.0, _v1 = 0.0;
  KROInertiaFunctionXY* _inertiaFct[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  KROGravityFunctionXY* _gravityFct[3] = {nullptr, nullptr, nullptr};
  struct Equations;
  Equations* _equations = nullptr;
  double _wireLength = 0.0;  // length of the last wire integrated
};

// The newer modeler's creator: a calculator on the body with precision 0.01
// (the caller deletes it). A null body raises TopologicalOperatorsInputError
// 0x20002.
extern "C" KRO_BREPOPS_EXPORT KRODynMassProperties3D* CreateMassProperties3DNUVO(const KROBody* body);

#endif
