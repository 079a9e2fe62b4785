// The disconnect engine: registration of skins and connections, placement of
// connected components into regions, and the result queries.
#include "KRODisconnectEngine.h"

#include <memory>

#include "KROPLXOutput.h"

// Builds region 0, the space around everything. Two skins without client id form its side 0,
// joined by two connectors that each use them with opposite orientations. Because the ids are
// null, IsContained counts any skin as inside this boundary without asking the call-back. The
// cells are freed through the region's links by the engine's destructor.
KRODisconnectCell* BuildExteriorCell(KRODisconnectEngine* engine, KRODisconnectEngineData& data) {
  auto* d0 = new KRODisconnectCell(engine);
  auto* s1 = new KROSkinCell(engine, nullptr);
  auto* s2 = new KROSkinCell(engine, nullptr);
  data.exteriorSkin1 = s1;
  data.exteriorSkin2 = s2;
  auto* c1 = new KROConnectorCell(engine);
  auto* c2 = new KROConnectorCell(engine);
  new KROBoundaryLink(s1, d0, 1);
  new KROBoundaryLink(s2, d0, 1);
  new KROBoundaryLink(c1, s1, 1);
  new KROBoundaryLink(c1, s2, 2);
  new KROBoundaryLink(c2, s1, 2);
  new KROBoundaryLink(c2, s2, 1);
  return d0;
}

KRODisconnectEngine::KRODisconnectEngine() : _data(new KRODisconnectEngineData) {
  // The exterior must be the first region: the counts, GetDisconnectCell and the dangling queries
  // all rely on index 0.
  _data->regions.Add(BuildExteriorCell(this, *_data));
}

namespace {
// Deletes a skin after the connectors below it (each once: a connector
// joining the skin to itself, as along a seam, is below it twice).
void DeleteSkin(KROWorkCell* skin) {
  // Connectors are collected first because deleting one removes its links from this skin. It also
  // leaves the lists of neighbouring skins, so a shared connector is not deleted again with the
  // next skin.
  KROWorkCellList connectors;
  skin->LowerCells(connectors);
  for (int k = 0; k < connectors.Size(); ++k)
    if (connectors.Index(connectors[k]) == k) delete connectors[k];
  delete skin;
}
}  // namespace

KRODisconnectEngine::~KRODisconnectEngine() {
  for (int i = 0; i < _data->regions.Size(); ++i) {
    KRODisconnectCell* region = _data->regions[i];
    // Copied before any deletion, since each deleted skin drops out of the region's links. A skin
    // that also bounds a later region disappears from that one too and is not met twice.
    KROWorkCellList skins;
    region->LowerCells(skins);
    for (int j = 0; j < skins.Size(); ++j) DeleteSkin(skins[j]);
    delete region;
  }
  // Skins never placed.
  for (int i = 0; i < _data->skinsToPlace.Size(); ++i) DeleteSkin(_data->skinsToPlace[i]);
  delete _data;
}

// Base answer, which makes KROWorkCell::IsMatterOutside return 0.
long KRODisconnectEngine::IsMatterInsideCB(long, void**, int*) const { return 1; }

void KRODisconnectEngine::DumpCB(void*) const { KROPLXOutput::std_out << "no callback" << "\n"; }

void KRODisconnectEngine::DisconnectCellCreationCB(KRODisconnectCell*) {}

// Null is refused because it marks the exterior skins in IsContained. The engine owns the new
// skin, which waits in skinsToPlace until Disconnect links it to a region.
KROSkinCell* KRODisconnectEngine::AddSkinCell(void* clientId) {
  if (!clientId) KRODisconnectBadError("KRODisconnectEngine::AddSkinCell, 0 not valid Id");
  auto* skin = new KROSkinCell(this, clientId);
  _data->skinsToPlace.Add(skin);
  return skin;
}

KROSkinCell* KRODisconnectEngine::AddOuterSkinCell(void* clientId) {
  KROSkinCell* skin = AddSkinCell(clientId);
  // The high level lets IsContained accept a skin of lower level as inside a group made only of
  // outer skins, without a geometric call-back.
  skin->SetContainmentLevel(1000000);
  return skin;
}

// Joins the skins along one connector. A nonzero flag gives orientation 2 and a zero flag 1, so
// flags 0, 1 give 1, 2; null flags give 1 throughout. A skin listed twice gets two links, as along
// a seam.
void KRODisconnectEngine::AddConnection(int count, KROSkinCell** skins, int* flags) {
  if (count <= 0 || !skins || !skins[0]) KRODisconnectBadError("KRODisconnectEngine::AddConnection, bad order");
  auto* connector = new KROConnectorCell(skins[0]->GetEngine());
  for (int i = 0; i < count; ++i) new KROBoundaryLink(connector, skins[i], flags && flags[i] ? 2 : 1);
}

namespace {
// Joins to the component every skin reached through a connector that joins
// exactly two skins.
void CollectComponent(KROSkinCell* skin, KROSkinCellList& toPlace, KROSkinCellList& component) {
  component.Add(skin);
  // Membership in toPlace serves as the not-yet-visited mark, so the skin must leave it before the
  // recursion; otherwise two neighbours would call each other endlessly.
  toPlace.Remove(skin);
  KROWorkCellList connectors;
  skin->LowerCells(connectors);
  for (int k = 0; k < connectors.Size(); ++k) {
    const KROBoundaryLinkList& links = connectors[k]->GetLinks();
    // A connector with one skin is a free edge of the component, and one with three or more does
    // not join its skins here.
    if (links.Size() != 2) continue;
    KROWorkCell* other = links[0]->GetHigher() == skin ? links[1]->GetHigher() : links[0]->GetHigher();
    if (links[0]->GetHigher() != skin && links[1]->GetHigher() != skin) continue;
    KROSkinCell* otherSkin = other ? other->AsSkinCell() : nullptr;
    if (otherSkin && otherSkin != skin && toPlace.Index(otherSkin) >= 0) CollectComponent(otherSkin, toPlace, component);
  }
}
}  // namespace

// Places one component per pass: collects it from a seed, finds the region holding the seed, links
// the skins there and lets Split divide the region. Only the seed is tested; the rest follow it.
// Regions made in earlier passes are candidates for later ones. The result leaves out the
// exterior.
int KRODisconnectEngine::Disconnect() {
  KROSkinCellList& toPlace = _data->skinsToPlace;
  while (toPlace.Size() > 0) {
    KROSkinCell* seed = toPlace[toPlace.Size() - 1];
    KROSkinCellList component;
    // Until the component is linked to its region, an error (the engine's
    // or a call-back's) gives it back to the skins to place, which the
    // destructor deletes.
    struct GiveBack {
      KROSkinCellList& toPlace;
      KROSkinCellList& component;
      bool armed = true;
      ~GiveBack() {
        if (armed)
          for (int i = 0; i < component.Size(); ++i) toPlace.Add(component[i]);
      }
    } giveBack{toPlace, component};
    CollectComponent(seed, toPlace, component);
    KRODisconnectCell* region = nullptr;
    // Regions are tried in order of creation, exterior first, and the first that accepts the seed
    // wins.
    for (int i = 0; i < _data->regions.Size() && !region; ++i)
      if (IsContained(this, _data->regions[i], seed)) region = _data->regions[i];
    if (!region) KRODisconnectBadError("KRODisconnectEngine::Disconnect, failed inclusion tests");
    // From here the destructor reaches the skins through the region's links; giving them back as
    // well would have them deleted twice.
    giveBack.armed = false;
    for (int i = component.Size() - 1; i >= 0; --i) new KROBoundaryLink(component[i], region);
    // Split answers null when no new region arises; otherwise the new region joins the list, which
    // owns it from then on.
    if (KROWorkCell* created = region->Split()) _data->regions.Add(created->AsDisconnectCell());
  }
  return static_cast<int>(GetNumberOfDisconnectCells());
}

// The exterior is not counted, so a new engine answers 0. Index 0 of GetDisconnectCell is
// accordingly regions[1].
long KRODisconnectEngine::GetNumberOfDisconnectCells() const { return _data->regions.Size() - 1; }

KRODisconnectCell* KRODisconnectEngine::GetDisconnectCell(int i) const {
  if (i < 0 || i + 1 >= _data->regions.Size()) KRODisconnectBadError("KRODisconnectEngine::GetDisconnectCell, bad index");
  return _data->regions[i + 1];
}

namespace {
void DanglingLinks(const KRODisconnectCell* exterior, KROBoundaryLinkList& out) {
  const KROBoundaryLinkList& links = exterior->GetLinks();
  for (int i = 0; i < links.Size(); ++i)
    if (links[i]->GetSide() < 0) out.Add(links[i]);
}
}  // namespace

// A null cell asks for the dangling skins, those whose link to the exterior still has a negative
// side. Links are counted, so a skin linked twice to a region counts twice.
long KRODisconnectEngine::GetNumberOfSkinCells(KRODisconnectCell* cell) const {
  if (cell) return cell->GetLinks().Size();
  KROBoundaryLinkList dangling;
  DanglingLinks(_data->regions[0], dangling);
  return dangling.Size();
}

KROSkinCell* KRODisconnectEngine::GetSkinCell(KRODisconnectCell* cell, long index, long& side,
                                              long& orientation) const {
  KROBoundaryLink* link = nullptr;
  if (cell) {
    // Sorted before indexing, so that an index means the same skin until a link is added or
    // removed.
    cell->UpdateBoundaryListOrdering();
    if (index < 0 || index >= cell->GetLinks().Size())
      KRODisconnectBadError("bad cell index passed to GetSkinCell");
    link = cell->GetLinks()[static_cast<int>(index)];
  } else {
    KROBoundaryLinkList dangling;
    DanglingLinks(_data->regions[0], dangling);
    if (index < 0 || index >= dangling.Size()) KRODisconnectBadError("bad dangling cell index passed to GetSkinCell");
    link = dangling[static_cast<int>(index)];
  }
  side = link->GetSide();
  // Orientation 1 is reported as 1; both 2 and the unset 0 are reported as 0.
  orientation = link->GetOrientation() == 1 ? 1 : 0;
  return link->GetLower()->AsSkinCell();
}

void* KRODisconnectEngine::GetSkinCellClientId(KROSkinCell* cell) const { return cell ? cell->GetClientId() : nullptr; }

// A skin is in the region when it lies inside the side 0 group and outside each further group,
// which bounds a hole. Links of side -1 are ignored, and the first side without links ends the
// test.
int IsContained(KRODisconnectEngine* engine, KRODisconnectCell* region, KROSkinCell* skin) {
  region->UpdateBoundaryListOrdering();
  const KROBoundaryLinkList& links = region->GetLinks();
  for (int side = 0;; ++side) {
    KROBoundaryLinkList group;
    for (int i = 0; i < links.Size(); ++i)
      if (links[i]->GetSide() == side) group.Add(links[i]);
    if (group.Size() == 0) break;
    std::unique_ptr<void*[]> ids(new void*[group.Size()]);
    int level = group[0]->GetLower()->AsSkinCell()->GetContainmentLevel();
    for (int i = 0; i < group.Size(); ++i) {
      const KROSkinCell* s = group[i]->GetLower()->AsSkinCell();
      ids[i] = s->GetClientId();
      // Mixed levels give -1, so a group with levels 1000000 and 0 has no common level and the
      // decision goes to the ids and the call-back.
      if (s->GetContainmentLevel() != level) level = -1;
    }
    // With a common level of 1000000, a skin of level 0 is inside at once; one of equal level is
    // decided by the second IsContained.
    const int inside = skin->GetContainmentLevel() < level
                           ? 1
                           : IsContained(engine, skin->GetClientId(), group.Size(), ids.get());
    if (side == 0 && !inside) return 0;
    if (side > 0 && inside) return 0;
  }
  return 1;
}

int IsContained(KRODisconnectEngine* engine, void* clientId, int count, void** boundary) {
  int known = 0;
  for (int i = 0; i < count; ++i)
    if (boundary[i]) ++known;
  // No ids at all means the exterior's own boundary, which contains everything, even a skin
  // without id. A mix of null and real ids is an error, since the call-back needs the whole
  // boundary.
  if (known == 0) return 1;
  if (known < count) KRODisconnectBadError("IsContained, corrupt external boundary");
  if (!clientId) return 0;
  return engine->IsContainedCB(clientId, count, boundary) ? 1 : 0;
}
