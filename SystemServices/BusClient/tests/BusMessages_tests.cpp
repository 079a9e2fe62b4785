// Message addressing, the service message, the header checks, bus
// descriptors and the registrations of the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KROBBServiceMsg.h"
#include "KROBackboneHeader.h"
#include "KROBusTestMessages.h"
#include "KROCommMsg.h"
#include "KROCommunicatorFactory.h"
#include "KROIBBStreamer.h"
#include "KROICommunicator.h"
#include "KROIStreamMsg.h"
#include "KROMessageReceiver.h"
#include "KroTestBus.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Assigning to *keep queries the object for KROIGetCommMsg, and GetIt then gives the extension
// behind that handle. The caller keeps the handle while using the raw pointer, and resets it
// before releasing the object. A failed query gives nullptr instead of a call through a null
// handle.
KROCommMsg* CommMsgOf(KROBaseUnknown* object, KROIGetCommMsg_var* keep) {
  *keep = object;
  return keep->IsNull() ? nullptr : (*keep)->GetIt();
}

TEST(CommMsg, EveryComponentIsAddressableAsAMessage) {
  // A receiver is not a message, so the checks below see default texts: "unknownclass" for the
  // class, empty strings for the sender and the destination.
  KROMessageReceiver* object = new KROMessageReceiver;  // any component
  {
    KROICommMsg_var m(object);
    ASSERT_FALSE(m.IsNull());
    EXPECT_STREQ(m->GetMessageClass(), "unknownclass");
    EXPECT_EQ(m->GetMessageSpecifiers(), 0u);
    EXPECT_STREQ(m->GetSenderUsername(), "");
    EXPECT_STREQ(m->GetSenderHostname(), "");
    EXPECT_STREQ(m->GetDestinatorAppClass(), "");
    // The text has 36 characters and the application class keeps the first 32, so "-cut" is
    // dropped.
    m->SetDestinatorAppClass("0123456789abcdef0123456789ABCDEF-cut");
    EXPECT_STREQ(m->GetDestinatorAppClass(), "0123456789abcdef0123456789ABCDEF");
    // Later queries reach the same extension; it is the object's.
    KROIGetCommMsg_var get(object);
    KROCommMsg* ext = get->GetIt();
    EXPECT_STREQ(ext->GetDestinatorAppClass(), "0123456789abcdef0123456789ABCDEF");
    // Both sides are converted to KROBaseUnknown handles, so this compares component identity: the
    // extension and the object it extends count as one.
    EXPECT_TRUE(KROBaseUnknown_var(m) == KROBaseUnknown_var(object));
    // Starting from the extension itself, the query must lead back to that same extension and not
    // to a new one.
    KROIGetCommMsg_var fromExt(static_cast<KROBaseUnknown*>(ext));
    EXPECT_EQ(fromExt->GetIt(), ext);
  }
  // The handles live in the inner block, so they are gone before the object's own reference is
  // dropped.
  object->Release();
}

TEST(CommMsg, SpecifierBitsFollowTheDestinationsSet) {
  KROMessageReceiver* object = new KROMessageReceiver;
  KROIGetCommMsg_var keep;
  KROCommMsg* m = CommMsgOf(object, &keep);
  ASSERT_NE(m, nullptr);
  char* text = nullptr;
  // Host and user fail while unset, but the domain getter below returns S_OK even then. Its return
  // code does not tell whether a domain was set; the specifier bit does.
  EXPECT_EQ(m->GetDestinatorHost(&text), E_FAIL);
  EXPECT_EQ(m->GetDestinatorUser(&text), E_FAIL);
  KROBusDescriptor domain = {{1, 2, 3, 4}}, out = {{0, 0, 0, 0}};
  EXPECT_EQ(m->GetDestinatorDomain(&out), S_OK);
  EXPECT_EQ(out, KROGetDefaultBus());  // not set: untouched
  m->SetDestinatorUser("someone");
  EXPECT_EQ(m->GetMessageSpecifiers(), KRO_BB_DEST_USER);
  m->SetDestinatorHost("somewhere");
  m->SetDestinatorDomain(domain);
  // Each setter adds its own bit and keeps those already there: first the user bit alone, then all
  // three.
  EXPECT_EQ(m->GetMessageSpecifiers(), KRO_BB_DEST_USER | KRO_BB_DEST_HOST | KRO_BB_DEST_DOMAIN);
  EXPECT_EQ(m->GetDestinatorDomain(&out), S_OK);
  EXPECT_EQ(out, domain);
  // The getter hands out a copy that the caller must release with free, as done below.
  ASSERT_EQ(m->GetDestinatorHost(&text), S_OK);
  EXPECT_STREQ(text, "somewhere");
  std::free(text);
  EXPECT_EQ(m->GetDestinatorUser(nullptr), S_OK);
  // With 1 as second argument the bits are replaced, so the three destination bits vanish. With 0,
  // as in the next call, they are added: 0x100 joins KRO_BB_WAITS_ANSWER. The stored texts survive
  // either way, which is why the extension below can still write them.
  m->SetMessageSpecifiers(KRO_BB_WAITS_ANSWER, 1);
  EXPECT_EQ(m->GetMessageSpecifiers(), KRO_BB_WAITS_ANSWER);
  m->SetMessageSpecifiers(0x100, 0);
  EXPECT_EQ(m->GetMessageSpecifiers(), KRO_BB_WAITS_ANSWER | 0x100u);
  // The extension area: user, host and domain, each when its bit is set.
  m->SetMessageSpecifiers(KRO_BB_DEST_USER | KRO_BB_DEST_HOST | KRO_BB_DEST_DOMAIN, 1);
  // The area is 50 bytes of user, 256 of host and 16 of domain: 50 + 256 + 16 = 322, with the host
  // at 50 and the domain at 306. The 0xEE filling exposes bytes that were never written; byte 49,
  // the last of the user field, must have become zero.
  std::vector<unsigned char> area(322, 0xEE);
  m->WriteExtension(area.data());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(area.data())), "someone");
  EXPECT_EQ(area[49], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(area.data() + 50)), "somewhere");
  EXPECT_EQ(std::memcmp(area.data() + 306, &domain, 16), 0);
  // The handle goes first, since it refers to an extension of the object released next.
  keep.Reset();
  object->Release();
}

TEST(CommMsg, CopiesOwnTheirTextsAndOnlyReceivedMessagesAnswer) {
  KROCommMsg* a = new KROCommMsg;
  a->SetDestinatorHost("host-a");
  a->SetDestinatorUser("user-a");
  // One copy comes from the constructor and one from assignment, as each must duplicate the texts
  // by itself.
  KROCommMsg* b = new KROCommMsg(*a);
  KROCommMsg* c = new KROCommMsg;
  *c = *a;
  // The source is released before the copies are read, so a copy that merely shared its pointers
  // would read freed memory here.
  a->Release();  // each copy releases its own texts once (checked by the sanitizers)
  char* text = nullptr;
  ASSERT_EQ(b->GetDestinatorHost(&text), S_OK);
  EXPECT_STREQ(text, "host-a");
  std::free(text);
  ASSERT_EQ(c->GetDestinatorUser(&text), S_OK);
  EXPECT_STREQ(text, "user-a");
  std::free(text);
  // Built locally: no connection to answer through.
  KROICommMsg_var answer(static_cast<KROBaseUnknown*>(c));
  // The message that answers is b, and c is only the reply handed to it. Being built here and not
  // received, b returns E_FAIL.
  EXPECT_EQ(b->Answers(answer), E_FAIL);
  answer.Reset();
  b->Release();
  c->Release();
}

TEST(Registrations, InterfacesCarryTheirIdentifiers) {
  struct Case {
    const char* name;
    KROGUID iid;
    const KROMetaClass* meta;
  } cases[] = {
      {"KROICommunicator", {0x8896B905, 0xC666, 0, {2, 0x80, 2, 0x0C, 0x81, 0, 0, 0}}, KROICommunicator::MetaObject()},
      {"KROICommunicatorLoop",
       {0x8AAFED57, 0x5113, 0, {2, 0x80, 2, 0x0C, 0x81, 0, 0, 0}},
       KROICommunicatorLoop::MetaObject()},
      {"KROICommMsg", {0x88AE2223, 0xA449, 0, {2, 0x80, 2, 0x0C, 0x81, 0, 0, 0}}, KROICommMsg::MetaObject()},
      {"KROIGetCommMsg", {0x8C8E3A55, 0x35C7, 0, {2, 0x80, 3, 0x0F, 0x1D, 0, 0, 0}}, KROIGetCommMsg::MetaObject()},
      {"KROIMessageReceiver",
       {0x889174DD, 0xC8FF, 0, {2, 0x80, 2, 0x0C, 0x81, 0, 0, 0}},
       KROIMessageReceiver::MetaObject()},
      {"KROIStreamMsg", {0x88AEF79E, 0xF0B3, 0, {2, 0x80, 2, 0x0C, 0x81, 0, 0, 0}}, KROIStreamMsg::MetaObject()},
      {"KROIBBStreamer", {0x8B92BE8F, 0x5B15, 0, {2, 0x80, 2, 0x0C, 0x81, 0, 0, 0}}, KROIBBStreamer::MetaObject()},
  };
  // Each interface is reached in three ways: by its own ClassId, by looking up the identifier and
  // by looking up the name. Both lookups must return the very same metaobject, hence the pointer
  // comparison.
  for (const Case& c : cases) {
    EXPECT_TRUE(c.meta->ClassId() == c.iid) << c.name;
    EXPECT_EQ(KROMetaClass::FindInterface(c.iid), c.meta) << c.name;
    EXPECT_EQ(KROMetaClass::Find(c.name), c.meta) << c.name;
    EXPECT_EQ(c.meta->GetKind(), KROMetaKindInterface) << c.name;
    EXPECT_STREQ(c.meta->GetFramework(), "System") << c.name;
  }
  // Only the message extension can be made through its metaobject.
  for (const char* name : {"KROBBMessage", "KROBBDataMessage", "KROBBServiceMsg", "KROBBServiceMsg_CreateExt",
                           "KROBBStreamImpl", "KROCommunicator", "KROCommunicatorFactory", "KROMessageReceiver"}) {
    const KROMetaClass* m = KROMetaClass::Find(name);
    ASSERT_NE(m, nullptr) << name;
    // The class is known by name, yet its metaobject creates nothing and returns null, so callers
    // must check the result of CreateItself.
    EXPECT_EQ(m->CreateItself(), nullptr) << name;
  }
  KROBaseUnknown* made = KROCommMsg::MetaObject()->CreateItself();
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->IsA(), "KROCommMsg");
  made->Release();
  // The late type names the class an extension is attached to. KROCommMsg is attached to
  // KROBaseUnknown, which fits the first test, where a plain receiver answers as a message.
  EXPECT_STREQ(KROMetaClass::Find("KROBBServiceMsg_CreateExt")->GetLateType(), "KROBBServiceMsg");
  EXPECT_STREQ(KROMetaClass::Find("KROCommMsg")->GetLateType(), "KROBaseUnknown");
  EXPECT_STREQ(KROMetaClass::Find("KROBBServiceMsg")->GetBase()->ClassName(), "KROBBMessage");
}

// The data is 276 bytes: the kind in 2 bytes, 2 zero bytes, the descriptor in 16 bytes at 4 and
// the text in 256 bytes at 20.
TEST(ServiceMsg, DataIsLaidOutAndReadBack) {
  KROBBServiceMsg* m = new KROBBServiceMsg;
  KROCommunicatorFactory* f = new KROCommunicatorFactory;
  KROBusDescriptor d = f->GetBusDescriptor("busA", nullptr);
  // GetBusDescriptor leaves word 0 at zero, which reads the same in any byte order.
  d.word[0] = 0x01020304;  // a non-zero word 0 travels in network order
  m->SetServiceKind(1);
  m->SetServiceDescriptor(d);
  m->SetServiceText(std::string(300, 'T').c_str());
  // Of the 300 characters 255 are kept, leaving one byte of the 256 for the terminator.
  EXPECT_EQ(std::strlen(m->GetServiceText()), 255u);
  char* data = nullptr;
  int length = 0;
  KROIStreamMsg_var stream(m);
  ASSERT_FALSE(stream.IsNull());
  ASSERT_EQ(stream->StreamData(&data, &length), S_OK);
  ASSERT_EQ(length, 276);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(data);
  EXPECT_EQ(kro_test_bus::Be16(b), 1);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(kro_test_bus::Be32(b + 4), 0x01020304u);
  // Words 1 to 3 hold name characters and travel byte for byte, unlike word 0, so the name is
  // readable at offset 8.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 8), 4), "busA");
  EXPECT_EQ(kro_test_bus::FieldText(b + 8, 12), "busA");
  EXPECT_EQ(b[20 + 254], 'T');
  EXPECT_EQ(b[20 + 255], 0);

  KROBBServiceMsg* back = new KROBBServiceMsg;
  // One byte short still returns S_OK, so the result does not show that the data was ignored; the
  // kind staying 0 does.
  EXPECT_EQ(back->UnstreamData(data, 275), S_OK);  // wrong length: fields kept
  EXPECT_EQ(back->GetServiceKind(), 0);
  EXPECT_EQ(back->UnstreamData(data, 276), S_OK);
  EXPECT_EQ(back->GetServiceKind(), 1);
  EXPECT_EQ(back->GetServiceDescriptor(), d);
  EXPECT_EQ(std::string(back->GetServiceText()), std::string(255, 'T'));
  // The buffer goes back to the message that made it, with the same length, and only after the
  // second message has read from it.
  stream->FreeStreamData(data, length);

  // Preparing addresses it to the daemon.
  EXPECT_EQ(stream->PrepareToSend(), S_OK);
  KROICommMsg_var msg(m);
  EXPECT_STREQ(msg->GetMessageClass(), "KROBBServiceMsg");
  EXPECT_STREQ(msg->GetDestinatorAppClass(), "KROPyx_Backbone_Bus");
  stream.Reset();
  msg.Reset();
  m->Release();
  back->Release();
  f->Release();

  // Made by name, through its creation extension.
  void* out = nullptr;
  ASSERT_EQ(KROCreateClassInstance("KROBBServiceMsg", nullptr, 0, KROICommMsg::ClassId(), &out), S_OK);
  KROBaseUnknown* made = static_cast<KROBaseUnknown*>(out);
  // The returned pointer is the requested interface, so GetImpl(0) is used to reach the object
  // whose class is checked.
  EXPECT_STREQ(made->GetImpl(0)->IsA(), "KROBBServiceMsg");
  made->Release();
}

TEST(BusDescriptor, NamesArePackedAfterAZeroWord) {
  KROCommunicatorFactory* f = new KROCommunicatorFactory;
  EXPECT_EQ(f->GetBusDescriptor(nullptr, nullptr), KROGetDefaultBus());
  // Without a name the host has no effect and the default bus is returned.
  EXPECT_EQ(f->GetBusDescriptor(nullptr, "somehost"), KROGetDefaultBus());
  struct Case {
    const char* name;
    const char* host;
    // Twelve compared bytes plus the literal's own terminator.
    const char bytes[13];
  } cases[] = {
      {"abcdef", nullptr, "abcdef\0\0\0\0\0\0"},
      {"abcdef", "otherhost", "abcdef\0\0\0\0\0\0"},
      {"abcdefghijklmno", nullptr, "abcdefghijkl"},
      {"", nullptr, "\0\0\0\0\0\0\0\0\0\0\0\0"},
  };
  // Twelve name bytes fit in words 1 to 3: a name of 15 characters is cut to "abcdefghijkl", a
  // shorter one is padded with zeros, and the host changes nothing.
  for (const Case& c : cases) {
    KROBusDescriptor d = f->GetBusDescriptor(c.name, c.host);
    EXPECT_EQ(d.word[0], 0u) << c.name;
    EXPECT_EQ(std::memcmp(&d.word[1], c.bytes, 12), 0) << c.name;
  }
  // Word by word: characters 1-4 in word 1, 5-6 and two zero bytes in word 2, word 3 zero.
  KROBusDescriptor six = f->GetBusDescriptor("abcdef", nullptr);
  // Copying characters into the expected words keeps the comparison independent of the machine's
  // byte order.
  uint32_t w1, w2;
  std::memcpy(&w1, "abcd", 4);
  std::memcpy(&w2, "ef\0\0", 4);
  EXPECT_EQ(six.word[1], w1);
  EXPECT_EQ(six.word[2], w2);
  EXPECT_EQ(six.word[3], 0u);
  f->Release();
}

TEST(HeaderCheck, ReceivedBuffersAreCheckedBeforeAnyRead) {
  auto message = [](uint32_t dataLength, uint32_t specifiers) {
    kro_test_bus::MessageSpec s;
    s.msg = "MsgX";
    s.app = "AppB";
    s.specifiers = specifiers;
    s.data.assign(dataLength, 0xAB);
    return kro_test_bus::BuildMessage(s);
  };
  Bytes good = message(10, 0), withUser = message(10, KRO_BB_DEST_USER), empty = message(0, 0);
  Bytes shortSz = good;
  // Offset 152 holds the total size, header included; 100 is less than the 168-byte header alone.
  kro_test_bus::PutBe32(shortSz.data() + 152, 100);
  Bytes pastBytes = good;
  // The message has 168 + 10 = 178 bytes but now announces 179.
  kro_test_bus::PutBe32(pastBytes.data() + 152, 168 + 11);
  Bytes badVersion = good;
  badVersion[1] = 2;
  Bytes badHsz = good;
  badHsz[3] = 160;
  Bytes bitsWithoutExtension = good;
  // Only the bits at offset 156 change. A host field takes 256 bytes, and just 10 follow the
  // header.
  kro_test_bus::PutBe32(bitsWithoutExtension.data() + 156, KRO_BB_DEST_HOST);
  struct Case {
    const char* what;
    Bytes bytes;
    // The length is kept apart from the bytes so that a case can present a good buffer as cut
    // short.
    size_t length;
    int32_t rc;
    uint32_t offset, dataLength;
  } cases[] = {
      {"good", good, good.size(), 0, 168, 10},
      {"extension of the received bits", withUser, withUser.size(), 0, 218, 10},
      {"no data", empty, empty.size(), 0, 168, 0},
      {"truncated header", good, 100, E_FAIL, 0, 0},
      {"fewer bytes than announced", good, good.size() - 1, E_FAIL, 0, 0},
      {"sz below 168", shortSz, shortSz.size(), E_FAIL, 0, 0},
      {"sz past the bytes", pastBytes, pastBytes.size(), E_FAIL, 0, 0},
      {"version", badVersion, badVersion.size(), E_FAIL, 0, 0},
      {"header size", badHsz, badHsz.size(), E_FAIL, 0, 0},
      {"bits announce a missing extension", bitsWithoutExtension, bitsWithoutExtension.size(), E_FAIL, 0, 0},
  };
  for (const Case& c : cases) {
    KROBackboneMessageView v;
    // A user extension moves the data from 168 to 168 + 50 = 218. When the check fails, offset and
    // length must both be zero.
    EXPECT_EQ(KROBackboneCheckMessage(c.bytes.data(), c.length, &v), c.rc) << c.what;
    EXPECT_EQ(v.dataOffset, c.offset) << c.what;
    EXPECT_EQ(v.dataLength, c.dataLength) << c.what;
    if (c.rc == 0) {
      EXPECT_STREQ(v.messageClass, "MsgX");
      EXPECT_STREQ(v.appClass, "AppB");
    }
  }
  // Names that fill their fields come back terminated.
  kro_test_bus::MessageSpec s;
  // 64 and 32 characters leave no room for a terminator in the message, so the view has to add
  // one.
  s.msg = std::string(64, 'm');
  s.app = std::string(32, 'a');
  Bytes full = kro_test_bus::BuildMessage(s);
  KROBackboneMessageView v;
  ASSERT_EQ(KROBackboneCheckMessage(full.data(), full.size(), &v), 0);
  EXPECT_EQ(std::string(v.messageClass), std::string(64, 'm'));
  EXPECT_EQ(std::string(v.appClass), std::string(32, 'a'));
}

TEST(MessageClasses, OnlyAdmittedClassesAreReceivable) {
  EXPECT_EQ(KROBusIsMessageClassRegistered("KROBBServiceMsg"), 1);
  EXPECT_EQ(KROBusIsMessageClassRegistered("MsgX"), 1);
  EXPECT_EQ(KROBusIsMessageClassRegistered("MsgHidden"), 0);  // creatable, never admitted
  // A known class that is not admitted as a message class is refused like an unknown name.
  EXPECT_EQ(KROBusIsMessageClassRegistered("KROMessageReceiver"), 0);
  EXPECT_EQ(KROBusRegisterMessageClass(""), E_FAIL);
  EXPECT_EQ(KROBusRegisterMessageClass(nullptr), E_FAIL);
}

}  // namespace
