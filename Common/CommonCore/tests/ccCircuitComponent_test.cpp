// Tests of the circuit components: type names, defaults, constructors, opaque colour read-out and clones.
#include "Common/CommonCore/ccCircuitArrowComponent.h"
#include "Common/CommonCore/ccCircuitComponent.h"
#include "Common/CommonCore/ccCircuitEllipseComponent.h"
#include "Common/CommonCore/ccCircuitImageComponent.h"
#include "Common/CommonCore/ccCircuitProgressBarComponent.h"
#include "Common/CommonCore/ccCircuitTextComponent.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCircuitComponent_test
{
using namespace CommonCore;
using Vectormath::Aos::Vector4;

namespace
{
    constexpr const char* kEditorFile = "Common/CommonCore/tests/ccCircuitComponent_test";

    using Slot = ccCircuitDrawComponent::ESlot;

    template <typename T, typename... Args>
    T* create(Args&&... args)
    {
        return ccCircuitComponent::s_create<T>(kEditorFile, __LINE__, std::forward<Args>(args)...);
    }

    void destroy(ccCircuitComponent* component)
    {
        void* block = dynamic_cast<void*>(component);
        component->~ccCircuitComponent();
        memoryFree(block, kEditorFile, __LINE__);
    }

    void expectColor(const Interop::Color& color, int32_t red, int32_t green, int32_t blue, int32_t alpha)
    {
        EXPECT_EQ(color.red, red);
        EXPECT_EQ(color.green, green);
        EXPECT_EQ(color.blue, blue);
        EXPECT_EQ(color.alpha, alpha);
    }

    void expectDrawFields(const ccCircuitDrawComponent& component, uint32_t slot, float x, float y, float rotation, bool centered)
    {
        EXPECT_EQ(uint32_t(component.getSlot()), slot);
        EXPECT_EQ(component.getOffset().x, x);
        EXPECT_EQ(component.getOffset().y, y);
        EXPECT_EQ(component.getRotation(), rotation);
        EXPECT_EQ(component.isCenteredOnPosition(), centered);
    }

    class ccCircuitComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }
        int64_t m_liveAtStart = 0;
    };
}

TEST_F(ccCircuitComponentTest, ManagedTypeNamesAreExactAndConstant)
{
    ccCircuitTextComponent text;
    ccCircuitProgressBarComponent progressBar;
    ccCircuitImageComponent image;
    ccCircuitArrowComponent arrow;
    ccCircuitEllipseComponent ellipse;
    struct Case
    {
        const ccCircuitComponent* component;
        const char* name;
    } cases[] = {
        {&text, "wrwCircuitTextComponent"},   {&progressBar, "wrwCircuitProgressBarComponent"}, {&image, "wrwCircuitImageComponent"},
        {&arrow, "wrwCircuitArrowComponent"}, {&ellipse, "wrwCircuitEllipseComponent"},
    };
    for (const Case& c : cases)
    {
        const char* first = c.component->getManagedType();
        EXPECT_STREQ(first, c.name);
        EXPECT_EQ(c.component->getManagedType(), first) << c.name;
    }
    // Two objects of one class share the name.
    ccCircuitTextComponent otherText;
    EXPECT_EQ(otherText.getManagedType(), text.getManagedType());
}

TEST_F(ccCircuitComponentTest, DefaultComponentsAreZero)
{
    ccCircuitTextComponent text;
    expectDrawFields(text, 0, 0.0f, 0.0f, 0.0f, false);
    EXPECT_TRUE(text.getText().isEmpty());
    EXPECT_EQ(uint32_t(text.getTextAlignment()), 0u);
    EXPECT_EQ(uint32_t(text.getParagraphAlignment()), 0u);
    EXPECT_EQ(text.getLayoutSize().x, 0.0f);
    EXPECT_EQ(text.getLayoutSize().y, 0.0f);

    ccCircuitProgressBarComponent progressBar;
    expectDrawFields(progressBar, 0, 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(progressBar.getSize().x, 0.0f);
    EXPECT_FALSE(progressBar.isUsingBackground());
    // Colours read out opaque: a zero colour reports alpha 255.
    expectColor(progressBar.getBackgroundColor(), 0, 0, 0, 255);
    expectColor(progressBar.getFillingColor(), 0, 0, 0, 255);
    EXPECT_EQ(uint32_t(progressBar.getFillingDirection()), 0u);
    EXPECT_EQ(progressBar.getProgress(), 0.0f);
    EXPECT_TRUE(progressBar.getText().isEmpty());

    ccCircuitImageComponent image;
    expectDrawFields(image, 0, 0.0f, 0.0f, 0.0f, false);
    EXPECT_TRUE(image.getImagePath().isEmpty());
    EXPECT_EQ(image.getSize().y, 0.0f);

    ccCircuitArrowComponent arrow;
    EXPECT_EQ(arrow.getSize().x, 0.0f);
    expectColor(arrow.getColorA(), 0, 0, 0, 255);
    expectColor(arrow.getColorB(), 0, 0, 0, 255);
    EXPECT_FALSE(arrow.isUsingDoubleArrow());
    EXPECT_FALSE(arrow.isReversed());

    ccCircuitEllipseComponent ellipse;
    EXPECT_EQ(ellipse.getSize().x, 0.0f);
    expectColor(ellipse.getColor(), 0, 0, 0, 255);
}

TEST_F(ccCircuitComponentTest, ConstructorsStoreTheDrawFieldsThenTheirOwn)
{
    ccCircuitTextComponent text(Slot(3), Vector2f{1.5f, -2.0f}, 90.0f, true, "Hello", ccCircuitTextComponent::ETextAlignment(2),
                                ccCircuitTextComponent::EParagraphAlignment(1), Vector2f{120.0f, 40.0f});
    expectDrawFields(text, 3, 1.5f, -2.0f, 90.0f, true);
    EXPECT_STREQ(text.getText().c_str(), "Hello");
    EXPECT_EQ(uint32_t(text.getTextAlignment()), 2u);
    EXPECT_EQ(uint32_t(text.getParagraphAlignment()), 1u);
    EXPECT_EQ(text.getLayoutSize().x, 120.0f);
    EXPECT_EQ(text.getLayoutSize().y, 40.0f);

    ccCircuitProgressBarComponent progressBar(Slot(1), Vector2f{0.0f, 4.0f}, 0.0f, false, Vector2f{50.0f, 8.0f}, true,
                                              Vector4(1.0f, 2.0f, 3.0f, 4.0f), Vector4(200.0f, 100.0f, 50.0f, 0.0f),
                                              ccCircuitProgressBarComponent::EFillingDirection(2), 0.75f, "75%");
    expectDrawFields(progressBar, 1, 0.0f, 4.0f, 0.0f, false);
    EXPECT_EQ(progressBar.getSize().x, 50.0f);
    EXPECT_EQ(progressBar.getSize().y, 8.0f);
    EXPECT_TRUE(progressBar.isUsingBackground());
    expectColor(progressBar.getBackgroundColor(), 1, 2, 3, 255);
    expectColor(progressBar.getFillingColor(), 200, 100, 50, 255);
    EXPECT_EQ(uint32_t(progressBar.getFillingDirection()), 2u);
    EXPECT_EQ(progressBar.getProgress(), 0.75f);
    EXPECT_STREQ(progressBar.getText().c_str(), "75%");

    ccCircuitArrowComponent arrow(Slot(2), Vector2f{3.0f, 3.0f}, 45.0f, true, Vector2f{16.0f, 4.0f}, Vector4(255.0f, 0.0f, 0.0f, 255.0f),
                                  Vector4(0.0f, 0.0f, 255.0f, 128.0f), true);
    expectDrawFields(arrow, 2, 3.0f, 3.0f, 45.0f, true);
    EXPECT_EQ(arrow.getSize().x, 16.0f);
    expectColor(arrow.getColorA(), 255, 0, 0, 255);
    expectColor(arrow.getColorB(), 0, 0, 255, 255);
    EXPECT_TRUE(arrow.isUsingDoubleArrow());
    EXPECT_FALSE(arrow.isReversed()) << "the constructor leaves reversed false";
    arrow.setReversed(true);
    EXPECT_TRUE(arrow.isReversed());

    ccCircuitEllipseComponent ellipse(Slot(4), Vector2f{-1.0f, 0.0f}, 10.0f, false, Vector2f{6.0f, 7.0f},
                                      Vector4(12.0f, 34.0f, 56.0f, 78.0f));
    expectDrawFields(ellipse, 4, -1.0f, 0.0f, 10.0f, false);
    EXPECT_EQ(ellipse.getSize().y, 7.0f);
    expectColor(ellipse.getColor(), 12, 34, 56, 255);

    ccCircuitImageComponent image;
    image.setImagePath("gui/icons/node.dds");
    image.setSize(Vector2f{32.0f, 32.0f});
    EXPECT_STREQ(image.getImagePath().c_str(), "gui/icons/node.dds");
    EXPECT_EQ(image.getSize().x, 32.0f);
}

TEST_F(ccCircuitComponentTest, ColoursReadOutTruncatedAndOpaque)
{
    ccCircuitProgressBarComponent progressBar(Slot(0), Vector2f{}, 0.0f, false, Vector2f{}, false, Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                                              Vector4(10.9f, 20.1f, 30.5f, 0.0f), ccCircuitProgressBarComponent::EFillingDirection(0), 0.0f,
                                              "");
    expectColor(progressBar.getFillingColor(), 10, 20, 30, 255);

    ccCircuitEllipseComponent ellipse(Slot(0), Vector2f{}, 0.0f, false, Vector2f{}, Vector4(254.99f, 0.99f, 127.5f, 3.0f));
    expectColor(ellipse.getColor(), 254, 0, 127, 255);
}

// Each clone is a new object of the same class, allocated under its class's source file, holding
// copies of every field.
TEST_F(ccCircuitComponentTest, ClonesCopyEveryFieldIntoANewObjectOfTheirClass)
{
    struct Case
    {
        ccCircuitComponent* source;
        const char* file;
    } cases[] = {
        {create<ccCircuitTextComponent>(Slot(1), Vector2f{1.0f, 2.0f}, 3.0f, true, "Caption", ccCircuitTextComponent::ETextAlignment(1),
                                        ccCircuitTextComponent::EParagraphAlignment(2), Vector2f{10.0f, 20.0f}),
         "Common/CommonCore/ccCircuitTextComponent"},
        {create<ccCircuitProgressBarComponent>(Slot(2), Vector2f{4.0f, 5.0f}, 6.0f, false, Vector2f{7.0f, 8.0f}, true,
                                               Vector4(9.0f, 10.0f, 11.0f, 12.0f), Vector4(13.0f, 14.0f, 15.0f, 16.0f),
                                               ccCircuitProgressBarComponent::EFillingDirection(3), 0.5f, "Half"),
         "Common/CommonCore/ccCircuitProgressBarComponent"},
        {create<ccCircuitImageComponent>(), "Common/CommonCore/ccCircuitImageComponent"},
        {create<ccCircuitArrowComponent>(Slot(3), Vector2f{}, 0.0f, true, Vector2f{1.0f, 1.0f}, Vector4(1.0f, 2.0f, 3.0f, 4.0f),
                                         Vector4(5.0f, 6.0f, 7.0f, 8.0f), true),
         "Common/CommonCore/ccCircuitArrowComponent"},
        {create<ccCircuitEllipseComponent>(Slot(4), Vector2f{}, 1.0f, false, Vector2f{2.0f, 3.0f}, Vector4(40.0f, 50.0f, 60.0f, 70.0f)),
         "Common/CommonCore/ccCircuitEllipseComponent"},
    };
    auto* image = static_cast<ccCircuitImageComponent*>(cases[2].source);
    image->setImagePath("image.dds");
    image->setSize(Vector2f{64.0f, 48.0f});
    static_cast<ccCircuitArrowComponent*>(cases[3].source)->setReversed(true);

    for (const Case& c : cases)
    {
        ASSERT_NE(c.source, nullptr);
        ccTestHost::reset();
        ccCircuitComponent* copy = c.source->clone();
        ASSERT_NE(copy, nullptr) << c.file;
        EXPECT_NE(copy, c.source);
        EXPECT_EQ(copy->getManagedType(), c.source->getManagedType());
        auto allocations = ccTestElements::allocationsFrom(c.file);
        ASSERT_EQ(allocations.size(), 1u) << c.file;
        EXPECT_EQ(allocations[0].block, dynamic_cast<void*>(copy));

        const auto& sourceDraw = static_cast<const ccCircuitDrawComponent&>(*c.source);
        expectDrawFields(static_cast<const ccCircuitDrawComponent&>(*copy), uint32_t(sourceDraw.getSlot()), sourceDraw.getOffset().x,
                         sourceDraw.getOffset().y, sourceDraw.getRotation(), sourceDraw.isCenteredOnPosition());
        destroy(copy);
    }

    auto* text = static_cast<ccCircuitTextComponent*>(cases[0].source)->clone();
    auto* textCopy = dynamic_cast<ccCircuitTextComponent*>(text);
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(uint32_t(textCopy->getTextAlignment()), 1u);
    EXPECT_EQ(uint32_t(textCopy->getParagraphAlignment()), 2u);
    EXPECT_EQ(textCopy->getLayoutSize().y, 20.0f);
    destroy(text);

    auto* bar = dynamic_cast<ccCircuitProgressBarComponent*>(cases[1].source->clone());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getSize().y, 8.0f);
    EXPECT_TRUE(bar->isUsingBackground());
    expectColor(bar->getBackgroundColor(), 9, 10, 11, 255);
    expectColor(bar->getFillingColor(), 13, 14, 15, 255);
    EXPECT_EQ(uint32_t(bar->getFillingDirection()), 3u);
    EXPECT_EQ(bar->getProgress(), 0.5f);
    EXPECT_STREQ(bar->getText().c_str(), "Half");
    destroy(bar);

    auto* imageCopy = dynamic_cast<ccCircuitImageComponent*>(cases[2].source->clone());
    ASSERT_NE(imageCopy, nullptr);
    EXPECT_STREQ(imageCopy->getImagePath().c_str(), "image.dds");
    EXPECT_EQ(imageCopy->getSize().x, 64.0f);
    destroy(imageCopy);

    auto* arrow = dynamic_cast<ccCircuitArrowComponent*>(cases[3].source->clone());
    ASSERT_NE(arrow, nullptr);
    expectColor(arrow->getColorA(), 1, 2, 3, 255);
    expectColor(arrow->getColorB(), 5, 6, 7, 255);
    EXPECT_TRUE(arrow->isUsingDoubleArrow());
    EXPECT_TRUE(arrow->isReversed());
    destroy(arrow);

    auto* ellipse = dynamic_cast<ccCircuitEllipseComponent*>(cases[4].source->clone());
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->getSize().y, 3.0f);
    expectColor(ellipse->getColor(), 40, 50, 60, 255);
    destroy(ellipse);

    for (const Case& c : cases)
        destroy(c.source);
}

TEST_F(ccCircuitComponentTest, TextCloneOutlivesItsSource)
{
    // Longer than the inline capacity of a string, so the text lives in a heap buffer.
    const char* longText = "A caption long enough to need a heap buffer";
    auto* source = create<ccCircuitTextComponent>(Slot(0), Vector2f{}, 0.0f, false, longText, ccCircuitTextComponent::ETextAlignment(0),
                                                  ccCircuitTextComponent::EParagraphAlignment(0), Vector2f{});
    ASSERT_NE(source, nullptr);
    ccCircuitComponent* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(static_cast<ccCircuitTextComponent*>(copy)->getText().c_str(), source->getText().c_str());
    destroy(source);
    EXPECT_STREQ(static_cast<ccCircuitTextComponent*>(copy)->getText().c_str(), longText);
    destroy(copy);
}

TEST_F(ccCircuitComponentTest, CloneAnswersNullWhenMemoryRunsOut)
{
    ccCircuitEllipseComponent ellipse;
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(ellipse.clone(), nullptr);
    ccTestHost::failNextAllocations(0);
}
} // namespace ccCircuitComponent_test
