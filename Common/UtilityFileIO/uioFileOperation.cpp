// File operations: their copied path, completion flag and result code.
#include "Common/UtilityFileIO/uioFileOperation.h"

#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstring>

namespace Korrin
{
    namespace
    {
        constexpr uint32_t kWaitPollMilliseconds = 100;
    }

    uioFileOperation::uioFileOperation(EType type, const uioSRequestDescriptor& request) : m_request(request), m_type(type)
    {
        m_link.owner = this;
    }

    uioFileOperation::~uioFileOperation()
    {
        if (m_path != nullptr)
            DAZE::PFree(m_path);
    }

    bool uioFileOperation::isDone() { return m_done.load(std::memory_order_seq_cst) != 0; }

    void uioFileOperation::wait()
    {
        while (!isDone())
            DAZE::DAZEOS::sleep(kWaitPollMilliseconds);
    }

    bool uioFileOperation::isCancelled() { return false; }

    uint32_t uioFileOperation::getResult() { return m_resultCode.load(std::memory_order_acquire); }

    void uioFileOperation::setPath(const char* path)
    {
        if (m_path != nullptr)
        {
            DAZE::PFree(m_path);
            m_path = nullptr;
        }
        if (path == nullptr)
            return;
        std::size_t length = std::strlen(path);
        m_path = static_cast<char*>(DAZE::PMalloc(length + 1));
        std::memcpy(m_path, path, length + 1);
    }
}
