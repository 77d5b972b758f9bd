// Tests of the library XML reader: navigation and the bookkeeping of what was read, the typed attribute
// reads, and whole libraries read from ".sli" documents, well-formed, malformed and hostile.
#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccBufferedString.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/tests/ccLibTestClasses.h"
#include "Common/CommonCore/tests/ccLibTestSupport.h"
#include "Common/CommonCore/tests/ccTestHost.h"
#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccLibXmlDeserializer_test
{
    using namespace ::ccLibTest;

    // ---- Classes read by these tests ----

    // The abstract root of the clips ("XmlClip", XML "clip"); its name node follows the type header.
    struct XmlClip
    {
        virtual ~XmlClip() = default;
        ccLibName name;
    };

    // "XmlAnimation", XML "animation".
    struct XmlAnimation : XmlClip
    {
        int32_t frames = 0;
    };

    // "XmlSound", XML "sound".
    struct XmlSound : XmlClip
    {
        int32_t volume = 0;
    };

    // The root class of the libraries read here ("XmlReadHolder", also its XML name).
    struct XmlReadHolder
    {
        virtual ~XmlReadHolder() = default;
        int32_t count = 0;
        ccLibString title;
        ccLibPtr<TestPoint> point;
        ccLibPolyPtr<XmlClip> clip;
        ccLibLinkOrPtr<TestPoint> linkPoint;
        ccLibLinkOrPolyPtr<XmlClip> linkClip;
        ccLibArray<TestPoint> points;
        ccLibPointerArray<XmlClip> clips;
        ccLibLinkOrPolyArray<XmlClip> entries;
        ccLibPointerCollection<XmlClip> named;
        ccLibRuntimePtr<void> runtime;
    };

    // An embedded object that is optional: it must be present all the same.
    struct XmlFramed
    {
        TestPoint origin;
    };

    // A class that holds itself, for nesting as deep as a document goes.
    struct XmlChain
    {
        ccLibPtr<XmlChain> next;
    };

    // Fields of versions 1-2 and from version 3 on, both required.
    struct XmlVersioned
    {
        int32_t early = 0;
        int32_t late = 0;
    };

    // A class read only from version 5 on.
    struct XmlFuture
    {
        int32_t value = 0;
    };

    namespace
    {
        template <typename T>
        void constructInPlace(void* buffer)
        {
            ::new (buffer) T();
        }

        ccAVLTreeNode* clipNameAccessor(void* item) { return &static_cast<XmlClip*>(item)->name; }
        const ccLibNameAccessor kClipNameAccessor = clipNameAccessor;

        const char* untitled(void*) { return "untitled"; }
        const char* setLateDefault(void* value)
        {
            *static_cast<int32_t*>(value) = 33;
            return nullptr;
        }

        constexpr ccLibVersionRange kVersions1To2 = {2, 1, 0};
        constexpr ccLibVersionRange kVersions3On = {0, 3, 0};
        constexpr ccLibVersionRange kVersions5On = {0, 5, 0};
    }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

    ccLibType s_xmlClipType("XmlClip", "clip", sizeof(XmlClip), constructInPlace<XmlClip>, nullptr, 1, kAnyVersion, nullptr, nullptr,
                            nullptr, nullptr);
    ccLibField s_xmlClipName(&s_xmlClipType, "name", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(XmlClip, name), 1,
                             kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibType s_xmlAnimationType("XmlAnimation", "animation", sizeof(XmlAnimation), constructInPlace<XmlAnimation>, &s_xmlClipType, 0,
                                 kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibField s_xmlAnimationFrames(&s_xmlAnimationType, "frames", &Int32FieldType::s_instance, nullptr, nullptr,
                                    offsetof(XmlAnimation, frames), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibType s_xmlSoundType("XmlSound", "sound", sizeof(XmlSound), constructInPlace<XmlSound>, &s_xmlClipType, 0, kAnyVersion, nullptr,
                             nullptr, nullptr, nullptr);
    ccLibField s_xmlSoundVolume(&s_xmlSoundType, "volume", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(XmlSound, volume), 0,
                                kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_xmlReadHolderType("XmlReadHolder", "XmlReadHolder", sizeof(XmlReadHolder), constructInPlace<XmlReadHolder>, nullptr, 0,
                                  kAnyVersion, ".xrh", nullptr, nullptr, nullptr);

#define READ_HOLDER_FIELD(NAME, KIND, SUBTYPE, REQUIRED, ACCESSOR)                                                                         \
    ccLibField s_xmlReadHolder_##NAME(&s_xmlReadHolderType, #NAME, &KIND::s_instance, SUBTYPE, nullptr, offsetof(XmlReadHolder, NAME),     \
                                      REQUIRED, kAnyVersion, nullptr, nullptr, ACCESSOR, nullptr, 0);

    READ_HOLDER_FIELD(count, Int32FieldType, nullptr, 1, nullptr)
    ccLibField s_xmlReadHolder_title(&s_xmlReadHolderType, "title", &ccLibFieldTypeString::s_instance, nullptr, nullptr,
                                     offsetof(XmlReadHolder, title), 0, kAnyVersion, untitled, nullptr, nullptr, nullptr, 0);
    READ_HOLDER_FIELD(point, ccLibFieldTypePtr, &s_pointType, 0, nullptr)
    READ_HOLDER_FIELD(clip, ccLibFieldTypePolyPtr, &s_xmlClipType, 0, nullptr)
    READ_HOLDER_FIELD(linkPoint, ccLibFieldTypeLinkOrPtr, &s_pointType, 0, nullptr)
    READ_HOLDER_FIELD(linkClip, ccLibFieldTypeLinkOrPolyPtr, &s_xmlClipType, 0, nullptr)
    READ_HOLDER_FIELD(points, ccLibFieldTypeArray, &s_pointType, 1, nullptr)
    READ_HOLDER_FIELD(clips, ccLibFieldTypePointerArray, &s_xmlClipType, 0, nullptr)
    READ_HOLDER_FIELD(entries, ccLibFieldTypeLinkOrPolyArray, &s_xmlClipType, 0, nullptr)
    READ_HOLDER_FIELD(named, ccLibFieldTypePointerCollection, &s_xmlClipType, 0, &kClipNameAccessor)
    READ_HOLDER_FIELD(runtime, ccLibFieldTypeRuntimePtr, nullptr, 0, nullptr)

#undef READ_HOLDER_FIELD

    ccLibType s_xmlFramedType("XmlFramed", "XmlFramed", sizeof(XmlFramed), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr,
                              nullptr);
    ccLibField s_xmlFramedOrigin(&s_xmlFramedType, "origin", &ccLibFieldTypeObject::s_instance, &s_pointType, nullptr,
                                 offsetof(XmlFramed, origin), 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_xmlChainType("XmlChain", "XmlChain", sizeof(XmlChain), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr,
                             nullptr);
    ccLibField s_xmlChainNext(&s_xmlChainType, "next", &ccLibFieldTypePtr::s_instance, &s_xmlChainType, nullptr, offsetof(XmlChain, next),
                              0, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_xmlVersionedType("XmlVersioned", "XmlVersioned", sizeof(XmlVersioned), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr,
                                 nullptr, nullptr);
    ccLibField s_xmlVersionedEarly(&s_xmlVersionedType, "early", &Int32FieldType::s_instance, nullptr, nullptr,
                                   offsetof(XmlVersioned, early), 1, kVersions1To2, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_xmlVersionedLate(&s_xmlVersionedType, "late", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(XmlVersioned, late),
                                  1, kVersions3On, setLateDefault, nullptr, nullptr, nullptr, 0);

    ccLibType s_xmlFutureType("XmlFuture", "XmlFuture", sizeof(XmlFuture), nullptr, nullptr, 0, kVersions5On, nullptr, nullptr, nullptr,
                              nullptr);
    ccLibField s_xmlFutureValue(&s_xmlFutureType, "value", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(XmlFuture, value), 0,
                                kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

#pragma GCC diagnostic pop

    namespace
    {
        using Vectormath::Aos::Matrix4;
        using Vectormath::Aos::Vector3;
        using Vectormath::Aos::Vector4;

        class ccLibXmlDeserializerTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                ccTestHost::reset();
                m_liveAtStart = ccTestHost::liveBlocks();
            }
            void TearDown() override
            {
                // The image's string pool keeps its entry blocks on the general heap until it is cleared.
                m_image.clear();
                ccTestHost::failNextAllocations(0);
                EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
            }

            struct Loaded
            {
                const ccLibType* type = nullptr;
                void* object = nullptr;
            };

            // Reads a whole library from the document as the library manager does.
            Loaded load(const Element& document, int32_t version = 0)
            {
                ccLibXmlDeserializer reader(makeDocument(document), true);
                reader.setLoadState(&m_state);
                reader.setVersion(version);
                Loaded loaded;
                loaded.object = reader.readLibrary(loaded.type);
                return loaded;
            }

            XmlReadHolder* loadHolder(const Element& document)
            {
                Loaded loaded = load(document);
                EXPECT_EQ(loaded.type, &s_xmlReadHolderType);
                return static_cast<XmlReadHolder*>(loaded.object);
            }

            // A library document whose root holds only what is required.
            static Element& holderRoot(Element& document) { return document.child("XmlReadHolder").attr("count", "1"); }

            bool inImage(const void* address) const
            {
                const uint8_t* base = static_cast<const uint8_t*>(m_image.getBase());
                const uint8_t* at = static_cast<const uint8_t*>(address);
                return at >= base && at < base + m_image.getUsedSize();
            }

            ccLinearAllocator m_image;
            ccLibLoadState m_state{&m_image, nullptr, nullptr};
            int64_t m_liveAtStart = 0;
        };

        // A document with one element "root" holding the given attributes and child elements.
        Element rootWith(const std::vector<std::pair<std::string, std::string>>& attributes, const std::vector<std::string>& children = {})
        {
            Element document;
            Element& root = document.child("root");
            for (const auto& attribute : attributes)
                root.attr(attribute.first, attribute.second);
            for (const std::string& child : children)
                root.child(child);
            return document;
        }
    }

    // ---- Construction and navigation ----

    TEST_F(ccLibXmlDeserializerTest, TheConstructorEntersTheRootOnlyWhenAsked)
    {
        Element document;
        Element& root = document.child("root");
        for (int i = 0; i < 33; ++i)
            root.attr("a" + std::to_string(i), "1");
        root.child("one");
        root.child("two");
        document.child("second");

        ccLibXmlDeserializer entered(makeDocument(document), true);
        ASSERT_NE(entered.getCurrentElement(), nullptr);
        EXPECT_STREQ(entered.getElementName(), "root");
        ASSERT_EQ(entered.getContexts().size(), 1u);
        const ccLibXmlDeserializer::ccElementContext& context = entered.getContexts()[0];
        EXPECT_EQ(context.m_element, entered.getCurrentElement());
        EXPECT_EQ(context.m_childElementCount, 2u);
        EXPECT_EQ(context.m_attributeCount, 33u);
        ASSERT_EQ(context.m_childBits.size(), 1u);
        ASSERT_EQ(context.m_attributeBits.size(), 2u) << "ceil(33 / 32) words";
        EXPECT_EQ(context.m_childBits[0], 0u);
        EXPECT_EQ(context.m_attributeBits[0], 0u);
        EXPECT_EQ(context.m_attributeBits[1], 0u);

        ccLibXmlDeserializer notEntered(makeDocument(document), false);
        EXPECT_EQ(notEntered.getCurrentElement(), nullptr);
        EXPECT_TRUE(notEntered.getContexts().empty());
        EXPECT_EQ(notEntered.getElementName(), nullptr);
        EXPECT_EQ(notEntered.getElementCount(nullptr), 2u) << "before the root, the document's elements";
        EXPECT_TRUE(notEntered.enterElement("SECOND"));
        EXPECT_STREQ(notEntered.getElementName(), "second");

        ccLibXmlDeserializer empty(makeDocument(Element()), true);
        EXPECT_EQ(empty.getCurrentElement(), nullptr);
        EXPECT_FALSE(empty.leaveElement(true));

        ccLibXmlDeserializer none(nullptr, true);
        EXPECT_FALSE(none.enterElement("root"));
        none.enterFirstElement();
        EXPECT_EQ(none.getCurrentElement(), nullptr);
        EXPECT_EQ(none.getElementCount(nullptr), 0u);
    }

    TEST_F(ccLibXmlDeserializerTest, EnterElementTakesTheFirstMatchByNameOrPathIgnoringCase)
    {
        Element document;
        Element& root = document.child("root");
        root.child("a").attr("which", "first").child("inner").attr("deep", "1");
        root.child("B");
        root.child("A").attr("which", "second");

        ccLibXmlDeserializer reader(makeDocument(document), true);
        EXPECT_EQ(reader.getElementCount(nullptr), 3u);
        EXPECT_EQ(reader.getElementCount("a"), 2u);
        EXPECT_EQ(reader.getElementCount("missing"), 0u);
        EXPECT_FALSE(reader.enterElement("missing"));
        EXPECT_FALSE(reader.enterElement(nullptr));
        EXPECT_STREQ(reader.getElementName(), "root") << "a failed enter changes nothing";

        ASSERT_TRUE(reader.enterElement("A"));
        EXPECT_STREQ(reader.getIdOrName(), nullptr);
        bool found = false;
        ccString which;
        EXPECT_TRUE(reader.read("which", which, found));
        EXPECT_STREQ(which.c_str(), "first") << "the first element of that name";
        EXPECT_FALSE(reader.leaveElement(true)) << "its child was not read";

        ccLibXmlDeserializer byPath(makeDocument(document), true);
        ASSERT_TRUE(byPath.enterElement("A/INNER"));
        EXPECT_STREQ(byPath.getElementName(), "inner");
        EXPECT_EQ(byPath.getContexts().size(), 2u) << "a path enters its last element only";
        EXPECT_FALSE(byPath.enterElement("x/inner"));
    }

    TEST_F(ccLibXmlDeserializerTest, LeavingAnswersWhetherEveryAttributeAndChildElementWasRead)
    {
        Element document;
        Element& root = document.child("root");
        root.attr("r", "1");
        root.child("first").attr("x", "1").child("leaf");
        root.child("second");

        ccLibXmlDeserializer reader(makeDocument(document), true);
        ASSERT_TRUE(reader.enterElement("first"));
        ccXmlElement* first = reader.getCurrentElement();
        EXPECT_FALSE(reader.leaveElement(true)) << "attribute x and element leaf unread";
        EXPECT_EQ(reader.getCurrentElement(), first) << "an incomplete element stays current";
        EXPECT_EQ(reader.getContexts().size(), 1u) << "its context was dropped all the same";
        EXPECT_EQ(reader.getContexts()[0].m_childBits[0], 1u) << "and its place in the parent marked";

        // The caller abandons the read now; reads on the element left current must not mark the parent's bits.
        Element& wide = root.child("wide");
        for (int i = 0; i < 40; ++i)
            wide.attr("w" + std::to_string(i), "1");
        wide.child("leaf");
        ccLibXmlDeserializer abandoned(makeDocument(document), true);
        ASSERT_TRUE(abandoned.enterElement("wide"));
        EXPECT_FALSE(abandoned.leaveElement(true));
        bool found = false;
        int32_t value = 0;
        EXPECT_TRUE(abandoned.read("w0", value, found));
        EXPECT_TRUE(abandoned.read("w39", value, found));
        abandoned.markAllAttributesRead();
        EXPECT_EQ(abandoned.getContexts()[0].m_attributeBits[0], 0u) << "the root's attribute r is still unread";
        EXPECT_FALSE(abandoned.leaveElement(true));
        root.children.pop_back();

        ccLibXmlDeserializer complete(makeDocument(document), true);
        ASSERT_TRUE(complete.enterElement("first"));
        EXPECT_TRUE(complete.markAttributeRead("X"));
        ASSERT_TRUE(complete.enterElement("leaf"));
        EXPECT_TRUE(complete.leaveElement(true));
        EXPECT_STREQ(complete.getElementName(), "first");
        EXPECT_TRUE(complete.leaveElement(true));
        EXPECT_EQ(complete.getCurrentElement(), complete.getContexts()[0].m_element);
        EXPECT_FALSE(complete.markAttributeRead("missing"));
        complete.markAllAttributesRead();
        ASSERT_TRUE(complete.enterElement("second"));
        EXPECT_TRUE(complete.leaveElement(true));
        EXPECT_EQ(complete.getCurrentElement(), complete.getContexts()[0].m_element);
        EXPECT_TRUE(complete.leaveElement(true)) << "the root was read whole";
        EXPECT_EQ(complete.getCurrentElement(), nullptr);
        EXPECT_EQ(complete.getContexts().size(), 1u) << "the root's context is never popped";
        EXPECT_FALSE(complete.leaveElement(true)) << "nothing is current any more";

        ccLibXmlDeserializer unread(makeDocument(document), true);
        EXPECT_FALSE(unread.leaveElement(true)) << "the root's content was not read";
        EXPECT_EQ(unread.getCurrentElement(), nullptr) << "leaving the root clears the current element whatever the answer";

        ccLibXmlDeserializer noPop(makeDocument(document), true);
        ASSERT_TRUE(noPop.enterElement("second"));
        EXPECT_TRUE(noPop.leaveElement(false));
        EXPECT_EQ(noPop.getCurrentElement(), nullptr);
        EXPECT_EQ(noPop.getContexts().size(), 2u);
    }

    TEST_F(ccLibXmlDeserializerTest, NextElementWalksTheSiblingsAndStopsAtUnreadContent)
    {
        Element document;
        Element& root = document.child("root");
        root.child("item").attr("v", "1");
        root.child("other");
        root.child("item").attr("v", "3");

        ccLibXmlDeserializer reader(makeDocument(document), true);
        reader.enterFirstElement();
        std::vector<std::string> visited;
        do
        {
            visited.push_back(reader.getElementName());
            reader.markAllAttributesRead();
        } while (reader.nextElement());
        EXPECT_EQ(visited, (std::vector<std::string>{"item", "other", "item"}));
        EXPECT_EQ(reader.getContexts().back().m_position, 2u);
        EXPECT_TRUE(reader.leaveElement(true));
        EXPECT_TRUE(reader.leaveElement(true)) << "every item was visited and left";

        ccLibXmlDeserializer unread(makeDocument(document), true);
        unread.enterFirstElement();
        ccXmlElement* first = unread.getCurrentElement();
        EXPECT_FALSE(unread.nextElement()) << "v of the first item was not read";
        EXPECT_EQ(unread.getCurrentElement(), first);
    }

    TEST_F(ccLibXmlDeserializerTest, GetIdOrNameTakesTheFirstAttributeWithEitherPrefix)
    {
        struct Case
        {
            std::vector<std::pair<std::string, std::string>> attributes;
            const char* expected;
        };
        const Case cases[] = {
            {{{"identifier", "first"}, {"name", "second"}}, "first"},
            {{{"value", "1"}, {"Name", "named"}}, "named"},
            {{{"nameless", "prefix"}, {"id", "id"}}, "prefix"},
            {{{"i", "short"}, {"nam", "short"}}, nullptr},
            {{}, nullptr},
        };
        for (const Case& c : cases)
        {
            ccLibXmlDeserializer reader(makeDocument(rootWith(c.attributes)), true);
            const char* value = reader.getIdOrName();
            if (c.expected == nullptr)
            {
                EXPECT_EQ(value, nullptr);
            }
            else
            {
                EXPECT_STREQ(value, c.expected);
            }
        }
    }

    TEST_F(ccLibXmlDeserializerTest, SourceFileAndLineComeFromTheCurrentElement)
    {
        ccXmlDocument* document = makeDocument(rootWith({}));
        ccXmlElement* root = document->getFirstElementChild();
        root->setSourceFile("levels/forest.sli");
        root->setSourceLine(42);
        ccLibXmlDeserializer reader(document, true);
        EXPECT_STREQ(reader.getSourceFile(), "levels/forest.sli");
        EXPECT_EQ(reader.getSourceLine(), 42u);
        reader.leaveElement(false);
        EXPECT_EQ(reader.getSourceFile(), nullptr);
        EXPECT_EQ(reader.getSourceLine(), 0u);
    }

    // ---- Attribute reads ----

    TEST_F(ccLibXmlDeserializerTest, ReadTextNeedsRoomForTheTerminator)
    {
        ccLibXmlDeserializer reader(makeDocument(rootWith({{"text", "hello"}, {"empty", ""}})), true);
        uint32_t length = 99;
        EXPECT_TRUE(reader.getAttributeLength("TEXT", length));
        EXPECT_EQ(length, 5u);
        EXPECT_FALSE(reader.getAttributeLength("missing", length));
        EXPECT_EQ(reader.getContexts()[0].m_attributeBits[0], 0u) << "asking the length reads nothing";

        char buffer[8];
        std::memset(buffer, 'x', sizeof(buffer));
        bool found = false;
        EXPECT_FALSE(reader.readText("text", buffer, 5, found)) << "exactly as long as the text";
        EXPECT_TRUE(found);
        EXPECT_EQ(reader.getContexts()[0].m_attributeBits[0], 1u) << "marked read although the copy failed";
        EXPECT_FALSE(reader.readText("text", nullptr, 8, found));
        EXPECT_TRUE(reader.readText("text", buffer, 6, found));
        EXPECT_STREQ(buffer, "hello");

        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_TRUE(reader.readText("empty", buffer, 1, found));
        EXPECT_TRUE(found);
        EXPECT_STREQ(buffer, "") << "an empty text still gives a terminated buffer";
        EXPECT_FALSE(reader.readText("missing", buffer, 8, found));
        EXPECT_FALSE(found);
        EXPECT_TRUE(reader.leaveElement(true));
    }

    TEST_F(ccLibXmlDeserializerTest, IntegerReadsParseTrimAndRefuseWhatDoesNotFit)
    {
        ccLibXmlDeserializer reader(makeDocument(rootWith({{"minus", "-1"},
                                                           {"seven", " 7 "},
                                                           {"big", "300"},
                                                           {"huge", "18446744073709551615"},
                                                           {"top", "4294967295"},
                                                           {"over", "4294967296"},
                                                           {"low", "-9223372036854775808"},
                                                           {"word", "abc"}})),
                                    true);
        bool found = false;
        int32_t i32 = 0;
        EXPECT_TRUE(reader.read("minus", i32, found));
        EXPECT_EQ(i32, -1);
        uint32_t u32 = 5;
        EXPECT_FALSE(reader.read("minus", u32, found)) << "a negative number is refused";
        EXPECT_TRUE(found);
        EXPECT_EQ(u32, 5u) << "and the destination kept";
        EXPECT_TRUE(reader.read("seven", u32, found));
        EXPECT_EQ(u32, 7u);
        EXPECT_TRUE(reader.read("top", u32, found)) << "every text the writer's \"%u\" gives reads back";
        EXPECT_EQ(u32, 4294967295u);
        EXPECT_FALSE(reader.read("over", u32, found));
        EXPECT_EQ(u32, 4294967295u);
        int8_t i8 = 0;
        EXPECT_TRUE(reader.read("big", i8, found));
        EXPECT_EQ(i8, 44) << "the low byte of 300";
        EXPECT_TRUE(reader.read("minus", i8, found));
        EXPECT_EQ(i8, -1);
        uint64_t u64 = 0;
        EXPECT_TRUE(reader.read("huge", u64, found));
        EXPECT_EQ(u64, 18446744073709551615ull);
        int64_t i64 = 0;
        EXPECT_TRUE(reader.read("low", i64, found));
        EXPECT_EQ(i64, INT64_MIN);
        EXPECT_FALSE(reader.read("word", i32, found));
        EXPECT_TRUE(found);
        EXPECT_FALSE(reader.read("absent", i32, found));
        EXPECT_FALSE(found);

        // The second set reads alike.
        int8_t twin = 0;
        EXPECT_TRUE(reader.readValue("big", twin, found));
        EXPECT_EQ(twin, 44);
        EXPECT_FALSE(reader.readValue("minus", u32, found));
        EXPECT_TRUE(reader.leaveElement(true)) << "every attribute was read, parsed or not";
    }

    TEST_F(ccLibXmlDeserializerTest, FloatBoolTextAndVectorReads)
    {
        ccLibXmlDeserializer reader(makeDocument(rootWith({{"f", "2.5"},
                                                           {"comma", "2,5"},
                                                           {"flag", " TRUE "},
                                                           {"bad", "yes"},
                                                           {"v2", "1; 2"},
                                                           {"v3", "1.5, 2.5, -3"},
                                                           {"v4", "1; 2; 3; 4"},
                                                           {"whole", "1.9; 2.5; -3.7"},
                                                           {"whole4", "1.9; 2.5; -3.7; 255"},
                                                           {"m", "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16"},
                                                           {"file", "Sky_Box.PGZ"},
                                                           {"text", "a longer text than thirty-two characters"}})),
                                    true);
        bool found = false;
        float f = 0.0f;
        EXPECT_TRUE(reader.read("f", f, found));
        EXPECT_EQ(f, 2.5f);
        EXPECT_FALSE(reader.read("comma", f, found)) << "',' is no decimal separator";
        bool flag = false;
        EXPECT_TRUE(reader.read("flag", flag, found));
        EXPECT_TRUE(flag);
        EXPECT_FALSE(reader.read("bad", flag, found));
        Vector2f v2;
        EXPECT_TRUE(reader.read("v2", v2, found));
        EXPECT_EQ(v2.x, 1.0f);
        EXPECT_EQ(v2.y, 2.0f);
        Vector3 v3;
        EXPECT_TRUE(reader.read("v3", v3, found));
        EXPECT_EQ(v3.getZ(), -3.0f);
        Vector4 v4;
        EXPECT_TRUE(reader.read("v4", v4, found));
        EXPECT_EQ(v4.getW(), 4.0f);
        Vector3 whole;
        EXPECT_TRUE(reader.readIntegralVector("whole", whole, found));
        EXPECT_EQ(whole.getX(), 1.0f);
        EXPECT_EQ(whole.getY(), 2.0f);
        EXPECT_EQ(whole.getZ(), -3.0f);
        Vector4 whole4;
        EXPECT_TRUE(reader.readIntegralVectorValue("whole4", whole4, found));
        EXPECT_EQ(whole4.getX(), 1.0f);
        EXPECT_EQ(whole4.getW(), 255.0f);
        Matrix4 m;
        EXPECT_TRUE(reader.read("m", m, found));
        EXPECT_EQ(m.getElem(1, 0), 2.0f) << "row by row: row 0, column 1";
        EXPECT_EQ(m.getElem(0, 3), 13.0f);
        ccFileName file;
        EXPECT_TRUE(reader.read("file", file, found));
        EXPECT_STREQ(file.c_str(), "sky_box.pgz");
        ccBufferedString<32> shortText;
        EXPECT_TRUE(reader.read("text", shortText, found));
        ccBufferedString<64> text;
        EXPECT_TRUE(reader.readValue("text", text, found));
        EXPECT_STREQ(text.c_str(), "a longer text than thirty-two characters");
        EXPECT_TRUE(reader.leaveElement(true));
    }

    TEST_F(ccLibXmlDeserializerTest, EnumerationsAndFlagSetsReadThroughTheTokenDictionary)
    {
        const ccTokenDictionaryBase<unsigned int> kTokens[] = {{"A", 1}, {"B", 4}, {nullptr, 99}};
        const ccTokenDictionaryBase<uint64_t> kWide[] = {{"Low", 1}, {"High", 1ull << 40}, {nullptr, 0}};
        ccLibXmlDeserializer reader(
            makeDocument(
                rootWith({{"one", "b"}, {"set", "A | B"}, {"bad", "C"}, {"badSet", "A | C"}, {"wide", "high | low"}, {"wideOne", "HIGH"}})),
            true);
        bool found = false;
        uint32_t value = 0;
        EXPECT_TRUE(reader.readEnum("one", value, kTokens, false, found));
        EXPECT_EQ(value, 4u);
        EXPECT_TRUE(reader.readEnum("set", value, kTokens, true, found));
        EXPECT_EQ(value, 5u);
        EXPECT_FALSE(reader.readEnum("set", value, kTokens, false, found)) << "a set is no single token";
        EXPECT_FALSE(reader.readEnum("bad", value, kTokens, false, found));
        EXPECT_TRUE(found);
        EXPECT_EQ(value, 99u) << "the dictionary's default, as its lookup left it";
        EXPECT_FALSE(reader.readEnum("badSet", value, kTokens, true, found));
        EXPECT_EQ(value, 1u);
        EXPECT_FALSE(reader.readEnum("one", value, nullptr, false, found));
        EXPECT_FALSE(reader.readEnum("absent", value, kTokens, false, found));
        EXPECT_FALSE(found);
        uint64_t wide = 0;
        EXPECT_TRUE(reader.readEnum("wide", wide, kWide, true, found));
        EXPECT_EQ(wide, (1ull << 40) | 1ull);
        EXPECT_TRUE(reader.readEnum("wideOne", wide, kWide, false, found));
        EXPECT_EQ(wide, 1ull << 40);
        EXPECT_TRUE(reader.leaveElement(true));
    }

    // ---- Whole libraries ----

    TEST_F(ccLibXmlDeserializerTest, ALibraryIsReadIntoObjectsInTheImage)
    {
        Element document;
        Element& root = holderRoot(document).attr("title", "Forest");
        root.child("point").attr("x", "3").attr("y", "4");
        root.child("clip").child("Sound").attr("name", "wind").attr("volume", "8");
        root.child("linkPoint").attr("libraryLink", "shared_point");
        root.child("linkClip").child("animation").attr("name", "walk").attr("frames", "12");
        Element& points = root.child("points");
        points.child("point").attr("x", "1");
        points.child("POINT").attr("x", "2").attr("y", "-2");
        Element& clips = root.child("clips");
        clips.child("animation").attr("name", "run").attr("frames", "6");
        clips.child("sound").attr("name", "step");
        Element& entries = root.child("entries");
        entries.child("sound").attr("libraryLink", "other_library_sound");
        entries.child("animation").attr("name", "jump").attr("frames", "3");
        Element& named = root.child("named");
        named.child("sound").attr("name", "b");
        named.child("animation").attr("name", "a").attr("frames", "1");

        XmlReadHolder* holder = loadHolder(document);
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(inImage(holder));
        EXPECT_EQ(ccLibType::s_findByInstance(holder), &s_xmlReadHolderType) << "the root's type header is set";
        EXPECT_EQ(holder->count, 1);
        EXPECT_STREQ(holder->title.c_str(), "Forest");
        EXPECT_TRUE(inImage(holder->title.c_str()));

        ASSERT_NE(holder->point.get(), nullptr);
        EXPECT_EQ(holder->point.get()->x, 3);
        EXPECT_EQ(holder->point.get()->y, 4);

        XmlClip* clip = holder->clip.get();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(ccLibType::s_findByInstance(clip), &s_xmlSoundType) << "class named in other letter case";
        EXPECT_STREQ(clip->name.c_str(), "wind");
        EXPECT_EQ(static_cast<XmlSound*>(clip)->volume, 8);

        EXPECT_TRUE(holder->linkPoint.isLink());
        EXPECT_STREQ(holder->linkPoint.getLink(), "shared_point");
        ASSERT_FALSE(holder->linkClip.isLink());
        ASSERT_NE(holder->linkClip.getObject(), nullptr);
        EXPECT_EQ(static_cast<XmlAnimation*>(holder->linkClip.getObject())->frames, 12);

        ASSERT_EQ(holder->points.size(), 2u);
        EXPECT_EQ(holder->points.data()[0].x, 1);
        EXPECT_EQ(holder->points.data()[0].y, 7) << "an optional field takes its default";
        EXPECT_EQ(holder->points.data()[1].y, -2);

        ASSERT_EQ(holder->clips.size(), 2u);
        EXPECT_EQ(ccLibType::s_findByInstance(holder->clips[0]), &s_xmlAnimationType);
        EXPECT_EQ(ccLibType::s_findByInstance(holder->clips[1]), &s_xmlSoundType);
        EXPECT_STREQ(holder->clips[1]->name.c_str(), "step");

        ASSERT_EQ(holder->entries.size(), 2u);
        EXPECT_TRUE(holder->entries[0].isLink());
        EXPECT_STREQ(holder->entries[0].getLink(), "other_library_sound");
        ASSERT_NE(holder->entries.getObject(1), nullptr);
        EXPECT_STREQ(holder->entries.getObject(1)->name.c_str(), "jump");

        ASSERT_EQ(holder->named.size(), 2u);
        EXPECT_EQ(holder->named.findByName("a", clipNameAccessor), holder->named[1]);
        EXPECT_EQ(holder->named.findByName("b", clipNameAccessor), holder->named[0]);
        EXPECT_EQ(holder->runtime.m_pointer, nullptr) << "run-time kinds read nothing";
    }

    TEST_F(ccLibXmlDeserializerTest, MissingOrEmptyArraysAndPointersReadAsEmpty)
    {
        Element missing;
        holderRoot(missing);
        XmlReadHolder* holder = loadHolder(missing);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->points.size(), 0u) << "a required array may be missing";
        EXPECT_EQ(holder->points.data(), nullptr);
        EXPECT_EQ(holder->clip.get(), nullptr);
        EXPECT_EQ(holder->linkPoint.m_pointer, nullptr);
        EXPECT_FALSE(holder->linkPoint.isLink());
        EXPECT_STREQ(holder->title.c_str(), "untitled") << "an optional text takes its default";

        Element empty;
        Element& root = holderRoot(empty);
        for (const char* name : {"points", "clips", "entries", "named", "clip", "linkClip"})
            root.child(name);
        holder = loadHolder(empty);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->points.size(), 0u);
        EXPECT_EQ(holder->clips.size(), 0u);
        EXPECT_EQ(holder->entries.size(), 0u);
        EXPECT_EQ(holder->named.size(), 0u);
        EXPECT_EQ(holder->clip.get(), nullptr) << "an empty polymorphic element is null for an optional field";
        EXPECT_EQ(holder->linkClip.m_pointer, nullptr);
    }

    // Malformed and hostile libraries: every one fails as a false result, none crashes.
    TEST_F(ccLibXmlDeserializerTest, MalformedLibrariesFailAndSoundOnesRead)
    {
        struct Case
        {
            const char* what;
            std::function<void(Element&)> edit;
            bool reads;
        };
        const Case cases[] = {
            {"the root has an attribute no field reads", [](Element& root) { root.attr("cuont", "2"); }, false},
            {"an item has a misspelt field",
             [](Element& root) { root.child("clips").child("animation").attr("name", "a").attr("frames", "1").attr("fram", "2"); }, false},
            {"an unread grandchild", [](Element& root) { root.child("point").attr("x", "1").child("extra"); }, false},
            {"an element no field reads", [](Element& root) { root.child("unknown"); }, false},
            {"a duplicate element",
             [](Element& root)
             {
                 root.child("point").attr("x", "1");
                 root.child("point").attr("x", "2");
             },
             false},
            {"a polymorphic pointer with two item elements",
             [](Element& root)
             {
                 Element& clip = root.child("clip");
                 clip.child("sound").attr("name", "a");
                 clip.child("sound").attr("name", "b");
             },
             false},
            {"an abstract item class", [](Element& root) { root.child("clips").child("clip").attr("name", "x"); }, false},
            {"an abstract polymorphic pointer class", [](Element& root) { root.child("clip").child("CLIP").attr("name", "x"); }, false},
            {"an unknown item class", [](Element& root) { root.child("clips").child("video").attr("name", "x"); }, false},
            {"an item class in other letter case",
             [](Element& root) { root.child("clips").child("Animation").attr("name", "a").attr("frames", "1"); }, true},
            {"an array item named after another class", [](Element& root) { root.child("points").child("vector").attr("x", "1"); }, false},
            {"a missing required field", [](Element& root) { root.child("clips").child("animation").attr("name", "a"); }, false},
            {"a missing required field on the root", [](Element& root) { root.attributes.clear(); }, false},
            {"a value that does not parse", [](Element& root) { root.attributes[0].second = "many"; }, false},
            {"a value that does not parse in an item",
             [](Element& root) { root.child("clips").child("sound").attr("name", "a").attr("volume", "loud"); }, false},
            {"a link alone", [](Element& root) { root.child("linkPoint").attr("libraryLink", "p"); }, true},
            {"a link with one more attribute", [](Element& root) { root.child("linkPoint").attr("libraryLink", "p").attr("x", "1"); },
             false},
            {"a polymorphic link with an item element",
             [](Element& root) { root.child("linkClip").attr("libraryLink", "p").child("sound").attr("name", "s"); }, false},
            {"a link-or-object holding an object", [](Element& root) { root.child("linkPoint").attr("x", "3"); }, true},
            {"a link entry naming a concrete class", [](Element& root) { root.child("entries").child("sound").attr("libraryLink", "s"); },
             true},
            {"a link entry naming an abstract class", [](Element& root) { root.child("entries").child("clip").attr("libraryLink", "s"); },
             false},
            {"a link entry naming no class", [](Element& root) { root.child("entries").child("nothing").attr("libraryLink", "s"); }, false},
            {"two collection items named alike",
             [](Element& root)
             {
                 Element& named = root.child("named");
                 named.child("sound").attr("name", "same");
                 named.child("animation").attr("name", "same").attr("frames", "1");
             },
             false},
            {"a collection item without a name", [](Element& root) { root.child("named").child("sound").attr("name", ""); }, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            Element document;
            c.edit(holderRoot(document));
            Loaded loaded = load(document);
            EXPECT_EQ(loaded.type, &s_xmlReadHolderType);
            EXPECT_EQ(loaded.object != nullptr, c.reads);
        }
    }

    TEST_F(ccLibXmlDeserializerTest, ARootThatNamesNoConcreteRegisteredClassReadsNothing)
    {
        Element unknown;
        unknown.child("NoSuchLibrary").attr("count", "1");
        Loaded loaded = load(unknown);
        EXPECT_EQ(loaded.type, nullptr);
        EXPECT_EQ(loaded.object, nullptr);

        Element abstractRoot;
        abstractRoot.child("XmlClip").attr("name", "x");
        loaded = load(abstractRoot);
        EXPECT_EQ(loaded.type, &s_xmlClipType);
        EXPECT_EQ(loaded.object, nullptr);

        loaded = load(Element());
        EXPECT_EQ(loaded.type, nullptr);
        EXPECT_EQ(loaded.object, nullptr);

        // A chunk file's object: its class is known beforehand, the element names it.
        Element chunk;
        chunk.child("Animation").attr("name", "walk").attr("frames", "4");
        ccLibXmlDeserializer chunkReader(makeDocument(chunk), true);
        chunkReader.setLoadState(&m_state);
        EXPECT_EQ(chunkReader.readObject(&s_xmlClipType), nullptr) << "an abstract class is refused";
        XmlAnimation* animation = static_cast<XmlAnimation*>(chunkReader.readObject(&s_xmlAnimationType));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(ccLibType::s_findByInstance(animation), &s_xmlAnimationType);
        EXPECT_EQ(animation->frames, 4);
        EXPECT_EQ(chunkReader.getCurrentElement(), nullptr) << "the element was left";

        Element holder;
        holderRoot(holder);
        ccLibXmlDeserializer withoutImage(makeDocument(holder), true);
        const ccLibType* type = nullptr;
        EXPECT_EQ(withoutImage.readLibrary(type), nullptr) << "no load state";
        EXPECT_EQ(type, &s_xmlReadHolderType);
    }

    TEST_F(ccLibXmlDeserializerTest, AnEmbeddedObjectMustBePresentEvenWhenOptional)
    {
        Element missing;
        missing.child("XmlFramed");
        EXPECT_EQ(load(missing).object, nullptr);

        Element present;
        present.child("XmlFramed").child("origin").attr("x", "5");
        Loaded loaded = load(present);
        ASSERT_NE(loaded.object, nullptr);
        EXPECT_EQ(static_cast<XmlFramed*>(loaded.object)->origin.x, 5);
        EXPECT_EQ(static_cast<XmlFramed*>(loaded.object)->origin.y, 7);
    }

    TEST_F(ccLibXmlDeserializerTest, VersionRangesDecideWhatMayAndMustBePresent)
    {
        struct Case
        {
            int32_t version;
            std::vector<std::pair<std::string, std::string>> attributes;
            bool reads;
            int32_t late;
        };
        // early: versions 1-2, required; late: from version 3, required, default 33.
        const Case cases[] = {
            {1, {{"early", "1"}}, true, 33},
            {1, {}, false, 0},
            {1, {{"early", "1"}, {"late", "2"}}, false, 0},
            {3, {{"late", "2"}}, true, 2},
            {3, {}, false, 0},
            {3, {{"early", "1"}, {"late", "2"}}, false, 0},
            {0, {}, true, 33},
            {0, {{"early", "1"}}, false, 0},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.version);
            Element document;
            Element& root = document.child("XmlVersioned");
            for (const auto& attribute : c.attributes)
                root.attr(attribute.first, attribute.second);
            Loaded loaded = load(document, c.version);
            ASSERT_EQ(loaded.object != nullptr, c.reads);
            if (c.reads)
            {
                EXPECT_EQ(static_cast<XmlVersioned*>(loaded.object)->late, c.late) << "out of range: the default applies";
            }
        }

        Element future;
        future.child("XmlFuture").attr("value", "1");
        EXPECT_EQ(load(future, 4).object, nullptr) << "a class out of range is not read";
        EXPECT_NE(load(future, 5).object, nullptr);
    }

    // Two libraries read at once on two threads, each reader with its own document and image, each at a
    // version that puts one required field out of range: each may miss its own out-of-range field, and
    // neither may miss the field that is in range for it.
    TEST_F(ccLibXmlDeserializerTest, ConcurrentReadersEachTakeTheirOutOfRangeFieldAsOptional)
    {
        ccLibType::s_finalizeHierarchy();
        constexpr int kRounds = 200;
        struct Reads
        {
            int32_t version;
            const char* present;
            const char* value;
            int good = 0;
            int refused = 0;
            int32_t late = 0;
        };
        // early: versions 1-2; late: from version 3, default 33.
        Reads reads[2] = {{1, "early", "1"}, {3, "late", "2"}};
        auto readMany = [](Reads& job)
        {
            ccLinearAllocator image;
            ccLibLoadState state{&image, nullptr, nullptr};
            Element sound;
            sound.child("XmlVersioned").attr(job.present, job.value);
            Element empty;
            empty.child("XmlVersioned");
            for (int round = 0; round < kRounds; ++round)
            {
                const ccLibType* type = nullptr;
                ccLibXmlDeserializer reader(makeDocument(sound), true);
                reader.setLoadState(&state);
                reader.setVersion(job.version);
                if (auto* object = static_cast<XmlVersioned*>(reader.readLibrary(type)))
                {
                    ++job.good;
                    job.late = object->late;
                }
                ccLibXmlDeserializer emptyReader(makeDocument(empty), true);
                emptyReader.setLoadState(&state);
                emptyReader.setVersion(job.version);
                if (emptyReader.readLibrary(type) == nullptr)
                    ++job.refused;
                image.clear();
            }
        };
        std::thread other(readMany, std::ref(reads[1]));
        readMany(reads[0]);
        other.join();
        for (const Reads& job : reads)
        {
            SCOPED_TRACE(job.version);
            EXPECT_EQ(job.good, kRounds) << "the out-of-range field may be missing";
            EXPECT_EQ(job.refused, kRounds) << "the field in range must be present";
        }
        EXPECT_EQ(reads[0].late, 33) << "version 1: late out of range takes its default";
        EXPECT_EQ(reads[1].late, 2);
        EXPECT_TRUE(s_xmlVersionedEarly.isRequired());
        EXPECT_TRUE(s_xmlVersionedLate.isRequired());
    }

    TEST_F(ccLibXmlDeserializerTest, NestingBeyondTheLimitFailsCleanly)
    {
        // Elements below the root: root (1) + next elements.
        auto chain = [](uint32_t nextElements)
        {
            Element document;
            Element* element = &document.child("XmlChain");
            for (uint32_t i = 0; i < nextElements; ++i)
                element = &element->child("next");
            return document;
        };
        Loaded deepest = load(chain(ccLibXmlDeserializer::kMaxElementDepth - 1));
        ASSERT_NE(deepest.object, nullptr);
        uint32_t links = 0;
        for (const XmlChain* link = static_cast<XmlChain*>(deepest.object)->next.get(); link != nullptr; link = link->next.get())
            ++links;
        EXPECT_EQ(links, ccLibXmlDeserializer::kMaxElementDepth - 1);

        EXPECT_EQ(load(chain(ccLibXmlDeserializer::kMaxElementDepth)).object, nullptr);
        EXPECT_EQ(load(chain(ccLibXmlDeserializer::kMaxElementDepth + 100)).object, nullptr);

        // An entry that cannot be made spoils the read, even where the caller takes a refused enter for
        // an absent element.
        Element document = chain(3);
        ccLibXmlDeserializer reader(makeDocument(document), true);
        reader.setLoadState(&m_state);
        ASSERT_TRUE(reader.enterElement("next"));
        ccTestHost::failNextAllocations(1);
        EXPECT_FALSE(reader.enterElement("next"));
        ccTestHost::failNextAllocations(0);
        EXPECT_FALSE(reader.enterElement("next"));
        reader.enterFirstElement();
        EXPECT_STREQ(reader.getElementName(), "next");
        EXPECT_EQ(reader.getContexts().size(), 2u);
        EXPECT_FALSE(reader.leaveElement(true)) << "the read is spoiled";
    }
}
