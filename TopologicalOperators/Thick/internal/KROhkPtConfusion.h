#ifndef KROhkPtConfusion_h
#define KROhkPtConfusion_h
// Groups of points closer together than a tolerance, such that every two
// points of one group are directly related: a chain of close points whose
// ends lie farther apart is cut at its longest links rather than merged.
// The caller gives the points and two pair tests through callbacks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

// (data, 1-based index, coordinates out).
typedef void (*KROhkPtCoordFct)(void* data, int index, double* coordinates);
// (data, i, j): a pair may be linked only when the permission answers
// non-zero; a non-zero forcing links it at any distance (and it is never
// cut).
typedef int8_t (*KROhkPtPairFct)(void* data, int i, int j);

class KRO_BREPOPS_EXPORT KROhkPtConfusion {
 public:
  KROhkPtConfusion(double tolerance, int16_t dimension, int n, void* data, KROhkPtCoordFct point,
                   KROhkPtPairFct permission, KROhkPtPairFct forcing);
  int GetNbGroups() const { return _nbGroups; }
  // Group after group, its size then the 1-based indexes of its points in
  // increasing order.
  void SetGroups(std::vector<int>& groups) const;
  // The smallest squared distance between points of different groups
  // whose pair is not linked; 1e20 when there is none, 0 for no point.
  double GetMinSquareDist() const;

 private:
  size_t Pair(int i, int j) const;
  void ComputeConnectedComponents(int key);
  int CheckTransitiveAndFlag(int component, double& squareDist);
  int FindNonTransitive(double& squareDist);
  void MakeTransitive();
  void SetNbGroups();

  int _n;
  void* _data;
  KROhkPtPairFct _forcing;
  double _tolcar;
  std::vector<double> _squareDist;
  std::vector<int16_t> _links;
  std::vector<int> _labels;
  int _nbComponents = 0;
  int _nbGroups = 0;
};

// The groups of the n points (see KROhkPtConfusion); the distance (when
// asked) is the square root of the smallest squared distance left between
// groups. Answers the number of groups.
KRO_BREPOPS_EXPORT int FindPtConfusions(double tolerance, int16_t dimension, int n, void* data, KROhkPtCoordFct point,
                                        KROhkPtPairFct permission, KROhkPtPairFct forcing, std::vector<int>& groups,
                                        double* distance = nullptr);
// Pair tests answering always 1 and always 0.
KRO_BREPOPS_EXPORT int8_t KROhkUtilAlwaysTrue(void* data, int i, int j);
KRO_BREPOPS_EXPORT int8_t KROhkUtilAlwaysFalse(void* data, int i, int j);

#endif
