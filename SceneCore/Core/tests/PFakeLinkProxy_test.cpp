// The fake link proxy: its element, its two name texts and its PObject-only loading and saving.
#include "SceneCore/Core/PFakeLinkProxy.h"

#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <string>

namespace PFakeLinkProxy_test
{
    using namespace DAZE;
    using namespace SceneTest;

    class FakeLinkProxyTest : public SceneFixture
    {
    protected:
        void SetUp() override
        {
            PFakeLinkProxy::s_enablePooledAllocation();
            SceneFixture::SetUp();
        }
    };

    TEST_F(FakeLinkProxyTest, ElementIsPooledObjectTypeWithoutAttributes)
    {
        EXPECT_STREQ(PFakeLinkProxy::s_element.getName(), "PFAKELINKPROXY");
        EXPECT_EQ(PFakeLinkProxy::s_element.getParent(), &PObject::s_element);
        EXPECT_NE(PFakeLinkProxy::s_element.getFactory(), nullptr);
        EXPECT_EQ(PFakeLinkProxy::s_element.getAttributeCount(), 0);
        EXPECT_EQ(PFakeLinkProxy::s_element.getInstancesPerBlock(), 20u);
        EXPECT_EQ(PFakeLinkProxy::s_element.getInstanceSize(), sizeof(PFakeLinkProxy));
        EXPECT_EQ(PElement::tokeniseElement("PFAKELINKPROXY"), &PFakeLinkProxy::s_element);
    }

    TEST_F(FakeLinkProxyTest, NewProxyHasFlagSetAndEmptyTexts)
    {
        PDatabase database("fake");
        auto* proxy = make<PFakeLinkProxy>(database, "proxy", &PFakeLinkProxy::s_element);
        ASSERT_NE(proxy, nullptr);
        EXPECT_TRUE(proxy->getFlag());
        EXPECT_STREQ(proxy->getLowerCaseName(), "");
        EXPECT_STREQ(proxy->getFakeName(), "");
        EXPECT_TRUE(proxy->isTypeOf(&PObject::s_element));
        EXPECT_EQ(proxy->getElement(), &PFakeLinkProxy::s_element);
    }

    TEST_F(FakeLinkProxyTest, SettersCopyConvertAndCut)
    {
        const std::string longText = std::string(100, 'A') + std::string(200, 'b');
        struct SCase
        {
            const char* text;
            std::string lower;
            std::string plain;
        };
        const SCase cases[] = {
            {nullptr, "", ""},
            {"", "", ""},
            {"Root/Node_01 XYZ", "root/node_01 xyz", "Root/Node_01 XYZ"},
            // Only 'A' to 'Z' change under the C locale; other bytes are kept.
            {"\xC4Q@[", "\xC4q@[", "\xC4Q@["},
            {longText.c_str(), std::string(100, 'a') + std::string(155, 'b'), std::string(100, 'A') + std::string(155, 'b')},
        };
        PDatabase database("fake");
        auto* proxy = make<PFakeLinkProxy>(database, "proxy", &PFakeLinkProxy::s_element);
        for (const SCase& c : cases)
        {
            proxy->setLowerCaseName("previous");
            proxy->setName("previous");
            proxy->setLowerCaseName(c.text);
            proxy->setName(c.text);
            EXPECT_EQ(std::string(proxy->getLowerCaseName()), c.lower);
            EXPECT_EQ(std::string(proxy->getFakeName()), c.plain);
        }
        EXPECT_EQ(std::string(proxy->getFakeName()).size(), 255u);
        // The object's own name is not touched by the text setter.
        EXPECT_STREQ(proxy->getName(), "proxy");
    }

    TEST_F(FakeLinkProxyTest, SettersAcceptTheirOwnText)
    {
        PDatabase database("fake");
        auto* proxy = make<PFakeLinkProxy>(database, "proxy", &PFakeLinkProxy::s_element);
        proxy->setName("Same Text");
        proxy->setName(proxy->getFakeName());
        EXPECT_STREQ(proxy->getFakeName(), "Same Text");
        proxy->setLowerCaseName("MiXed");
        proxy->setLowerCaseName(proxy->getLowerCaseName());
        EXPECT_STREQ(proxy->getLowerCaseName(), "mixed");
    }

    TEST_F(FakeLinkProxyTest, LoadedElementHasEmptyTexts)
    {
        PDatabase database("fake");
        ScriptedReader reader(
            &database, nullptr,
            {{&PFakeLinkProxy::s_element, {{PObject::s_idAttributeId, "loadedProxy"}}}, {PElement::getEndTagElement(), {}}});
        PObject* loaded = nullptr;
        ASSERT_EQ(database.loadObject(&reader, &loaded), PE_NO_ERROR);
        ASSERT_NE(loaded, nullptr);
        auto* proxy = static_cast<PFakeLinkProxy*>(loaded);
        EXPECT_EQ(database.link("loadedProxy"), loaded);
        EXPECT_TRUE(proxy->getFlag());
        EXPECT_STREQ(proxy->getLowerCaseName(), "");
        EXPECT_STREQ(proxy->getFakeName(), "");
    }

    TEST_F(FakeLinkProxyTest, SaveAndCloneCarryOnlyTheObjectPart)
    {
        PDatabase database("fake");
        auto* proxy = make<PFakeLinkProxy>(database, "proxy", &PFakeLinkProxy::s_element);
        proxy->setName("Target");
        proxy->setLowerCaseName("Target");
        RecordingWriter writer;
        ASSERT_EQ(proxy->saveElement(&writer), PE_NO_ERROR);
        const std::vector<std::string> expected = {"begin PFAKELINKPROXY", "attr " + std::to_string(PObject::s_idAttributeId) + " 2 proxy",
                                                   "end"};
        EXPECT_EQ(writer.lines, expected);

        PResult result = PE_FUNCTION_FAILED;
        auto* clone = static_cast<PFakeLinkProxy*>(proxy->clone(nullptr, &result));
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->getElement(), &PFakeLinkProxy::s_element);
        EXPECT_STREQ(clone->getFakeName(), "");
        EXPECT_STREQ(clone->getLowerCaseName(), "");
    }
}
