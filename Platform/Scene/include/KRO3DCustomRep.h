#ifndef KRO3DCustomRep_h
#define KRO3DCustomRep_h
#include <memory>
#include <string>
#include <vector>

#include "KRO3DRep.h"

// A graphic primitive of a custom representation, in the frame of the
// representation that holds it. Coordinates are single precision, as the
// display takes them.
class KRO_SCENE_EXPORT KROGraphicPrimitive {
 public:
  virtual ~KROGraphicPrimitive();
  virtual const char* GetClassName() const = 0;
  virtual std::unique_ptr<KROGraphicPrimitive> Clone() const = 0;
  // The points that span the primitive in space, placed.
  virtual void AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const = 0;

 protected:
  KROGraphicPrimitive() = default;
  KROGraphicPrimitive(const KROGraphicPrimitive&) = default;
  KROGraphicPrimitive& operator=(const KROGraphicPrimitive&) = default;
};

// An arrow from an origin along a direction: its shaft of the given length
// ends in a head of the given length, both in model units. The direction is
// kept normalised. The mode is the display's (0 plain).
class KRO_SCENE_EXPORT KRO3DFixedArrowGP : public KROGraphicPrimitive {
 public:
  // Raises KROSceneInputError "SceneBadPrimitive" for a null or non-finite
  // direction, a non-finite origin, or a negative or non-finite length or
  // head.
  KRO3DFixedArrowGP(const float origin[3], const float direction[3], float length, float head, int mode = 0);
  const char* GetClassName() const override { return "KRO3DFixedArrowGP"; }
  std::unique_ptr<KROGraphicPrimitive> Clone() const override { return std::make_unique<KRO3DFixedArrowGP>(*this); }
  void GetOrigin(float origin[3]) const;
  void GetDirection(float direction[3]) const;
  float GetLength() const { return _length; }
  float GetHeadSize() const { return _head; }
  int GetMode() const { return _mode; }
  // The origin and the tip (origin + length along the direction).
  void AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const override;

 private:
  float _origin[3], _direction[3], _length, _head;
  int _mode;
};

// A text annotation anchored at a position. The text keeps its size on the
// screen, so in space it spans its anchor point only. The anchor value says
// which point of the text sits at the position (3: bottom left); the size
// (0 for the display's default) and the mode are the display's.
class KRO_SCENE_EXPORT KRO3DAnnotationTextGP : public KROGraphicPrimitive {
 public:
  // Raises KROSceneInputError "SceneBadPrimitive" for a non-finite position.
  KRO3DAnnotationTextGP(const float position[3], const char* text, int anchor = 3, double size = 0.0, int mode = 0);
  const char* GetClassName() const override { return "KRO3DAnnotationTextGP"; }
  std::unique_ptr<KROGraphicPrimitive> Clone() const override { return std::make_unique<KRO3DAnnotationTextGP>(*this); }
  void GetPosition(float position[3]) const;
  const std::string& GetText() const { return _text; }
  int GetAnchor() const { return _anchor; }
  double GetSize() const { return _size; }
  int GetMode() const { return _mode; }
  void AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const override;

 private:
  float _position[3];
  std::string _text;
  int _anchor;
  double _size;
  int _mode;
};

// A representation drawn by its own list of graphic primitives, which it
// owns, in order.
class KRO_SCENE_EXPORT KRO3DCustomRep : public KRO3DRep {
 public:
  KRO3DCustomRep() = default;
  KRO3DCustomRep(const KRO3DCustomRep& other);
  KRO3DCustomRep& operator=(const KRO3DCustomRep& other);
  const char* GetClassName() const override { return "KRO3DCustomRep"; }
  std::unique_ptr<KRO3DRep> Clone() const override { return std::make_unique<KRO3DCustomRep>(*this); }

  // Appends a primitive (null is ignored).
  void AddGP(std::unique_ptr<KROGraphicPrimitive> primitive);
  // Replaces the primitive at a 0-based index; answers false (the new one
  // dropped, the list unchanged) when the index is outside the list or the
  // primitive is null.
  bool ReplaceGP(int index, std::unique_ptr<KROGraphicPrimitive> primitive);
  int GetGPCount() const { return static_cast<int>(_primitives.size()); }
  // The primitive at a 0-based index (borrowed), or null.
  const KROGraphicPrimitive* GetGP(int index) const;
  void AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const override;

 private:
  std::vector<std::unique_ptr<KROGraphicPrimitive>> _primitives;
};

#endif
