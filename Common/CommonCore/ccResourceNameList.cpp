// ccResourceNameList: entries, children and the reference-counted load and unload of a name list.
#include "Common/CommonCore/ccResourceNameList.h"

namespace CommonCore
{
    namespace
    {
        bool isBlank(const char* name) { return name == nullptr || name[0] == '\0'; }
    }

    void ccResourceNameList::addName(ccFileNameRef fileName)
    {
        if (isBlank(fileName.c_str()))
            return;
        void* entry = createEntry(fileName);
        if (m_entries.push_back(entry) == nullptr)
            destroyEntry(entry); // the vector could not grow: the entry would be lost
    }

    void ccResourceNameList::replaceName(uint32_t index, ccFileNameRef fileName)
    {
        if (isBlank(fileName.c_str()) || index >= m_entries.size())
            return;
        destroyEntry(m_entries[index]);
        m_entries[index] = createEntry(fileName);
    }

    void ccResourceNameList::removeLast()
    {
        if (m_entries.empty())
            return;
        destroyEntry(m_entries.back());
        // resize reallocates to exactly the new count (frees the buffer at 0); should that allocation
        // fail, the entry still leaves the vector.
        if (!m_entries.resize(m_entries.size() - 1))
            m_entries.pop_back();
    }

    void ccResourceNameList::destroyEntries()
    {
        for (void* entry : m_entries)
            destroyEntry(entry);
        m_entries.clear();
    }

    void ccResourceNameList::clear()
    {
        destroyEntries();
        m_children.clear();
        setDirty(true);
    }

    void ccResourceNameList::addChild(ccResourceNameList* list)
    {
        if (list != nullptr)
            m_children.push_back(list);
    }

    void ccResourceNameList::addChildren(const ccResourceNameList& other)
    {
        // Counted first: other may be this list.
        uint32_t count = other.m_children.size();
        for (uint32_t i = 0; i < count; ++i)
            m_children.push_back(other.m_children[i]);
    }

    void ccResourceNameList::removeChildAt(uint32_t index)
    {
        if (index < m_children.size())
            m_children.removeAt(index);
    }

    void ccResourceNameList::removeChildren() { m_children.clear(); }

    uint32_t ccResourceNameList::requestLoad(bool addReference)
    {
        if (addReference)
            ++m_referenceCount;
        if (m_state == EState_Loaded)
            return kStatusFinished;
        m_state = EState_Loading;
        uint32_t status = loadStep(addReference);
        if (status == kStatusFinished)
            m_state = EState_Loaded;
        return status;
    }

    uint32_t ccResourceNameList::requestUnload(bool releaseReference)
    {
        // A release without a reference must not wrap the count round to 4 billion references,
        // which would keep the list loaded for ever.
        if (releaseReference && m_referenceCount != 0)
            --m_referenceCount;
        if (m_referenceCount == 0 && m_state != EState_Unloaded)
            m_state = EState_Unloading;
        if (m_state != EState_Unloading)
            return kStatusFinished;
        uint32_t status = unloadStep(releaseReference);
        if (status == kStatusFinished)
            m_state = EState_Unloaded;
        return status;
    }

    uint32_t ccResourceNameList::reset()
    {
        m_dirty = 1;
        m_state = EState_Unloaded;
        return 0;
    }

    void addUniqueName(ccVector<ccString>& names, const char* name)
    {
        if (isBlank(name))
            return;
        for (const ccString& present : names)
        {
            if (present == name)
                return;
        }
        names.push_back(ccString(name));
    }

    void addUniqueNames(ccVector<ccString>& names, const ccVector<ccString>& others)
    {
        // Counted first: others may be names itself (then nothing is added).
        uint32_t count = others.size();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!others[i].isEmpty())
                addUniqueName(names, others[i].c_str());
        }
    }
}
