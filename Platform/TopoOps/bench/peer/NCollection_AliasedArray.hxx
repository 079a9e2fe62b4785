// Stand-in for a header some packagings of the peer modeler's 7.6 series
// leave out although their mesh headers include it (pulled in through the
// topology builders). The timing programs never touch meshes: this gives the
// class its declared layout and the inline members those headers call, so
// that they compile. Used only when the installed header is missing.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <NCollection_DefineAlloc.hxx>
#include <Standard.hxx>
#include <Standard_DimensionMismatch.hxx>
#include <Standard_OutOfMemory.hxx>
#include <Standard_RangeError.hxx>

#include <cstring>

// Stores elements as raw bytes a fixed stride apart; the element type is not part of the class but
// is named by the caller of the typed accessors. An array either owns an aligned buffer or is a
// view of memory held elsewhere, and one flag, myDeletable, decides whether the destructor, Move
// and Resize free it. Typed reads and writes go through value and changeValue, which turn an index
// into a byte address. A view must not outlive the memory it points to.
template <int MyAlignSize = 16>
class NCollection_AliasedArray {
 public:
  DEFINE_STANDARD_ALLOC

  NCollection_AliasedArray(Standard_Integer theStride)
      : myData(NULL), myStride(theStride), mySize(0), myDeletable(false) {}

  NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
      : myData(NULL), myStride(theStride), mySize(theLength), myDeletable(true) {
    if (theLength > 0) {
      myData = (Standard_Byte*)Standard::AllocateAligned(SizeBytes(), MyAlignSize);
      if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray, allocation failed");
    }
  }

  // Copying a view yields an owning deep copy. Stride and size are taken over before Assign runs,
  // so its dimension check passes.
  NCollection_AliasedArray(const NCollection_AliasedArray& theOther)
      : myData(NULL), myStride(theOther.myStride), mySize(theOther.mySize), myDeletable(false) {
    if (mySize > 0) {
      myDeletable = true;
      myData = (Standard_Byte*)Standard::AllocateAligned(SizeBytes(), MyAlignSize);
      Assign(theOther);
    }
  }

  NCollection_AliasedArray(NCollection_AliasedArray&& theOther)
      : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize),
        myDeletable(theOther.myDeletable) {
    // The source keeps its pointer and size but becomes a view, so the buffer is freed once, by
    // the new owner.
    theOther.myDeletable = false;
  }

  // Wraps theLength consecutive objects starting at theBegin without copying them. The const is
  // cast away, so writes through the array change the caller's objects.
  template <typename Type_t>
  NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength)
      : myData((Standard_Byte*)&theBegin), myStride((int)sizeof(Type_t)), mySize(theLength), myDeletable(false) {}

  Standard_Integer Stride() const { return myStride; }
  Standard_Integer Size() const { return mySize; }
  Standard_Integer Length() const { return mySize; }
  Standard_Boolean IsEmpty() const { return mySize == 0; }
  Standard_Integer Lower() const { return 0; }
  // Gives -1 for an empty array, so a loop from Lower to Upper does not run.
  Standard_Integer Upper() const { return mySize - 1; }
  Standard_Boolean IsDeletable() const { return myDeletable; }
  Standard_Boolean IsAllocated() const { return myDeletable; }
  // Both factors are widened before multiplying: stride 24 with 100,000,000 elements is
  // 2,400,000,000 bytes, more than a 32-bit int holds.
  Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

  // Copies bytes into the existing buffer and never reallocates; on a view this overwrites the
  // memory it refers to.
  NCollection_AliasedArray& Assign(const NCollection_AliasedArray& theOther) {
    if (&theOther != this) {
      if (myStride != theOther.myStride || mySize != theOther.mySize)
        throw Standard_DimensionMismatch("NCollection_AliasedArray::Assign(), arrays have different size");
      if (myData != NULL) memcpy(myData, theOther.myData, SizeBytes());
    }
    return *this;
  }

  NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther) {
    // Without this test, a self-move would free the buffer and go on pointing to it.
    if (&theOther != this) {
      if (myDeletable) Standard::FreeAligned(myData);
      myStride = theOther.myStride;
      mySize = theOther.mySize;
      myDeletable = theOther.myDeletable;
      myData = theOther.myData;
      theOther.myDeletable = false;
    }
    return *this;
  }

  NCollection_AliasedArray& operator=(const NCollection_AliasedArray& theOther) { return Assign(theOther); }
  NCollection_AliasedArray& operator=(NCollection_AliasedArray&& theOther) { return Move(theOther); }

  void Resize(Standard_Integer theLength, Standard_Boolean theToCopyData) {
    if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray::Resize, bad range");
    // An unchanged length leaves everything as it is, so a view stays a view.
    if (mySize == theLength) return;
    const Standard_Integer anOldLen = mySize;
    const Standard_Byte* anOldData = myData;
    mySize = theLength;
    if (!theToCopyData && myDeletable) {
      Standard::FreeAligned(myData);
    }
    myData = (Standard_Byte*)Standard::AllocateAligned(SizeBytes(), MyAlignSize);
    if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray, allocation failed");
    if (!theToCopyData) {
      myDeletable = true;
      return;
    }
    // Copies the shorter of the two lengths: with stride 12, going from 10 elements to 4 or from 4
    // to 10 copies 48 bytes. Added elements are not initialised here.
    const size_t aLenCopy = size_t(anOldLen < theLength ? anOldLen : theLength) * size_t(myStride);
    memcpy(myData, anOldData, aLenCopy);
    // The old buffer can go only after the copy; a view's former memory is left to its holder.
    if (myDeletable) Standard::FreeAligned((void*)anOldData);
    myDeletable = true;
  }

  ~NCollection_AliasedArray() {
    if (myDeletable) Standard::FreeAligned(myData);
  }

  // The index is not checked against the size. With stride 12, index 3 starts at byte 36.
  const Standard_Byte* value(Standard_Integer theIndex) const { return myData + size_t(myStride) * size_t(theIndex); }
  Standard_Byte* changeValue(Standard_Integer theIndex) { return myData + size_t(myStride) * size_t(theIndex); }

  template <typename Type_t>
  void Init(const Type_t& theValue) {
    for (Standard_Integer anIter = 0; anIter < mySize; ++anIter) ChangeValue<Type_t>(anIter) = theValue;
  }

  // Type_t is not checked against the stride; the caller must name the type that was stored.
  template <typename Type_t>
  const Type_t& Value(Standard_Integer theIndex) const {
    return *reinterpret_cast<const Type_t*>(value(theIndex));
  }

  template <typename Type_t>
  void Value(Standard_Integer theIndex, Type_t& theValue) const {
    theValue = *reinterpret_cast<const Type_t*>(value(theIndex));
  }

  template <typename Type_t>
  Type_t& ChangeValue(Standard_Integer theIndex) {
    return *reinterpret_cast<Type_t*>(changeValue(theIndex));
  }

  template <typename Type_t>
  void SetValue(Standard_Integer theIndex, const Type_t& theValue) {
    *reinterpret_cast<Type_t*>(changeValue(theIndex)) = theValue;
  }

 protected:
  Standard_Byte* myData;
  Standard_Integer myStride;
  Standard_Integer mySize;
  Standard_Boolean myDeletable;
};

#endif
