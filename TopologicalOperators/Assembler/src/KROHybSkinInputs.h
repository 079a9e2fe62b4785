#ifndef KROHybSkinInputs_h
#define KROHybSkinInputs_h
// The faces given to the skin assemblies: collected from the shells of
// bodies with their orientation there, and checked before anything is made.
#include <cstdint>
#include <vector>

class KROBody;
class KROFace;

class KROHybSkinInputs {
 public:
  struct Input {
    KROFace* face;
    int16_t orientation;
  };

  // Refuses unfit faces before anything is made: KROHybInputError 0x20001
  // for a face without surface or an edge without curve, 0x20002 for a face
  // without loop or an edge without its two vertices.
  static void CheckFaces(const std::vector<Input>& faces);

  // Appends the faces of the body's shells with their orientation there
  // (a face met before is skipped when `once`).
  static void CollectShellFaces(KROBody* body, std::vector<Input>& faces, bool once);
};

#endif
