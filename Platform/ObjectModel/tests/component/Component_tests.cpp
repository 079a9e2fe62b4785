/*
 * Tests how components are reached and linked: adapters obtained by querying an object, aliases
 * set on interface descriptions, command creators found by name, and events passed from a start-up
 * up to a container. The tests on start-ups build a spec container of their own and remove it at
 * the end. Aliases and dictionary entries are looked up through free functions without any
 * container, so their names must not clash with others in the process.
 */
#include <gtest/gtest.h>

#include "KROCommandDictionary.h"
#include "KROFeatureSpecs.h"
#include "KROTie.h"
#include "KROIGenericFactory.h"
#include "KROMetaAlias.h"
#include "KROSpecObjectExt.h"

namespace {

TEST(Ties, TheAdapterLinkedToAnObjectIsReused) {
  KROIContainer_var c = KROAdopt(KROCreateSpecContainer("TieContainer"));
  KROISpecObject_var none;
  KROISpecObject_var su = KROAdopt(CreateStartUp("TSU", "TieType", "KROISpecObject", c, "", none));
  KROISpecObject_var again(su.get());
  EXPECT_EQ(again.get(), su.get());  // same adapter object
  KROISpecEvents_var e1(su.get()), e2(su.get());
  EXPECT_EQ(e1.get(), e2.get());
  // Once released, a later query makes a new one that still is the same component.
  KROBaseUnknown* impl = su->GetImpl(0);
  // Both handles must go, since either one keeps the adapter alive. The new adapter may have
  // another address, so the check compares the component behind it.
  e1.Reset();
  e2.Reset();
  KROISpecEvents_var e3(su.get());
  EXPECT_EQ(e3->GetImpl(0), impl);
  KRORemoveSpecContainer(c);
}

TEST(Aliases, AnAliasNamesTheInterfaceWithoutReplacingItsName) {
  const KROMetaClass* m = KROIGenericFactory::MetaObject();
  // Holds only while nothing in the process has set an alias on this description.
  EXPECT_EQ(KROGetMetaAlias(m), nullptr);
  KROSetMetaAlias(m, "Factory");
  EXPECT_STREQ(KROGetMetaAlias(m), "Factory");
  EXPECT_STREQ(m->ClassName(), "KROIGenericFactory");
  EXPECT_EQ(KROFindMetaByAlias("Factory"), m);
  EXPECT_EQ(KROFindMetaByAlias("Nothing"), nullptr);
}

int g_made = 0;
void* MakeCommand(void* arg) {
  // Leaves a trace of the argument: the number pointed to, or -1 for null. The address returned is
  // that of a global and must not be deleted.
  g_made = arg ? *static_cast<int*>(arg) : -1;
  return &g_made;
}

TEST(CommandDictionary, CreationFunctionsFoundByName) {
  KROFillCommandDictionary entry("KROTestDictCommand", &MakeCommand);
  EXPECT_EQ(KROFindCommandCreator("KROTestDictCommand"), &MakeCommand);
  EXPECT_EQ(KROFindCommandCreator("KROUnknownCommand"), nullptr);
  // No library of that name: the dictionary answers.
  EXPECT_EQ(KROLocateCommandCreator("NoSuchLibrary", "KROTestDictCommand"), &MakeCommand);
  EXPECT_EQ(KROLocateCommandCreator("../evil", "KROUnknownCommand"), nullptr);
  int two = 2;
  // With a null library name the dictionary is asked directly, and the creator found is called at
  // once with two as its argument.
  KROLocateCommandCreator(nullptr, "KROTestDictCommand")(&two);
  EXPECT_EQ(g_made, 2);
}

// Events published by a start-up reach its callbacks and its subscribers.
class Recorder : public KROISpecCB {
 public:
  Recorder() = default;
  // Each event adds its name and a semicolon, so one string shows both the number and the order of
  // the events.
  void OnSpecEvent(const char* event, KROBaseUnknown*) override { events += std::string(event) + ";"; }
  std::string events;
};

TEST(SpecEvents, InstantiationEventsTravelUpTheSubscriptions) {
  KROIContainer_var c = KROAdopt(KROCreateSpecContainer("EventContainer"));
  KROISpecObject_var none;
  KROISpecObject_var base = KROAdopt(CreateStartUp("BSU", "EvBase", "KROISpecObject", c, "", none));
  KROISpecObject_var sub = KROAdopt(CreateStartUp("SSU", "EvSub", "KROISpecObject", c, "EvBase", base));
  KROISpecEvents_var ce(c.get()), be(base.get()), se(sub.get());
  // The receiver subscribes to the source: base listens to sub, and the container listens to base.
  // An event of sub thus takes two steps to the recorder and one of base takes a single step, and
  // each is recorded once.
  be->Subscribe(se, be->GetToken(nullptr, "KROISpecCB", 0));
  ce->Subscribe(be, ce->GetToken(nullptr, "KROISpecCB", 0));
  EXPECT_EQ(be->GetToken(nullptr, "Other", 0), 0);
  Recorder* r = new Recorder;
  ce->AddCallback(r);
  KROAdopt(sub->Instanciate("x", c, 0));
  EXPECT_EQ(r->events, "Instanciate;");
  KROAdopt(base->Instanciate("y", c, 0));
  EXPECT_EQ(r->events, "Instanciate;Instanciate;");
  ce->RemoveCallback(r);
  r->Release();
  // A start-up whose super type is wrong is refused.
  EXPECT_EQ(CreateStartUp("BadSU", "Bad", "KROISpecObject", c, "NotEvBase", base), nullptr);
  // The name BSU is already used in this container, so a new type name does not help.
  EXPECT_EQ(CreateStartUp("BSU", "Again", "KROISpecObject", c, "", none), nullptr);
  KRORemoveSpecContainer(c);
}

}  // namespace
