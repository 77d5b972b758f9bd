// ccResourceNameList: the abstract base of objects that name the resource files something needs and
// load and unload them as one unit; and two helpers that keep vectors of unique names.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace CommonCore
{
    class CC_API ccResourceNameList
    {
    public:
        enum EState : uint32_t
        {
            EState_Unloaded = 0,
            EState_Loading = 1,
            EState_Loaded = 2,
            EState_Unloading = 3,
        };

        // The status a load or unload step reports when it has finished; any other status is handed back
        // to the caller, who repeats the request.
        static constexpr uint32_t kStatusFinished = 2;

        ccResourceNameList() = default;
        ccResourceNameList(const ccResourceNameList&) = delete;
        ccResourceNameList& operator=(const ccResourceNameList&) = delete;
        // Frees the name and both vectors; the derived class ends its entries first.
        virtual ~ccResourceNameList() = default;

        // Called by clear with true.
        virtual void setDirty(bool dirty) = 0;
        virtual void notify() = 0;
        // The entry made from one resource file name, and its end.
        virtual void* createEntry(ccFileNameRef fileName) = 0;
        virtual void destroyEntry(void* entry) = 0;
        // One step of bringing the resources in or out; kStatusFinished when done.
        virtual uint32_t loadStep(bool addReference) = 0;
        virtual uint32_t unloadStep(bool releaseReference) = 0;

        // Appends an entry for the name; a null or empty name is ignored.
        void addName(ccFileNameRef fileName);
        // Replaces the entry at the index by one for the name; a null or empty name, or an index
        // without entry, is ignored.
        void replaceName(uint32_t index, ccFileNameRef fileName);
        // Ends the last entry; the entry vector keeps exactly the remaining entries.
        void removeLast();
        // Ends every entry in order; the vector keeps its capacity.
        void destroyEntries();
        // Ends every entry, forgets every child and marks the list dirty.
        void clear();

        // Children are not owned.
        void addChild(ccResourceNameList* list);
        void addChildren(const ccResourceNameList& other);
        void removeChildAt(uint32_t index);
        void removeChildren();

        // Takes a reference when addReference is set, then loads unless loaded; the step's status is returned.
        uint32_t requestLoad(bool addReference);
        // Drops a reference when releaseReference is set (never below 0), then unloads when no reference
        // is left; the step's status is returned, or kStatusFinished when nothing is to be unloaded.
        uint32_t requestUnload(bool releaseReference);
        // Back to unloaded and dirty, without a step.
        uint32_t reset();

        uint32_t getEntryCount() const { return m_entries.size(); }
        void* getEntry(uint32_t index) const { return m_entries[index]; }
        uint32_t getChildCount() const { return m_children.size(); }
        ccResourceNameList* getChild(uint32_t index) const { return m_children[index]; }
        uint32_t getState() const { return m_state; }
        uint32_t getReferenceCount() const { return m_referenceCount; }
        const ccString& getName() const { return m_name; }
        void setName(const char* name) { m_name = name; }
        bool isDirty() const { return m_dirty != 0; }

    protected:
        ccVector<void*> m_entries;
        ccVector<ccResourceNameList*> m_children;
        uint32_t m_state = EState_Unloaded;
        uint32_t m_referenceCount = 0;
        ccString m_name;
        uint8_t m_dirty = 1;
    };

    // Appends the name unless it is null, empty or already present (compared exactly).
    CC_API void addUniqueName(ccVector<ccString>& names, const char* name);
    // addUniqueName for each name of others, in order.
    CC_API void addUniqueNames(ccVector<ccString>& names, const ccVector<ccString>& others);
}
