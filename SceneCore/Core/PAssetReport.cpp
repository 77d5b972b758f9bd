// Asset reports: items with a type, a result code and a text; finding or making a report for an object
// or a database; loading, saving and cloning the items.
#include "SceneCore/Core/PAssetReport.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace DAZE
{
    int32_t PAssetReportItem::s_typeAttributeId = 0;
    int32_t PAssetReportItem::s_resultAttributeId = 0;
    int32_t PAssetReportItem::s_textAttributeId = 0;
    int32_t PAssetReport::s_itemCountAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_itemAttributes[] = {
            {"type", &PAssetReportItem::s_typeAttributeId, PAT_STRING},
            {"result", &PAssetReportItem::s_resultAttributeId, PAT_STRING},
            {"text", &PAssetReportItem::s_textAttributeId, PAT_STRING},
        };
        PAttributeDefinition s_reportAttributes[] = {
            {"itemCount", &PAssetReport::s_itemCountAttributeId, PAT_INT32},
        };

        char* copyText(const char* text) { return PStringHeap2::s_copyText(text, "PAssetReportItem", __LINE__); }
    }

    const PParser::STokenEntry PAssetReportItem::s_typeTokens[] = {
        {"NONE", 0}, {"WARNING", 1}, {"ERROR", 2}, {"IGNORE", 3}, {"EDITOR", 4},
        // A type word outside the table reads as "NONE".
        {nullptr, 0},
    };

    const PParser::STokenEntry PAssetReportItem::s_resultTokens[] = {
        {"NO_ERROR", 0},
        {"NULL_POINTER_ARGUMENT", 1},
        {"NEGATIVE_ARGUMENT", 2},
        {"ARGUMENT_OUT_OF_RANGE", 3},
        {"EMPTY_ARGUMENT", 4},
        {"INVALID_ARGUMENT", 5},
        {"CORRUPT_DATA_SOURCE", 6},
        {"INSUFFICIENT_INFORMATION", 7},
        {"FUNCTION_OBSOLETE", 8},
        {"UNKNOWN_ERROR", 9},
        {"FILE_DOES_NOT_EXIST", 10},
        {"FILE_ACCESS_DENIED", 11},
        {"FILE_WRITE_PROTECTED", 12},
        {"OUT_OF_MEMORY", 13},
        {"UNABLE_TO_ALLOCATE", 14},
        {"DLL_NOT_LOADED", 15},
        {"DLL_INCORRECT_VERSION", 16},
        {"INSUFFICIENT_DATA", 17},
        {"OBJECT_OF_SAME_NAME_EXISTS", 18},
        {"OBJECT_NOT_FOUND", 19},
        {"OBJECT_OF_WRONG_TYPE", 20},
        {"UNINITIALIZED_DATA", 21},
        {"INVALID_LINK", 22},
        {"VALUE_ALREADY_SET", 23},
        {"FEATURE_NOT_AVAILABLE", 24},
        {"LINK_RESOLUTION_FAILED", 25},
        {"VOSSMERE_CMD_ERROR", 26},
        {nullptr, PAssetReportItem::kNoResult},
    };

    PElement PAssetReportItem::s_element("ASSETREPORTITEM", nullptr, &PBase::s_element, s_itemAttributes, 3, 0);
    PElement PAssetReport::s_element("ASSETREPORT", &PAssetReport::s_create, &PObject::s_element, s_reportAttributes, 1, 0);

    // ---- Items ----

    PAssetReportItem::~PAssetReportItem() { freeText(); }

    PAssetReportItem::PAssetReportItem(const PAssetReportItem& other)
        : PBase(other), m_type(other.m_type), m_result(other.m_result), m_text(copyText(other.m_text))
    {
    }

    PAssetReportItem& PAssetReportItem::operator=(const PAssetReportItem& other)
    {
        if (this == &other)
            return *this;
        // The copy is made before the own text is freed.
        char* text = copyText(other.m_text);
        freeText();
        m_type = other.m_type;
        m_result = other.m_result;
        m_text = text;
        return *this;
    }

    PAssetReportItem::PAssetReportItem(PAssetReportItem&& other) noexcept
        : PBase(other), m_type(other.m_type), m_result(other.m_result), m_text(other.m_text)
    {
        other.m_type = EType_None;
        other.m_result = kNoResult;
        other.m_text = nullptr;
    }

    PAssetReportItem& PAssetReportItem::operator=(PAssetReportItem&& other) noexcept
    {
        if (this == &other)
            return *this;
        freeText();
        m_type = other.m_type;
        m_result = other.m_result;
        m_text = other.m_text;
        other.m_type = EType_None;
        other.m_result = kNoResult;
        other.m_text = nullptr;
        return *this;
    }

    PElement* PAssetReportItem::getElement() const { return &s_element; }

    bool PAssetReportItem::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PAssetReportItem::freeText()
    {
        if (m_text != nullptr && PStringHeap2::s_get() != nullptr)
            PStringHeap2::s_get()->free(m_text);
        m_text = nullptr;
    }

    void PAssetReportItem::setText(const char* format, ...)
    {
        char buffer[kTextBufferSize];
        va_list arguments;
        va_start(arguments, format);
        const int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
        va_end(arguments);
        if (written < 0)
            buffer[0] = '\0';
        setTextString(buffer);
    }

    void PAssetReportItem::setTextString(const char* text)
    {
        // The copy is made first: the text may be the item's own.
        char* copy = copyText(text);
        freeText();
        m_text = copy;
    }

    const char* PAssetReportItem::getTypeName() const { return PParser::s_valueToToken(s_typeTokens, m_type); }

    const char* PAssetReportItem::getResultName() const { return PParser::s_valueToToken(s_resultTokens, m_result); }

    // ---- Reports ----

    PAssetReport::PAssetReport(PDatabase* database, const char* name) : PObject(database, name) {}

    PAssetReport::~PAssetReport() { freeItems(); }

    PObject* PAssetReport::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PAssetReport(database, name);
    }

    PElement* PAssetReport::getElement() const { return &s_element; }

    bool PAssetReport::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PAssetReport::freeItems()
    {
        for (uint32_t i = 0; i < m_itemCount; ++i)
            m_items[i].~PAssetReportItem();
        PFree(m_items);
        m_items = nullptr;
        m_itemCount = 0;
        m_itemCapacity = 0;
    }

    bool PAssetReport::reserveItems(uint32_t count)
    {
        if (count <= m_itemCapacity)
            return true;
        uint32_t capacity = m_itemCapacity < 4 ? 4 : m_itemCapacity;
        while (capacity < count)
            capacity = capacity > UINT32_MAX / 2 ? count : capacity * 2;
        auto* items = static_cast<PAssetReportItem*>(PMalloc(std::size_t(capacity) * sizeof(PAssetReportItem)));
        if (items == nullptr)
            return false;
        for (uint32_t i = 0; i < m_itemCount; ++i)
        {
            new (&items[i]) PAssetReportItem(std::move(m_items[i]));
            m_items[i].~PAssetReportItem();
        }
        PFree(m_items);
        m_items = items;
        m_itemCapacity = capacity;
        return true;
    }

    PAssetReportItem* PAssetReport::appendItem()
    {
        if (m_itemCount == UINT32_MAX || !reserveItems(m_itemCount + 1))
            return nullptr;
        PAssetReportItem* item = new (&m_items[m_itemCount]) PAssetReportItem();
        ++m_itemCount;
        return item;
    }

    const char* PAssetReport::getItemTypeName(uint32_t index) const
    {
        return index < m_itemCount ? m_items[index].getTypeName() : PParser::kUnknownToken;
    }

    const char* PAssetReport::getItemText(uint32_t index) const { return index < m_itemCount ? m_items[index].getText() : nullptr; }

    PAssetReportItem* PAssetReport::addItem(PDatabase* database, PObject* object)
    {
        if (database == nullptr)
            return nullptr;
        PAssetReport* report = nullptr;
        if (object != nullptr)
        {
            report = static_cast<PAssetReport*>(object->getUserData(&s_element));
            if (report == nullptr)
            {
                PDatabaseUniqueNameHelper name(database, kObjectReportFormat, object->getName() != nullptr ? object->getName() : "");
                if (name.getName() == nullptr)
                    return nullptr;
                PResult result = PE_NO_ERROR;
                PObject* created = database->createObject(&s_element, name, &result);
                if (created == nullptr)
                    return nullptr;
                if (database->addObject(created) != PE_NO_ERROR ||
                    object->addUserData(created, &PLinkHandlerLinkResolver::s_singleton) != PE_NO_ERROR)
                {
                    // A user-data node left by a failed link is dropped with the report.
                    object->removeUserData(created);
                    object->pruneUserData();
                    delete created;
                    return nullptr;
                }
                report = static_cast<PAssetReport*>(created);
            }
        }
        else
        {
            PObject* found = database->link(kDatabaseReportName);
            if (found != nullptr && found->isTypeOf(&s_element))
            {
                report = static_cast<PAssetReport*>(found);
            }
            else
            {
                PResult result = PE_NO_ERROR;
                PObject* created = database->createObject(&s_element, kDatabaseReportName, &result);
                if (created == nullptr)
                    return nullptr;
                if (database->addObject(created) != PE_NO_ERROR)
                {
                    delete created;
                    return nullptr;
                }
                report = static_cast<PAssetReport*>(created);
            }
        }
        return report->appendItem();
    }

    PResult PAssetReport::load(PParser* parser)
    {
        freeItems();
        int32_t count = 0;
        parser->getAttribute(s_itemCountAttributeId, &count);
        PResult result = PObject::load(parser);
        if (result != PE_NO_ERROR)
            return result;
        // The stored count is only an upper bound: every item must be an element of the file, and the
        // array grows with the items actually read.
        for (int32_t i = 0; i < count; ++i)
        {
            if (parser->getCurrentElement() != &PAssetReportItem::s_element)
                return PE_CORRUPT_DATA;
            PAssetReportItem* item = appendItem();
            if (item == nullptr)
                return PE_OUT_OF_MEMORY;
            const char* word = nullptr;
            item->setType(parser->getAttribute(PAssetReportItem::s_typeAttributeId, &word) && word != nullptr
                              ? PParser::s_tokenToValue(PAssetReportItem::s_typeTokens, word)
                              : PParser::s_tokenToValue(PAssetReportItem::s_typeTokens, nullptr));
            word = nullptr;
            item->setResult(parser->getAttribute(PAssetReportItem::s_resultAttributeId, &word) && word != nullptr
                                ? PParser::s_tokenToValue(PAssetReportItem::s_resultTokens, word)
                                : PAssetReportItem::kNoResult);
            const char* text = nullptr;
            if (parser->getAttribute(PAssetReportItem::s_textAttributeId, &text) && text != nullptr)
            {
                item->setTextString(text);
                if (item->getText() == nullptr)
                    return PE_OUT_OF_MEMORY;
            }
            // Past the item's end, on to the next element.
            parser->nextElement(true);
            parser->nextElement(true);
        }
        return PE_NO_ERROR;
    }

    PResult PAssetReport::save(PParser* writer)
    {
        const int32_t count = static_cast<int32_t>(m_itemCount);
        PResult result = writer->writeAttribute(s_itemCountAttributeId, PAT_INT32, &count);
        if (result == PE_NO_ERROR)
            result = PObject::save(writer);
        for (uint32_t i = 0; i < m_itemCount && result == PE_NO_ERROR; ++i)
        {
            const PAssetReportItem& item = m_items[i];
            result = writer->beginElement(&PAssetReportItem::s_element);
            if (result == PE_NO_ERROR)
                result = writer->writeAttribute(PAssetReportItem::s_typeAttributeId, PAT_STRING, item.getTypeName());
            if (result == PE_NO_ERROR)
                result = writer->writeAttribute(PAssetReportItem::s_resultAttributeId, PAT_STRING, item.getResultName());
            if (result == PE_NO_ERROR)
                result = writer->writeAttribute(PAssetReportItem::s_textAttributeId, PAT_STRING, item.getText() != nullptr ? item.getText() : "");
            if (result == PE_NO_ERROR)
                result = writer->endEmptyElement();
        }
        return result;
    }

    PResult PAssetReport::cloneInto(PObject* clone, PLinkHandler* handler)
    {
        PResult result = PObject::cloneInto(clone, handler);
        if (result != PE_NO_ERROR)
            return result;
        auto* target = static_cast<PAssetReport*>(clone);
        if (target == this)
            return PE_NO_ERROR;
        target->freeItems();
        if (!target->reserveItems(m_itemCount))
            return PE_OUT_OF_MEMORY;
        for (uint32_t i = 0; i < m_itemCount; ++i)
        {
            new (&target->m_items[i]) PAssetReportItem(m_items[i]);
            ++target->m_itemCount;
            if (m_items[i].getText() != nullptr && target->m_items[i].getText() == nullptr)
                return PE_OUT_OF_MEMORY;
        }
        return PE_NO_ERROR;
    }
}
