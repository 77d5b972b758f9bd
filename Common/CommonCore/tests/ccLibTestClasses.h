// Library classes shared by the type-system tests. Their types and fields are static records defined in
// two test sources (ccLibTypes_test.cpp and ccLibValues_test.cpp), so registration spans translation units.
#pragma once

#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValues.h"

#include <cstdint>

namespace ccLibTest
{
    using namespace CommonCore;

    // A plain record without a type header ("TestPoint", XML "point").
    struct TestPoint
    {
        int32_t x;
        int32_t y;
    };

    // The abstract root of the shapes ("TestShape", XML "shape"); its name node follows the type header.
    struct TestShape
    {
        virtual ~TestShape() = default;
        ccLibName name;
        int32_t weight = 0;
        ccLibString label;
    };

    // "TestCircle", XML "circle".
    struct TestCircle : TestShape
    {
        int32_t radius = 0;
    };

    // "TestSquare", XML "square"; its note is left out of filtered copies.
    struct TestSquare : TestShape
    {
        int32_t side = 0;
        ccLibString note;
    };

    // "TestTriangle", XML "triangle"; registered in the other source than its parent.
    struct TestTriangle : TestShape
    {
        int32_t corners = 0;
    };

    // Registered in ccLibTypes_test.cpp.
    extern ccLibType s_pointType;
    extern ccLibType s_shapeType;
    extern ccLibType s_circleType;
    extern ccLibType s_squareType;
    extern ccLibField s_pointX;
    extern ccLibField s_pointY;
    extern ccLibField s_shapeName;
    extern ccLibField s_shapeWeight;
    extern ccLibField s_shapeLabel;
    extern ccLibField s_circleRadius;
    extern ccLibField s_squareSide;
    extern ccLibField s_squareNote;
    // Registered in ccLibValues_test.cpp.
    extern ccLibType s_triangleType;

    // Maps a shape to its name node.
    inline ccAVLTreeNode* shapeNameAccessor(void* item) { return &static_cast<TestShape*>(item)->name; }
}
