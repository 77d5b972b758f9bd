// Tests of circuit elements, modules, connections and documents: component ownership and cloning, rounded
// colours, deep copies of nested modules, document construction and clearing.
#include "Common/CommonCore/ccCircuitDocument.h"
#include "Common/CommonCore/ccCircuitEllipseComponent.h"
#include "Common/CommonCore/ccCircuitTextComponent.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCircuitDocument_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::freesFrom;
using Vectormath::Aos::Vector4;

namespace
{
    const std::string kElementFile = "Common/CommonCore/ccCircuitElement";
    const std::string kVectorFile = "Common/CommonCore/ccVector";
    constexpr const char* kEditorFile = "Common/CommonCore/tests/ccCircuitDocument_test";

    apiObjectHandle handle(uintptr_t value) { return reinterpret_cast<apiObjectHandle>(value); }

    // Records clones and destructions, so tests see the order in which an element handles its components.
    std::vector<std::string> s_events;

    class SRecordingComponent : public ccCircuitDrawComponent
    {
    public:
        explicit SRecordingComponent(std::string name) : m_name(std::move(name)) {}
        SRecordingComponent(const SRecordingComponent& other) : ccCircuitDrawComponent(other), m_name(other.m_name + "'") {}
        ~SRecordingComponent() override { s_events.push_back("destroy " + m_name); }

        ccCircuitComponent* clone() const override
        {
            s_events.push_back("clone " + m_name);
            return s_create<SRecordingComponent>(kEditorFile, __LINE__, *this);
        }
        const char* getManagedType() const override { return "recording"; }

        const std::string& name() const { return m_name; }

    private:
        std::string m_name;
    };

    SRecordingComponent* recording(const char* name)
    {
        return ccCircuitComponent::s_create<SRecordingComponent>(kEditorFile, __LINE__, name);
    }

    ccCircuitTextComponent* text(const char* caption)
    {
        return ccCircuitComponent::s_create<ccCircuitTextComponent>(
            kEditorFile, __LINE__, ccCircuitDrawComponent::ESlot(1), Vector2f{2.0f, 3.0f}, 4.0f, true, caption,
            ccCircuitTextComponent::ETextAlignment(1), ccCircuitTextComponent::EParagraphAlignment(2), Vector2f{5.0f, 6.0f});
    }

    ccCircuitModule module(const char* name)
    {
        return ccCircuitModule(ccECircuitModuleCategory_GraphNode, "SetVariable", name, handle(0x10), "", "", "", false);
    }

    class ccCircuitDocumentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            s_events.clear();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }
        int64_t m_liveAtStart = 0;
    };
}

// ---- Elements ----

TEST_F(ccCircuitDocumentTest, ElementDestroysItsComponentsInOrderThroughTheElementSource)
{
    {
        ccCircuitConnection connection;
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(connection.addComponent(recording(name)));
        ASSERT_EQ(connection.getComponents().size(), 3u);
        ccTestHost::reset();
    }
    EXPECT_EQ(s_events, (std::vector<std::string>{"destroy a", "destroy b", "destroy c"}));
    // Three components freed under the element's source, then the list itself.
    EXPECT_EQ(freesFrom(kElementFile).size(), 3u);
    EXPECT_EQ(freesFrom(kVectorFile).size(), 1u);
}

TEST_F(ccCircuitDocumentTest, AddComponentRefusesNullAndDestroysWhatItCannotStore)
{
    ccCircuitModule node;
    EXPECT_FALSE(node.addComponent(nullptr));
    EXPECT_TRUE(node.getComponents().empty());

    SRecordingComponent* lost = recording("lost");
    ccTestHost::failNextAllocations(1);
    EXPECT_FALSE(node.addComponent(lost));
    EXPECT_TRUE(node.getComponents().empty());
    EXPECT_EQ(s_events, std::vector<std::string>{"destroy lost"});
}

TEST_F(ccCircuitDocumentTest, CopyingAModuleClonesEachComponentOnce)
{
    auto source = std::make_unique<ccCircuitModule>(module("Node1"));
    ASSERT_TRUE(source->addComponent(text("First caption of the node")));
    ASSERT_TRUE(source->addComponent(recording("r")));
    ASSERT_TRUE(source->addComponent(text("Third")));

    auto copy = std::make_unique<ccCircuitModule>(*source);
    const auto& copied = copy->getComponents();
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(s_events, std::vector<std::string>{"clone r"});
    // The copy's list reserves the source's capacity.
    EXPECT_EQ(copied.capacity(), source->getComponents().capacity());
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(copied[i], source->getComponents()[i]) << i;
        EXPECT_STREQ(copied[i]->getManagedType(), source->getComponents()[i]->getManagedType()) << i;
    }
    EXPECT_EQ(static_cast<SRecordingComponent*>(copied[1])->name(), "r'");

    source.reset();
    EXPECT_STREQ(static_cast<ccCircuitTextComponent*>(copied[0])->getText().c_str(), "First caption of the node");
    EXPECT_STREQ(static_cast<ccCircuitTextComponent*>(copied[2])->getText().c_str(), "Third");
    EXPECT_EQ(static_cast<ccCircuitTextComponent*>(copied[2])->getLayoutSize().y, 6.0f);
}

TEST_F(ccCircuitDocumentTest, DestroyingTheCopyLeavesTheSourceIntact)
{
    ccCircuitModule source = module("Node1");
    source.addComponent(text("A caption that lives on the heap"));
    source.addComponent(text("Two"));
    source.addComponent(text("Three"));
    {
        ccCircuitModule copy(source);
    }
    ASSERT_EQ(source.getComponents().size(), 3u);
    EXPECT_STREQ(static_cast<ccCircuitTextComponent*>(source.getComponents()[0])->getText().c_str(), "A caption that lives on the heap");
}

TEST_F(ccCircuitDocumentTest, AssignmentDestroysTheTargetsComponentsBeforeCloning)
{
    ccCircuitConnection target("B", 0, "A", 1);
    target.addComponent(recording("t1"));
    target.addComponent(recording("t2"));
    ccCircuitConnection source("D", 2, "C", 3, handle(7));
    source.addComponent(recording("s1"));
    source.addComponent(recording("s2"));

    target = source;
    EXPECT_EQ(s_events, (std::vector<std::string>{"destroy t1", "destroy t2", "clone s1", "clone s2"}));
    ASSERT_EQ(target.getComponents().size(), 2u);
    EXPECT_EQ(static_cast<SRecordingComponent*>(target.getComponents()[0])->name(), "s1'");
    EXPECT_STREQ(target.getInputModuleId().c_str(), "D");
    EXPECT_EQ(target.getHandle(), handle(7));

    s_events.clear();
    target = target;
    EXPECT_TRUE(s_events.empty()) << "self-assignment keeps the components";
    EXPECT_EQ(target.getComponents().size(), 2u);
}

TEST_F(ccCircuitDocumentTest, MovingAnElementTakesItsComponents)
{
    ccCircuitModule source = module("Node");
    SRecordingComponent* component = recording("m");
    source.addComponent(component);
    ccCircuitModule moved(std::move(source));
    ASSERT_EQ(moved.getComponents().size(), 1u);
    EXPECT_EQ(moved.getComponents()[0], component);
    EXPECT_TRUE(s_events.empty());
}

TEST_F(ccCircuitDocumentTest, AComponentThatCannotBeClonedIsLeftOut)
{
    ccCircuitConnection source("B", 0, "A", 0);
    source.addComponent(recording("x"));
    source.addComponent(recording("y"));
    // The target's list already has room, so the next allocation is the first clone.
    ccCircuitConnection target;
    target.addComponent(recording("old"));
    ccTestHost::failNextAllocations(1);
    target = source;
    ASSERT_EQ(target.getComponents().size(), 1u);
    EXPECT_EQ(static_cast<SRecordingComponent*>(target.getComponents()[0])->name(), "y'");
}

// ---- Modules ----

TEST_F(ccCircuitDocumentTest, ModuleConstructionAndDefaults)
{
    ccCircuitModule empty;
    EXPECT_EQ(empty.getCategory(), ccECircuitModuleCategory_None);
    EXPECT_TRUE(empty.getType().isEmpty());
    EXPECT_TRUE(empty.getName().isEmpty());
    EXPECT_TRUE(empty.getModules().empty());
    EXPECT_EQ(empty.getHandle(), nullptr);
    EXPECT_TRUE(empty.getMainTitleOverride().isEmpty());
    EXPECT_FALSE(empty.isUpTitleVisible());
    EXPECT_EQ(empty.getBodyColorOverride(), (Interop::Color{0, 0, 0, 0}));
    EXPECT_EQ(empty.getTitleColorOverride(), (Interop::Color{0, 0, 0, 0}));
    EXPECT_TRUE(empty.getComponents().empty());

    ccCircuitModule node(ccECircuitModuleCategory_GraphNode, "Branch", "Branch_3", handle(0x1234), "Main", "Up", "Down", true);
    EXPECT_EQ(node.getCategory(), ccECircuitModuleCategory_GraphNode);
    EXPECT_STREQ(node.getType().c_str(), "Branch");
    EXPECT_STREQ(node.getName().c_str(), "Branch_3");
    EXPECT_EQ(node.getHandle(), handle(0x1234));
    EXPECT_STREQ(node.getMainTitleOverride().c_str(), "Main");
    EXPECT_STREQ(node.getUpTitleOverride().c_str(), "Up");
    EXPECT_STREQ(node.getDownTitleOverride().c_str(), "Down");
    EXPECT_TRUE(node.isUpTitleVisible());
    EXPECT_EQ(node.getBodyColorOverride(), (Interop::Color{0, 0, 0, 0}));

    node.setMainTitleOverride("Title");
    node.setUpTitleOverride("Above");
    node.setUpTitleVisible(false);
    node.setDownTitleOverride("Below");
    EXPECT_STREQ(node.getMainTitleOverride().c_str(), "Title");
    EXPECT_STREQ(node.getUpTitleOverride().c_str(), "Above");
    EXPECT_FALSE(node.isUpTitleVisible());
    EXPECT_STREQ(node.getDownTitleOverride().c_str(), "Below");
}

TEST_F(ccCircuitDocumentTest, ModuleColoursReadOutRoundedWithAlpha)
{
    ccCircuitModule node = module("Node");
    node.setBodyColorOverride(Vector4(127.5f, -0.5f, 254.49f, 255.0f));
    node.setTitleColorOverride(Vector4(0.4f, 10.5f, 99.5f, 127.5f));
    EXPECT_EQ(node.getBodyColorOverride(), (Interop::Color{128, -1, 254, 255}));
    EXPECT_EQ(node.getTitleColorOverride(), (Interop::Color{0, 11, 100, 128}));
}

TEST_F(ccCircuitDocumentTest, NestedModulesCopyDeeply)
{
    ccCircuitModule parent = module("Parent");
    ccCircuitModule* child = parent.getModules().push_back(module("Child"));
    ASSERT_NE(child, nullptr);
    child->addComponent(text("Nested caption that is long"));
    child->getModules().push_back(module("Grandchild"));

    ccCircuitModule copy(parent);
    ASSERT_EQ(copy.getModules().size(), 1u);
    const ccCircuitModule& copiedChild = copy.getModules()[0];
    EXPECT_STREQ(copiedChild.getName().c_str(), "Child");
    ASSERT_EQ(copiedChild.getComponents().size(), 1u);
    EXPECT_NE(copiedChild.getComponents()[0], parent.getModules()[0].getComponents()[0]);
    ASSERT_EQ(copiedChild.getModules().size(), 1u);
    EXPECT_STREQ(copiedChild.getModules()[0].getName().c_str(), "Grandchild");
    EXPECT_EQ(copy.getModules().capacity(), parent.getModules().capacity());
}

TEST_F(ccCircuitDocumentTest, AssigningANestedModuleToItsParentIsSafe)
{
    ccCircuitModule parent = module("Parent");
    parent.addComponent(recording("parent"));
    ccCircuitModule* child = parent.getModules().push_back(module("Child"));
    child->addComponent(recording("child"));
    child->getModules().push_back(module("Grandchild"));

    parent = parent.getModules()[0];
    EXPECT_STREQ(parent.getName().c_str(), "Child");
    ASSERT_EQ(parent.getModules().size(), 1u);
    EXPECT_STREQ(parent.getModules()[0].getName().c_str(), "Grandchild");
    ASSERT_EQ(parent.getComponents().size(), 1u);
    EXPECT_EQ(static_cast<SRecordingComponent*>(parent.getComponents()[0])->name(), "child'");
}

// ---- Connections ----

TEST_F(ccCircuitDocumentTest, ConnectionConstructorForms)
{
    ccCircuitConnection empty;
    EXPECT_TRUE(empty.getInputModuleId().isEmpty());
    EXPECT_EQ(empty.getInputPinIndex(), 0);
    EXPECT_EQ(empty.getOutputPinIndex(), 0);
    EXPECT_TRUE(empty.getName().isEmpty());
    EXPECT_EQ(empty.getHandle(), nullptr);
    EXPECT_EQ(empty.getColorOverride(), (Interop::Color{0, 0, 0, 0}));
    EXPECT_EQ(empty.getThicknessOverride(), 0.0f);

    ccCircuitConnection plain("Receiver", 2, "Sender", 1);
    EXPECT_STREQ(plain.getInputModuleId().c_str(), "Receiver");
    EXPECT_EQ(plain.getInputPinIndex(), 2);
    EXPECT_STREQ(plain.getOutputModuleId().c_str(), "Sender");
    EXPECT_EQ(plain.getOutputPinIndex(), 1);
    EXPECT_TRUE(plain.getName().isEmpty());
    EXPECT_EQ(plain.getHandle(), nullptr);

    ccCircuitConnection withHandle("Receiver", 0, "Sender", 3, handle(0x55));
    EXPECT_EQ(withHandle.getHandle(), handle(0x55));
    EXPECT_EQ(withHandle.getOutputPinIndex(), 3);
    EXPECT_TRUE(withHandle.getName().isEmpty());

    ccCircuitConnection named("Link", "Receiver", 4, "Sender", 5, handle(0x66));
    EXPECT_STREQ(named.getName().c_str(), "Link");
    EXPECT_STREQ(named.getInputModuleId().c_str(), "Receiver");
    EXPECT_EQ(named.getInputPinIndex(), 4);
    EXPECT_STREQ(named.getOutputModuleId().c_str(), "Sender");
    EXPECT_EQ(named.getOutputPinIndex(), 5);
    EXPECT_EQ(named.getHandle(), handle(0x66));
    EXPECT_EQ(named.getColorOverride(), (Interop::Color{0, 0, 0, 0}));
    EXPECT_EQ(named.getThicknessOverride(), 0.0f);

    named.setColorOverride(Vector4(127.5f, -0.5f, 254.49f, 255.0f));
    named.setThicknessOverride(2.5f);
    EXPECT_EQ(named.getColorOverride(), (Interop::Color{128, -1, 254, 255}));
    EXPECT_EQ(named.getThicknessOverride(), 2.5f);
}

// ---- Documents ----

TEST_F(ccCircuitDocumentTest, DocumentConstructorFormsCopyTheLists)
{
    ccCircuitDocument empty;
    EXPECT_TRUE(empty.getModules().empty());
    EXPECT_TRUE(empty.getConnections().empty());
    EXPECT_EQ(empty.getHandle(), nullptr);
    EXPECT_TRUE(empty.getCircuitInfo().isEmpty());
    EXPECT_FALSE(empty.needRefresh());

    ccCircuitDocument byHandle(handle(0x99));
    EXPECT_EQ(byHandle.getHandle(), handle(0x99));
    EXPECT_TRUE(byHandle.getModules().empty());

    ccVector<ccCircuitModule> modules;
    modules.push_back(module("A"))->addComponent(text("a"));
    modules.push_back(module("B"));
    ccVector<ccCircuitConnection> connections;
    connections.push_back(ccCircuitConnection("B", 0, "A", 0, handle(3)));

    ccCircuitDocument graph(modules, connections, handle(0x77));
    ASSERT_EQ(graph.getModules().size(), 2u);
    EXPECT_EQ(graph.getModules().capacity(), modules.capacity());
    EXPECT_STREQ(graph.getModules()[1].getName().c_str(), "B");
    ASSERT_EQ(graph.getModules()[0].getComponents().size(), 1u);
    EXPECT_NE(graph.getModules()[0].getComponents()[0], modules[0].getComponents()[0]);
    ASSERT_EQ(graph.getConnections().size(), 1u);
    EXPECT_EQ(graph.getConnections()[0].getHandle(), handle(3));
    EXPECT_EQ(graph.getHandle(), handle(0x77));
    EXPECT_TRUE(graph.getCircuitInfo().isEmpty());

    ccCircuitDocument described(modules, connections, handle(0x78), "2 nodes, 1 link");
    EXPECT_STREQ(described.getCircuitInfo().c_str(), "2 nodes, 1 link");
    EXPECT_EQ(described.getModules().size(), 2u);

    ccCircuitDocument copy(described);
    EXPECT_EQ(copy.getModules().size(), 2u);
    EXPECT_STREQ(copy.getCircuitInfo().c_str(), "2 nodes, 1 link");
    EXPECT_NE(copy.getModules()[0].getComponents()[0], described.getModules()[0].getComponents()[0]);

    described.setHandle(handle(1));
    described.setCircuitInfo("info");
    described.setNeedRefresh(true);
    EXPECT_EQ(described.getHandle(), handle(1));
    EXPECT_STREQ(described.getCircuitInfo().c_str(), "info");
    EXPECT_TRUE(described.needRefresh());
}

TEST_F(ccCircuitDocumentTest, ClearEmptiesTheDocumentButKeepsStorageAndRefreshFlag)
{
    ccCircuitDocument graph(handle(5));
    graph.setCircuitInfo("graph info");
    graph.setNeedRefresh(true);
    for (const char* name : {"A", "B", "C"})
        graph.getModules().push_back(module(name))->addComponent(recording(name));
    graph.getConnections().push_back(ccCircuitConnection("B", 0, "A", 0));
    const uint32_t moduleCapacity = graph.getModules().capacity();
    const uint32_t connectionCapacity = graph.getConnections().capacity();

    graph.clear();
    EXPECT_EQ(s_events, (std::vector<std::string>{"destroy A", "destroy B", "destroy C"}));
    EXPECT_TRUE(graph.getModules().empty());
    EXPECT_TRUE(graph.getConnections().empty());
    EXPECT_EQ(graph.getModules().capacity(), moduleCapacity);
    EXPECT_EQ(graph.getConnections().capacity(), connectionCapacity);
    EXPECT_EQ(graph.getHandle(), nullptr);
    EXPECT_TRUE(graph.getCircuitInfo().isEmpty());
    EXPECT_TRUE(graph.needRefresh());

    // Refilling up to the kept capacity allocates no list; one more module grows it.
    ccTestHost::reset();
    for (uint32_t i = 0; i < moduleCapacity; ++i)
        graph.getModules().push_back(module("Short"));
    EXPECT_TRUE(allocationsFrom(kVectorFile).empty());
    graph.getModules().push_back(module("Short"));
    EXPECT_EQ(allocationsFrom(kVectorFile).size(), 1u);
}
} // namespace ccCircuitDocument_test
