#ifndef KROTopRibGeoNuplet_h
#define KROTopRibGeoNuplet_h
// The geometric solution of one rolling step: per support of a nuplet a
// track (a curve or pcurve, or a point) with its end parameters, its
// orientation and the side of the support on which it lies. Concrete ribbon
// families supply the tracks. One solution may serve several nuplets: it
// counts its users, and the last nuplet to let go deletes it.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROTopRibObject.h"

class KROBody;
class KROCrvParam;
class KROGeometry;
class KROMathVector2D;
class KROPCurve;
class KROSurParam;
class KROVertex;

class KRO_BREPOPS_EXPORT KROTopRibGeoNuplet : public KROTopRibObject {
 public:
  KROTopRibGeoNuplet() = default;
  // A fresh solution with the other's orientation, closed state and used
  // contacts, and no user.
  explicit KROTopRibGeoNuplet(const KROTopRibGeoNuplet* other);
  KROTopRibGeoNuplet(const KROTopRibGeoNuplet&) = default;
  KROTopRibGeoNuplet& operator=(const KROTopRibGeoNuplet&) = default;
  // Deleting a solution that still has users is a misuse (reported, not
  // raised).
  ~KROTopRibGeoNuplet() override;

  void Dump(KROPLXOutput& out) override;
  void Check() override;
  virtual int32_t GetDimension() = 0;
  // Track i (from 0): a curve or a point.
  virtual KROGeometry* GetTrack(int i) = 0;
  virtual KROPCurve* GetReference(int i);
  virtual int32_t GetSuppReference();
  // 1 for a curve track, 0 for a point track.
  virtual int16_t GetTrackDimension(int i) = 0;
  // The end parameter of track i at side -1 (start) or +1 (end), null when
  // undefined.
  virtual KROCrvParam* GetEndParam(int i, int side);
  virtual void SetTrack(int i, KROGeometry* track) = 0;
  virtual void SetCommonTrackOrientation(int16_t orientation);
  virtual int16_t GetCommonTrackOrientation();
  virtual int16_t GetTrackOrientation(int i);
  virtual unsigned char IsClosed();
  // The parameter on track j of the point of parameter p on track i (the
  // same value by default).
  virtual void GetPointOnTrack(int i, const KROCrvParam& p, int j, KROCrvParam& q);
  // Runs of consecutive identical points among `count` points (parameter,
  // vertex, track index; a negative index is ignored): the number of runs,
  // their first and last positions (pairs, allocated with new[] when a run
  // is found) and the merged parameter of each (new[]).
  virtual void AnalyzeParams(KROBody* body, int count, const KROCrvParam* params, KROVertex* const* vertices,
                             const int* tracks, int& runs, int*& runPositions, KROCrvParam*& merged);
  // The point of parameter p on track a and that of q on track b coincide.
  virtual unsigned char IsEqual(const KROCrvParam& p, int a, const KROCrvParam& q, int b);
  virtual int32_t GetSide(int i) = 0;
  // Deformation of the tracks: not offered by the framework (writes a line
  // and raises 0x20003).
  virtual int32_t Deform(KROCrvParam* a1, KROCrvParam* a2, KROSurParam* a3, KROSurParam* a4, KROMathVector2D* a5,
                         KROMathVector2D* a6, KROMathVector2D* a7, KROMathVector2D* a8);

  void AddUser() { ++_users; }
  void RemoveUser() { --_users; }
  int32_t GetNbOfUsers() const { return _users; }
  void SetClosed() { _closed = 1; }
  void SetIndexOfUsedInit(int32_t i) { _usedInit = i; }
  void SetIndexOfUsedExit(int32_t i) { _usedExit = i; }
  int32_t GetIndexOfUsedInit() const { return _usedInit; }
  int32_t GetIndexOfUsedExit() const { return _usedExit; }

  // The two parameters give one point of track i (always for a point track).
  unsigned char IsDegenerate(int i, const KROCrvParam& p, const KROCrvParam& q);
  void GetParamsForInclusionTest(int i, KROCrvParam& start, KROCrvParam& end);
  // Same vertex, or both lie on one last supporting cell in the body.
  unsigned char IsEqual(KROBody* body, KROVertex* v1, KROVertex* v2);

 private:
  int32_t _users = 0;
  int16_t _orientation = 2;
  int32_t _closed = 0;
  int32_t _usedInit = -1;
  int32_t _usedExit = -1;
};

#endif
