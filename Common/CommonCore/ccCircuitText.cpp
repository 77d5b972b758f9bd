// Dialog texts of the circuit editors.
#include "Common/CommonCore/ccCircuitText.h"

#include <string>

namespace CommonCore
{
    ccCircuitLangTexts::ccCircuitLangTexts() = default;
    ccCircuitLangTexts::ccCircuitLangTexts(const ccCircuitLangTexts& other) = default;
    ccCircuitLangTexts::ccCircuitLangTexts(ccCircuitLangTexts&& other) noexcept = default;
    ccCircuitLangTexts& ccCircuitLangTexts::operator=(const ccCircuitLangTexts& other) = default;
    ccCircuitLangTexts& ccCircuitLangTexts::operator=(ccCircuitLangTexts&& other) noexcept = default;
    ccCircuitLangTexts::~ccCircuitLangTexts() = default;

    ccCircuitTextLine::ccCircuitTextLine() = default;

    ccCircuitTextLine::ccCircuitTextLine(const ccString& type, const char16_t* speaker, const ccString& locKey,
                                         const ccStaticArray<ccCircuitLangTexts, 2>& genderTexts, const ccString& annotationTranslator,
                                         const ccString& annotationDesigner, const ccString& toDo, const ccString& hyperLinks,
                                         int32_t errorFlags, const apiLibObjectHandle& handle, apiObjectHandle observerHandle)
        : m_type(type), m_locKey(locKey), m_genderTexts(genderTexts), m_annotationTranslator(annotationTranslator),
          m_annotationDesigner(annotationDesigner), m_toDo(toDo), m_hyperLinks(hyperLinks), m_errorFlags(errorFlags), m_handle(handle),
          m_observerHandle(observerHandle)
    {
        if (speaker != nullptr)
            m_speaker.assign(speaker, uint32_t(std::char_traits<char16_t>::length(speaker)));
    }

    ccCircuitTextLine::ccCircuitTextLine(const ccCircuitTextLine& other) = default;
    ccCircuitTextLine::ccCircuitTextLine(ccCircuitTextLine&& other) noexcept = default;
    ccCircuitTextLine& ccCircuitTextLine::operator=(const ccCircuitTextLine& other) = default;
    ccCircuitTextLine& ccCircuitTextLine::operator=(ccCircuitTextLine&& other) noexcept = default;
    ccCircuitTextLine::~ccCircuitTextLine() = default;

    ccCircuitTextBlock::ccCircuitTextBlock() = default;

    ccCircuitTextBlock::ccCircuitTextBlock(const ccString& name, const ccString& typeName, apiObjectHandle handle,
                                           const ccVector<ccCircuitTextLine>& lines)
        : m_name(name), m_typeName(typeName), m_handle(handle), m_lines(lines)
    {
    }

    ccCircuitTextBlock::ccCircuitTextBlock(const ccCircuitTextBlock& other) = default;
    ccCircuitTextBlock::ccCircuitTextBlock(ccCircuitTextBlock&& other) noexcept = default;
    ccCircuitTextBlock& ccCircuitTextBlock::operator=(const ccCircuitTextBlock& other) = default;
    ccCircuitTextBlock& ccCircuitTextBlock::operator=(ccCircuitTextBlock&& other) noexcept = default;
    ccCircuitTextBlock::~ccCircuitTextBlock() = default;
}
