// PAssetReport: a scene object collecting messages (warnings, errors) about the assets of a database,
// each a PAssetReportItem with a result code and a text. A report belongs to one object (attached to it
// as user data) or to the whole database (the object named "AssetReport").
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PBase.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PAssetReportItem : public PBase
    {
    public:
        static PElement s_element;
        static int32_t s_typeAttributeId;
        static int32_t s_resultAttributeId;
        static int32_t s_textAttributeId;

        enum EType : uint32_t
        {
            EType_None = 0,
            EType_Warning = 1,
            EType_Error = 2,
            EType_Ignore = 3,
            EType_Editor = 4,
        };
        // The result value meaning "no result" (one past the last result code).
        static constexpr uint32_t kNoResult = 27;
        // Bytes of the formatting buffer of setText, terminator included.
        static constexpr uint32_t kTextBufferSize = 8192;

        // The word tables of the item types and of the results; each ends with its default entry.
        static const PParser::STokenEntry s_typeTokens[];
        static const PParser::STokenEntry s_resultTokens[];

        PAssetReportItem() = default;
        ~PAssetReportItem() override;
        // Copies type, result and a copy of the text.
        PAssetReportItem(const PAssetReportItem& other);
        PAssetReportItem& operator=(const PAssetReportItem& other);
        // Hands the text over; the source is left with type 0, result 27 and no text.
        PAssetReportItem(PAssetReportItem&& other) noexcept;
        PAssetReportItem& operator=(PAssetReportItem&& other) noexcept;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // Formats into an 8192-byte buffer (longer messages are cut to 8191 characters) and stores a copy.
        void setText(const char* format, ...)
#if defined(__GNUC__)
            __attribute__((format(printf, 2, 3)))
#endif
            ;
        // Stores a copy of the text, or clears it for null.
        void setTextString(const char* text);
        const char* getText() const { return m_text; }

        uint32_t getType() const { return m_type; }
        void setType(uint32_t type) { m_type = type; }
        uint32_t getResult() const { return m_result; }
        void setResult(uint32_t result) { m_result = result; }
        // The word of the type / result, or "UNKNOWN".
        const char* getTypeName() const;
        const char* getResultName() const;

    private:
        void freeText();

        uint32_t m_type = EType_None;
        uint32_t m_result = kNoResult;
        char* m_text = nullptr;
    };

    class DAZE_API PAssetReport : public PObject
    {
    public:
        static PElement s_element;
        static int32_t s_itemCountAttributeId;
        // Name of the database-wide report and format of the name of an object's report.
        static constexpr const char* kDatabaseReportName = "AssetReport";
        static constexpr const char* kObjectReportFormat = "AssetReport_%s";

        PAssetReport(PDatabase* database, const char* name);
        ~PAssetReport() override;
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
        // "itemCount", the object part, then one "ASSETREPORTITEM" per item. A wrong child element gives 6
        // and keeps the items read so far.
        PResult load(PParser* parser) override;
        PResult save(PParser* writer) override;
        // The object part, then a copy of every item.
        PResult cloneInto(PObject* clone, PLinkHandler* handler) override;

        // Finds or makes the report of the object (null: of the database) and appends a new item; null
        // when no report can be found or made, or the item array cannot grow.
        static PAssetReportItem* addItem(PDatabase* database, PObject* object);

        uint32_t getItemCount() const { return m_itemCount; }
        PAssetReportItem* getItem(uint32_t index) { return index < m_itemCount ? &m_items[index] : nullptr; }
        const PAssetReportItem* getItem(uint32_t index) const { return index < m_itemCount ? &m_items[index] : nullptr; }
        // The word of an item's type ("UNKNOWN" outside the items) and an item's text (null outside).
        const char* getItemTypeName(uint32_t index) const;
        const char* getItemText(uint32_t index) const;

        // Appends a default item; null when the array cannot grow.
        PAssetReportItem* appendItem();

    private:
        // Makes room for at least count items (the items are moved over); false when no memory.
        bool reserveItems(uint32_t count);
        void freeItems();

        uint32_t m_itemCount = 0;
        PAssetReportItem* m_items = nullptr;
        // Items the array holds room for; it grows by doubling so that a long load stays linear.
        uint32_t m_itemCapacity = 0;
    };
}
