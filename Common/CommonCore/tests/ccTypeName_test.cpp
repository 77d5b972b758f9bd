#include "Common/CommonCore/ccTypeName.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

using namespace CommonCore;

namespace ccTypeNameTest
{
    struct SFreeListBlock
    {
        void* memory;
        uint32_t count;
    };

    struct name_tricky
    {
    };

    template <typename T>
    struct Box
    {
    };
}

TEST(ccTypeName, NamesTheTypeAsTheCompilerWritesIt)
{
    EXPECT_STREQ(ccTypeName<int>::name_(), "int");
    EXPECT_STREQ(ccTypeName<unsigned int>::name_(), "unsigned int");
    EXPECT_STREQ(ccTypeName<ccTypeNameTest::SFreeListBlock>::name_(), "ccTypeNameTest::SFreeListBlock");
    EXPECT_STREQ(ccTypeName<ccTypeNameTest::Box<int>>::name_(), "ccTypeNameTest::Box<int>");
#if defined(__clang__)
    EXPECT_STREQ(ccTypeName<int*>::name_(), "int *");
    EXPECT_STREQ((ccTypeName<std::pair<unsigned int, ccTypeNameTest::SFreeListBlock*>>::name_()),
                 "std::pair<unsigned int, ccTypeNameTest::SFreeListBlock *>");
#else
    EXPECT_STREQ(ccTypeName<int*>::name_(), "int*");
    EXPECT_STREQ((ccTypeName<std::pair<unsigned int, ccTypeNameTest::SFreeListBlock*>>::name_()),
                 "std::pair<unsigned int, ccTypeNameTest::SFreeListBlock*>");
#endif
}

TEST(ccTypeName, ATypeWhoseNameContainsTheHelpersNameIsKeptWhole)
{
    EXPECT_STREQ(ccTypeName<ccTypeNameTest::name_tricky>::name_(), "ccTypeNameTest::name_tricky");
    EXPECT_STREQ(ccTypeName<ccTypeNameTest::Box<ccTypeNameTest::name_tricky>>::name_(), "ccTypeNameTest::Box<ccTypeNameTest::name_tricky>");
}

TEST(ccTypeName, IsBuiltOnceAndSharedByAllThreads)
{
    const char* here = ccTypeName<ccTypeNameTest::Box<double>>::name_();
    const char* there = nullptr;
    std::thread other([&] { there = ccTypeName<ccTypeNameTest::Box<double>>::name_(); });
    other.join();
    EXPECT_EQ(here, there);
    EXPECT_EQ(here, ccTypeName<ccTypeNameTest::Box<double>>::name_());
}

TEST(ccTypeName, CutsEachSignatureForm)
{
    struct Case
    {
        const char* signature;
        const char* expected;
    };
    const Case cases[] = {
        {"static const char* CommonCore::ccTypeName<T>::name_() [with T = int]", "int"},
        {"static const char *CommonCore::ccTypeName<int>::name_() [T = int]", "int"},
        {"const char *__cdecl CommonCore::name_<struct std::pair<unsigned int,struct CommonCore::ccReflectedType *> >(void)",
         "struct std::pair<unsigned int,struct CommonCore::ccReflectedType *>"},
        {"static const char* CommonCore::ccTypeName<T>::name_() [with T = int [4]]", "int [4]"},
        {"no helper here", "no helper here"},
    };
    for (const Case& c : cases)
    {
        const char* begin = nullptr;
        const char* end = nullptr;
        ccTypeNameDetail::cutTypeText(c.signature, begin, end);
        EXPECT_EQ(std::string(begin, end), c.expected) << c.signature;
    }
}
