// The environment: its construction, the region configuration and the languages, and the data
// sources and packs it registers with the path resolver.
#include "Engine/Appli/AppliMain/amaEnvironment.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonTool/ctXmlParser.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityPathResolver/uprArchive.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Platform/File/pltFindFile.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstring>

namespace Korrin
{
    using CommonCore::ccString;
    using CommonCore::ccStringUtil;
    using CommonCore::ccVector;
    using CommonCore::ccXmlElement;

    amaEnvironment* amaEnvironment::s_instance = nullptr;

    namespace
    {
        const char* text(const ccString& value) { return value.c_str() != nullptr ? value.c_str() : ""; }

        void warn(const char* message)
        {
            bool enabled = true;
            CommonCore::errorMsg(CommonCore::ccEErrorType_Warning, CommonCore::ccEErrorCategory_Engine, __FILE__, __LINE__, __func__,
                                 nullptr, message, enabled, nullptr);
        }

        // Opens the region configuration through the path resolver, refusing a file too large for it.
        class RegionConfigOpener final : public ctXmlFileOpener
        {
        public:
            DAZE::PStream* open(const CommonCore::ccFileName& fileName) override
            {
                DAZE::PSeekableStream* stream = uprPathResolver::openFile(fileName);
                if (stream != nullptr && stream->getSize() > amaEnvironment::kMaxRegionConfigSize)
                {
                    delete stream;
                    ccString message;
                    message.format("%s: larger than 1 MB; the file is not read", text(ccString(fileName.c_str())));
                    warn(text(message));
                    return nullptr;
                }
                return stream;
            }
        };

        // Serves one text held in memory under the region configuration's name.
        class MemoryOpener final : public ctXmlFileOpener
        {
        public:
            MemoryOpener(const char* bytes, uint64_t size) : m_bytes(bytes), m_size(size) {}
            DAZE::PStream* open(const CommonCore::ccFileName& fileName) override
            {
                if (!(fileName == CommonCore::ccFileName(amaEnvironment::kRegionConfigFileName)))
                    return nullptr;
                void* buffer = DAZE::PMalloc(m_size != 0 ? m_size : 1);
                if (buffer == nullptr)
                    return nullptr;
                if (m_size != 0)
                    std::memcpy(buffer, m_bytes, m_size);
                return new DAZE::PMemoryStream(buffer, m_size, true, true);
            }

        private:
            const char* m_bytes;
            uint64_t m_size;
        };

        // The text of the named child element (left as it is when the child or its text is absent).
        void readChildText(const ccXmlElement* parent, const char* name, ccString& out)
        {
            if (parent == nullptr)
                return;
            if (const ccXmlElement* child = parent->findChildElement(name))
                child->getTextValue(out);
        }

        bool fileExistsOnDisk(const char* path) { return Platform::getFileAttributes(path) != Platform::kInvalidFileAttributes; }

        // "./packs/loc_" + the code in lower case + "_data.spk" exists (plain codes only).
        bool languagePackExists(const ccString& code)
        {
            if (!amaApplicationConfig::s_isLanguageCode(code.c_str()))
                return false;
            ccString lower = code;
            ccStringUtil::toLower(lower);
            ccString path;
            path.format("./%s/loc_%s_data.spk", amaEnvironment::kPackFolder, text(lower));
            return fileExistsOnDisk(text(path));
        }

        bool sameText(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }
    }

    amaEnvironment::amaEnvironment()
        : m_appFullName(amaEnvironmentBootConfig::getApplicationFullName()), m_appName(amaEnvironmentBootConfig::getApplicationName()),
          m_projectNumber(amaEnvironmentBootConfig::getProjectNumber())
    {
        s_instance = this;
    }

    amaEnvironment::~amaEnvironment()
    {
        // The sources are the path resolver's once registered; the lists only point at them.
        if (s_instance == this)
            s_instance = nullptr;
    }

    void amaEnvironment::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    // ---- Virtual operations ----

    const char* amaEnvironment::getAnalyticsKey()
    {
        uint32_t target = m_config.analyticsTarget;
        if (target == 0)
            return getDefaultAnalyticsKey();
        for (const SAnalyticsKey& entry : m_analyticsKeys)
            if (entry.target == target)
                return text(entry.key);
        return "";
    }

    void amaEnvironment::registerAnalyticsKey(uint32_t target, const char* key)
    {
        for (SAnalyticsKey& entry : m_analyticsKeys)
        {
            if (entry.target == target)
            {
                entry.key = key;
                return;
            }
        }
        m_analyticsKeys.push_back(SAnalyticsKey{target, ccString(key)});
    }

    void amaEnvironment::readRegionConfig()
    {
        if (m_useLooseData && m_workingFileSystem != nullptr)
        {
            auto* folder = new uprDirectory(kRegionFolderPriority, m_workingFileSystem, "<data\\engine region>");
            if (folder != nullptr)
            {
                folder->addDirectory("data\\engine");
                uprPathResolver::registerSource(folder);
            }
        }
        if (m_usePacks)
            mountPack("region", m_workingFileSystem, kRegionPackPriority, false);

        RegionConfigOpener opener;
        CommonCore::ccXmlDocument* document = ctXmlParser::loadDocument(CommonCore::ccFileName(kRegionConfigFileName), &opener);
        if (document != nullptr)
        {
            if (const ccXmlElement* root = document->findChildElement("regionConfigRoot"))
                readRegionConfigDocument(root);
            delete document;
        }
        // A language value of the configuration that the region does not offer is ignored as if the
        // switch were absent: it becomes part of file and folder names.
        m_regionConfigRead = true;
        m_config.dropUnknownLanguages(*this);
        afterRegionConfig();
    }

    void amaEnvironment::readPlatformRegionConfig(const ccXmlElement*) {}

    void amaEnvironment::bindStoreProfile() {}

    bool amaEnvironment::isStoreProfileReady() { return true; }

    void amaEnvironment::passCrashReportSettings() {}

    const char* amaEnvironment::getStoreLanguage() { return text(m_storeLanguage); }

    bool amaEnvironment::initialise() { return true; }

    const char* amaEnvironment::getPlatformName() { return ""; }

    void amaEnvironment::afterRegionConfig() {}

    uint32_t amaEnvironment::releaseFileSystems()
    {
        m_workingFileSystem = nullptr;
        m_userFileSystem = nullptr;
        return 0;
    }

    const char* amaEnvironment::getDefaultAnalyticsKey() { return ""; }

    void amaEnvironment::beforeDataFolders() {}

    uioFileSystem* amaEnvironment::getPackFileSystem(uint32_t) { return m_workingFileSystem; }

    // ---- Region configuration and languages ----

    void amaEnvironment::readRegionConfigDocument(const ccXmlElement* root)
    {
        if (root == nullptr)
            return;
        const ccXmlElement* region = root->findChildElement("regionConfig");
        readChildText(region, "publisherVideo", m_publisherVideo);
        readChildText(region, "versionTag", m_versionTag);
        m_regionLanguages.clear();
        if (const ccXmlElement* languages = root->findChildElement("languages"))
        {
            readChildText(languages, "defaultLanguage", m_defaultLanguage);
            // The count of an element already built from the file: bounded by the file's size.
            m_regionLanguages.reserve(languages->getChildCount());
            for (const ccXmlElement* entry = languages->findChildElement("langEntry"); entry != nullptr;
                 entry = entry->findNextSiblingElement("langEntry"))
            {
                amaRegionLanguage* language = m_regionLanguages.push_back(amaRegionLanguage());
                if (language == nullptr)
                    break;
                entry->getAttributeValue("text", language->text);
                entry->getAttributeValue("voice", language->voice);
                entry->getAttributeValue("steamCodeName", language->steamCodeName);
                entry->getAttributeValue("publicName", language->publicName);
            }
        }
        readPlatformRegionConfig(root);
    }

    bool amaEnvironment::readRegionConfigText(const char* bytes, uint64_t size)
    {
        if (bytes == nullptr || size > kMaxRegionConfigSize)
            return false;
        MemoryOpener opener(bytes, size);
        CommonCore::ccXmlDocument* document = ctXmlParser::loadDocument(CommonCore::ccFileName(kRegionConfigFileName), &opener);
        if (document == nullptr)
            return false;
        const ccXmlElement* root = document->findChildElement("regionConfigRoot");
        if (root != nullptr)
            readRegionConfigDocument(root);
        delete document;
        return root != nullptr;
    }

    void amaEnvironment::chooseAvailableLanguage(ccString& language) const
    {
        if (m_usePacks)
        {
            if (language.isEmpty() && !m_storeLanguage.isEmpty() && languagePackExists(m_storeLanguage))
                language = m_storeLanguage;
            if (language.isEmpty() && !m_defaultLanguage.isEmpty() && languagePackExists(m_defaultLanguage))
                language = m_defaultLanguage;
            if (language.isEmpty())
            {
                // The first "loc_*_data.spk" of the listing (sorted by name); the language is the part
                // between the last two '_'.
                Platform::pltFindData data{};
                ccString pattern;
                pattern.format("./%s/*", kPackFolder);
                if (Platform::FindHandle find = Platform::findFirstFile(text(pattern), &data))
                {
                    do
                    {
                        ccString name(data.name);
                        ccString lower = name;
                        ccStringUtil::toLower(lower);
                        if ((data.attributes & Platform::kFileAttributeDirectory) == 0 && lower.startWith("loc_") &&
                            lower.endWith("_data.spk") && lower.len() > 13)
                        {
                            ccString stem(text(name), name.len() - 9);
                            int32_t underscore = stem.lastIndexOf('_');
                            language = ccString(text(stem) + underscore + 1);
                            break;
                        }
                    } while (Platform::findNextFile(find, &data));
                    Platform::findClose(find);
                }
            }
        }
        if (language.isEmpty())
            language = "eng";
    }

    const char* amaEnvironment::getVoiceForLanguage(const char* code) const
    {
        if (code == nullptr || *code == 0)
            return "eng";
        for (const amaRegionLanguage& language : m_regionLanguages)
            if (language.text.equalsI(code))
                return text(language.voice);
        return "eng";
    }

    int32_t amaEnvironment::findLanguage(const char* code) const
    {
        for (uint32_t i = 0; i < m_regionLanguages.size(); ++i)
            if (sameText(m_regionLanguages[i].text.c_str(), code))
                return int32_t(i);
        return -1;
    }

    bool amaEnvironment::isRegionLanguageCode(const char* code) const
    {
        if (code == nullptr || *code == 0)
            return false;
        for (const amaRegionLanguage& language : m_regionLanguages)
            if (language.text.equalsI(code) || language.voice.equalsI(code))
                return true;
        return false;
    }

    void amaEnvironment::setTextLanguage(const char* code)
    {
        m_textLanguage = code;
        int32_t found = findLanguage(code);
        for (uint32_t i = 0; i < m_languageDataSources.size(); ++i)
            for (uprSource* source : m_languageDataSources[i])
                source->setEnabled(int32_t(i) == found);
    }

    void amaEnvironment::setVoiceLanguage(const char* code)
    {
        m_voiceLanguage = code;
        int32_t found = findLanguage(code);
        for (uint32_t i = 0; i < m_languageVoiceSources.size(); ++i)
            for (uprSource* source : m_languageVoiceSources[i])
                source->setEnabled(int32_t(i) == found);
    }

    bool amaEnvironment::isLocLanguageNeeded(const char* code) const
    {
        bool tool = amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Tool;
        if (tool && m_config.languageMode == 1)
            return true;
        if (m_config.autoFixLoc != 0 && sameText(code, "eng"))
            return true;
        return tool && m_config.languageMode == 2 && (sameText(code, "fra") || sameText(code, "eng"));
    }

    amaSourceList* amaEnvironment::getLanguageSources(uint32_t index)
    {
        return index < m_languageDataSources.size() ? &m_languageDataSources[index] : nullptr;
    }

    amaSourceList* amaEnvironment::getLanguageVoiceSources(uint32_t index)
    {
        return index < m_languageVoiceSources.size() ? &m_languageVoiceSources[index] : nullptr;
    }

    // ---- Data folders and packs ----

    bool amaEnvironment::mountPack(const char* name, uioFileSystem* fileSystem, uint32_t priority, bool flag, uprSource** source)
    {
        if (source != nullptr)
            *source = nullptr;
        if (name == nullptr || fileSystem == nullptr)
            return false;
        ccString fileName;
        fileName.format("%s.spk", name);
        ccString sourceName;
        sourceName.format("<%s>", text(fileName));
        auto* archive = new uprFileArchive(priority, fileSystem, text(sourceName));
        if (archive == nullptr)
            return false;
        if (archive->openPack(text(fileName), kPackFolder, flag) != DAZE::PE_NO_ERROR)
        {
            delete archive;
            return false;
        }
        uprPathResolver::registerSource(archive);
        if (source != nullptr)
            *source = archive;
        return true;
    }

    bool amaEnvironment::mountPackWithPatches(const char* base, uint32_t basePriority, uint32_t patchPriority, uint32_t dlcPriority,
                                              uint32_t dlcPatchPriority, bool flag)
    {
        uioFileSystem* fileSystem = getPackFileSystem(0);
        bool mounted = mountPack(base, fileSystem, basePriority, flag);
        ccString name;
        name.format("%s_patch", base);
        mountPack(text(name), fileSystem, patchPriority, flag);
        for (uint32_t dlc = 1; dlc <= kDlcCount; ++dlc)
        {
            name.format("%s_dlc%02d", base, int(dlc));
            mountPack(text(name), fileSystem, dlcPriority, flag);
            name.format("%s_dlc%02d_patch", base, int(dlc));
            mountPack(text(name), fileSystem, dlcPatchPriority, flag);
        }
        return mounted;
    }

    bool amaEnvironment::mountInitialPack(const char* base, uint32_t initialPriority, uint32_t patchPriority, uint32_t dlcPatchPriority,
                                          bool flag)
    {
        uioFileSystem* fileSystem = getPackFileSystem(0);
        ccString name;
        name.format("%s_initial", base);
        bool mounted = mountPack(text(name), fileSystem, initialPriority, flag);
        name.format("%s_patch", base);
        mountPack(text(name), fileSystem, patchPriority, flag);
        for (uint32_t dlc = 1; dlc <= kDlcCount; ++dlc)
        {
            name.format("%s_dlc%02d_patch", base, int(dlc));
            mountPack(text(name), fileSystem, dlcPatchPriority, flag);
        }
        return mounted;
    }

    bool amaEnvironment::mountDataFolders()
    {
        if (m_workingFileSystem == nullptr)
            return false;
        beforeDataFolders();
        m_dataMounted = true;
        bool tool = amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Tool;

        if (m_useLooseData)
        {
            auto* folders = new uprDirectory(m_nextLoosePriority, m_workingFileSystem, "<data folders>");
            if (folders == nullptr)
                return false;
            bool data = folders->addDirectory("data") == DAZE::PE_NO_ERROR;
            bool win32 = folders->addDirectory("datawin32") == DAZE::PE_NO_ERROR;
            bool pc = folders->addDirectory("datapc") == DAZE::PE_NO_ERROR;
            folders->addDirectory("datapchighres");
            bool editor = true;
            if (tool)
            {
                editor = folders->addDirectory("dataeditor") == DAZE::PE_NO_ERROR;
                folders->addDirectory("temp");
            }
            uprPathResolver::registerSource(folders);
            ++m_nextLoosePriority;
            m_looseDataComplete = data && win32 && pc && editor;
            if (!m_usePacks && !m_looseDataComplete)
                return false;
        }

        if (m_usePacks)
        {
            bool data = mountPackWithPatches("data", 0, 2, 1, 3, false);
            bool levels = mountInitialPack("datalev", 4, 7, 8, false);
            bool pc = mountInitialPack("datapc", 9, 12, 13, false);
            if (!m_useLooseData && !(data && levels && pc))
                return false;
            if (!mountPartPacks())
                return false;
        }

        auto* local = new uprDirectory(kLocalDataPriority, m_workingFileSystem, "<datalocal>");
        if (local != nullptr)
        {
            if (local->addDirectory("datalocal") == DAZE::PE_NO_ERROR)
            {
                uprPathResolver::registerSource(local);
                m_localDataSource = local;
            }
            else
                delete local;
        }
        return true;
    }

    bool amaEnvironment::mountPartPacks()
    {
        uioFileSystem* fileSystem = getPackFileSystem(0);
        bool complete = mountPackWithPatches("datapchighres", 15, 17, 16, 18, false);
        ccString name;
        for (uint32_t part = 1;; ++part)
        {
            name.format("datalev_part%u", part);
            bool levels = mountPack(text(name), fileSystem, 5, false);
            name.format("datapc_part%u", part);
            bool pc = mountPack(text(name), fileSystem, 10, false);
            for (uint32_t dlc = 1; dlc <= kDlcCount; ++dlc)
            {
                name.format("datalev_part%u_dlc%02d", part, int(dlc));
                mountPack(text(name), fileSystem, 6, false);
                name.format("datapc_part%u_dlc%02d", part, int(dlc));
                mountPack(text(name), fileSystem, 11, false);
            }
            if (levels != pc)
                complete = false;
            if (!levels && !pc)
                break;
        }
        if (!m_useLooseData && !complete)
            return false;
        m_partPacksMounted = true;
        return true;
    }

    void amaEnvironment::addSourceToList(amaSourceList& list, uprSource* source)
    {
        if (source == nullptr)
            return;
        uint32_t position = 0;
        if (list.size() != 0)
        {
            for (uprSource* walk = list[0]; walk != nullptr; walk = walk->getNext())
            {
                if (walk == source || (list.size() >= 2 && walk == list[1]))
                {
                    position = 1;
                    break;
                }
            }
        }
        list.push_back(nullptr);
        for (uint32_t i = list.size() - 1; i > position; --i)
            list[i] = list[i - 1];
        list[position] = source;
    }

    void amaEnvironment::mountLanguageFolder(const char* code, const char* kind, amaSourceList& list, bool enabled)
    {
        ccString folder;
        folder.format("loc\\%s\\%s", code, kind);
        ccString sourceName;
        sourceName.format("<%s>", text(folder));
        auto* source = new uprDirectory(m_nextLoosePriority, m_workingFileSystem, text(sourceName));
        if (source == nullptr)
            return;
        source->setEnabled(enabled);
        if (source->addDirectory(text(folder)) == DAZE::PE_NO_ERROR)
        {
            addSourceToList(list, source);
            uprPathResolver::registerSource(source);
        }
        else
            delete source;
    }

    bool amaEnvironment::mountLanguagePacks(const char* code, const char* kind, amaSourceList& list, bool enabled)
    {
        uioFileSystem* fileSystem = getPackFileSystem(0);
        uprSource* mounted[2 + 2 * kDlcCount] = {};
        uint32_t count = 0;
        ccString name;
        name.format("loc_%s_%s", code, kind);
        bool base = mountPack(text(name), fileSystem, kLanguagePackPriority, false, &mounted[count]);
        count += base ? 1 : 0;
        name.format("loc_%s_%s_patch", code, kind);
        count += mountPack(text(name), fileSystem, kLanguagePatchPriority, false, &mounted[count]) ? 1 : 0;
        // The counters rise for every additional content tried, whether or not its pack is present.
        for (uint32_t dlc = 1; dlc <= kDlcCount; ++dlc)
        {
            name.format("loc_%s_%s_dlc%02d", code, kind, int(dlc));
            count += mountPack(text(name), fileSystem, kLanguageDlcPriority + dlc - 1, false, &mounted[count]) ? 1 : 0;
            name.format("loc_%s_%s_dlc%02d_patch", code, kind, int(dlc));
            count += mountPack(text(name), fileSystem, kLanguageDlcPatchPriority + dlc - 1, false, &mounted[count]) ? 1 : 0;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            mounted[i]->setEnabled(enabled);
            addSourceToList(list, mounted[i]);
        }
        return base;
    }

    bool amaEnvironment::mountLanguageFolders()
    {
        if (m_textLanguage.isEmpty() || m_voiceLanguage.isEmpty())
            return false;
        uint32_t count = m_regionLanguages.size();
        if (!m_languageDataSources.resize(count) || !m_languageVoiceSources.resize(count))
            return false;
        bool tool = amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Tool;
        for (uint32_t i = 0; i < count; ++i)
        {
            const amaRegionLanguage& language = m_regionLanguages[i];
            bool same = sameText(language.text.c_str(), m_textLanguage.c_str());
            const char* textCode = text(language.text);
            const char* voiceCode = text(language.voice);
            if (m_useLooseData && m_workingFileSystem != nullptr)
            {
                mountLanguageFolder(textCode, "data", m_languageDataSources[i], same);
                mountLanguageFolder(voiceCode, "voices", m_languageVoiceSources[i], same);
            }
            if (m_usePacks)
            {
                bool base = mountLanguagePacks(textCode, "data", m_languageDataSources[i], same);
                if (!m_useLooseData && !base)
                    return false;
            }
            if (m_usePacks || tool)
            {
                bool base = mountLanguagePacks(voiceCode, "voices", m_languageVoiceSources[i], same);
                if (!m_useLooseData && !base)
                    return false;
            }
        }
        return true;
    }

    bool amaEnvironment::mountLibraryPack()
    {
        if (!m_usePacks)
            return false;
        uioFileSystem* fileSystem = m_workingFileSystem;
        if (fileSystem == nullptr)
            return true;
        uioSRequestDescriptor request;
        uioFileHandle* handle = nullptr;
        ccString path;
        path.format("%s/sli.spk", kPackFolder);
        if (uioUtilityFileIO::s_openFileSync(request, fileSystem, text(path), uioUtilityFileIO::MODE_READ, false, &handle) != 0 ||
            handle == nullptr)
            return true;
        uint64_t size = 0;
        void* block = nullptr;
        uint64_t read = 0;
        bool ok = uioUtilityFileIO::s_getFileSize(handle, &size) == 0 && size < uioFileSystem::kMaxTransfer;
        if (ok)
        {
            // A zero-byte pack still takes one byte, so that the block is never null.
            block = CommonCore::memoryAlloc(size != 0 ? size : 1, __FILE__, __LINE__, "sli.spk");
            ok = block != nullptr &&
                 (size == 0 || (uioUtilityFileIO::s_readFileSync(request, handle, block, size, 0, &read) == 0 && read == size));
        }
        uioUtilityFileIO::s_closeFileSync(request, handle);
        if (!ok)
        {
            if (block != nullptr)
                CommonCore::memoryFree(block, __FILE__, __LINE__);
            ccString message;
            message.format("%s/sli.spk: the pack cannot be read into memory", kPackFolder);
            warn(text(message));
            return true;
        }
        auto* archive = new uprMemoryArchive(kLibraryPackPriority, "<sli.spk memory>");
        if (archive == nullptr)
        {
            CommonCore::memoryFree(block, __FILE__, __LINE__);
            return true;
        }
        // The archive takes the block in every case.
        if (archive->openPack(block, uint32_t(size), "sli.spk", kPackFolder, fileSystem) != DAZE::PE_NO_ERROR)
        {
            delete archive;
            return true;
        }
        uprPathResolver::registerSource(archive);
        m_libraryPackSource = archive;
        return true;
    }

    void amaEnvironment::unmountLibraryPack()
    {
        if (m_libraryPackSource != nullptr)
        {
            uprPathResolver::unregisterSource(m_libraryPackSource);
            m_libraryPackSource = nullptr;
        }
    }

    DAZE::PSeekableStream* amaEnvironment::openFileInSources(const amaSourceList& sources, const char* fileName)
    {
        if (fileName == nullptr)
            return nullptr;
        CommonCore::ccFileName name(fileName);
        for (uprSource* source : sources)
            if (DAZE::PSeekableStream* stream = source->openFile(name))
                return stream;
        return nullptr;
    }

    void amaEnvironment::collectFileNamesInSources(const amaSourceList& sources, const char* ending, ccVector<const char*>& names)
    {
        ccVector<const char*> found;
        for (uprSource* source : sources)
        {
            found.clear();
            source->listFiles(ending, found);
            for (const char* name : found)
            {
                bool known = false;
                for (const char* other : names)
                {
                    if (std::strcmp(other, name) == 0)
                    {
                        known = true;
                        break;
                    }
                }
                if (!known)
                    names.push_back(name);
            }
        }
    }
}
