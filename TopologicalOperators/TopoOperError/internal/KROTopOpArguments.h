#ifndef KROTopOpArguments_h
#define KROTopOpArguments_h
// The check every operator makes of its object arguments, in its
// constructor and again in Run, before anything reads them.

class KROGeometry;
class KROGeoFactory;

// Looks the object up (KROCheckObjectArgument) and raises the kernel's
// refusal converted into this library's error (KROTopOpErrorConverter):
// KROTopOpInError with the key "GeoObInNull", "GeoObInRemoved" or
// "GeoObInForeign". With a factory, an object of another factory is
// foreign.
void KROTopOpCheckArgument(const KROGeometry* object, const char* what, const KROGeoFactory* factory = nullptr);

// The same for each object of an array, skipping null entries (and a null
// array), which the operators refuse with their own null error.
template <class T>
void KROTopOpCheckArguments(int count, T* const* objects, const char* what, const KROGeoFactory* factory = nullptr) {
  for (int i = 0; objects && i < count; ++i)
    if (objects[i]) KROTopOpCheckArgument(objects[i], what, factory);
}

#endif
