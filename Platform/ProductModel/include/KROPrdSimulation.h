#ifndef KROPrdSimulation_h
#define KROPrdSimulation_h
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "KROBaseUnknown.h"
#include "KROProductModelExport.h"

class KROPrdProduct;

// The simulation's recorded motions, in memory: a replay holds a
// storyboard, which drives products (an attribute of each, "Position" for a
// motion) by laws. A law moves its product over a parameter range through
// key positions; the parameters at which it is sampled come from its
// scripted sequence (ascending, ending at the end parameter).

// A motion of a product: key parameters with their positions (twelve
// numbers each, the product's position under its father), the translation
// moving linearly between keys and the rotation held at each segment's
// first key.
class KRO_PRODUCTMODEL_EXPORT NOVRASiSiLaw : public KROBaseUnknown {
  KRO_DECLARE_CLASS(NOVRASiSiLaw)
 public:
  typedef std::array<double, 12> Position;
  // keys and positions of the same length, keys ascending; samples the
  // next-sample sequence. The product is borrowed (the storyboard holds it).
  NOVRASiSiLaw(KROPrdProduct* driven, std::vector<double> keys, std::vector<Position> positions,
               std::vector<double> samples);
  NOVRASiSiLaw(const NOVRASiSiLaw&) = delete;
  NOVRASiSiLaw& operator=(const NOVRASiSiLaw&) = delete;
  double GetStartParameter() const;
  double GetEndParameter() const;
  double GetCurrentParameter() const { return _current; }
  // The first sample after t, the end parameter when none is.
  double GetNextSample(double t) const;
  // Moves the product to the law's position at t (kept inside the range).
  void Apply(double t);
  // Called after each application, and once after the start is read.
  void AfterApply() { ++_applications; }
  void AfterStart() {}
  int GetApplicationCount() const { return _applications; }
  // Coefficient k (1 to 12) of the product's position.
  double GetPositionCoefficient(int k) const;

 protected:
  ~NOVRASiSiLaw() override = default;

 private:
  KROPrdProduct* _driven;
  std::vector<double> _keys;
  std::vector<Position> _positions;
  std::vector<double> _samples;
  double _current = 0.0;
  int _applications = 0;
};

// The objects a replay drives, the attribute driven on each and its laws.
// Objects are numbered from 1.
class KRO_PRODUCTMODEL_EXPORT NOVRASiSiStoryBoard : public KROBaseUnknown {
  KRO_DECLARE_CLASS(NOVRASiSiStoryBoard)
 public:
  NOVRASiSiStoryBoard() = default;
  NOVRASiSiStoryBoard(const NOVRASiSiStoryBoard&) = delete;
  NOVRASiSiStoryBoard& operator=(const NOVRASiSiStoryBoard&) = delete;
  // Adds a driven object (a reference held); answers its number.
  int AddObject(KROBaseUnknown* object, const std::string& attribute);
  // Adds a law (a reference held) to the object of that number.
  void AddLaw(int object, NOVRASiSiLaw* law);
  int16_t GetObjectCount() const { return static_cast<int16_t>(_objects.size()); }
  // The object of that number (borrowed), or null.
  KROBaseUnknown* GetObject(int i) const;
  std::string GetAttributeName(int i) const;
  int16_t GetLawCount(int i) const;
  // Law j of object i (one reference for the caller), or null.
  NOVRASiSiLaw* GetLaw(int i, int j) const;

 protected:
  ~NOVRASiSiStoryBoard() override;

 private:
  struct Driven {
    KROBaseUnknown* object;
    std::string attribute;
    std::vector<NOVRASiSiLaw*> laws;
  };
  std::vector<Driven> _objects;
};

// A replay of the simulation, as scripts pass it: its storyboard.
class KRO_PRODUCTMODEL_EXPORT NOVRAReplay : public KROBaseUnknown {
  KRO_DECLARE_CLASS(NOVRAReplay)
 public:
  // A new replay with an empty storyboard (one reference for the caller).
  NOVRAReplay();
  NOVRAReplay(const NOVRAReplay&) = delete;
  NOVRAReplay& operator=(const NOVRAReplay&) = delete;
  // The storyboard (borrowed).
  NOVRASiSiStoryBoard* GetStoryBoard() const { return _storyBoard; }

 protected:
  ~NOVRAReplay() override;

 private:
  NOVRASiSiStoryBoard* _storyBoard;
};

#endif
