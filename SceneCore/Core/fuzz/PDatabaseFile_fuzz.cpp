// libFuzzer target of the database loader: the input is a file loaded into a fresh database as a main
// file (format detection, pool reservations from announced counts, objects, layers and naming
// conflicts). A database that loads is then saved in both forms, the binary image read back (it must
// load), and cloned. Everything is made afresh for each input.
//   PDBF_FUZZ_WRITE_CORPUS=<folder> PDatabaseFile_fuzz   writes the seed corpus into the folder.
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PNamingConflict.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PRootNode.h"
#include "SceneCore/Core/fuzz/PFuzzSeedFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
    using namespace DAZE;

    // Larger inputs test nothing that smaller ones do not; the readers' own bounds do the rest.
    constexpr size_t kMaxInputSize = 65536;

    std::string saveImage(PDatabase& database, bool binary, PResult& result)
    {
        PMemoryStream stream(uint64_t(0), false);
        result = database.save(&stream, binary);
        if (result != PE_NO_ERROR || stream.size() == 0)
            return std::string();
        return std::string(reinterpret_cast<const char*>(stream.getBuffer()), static_cast<size_t>(stream.size()));
    }

    PResult loadImage(PDatabase& database, const std::string& image, bool mainFile)
    {
        PMemoryStream stream(const_cast<char*>(image.data()), image.size(), false, true);
        return database.load(&stream, nullptr, mainFile);
    }

    void exercise(const uint8_t* data, size_t size)
    {
        PDatabase database("fuzz.daze");
        PMemoryStream stream(const_cast<uint8_t*>(data), size, false, true);
        if (database.load(&stream, nullptr, true) != PE_NO_ERROR)
            return;

        PResult xmlResult = PE_NO_ERROR;
        const std::string xml = saveImage(database, false, xmlResult);
        if (xmlResult == PE_NO_ERROR)
        {
            PDatabase again("fuzzxml.daze");
            loadImage(again, xml, false);
        }
        PResult binaryResult = PE_NO_ERROR;
        const std::string binary = saveImage(database, true, binaryResult);
        if (binaryResult == PE_NO_ERROR)
        {
            // Whatever the binary form could write it must read back.
            PDatabase again("fuzzbinary.daze");
            if (loadImage(again, binary, false) != PE_NO_ERROR)
                __builtin_trap();
        }

        PResult cloned = PE_NO_ERROR;
        const uint32_t id = database.cloneDatabase(nullptr, "fuzzclone.daze", "fuzz", &cloned);
        if (id != 0)
            PLinkResolver::unload(id);
    }

    // A database with a node hierarchy, a camera, a binary object, user data and a naming conflict.
    bool writeSeedCorpus(const std::string& folder)
    {
        PDatabase database("seed.daze");
        auto add = [&](PElement* element, const char* name)
        {
            PObject* object = database.createObject(element, name, nullptr);
            if (object != nullptr && database.addObject(object) != PE_NO_ERROR)
            {
                delete object;
                object = nullptr;
            }
            return object;
        };
        auto* root = static_cast<PNode*>(add(&PRootNode::s_element, "root"));
        auto* child = static_cast<PNode*>(add(&PNode::s_element, "child"));
        auto* camera = static_cast<PNode*>(add(&PCameraNode::s_element, "camera"));
        auto* blob = static_cast<PBinaryObject*>(add(&PBinaryObject::s_element, "blob"));
        auto* conflict = static_cast<PNamingConflict*>(add(&PNamingConflict::s_element, "NamingConflict"));
        if (root == nullptr || child == nullptr || camera == nullptr || blob == nullptr || conflict == nullptr)
            return false;
        database.addRootNode(root);
        root->addChild(child);
        child->addChild(camera);
        static unsigned char bytes[] = {0, 10, 255, 65, 66};
        blob->setData(sizeof(bytes), bytes, false);
        child->addUserData(blob, &PLinkHandlerDirect::s_singleton);
        conflict->setOriginalName("child");
        conflict->setCurrentName("camera");
        database.setNextLayerId(4);

        PResult result = PE_NO_ERROR;
        bool ok = true;
        const std::string binary = saveImage(database, true, result);
        ok &= result == PE_NO_ERROR && SceneFuzz::writeSeedFile(folder, "scene-binary", binary);
        const std::string xml = saveImage(database, false, result);
        ok &= result == PE_NO_ERROR && SceneFuzz::writeSeedFile(folder, "scene-xml", xml);
        ok &= SceneFuzz::writeSeedFile(folder, "raw-bytes", std::string("not a scene file\0\x01\x02", 19));
        ok &= SceneFuzz::writeSeedFile(folder, "collada", "<?xml version=\"1.0\"?>\n<COLLADA><asset>DAZE</asset></COLLADA>\n");
        ok &= SceneFuzz::writeSeedFile(folder, "layers-and-counts",
                                       "<?xml version=\"1.0\" ?>\n<DAZEFILE version=\"2.3.0.0\" >\n<DAZEDATABASE korrinFileVersion=\"36\" "
                                       "firstAvailableLayerID=\"3\" >\n<TYPEINFO typeName=\"NODE\" typeCount=\"100000\" />\n"
                                       "<TYPEINFO typeName=\"BINARYOBJECT\" typeCount=\"7\" />\n<NODE id=\"n\" >\n<TRANSFORM>\n"
                                       "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 </TRANSFORM>\n<BOUNDINGBOX>\n0 0 0 1 1 1 </BOUNDINGBOX>\n</NODE>\n"
                                       "<NODE id=\"n\" >\n<TRANSFORM>\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 </TRANSFORM>\n<BOUNDINGBOX>\n"
                                       "0 0 0 1 1 1 </BOUNDINGBOX>\n</NODE>\n</DAZEDATABASE>\n</DAZEFILE>\n");
        return ok;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PElement::assignTypeIds();
    PElement::buildListableTable();
    PElement::buildAttributeTable();
    PObject::s_initialize();
    PDatabase::s_initialize();
    PDatabase::s_setCurrentVersion("0.01.7596", 5, "36");
    PLinkRequestBase::initialize(100);
    PCloneLinkRequestBase::initialize(100);
    PLinkResolver::setUp();
    if (const char* folder = std::getenv("PDBF_FUZZ_WRITE_CORPUS"))
        std::exit(writeSeedCorpus(folder) ? 0 : 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputSize)
        return 0;
    exercise(data, size);
    return 0;
}
