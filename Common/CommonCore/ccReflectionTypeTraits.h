// Descriptions of C++ types for reflection: the fixed ids of the common value types, the declaration of a
// class's or an enumeration's id, the container accessors of ccVector, ccStaticArray and std::pair, and
// ccReflection::s_describeType, which maps a member type to its ccQualifiedTypeDescription.
#pragma once

#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccStaticArray.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Vectormath
{
    namespace Aos
    {
        class Vector3;
        class Vector4;
        class Point3;
        class Quat;
        class Matrix3;
        class Matrix4;
        class Transform3;
    }
}

namespace DAZE
{
    class PMatrix4;
}

namespace CommonCore
{
    class ccString;
    class ccUniString;
    class ccFileName;
    template <typename S>
    class ccTagBase;
    class ccReference;

    // The fixed ids of the common value types, under which they are registered and named in archives.
    namespace ccReflectedTypeIds
    {
        inline constexpr uint32_t kBool = 963466040;
        inline constexpr uint32_t kChar = 561209411;
        inline constexpr uint32_t kUnsignedChar = 590213246;
        inline constexpr uint32_t kShort = 215296444;
        inline constexpr uint32_t kUnsignedShort = 434700857;
        inline constexpr uint32_t kInt = 459131415;
        inline constexpr uint32_t kUnsignedInt = 530233473;
        inline constexpr uint32_t kInt64 = 626258493;
        inline constexpr uint32_t kUInt64 = 608394000;
        inline constexpr uint32_t kFloat = 913333340;
        inline constexpr uint32_t kDouble = 351293205;
        inline constexpr uint32_t kWChar = 488941420;
        inline constexpr uint32_t kVector3 = 926780302;
        inline constexpr uint32_t kVector4 = 676449822;
        inline constexpr uint32_t kPoint3 = 125906713;
        inline constexpr uint32_t kQuat = 240090114;
        inline constexpr uint32_t kMatrix3 = 810986061;
        inline constexpr uint32_t kMatrix4 = 565259338;
        inline constexpr uint32_t kTransform3 = 993477895;
        inline constexpr uint32_t kPMatrix4 = 706603263;
        inline constexpr uint32_t kString = 844400552;
        inline constexpr uint32_t kUniString = 932339097;
        inline constexpr uint32_t kFileName = 478225872;
        inline constexpr uint32_t kTag = 714586819;
        inline constexpr uint32_t kBufferedTag32 = 714586820;
        inline constexpr uint32_t kBufferedTag64 = 714586821;
        inline constexpr uint32_t kReference = 340653290;
        inline constexpr uint32_t kColor = 509062661;
        inline constexpr uint32_t kColorRGBA = 946904645;
        inline constexpr uint32_t kVector = 124519837;
        inline constexpr uint32_t kStdPair = 633572347;
        inline constexpr uint32_t kStaticArray = 225180221;
    }

    namespace ccReflectionDetail
    {
        template <typename T>
        inline constexpr bool kAlwaysFalse = false;

        constexpr ccQualifiedTypeDescription describe(uint32_t typeId, const char* typeName, const ccContainerAccessor* accessor = nullptr)
        {
            return ccQualifiedTypeDescription{typeId, typeName, 0, 0, 0, accessor, 0, 0, nullptr};
        }

        // Slot i of a container has the qualified type of template argument (i modulo their count).
        inline const ccQualifiedReflectedType* slotType(const ccQualifiedReflectedType& type, uint32_t slot, uint32_t argumentCount)
        {
            const ccQualifiedReflectedType::TemplateArguments& arguments = type.templateArguments();
            return arguments.size() >= argumentCount ? &arguments[slot % argumentCount] : nullptr;
        }
    }

    // ccReflectedTypeTraits<T>::s_describe() gives the unqualified description of T. Fundamental types,
    // classes and enumerations stored by name are declared with the macros below; an enumeration without
    // declaration is a plain "int".
    template <typename T, typename Enable = void>
    struct ccReflectedTypeTraits
    {
        static_assert(ccReflectionDetail::kAlwaysFalse<T>, "the type has no reflected id: declare it with CC_DECLARE_REFLECTED_TYPE");
    };

    // Declares the reflected id and name of a type; used at global namespace scope.
#define CC_DECLARE_REFLECTED_TYPE(TYPE, TYPE_ID, TYPE_NAME)                                                                                \
    template <>                                                                                                                            \
    struct CommonCore::ccReflectedTypeTraits<TYPE>                                                                                         \
    {                                                                                                                                      \
        static constexpr uint32_t s_typeId = (TYPE_ID);                                                                                    \
        static constexpr const char* s_typeName = (TYPE_NAME);                                                                             \
        static constexpr CommonCore::ccQualifiedTypeDescription s_describe()                                                               \
        {                                                                                                                                  \
            return CommonCore::ccReflectionDetail::describe(s_typeId, s_typeName);                                                         \
        }                                                                                                                                  \
    }

    // Declares an enumeration (32-bit) that archives store by its token names: as one token, or, with
    // AS_FLAGS, as the tokens of its flags joined by " | ". The dictionary is a ccTokenDictionaryBase<unsigned
    // int> table. Used at global namespace scope.
#define CC_DECLARE_REFLECTED_ENUM(TYPE, DICTIONARY, AS_FLAGS)                                                                              \
    template <>                                                                                                                            \
    struct CommonCore::ccReflectedTypeTraits<TYPE>                                                                                         \
    {                                                                                                                                      \
        static_assert(sizeof(TYPE) == 4, "enumerations are reflected as int");                                                             \
        static CommonCore::ccQualifiedTypeDescription s_describe()                                                                         \
        {                                                                                                                                  \
            CommonCore::ccQualifiedTypeDescription description =                                                                           \
                CommonCore::ccReflectionDetail::describe(CommonCore::ccReflectedTypeIds::kInt, "int");                                     \
            description.enumSavedAsString = (AS_FLAGS) ? 0 : 1;                                                                            \
            description.bitfieldSavedAsString = (AS_FLAGS) ? 1 : 0;                                                                        \
            description.dictionary = (DICTIONARY);                                                                                         \
            return description;                                                                                                            \
        }                                                                                                                                  \
    }

    // An enumeration without declaration: a plain "int".
    template <typename T>
    struct ccReflectedTypeTraits<T, std::enable_if_t<std::is_enum_v<T>>>
    {
        static_assert(sizeof(T) == 4, "enumerations are reflected as int");
        static constexpr ccQualifiedTypeDescription s_describe() { return ccReflectionDetail::describe(ccReflectedTypeIds::kInt, "int"); }
    };

    // ---- Container accessors ----

    template <typename E>
    class ccVectorAccessor final : public ccContainerAccessor
    {
    public:
        static const ccVectorAccessor* s_get()
        {
            static const ccVectorAccessor s_instance;
            return &s_instance;
        }

        uint32_t templateArgumentCount() const override { return 1; }
        const ccQualifiedTypeDescription& templateArgument(uint32_t) const override { return m_argument; }

        bool forEachElement(const void* container, const ccQualifiedReflectedType& type, ccConstContainerElementCallback callback,
                            void* context) const override
        {
            const ccQualifiedReflectedType* slotType = ccReflectionDetail::slotType(type, 0, 1);
            if (slotType == nullptr)
                return false;
            const ccVector<E>& vector = *static_cast<const ccVector<E>*>(container);
            for (uint32_t i = 0; i < vector.size(); ++i)
            {
                if (!callback(context, &vector[i], *slotType))
                    return false;
            }
            return true;
        }

        bool forEachElement(void* container, const ccQualifiedReflectedType& type, ccContainerElementCallback callback,
                            void* context) const override
        {
            const ccQualifiedReflectedType* slotType = ccReflectionDetail::slotType(type, 0, 1);
            if (slotType == nullptr)
                return false;
            ccVector<E>& vector = *static_cast<ccVector<E>*>(container);
            for (uint32_t i = 0; i < vector.size(); ++i)
            {
                if (!callback(context, &vector[i], *slotType))
                    return false;
            }
            return true;
        }

        uint32_t size(const void* container) const override { return static_cast<const ccVector<E>*>(container)->size(); }
        bool isFixedSize() const override { return false; }
        bool isIndexable() const override { return true; }

        void* elementAt(void* container, uint32_t index) const override
        {
            ccVector<E>& vector = *static_cast<ccVector<E>*>(container);
            return index < vector.size() ? &vector[index] : nullptr;
        }

        const void* elementAt(const void* container, uint32_t index) const override
        {
            const ccVector<E>& vector = *static_cast<const ccVector<E>*>(container);
            return index < vector.size() ? &vector[index] : nullptr;
        }

        bool prepare(void* container, uint32_t n) const override
        {
            ccVector<E>& vector = *static_cast<ccVector<E>*>(container);
            vector.clear();
            return vector.reserve(n);
        }

        void* append(void* container) const override { return static_cast<ccVector<E>*>(container)->append(); }
        void commit(void*, void*) const override {}

    private:
        ccVectorAccessor() : m_argument(ccReflection::s_describeType<E>()) {}

        ccQualifiedTypeDescription m_argument;
    };

    template <typename E, uint32_t N>
    class ccStaticArrayAccessor final : public ccContainerAccessor
    {
    public:
        static const ccStaticArrayAccessor* s_get()
        {
            static const ccStaticArrayAccessor s_instance;
            return &s_instance;
        }

        uint32_t templateArgumentCount() const override { return 1; }
        const ccQualifiedTypeDescription& templateArgument(uint32_t) const override { return m_argument; }

        bool forEachElement(const void* container, const ccQualifiedReflectedType& type, ccConstContainerElementCallback callback,
                            void* context) const override
        {
            const ccQualifiedReflectedType* slotType = ccReflectionDetail::slotType(type, 0, 1);
            if (slotType == nullptr)
                return false;
            const ccStaticArray<E, N>& array = *static_cast<const ccStaticArray<E, N>*>(container);
            for (uint32_t i = 0; i < N; ++i)
            {
                if (!callback(context, &array[i], *slotType))
                    return false;
            }
            return true;
        }

        bool forEachElement(void* container, const ccQualifiedReflectedType& type, ccContainerElementCallback callback,
                            void* context) const override
        {
            const ccQualifiedReflectedType* slotType = ccReflectionDetail::slotType(type, 0, 1);
            if (slotType == nullptr)
                return false;
            ccStaticArray<E, N>& array = *static_cast<ccStaticArray<E, N>*>(container);
            for (uint32_t i = 0; i < N; ++i)
            {
                if (!callback(context, &array[i], *slotType))
                    return false;
            }
            return true;
        }

        uint32_t size(const void*) const override { return N; }
        bool isFixedSize() const override { return true; }
        bool isIndexable() const override { return true; }

        void* elementAt(void* container, uint32_t index) const override
        {
            return index < N ? &(*static_cast<ccStaticArray<E, N>*>(container))[index] : nullptr;
        }

        const void* elementAt(const void* container, uint32_t index) const override
        {
            return index < N ? &(*static_cast<const ccStaticArray<E, N>*>(container))[index] : nullptr;
        }

        bool prepare(void*, uint32_t) const override { return true; }
        void* append(void*) const override { return nullptr; }
        void commit(void*, void*) const override {}

    private:
        ccStaticArrayAccessor() : m_argument(ccReflection::s_describeType<E>()) {}

        ccQualifiedTypeDescription m_argument;
    };

    template <typename A, typename B>
    class ccPairAccessor final : public ccContainerAccessor
    {
    public:
        static const ccPairAccessor* s_get()
        {
            static const ccPairAccessor s_instance;
            return &s_instance;
        }

        uint32_t templateArgumentCount() const override { return 2; }
        const ccQualifiedTypeDescription& templateArgument(uint32_t index) const override { return m_arguments[index]; }

        bool forEachElement(const void* container, const ccQualifiedReflectedType& type, ccConstContainerElementCallback callback,
                            void* context) const override
        {
            const ccQualifiedReflectedType* firstType = ccReflectionDetail::slotType(type, 0, 2);
            const ccQualifiedReflectedType* secondType = ccReflectionDetail::slotType(type, 1, 2);
            if (firstType == nullptr || secondType == nullptr)
                return false;
            const std::pair<A, B>& pair = *static_cast<const std::pair<A, B>*>(container);
            return callback(context, &pair.first, *firstType) && callback(context, &pair.second, *secondType);
        }

        bool forEachElement(void* container, const ccQualifiedReflectedType& type, ccContainerElementCallback callback,
                            void* context) const override
        {
            const ccQualifiedReflectedType* firstType = ccReflectionDetail::slotType(type, 0, 2);
            const ccQualifiedReflectedType* secondType = ccReflectionDetail::slotType(type, 1, 2);
            if (firstType == nullptr || secondType == nullptr)
                return false;
            std::pair<A, B>& pair = *static_cast<std::pair<A, B>*>(container);
            return callback(context, &pair.first, *firstType) && callback(context, &pair.second, *secondType);
        }

        uint32_t size(const void*) const override { return 2; }
        bool isFixedSize() const override { return true; }
        bool isIndexable() const override { return true; }

        void* elementAt(void* container, uint32_t index) const override
        {
            std::pair<A, B>& pair = *static_cast<std::pair<A, B>*>(container);
            return index == 0 ? static_cast<void*>(&pair.first) : index == 1 ? static_cast<void*>(&pair.second) : nullptr;
        }

        const void* elementAt(const void* container, uint32_t index) const override
        {
            const std::pair<A, B>& pair = *static_cast<const std::pair<A, B>*>(container);
            return index == 0 ? static_cast<const void*>(&pair.first) : index == 1 ? static_cast<const void*>(&pair.second) : nullptr;
        }

        bool prepare(void*, uint32_t) const override { return true; }
        void* append(void*) const override { return nullptr; }
        void commit(void*, void*) const override {}

    private:
        ccPairAccessor() : m_arguments{ccReflection::s_describeType<A>(), ccReflection::s_describeType<B>()} {}

        ccQualifiedTypeDescription m_arguments[2];
    };

    template <typename E>
    struct ccReflectedTypeTraits<ccVector<E>>
    {
        static ccQualifiedTypeDescription s_describe()
        {
            return ccReflectionDetail::describe(ccReflectedTypeIds::kVector, "ccVector", ccVectorAccessor<E>::s_get());
        }
    };

    template <typename E, uint32_t N>
    struct ccReflectedTypeTraits<ccStaticArray<E, N>>
    {
        static ccQualifiedTypeDescription s_describe()
        {
            return ccReflectionDetail::describe(ccReflectedTypeIds::kStaticArray, "ccStaticArray", ccStaticArrayAccessor<E, N>::s_get());
        }
    };

    template <typename A, typename B>
    struct ccReflectedTypeTraits<std::pair<A, B>>
    {
        static ccQualifiedTypeDescription s_describe()
        {
            return ccReflectionDetail::describe(ccReflectedTypeIds::kStdPair, "stdPair", ccPairAccessor<A, B>::s_get());
        }
    };

    // Volatile is dropped everywhere; a const value sets isConst; a pointer describes its pointee with
    // isPointer set, isPointeeConst the pointee's const and isConst the pointer's own. Only single pointers.
    template <typename T>
    ccQualifiedTypeDescription ccReflection::s_describeType()
    {
        using Value = std::remove_volatile_t<T>;
        if constexpr (std::is_pointer_v<Value>)
        {
            using Pointee = std::remove_volatile_t<std::remove_pointer_t<Value>>;
            static_assert(!std::is_pointer_v<std::remove_cv_t<Pointee>>, "only single pointers are reflected");
            ccQualifiedTypeDescription description = ccReflectedTypeTraits<std::remove_cv_t<Pointee>>::s_describe();
            description.isConst = std::is_const_v<Value> ? 1 : 0;
            description.isPointer = 1;
            description.isPointeeConst = std::is_const_v<Pointee> ? 1 : 0;
            return description;
        }
        else
        {
            ccQualifiedTypeDescription description = ccReflectedTypeTraits<std::remove_cv_t<Value>>::s_describe();
            description.isConst = std::is_const_v<Value> ? 1 : 0;
            return description;
        }
    }
}

// The common value types. "char" stands for both 8-bit signed forms, "int64_t"/"uint64_t" for both 64-bit
// forms, and "wchar_t" for the 16-bit character (char16_t).
CC_DECLARE_REFLECTED_TYPE(bool, CommonCore::ccReflectedTypeIds::kBool, "bool");
CC_DECLARE_REFLECTED_TYPE(char, CommonCore::ccReflectedTypeIds::kChar, "char");
CC_DECLARE_REFLECTED_TYPE(signed char, CommonCore::ccReflectedTypeIds::kChar, "char");
CC_DECLARE_REFLECTED_TYPE(unsigned char, CommonCore::ccReflectedTypeIds::kUnsignedChar, "unsigned char");
CC_DECLARE_REFLECTED_TYPE(short, CommonCore::ccReflectedTypeIds::kShort, "short");
CC_DECLARE_REFLECTED_TYPE(unsigned short, CommonCore::ccReflectedTypeIds::kUnsignedShort, "unsigned short");
CC_DECLARE_REFLECTED_TYPE(int, CommonCore::ccReflectedTypeIds::kInt, "int");
CC_DECLARE_REFLECTED_TYPE(unsigned int, CommonCore::ccReflectedTypeIds::kUnsignedInt, "unsigned int");
CC_DECLARE_REFLECTED_TYPE(long, CommonCore::ccReflectedTypeIds::kInt64, "int64_t");
CC_DECLARE_REFLECTED_TYPE(long long, CommonCore::ccReflectedTypeIds::kInt64, "int64_t");
CC_DECLARE_REFLECTED_TYPE(unsigned long, CommonCore::ccReflectedTypeIds::kUInt64, "uint64_t");
CC_DECLARE_REFLECTED_TYPE(unsigned long long, CommonCore::ccReflectedTypeIds::kUInt64, "uint64_t");
CC_DECLARE_REFLECTED_TYPE(float, CommonCore::ccReflectedTypeIds::kFloat, "float");
CC_DECLARE_REFLECTED_TYPE(double, CommonCore::ccReflectedTypeIds::kDouble, "double");
CC_DECLARE_REFLECTED_TYPE(char16_t, CommonCore::ccReflectedTypeIds::kWChar, "wchar_t");
CC_DECLARE_REFLECTED_TYPE(Vectormath::Aos::Vector3, CommonCore::ccReflectedTypeIds::kVector3, "Vector3");
CC_DECLARE_REFLECTED_TYPE(Vectormath::Aos::Vector4, CommonCore::ccReflectedTypeIds::kVector4, "Vector4");
CC_DECLARE_REFLECTED_TYPE(Vectormath::Aos::Point3, CommonCore::ccReflectedTypeIds::kPoint3, "Point3");
CC_DECLARE_REFLECTED_TYPE(Vectormath::Aos::Quat, CommonCore::ccReflectedTypeIds::kQuat, "Quat");
CC_DECLARE_REFLECTED_TYPE(Vectormath::Aos::Matrix3, CommonCore::ccReflectedTypeIds::kMatrix3, "Matrix3");
CC_DECLARE_REFLECTED_TYPE(Vectormath::Aos::Matrix4, CommonCore::ccReflectedTypeIds::kMatrix4, "Matrix4");
CC_DECLARE_REFLECTED_TYPE(Vectormath::Aos::Transform3, CommonCore::ccReflectedTypeIds::kTransform3, "Transform3");
CC_DECLARE_REFLECTED_TYPE(DAZE::PMatrix4, CommonCore::ccReflectedTypeIds::kPMatrix4, "DAZE::PMatrix4");
CC_DECLARE_REFLECTED_TYPE(CommonCore::ccString, CommonCore::ccReflectedTypeIds::kString, "ccString");
CC_DECLARE_REFLECTED_TYPE(CommonCore::ccUniString, CommonCore::ccReflectedTypeIds::kUniString, "ccUniString");
CC_DECLARE_REFLECTED_TYPE(CommonCore::ccFileName, CommonCore::ccReflectedTypeIds::kFileName, "ccFileName");
CC_DECLARE_REFLECTED_TYPE(CommonCore::ccTagBase<CommonCore::ccString>, CommonCore::ccReflectedTypeIds::kTag, "ccTag");
CC_DECLARE_REFLECTED_TYPE(CommonCore::ccTagBase<CommonCore::ccBufferedString<32>>, CommonCore::ccReflectedTypeIds::kBufferedTag32,
                          "ccBufferedTag32");
CC_DECLARE_REFLECTED_TYPE(CommonCore::ccTagBase<CommonCore::ccBufferedString<64>>, CommonCore::ccReflectedTypeIds::kBufferedTag64,
                          "ccBufferedTag64");
CC_DECLARE_REFLECTED_TYPE(CommonCore::ccReference, CommonCore::ccReflectedTypeIds::kReference, "ccReference");
