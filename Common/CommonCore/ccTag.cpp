// ccTagBase and ccTagReference: keeping the crc in step with the text, and tag equality.
#include "Common/CommonCore/ccTag.h"

#include "Common/CommonCore/ccCRC.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccStringUtil.h"

#include <cstdarg>
#include <cstring>
#include <utility>

namespace CommonCore
{
    namespace
    {
        uint32_t lengthOf(const char* text) { return text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0u; }
    }

    template <typename S>
    ccTagBase<S>::ccTagBase(const char* text) : m_text(), m_crc(0)
    {
        copy(text);
    }

    template <typename S>
    ccTagBase<S>::ccTagBase(const ccString& text) : m_text(), m_crc(0)
    {
        copy(text.c_str(), text.len());
    }

    template <typename S>
    ccTagBase<S>::ccTagBase(const char* text, uint32_t crc) : m_text(), m_crc(crc)
    {
        m_text.copy(text, lengthOf(text));
    }

    template <typename S>
    ccTagBase<S>::ccTagBase(ccTagBase&& other) noexcept : m_text(std::move(other.m_text)), m_crc(other.m_crc)
    {
        // A short text is copied, not taken, and would stay behind with a crc of 0: the source
        // is emptied so that its crc still matches its text.
        other.m_text.clear();
        other.m_crc = 0;
    }

    template <typename S>
    ccTagBase<S>& ccTagBase<S>::operator=(const ccTagBase& other)
    {
        if (m_text.c_str() != other.m_text.c_str())
            m_text = other.m_text;
        m_crc = other.m_crc;
        return *this;
    }

    template <typename S>
    ccTagBase<S>& ccTagBase<S>::operator=(ccTagBase&& other) noexcept
    {
        if (&other == this)
            return *this;
        m_text = std::move(other.m_text);
        m_crc = other.m_crc;
        other.m_text.clear();
        other.m_crc = 0;
        return *this;
    }

    template <typename S>
    ccTagBase<S>& ccTagBase<S>::operator=(const char* text)
    {
        copy(text);
        return *this;
    }

    template <typename S>
    void ccTagBase<S>::copy(const char* text, uint32_t length)
    {
        m_text.copy(text, length == ~0u ? lengthOf(text) : length);
        updateCRC();
    }

    template <typename S>
    void ccTagBase<S>::format(const char* formatText, ...)
    {
        va_list args;
        va_start(args, formatText);
        m_text.formatV(formatText, args);
        va_end(args);
        updateCRC();
    }

    template <typename S>
    void ccTagBase<S>::clear()
    {
        m_text.clear();
        m_crc = 0;
    }

    template <typename S>
    void ccTagBase<S>::updateCRC()
    {
        const char* text = m_text.c_str();
        uint32_t length = m_text.len();
        m_crc = text != nullptr && length != 0 ? computeCRC32(text, length) : 0u;
    }

    template class ccTagBase<ccString>;
    template class ccTagBase<ccBufferedString<32>>;
    template class ccTagBase<ccBufferedString<64>>;

    ccTagReference::ccTagReference(const char* text) : m_text(text), m_crc(0) { updateCRC(); }

    void ccTagReference::updateCRC() { m_crc = computeCRC32(m_text, lengthOf(m_text)); }

    bool ccTagReference::operator==(const ccTagReference& other) const
    {
        return m_crc == other.m_crc && ccStringUtil::isEqual(m_text, other.m_text);
    }

    bool ccTagReference::operator==(const ccTagBase<ccString>& tag) const
    {
        return m_crc == tag.getCRC() && ccStringUtil::isEqual(m_text, tag.c_str());
    }

    // The library tag has the reference's two fields in the same order.
    static_assert(sizeof(ccLibTag) == sizeof(ccTagReference), "text pointer, then crc");

    ccTagReference::ccTagReference(const ccLibTag& tag) : m_text(tag.m_text), m_crc(tag.m_crc) {}

    bool ccTagReference::operator==(const ccLibTag& tag) const { return m_crc == tag.m_crc && ccStringUtil::isEqual(m_text, tag.m_text); }

    ccTagBase<ccString> ccTagReference::toTag() const { return ccTagBase<ccString>(m_text, m_crc); }
}
