#ifndef KROPLXContainerEncode_h
#define KROPLXContainerEncode_h
// Within this library: the bytes of a geometry file holding what it can of
// a list.
#include <vector>

class KROGeometry;

// The file of the objects the format holds (a pcurve's surface written
// before it as usual), the others left out; positions[k] is the position
// (from 0) of objects[k]'s record in the file, -1 when it was left out.
void KROEncodePLXContainerPartly(const std::vector<KROGeometry*>& objects, std::vector<unsigned char>& bytes,
                                 std::vector<long>& positions);

#endif
