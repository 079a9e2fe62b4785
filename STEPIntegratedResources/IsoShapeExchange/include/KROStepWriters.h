#ifndef KROStepWriters_h
#define KROStepWriters_h
// The STEP writers of points, curves, surfaces and topology, and the body
// writer. Each writer turns one exchange element (an object answering the
// exchange interface of its kind) into ISO 10303-42 instances of the
// exchange's SDAI model, records its outcome with the exchange engine
// (PutResult: 1 written, 0 failed, 3 not of its kind, 4 an element below not
// written) and keeps the instance written, through which later writers reuse
// what was written once (curves, surfaces, vertices, edges).
#include "KROExchangeMapping.h"
#include "KROListPtr.h"
#include "KROStepElement.h"
#include "KROStepError.h"

// ---- points and curves

class KRO_ISOSHAPE_EXPORT KROStepPoint : public KROStepElement {
  KRO_DECLARE_CLASS(KROStepPoint)
 public:
  SdaiAppInstance* CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) override;
  KROUnicodeString GetRepName() override;
  SdaiAppInstance* GetSdaiInstance() override { return nullptr; }
};

class KRO_ISOSHAPE_EXPORT KROStepCurve : public KROStepElement {
  KRO_DECLARE_CLASS(KROStepCurve)
 public:
  // The basis curve (written or reused), wrapped in a TRIMMED_CURVE over the
  // curve's parameter extents when the trimmed flag is set.
  SdaiAppInstance* CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) override;
  KROUnicodeString GetRepName() override;
  // The basis curve, never the trimmed one.
  SdaiAppInstance* GetSdaiInstance() override { return _basis; }
  void SetTrimmedCurve() { _trimmed = 1; }
  virtual SdaiAppInstance* CreateCurveStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) = 0;

 protected:
  SdaiAppInstance* _basis = nullptr;
  int _trimmed = 0;
};

#define KRO_STEP_CURVE_WRITER(Class)                                                                   \
  class KRO_ISOSHAPE_EXPORT Class : public KROStepCurve {                                              \
    KRO_DECLARE_CLASS(Class)                                                                           \
   public:                                                                                             \
    SdaiAppInstance* CreateCurveStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) override; \
  };
KRO_STEP_CURVE_WRITER(KROStepLine)
KRO_STEP_CURVE_WRITER(KROStepCircle)
KRO_STEP_CURVE_WRITER(KROStepEllipse)
KRO_STEP_CURVE_WRITER(KROStepBSplineCurve)
#undef KRO_STEP_CURVE_WRITER

// ---- surfaces

class KRO_ISOSHAPE_EXPORT KROStepSurface : public KROStepElement {
  KRO_DECLARE_CLASS(KROStepSurface)
 public:
  // Writes new instances at every call (reuse belongs to the face writer).
  SdaiAppInstance* CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) override;
  KROUnicodeString GetRepName() override;
  SdaiAppInstance* GetSdaiInstance() override { return _surface; }
  virtual SdaiAppInstance* CreateSurfaceStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) = 0;

 protected:
  SdaiAppInstance* _surface = nullptr;
};

#define KRO_STEP_SURFACE_WRITER(Class)                                                                   \
  class KRO_ISOSHAPE_EXPORT Class : public KROStepSurface {                                              \
    KRO_DECLARE_CLASS(Class)                                                                             \
   public:                                                                                               \
    SdaiAppInstance* CreateSurfaceStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) override; \
  };
KRO_STEP_SURFACE_WRITER(KROStepPlane)
KRO_STEP_SURFACE_WRITER(KROStepCylinder)
KRO_STEP_SURFACE_WRITER(KROStepCone)
KRO_STEP_SURFACE_WRITER(KROStepSphere)
KRO_STEP_SURFACE_WRITER(KROStepTorus)
KRO_STEP_SURFACE_WRITER(KROStepRevolutionSurface)
KRO_STEP_SURFACE_WRITER(KROStepTabulatedCylinder)
KRO_STEP_SURFACE_WRITER(KROStepBSplineSurface)
#undef KRO_STEP_SURFACE_WRITER

// ---- topology

// A topology writer: the instance it wrote last answers GetSdaiInstance.
class KRO_ISOSHAPE_EXPORT KROStepTopologyElement : public KROStepElement {
  KRO_DECLARE_CLASS(KROStepTopologyElement)
 public:
  SdaiAppInstance* GetSdaiInstance() override { return _instance; }

 protected:
  SdaiAppInstance* _instance = nullptr;
};

#define KRO_STEP_TOPOLOGY_WRITER_BASICS(Class)                                                     \
  KRO_DECLARE_CLASS(Class)                                                                         \
 public:                                                                                           \
  SdaiAppInstance* CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) override; \
  KROUnicodeString GetRepName() override;

class KRO_ISOSHAPE_EXPORT KROStepVertex : public KROStepTopologyElement {
  KRO_STEP_TOPOLOGY_WRITER_BASICS(KROStepVertex)
};

class KRO_ISOSHAPE_EXPORT KROStepEdge : public KROStepTopologyElement {
  KRO_STEP_TOPOLOGY_WRITER_BASICS(KROStepEdge)
};

// The face bound (FACE_OUTER_BOUND once IsExternalLoop was called) of a
// new EDGE_LOOP; null, recording 0 (no uses) or 4 (no edge written), when
// no edge could be written.
class KRO_ISOSHAPE_EXPORT KROStepLoop : public KROStepTopologyElement {
  KRO_STEP_TOPOLOGY_WRITER_BASICS(KROStepLoop)
  void IsExternalLoop() { _outer = 1; }
  KROListPtrSdaiAppInstance EnumSdaiEdges() const { return _edges; }

 private:
  KROListPtrSdaiAppInstance _edges;
  int _outer = 0;
};

class KRO_ISOSHAPE_EXPORT KROStepFace : public KROStepTopologyElement {
  KRO_STEP_TOPOLOGY_WRITER_BASICS(KROStepFace)
  KROListPtrSdaiAppInstance EnumSdaiLoops() const { return _bounds; }

 private:
  KROListPtrSdaiAppInstance _bounds;
};

// A CLOSED_SHELL for a solid's outer shell, an ORIENTED_CLOSED_SHELL
// around one for a void, else an OPEN_SHELL.
class KRO_ISOSHAPE_EXPORT KROStepShell : public KROStepTopologyElement {
  KRO_STEP_TOPOLOGY_WRITER_BASICS(KROStepShell)
  KROListPtrSdaiAppInstance EnumSdaiFaces() const { return _faces; }
  int CountSdaiFaces() const { return _faces.Size(); }
  void IsOuterBrepShell() { _outer = 1; }
  void IsInnerBrepWithVoidsShell() { _void = 1; }
  void IsOpenShell() { _open = 1; }
  int IsOpen() const { return _open; }

 private:
  KROListPtrSdaiAppInstance _faces;
  int _outer = 0, _void = 0, _open = 0;
};

// A MANIFOLD_SOLID_BREP, or a BREP_WITH_VOIDS when voids were written;
// nothing (code 4) when the outer shell could not be written.
class KRO_ISOSHAPE_EXPORT KROStepBrep : public KROStepTopologyElement {
  KRO_STEP_TOPOLOGY_WRITER_BASICS(KROStepBrep)
  KROListPtrSdaiAppInstance EnumSdaiShells() const { return _shells; }
  int CountSdaiFaces() const { return _faceCount; }

 private:
  KROListPtrSdaiAppInstance _shells;
  int _faceCount = 0;
};

// The writer of a whole body: its volumes as solids and its free shells as
// open shells beside them; a body with neither, its faces each as an open
// shell; a body without faces, its edges each as a connected edge set.
class KRO_ISOSHAPE_EXPORT KROStepTopology : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROStepTopology)
 public:
  KROStepTopology();
  virtual KROBaseUnknown_var Create(KROBaseUnknown_var& element, KROIExchangeInterface_var& exchange);
};

#undef KRO_STEP_TOPOLOGY_WRITER_BASICS

// Registers the writers of every exchange kind in the mapping.
KRO_EXTERN_C_EXPORT void InitializeP42Mapping(KROExchangeMapping* mapping);

#endif
