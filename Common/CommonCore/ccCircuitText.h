// Dialog texts of the circuit editors: the texts of one language variant (ccCircuitLangTexts), one
// line of dialog (ccCircuitTextLine) and a named block of lines (ccCircuitTextBlock).
#pragma once

#include "Common/CommonCore/ccCircuitList.h"
#include "Common/CommonCore/ccCircuitTypes.h"
#include "Common/CommonCore/ccStaticArray.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccUniString.h"

#include <cstdint>

namespace CommonCore
{
    // Texts, their versions and their pending-new-version flags, indexed in parallel.
    class CC_API ccCircuitLangTexts
    {
    public:
        ccCircuitLangTexts();
        ccCircuitLangTexts(const ccCircuitLangTexts& other);
        ccCircuitLangTexts(ccCircuitLangTexts&& other) noexcept;
        ccCircuitLangTexts& operator=(const ccCircuitLangTexts& other);
        ccCircuitLangTexts& operator=(ccCircuitLangTexts&& other) noexcept;
        ~ccCircuitLangTexts();

        const ccVector<ccUniString>& getTexts() const { return m_texts.get(); }
        const ccVector<int32_t>& getVersions() const { return m_versions.get(); }
        const ccVector<bool>& getPendingNewVersions() const { return m_pendingNewVersions.get(); }
        ccVector<ccUniString>& getRefTexts() { return m_texts.get(); }
        ccVector<int32_t>& getRefVersions() { return m_versions.get(); }
        ccVector<bool>& getRefPendingNewVersions() { return m_pendingNewVersions.get(); }

    private:
        ccCircuitList<ccUniString> m_texts;
        ccCircuitList<int32_t> m_versions;
        ccCircuitList<bool> m_pendingNewVersions;
    };

    class CC_API ccCircuitTextLine
    {
    public:
        ccCircuitTextLine();
        // speaker is a wide C string (null gives an empty speaker); genderTexts holds the texts for
        // each of the two grammatical genders.
        ccCircuitTextLine(const ccString& type, const char16_t* speaker, const ccString& locKey,
                          const ccStaticArray<ccCircuitLangTexts, 2>& genderTexts, const ccString& annotationTranslator,
                          const ccString& annotationDesigner, const ccString& toDo, const ccString& hyperLinks, int32_t errorFlags,
                          const apiLibObjectHandle& handle, apiObjectHandle observerHandle);
        ccCircuitTextLine(const ccCircuitTextLine& other);
        ccCircuitTextLine(ccCircuitTextLine&& other) noexcept;
        ccCircuitTextLine& operator=(const ccCircuitTextLine& other);
        ccCircuitTextLine& operator=(ccCircuitTextLine&& other) noexcept;
        ~ccCircuitTextLine();

        const ccString& getType() const { return m_type; }
        const ccUniString& getSpeaker() const { return m_speaker; }
        const ccString& getLocKey() const { return m_locKey; }
        const ccStaticArray<ccCircuitLangTexts, 2>& getGenderTexts() const { return m_genderTexts; }
        const ccString& getAnnotationTranslator() const { return m_annotationTranslator; }
        const ccString& getAnnotationDesigner() const { return m_annotationDesigner; }
        const ccString& getToDo() const { return m_toDo; }
        const ccString& getHyperLinks() const { return m_hyperLinks; }
        // Flags of problems found on the line; their meaning is the editors' business.
        int32_t getErrorFlags() const { return m_errorFlags; }
        const apiLibObjectHandle& getHandle() const { return m_handle; }
        apiObjectHandle getObserverHandle() const { return m_observerHandle; }

    private:
        ccString m_type;
        ccUniString m_speaker;
        ccString m_locKey;
        ccStaticArray<ccCircuitLangTexts, 2> m_genderTexts;
        ccString m_annotationTranslator;
        ccString m_annotationDesigner;
        ccString m_toDo;
        ccString m_hyperLinks;
        int32_t m_errorFlags = 0;
        apiLibObjectHandle m_handle;
        apiObjectHandle m_observerHandle = 0;
    };

    class CC_API ccCircuitTextBlock
    {
    public:
        ccCircuitTextBlock();
        ccCircuitTextBlock(const ccString& name, const ccString& typeName, apiObjectHandle handle,
                           const ccVector<ccCircuitTextLine>& lines);
        ccCircuitTextBlock(const ccCircuitTextBlock& other);
        ccCircuitTextBlock(ccCircuitTextBlock&& other) noexcept;
        ccCircuitTextBlock& operator=(const ccCircuitTextBlock& other);
        ccCircuitTextBlock& operator=(ccCircuitTextBlock&& other) noexcept;
        ~ccCircuitTextBlock();

        const ccString& getName() const { return m_name; }
        const ccString& getTypeName() const { return m_typeName; }
        apiObjectHandle getHandle() const { return m_handle; }
        const ccVector<ccCircuitTextLine>& getLines() const { return m_lines.get(); }

    private:
        ccString m_name;
        ccString m_typeName;
        apiObjectHandle m_handle = 0;
        ccCircuitList<ccCircuitTextLine> m_lines;
    };
}
