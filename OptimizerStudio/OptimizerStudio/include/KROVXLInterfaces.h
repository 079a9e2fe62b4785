#ifndef KROVXLInterfaces_h
#define KROVXLInterfaces_h
#include <cstdint>

#include "KROBaseUnknown.h"
#include "KROCommand.h"
#include "KROMetaClass.h"
#include "OptimizerStudioExport.h"

class KRODlgProgress;
class KROSiIn3DMap;

// Interfaces of voxel-map computations that other libraries may implement:
// free space in a region and the thickening of a product. The optimizer
// itself computes both through its automation collections and implements
// neither.

extern KRO_OPTIMIZERSTUDIO_EXPORT const IID IID_KROISiVXLFreeSpace;
extern KRO_OPTIMIZERSTUDIO_EXPORT const IID IID_KROISiVXLThickness;

// The free space of a region around products, as a voxel map.
class KRO_OPTIMIZERSTUDIO_EXPORT KROISiVXLFreeSpace : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROISiVXLFreeSpace)
 public:
  virtual HRESULT SetRegion(const double low[3], const double high[3]) = 0;
  virtual void GetRegion(double low[3], double high[3]) const = 0;
  virtual HRESULT SetGrain(float grain) = 0;
  virtual float GetGrain() const = 0;
  // 1: every empty cell; 2: those reached from the region's border.
  virtual HRESULT SetType(int type) = 0;
  // The region as the box a user drags (KROSiFreeSpaceBox): its corner,
  // then its three edge vectors; the region is the box's bounds.
  virtual HRESULT SetBox(const double box[12]) = 0;
  virtual int GetType() const = 0;
  // The products around which the space is computed (none: every product).
  virtual HRESULT SetProducts(KROBaseUnknown* const* products, int count) = 0;
  virtual HRESULT Compute() = 0;
  // The map of the last computation (borrowed; its cells counted by the
  // map), or null.
  virtual const KROSiIn3DMap* GetMap() const = 0;
};
KRO_DECLARE_HANDLER(KROISiVXLFreeSpace);

// The thickening of a product between two signed distances, optionally
// reoriented by constraints (six numbers each: a point and a direction).
class KRO_OPTIMIZERSTUDIO_EXPORT KROISiVXLThickness : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROISiVXLThickness)
 public:
  virtual HRESULT SetProduct(KROBaseUnknown* product) = 0;
  virtual KROBaseUnknown* GetProduct() const = 0;
  virtual HRESULT SetDistances(double first, double second) = 0;
  virtual void GetDistances(double& first, double& second) const = 0;
  // 1: an offset by the first distance; 2: the shell between both.
  virtual HRESULT SetType(int type) = 0;
  virtual int GetType() const = 0;
  virtual HRESULT SetSteps(float steps) = 0;
  virtual float GetSteps() const = 0;
  virtual HRESULT SetConstraints(const float* values, int count) = 0;
  virtual int GetConstraintCount() const = 0;
  virtual HRESULT UseConstraints(int on) = 0;
  virtual int IsUsingConstraints() const = 0;
  virtual HRESULT Compute() = 0;
  // The result of the last computation (borrowed), or null.
  virtual const KROSiIn3DMap* GetResult() const = 0;
};
KRO_DECLARE_HANDLER(KROISiVXLThickness);

// Defaults of the voxel-map panels, and their change event.
class KRO_OPTIMIZERSTUDIO_EXPORT KROVXLData : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROVXLData)
 public:
  KROVXLData() = default;
  static int32_t Thicktype;
  static float Thick1, Thick2, NbSteps, FreeSpaceGrain, SilhSize;
  static uint32_t SilhXplus, SilhXmoins, SilhYplus, SilhYmoins, SilhZplus, SilhZmoins;
  static float WrapSize, WrapRatio;
  static uint32_t UseLods, AutoUpdate, ThickConst, UseThickConst;
  static int32_t SweptFilter, FreeSpaceChk, FreeSpaceTyp;
  static KRODlgProgress* _Progress;
  // The name of the event's notification class.
  static const char* VXL_EVENT();
};

// The notification of KROVXLData's event.
class KRO_OPTIMIZERSTUDIO_EXPORT KROVXLDataVXL_EVENTEvt : public KRONotification {
  KRO_DECLARE_CLASS(KROVXLDataVXL_EVENTEvt)
 public:
  KROVXLDataVXL_EVENTEvt() : KRONotification("KROVXLDataVXL_EVENTEvt") {}
  // Made only by its sender: no creation by name.
  static KROBaseUnknown* CreateItself() { return nullptr; }

 protected:
  ~KROVXLDataVXL_EVENTEvt() override = default;
};

#endif
