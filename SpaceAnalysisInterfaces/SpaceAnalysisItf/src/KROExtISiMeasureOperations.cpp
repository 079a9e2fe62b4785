/*
 * Implements the refusing adapter and its error. Each unsupported query goes straight to Reject,
 * which builds a KROSiMeasureError and throws it with the line of the query that was called. No
 * argument is read or written on the way, so a caller's variables keep their values. The only
 * state an adapter gathers is the served object, taken at construction, and the position copied by
 * SetPosition.
 */
#include "KROExtISiMeasureOperations.h"

// The second argument repeats the C++ base class, so the two must be changed together.
KRO_IMPLEMENT_CLASS(KROSiMeasureError, KROError, "SpaceAnalysisInterfaces")
KRO_IMPLEMENT_CLASS(KROExtISiMeasureOperations, KROISiMeasureOperations, "SpaceAnalysisInterfaces")

const KROErrDsc KROSiMeasureError::errorTable[1] = {{0, nullptr, nullptr, nullptr}};
// Zero tells users of the table to ignore the filler entry.
const int KROSiMeasureError::errorTableLength = 0;

KROSiMeasureError::KROSiMeasureError(unsigned int errorId) : KROError(static_cast<int>(errorId)) {}
KROSiMeasureError::KROSiMeasureError(unsigned int errorId, const char* messageId, const char* catalog)
    : KROError(static_cast<int>(errorId), messageId, catalog) {}

// Hides the base version to return the derived pointer, so a chained call keeps the type
// KROSiMeasureError.
KROSiMeasureError* KROSiMeasureError::Setup(const char* file, int line) {
  KROError::Setup(file, line);
  return this;
}

// The table pointer is not null even though the length is 0, so callers must test the length
// before reading an entry.
void KROSiMeasureError::GetErrorTable(int& length, const KROErrDsc*& table) const {
  length = errorTableLength;
  table = errorTable;
}

namespace {
// Every query the default adapter cannot answer raises the error of id 1.
[[noreturn]] void Reject(int line) {
  // The line comes in as a parameter because __LINE__ written here would be the same for every
  // query. The error is allocated on the heap and handed to the throw mechanism, so it is not
  // deleted here. Reject is declared noreturn: if Throw ever came back, the behaviour would be
  // undefined.
  KROSiMeasureError* e = new KROSiMeasureError(1);
  e->Throw(__FILE__, line);
}
}  // namespace

// The served object is looked up once, here, and not refreshed later. _position starts out null by
// its own default constructor.
KROExtISiMeasureOperations::KROExtISiMeasureOperations() : _served(GetImpl(0)), _reserved(0) {}
KROExtISiMeasureOperations::~KROExtISiMeasureOperations() = default;

void KROExtISiMeasureOperations::SetPosition(KROMathTransformation& position) {
  // The new copy is built before reset deletes the old one, so passing the transformation
  // currently held works, and a copy that throws leaves the old position in place.
  _position.reset(new KROMathTransformation(position));
}

// No return statement is needed in this and the following queries, because Reject never returns;
// dropping its noreturn attribute would leave them running off their end.
KROMathPoint KROExtISiMeasureOperations::GetPoint() { Reject(__LINE__); }
KROSiMeasureEdgeType KROExtISiMeasureOperations::GetEdgeType() { Reject(__LINE__); }
double KROExtISiMeasureOperations::GetLength() { Reject(__LINE__); }
KROMathPoint KROExtISiMeasureOperations::GetStartPoint() { Reject(__LINE__); }
KROMathPoint KROExtISiMeasureOperations::GetEndPoint() { Reject(__LINE__); }
KROMathPoint KROExtISiMeasureOperations::GetPointAtParam(double) { Reject(__LINE__); }
KROMathVector KROExtISiMeasureOperations::GetTangentAtParam(double) { Reject(__LINE__); }
double KROExtISiMeasureOperations::GetRadius() { Reject(__LINE__); }
double KROExtISiMeasureOperations::GetAngle() { Reject(__LINE__); }
KROMathPoint KROExtISiMeasureOperations::GetCenterPoint() { Reject(__LINE__); }
double KROExtISiMeasureOperations::GetSurfaceArea() { Reject(__LINE__); }
KROMathPoint KROExtISiMeasureOperations::GetSurfaceCOfG() { Reject(__LINE__); }
double KROExtISiMeasureOperations::GetVolume() { Reject(__LINE__); }
double KROExtISiMeasureOperations::GetVolumeWetArea() { Reject(__LINE__); }
KROMathPoint KROExtISiMeasureOperations::GetVolumeCOfG() { Reject(__LINE__); }
KROMath3x3Matrix KROExtISiMeasureOperations::GetVolumeInertiaMatrix() { Reject(__LINE__); }
void KROExtISiMeasureOperations::DistanceBetween(KROBaseUnknown*, KROMathTransformation&, KROMeasureAsType,
                                                 KROMeasureAsType, double&, double&, double&, double&, KROMathPoint&,
                                                 KROMathPoint&, KRORealisedItemType&, KROMathVector*, KROMathVector*,
                                                 KRORealisedItemType&, KROMathVector*, KROMathVector*, KROExtend,
                                                 KROExtend) {
  // The distances, points and item types stay as the caller set them, so after the error they hold
  // no result.
  Reject(__LINE__);
}
void KROExtISiMeasureOperations::DistanceBetween(KROBaseUnknown*, KROMathTransformation&, KROMeasureAsType,
                                                 KROMeasureAsType, double&, double&, double&, double&, KROMathPoint&,
                                                 KROMathPoint&, KROExtend, KROExtend) {
  Reject(__LINE__);
}
void KROExtISiMeasureOperations::DistanceBetween(KROBaseUnknown*, KROMathTransformation&, double&, double&, double&,
                                                 double&, KROMathPoint&, KROMathPoint&, KRORealisedItemType&,
                                                 KROMathVector*, KROMathVector*, KRORealisedItemType&, KROMathVector*,
                                                 KROMathVector*, KROExtend, KROExtend) {
  Reject(__LINE__);
}
void KROExtISiMeasureOperations::DistanceBetween(KROBaseUnknown*, KROMathTransformation&, double&, double&, double&,
                                                 double&, KROMathPoint&, KROMathPoint&, KROExtend, KROExtend) {
  Reject(__LINE__);
}
void KROExtISiMeasureOperations::AngleBetween(KROBaseUnknown*, KROMathTransformation&, KROMathPoint&, KROMathPoint&,
                                              KROMeasureAsType, KROMeasureAsType, double&) {
  Reject(__LINE__);
}
void KROExtISiMeasureOperations::AngleBetween(KROBaseUnknown*, KROMathTransformation&, KROMathPoint&, KROMathPoint&,
                                              double&) {
  Reject(__LINE__);
}
void KROExtISiMeasureOperations::Intersect(KROBaseUnknown*, KROMathTransformation&, KROGeoFactory*, int&,
                                           KROBaseUnknown**&) {
  // Neither count nor results is assigned, so a caller must not walk or free the array on the
  // strength of this call.
  Reject(__LINE__);
}
KROGeometry* KROExtISiMeasureOperations::GetGeometryEquivalent() { Reject(__LINE__); }
KROBody* KROExtISiMeasureOperations::GetDuplicatedBody(KROIContainer_var&, KROGeoFactory*, KROMathTransformation&,
                                                       KROExtend) {
  // Nothing has been created at this point, so the caller has no body to release after the error.
  Reject(__LINE__);
}
