#ifndef KRODisconnectWork_h
#define KRODisconnectWork_h
// Working record of a cell taking part in a cut, and the module's error and
// warning helpers.
#include <cstdint>
#include <vector>

class KROCell;

struct KRODisconnectWork {
  KROCell* cell = nullptr;
  int reserved0 = 0;
  int bounding = 0;  // 1: bounds the cell being cut
  int reserved1 = 1;
  int16_t side = 2;             // orientation in the new cell; 2 not set
  int16_t contour = 2;          // 2 out, -2 not reached, -1 scar, 0.. region
  int16_t domainLocation = 10;  // location of the boundary domain it came from
  std::vector<KROCell*>* component = nullptr;
};

[[noreturn]] void KRODisconnectRaise(unsigned number, int line);
// 1 when a face piece looks the way of the face it is a piece of (their
// surfaces' normals, each turned by the face's orientation on its surface,
// agree inside the piece), -1 when it looks the other way.
int16_t KRODisconnectFacing(KROCell* piece, KROCell* face);
void KRODisconnectWarning(const char* name, const char* text);

#endif
