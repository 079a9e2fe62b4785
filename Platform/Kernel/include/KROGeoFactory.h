#ifndef KROGeoFactory_h
#define KROGeoFactory_h
#include <cstdint>

#include "KROBaseUnknown.h"
#include "KROGeometry.h"
#include "KROKernelExport.h"

class KROBody;

// Geometry factory: creates, owns and removes geometry and topology.
class KRO_KERNEL_EXPORT KROGeoFactory : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROGeoFactory)
 public:
  // Kind 0: length resolution; kind 1: angular resolution in radians.
  virtual double GetResolution(int kind = 0) const = 0;
  virtual double GetModelSize() const = 0;
  virtual void SetModelSize(double size) = 0;
  virtual double GetSmallLengthTolerance() const = 0;

  // The factory in which new objects go (this one).
  virtual KROGeoFactory* GetFactory() = 0;
  // Scratch child factory with the same resolution, created on first request
  // and closed with this one.
  virtual KROGeoFactory* GetImplicitFactory() = 0;
  virtual KROGeoFactory* GetParentFactory() const = 0;

  virtual KROBody* CreateBody() = 0;

  // Mode 0 removes the object unconditionally; mode 1 only when nothing uses
  // it. What the object alone used goes with it. Answers 1 when removed.
  virtual int Remove(KROGeometry* object, int mode = 0) = 0;
  // The object exists in this factory and is not removed.
  virtual int IsValidObject(const KROGeometry* object) const = 0;
  // Live objects, in creation order.
  virtual int GetNbObjects() const = 0;
  virtual KROGeometry* GetObjectByTag(int32_t tag) const = 0;
  virtual void GetObjects(KROGeometryVector& objects, int32_t typeCode = 0) const = 0;

  // Registers a key as a debug-display key or for simplifications.
  virtual void DeclareKey(int32_t key, int code) = 0;
  virtual int GetKeyCode(int32_t key) const = 0;

 protected:
  KROGeoFactory() = default;
};

// Standalone factory. The resolution 0 selects the default 0.001. The type
// name must be "KROGeoFactory".
KRO_KERNEL_EXPORT KROGeoFactory* PLXCreateRootContainer(KROGeoFactory* parent, const char* type, double resolution);
// Closes the factory and frees everything in it.
KRO_KERNEL_EXPORT void PLXCloseRootContainer(KROGeoFactory* factory);
#endif
