/*
 * Checks the text output, the configuration levels and the debugging switches. Output is read back
 * from memory, from a capture or from a temporary file. Much of the state is shared by the whole
 * process: the standard outputs, the environment, check points, debug mode, colours and named
 * hooks. Tests that change a switch or hook therefore put it back, so that what runs later starts
 * from the usual state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "KROPLXDebug.h"
#include "KROPLXMutex.h"
#include "KROPLXOutput.h"
#include "KROSoftwareConfiguration.h"

TEST(PLXOutput, FormatsOfItems) {
  KROPLXOutput out;
  EXPECT_TRUE(out.IsMemory());
  // A char prints as a letter but an unsigned char as a number, and true as 1. Doubles carry 15
  // significant digits without trailing zeros, so 2.0f prints as 2.
  out << "a=" << 1 << " b=" << -2L << " c=" << 3u << " d=" << 0.1 << " e=" << 1.0 / 3.0 << " f=" << 1e300
      << " g=" << 2.0f << " h=" << 'x' << " i=" << static_cast<unsigned char>(7) << " j=" << true
      << " k=" << static_cast<short>(-5) << "\n";
  EXPECT_EQ(out.GetText(),
            "a=1 b=-2 c=3 d=0.1 e=0.333333333333333 f=1e+300 g=2 h=x i=7 j=1 k=-5\n");
  out.Clear();
  int x = 0;
  out << static_cast<const void*>(&x);
  EXPECT_TRUE(std::regex_match(out.GetText(), std::regex("0x[0-9a-f]{16}"))) << out.GetText();
  out.Clear();
  // The casts choose the overload: a null address prints as 16 zeros, a null text as (null).
  out << static_cast<const void*>(nullptr) << " " << static_cast<const char*>(nullptr);
  EXPECT_EQ(out.GetText(), "0x0000000000000000 (null)");
  out.Clear();
  out.Printf("%d-%s", 4, "z");
  EXPECT_EQ(out.GetText(), "4-z");
  // Switching the object off drops new text but keeps what it already holds.
  out.SetActive(0);
  out << "dropped";
  EXPECT_EQ(out.GetText(), "4-z");
}

TEST(PLXOutput, StandardStreamsCanBeCapturedAndHaveTwoNames) {
  // Addresses are compared, so each pair of names must reach one object, while the error and trace
  // outputs stay two objects.
  EXPECT_EQ(&KROPLXOutput::std_out, &KROPLXOutput::_std_out);
  EXPECT_EQ(&KROPLXOutput::std_err, &KROPLXOutput::_std_err);
  EXPECT_EQ(&KROPLXOutput::std_errtrace, &KROPLXOutput::_std_errtrace);
  EXPECT_NE(&KROPLXOutput::std_err, &KROPLXOutput::std_errtrace);
  KROPLXOutput::std_out.BeginCapture();
  // Written through the other name, yet it lands in the capture begun just above.
  KROPLXOutput::_std_out << "line :" << 0 << ", " << 1.5 << "\n";
  EXPECT_EQ(KROPLXOutput::std_out.EndCapture(), "line :0, 1.5\n");
  EXPECT_FALSE(KROPLXOutput::std_out.IsCapturing());
}

TEST(PLXOutput, FileStream) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    // The inner scope ends the output before the file is read: its destructor flushes the text and
    // leaves f open for the rewind below.
    KROPLXOutput out(f);
    out << "v=" << 2.5 << "\n";
  }
  std::rewind(f);
  char buf[32] = {0};
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "v=2.5\n");
  std::fclose(f);
}

TEST(SoftwareConfiguration, NewestLevelByDefaultAndPerKeyOverride) {
  ::unsetenv("KROPLT_SWCONF_TestKeyA");
  ::setenv("KROPLT_SWCONF_TestKeyB", "0", 1);
  KROSoftwareConfiguration config;
  EXPECT_EQ(config.IsRegistered("TestKeyA"), 0);
  // Asking for a level must not register the key, which the next check confirms.
  EXPECT_EQ(GetPLXLevel(&config, "TestKeyA"), 1);  // not registered: default
  EXPECT_EQ(config.IsRegistered("TestKeyA"), 0);
  EXPECT_EQ(KROPLXUpdateConfiguration(&config, "TestKeyA"), 1);
  EXPECT_EQ(KROPLXUpdateConfiguration(&config, "TestKeyB"), 0);
  EXPECT_EQ(GetPLXLevel(&config, "TestKeyB"), 0);
  EXPECT_EQ(config.GetNumberOfModifications(), 2);
  // A registered key keeps its level when registered again.
  config.SetModificationLevel("TestKeyA", 3);
  EXPECT_EQ(config.AddModification("TestKeyA"), 3);
  EXPECT_EQ(config.GetModificationLevel("TestKeyA"), 3);
  // The environment is read when the key is registered.
  ::setenv("KROPLT_SWCONF_TestKeyA", "0", 1);
  // The variable now says 0, but the level already stored in this object wins; a fresh object
  // reads the new value.
  EXPECT_EQ(config.GetModificationLevel("TestKeyA"), 3);
  KROSoftwareConfiguration fresh;
  EXPECT_EQ(fresh.AddModification("TestKeyA"), 0);
  // A copy takes the stored levels with it, so it answers 3 and not the 0 now in the environment.
  KROSoftwareConfiguration copy(config);
  EXPECT_EQ(copy.GetModificationLevel("TestKeyA"), 3);
  // Without a configuration the level comes straight from the environment, where TestKeyB is still
  // 0.
  EXPECT_EQ(GetPLXLevel(nullptr, "TestKeyB"), 0);
  ::unsetenv("KROPLT_SWCONF_TestKeyA");
  ::unsetenv("KROPLT_SWCONF_TestKeyB");

  const char* modeler = GetPLXSoftwareModification();
  ASSERT_NE(modeler, nullptr);
  KROSoftwareConfiguration* heap = new KROSoftwareConfiguration;
  EXPECT_EQ(heap->AddModification(modeler), 1);
  EXPECT_GE(heap->GetModificationLevel(GetPLXSoftwareModification()), 1);
  delete heap;
}

TEST(PLXDebug, SwitchesAreOffUnlessActivated) {
  // The test environment sets no trace level, stage or multi-thread mode.
  if (!std::getenv("KROPLT_TRACE_LEVEL")) {
    // Checked just when the variable is unset, so a run started with tracing on does not fail
    // here.
    EXPECT_EQ(KROPLXDebug::TraceOn, 0);
  }
  if (!std::getenv("KROPLT_DEV_STAGE")) {
    EXPECT_EQ(KROPLXDebug::IsDevelopmentStage(), 0);
  }
  if (!std::getenv("KROPLT_MT_MODE")) {
    EXPECT_EQ(KROPLXThreadManager::_mode, 0);
  }
  KROPLXActivateDebug hyb("Hyb");
  EXPECT_STREQ(hyb.GetName(), "Hyb");
  EXPECT_EQ(hyb.CheckPoint("Merge"), 0);
  // Check points are switched by name for the whole process, so hyb sees this although it was
  // built earlier, while TopRib is untouched.
  KROPLXActivateDebug::ActivateCheckPoint("Hyb", "Merge", 1);
  EXPECT_NE(hyb.CheckPoint("Merge"), 0);
  EXPECT_EQ(hyb.CheckPoint("Other"), 0);
  KROPLXActivateDebug other("TopRib");
  EXPECT_EQ(other.CheckPoint("Merge"), 0);
  // The star opens every check point of that name.
  KROPLXActivateDebug::ActivateCheckPoint("TopRib", "*", 1);
  KROPLXOutput::std_out.BeginCapture();
  // An open check point given a text also reports it on std_out, which is why the output is
  // captured around this call.
  EXPECT_NE(other.CheckPoint("Planar Rib Init.2/2", "show"), 0);
  EXPECT_EQ(KROPLXOutput::std_out.EndCapture(), "Check point TopRib::Planar Rib Init.2/2 : show\n");
  KROPLXActivateDebug::ActivateCheckPoint("Hyb", "Merge", 0);
  EXPECT_EQ(hyb.CheckPoint("Merge"), 0);
  // Of the four calls on hyb just one found its check point open, and closed ones are not counted.
  EXPECT_EQ(hyb.GetNumberOfBreaks(), 1);
  // The reset also removes the star entry of TopRib.
  KROPLXActivateDebug::ResetCheckPoints();
  EXPECT_EQ(other.CheckPoint("x"), 0);

  EXPECT_EQ(KROPLXActivateDebug::GetDebugMode(), 0);
  KROPLXActivateDebug::SetDebugMode(1);
  EXPECT_EQ(KROPLXActivateDebug::GetDebugMode(), 1);
  KROPLXActivateDebug::SetDebugMode(0);

  int value = 3;
  // The pointer comes back unchanged, so the call can wrap an expression.
  EXPECT_EQ(KROPLXDebug::krocxitf(&value), &value);
  KROPLXDebug::PutColor(&value, 15, 0, 7);
  int r, g, b;
  // Answers the latest colour set, without naming an object.
  KROPLXDebug::GetLastColor(r, g, b);
  EXPECT_EQ(r, 15);
  EXPECT_EQ(b, 7);
  KROPLXDebug::ActivateImplicitEvents();
  EXPECT_EQ(KROPLXDebug::AreImplicitEventsActive(), 1);
  KROPLXDebug::DesactivateImplicitEvents();
  EXPECT_EQ(KROPLXDebug::AreImplicitEventsActive(), 0);
}

TEST(PLXDebug, NamedHooksAnswerNullUnlessRegistered) {
  struct Recorder : KROCX_NPLXDebugEntry {
    int calls = 0;
    std::string text;
    void Run(KROBaseUnknown*, KROBaseUnknown*, const char* t, int) override {
      ++calls;
      // A null text is replaced, since a std::string cannot be assigned from a null pointer.
      text = t ? t : "";
    }
  } recorder;
  EXPECT_EQ(KROCX_NPLX::GetDebug("Centre de gravite"), nullptr);
  // The registry answers this same address, and recorder lives on the stack, so the hook must be
  // removed before the test ends.
  KROCX_NPLX::SetDebug("Close", &recorder);
  ASSERT_EQ(KROCX_NPLX::GetDebug("Close"), &recorder);
  EXPECT_EQ(KROCX_NPLX::GetDebug("Thick"), nullptr);
  KROCX_NPLX::GetDebug("Close")->Run(nullptr, nullptr, "", 0);
  EXPECT_EQ(recorder.calls, 1);
  // Registering null takes the hook away.
  KROCX_NPLX::SetDebug("Close", nullptr);
  EXPECT_EQ(KROCX_NPLX::GetDebug("Close"), nullptr);
}

// Each object keeps its own colour, found again after others were
// coloured; an object never coloured, or whose colour was forgotten,
// answers 0 and leaves the components as they were.
TEST(PLXDebug, ObjectColoursAreKeptPerObject) {
  int a = 0, b = 0, never = 0;
  KROPLXDebug::PutColor(&a, 1, 2, 3);
  KROPLXDebug::PutColor(&b, 4, 5, 6);
  // Colouring a again replaces its colour and must leave that of b alone.
  KROPLXDebug::PutColor(&a, 7, 8, 9);
  int r = -1, g = -1, bl = -1;
  ASSERT_EQ(KROPLXDebug::GetColor(&a, r, g, bl), 1);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(g, 8);
  EXPECT_EQ(bl, 9);
  ASSERT_EQ(KROPLXDebug::GetColor(&b, r, g, bl), 1);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(bl, 6);
  // Back to -1, so that a call which finds nothing but still writes would show.
  r = g = bl = -1;
  EXPECT_EQ(KROPLXDebug::GetColor(&never, r, g, bl), 0);
  EXPECT_EQ(KROPLXDebug::GetColor(nullptr, r, g, bl), 0);
  EXPECT_EQ(r, -1);
  KROPLXDebug::ForgetColor(&a);
  EXPECT_EQ(KROPLXDebug::GetColor(&a, r, g, bl), 0);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(KROPLXDebug::GetColor(&b, r, g, bl), 1);
  // b is forgotten first, so a colour wrongly attached to it by the next call would be found.
  KROPLXDebug::ForgetColor(&b);
  // Colouring without an object touches no object's colour.
  KROPLXDebug::PutColor(10, 11, 12);
  EXPECT_EQ(KROPLXDebug::GetColor(&b, r, g, bl), 0);
}
