// The element registry. Elements register themselves during static initialisation, so the
// registry's own state is constant-initialised and touched by no constructor of its own.
#include "SceneCore/Core/PElement.h"

#include "Common/CommonCore/ccHashedString.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PMessageHandler.h"
#include "SceneCore/Core/PObject.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        PElement* s_first = nullptr;
        uint32_t s_count = 0;
        PElement* s_nameRoot = nullptr;
        int32_t s_nextAttributeId = 1;
        const PAttributeDefinition** s_attributeTable = nullptr;
        int32_t s_attributeTableSize = 0;
        PListableEntry* s_listableTable = nullptr;
        uint32_t s_listableCount = 0;
        PElement* s_placedLast[PElement::kMaxPlacedLast] = {};
        uint32_t s_placedLastCount = 0;

        bool isPlacedLast(const PElement* element)
        {
            for (uint32_t i = 0; i < s_placedLastCount; ++i)
                if (s_placedLast[i] == element)
                    return true;
            return false;
        }

        // Parent steps from element up to ancestor; -1 when ancestor is not a proper ancestor.
        // The walk is bounded by the registry's size, so a malformed parent cycle cannot hang it.
        int32_t stepsTo(const PElement* element, const PElement* ancestor)
        {
            int32_t steps = 0;
            for (const PElement* e = element->getParent(); e != nullptr && steps <= int32_t(s_count); e = e->getParent())
            {
                ++steps;
                if (e == ancestor)
                    return steps;
            }
            return -1;
        }
    }

    // The name index: an AVL tree keyed by (hash, name bytes). Only start-up writes it.
    struct PElementNameIndex
    {
        static int compare(uint32_t hash, const char* name, const PElement* node)
        {
            if (hash != node->m_nameEntry.hash)
                return hash < node->m_nameEntry.hash ? -1 : 1;
            return std::strcmp(name, node->m_nameEntry.name);
        }

        static int32_t height(const PElement* node) { return node != nullptr ? node->m_nameEntry.height : 0; }

        static void update(PElement* node)
        {
            int32_t l = height(node->m_nameEntry.left);
            int32_t r = height(node->m_nameEntry.right);
            node->m_nameEntry.height = (l > r ? l : r) + 1;
        }

        static PElement* rotateRight(PElement* node)
        {
            PElement* pivot = node->m_nameEntry.left;
            node->m_nameEntry.left = pivot->m_nameEntry.right;
            pivot->m_nameEntry.right = node;
            update(node);
            update(pivot);
            return pivot;
        }

        static PElement* rotateLeft(PElement* node)
        {
            PElement* pivot = node->m_nameEntry.right;
            node->m_nameEntry.right = pivot->m_nameEntry.left;
            pivot->m_nameEntry.left = node;
            update(node);
            update(pivot);
            return pivot;
        }

        static PElement* balance(PElement* node)
        {
            update(node);
            int32_t b = height(node->m_nameEntry.left) - height(node->m_nameEntry.right);
            if (b > 1)
            {
                if (height(node->m_nameEntry.left->m_nameEntry.left) < height(node->m_nameEntry.left->m_nameEntry.right))
                    node->m_nameEntry.left = rotateLeft(node->m_nameEntry.left);
                return rotateRight(node);
            }
            if (b < -1)
            {
                if (height(node->m_nameEntry.right->m_nameEntry.right) < height(node->m_nameEntry.right->m_nameEntry.left))
                    node->m_nameEntry.right = rotateRight(node->m_nameEntry.right);
                return rotateLeft(node);
            }
            return node;
        }

        static PElement* find(uint32_t hash, const char* name)
        {
            PElement* node = s_nameRoot;
            while (node != nullptr)
            {
                int c = compare(hash, name, node);
                if (c == 0)
                    return node;
                node = c < 0 ? node->m_nameEntry.left : node->m_nameEntry.right;
            }
            return nullptr;
        }

        // The caller has checked that the key is not in the tree.
        static PElement* insert(PElement* node, PElement* element)
        {
            if (node == nullptr)
            {
                element->m_nameEntry.left = nullptr;
                element->m_nameEntry.right = nullptr;
                element->m_nameEntry.height = 1;
                return element;
            }
            if (compare(element->m_nameEntry.hash, element->m_nameEntry.name, node) < 0)
                node->m_nameEntry.left = insert(node->m_nameEntry.left, element);
            else
                node->m_nameEntry.right = insert(node->m_nameEntry.right, element);
            return balance(node);
        }

        static PElement* removeSmallest(PElement* node, PElement*& smallest)
        {
            if (node->m_nameEntry.left == nullptr)
            {
                smallest = node;
                return node->m_nameEntry.right;
            }
            node->m_nameEntry.left = removeSmallest(node->m_nameEntry.left, smallest);
            return balance(node);
        }

        static PElement* remove(PElement* node, PElement* element)
        {
            if (node == nullptr)
                return nullptr;
            int c = compare(element->m_nameEntry.hash, element->m_nameEntry.name, node);
            if (c < 0)
                node->m_nameEntry.left = remove(node->m_nameEntry.left, element);
            else if (c > 0)
                node->m_nameEntry.right = remove(node->m_nameEntry.right, element);
            else
            {
                PElement* left = node->m_nameEntry.left;
                PElement* right = node->m_nameEntry.right;
                node->m_nameEntry.left = nullptr;
                node->m_nameEntry.right = nullptr;
                node->m_nameEntry.height = 0;
                if (right == nullptr)
                    return left;
                PElement* smallest = nullptr;
                right = removeSmallest(right, smallest);
                smallest->m_nameEntry.left = left;
                smallest->m_nameEntry.right = right;
                return balance(smallest);
            }
            return balance(node);
        }
    };

    // The end tag of the file formats: any name beginning with '/' tokenises to it.
    static PElement s_endTagElement("/", nullptr, nullptr, nullptr, 0, 0);

    PElement::PElement(const char* name, Factory factory, PElement* parent, PAttributeDefinition* attributes, int32_t attributeCount,
                       uint32_t flags, uint32_t classSize)
        : m_parent(parent), m_factory(factory), m_classSize(classSize), m_attributes(attributes),
          m_attributeCount(attributes != nullptr && attributeCount > 0 ? attributeCount : 0), m_flags(flags)
    {
        for (int32_t i = 0; i < m_attributeCount; ++i)
        {
            int32_t id = s_nextAttributeId++;
            if (m_attributes[i].id != nullptr)
                *m_attributes[i].id = id;
        }
        m_nameEntry.name = name;
        registerElement();
    }

    PElement::PElement(PElement* parent) : m_parent(parent) { registerElement(); }

    PElement::~PElement()
    {
        if (m_nameEntry.height > 0)
            s_nameRoot = PElementNameIndex::remove(s_nameRoot, this);
        for (PElement** link = &s_first; *link != nullptr; link = &(*link)->m_next)
            if (*link == this)
            {
                *link = m_next;
                m_next = nullptr;
                --s_count;
                break;
            }
        for (uint32_t i = 0; i < s_placedLastCount; ++i)
            if (s_placedLast[i] == this)
            {
                for (uint32_t j = i + 1; j < s_placedLastCount; ++j)
                    s_placedLast[j - 1] = s_placedLast[j];
                s_placedLast[--s_placedLastCount] = nullptr;
                break;
            }
    }

    void PElement::registerElement()
    {
        const char* name = m_nameEntry.name;
        if (name != nullptr && m_nameEntry.height == 0)
        {
            uint32_t hash = hashName(name);
            // The first registration of a name keeps it.
            if (PElementNameIndex::find(hash, name) == nullptr)
            {
                m_nameEntry.hash = hash;
                s_nameRoot = PElementNameIndex::insert(s_nameRoot, this);
            }
        }
        linkIntoRegistry();
    }

    void PElement::linkIntoRegistry()
    {
        for (PElement* e = s_first; e != nullptr; e = e->m_next)
            if (e == this)
                return;
        m_next = s_first;
        s_first = this;
        ++s_count;
    }

    void PElement::enablePooledAllocation(uint32_t instanceSize, uint32_t instancesPerBlock)
    {
        m_instanceSize = instanceSize;
        m_instancesPerBlock = instancesPerBlock;
        registerElement();
    }

    uint32_t PElement::hashName(const char* name) { return CommonCore::ccHashedString::s_computeHash(name); }

    PElement* PElement::tokeniseElement(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        if (name[0] == '/')
            return &s_endTagElement;
        return PElementNameIndex::find(hashName(name), name);
    }

    bool PElement::isTypeOf(const PElement* other) const
    {
        if (other == nullptr || other->m_prime == 0 || m_prime == 0)
            return false;
        return m_typeProduct % other->m_prime == 0;
    }

    const PAttributeDefinition* PElement::findAttribute(const char* name) const
    {
        if (name == nullptr)
            return nullptr;
        uint32_t steps = 0;
        for (const PElement* e = this; e != nullptr && steps <= s_count; e = e->m_parent, ++steps)
            for (int32_t i = 0; i < e->m_attributeCount; ++i)
                if (e->m_attributes[i].name != nullptr && std::strcmp(e->m_attributes[i].name, name) == 0)
                    return &e->m_attributes[i];
        return nullptr;
    }

    bool PElement::checkAttributeInheritance(const PAttributeDefinition& definition) const
    {
        if (definition.name == nullptr)
            return true;
        bool ok = true;
        uint32_t steps = 0;
        for (const PElement* e = this; e != nullptr && steps <= s_count; e = e->m_parent, ++steps)
            for (int32_t i = 0; i < e->m_attributeCount; ++i)
            {
                const PAttributeDefinition& other = e->m_attributes[i];
                if (&other == &definition || other.name == nullptr || std::strcmp(other.name, definition.name) != 0)
                    continue;
                debugPrintf("Attribute %s:%s matches base class %s:%s\n", m_nameEntry.name ? m_nameEntry.name : "", definition.name,
                            e->m_nameEntry.name ? e->m_nameEntry.name : "", other.name);
                ok = false;
            }
        return ok;
    }

    bool PElement::checkAllAttributeInheritance()
    {
        bool ok = true;
        for (const PElement* e = s_first; e != nullptr; e = e->m_next)
            for (int32_t i = 0; i < e->m_attributeCount; ++i)
            {
                if (e->m_attributes[i].name == nullptr)
                    ok = false;
                else if (!e->checkAttributeInheritance(e->m_attributes[i]))
                    ok = false;
            }
        return ok;
    }

    const PAttributeDefinition* PElement::s_getAttribute(int32_t id)
    {
        if (id <= 0 || id >= s_attributeTableSize || s_attributeTable == nullptr)
            return nullptr;
        return s_attributeTable[id];
    }

    int32_t PElement::s_getAttributeCount() { return s_nextAttributeId - 1; }

    uint32_t PElement::countNamedElements()
    {
        uint32_t count = 0;
        for (const PElement* e = s_first; e != nullptr; e = e->m_next)
            if (e->m_nameEntry.name != nullptr)
                ++count;
        return count;
    }

    PResult PElement::assignTypeIds()
    {
        uint32_t n = s_count;
        if (n == 0)
            return PE_NO_ERROR;
        uint32_t* primes = static_cast<uint32_t*>(PMalloc(sizeof(uint32_t) * n));
        if (primes == nullptr)
            return PE_OUT_OF_MEMORY;
        // The first n primes by trial division against the primes already found.
        uint32_t found = 0;
        for (uint32_t candidate = 2; found < n; ++candidate)
        {
            bool prime = true;
            for (uint32_t i = 0; i < found && primes[i] * primes[i] <= candidate; ++i)
                if (candidate % primes[i] == 0)
                {
                    prime = false;
                    break;
                }
            if (prime)
                primes[found++] = candidate;
        }

        // Heights: the longest distance from any registered type up to each ancestor, kept in the
        // type-product field for the time being.
        for (PElement* e = s_first; e != nullptr; e = e->m_next)
        {
            e->m_typeProduct = 0;
            e->m_prime = 0;
        }
        uint64_t greatest = 0;
        for (PElement* e = s_first; e != nullptr; e = e->m_next)
        {
            uint64_t k = 0;
            for (PElement* a = e; a != nullptr && k <= n; a = a->m_parent, ++k)
            {
                if (a->m_typeProduct < k)
                    a->m_typeProduct = k;
                if (k > greatest)
                    greatest = k;
            }
        }

        // The most general types (greatest height) take the smallest primes.
        uint32_t next = 0;
        for (uint64_t k = greatest + 1; k-- > 0;)
            for (PElement* e = s_first; e != nullptr; e = e->m_next)
                if (e->m_typeProduct == k && next < n)
                    e->m_prime = primes[next++];
        PFree(primes);

        // Type products: the primes of the type and all its ancestors. An ancestor that is not
        // registered has no prime and leaves the product 0; a product that does not fit in 64 bits
        // would make type tests wrong and fails the step.
        PResult result = PE_NO_ERROR;
        for (PElement* e = s_first; e != nullptr; e = e->m_next)
        {
            uint64_t product = 1;
            uint32_t steps = 0;
            for (PElement* a = e; a != nullptr && steps <= n; a = a->m_parent, ++steps)
                if (__builtin_mul_overflow(product, uint64_t(a->m_prime), &product))
                {
                    product = 0;
                    result = PE_FUNCTION_FAILED;
                    break;
                }
            e->m_typeProduct = product;
        }
        // Types whose ancestry is incomplete or overflowed are no type of anything.
        for (PElement* e = s_first; e != nullptr; e = e->m_next)
            if (e->m_typeProduct == 0)
                e->m_prime = 0;
        return result;
    }

    PResult PElement::buildListableTable()
    {
        PFree(s_listableTable);
        s_listableTable = nullptr;
        s_listableCount = 0;
        for (PElement* e = s_first; e != nullptr; e = e->m_next)
        {
            e->m_listableIndex = -1;
            e->m_poolIndex = UINT32_MAX;
        }

        const PElement* root = &PObject::s_element;
        if (root->m_prime == 0)
            return PE_NO_ERROR;
        uint32_t n = 0;
        for (PElement* e = s_first; e != nullptr; e = e->m_next)
            if (e->isTypeOf(root))
                ++n;
        if (n == 0)
            return PE_NO_ERROR;
        PListableEntry* table = static_cast<PListableEntry*>(PMalloc(sizeof(PListableEntry) * n));
        if (table == nullptr)
            return PE_OUT_OF_MEMORY;

        uint32_t filled = 0;
        for (PElement* e = s_first; e != nullptr; e = e->m_next)
            if (e->isTypeOf(root) && !isPlacedLast(e))
                table[filled++] = {e, 0};
        for (uint32_t i = 0; i < s_placedLastCount; ++i)
            if (s_placedLast[i]->isTypeOf(root))
                table[filled++] = {s_placedLast[i], 0};

        // Depth-first pre-order: every type is followed by its subtypes before any type that is not
        // derived from it. c is the next free slot, p the current parent (-1: none).
        uint32_t c = 0;
        int64_t p = -1;
        while (c < filled)
        {
            uint32_t chosen = UINT32_MAX;
            uint32_t depth = 0;
            if (p < 0)
            {
                for (uint32_t j = c; j < filled && chosen == UINT32_MAX; ++j)
                {
                    bool hasAncestor = false;
                    for (uint32_t k = c; k < filled && !hasAncestor; ++k)
                        hasAncestor = k != j && stepsTo(table[j].element, table[k].element) > 0;
                    if (!hasAncestor)
                        chosen = j;
                }
                // Every set of types has one without an ancestor among them, barring a parent cycle.
                if (chosen == UINT32_MAX)
                    chosen = c;
            }
            else
            {
                int32_t fewest = -1;
                for (uint32_t j = c; j < filled; ++j)
                {
                    int32_t steps = stepsTo(table[j].element, table[p].element);
                    if (steps > 0 && (fewest < 0 || steps < fewest))
                    {
                        fewest = steps;
                        chosen = j;
                    }
                }
                if (chosen == UINT32_MAX)
                {
                    --p;
                    continue;
                }
                depth = table[p].depth + 1;
            }
            PListableEntry entry = table[chosen];
            table[chosen] = table[c];
            table[c] = {entry.element, depth};
            p = c;
            ++c;
        }

        for (uint32_t i = 0; i < filled; ++i)
        {
            PElement* e = table[i].element;
            e->m_listableIndex = int32_t(i);
            e->m_poolIndex = i;
            e->m_poolName = e->m_nameEntry.name;
        }
        s_listableTable = table;
        s_listableCount = filled;
        return PE_NO_ERROR;
    }

    PResult PElement::buildAttributeTable()
    {
        PFree(s_attributeTable);
        s_attributeTable = nullptr;
        s_attributeTableSize = 0;
        int32_t size = s_nextAttributeId;
        auto* table = static_cast<const PAttributeDefinition**>(PMalloc(sizeof(PAttributeDefinition*) * uint32_t(size)));
        if (table == nullptr)
            return PE_OUT_OF_MEMORY;
        std::memset(table, 0, sizeof(PAttributeDefinition*) * uint32_t(size));
        for (const PElement* e = s_first; e != nullptr; e = e->m_next)
            for (int32_t i = 0; i < e->m_attributeCount; ++i)
            {
                const PAttributeDefinition& definition = e->m_attributes[i];
                if (definition.id != nullptr && *definition.id > 0 && *definition.id < size)
                    table[*definition.id] = &definition;
            }
        s_attributeTable = table;
        s_attributeTableSize = size;
        return PE_NO_ERROR;
    }

    void PElement::freeTables()
    {
        PFree(s_attributeTable);
        s_attributeTable = nullptr;
        s_attributeTableSize = 0;
        PFree(s_listableTable);
        s_listableTable = nullptr;
        s_listableCount = 0;
    }

    bool PElement::addPlacedLast(PElement* element)
    {
        if (element == nullptr || s_placedLastCount >= kMaxPlacedLast || isPlacedLast(element))
            return false;
        s_placedLast[s_placedLastCount++] = element;
        return true;
    }

    PElement* PElement::getFirstElement() { return s_first; }
    uint32_t PElement::getElementCount() { return s_count; }
    const PListableEntry* PElement::getListableTable() { return s_listableTable; }
    uint32_t PElement::getListableCount() { return s_listableCount; }
    PElement* PElement::getEndTagElement() { return &s_endTagElement; }

    PObject* PElement::createObject(PDatabase* database, const char* name, PResult* result)
    {
        PResult dummy = PE_NO_ERROR;
        PResult& out = result != nullptr ? *result : dummy;
        if (m_factory == nullptr)
        {
            out = PE_INSUFFICIENT_INFORMATION;
            return nullptr;
        }
        // The sentinel of the type is made on first use; a pooled type also gets its pool there. A
        // type that is not listable has no sentinel and builds from the general allocator.
        PFreeList* pool = nullptr;
        if (m_instanceSize != 0)
            pool = database->getOrCreateTypePool(this);
        else
            database->getOrCreateListableSentinel(m_listableIndex);
        PObject* object = m_factory(pool, this, database, name);
        out = object != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
        return object;
    }

    PResult PElement::reservePool(PDatabase* database, uint32_t count)
    {
        // Only listable types have pools in a database; a pooled root-level type (the database, a
        // request, a parser) has nothing to reserve there.
        if (m_instanceSize == 0 || m_listableIndex < 0 || database == nullptr ||
            (database->getName() != nullptr && std::strstr(database->getName(), ".sle") != nullptr))
            return PE_NO_ERROR;
        PFreeList* pool = database->getOrCreateTypePool(this);
        if (pool == nullptr)
            return PE_OUT_OF_MEMORY;
        if (count != 0 && !pool->allocateBlock(count))
            return PE_OUT_OF_MEMORY;
        return PE_NO_ERROR;
    }
}
