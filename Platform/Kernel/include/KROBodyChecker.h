#ifndef KROBodyChecker_h
#define KROBodyChecker_h
#include <cstdint>
#include <string>

#include "KROKernelExport.h"

class KROBody;
class KRODomain;
class KROGeometry;

// Topology checker of a body, for tests and operators. Run reports the
// first defect found, in this order (the last one is looked for right after
// the pcurves' ends):
//   "TopObIntEdgeVertices"     an edge without its two vertex sides
//   "TopObIntVertexPoint"      a vertex point off its edge's curve
//   "TopObIntNoPCurve"         an edge of a loop without pcurve on the face
//   "TopObIntPCurveEnds"       a pcurve whose ends miss the edge's vertex points
//   "TopObIntNotHeadToTail"    consecutive edges of a loop or wire that do
//                              not share their vertex
//   "TopObIntLoopArea"         an outer loop of non-positive area or an inner
//                              loop of non-negative area in face parameters
//   "TopObIntShellLocation"    a volume whose first shell is not outer, or
//                              a further shell that is not a cavity
//   "TopObIntOpenShell"        an edge used other than twice in a volume's shell
//   "TopObIntShellOrientation" an edge used twice with the same orientation
//                              (faces taken with their sides in the shell)
//   "TopObIntEuler"            a closed shell whose Euler characteristic is
//                              odd or above 2
//   "TopObIntFaceSide"         a volume whose enclosed volume, computed with
//                              the faces' sides, is not positive (faces with
//                              side -1 must have normals out of the material)
//   "TopObIntFaceArea"         a face of a plane whose area is below the
//                              square of the resolution
//   "TopObIntFewSides"         a face of a plane bounded by a loop of one or
//                              two straight edges (a disc or a lens, bounded
//                              by curved edges, is valid)
//   "TopObIntCoincidentEdges"  two edges of a loop between the same points
//                              that run along each other
//   "TopObIntPCurveCourse"     a pcurve whose ends meet the edge's vertices
//                              but which leaves the edge's curve between
//                              them (the other way round a closed curve,
//                              along another arc of it, back along it, off
//                              it between two of its points): proven to
//                              leave, or not proven to follow when the
//                              edge curve does not hold the pcurve over
//                              the edge's range (a held pcurve that cannot
//                              be decided stands on the edge curve's
//                              tolerance)
// Geometric checks (points, pcurves, areas, sides) can be switched off.
class KRO_KERNEL_EXPORT KROBodyChecker {
 public:
  explicit KROBodyChecker(const KROBody* body);
  ~KROBodyChecker();
  KROBodyChecker(const KROBodyChecker&) = delete;
  KROBodyChecker& operator=(const KROBodyChecker&) = delete;

  void SetGeometricChecks(int on) { _geometric = on != 0; }
  // 0 when valid, else the number of the defect (its position in the list above).
  int Run();
  const char* GetKey() const { return _key.c_str(); }
  const char* GetMessage() const { return _message.c_str(); }
  // The cell or domain where the defect was found.
  KROGeometry* GetFaultyObject() const { return _faulty; }
  // Raises KROTopObIntError with the key, the number and the message of the
  // last defect.
  [[noreturn]] void Raise() const;

  // V - E + F - (L - F) of a shell (V, E, F, L: vertices, edges, faces and
  // loops reached from its faces): 2 for a closed shell of genus 0, 2 - 2g
  // for genus g. A vertex where the shell is pinched (two cones meeting at
  // their apex) counts once per fan of faces about it.
  static int GetEulerCharacteristic(const KRODomain* shell);
  // Enclosed volume of the closed shells of the body's volumes, each face's
  // outward normal taken as minus its side times its face normal.
  static double ComputeVolume(const KROBody* body);
  // The enclosed volume ComputeVolume answers, as the last Run with the
  // geometric checks found it (valid when that Run answered 0).
  double GetVolume() const { return _volume; }

 private:
  int Fail(int number, const char* key, const std::string& message, KROGeometry* faulty);

  const KROBody* _body;
  bool _geometric = true;
  int _number = 0;
  std::string _key;
  std::string _message;
  KROGeometry* _faulty = nullptr;
  double _volume = 0.0;
};

#endif
