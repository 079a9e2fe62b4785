/*
 * Checks that the application frame, asked for its workshop factory interface, accepts one exact
 * workshop name, makes that workshop by interface name, and can then set it current with an empty
 * command tree.
 */
#include <gtest/gtest.h>

#include "KROApplicationFrame.h"
#include "KROCmdAccess.h"
#include "KROICD03DMAPWorkshopFactory.h"

TEST(Workshop3dmap, TheFrameLoadsAnEmptyWorkshopByItsExactName) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->Reset();
  KROICD03DMAPWorkshopFactory_var f(static_cast<KROBaseUnknown*>(frame));
  ASSERT_FALSE(f.IsNull());
  // Near misses: other case, a trailing blank, an empty name and a name one letter short.
  for (const char* n : {"cd03dmap", "CD03DMAP ", "", "CD03DMA"}) EXPECT_FALSE(f->Support(n)) << n;
  EXPECT_TRUE(f->Support("CD03DMAP"));
  EXPECT_EQ(f->Create("KROI3DMAPAddin"), nullptr);  // not an interface of the workshop
  KROBaseUnknown* w = f->Create("KROIWorkshop");
  ASSERT_NE(w, nullptr);
  KROIWorkshop_var workshop(w);
  // The handle holds its own reference by now, so the one returned by Create is given back; the
  // workshop stays alive through the handle.
  w->Release();
  EXPECT_EQ(workshop->GetWorkbenchInterface(), "KROICD03DMAPConfiguration");
  EXPECT_EQ(workshop->GetAddinInterface(), "KROI3DMAPAddin");
  EXPECT_EQ(KROI3DMAPAddin::MetaObject()->GetBase(), KROIWorkbenchAddin::MetaObject());
  EXPECT_EQ(KROICD03DMAPWorkshopFactory::ClassId(), IID_KROICD03DMAPWorkshopFactory);

  ASSERT_TRUE(frame->SetCurrentWorkshop("CD03DMAP"));
  EXPECT_STREQ(frame->GetCurrentWorkshopName(), "CD03DMAP");
  const KROCmdWorkshop* tree = frame->GetCurrentWorkshop();
  ASSERT_NE(tree, nullptr);
  EXPECT_STREQ(tree->GetName(), "CD03DMAP");
  EXPECT_EQ(tree->GetChild(), nullptr);  // no toolbars
  frame->Reset();
}
