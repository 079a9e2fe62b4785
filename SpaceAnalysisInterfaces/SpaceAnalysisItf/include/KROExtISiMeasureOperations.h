/*
 * Supplies fallback behaviour for the measure interface together with the error it raises. A
 * component derives from KROExtISiMeasureOperations and overrides the kind tests and queries that
 * suit its item; what it leaves alone refuses with the error, so a caller never receives an
 * invented value. SetPosition stores a copy of the transformation, and derived queries read it
 * back through Position(). Nothing forces SetPosition to be called first, so such queries must
 * cope with null.
 */
#ifndef KROExtISiMeasureOperations_h
#define KROExtISiMeasureOperations_h
#include <memory>
#include "KROError.h"
#include "KROISiMeasureOperations.h"

// Error of the measure operations; its table of messages is empty.
class KRO_SPATIALANALYSIS_EXPORT KROSiMeasureError : public KROError {
  KRO_DECLARE_CLASS(KROSiMeasureError)
 public:
  // The id arrives unsigned but is handed to KROError as an int, so ids have to stay within the
  // range of int.
  explicit KROSiMeasureError(unsigned int errorId);
  KROSiMeasureError(unsigned int errorId, const char* messageId, const char* catalog);
  KROSiMeasureError(const KROSiMeasureError& other) = default;
  KROSiMeasureError* Self() { return this; }
  // Records the position and answers the error.
  KROSiMeasureError* Setup(const char* file, int line);
  // Copies through the real class, so a caller holding only a KROError* still gets a
  // KROSiMeasureError. The copy is a new heap object that the caller must give up with Release().
  KROError* CloneSelf() const override { return new KROSiMeasureError(*this); }
  void GetErrorTable(int& length, const KROErrDsc*& table) const override;
  // C++ has no arrays of length zero, hence one filler element; readers must go by
  // errorTableLength and not by the array size.
  static const KROErrDsc errorTable[1];  // no entries (errorTableLength is 0)
  static const int errorTableLength;

 protected:
  // Protected, so outside code can neither delete an error directly nor create one on the stack.
  ~KROSiMeasureError() override = default;
};

// Default measure operations, a base for the components that measure: it
// keeps the item's position, answers 0 to the five kind tests and raises
// KROSiMeasureError with id 1 from every other operation.
class KRO_SPATIALANALYSIS_EXPORT KROExtISiMeasureOperations : public KROISiMeasureOperations {
  KRO_DECLARE_CLASS(KROExtISiMeasureOperations)
 public:
  KROExtISiMeasureOperations();
  // Keeps a copy of the position.
  virtual void SetPosition(KROMathTransformation& position);

  // A derived class overrides the kind test along with the matching queries: overriding GetPoint
  // alone would leave IsAPoint answering 0.
  int IsAPoint() override { return 0; }
  int IsAnEdge() override { return 0; }
  int IsASurface() override { return 0; }
  int IsAVolume() override { return 0; }
  int IsAComplexItem() override { return 0; }
  KROMathPoint GetPoint() override;
  KROSiMeasureEdgeType GetEdgeType() override;
  double GetLength() override;
  KROMathPoint GetStartPoint() override;
  KROMathPoint GetEndPoint() override;
  KROMathPoint GetPointAtParam(double parameter) override;
  KROMathVector GetTangentAtParam(double parameter) override;
  double GetRadius() override;
  double GetAngle() override;
  KROMathPoint GetCenterPoint() override;
  double GetSurfaceArea() override;
  KROMathPoint GetSurfaceCOfG() override;
  double GetVolume() override;
  double GetVolumeWetArea() override;
  KROMathPoint GetVolumeCOfG() override;
  KROMath3x3Matrix GetVolumeInertiaMatrix() override;
  // Overriding one overload in a derived class hides the other DistanceBetween overloads for calls
  // made through that class, unless it adds a using declaration; calls through the interface still
  // reach them. The same holds for AngleBetween.
  void DistanceBetween(KROBaseUnknown*, KROMathTransformation&, KROMeasureAsType, KROMeasureAsType, double&,
                       double&, double&, double&, KROMathPoint&, KROMathPoint&, KRORealisedItemType&,
                       KROMathVector*, KROMathVector*, KRORealisedItemType&, KROMathVector*, KROMathVector*,
                       KROExtend, KROExtend) override;
  void DistanceBetween(KROBaseUnknown*, KROMathTransformation&, KROMeasureAsType, KROMeasureAsType, double&,
                       double&, double&, double&, KROMathPoint&, KROMathPoint&, KROExtend, KROExtend) override;
  void DistanceBetween(KROBaseUnknown*, KROMathTransformation&, double&, double&, double&, double&, KROMathPoint&,
                       KROMathPoint&, KRORealisedItemType&, KROMathVector*, KROMathVector*, KRORealisedItemType&,
                       KROMathVector*, KROMathVector*, KROExtend, KROExtend) override;
  void DistanceBetween(KROBaseUnknown*, KROMathTransformation&, double&, double&, double&, double&, KROMathPoint&,
                       KROMathPoint&, KROExtend, KROExtend) override;
  void AngleBetween(KROBaseUnknown*, KROMathTransformation&, KROMathPoint&, KROMathPoint&, KROMeasureAsType,
                    KROMeasureAsType, double&) override;
  void AngleBetween(KROBaseUnknown*, KROMathTransformation&, KROMathPoint&, KROMathPoint&, double&) override;
  void Intersect(KROBaseUnknown*, KROMathTransformation&, KROGeoFactory*, int&, KROBaseUnknown**&) override;
  KROGeometry* GetGeometryEquivalent() override;
  KROBody* GetDuplicatedBody(KROIContainer_var&, KROGeoFactory*, KROMathTransformation&, KROExtend) override;

 protected:
  ~KROExtISiMeasureOperations() override;
  // For derived classes: the served object and the position kept (null until SetPosition).
  KROBaseUnknown* ServedObject() const { return _served; }
  // The pointer is borrowed: the next SetPosition destroys the object behind it, so fetch it again
  // instead of storing it.
  const KROMathTransformation* Position() const { return _position.get(); }

 private:
  // Set once in the constructor and not released by this class.
  KROBaseUnknown* _served;
  // Sole owner of the copy, which also makes the class impossible to copy implicitly.
  std::unique_ptr<KROMathTransformation> _position;
  [[maybe_unused]] int32_t _reserved;
};

#endif
