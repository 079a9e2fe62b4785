// The intermediate migration model: objects found by id while they live,
// the transfer through the registered driver, failures kept once per
// object, and the building operations with their positions from 1.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROError.h"
#include "KROMMMObject.h"

namespace {

// Checks the engine and its objects together: lookup by id, transfers with their failure records,
// and the links made by the building operations. Each test declares its engine before its objects,
// so the objects are destroyed first and can still unregister. The driver and gLastTransferred
// outlast a single test, so the transfer test puts the earlier driver back.
TEST(MigrationEngine, EveryObjectBuiltWithAnIdIsFoundWhileItLives) {
  KROMMMEngine engine(nullptr, 0.001, 0.1);
  EXPECT_EQ(engine.GetResolution(), 0.001);
  EXPECT_EQ(engine.GetConfusion(), 0.1);
  std::vector<std::unique_ptr<KROMMMObject>> objects;
  // The factor spreads the ids out; the largest is 1010 * 7919 = 7998190, well within uint32_t.
  for (uint32_t id = 1; id <= 1010; ++id) objects.emplace_back(new KROMMMFace(&engine, id * 7919u));
  for (uint32_t id = 1; id <= 1010; ++id) ASSERT_EQ(engine.Find(id * 7919u), objects[id - 1].get()) << id;
  // Id 0 is never registered; a second object of an id leaves the first.
  KROMMMEdge anonymous(&engine, 0), second(&engine, 7919u);
  EXPECT_EQ(engine.Find(0), nullptr);
  EXPECT_EQ(engine.Find(7919u), objects[0].get());
  EXPECT_EQ(engine.Find(3), nullptr);
  objects[0].reset();
  // The object named second has this id and is still alive, but it was never entered and does not
  // take the place of the first.
  EXPECT_EQ(engine.Find(7919u), nullptr);
}

KROMMMObject* gLastTransferred = nullptr;
// A driver that makes no body and reports a failure each time, so the test can see both the call
// and the record.
KROBody* Recording(KROMMMEngine& engine, KROMMMObject& object) {
  gLastTransferred = &object;
  KROError* error = new KROError(7, "ZEdge");
  engine.AddUnsuccessfull(&object, error, nullptr);
  error->Release();  // the engine keeps its own reference
  return nullptr;
}

TEST(MigrationEngine, TransferGoesThroughTheRegisteredDriverAndKeepsFailuresOnce) {
  KROMMMEngine engine(nullptr, 0.001, 0.1);
  KROMMMBody body(&engine, 1);
  // Holds only if nothing run earlier in the process left a driver registered.
  EXPECT_EQ(KROMMMGetTransfer(), nullptr);
  EXPECT_EQ(engine.Transfer(&body), nullptr);  // no driver: nothing made
  const KROMMMTransferDriver before = KROMMMRegisterTransfer(&Recording);
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(engine.Transfer(nullptr), nullptr);
  // Transfer returned on the null object before calling the driver.
  EXPECT_EQ(gLastTransferred, nullptr);
  EXPECT_EQ(engine.Transfer(&body), nullptr);
  EXPECT_EQ(gLastTransferred, &body);
  // The driver runs again with a new error, but the object already has a record, so the count
  // below stays 1.
  engine.Transfer(&body);
  KROMMMObjects objects;
  KROListPtrKROError errors;
  KROListPtrKROGeometry geometries;
  EXPECT_EQ(engine.GetUnsuccessfullObjects(objects, errors, geometries), 1);
  ASSERT_EQ(objects.Size(), 1);
  EXPECT_EQ(objects[1], &body);
  ASSERT_EQ(errors.Size(), 1);
  EXPECT_EQ(errors[1]->GetNumber(), 7);
  EXPECT_EQ(geometries[1], nullptr);
  // Puts the null driver back, and the answer shows that Recording was registered until now.
  EXPECT_EQ(KROMMMRegisterTransfer(before), &Recording);
  EXPECT_FALSE(engine.IsFrozen());
  engine.FreezeAll();
  EXPECT_TRUE(engine.IsFrozen());
}

TEST(MigrationObjects, BuildingOperationsKeepOrderOrientationsAndTypes) {
  KROMMMEngine engine(nullptr, 0.001, 0.1);
  KROMMMBody body(&engine, 1);
  KROMMMVolume volume(&engine, 2);
  KROMMMShell shell(&engine, 3);
  KROMMMFace face(&engine, 4), other(&engine, 5);
  KROMMMSurface surface(&engine, 6);
  KROMMMLoop loop(&engine, &face, 7);
  KROMMMEdge edge(&engine, 8);
  KROMMMPCurve pcurve(&engine, 9), back(&engine, 10);
  KROMMMCurve curve(&engine, 11);
  KROMMMWire wire(&engine, 12);
  // The body's AddShell takes the base object type, so a volume can be given as well as a shell.
  body.AddShell(&volume);
  body.AddWire(&wire);
  volume.AddShell(&shell);
  shell.AddFace(&face, -1);
  shell.AddFace(&other, 1);
  shell.AddFace(nullptr, 1);  // nothing added
  face.SetSurface(&surface, -1);
  face.AddLoop(&loop);
  loop.AddEdge(&edge, -1);
  edge.AddPCurve(&pcurve, 1);
  edge.AddPCurve(&back, -1);
  wire.AddCurve(&curve, -1);
  wire.SetClosureOn();
  // Used for two calls without being emptied, to show that the getters append.
  KROMMMObjects out;
  EXPECT_EQ(shell.GetFaces(out), 2);
  EXPECT_EQ(out[1], &face);
  EXPECT_EQ(shell.GetOrientation(1), -1);
  EXPECT_EQ(shell.GetOrientation(2), 1);
  // The null face left no orientation either, so position 3 is past the end and reads as 0.
  EXPECT_EQ(shell.GetOrientation(3), 0);
  EXPECT_EQ(edge.GetPCurves(out), 2);  // appended after the faces
  EXPECT_EQ(out.Size(), 4);
  // Positions 1 and 2 hold the faces, 3 and 4 the pcurves, so the last is the second pcurve.
  EXPECT_EQ(out[4], &back);
  EXPECT_EQ(edge.GetOrientation(2), -1);
  int orientation = 0;
  EXPECT_EQ(face.GetSurface(&orientation), &surface);
  EXPECT_EQ(orientation, -1);
  EXPECT_EQ(loop.GetFace(), &face);
  EXPECT_EQ(loop.GetOrientation(1), -1);
  EXPECT_TRUE(wire.IsClosed());
  EXPECT_EQ(wire.GetSense(1), -1);
  const std::vector<std::pair<KROMMMObject*, KROMMMType>> kinds = {
      {&body, KROMMMBodyType},     {&volume, KROMMMVolumeType}, {&shell, KROMMMShellType},
      {&face, KROMMMFaceType},     {&loop, KROMMMLoopType},     {&edge, KROMMMEdgeType},
      {&pcurve, KROMMMPCurveType}, {&curve, KROMMMCurveType},   {&surface, KROMMMSurfaceType},
      {&wire, KROMMMWireType}};
  // Read through the base pointer, each object must still answer its own kind.
  for (const auto& k : kinds) EXPECT_EQ(k.first->GetType(), k.second);
  // The base geometry kinds make nothing.
  KROListPtrKROCurve curves;
  // Starts at 1 so that a reset to 0 by MakeC2 would show.
  int16_t sense = 1;
  curve.MakeC2(curves, sense);
  EXPECT_EQ(curves.Size(), 0);
  EXPECT_EQ(sense, 1);
  KROListPtrKROCell cells;
  // No cell was ever added to the face, so the count is 0.
  EXPECT_EQ(face.GetResultingCells(cells), 0);
}

}  // namespace
