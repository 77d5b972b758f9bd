// The scene utilities of the start-up: unloading a database with the databases it depends on, texture
// binding without a device, the start-up flag.
#include "SceneCore/Extra/DAZEExtra.h"

#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PRenderDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace DAZEExtra_test
{
    using namespace DAZE;

    class ExtraUnload : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_EQ(initializeCore(), 0u); }
        void TearDown() override { terminateCore(); }

        uint32_t database(const char* name)
        {
            PResult result = PE_FUNCTION_FAILED;
            const uint32_t id = PLinkResolver::createDatabase(name, nullptr, &result);
            EXPECT_EQ(result, PE_NO_ERROR) << name;
            PDatabase* db = PLinkResolver::findDatabase(id);
            db->setFullyLoaded();
            db->setHeldByRequest(false);
            return id;
        }

        PObject* node(uint32_t databaseId, const char* name)
        {
            PDatabase* db = PLinkResolver::findDatabase(databaseId);
            PObject* object = db->createObject(&PNode::s_element, name, nullptr);
            EXPECT_NE(object, nullptr);
            EXPECT_EQ(db->addObject(object), PE_NO_ERROR);
            return object;
        }

        // "from" links into "to": from depends on to.
        void link(uint32_t from, uint32_t to, const char* tag)
        {
            std::string a = std::string(tag) + "_from";
            std::string b = std::string(tag) + "_to";
            ASSERT_EQ(node(from, a.c_str())->addUserData(node(to, b.c_str()), nullptr), PE_NO_ERROR);
        }
    };

    TEST_F(ExtraUnload, DependenciesGoUnlessAnotherDatabaseStillLinksIntoThem)
    {
        // a -> b -> c, and d -> c: unloading a takes b, and c stays for d.
        const uint32_t a = database("extra_a");
        const uint32_t b = database("extra_b");
        const uint32_t c = database("extra_c");
        const uint32_t d = database("extra_d");
        link(a, b, "ab");
        link(b, c, "bc");
        link(d, c, "dc");

        EXPECT_EQ(Extra::unloadDatabaseAndDependencies(a, true), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::findDatabase(a), nullptr);
        EXPECT_EQ(PLinkResolver::findDatabase(b), nullptr);
        EXPECT_NE(PLinkResolver::findDatabase(c), nullptr);
        EXPECT_NE(PLinkResolver::findDatabase(d), nullptr);

        // Without the flag only the database itself goes.
        EXPECT_EQ(Extra::unloadDatabaseAndDependencies(d, false), PE_NO_ERROR);
        EXPECT_NE(PLinkResolver::findDatabase(c), nullptr);
        EXPECT_EQ(Extra::unloadDatabaseAndDependencies(c, true), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::findDatabase(c), nullptr);
    }

    TEST_F(ExtraUnload, RefusalsComeFromTheDatabaseItself)
    {
        const uint32_t a = database("extra_refuse_a");
        const uint32_t b = database("extra_refuse_b");
        link(a, b, "refuse");
        EXPECT_EQ(Extra::unloadDatabaseAndDependencies(0, true), PE_INVALID_VALUE);
        EXPECT_EQ(Extra::unloadDatabaseAndDependencies(999999, true), PE_NOT_FOUND);
        // b is still linked into by a: refused, and a is untouched.
        EXPECT_EQ(Extra::unloadDatabaseAndDependencies(b, true), PE_INSUFFICIENT_INFORMATION);
        EXPECT_NE(PLinkResolver::findDatabase(a), nullptr);
        EXPECT_EQ(Extra::unloadDatabaseAndDependencies(a, true), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::findDatabase(b), nullptr);
    }

    TEST(Extra, BindingNeedsATextureAndADevice)
    {
        ASSERT_EQ(PRenderDevice::s_getInstance(), nullptr);
        EXPECT_EQ(Extra::bindTexture(nullptr), 0u);
        Extra::setStartUpFlag(true);
        EXPECT_TRUE(Extra::getStartUpFlag());
        Extra::setStartUpFlag(false);
        EXPECT_FALSE(Extra::getStartUpFlag());
        EXPECT_TRUE(Extra::registerElementTypes());
        EXPECT_TRUE(Extra::registerElementTypes());
    }
}
