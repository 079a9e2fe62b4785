// The intermediate objects and their building operations.
#include "KROMMMObject.h"

#include <cstddef>

// Builds the network of intermediate objects: each registers with its engine, if it has one, for
// as long as it lives, and the Add operations link it to others by plain pointers that own
// nothing. Orientations and senses go into a second vector beside the children, pushed together so
// that one position serves both. The Add operations ignore null, and positions are read from 1.
KROMMMObject::KROMMMObject(KROMMMEngine* engine, uint32_t id) : _engine(engine), _id(id) {
  if (_engine) _engine->Register(this);
}

KROMMMObject::~KROMMMObject() {
  // The derived part is already destroyed here, so Unregister can rely only on base members such
  // as the id, and on the address.
  if (_engine) _engine->Unregister(this);
}

int KROMMMObject::GetResultingCells(KROListPtrKROCell& cells) const {
  for (KROCell* c : _cells) cells.Append(c);
  return static_cast<int>(_cells.size());
}

void KROMMMObject::AddResultingCell(KROCell* cell) {
  if (cell) _cells.push_back(cell);
}

// Adds to what out already holds and answers only the number added: 2 pcurves after 2 faces answer
// 2 and leave 4 in the list.
int KROMMMObject::Append(const std::vector<KROMMMObject*>& children, KROMMMObjects& out) {
  for (KROMMMObject* c : children) out.Append(c);
  return static_cast<int>(children.size());
}

namespace {

template <class V>
typename V::value_type At(const V& values, int position) {
  // With values {-1, 1}, position 2 reads index 1 and gives 1, while 0 and 3 give 0. The test for
  // at least 1 comes first, so no negative number reaches the cast.
  return position >= 1 && static_cast<size_t>(position) <= values.size() ? values[static_cast<size_t>(position) - 1]
                                                                          : typename V::value_type{};
}

}  // namespace

void KROMMMBody::AddShell(KROMMMObject* shellOrVolume) {
  if (shellOrVolume) _shells.push_back(shellOrVolume);
}

void KROMMMBody::AddWire(KROMMMWire* wire) {
  if (wire) _wires.push_back(wire);
}

void KROMMMVolume::AddShell(KROMMMShell* shell) {
  if (shell) _shells.push_back(shell);
}

void KROMMMShell::AddFace(KROMMMFace* face, int orientation) {
  // Leaving before both pushes keeps faces and orientations the same length.
  if (!face) return;
  _faces.push_back(face);
  _orientations.push_back(orientation);
}

int KROMMMShell::GetOrientation(int position) const { return At(_orientations, position); }

// Replaces the earlier surface and orientation; unlike the Add operations, it stores a null as
// given.
void KROMMMFace::SetSurface(KROMMMSurface* surface, int orientation) {
  _surface = surface;
  _orientation = orientation;
}

KROMMMSurface* KROMMMFace::GetSurface(int* orientation) const {
  if (orientation) *orientation = _orientation;
  return _surface;
}

void KROMMMFace::AddLoop(KROMMMLoop* loop) {
  if (loop) _loops.push_back(loop);
}

// Only the loop learns of the face here; the face lists the loop once AddLoop is called on it.
KROMMMLoop::KROMMMLoop(KROMMMEngine* engine, KROMMMFace* face, uint32_t id) : KROMMMObject(engine, id), _face(face) {}

void KROMMMLoop::AddEdge(KROMMMEdge* edge, int16_t orientation) {
  if (!edge) return;
  _edges.push_back(edge);
  _orientations.push_back(orientation);
}

int16_t KROMMMLoop::GetOrientation(int position) const { return At(_orientations, position); }

void KROMMMEdge::AddPCurve(KROMMMPCurve* pcurve, int orientation) {
  if (!pcurve) return;
  _pcurves.push_back(pcurve);
  _orientations.push_back(orientation);
}

int KROMMMEdge::GetOrientation(int position) const { return At(_orientations, position); }

void KROMMMPCurve::MakeC2(KROListPtrKROPCurve&, int&) {}
void KROMMMCurve::MakeC2(KROListPtrKROCurve&, int16_t&) {}
void KROMMMSurface::MakeC2(KROListPtrKROSurface&, int&, int&, int16_t&) {}

void KROMMMWire::AddCurve(KROMMMCurve* curve, int sense) {
  if (!curve) return;
  _curves.push_back(curve);
  _senses.push_back(sense);
}

int KROMMMWire::GetSense(int position) const { return At(_senses, position); }
