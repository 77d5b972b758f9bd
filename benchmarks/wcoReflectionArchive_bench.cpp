// The reflection archive readers on a generated archive of a few megabytes, each beside a copy of the same
// bytes: an object archive read into live objects (type table, match and value stream, with the readers'
// input bounds in force) and a prototype archive read into a prototype.
#include "benchFiles.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccReflectionTypeTraits.h"
#include "Common/CommonCore/ccStaticArray.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoCommonCoreReflectedTypes.h"
#include "Engine/World/WorldCore/wcoPrototype.h"
#include "Engine/World/WorldCore/wcoReflectionArchive.h"
#include "Engine/World/WorldCore/wcoReflectionDeserializer.h"
#include "Engine/World/WorldCore/wcoVersionedReader.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace ArchiveBench
{
    using namespace CommonCore;

    constexpr uint32_t kPartId = 0x8E4C0001;
    constexpr uint32_t kShapeId = 0x8E4C0002;
    constexpr uint32_t kCircleId = 0x8E4C0003;
    constexpr uint32_t kBoxId = 0x8E4C0004;
    constexpr uint32_t kEntityId = 0x8E4C0005;
    constexpr uint32_t kWorldId = 0x8E4C0006;

    // About 200 bytes of value stream each: 16,000 entities make about 3 MB.
    constexpr uint32_t kEntityCount = 16000;

    template <typename T>
    T* createObject()
    {
        void* block = memoryAlloc(sizeof(T), kReflectionSourceFile, __LINE__, nullptr);
        return ::new (block) T();
    }

    template <typename T>
    void destroyObject(T* object)
    {
        if (object != nullptr)
        {
            object->~T();
            memoryFree(object, kReflectionSourceFile, __LINE__);
        }
    }

    struct Part
    {
        int id = 0;
        float weight = 0.0f;
        ccString label;
    };

    struct Shape
    {
        virtual ~Shape() = default;
        virtual const ccReflectedClassInfo* getReflectedClass() const;
        int sides = 0;
    };

    struct Circle : Shape
    {
        const ccReflectedClassInfo* getReflectedClass() const override;
        float radius = 0.0f;
    };

    struct Box : Shape
    {
        const ccReflectedClassInfo* getReflectedClass() const override;
        float edge = 0.0f;
        double depth = 0.0;
    };

    enum class Mood : int32_t
    {
        Calm = 1,
        Angry = 2,
        Curious = 3,
    };
    const ccTokenDictionaryBase<unsigned int> kMoodTokens[] = {{"Calm", 1}, {"Angry", 2}, {"Curious", 3}, {nullptr, 0}};

    // Every kind of value: numbers, a flag, a text, an enumeration by name, a class by value, an owned
    // polymorphic pointer, a vector of numbers, a fixed array, a pair and a vector of owned pointers.
    struct Entity
    {
        Entity() = default;
        Entity(const Entity&) = delete;
        Entity& operator=(const Entity&) = delete;
        ~Entity()
        {
            destroyObject(shape);
            for (Part* owned : parts)
                destroyObject(owned);
        }

        int id = 0;
        unsigned int flags = 0;
        int64_t serial = 0;
        double mass = 0.0;
        bool active = false;
        float scale = 0.0f;
        Mood mood = Mood::Calm;
        ccString name;
        Part part;
        Shape* shape = nullptr;
        ccVector<int> tags;
        ccStaticArray<float, 4> weights{};
        std::pair<int, float> pair{0, 0.0f};
        ccVector<Part*> parts;
    };

    struct World
    {
        World() = default;
        World(const World&) = delete;
        World& operator=(const World&) = delete;
        ~World()
        {
            for (Entity* owned : entities)
                destroyObject(owned);
        }

        ccString name;
        ccVector<Entity*> entities;
    };

    const ccReflectedClassInfoOf<Shape> s_shapeInfo(kShapeId);
    const ccReflectedClassInfoOf<Shape> s_circleInfo(kCircleId);
    const ccReflectedClassInfoOf<Shape> s_boxInfo(kBoxId);
    const ccReflectedClassInfo* Shape::getReflectedClass() const { return &s_shapeInfo; }
    const ccReflectedClassInfo* Circle::getReflectedClass() const { return &s_circleInfo; }
    const ccReflectedClassInfo* Box::getReflectedClass() const { return &s_boxInfo; }

    const ccReflectedClassFactoryOf<Part> s_partFactory;
    const ccReflectedClassFactoryOf<Shape> s_shapeFactory;
    const ccReflectedClassFactoryOf<Circle> s_circleFactory;
    const ccReflectedClassFactoryOf<Box> s_boxFactory;
    const ccReflectedClassFactoryOf<Entity> s_entityFactory;
    const ccReflectedClassFactoryOf<World> s_worldFactory;

    // The byte offset of a member, measured on a live object (the polymorphic classes have no standard layout).
    template <typename C, typename M>
    uint32_t fieldOffset(M C::*member)
    {
        C object;
        return uint32_t(reinterpret_cast<const unsigned char*>(&(object.*member)) - reinterpret_cast<const unsigned char*>(&object));
    }
}

CC_DECLARE_REFLECTED_TYPE(ArchiveBench::Part, ArchiveBench::kPartId, "BenchPart");
CC_DECLARE_REFLECTED_TYPE(ArchiveBench::Shape, ArchiveBench::kShapeId, "BenchShape");
CC_DECLARE_REFLECTED_TYPE(ArchiveBench::Circle, ArchiveBench::kCircleId, "BenchCircle");
CC_DECLARE_REFLECTED_TYPE(ArchiveBench::Box, ArchiveBench::kBoxId, "BenchBox");
CC_DECLARE_REFLECTED_TYPE(ArchiveBench::Entity, ArchiveBench::kEntityId, "BenchEntity");
CC_DECLARE_REFLECTED_TYPE(ArchiveBench::World, ArchiveBench::kWorldId, "BenchWorld");
CC_DECLARE_REFLECTED_ENUM(ArchiveBench::Mood, ArchiveBench::kMoodTokens, false);

namespace ArchiveBench
{
    namespace
    {
        void registerTypes(ccReflectedTypeBuilder& builder)
        {
            builder.beginClassType(0, kPartId, "BenchPart", &s_partFactory, nullptr)
                .addField<int>("id", fieldOffset(&Part::id))
                .addField<float>("weight", fieldOffset(&Part::weight))
                .addField<ccString>("label", fieldOffset(&Part::label));
            builder.beginClassType(0, kShapeId, "BenchShape", &s_shapeFactory, &s_shapeInfo)
                .addField<int>("sides", fieldOffset(&Shape::sides));
            builder.beginClassType(kShapeId, kCircleId, "BenchCircle", &s_circleFactory, &s_circleInfo)
                .addField<float>("radius", fieldOffset(&Circle::radius));
            builder.beginClassType(kShapeId, kBoxId, "BenchBox", &s_boxFactory, &s_boxInfo)
                .addField<float>("edge", fieldOffset(&Box::edge))
                .addField<double>("depth", fieldOffset(&Box::depth));
            builder.beginClassType(0, kEntityId, "BenchEntity", &s_entityFactory, nullptr)
                .addField<int>("id", fieldOffset(&Entity::id))
                .addField<unsigned int>("flags", fieldOffset(&Entity::flags))
                .addField<int64_t>("serial", fieldOffset(&Entity::serial))
                .addField<double>("mass", fieldOffset(&Entity::mass))
                .addField<bool>("active", fieldOffset(&Entity::active))
                .addField<float>("scale", fieldOffset(&Entity::scale))
                .addField<Mood>("mood", fieldOffset(&Entity::mood))
                .addField<ccString>("name", fieldOffset(&Entity::name))
                .addField<Part>("part", fieldOffset(&Entity::part))
                .addField<Shape*>("shape", fieldOffset(&Entity::shape))
                .addField<ccVector<int>>("tags", fieldOffset(&Entity::tags))
                .addField<ccStaticArray<float, 4>>("weights", fieldOffset(&Entity::weights))
                .addField<std::pair<int, float>>("pair", fieldOffset(&Entity::pair))
                .addField<ccVector<Part*>>("parts", fieldOffset(&Entity::parts));
            builder.beginClassType(0, kWorldId, "BenchWorld", &s_worldFactory, nullptr)
                .addField<ccString>("name", fieldOffset(&World::name))
                .addField<ccVector<Entity*>>("entities", fieldOffset(&World::entities));
            builder.finish();
        }

        void fillWorld(World& world, uint32_t count)
        {
            world.name = "benchmark world";
            char text[64];
            for (uint32_t i = 0; i < count; ++i)
            {
                Entity* entity = createObject<Entity>();
                entity->id = int(i);
                entity->flags = i * 2654435761u;
                entity->serial = int64_t(i) * 1000003 - 7;
                entity->mass = 1.0 + i * 0.25;
                entity->active = i % 3 != 0;
                entity->scale = 0.5f + float(i % 7);
                entity->mood = Mood(1 + int(i % 3));
                std::snprintf(text, sizeof(text), "entity_%05u", i);
                entity->name = text;
                entity->part.id = int(i * 3);
                entity->part.weight = float(i) * 0.125f;
                std::snprintf(text, sizeof(text), "part of entity %u", i);
                entity->part.label = text;
                if (i % 2 == 0)
                {
                    Circle* circle = createObject<Circle>();
                    circle->sides = 1;
                    circle->radius = float(i % 100);
                    entity->shape = circle;
                }
                else
                {
                    Box* box = createObject<Box>();
                    box->sides = 6;
                    box->edge = float(i % 50);
                    box->depth = i * 0.5;
                    entity->shape = box;
                }
                for (uint32_t t = 0; t < 4; ++t)
                    entity->tags.push_back(int(i * 4 + t));
                for (uint32_t w = 0; w < 4; ++w)
                    entity->weights[w] = float(w) + float(i % 10) * 0.1f;
                entity->pair = {int(i), float(i) * 2.0f};
                for (uint32_t p = 0; p < 2; ++p)
                {
                    Part* part = createObject<Part>();
                    part->id = int(i * 10 + p);
                    part->weight = float(p);
                    std::snprintf(text, sizeof(text), "p%u_%u", i, p);
                    part->label = text;
                    entity->parts.push_back(part);
                }
                world.entities.push_back(entity);
            }
        }

        std::vector<uint8_t> contentOf(const DAZE::PMemoryStream& stream)
        {
            const uint8_t* begin = stream.getBuffer();
            return begin != nullptr ? std::vector<uint8_t>(begin, begin + stream.size()) : std::vector<uint8_t>();
        }

        // The current build's registry, the generated archives written to the run's temporary folder and
        // read back from there.
        struct Fixture
        {
            ccReflectedTypeRegistry registry;
            std::vector<uint8_t> objectArchive;
            std::vector<uint8_t> prototypeArchive;
            std::string error;

            Fixture()
            {
                {
                    ccReflectedTypeBuilder builder(registry);
                    Korrin::registerCommonCoreReflectedTypes(builder);
                    registerTypes(builder);
                }
                if (!Korrin::PrototypeNode::s_createNodePools())
                {
                    error = "the prototype node pools could not be made";
                    return;
                }
                const ccReflectedClassType* worldClass = registry.findType(kWorldId);
                if (worldClass == nullptr)
                {
                    error = "the benchmark classes did not register";
                    return;
                }
                World world;
                fillWorld(world, kEntityCount);
                DAZE::PMemoryStream objectOutput(uint64_t(0), false);
                if (!Korrin::writeReflectedObject(&world, *worldClass, objectOutput))
                {
                    error = "the object archive could not be written";
                    return;
                }
                Korrin::Prototype* prototype = Korrin::Prototype::s_createFromObject(&world, *worldClass);
                DAZE::PMemoryStream prototypeOutput(uint64_t(0), false);
                bool prototypeWritten = prototype != nullptr && Korrin::writePrototypeArchive(*prototype, prototypeOutput);
                delete prototype;
                if (!prototypeWritten)
                {
                    error = "the prototype archive could not be written";
                    return;
                }
                std::vector<uint8_t> bytes = contentOf(objectOutput);
                const std::string objectPath = BenchFiles::path("world.object.archive");
                const std::string prototypePath = BenchFiles::path("world.prototype.archive");
                if (!BenchFiles::writeFile(objectPath, bytes.data(), bytes.size()))
                {
                    error = "the object archive could not be written to " + objectPath;
                    return;
                }
                bytes = contentOf(prototypeOutput);
                if (!BenchFiles::writeFile(prototypePath, bytes.data(), bytes.size()))
                {
                    error = "the prototype archive could not be written to " + prototypePath;
                    return;
                }
                objectArchive = BenchFiles::readFile(objectPath);
                prototypeArchive = BenchFiles::readFile(prototypePath);
            }
        };

        Fixture& fixture()
        {
            static Fixture s_fixture;
            return s_fixture;
        }

        bool skipWithoutFixture(benchmark::State& state)
        {
            if (fixture().error.empty())
                return false;
            state.SkipWithError(fixture().error.c_str());
            return true;
        }

        void copyBytes(benchmark::State& state, const std::vector<uint8_t>& bytes)
        {
            std::vector<uint8_t> copy(bytes.size());
            for (auto _ : state)
            {
                std::memcpy(copy.data(), bytes.data(), bytes.size());
                benchmark::DoNotOptimize(copy.data());
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
        }
    }
}

using namespace ArchiveBench;

// The whole read of an object archive: the type table into a stored registry, the match against the current
// build, and the value stream into a new World (destroyed outside the timing).
static void BM_ReflectionObjectArchiveRead(benchmark::State& state)
{
    if (skipWithoutFixture(state))
        return;
    Fixture& f = fixture();
    const ccReflectedClassType& worldClass = *f.registry.findType(kWorldId);
    for (auto _ : state)
    {
        void* object = nullptr;
        bool read = false;
        {
            DAZE::PMemoryStream input(f.objectArchive.data(), f.objectArchive.size(), false, true);
            ccReflectedTypeRegistry stored;
            Korrin::ReflectionDeserializer deserializer(input, stored);
            if (deserializer.readTypes())
            {
                Korrin::ReflectionMatchTable table(stored, f.registry);
                table.build();
                Korrin::ReflectionObjectReader reader(table, ccFactoryContext{nullptr, nullptr}, nullptr, input);
                read = reader.readObject(object, worldClass) && input.tell() == f.objectArchive.size();
            }
        }
        state.PauseTiming();
        World* world = static_cast<World*>(object);
        bool whole = read && world != nullptr && world->entities.size() == kEntityCount;
        destroyObject(world);
        state.ResumeTiming();
        if (!whole)
        {
            state.SkipWithError("the object archive did not read whole");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.objectArchive.size()));
    state.counters["entities"] = double(kEntityCount);
    state.counters["fileBytes"] = double(f.objectArchive.size());
}
BENCHMARK(BM_ReflectionObjectArchiveRead)->Unit(benchmark::kMillisecond);

static void BM_MemcpyObjectArchive(benchmark::State& state)
{
    if (!skipWithoutFixture(state))
        copyBytes(state, fixture().objectArchive);
}
BENCHMARK(BM_MemcpyObjectArchive)->Unit(benchmark::kMicrosecond);

namespace
{
    // The whole read of a prototype archive: type table, match, and the prototype stream into a new prototype
    // of the current layout. Null when it does not read whole.
    Korrin::Prototype* readPrototypeArchive(Fixture& f)
    {
        DAZE::PMemoryStream input(f.prototypeArchive.data(), f.prototypeArchive.size(), false, true);
        ccReflectedTypeRegistry stored;
        Korrin::ReflectionDeserializer deserializer(input, stored);
        if (!deserializer.readTypes())
            return nullptr;
        Korrin::ReflectionMatchTable table(stored, f.registry);
        table.build();
        Korrin::Prototype* prototype = Korrin::PrototypeReader(table, input).read();
        if (prototype != nullptr && (input.tell() != f.prototypeArchive.size() || prototype->getRoot() == nullptr))
        {
            delete prototype;
            prototype = nullptr;
        }
        return prototype;
    }

    void readPrototypes(benchmark::State& state, bool freshPools)
    {
        if (skipWithoutFixture(state))
            return;
        Fixture& f = fixture();
        if (!freshPools)
        {
            // One read before the timing grows the node pools to what a read needs.
            delete readPrototypeArchive(f);
        }
        for (auto _ : state)
        {
            if (freshPools)
            {
                state.PauseTiming();
                Korrin::PrototypeNode::s_destroyNodePools();
                bool made = Korrin::PrototypeNode::s_createNodePools();
                state.ResumeTiming();
                if (!made)
                {
                    state.SkipWithError("the prototype node pools could not be made");
                    break;
                }
            }
            Korrin::Prototype* prototype = readPrototypeArchive(f);
            state.PauseTiming();
            bool whole = prototype != nullptr;
            delete prototype;
            state.ResumeTiming();
            if (!whole)
            {
                state.SkipWithError("the prototype archive did not read whole");
                break;
            }
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.prototypeArchive.size()));
        state.counters["fileBytes"] = double(f.prototypeArchive.size());
    }
}

// With node pools that already hold what a read needs.
static void BM_ReflectionPrototypeArchiveRead(benchmark::State& state) { readPrototypes(state, false); }
BENCHMARK(BM_ReflectionPrototypeArchiveRead)->Unit(benchmark::kMillisecond);

// With new node pools each time, as the first read after start-up: the pools grow during the read.
static void BM_ReflectionPrototypeArchiveRead_FreshPools(benchmark::State& state) { readPrototypes(state, true); }
BENCHMARK(BM_ReflectionPrototypeArchiveRead_FreshPools)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_MemcpyPrototypeArchive(benchmark::State& state)
{
    if (!skipWithoutFixture(state))
        copyBytes(state, fixture().prototypeArchive);
}
BENCHMARK(BM_MemcpyPrototypeArchive)->Unit(benchmark::kMicrosecond);
