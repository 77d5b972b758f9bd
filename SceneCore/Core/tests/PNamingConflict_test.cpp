// Naming-conflict records: their names, loading, saving and refusal to clone.
#include "SceneCore/Core/PNamingConflict.h"

#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <cstring>
#include <string>

namespace PNamingConflict_test
{
    using namespace DAZE;
    using namespace SceneTest;

    class NamingConflictTest : public SceneFixture
    {
    };

    TEST_F(NamingConflictTest, ElementDeclaresTwoTextAttributes)
    {
        EXPECT_STREQ(PNamingConflict::s_element.getName(), "NAMINGCONFLICT");
        EXPECT_EQ(PNamingConflict::s_element.getParent(), &PObject::s_element);
        ASSERT_EQ(PNamingConflict::s_element.getAttributeCount(), 2);
        EXPECT_STREQ(PNamingConflict::s_element.getAttributes()[0].name, "currentName");
        EXPECT_STREQ(PNamingConflict::s_element.getAttributes()[1].name, "originalName");
        EXPECT_EQ(PNamingConflict::s_element.getAttributes()[0].type, uint32_t(PAT_STRING));
        EXPECT_EQ(PNamingConflict::s_element.getAttributes()[1].type, uint32_t(PAT_STRING));
    }

    TEST_F(NamingConflictTest, SettersCopyClearAndAcceptOwnName)
    {
        PDatabase database("names");
        auto* record = make<PNamingConflict>(database, "record", &PNamingConflict::s_element);
        char text[] = "first";
        ASSERT_EQ(record->setCurrentName(text), PE_NO_ERROR);
        text[0] = 'X';
        EXPECT_STREQ(record->getCurrentName(), "first");
        // Replacing a name with itself reads the old copy before freeing it.
        ASSERT_EQ(record->setCurrentName(record->getCurrentName()), PE_NO_ERROR);
        EXPECT_STREQ(record->getCurrentName(), "first");
        ASSERT_EQ(record->setOriginalName("record"), PE_NO_ERROR);
        EXPECT_EQ(record->getOriginalObject(), record);
        EXPECT_EQ(record->getCurrentObject(), nullptr);
        ASSERT_EQ(record->setCurrentName(nullptr), PE_NO_ERROR);
        EXPECT_EQ(record->getCurrentName(), nullptr);
        EXPECT_EQ(record->getCurrentObject(), nullptr);
    }

    TEST_F(NamingConflictTest, LoadCopiesBothNamesAndTakesAFreeName)
    {
        PDatabase database("names");
        PObject* original = make(database, "shared");
        PObject* renamed = make(database, "conflictedObject1");
        make(database, "NamingConflict");
        ScriptedReader reader(&database, nullptr,
                              {{&PNamingConflict::s_element,
                                {{PNamingConflict::s_currentNameAttributeId, "conflictedObject1"},
                                 {PNamingConflict::s_originalNameAttributeId, "shared"},
                                 {PObject::s_idAttributeId, "ignoredId"}}},
                               {PElement::getEndTagElement(), {}}});
        PObject* loaded = nullptr;
        ASSERT_EQ(database.loadObject(&reader, &loaded), PE_NO_ERROR);
        ASSERT_NE(loaded, nullptr);
        auto* record = static_cast<PNamingConflict*>(loaded);
        ASSERT_NE(record->getName(), nullptr);
        EXPECT_EQ(std::strncmp(record->getName(), "NamingConflict", 14), 0);
        EXPECT_STRNE(record->getName(), "NamingConflict");
        EXPECT_EQ(database.link(record->getName()), record);
        EXPECT_EQ(database.link("ignoredId"), nullptr);
        EXPECT_STREQ(record->getCurrentName(), "conflictedObject1");
        EXPECT_STREQ(record->getOriginalName(), "shared");
        EXPECT_EQ(record->getCurrentObject(), renamed);
        EXPECT_EQ(record->getOriginalObject(), original);
    }

    TEST_F(NamingConflictTest, LoadWithoutEitherNameFails)
    {
        const std::vector<std::vector<std::pair<int32_t, std::string>>> cases = {
            {},
            {{PNamingConflict::s_currentNameAttributeId, "now"}},
            {{PNamingConflict::s_originalNameAttributeId, "before"}},
        };
        for (const auto& attributes : cases)
        {
            PDatabase database("names");
            ScriptedReader reader(&database, nullptr, {{&PNamingConflict::s_element, attributes}, {PElement::getEndTagElement(), {}}});
            PObject* loaded = nullptr;
            EXPECT_EQ(database.loadObject(&reader, &loaded), PE_FUNCTION_FAILED);
            EXPECT_EQ(loaded, nullptr);
            EXPECT_TRUE(namesOfType(database, &PNamingConflict::s_element).empty());
        }
    }

    TEST_F(NamingConflictTest, SaveWritesBothNamesThenObjectAttributes)
    {
        PDatabase database("names");
        auto* record = make<PNamingConflict>(database, "record", &PNamingConflict::s_element);
        record->setCurrentName("conflictedObject");
        RecordingWriter writer;
        ASSERT_EQ(record->saveElement(&writer), PE_NO_ERROR);
        const std::vector<std::string> expected = {
            "begin NAMINGCONFLICT",
            "attr " + std::to_string(PNamingConflict::s_currentNameAttributeId) + " 2 conflictedObject",
            "attr " + std::to_string(PNamingConflict::s_originalNameAttributeId) + " 2 ",
            "attr " + std::to_string(PObject::s_idAttributeId) + " 2 record",
            "end",
        };
        EXPECT_EQ(writer.lines, expected);
    }

    TEST_F(NamingConflictTest, RecordIsNotCloned)
    {
        PDatabase database("names");
        auto* record = make<PNamingConflict>(database, "record", &PNamingConflict::s_element);
        record->setOriginalName("before");
        PResult result = PE_NO_ERROR;
        EXPECT_EQ(record->clone(nullptr, &result), nullptr);
        EXPECT_EQ(result, PE_FUNCTION_FAILED);
        EXPECT_EQ(namesOfType(database, &PNamingConflict::s_element), std::vector<std::string>{"record"});
    }
}
