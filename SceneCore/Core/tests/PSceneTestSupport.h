// Shared pieces of the scene object and database tests: registry set-up, test object classes,
// scripted reading parsers and recording writers.
#pragma once

#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PParser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SceneTest
{
    using namespace DAZE;

    // A pooled object class (4 to a pool block) and a class derived from it that is not pooled.
    class TestPooled : public PObject
    {
    public:
        static PElement s_element;
        TestPooled(PDatabase* database, const char* name) : PObject(database, name) {}
        // An owner deletes the objects it owns.
        ~TestPooled() override { delete ownedChild; }
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) TestPooled(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
        PResult fixup() override
        {
            ++fixupCount;
            return fixupResult;
        }
        PObject* ownedChild = nullptr;
        int fixupCount = 0;
        PResult fixupResult = PE_NO_ERROR;
    };

    class TestChild : public TestPooled
    {
    public:
        static PElement s_element;
        TestChild(PDatabase* database, const char* name) : TestPooled(database, name) {}
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) TestChild(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
    };

    // A concrete class from the general allocator.
    class TestPlain : public PObject
    {
    public:
        static PElement s_element;
        TestPlain(PDatabase* database, const char* name) : PObject(database, name) {}
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) TestPlain(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
    };

    // A type without a factory.
    class TestAbstract : public PObject
    {
    public:
        static PElement s_element;
        TestAbstract(PDatabase* database, const char* name) : PObject(database, name) {}
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
    };

    inline PElement TestPooled::s_element("TESTPOOLEDOBJECT", &TestPooled::s_create, &PObject::s_element, nullptr, 0, 0);
    inline PElement TestChild::s_element("TESTCHILDOBJECT", &TestChild::s_create, &TestPooled::s_element, nullptr, 0, 0);
    inline PElement TestPlain::s_element("TESTPLAINOBJECT", &TestPlain::s_create, &PObject::s_element, nullptr, 0, 0);
    inline PElement TestAbstract::s_element("TESTABSTRACTOBJECT", nullptr, &PObject::s_element, nullptr, 0, 0);

    // Starts what the scene core's start-up would for these tests (each step may run again).
    class SceneFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestPooled::s_element.enablePooledAllocation(sizeof(TestPooled), 4);
            ASSERT_EQ(PElement::assignTypeIds(), PE_NO_ERROR);
            ASSERT_EQ(PElement::buildListableTable(), PE_NO_ERROR);
            ASSERT_EQ(PElement::buildAttributeTable(), PE_NO_ERROR);
            ASSERT_EQ(PObject::s_initialize(), PE_NO_ERROR);
            ASSERT_EQ(PDatabase::s_initialize(), PE_NO_ERROR);
            PDatabase::s_setCurrentVersion("0.01.7596", 5, "36");
        }

        template <class T = PObject>
        T* make(PDatabase& database, const char* name, PElement* element = &TestPlain::s_element)
        {
            PResult result = PE_FUNCTION_FAILED;
            PObject* object = database.createObject(element, name, &result);
            EXPECT_EQ(result, PE_NO_ERROR);
            EXPECT_NE(object, nullptr);
            if (object != nullptr)
            {
                EXPECT_EQ(database.addObject(object), PE_NO_ERROR);
            }
            return static_cast<T*>(object);
        }
    };

    // The files the link resolver opens in these tests, by the path it asks for, and every path it
    // asked for in order.
    inline std::map<std::string, std::string> s_servedFiles;
    inline std::vector<std::string> s_askedPaths;

    // The stream opener of the link resolver in these tests: a memory stream over a served file.
    inline PStream* servedFileOpener(const char* path, uint32_t)
    {
        s_askedPaths.emplace_back(path);
        auto it = s_servedFiles.find(path);
        if (it == s_servedFiles.end())
            return nullptr;
        return new PMemoryStream(path, path, const_cast<char*>(it->second.data()), it->second.size(), false, true);
    }

    // The link resolver and its request pools started, opening served files with '/' as separator
    // and no database loader; all of it stopped and put back again afterwards.
    class LinkResolverFixture : public SceneFixture
    {
    protected:
        void SetUp() override
        {
            SceneFixture::SetUp();
            ASSERT_EQ(PLinkRequestBase::initialize(100), PE_NO_ERROR);
            ASSERT_EQ(PCloneLinkRequestBase::initialize(100), PE_NO_ERROR);
            ASSERT_EQ(PLinkResolver::setUp(), PE_NO_ERROR);
            PLinkResolver::s_setStreamOpener(servedFileOpener);
            PLinkResolver::s_setDatabaseLoader(nullptr);
            PLinkResolver::setPathSeparator('/');
            s_servedFiles.clear();
            s_askedPaths.clear();
        }
        void TearDown() override
        {
            PLinkResolver::s_keepRunning = 0;
            PLinkResolver::terminate();
            PLinkResolver::s_setStreamOpener(nullptr);
            PLinkResolver::s_setDatabaseLoader(nullptr);
            PLinkResolver::setPathSeparator('\\');
            PDatabase::s_setAfterLinkHook(nullptr);
            PLinkRequestBase::terminate();
            PCloneLinkRequestBase::terminate();
        }
    };

    // One scripted element: its text attributes and its integer attributes.
    struct SItem
    {
        PElement* element;
        std::vector<std::pair<int32_t, std::string>> attributes;
        std::vector<std::pair<int32_t, int32_t>> integers{};
    };

    // Reads a scripted sequence of elements; item 0 is the current element after construction.
    class ScriptedReader : public PParser
    {
    public:
        ScriptedReader(PDatabase* database, PLinkResolverLoadHandler* handler, std::vector<SItem> items)
            : PParser(&m_stream, database, handler), m_items(std::move(items))
        {
            enter(0);
        }
        PResult writeLinkAttribute(int32_t, uint32_t, PLinkProxyBase*) override { return PE_UNSUPPORTED; }
        PResult writeAttribute(int32_t, uint32_t, const void*) override { return PE_UNSUPPORTED; }
        PResult readData(uint32_t, void*, uint32_t) override { return PE_UNSUPPORTED; }
        PResult readHeader() override { return PE_NO_ERROR; }
        PElement* nextElement(bool) override { return enter(m_position + 1); }
        PElement* skipElement() override { return nullptr; }
        bool isBinary() override { return false; }
        PResult writeHeader(uint32_t) override { return PE_UNSUPPORTED; }
        PResult writeFooter() override { return PE_UNSUPPORTED; }
        PResult beginElement(PElement*) override { return PE_UNSUPPORTED; }
        PResult endEmptyElement() override { return PE_UNSUPPORTED; }
        PResult endElement() override { return PE_UNSUPPORTED; }
        PResult writeData(uint32_t, const void*, uint32_t) override { return PE_UNSUPPORTED; }
        size_t getPosition() const { return m_position; }

    protected:
        PElement* enter(size_t position)
        {
            m_position = position;
            clearAttributes();
            if (position >= m_items.size())
            {
                setCurrentElement(nullptr);
                return nullptr;
            }
            for (const auto& attribute : m_items[position].attributes)
                storeString(attribute.first, attribute.second.c_str(), attribute.second.size());
            for (const auto& integer : m_items[position].integers)
                storeAttribute(integer.first, &integer.second, sizeof(int32_t));
            setCurrentElement(m_items[position].element);
            return m_items[position].element;
        }

    private:
        PMemoryStream m_stream{uint64_t(0), true};
        std::vector<SItem> m_items;
        size_t m_position = 0;
    };

    // A binary scripted reader: data blocks come from a memory stream over the given bytes, and the
    // data type of every block read is recorded.
    class ScriptedBinaryReader : public ScriptedReader
    {
    public:
        ScriptedBinaryReader(PDatabase* database, std::vector<SItem> items, std::vector<unsigned char> bytes)
            : ScriptedReader(database, nullptr, std::move(items)), m_bytes(std::move(bytes)),
              m_bytesStream(m_bytes.data(), m_bytes.size(), false, true)
        {
            // Opening forgets the current element, so the script starts again on the new stream.
            open(&m_bytesStream, database, nullptr);
            enter(0);
        }
        PResult readData(uint32_t dataType, void* buffer, uint32_t count) override
        {
            dataTypes.push_back(dataType);
            return m_bytesStream.read(buffer, count) == count ? PE_NO_ERROR : PE_INSUFFICIENT_DATA;
        }
        bool isBinary() override { return true; }

        std::vector<uint32_t> dataTypes;

    private:
        std::vector<unsigned char> m_bytes;
        PMemoryStream m_bytesStream;
    };

    // Records what is written, as text lines; integer attributes as numbers.
    class RecordingWriter : public PParser
    {
    public:
        RecordingWriter() : PParser(&m_stream, nullptr, nullptr) {}
        PResult writeLinkAttribute(int32_t id, uint32_t type, PLinkProxyBase* link) override
        {
            PObject* target = link->get();
            lines.push_back("link " + std::to_string(id) + " " + std::to_string(type) + " " +
                            (target != nullptr && target->getName() != nullptr ? target->getName() : "<null>"));
            return PE_NO_ERROR;
        }
        PResult writeAttribute(int32_t id, uint32_t type, const void* value) override
        {
            if (type == PAT_INT32)
            {
                lines.push_back("attr " + std::to_string(id) + " " + std::to_string(type) + " " +
                                std::to_string(*static_cast<const int32_t*>(value)));
                return PE_NO_ERROR;
            }
            lines.push_back("attr " + std::to_string(id) + " " + std::to_string(type) + " " + static_cast<const char*>(value));
            return failAttributes;
        }
        PResult readData(uint32_t, void*, uint32_t) override { return PE_UNSUPPORTED; }
        PResult readHeader() override { return PE_UNSUPPORTED; }
        PElement* nextElement(bool) override { return nullptr; }
        PElement* skipElement() override { return nullptr; }
        bool isBinary() override { return false; }
        PResult writeHeader(uint32_t) override { return PE_NO_ERROR; }
        PResult writeFooter() override { return PE_NO_ERROR; }
        PResult beginElement(PElement* element) override
        {
            lines.push_back(std::string("begin ") + (element->getName() != nullptr ? element->getName() : ""));
            return PE_NO_ERROR;
        }
        PResult endEmptyElement() override
        {
            lines.push_back("endEmpty");
            return PE_NO_ERROR;
        }
        PResult endElement() override
        {
            lines.push_back("end");
            return PE_NO_ERROR;
        }
        PResult writeData(uint32_t, const void*, uint32_t) override { return PE_NO_ERROR; }

        std::vector<std::string> lines;
        PResult failAttributes = PE_NO_ERROR;

    private:
        PMemoryStream m_stream{uint64_t(0), false};
    };

    // Records what is written as "name=value" lines, "<ELEMENT", "/>", "</>" and the bytes of each
    // data block. The attribute that brings the line count to failAt (0: none) and every data block
    // return the set failures.
    class NamedRecordingWriter : public PParser
    {
    public:
        explicit NamedRecordingWriter(bool binary = false) : PParser(&m_stream, nullptr, nullptr), m_binary(binary) {}
        PResult writeLinkAttribute(int32_t, uint32_t, PLinkProxyBase*) override { return PE_NO_ERROR; }
        PResult writeAttribute(int32_t id, uint32_t type, const void* value) override
        {
            const PAttributeDefinition* definition = PElement::s_getAttribute(id);
            std::string name = definition != nullptr ? definition->name : "?";
            if (type == PAT_INT32)
                lines.push_back(name + "=" + std::to_string(*static_cast<const int32_t*>(value)));
            else
                lines.push_back(name + "=" + static_cast<const char*>(value));
            return lines.size() == failAt ? PE_WRITE_PROTECTED : PE_NO_ERROR;
        }
        PResult readData(uint32_t, void*, uint32_t) override { return PE_UNSUPPORTED; }
        PResult readHeader() override { return PE_UNSUPPORTED; }
        PElement* nextElement(bool) override { return nullptr; }
        PElement* skipElement() override { return nullptr; }
        bool isBinary() override { return m_binary; }
        PResult writeHeader(uint32_t) override { return PE_NO_ERROR; }
        PResult writeFooter() override { return PE_NO_ERROR; }
        PResult beginElement(PElement* element) override
        {
            lines.push_back(std::string("<") + element->getName());
            return PE_NO_ERROR;
        }
        PResult endEmptyElement() override
        {
            lines.push_back("/>");
            return PE_NO_ERROR;
        }
        PResult endElement() override
        {
            lines.push_back("</>");
            return PE_NO_ERROR;
        }
        PResult writeData(uint32_t dataType, const void* buffer, uint32_t count) override
        {
            std::string line = "data " + std::to_string(dataType) + ":";
            for (uint32_t i = 0; i < count; ++i)
                line += " " + std::to_string(static_cast<const unsigned char*>(buffer)[i]);
            lines.push_back(line);
            return failData;
        }

        std::vector<std::string> lines;
        size_t failAt = 0;
        PResult failData = PE_NO_ERROR;

    private:
        PMemoryStream m_stream{uint64_t(0), false};
        bool m_binary;
    };

    // Observer that records events as text.
    class RecordingObserver : public PDatabaseObserver
    {
    public:
        explicit RecordingObserver(std::vector<std::string>* log) : m_log(log) {}
        ~RecordingObserver() override { m_log->push_back("deleted"); }
        void objectAdded(PObject* object) override { m_log->push_back(std::string("added ") + object->getName()); }
        void objectRemoved(PObject* object) override { m_log->push_back(std::string("removed ") + object->getName()); }
        void objectNameChanged(PObject* object, const char* oldName) override
        {
            m_log->push_back(std::string("renamed ") + oldName + " " + object->getName());
        }

    private:
        std::vector<std::string>* m_log;
    };

    // Collects the names of objects a walk visits.
    inline std::vector<std::string> namesOfType(const PDatabase& database, const PElement* element)
    {
        std::vector<std::string> names;
        database.forEachObjectOfType(
            element,
            [](PObject* object, void* context)
            {
                static_cast<std::vector<std::string>*>(context)->push_back(object->getName());
                return true;
            },
            &names);
        return names;
    }
}
