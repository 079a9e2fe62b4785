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

// What a simulation drives: a named object (its alias).
class KRO_PRODUCTMODEL_EXPORT NOVRASiSiDrivableObject : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(NOVRASiSiDrivableObject)
 public:
  virtual std::string GetAlias() const = 0;
};

// A list of objects, numbered from 1, each held by the list.
class KRO_PRODUCTMODEL_EXPORT KROISiList : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROISiList)
 public:
  KROISiList() = default;
  KROISiList(const KROISiList&) = delete;
  KROISiList& operator=(const KROISiList&) = delete;
  // Appends an object (a reference held) unless null or already listed.
  void Append(KROBaseUnknown* object);
  int GetSize() const { return static_cast<int>(_objects.size()); }
  // The object of that number (borrowed), or null.
  KROBaseUnknown* GetObject(int i) const;

 protected:
  ~KROISiList() override;

 private:
  std::vector<KROBaseUnknown*> _objects;
};

// A shuttle: a group of products that the simulation moves as one body.
class KRO_PRODUCTMODEL_EXPORT KROISiShuttle : public NOVRASiSiDrivableObject {
  KRO_DECLARE_INTERFACE(KROISiShuttle)
 public:
  // The products carried (borrowed).
  virtual KROISiList* GetList() const = 0;
};

// The shuttle of the simulation stubs. Its motion is recorded in a
// storyboard as one law per carried product (RecordMotion), as a replay
// records the products a shuttle moves.
class KRO_PRODUCTMODEL_EXPORT KROSiShuttle : public KROISiShuttle {
  KRO_DECLARE_CLASS(KROSiShuttle)
 public:
  // A new empty shuttle of that name (one reference for the caller).
  explicit KROSiShuttle(const std::string& alias);
  KROSiShuttle(const KROSiShuttle&) = delete;
  KROSiShuttle& operator=(const KROSiShuttle&) = delete;
  std::string GetAlias() const override { return _alias; }
  void SetAlias(const std::string& alias) { _alias = alias; }
  KROISiList* GetList() const override { return _list; }
  // Adds a product to the shuttle (a reference held; once).
  void AddProduct(KROPrdProduct* product);
  // Records the shuttle's motion in the storyboard: the displacements (in
  // the root's frame, rigid, one per key, keys ascending) applied to every
  // carried product from where it stands now, each product a driven object
  // of the storyboard ("Position", added when the storyboard does not yet
  // drive its position) with one law sampled at `samples`. Answers the
  // number of laws added; none for keys and displacements of different
  // lengths, a displacement that is not rigid, or no product.
  int RecordMotion(NOVRASiSiStoryBoard* board, const std::vector<double>& keys,
                   const std::vector<NOVRASiSiLaw::Position>& displacements, const std::vector<double>& samples) const;

 protected:
  ~KROSiShuttle() override;

 private:
  std::string _alias;
  KROISiList* _list;
};

// A simulation of a replay: the objects it drives (shuttles among them),
// numbered from 0.
class KRO_PRODUCTMODEL_EXPORT KROISiMuSimulate : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROISiMuSimulate)
 public:
  KROISiMuSimulate() = default;
  KROISiMuSimulate(const KROISiMuSimulate&) = delete;
  KROISiMuSimulate& operator=(const KROISiMuSimulate&) = delete;
  // Adds a drivable object (a reference held).
  void AddDrivableObject(NOVRASiSiDrivableObject* object);
  int GetDrivableObjectCount() const { return static_cast<int>(_objects.size()); }
  // The object at that 0-based index (borrowed), or null.
  NOVRASiSiDrivableObject* GetDrivableObject(int i) const;

 protected:
  ~KROISiMuSimulate() override;

 private:
  std::vector<NOVRASiSiDrivableObject*> _objects;
};

// A replay of the simulation, as scripts pass it: its storyboard and the
// simulations it was recorded from.
class KRO_PRODUCTMODEL_EXPORT NOVRAReplay : public KROBaseUnknown {
  KRO_DECLARE_CLASS(NOVRAReplay)
 public:
  // A new replay with an empty storyboard (one reference for the caller).
  NOVRAReplay();
  NOVRAReplay(const NOVRAReplay&) = delete;
  NOVRAReplay& operator=(const NOVRAReplay&) = delete;
  // The storyboard (borrowed).
  NOVRASiSiStoryBoard* GetStoryBoard() const { return _storyBoard; }
  // Adds a simulation (a reference held).
  void AddSimulation(KROISiMuSimulate* simulation);
  int GetSimulationCount() const { return static_cast<int>(_simulations.size()); }
  // The simulation at that 0-based index (borrowed), or null.
  KROISiMuSimulate* GetSimulation(int i) const;
  // The replay's name (KROIAlias answers it). A replay added unnamed to a
  // product document is named "Replay.<n>", n its number there from 1.
  const std::string& GetAlias() const { return _alias; }
  void SetAlias(const std::string& alias) { _alias = alias; }

 protected:
  ~NOVRAReplay() override;

 private:
  std::string _alias;
  NOVRASiSiStoryBoard* _storyBoard;
  std::vector<KROISiMuSimulate*> _simulations;
};

#endif
