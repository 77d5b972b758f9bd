#include "Common/CommonCore/ccStaticArray.h"

#include <gtest/gtest.h>

#include <type_traits>

// File-local names stay apart from other test sources built in the same unit.
namespace ccStaticArray_test
{
using namespace CommonCore;

TEST(ccStaticArray, HoldsItsElementsInlineWithoutACount)
{
    static_assert(sizeof(ccStaticArray<int, 3>) == 3 * sizeof(int));
    static_assert(sizeof(ccStaticArray<char, 1>) == 1);
    static_assert(std::is_trivially_copyable_v<ccStaticArray<float, 4>>);
    static_assert(ccStaticArray<int, 5>::size() == 5);

    ccStaticArray<int, 3> values = {{4, 5, 6}};
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values.data(), reinterpret_cast<int*>(&values));
    int sum = 0;
    for (int value : values)
        sum += value;
    EXPECT_EQ(sum, 15);
    values[2] = 9;
    const ccStaticArray<int, 3>& view = values;
    EXPECT_EQ(view[2], 9);
    EXPECT_EQ(view.end() - view.begin(), 3);
}
} // namespace ccStaticArray_test
