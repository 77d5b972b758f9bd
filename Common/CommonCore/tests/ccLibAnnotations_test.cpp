// Tests of the records attached to library types and fields: attribute records, hook entries and hook
// records (also attached before their type registers), and the global list of named registrants.
#include "Common/CommonCore/ccLibAnnotations.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/tests/ccLibTestSupport.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <new>

// File-local names stay apart from other test sources built in the same unit.
namespace ccLibAnnotations_test
{
    using namespace ::ccLibTest;

    using namespace CommonCore;

    namespace
    {
        struct TestHooked
        {
            virtual ~TestHooked() = default;
            int32_t value = 0;
        };

        void constructHooked(void* buffer) { ::new (buffer) TestHooked(); }
    }

    extern ccLibType s_hookedType;
    extern ccLibType s_givenRecordType;

    // Entries first, then the record built over the head as it is at that moment, all before the type.
    ccLibTypeHookEntry* s_hookHead = nullptr;
    ccLibTypeHookEntry s_entryA(&s_hookHead, 0, 100);
    ccLibTypeHookEntry s_entryB(&s_hookHead, 1, 200);
    ccLibTypeHookEntry s_entrySameId(&s_hookHead, 0, 300);
    ccLibTypeHookRecord s_hookRecord(&s_hookedType, s_hookHead, 0xABC);
    ccLibTypeHookEntry s_entryLate(&s_hookHead, 2, 400);
    ccLibType s_hookedType("TestHooked", "hooked", sizeof(TestHooked), constructHooked, nullptr, 0, kAnyVersion, nullptr, nullptr,
                           nullptr, nullptr);

    ccLibType s_unhookedType("TestUnhooked", "unhooked", 4, nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibTypeHookRecord s_emptyRecord(&s_unhookedType, nullptr, 0);
    ccLibType s_noRecordType("TestNoRecord", "noRecord", 4, nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);

    ccLibTypeHookEntry* s_givenHead = nullptr;
    ccLibTypeHookEntry s_givenEntry(&s_givenHead, 7, 700);
    ccLibTypeHookRecord s_givenRecord(&s_givenRecordType, s_givenHead, 0);
    ccLibType s_givenRecordType("TestGivenRecord", "givenRecord", 4, nullptr, nullptr, 0, kAnyVersion, ".tgr", nullptr, &s_givenRecord,
                                nullptr);

    class TestRegistrant : public ccNamedRegistrant
    {
    public:
        explicit TestRegistrant(const char* name) : ccNamedRegistrant(name) {}
        void rebind() override
        {
            ++m_rebinds;
            ccNamedRegistrant::rebind();
        }
        void forgetSelf() { m_self = nullptr; }
        int m_rebinds = 0;
    };

    ccNamedRegistrant s_firstRegistrant("animBlender");
    TestRegistrant s_secondRegistrant("animTree");

    namespace
    {
        class ccLibAnnotationsTest : public ::testing::Test
        {
        protected:
            void SetUp() override { ccTestHost::reset(); }
            void TearDown() override { EXPECT_TRUE(ccTestHost::allocations().empty()) << "annotations never allocate"; }
        };
    }

    TEST_F(ccLibAnnotationsTest, AttributeRecordFormsKeepTheirKindAndPresence)
    {
        const ccLibFieldAttributesEmpty empty;
        EXPECT_EQ(empty.m_kind, ccELibFieldAttributesKind_Empty);
        EXPECT_EQ(empty.m_present, 0);

        const ccLibFieldAttributesInteger integers(1, 2, 3);
        uint32_t a = 0, b = 0, c = 0;
        integers.getValues(a, b, c);
        EXPECT_EQ(integers.m_kind, ccELibFieldAttributesKind_Integer);
        EXPECT_EQ(integers.m_present, 1);
        EXPECT_EQ(a, 1u);
        EXPECT_EQ(b, 2u);
        EXPECT_EQ(c, 3u);

        const ccLibFieldAttributesFloat floats(0.5f, 1.5f, 9, 42);
        float x = 0, y = 0;
        uint32_t n = 0;
        floats.getValues(x, y, n);
        EXPECT_EQ(floats.m_kind, 42) << "the given kind is stored";
        EXPECT_EQ(floats.m_present, 1);
        EXPECT_EQ(x, 0.5f);
        EXPECT_EQ(y, 1.5f);
        EXPECT_EQ(n, 9u);

        const ccLibFieldAttributesInt64 wide(1ull << 40, 2, 3);
        uint64_t p = 0, q = 0, r = 0;
        wide.getValues(p, q, r);
        EXPECT_EQ(p, 1ull << 40);
        EXPECT_EQ(r, 3u);

        static const char* const kNames[] = {"TestCircle"};
        const ccLibFieldAttributesList list(1, 0, 77, 1, kNames, nullptr);
        uint8_t f0 = 0, f1 = 9;
        list.getFlags(f0, f1);
        EXPECT_EQ(f0, 1);
        EXPECT_EQ(f1, 0);
        EXPECT_EQ(list.getNumber(), 77u);
        EXPECT_EQ(list.getAllowedCount(), 1u);
        EXPECT_EQ(list.getAllowedNames(), kNames);
        EXPECT_EQ(list.getElementName(), nullptr);
        EXPECT_EQ(list.m_present, 1);
    }

    TEST_F(ccLibAnnotationsTest, HookEntriesArePushedAtTheFrontAndTheLastWithAnIdWins)
    {
        EXPECT_EQ(s_hookHead, &s_entryLate);
        EXPECT_EQ(s_entryLate.m_next, &s_entrySameId);
        EXPECT_EQ(s_entrySameId.m_next, &s_entryB);
        EXPECT_EQ(s_entryB.m_next, &s_entryA);
        EXPECT_EQ(s_entryA.m_next, nullptr);
        EXPECT_EQ(ccLibTypeHookEntry::find(s_hookHead, 0), &s_entrySameId);
        EXPECT_EQ(ccLibTypeHookEntry::find(s_hookHead, 1), &s_entryB);
        EXPECT_EQ(ccLibTypeHookEntry::find(s_hookHead, 5), nullptr);
        EXPECT_EQ(ccLibTypeHookEntry::find(nullptr, 0), nullptr);
    }

    TEST_F(ccLibAnnotationsTest, ARecordAttachedBeforeItsTypeSurvivesTheRegistration)
    {
        EXPECT_EQ(s_hookedType.getHookRecord(), &s_hookRecord);
        EXPECT_EQ(s_hookRecord.m_type, &s_hookedType);
        EXPECT_EQ(s_hookRecord.m_extra, 0xABCu);
        EXPECT_EQ(s_givenRecordType.getHookRecord(), &s_givenRecord);
        EXPECT_STREQ(s_givenRecordType.getFileExtension(), ".tgr");
        EXPECT_EQ(s_unhookedType.getHookRecord(), &s_emptyRecord) << "attached after the type";
    }

    TEST_F(ccLibAnnotationsTest, HookValues)
    {
        struct Case
        {
            const ccLibType* type;
            uint32_t id;
            uint64_t value;
        };
        const Case cases[] = {
            {&s_hookedType, 0, 300},   // the later of two entries with id 0
            {&s_hookedType, 1, 200},
            {&s_hookedType, 2, 0},     // pushed after the record was built
            {&s_givenRecordType, 7, 700},
            {&s_unhookedType, 0, 0},   // a record without entries
            {&s_noRecordType, 0, 0},   // no record
            {nullptr, 0, 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(ccLibType::getHookValue(c.type, c.id), c.value) << (c.type ? c.type->getName() : "null") << " " << c.id;
    }

    TEST_F(ccLibAnnotationsTest, NamedRegistrantsFormOneListNewestFirst)
    {
        EXPECT_EQ(s_secondRegistrant.getNext(), &s_firstRegistrant);
        EXPECT_STREQ(s_secondRegistrant.getName(), "animTree");
        EXPECT_EQ(s_firstRegistrant.getSelf(), &s_firstRegistrant);
        bool foundSecond = false;
        for (ccNamedRegistrant* at = ccNamedRegistrant::s_getFirst(); at != nullptr; at = at->getNext())
        {
            if (at == &s_secondRegistrant)
                foundSecond = true;
            if (at == &s_firstRegistrant)
            {
                EXPECT_TRUE(foundSecond) << "the later registrant comes first";
                break;
            }
        }

        s_secondRegistrant.forgetSelf();
        ccNamedRegistrant& registrant = s_secondRegistrant;
        registrant.rebind();
        EXPECT_EQ(s_secondRegistrant.getSelf(), &s_secondRegistrant);
        EXPECT_EQ(s_secondRegistrant.m_rebinds, 1) << "the derived class's operation runs";
    }
}
