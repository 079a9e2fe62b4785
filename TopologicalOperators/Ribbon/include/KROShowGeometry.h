#ifndef KROShowGeometry_h
#define KROShowGeometry_h
// A display of geometry for the visual debugger: colours points, curves,
// surfaces and cells, shows an edge's end vertices and an arrow point near
// its end, stops at a check point, and can put back the colours it found
// and remove the geometry it made. Each Show call may override the
// object's settings for that call only.
#include <array>
#include <string>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROEdge;
class KROGeometry;
class KROPLXActivateDebug;

class KRO_BREPOPS_EXPORT KROShowGeometry {
 public:
  // Keeps the settings; with the break flag and no break-point object,
  // makes one (CreateBreakPointManager); shows the geometry when given.
  // The un-colour mode: 0 leaves the colours, 1 restores them after each
  // Show, 2 at RemoveGeometries or destruction. Vertex mode: 1 start, 2
  // end, 3 both vertices of an edge. The body gives the factory in which
  // arrow points are made.
  KROShowGeometry(KROGeometry* geometry, int red, int green, int blue, int breakFlag = 0,
                  const char* breakName = nullptr, const char* text = nullptr,
                  KROPLXActivateDebug* breakPoint = nullptr, int unColor = 0, int vertexMode = 0, int arrow = 0,
                  KROBody* body = nullptr);
  KROShowGeometry(const KROShowGeometry&) = delete;
  KROShowGeometry& operator=(const KROShowGeometry&) = delete;
  // Puts back the colours remembered and removes the geometry made; deletes
  // its own break-point object. Never raises (a display that must remove
  // geometry without a body is reported as a misuse).
  virtual ~KROShowGeometry();

  // Shows the geometry. Negative numbers and nulls keep the object's
  // settings; the others hold for this call only. With curve mode 1 and a
  // body, an edge is shown by its curve. An arrow point needs a body
  // (0x20008 without one).
  virtual void Show(KROGeometry* geometry, int red = -1, int green = -1, int blue = -1, int breakFlag = -1,
                    const char* breakName = nullptr, int unColor = -1, int vertexMode = -1, int arrow = -1,
                    KROBody* body = nullptr, int curveMode = 0);
  // Each component only when not negative.
  virtual void SetColors(int red, int green, int blue);
  // The geometry's present colour: 1 when it has one.
  virtual int GetColors(const KROGeometry* geometry, int& red, int& green, int& blue) const;
  virtual void AddGeometryToRemove(KROGeometry* geometry);
  // Remembers the colour to put back (had = 0: none to put back).
  virtual void AddGeometryToUnColor(KROGeometry* geometry, int had, int red, int green, int blue);
  // Colours points, curves, surfaces and cells; anything else is left.
  virtual void Colorize(KROGeometry* geometry);
  // A point at 0.9 of the edge's parameter range between its vertices,
  // made in the body's factory and coloured; 0x20008 without a body.
  virtual KROGeometry* CreateArrowPoint(KROEdge* edge);
  // Puts back the colours remembered, then removes the geometry made.
  virtual void RemoveGeometries();
  // The break-point object named by the break-point name, or
  // "KROTopRibDbg".
  virtual void CreateBreakPointManager();

  KROPLXActivateDebug* GetBreakPoint() const { return _breakPoint; }
  int GetNbGeometriesToRemove() const { return static_cast<int>(_toRemove.size()); }
  // 1-based; null outside.
  KROGeometry* GetGeometryToRemove(int index) const {
    return index >= 1 && index <= GetNbGeometriesToRemove() ? _toRemove[static_cast<size_t>(index - 1)] : nullptr;
  }
  int GetNbGeometriesToUnColor() const { return static_cast<int>(_toUnColor.size()); }

 private:
  struct Settings {
    std::array<int, 3> colour;
    int breakFlag, unColor, vertexMode, arrow;
    KROBody* body;
  };
  struct Saved {
    KROGeometry* geometry;
    int had;
    std::array<int, 3> colour;
  };
  void ShowOne(KROGeometry* geometry, int curveMode);

  Settings _s;
  std::string _breakName;
  std::string _text;
  KROPLXActivateDebug* _breakPoint;
  bool _ownBreakPoint = false;
  std::vector<Saved> _toUnColor;
  std::vector<KROGeometry*> _toRemove;
};

#endif
