// The element types that the scene core's classes register: names, classes, parents, factories,
// attributes in order with their value types, and flags.
#include "SceneCore/Core/PAssetReport.h"
#include "SceneCore/Core/PBase.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PDatabaseLayer.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PFakeLinkProxy.h"
#include "SceneCore/Core/PNamingConflict.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PRootNode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace PRegisteredElements_test
{
    using namespace DAZE;

    struct SRow
    {
        PElement* element;
        const char* name; // null for a type without a name
        PElement* parent;
        bool createdByName;
        std::vector<std::pair<std::string, uint32_t>> attributes;
    };

    constexpr uint32_t i = PAT_INT32;
    constexpr uint32_t s = PAT_STRING;
    constexpr uint32_t f = PAT_FLOAT;

    std::vector<SRow> rows()
    {
        return {
            {&PDatabase::s_element,
             "DAZEDATABASE",
             &PBase::s_element,
             false,
             {{"korrinVersion", s},
              {"korrinMinorVersion", i},
              {"korrinFileVersion", s},
              {"creator", s},
              {"creationMachine", s},
              {"creationDate", s},
              {"firstAvailableLayerID", i}}},
            {&PDatabaseRequest::s_element, nullptr, &PBase::s_element, false, {}},
            {&PObject::s_element, "XXX", &PBase::s_element, false, {{"id", s}}},
            {&PUserDataElement::s_element, "USERDATA", nullptr, false, {{"object", s}}},
            {&PNode::s_boundingBoxElement, "BOUNDINGBOX", nullptr, false, {}},
            {&PNode::s_element,
             "NODE",
             &PObject::s_element,
             true,
             {{"nodeMask", i}, {"nickname", s}, {"userProperties", s}, {"isEnabled", i}}},
            {&PNode::s_transformElement, "TRANSFORM", nullptr, false, {}},
            {&PCameraNode::s_element,
             "CAMERANODE",
             &PNode::s_element,
             true,
             {{"isPerspective", i},
              {"isSymmetric", i},
              {"nearPlane", f},
              {"farPlane", f},
              {"top", f},
              {"bottom", f},
              {"left", f},
              {"right", f},
              {"aspect", f},
              {"FOV", f},
              {"FOVRight", f},
              {"FOVLeft", f},
              {"FOVTop", f},
              {"FOVBottop", f}}},
            {PElement::getEndTagElement(), "/", nullptr, false, {}},
            {&PBase::s_element, nullptr, nullptr, false, {}},
            {&PRootNode::s_element, "ROOTNODE", &PNode::s_element, true, {{"Version", i}}},
            {&PAssetReport::s_element, "ASSETREPORT", &PObject::s_element, true, {{"itemCount", i}}},
            {&PAssetReportItem::s_element, "ASSETREPORTITEM", &PBase::s_element, false, {{"type", s}, {"result", s}, {"text", s}}},
            {&PDatabaseLayer::s_element, "DATABASELAYER", &PObject::s_element, false, {{"layerID", i}, {"subLayerCount", i}}},
            {&PDatabaseLayer::s_subLayerElement, "SUBLAYER", nullptr, false, {{"name", i}}},
            {&PNamingConflict::s_element, "NAMINGCONFLICT", &PObject::s_element, true, {{"currentName", s}, {"originalName", s}}},
            {&PParser::s_element, nullptr, &PBase::s_element, false, {}},
            {&PBinaryObject::BinaryDataElement::s_element, "BINARYDATA", nullptr, false, {}},
            {&PBinaryObject::s_element, "BINARYOBJECT", &PObject::s_element, true, {{"binaryDataSize", i}}},
            {&PFakeLinkProxy::s_element, "PFAKELINKPROXY", &PObject::s_element, true, {}},
        };
    }

    bool isRegistered(const PElement* element)
    {
        for (const PElement* e = PElement::getFirstElement(); e != nullptr; e = e->getNext())
            if (e == element)
                return true;
        return false;
    }

    TEST(PRegisteredElements, EveryRowHasItsNameClassParentFactoryAndFlags)
    {
        for (const SRow& row : rows())
        {
            SCOPED_TRACE(row.name != nullptr ? row.name : "(no name)");
            EXPECT_TRUE(isRegistered(row.element));
            if (row.name == nullptr)
            {
                EXPECT_EQ(row.element->getName(), nullptr);
            }
            else
            {
                EXPECT_STREQ(row.element->getName(), row.name);
                EXPECT_EQ(PElement::tokeniseElement(row.name), row.element);
            }
            EXPECT_EQ(row.element->getParent(), row.parent);
            EXPECT_EQ(row.element->getFactory() != nullptr, row.createdByName);
            EXPECT_EQ(row.element->getFlags(), 0u);
        }
    }

    TEST(PRegisteredElements, AttributesInOrderWithTheirTypesAndIdentifiers)
    {
        for (const SRow& row : rows())
        {
            SCOPED_TRACE(row.name != nullptr ? row.name : "(no name)");
            ASSERT_EQ(row.element->getAttributeCount(), int32_t(row.attributes.size()));
            const PAttributeDefinition* attributes = row.element->getAttributes();
            for (size_t a = 0; a < row.attributes.size(); ++a)
            {
                EXPECT_STREQ(attributes[a].name, row.attributes[a].first.c_str());
                EXPECT_EQ(attributes[a].type, row.attributes[a].second) << row.attributes[a].first;
                ASSERT_NE(attributes[a].id, nullptr);
                EXPECT_GT(*attributes[a].id, 0) << row.attributes[a].first;
            }
            // Identifiers are given in attribute order, one after the other.
            for (size_t a = 1; a < row.attributes.size(); ++a)
                EXPECT_EQ(*attributes[a].id, *attributes[a - 1].id + 1);
        }
    }

    TEST(PRegisteredElements, ObjectTypesDeriveFromTheSceneObjectExceptTheDatabaseAndTheReportItem)
    {
        ASSERT_EQ(PElement::assignTypeIds(), PE_NO_ERROR);
        for (const SRow& row : rows())
        {
            if (row.parent == nullptr || row.element == &PObject::s_element)
                continue;
            SCOPED_TRACE(row.name != nullptr ? row.name : "(no name)");
            const bool rootLevel = row.element == &PDatabase::s_element || row.element == &PAssetReportItem::s_element ||
                                   row.element == &PDatabaseRequest::s_element || row.element == &PParser::s_element;
            EXPECT_EQ(row.element->isTypeOf(&PObject::s_element), !rootLevel);
            EXPECT_TRUE(row.element->isTypeOf(&PBase::s_element));
        }
        // The camera node keeps the file format's own spelling of its last attribute.
        EXPECT_NE(PCameraNode::s_element.findAttribute("FOVBottop"), nullptr);
        EXPECT_EQ(PCameraNode::s_element.findAttribute("FOVBottom"), nullptr);
    }
}
