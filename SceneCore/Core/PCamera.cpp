// Cameras: projection formulas, the camera node's file attributes, copies between node and
// camera, the near plane of the close camera modes and the sub-pixel jitter sequence.
#include "SceneCore/Core/PCamera.h"

#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PParser.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace DAZE
{
    int32_t PCameraNode::s_isPerspectiveAttributeId = 0;
    int32_t PCameraNode::s_isSymmetricAttributeId = 0;
    int32_t PCameraNode::s_nearPlaneAttributeId = 0;
    int32_t PCameraNode::s_farPlaneAttributeId = 0;
    int32_t PCameraNode::s_topAttributeId = 0;
    int32_t PCameraNode::s_bottomAttributeId = 0;
    int32_t PCameraNode::s_leftAttributeId = 0;
    int32_t PCameraNode::s_rightAttributeId = 0;
    int32_t PCameraNode::s_aspectAttributeId = 0;
    int32_t PCameraNode::s_fovAttributeId = 0;
    int32_t PCameraNode::s_fovRightAttributeId = 0;
    int32_t PCameraNode::s_fovLeftAttributeId = 0;
    int32_t PCameraNode::s_fovTopAttributeId = 0;
    int32_t PCameraNode::s_fovBottomAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_cameraNodeAttributes[] = {
            {"isPerspective", &PCameraNode::s_isPerspectiveAttributeId, PAT_INT32},
            {"isSymmetric", &PCameraNode::s_isSymmetricAttributeId, PAT_INT32},
            {"nearPlane", &PCameraNode::s_nearPlaneAttributeId, PAT_FLOAT},
            {"farPlane", &PCameraNode::s_farPlaneAttributeId, PAT_FLOAT},
            {"top", &PCameraNode::s_topAttributeId, PAT_FLOAT},
            {"bottom", &PCameraNode::s_bottomAttributeId, PAT_FLOAT},
            {"left", &PCameraNode::s_leftAttributeId, PAT_FLOAT},
            {"right", &PCameraNode::s_rightAttributeId, PAT_FLOAT},
            {"aspect", &PCameraNode::s_aspectAttributeId, PAT_FLOAT},
            {"FOV", &PCameraNode::s_fovAttributeId, PAT_FLOAT},
            {"FOVRight", &PCameraNode::s_fovRightAttributeId, PAT_FLOAT},
            {"FOVLeft", &PCameraNode::s_fovLeftAttributeId, PAT_FLOAT},
            {"FOVTop", &PCameraNode::s_fovTopAttributeId, PAT_FLOAT},
            // The file format's own spelling.
            {"FOVBottop", &PCameraNode::s_fovBottomAttributeId, PAT_FLOAT},
        };

        constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

        float* floatsOf(PMatrix4& matrix) { return reinterpret_cast<float*>(&matrix); }
        const float* floatsOf(const PMatrix4& matrix) { return reinterpret_cast<const float*>(&matrix); }

        // A reciprocal estimate refined by two Newton steps.
        float refinedReciprocal(float value)
        {
            float reciprocal = 1.0f / value;
            reciprocal = reciprocal * (2.0f - value * reciprocal);
            reciprocal = reciprocal * (2.0f - value * reciprocal);
            return reciprocal;
        }

        PMatrix4 zeroMatrix()
        {
            PMatrix4 matrix;
            std::memset(floatsOf(matrix), 0, sizeof(PMatrix4));
            return matrix;
        }

        // Row vectors: a times b, which in the column form of PMatrix4 is b * a.
        PMatrix4 multiplyRows(const PMatrix4& a, const PMatrix4& b) { return PMatrix4(b * a); }

        // The radical inverse of n in a base: the digits of n mirrored behind the point.
        constexpr double radicalInverse(uint32_t n, uint32_t base)
        {
            double result = 0.0;
            double scale = 1.0 / base;
            while (n != 0)
            {
                result += static_cast<double>(n % base) * scale;
                n /= base;
                scale /= base;
            }
            return result;
        }

        template <uint32_t Base>
        constexpr std::array<float, PCameraSet::kMaxSequenceLength> haltonTable()
        {
            std::array<float, PCameraSet::kMaxSequenceLength> table{};
            for (uint32_t i = 0; i < PCameraSet::kMaxSequenceLength; ++i)
                table[i] = static_cast<float>(radicalInverse(i + 1, Base));
            return table;
        }

        constexpr std::array<float, PCameraSet::kMaxSequenceLength> s_haltonBase2 = haltonTable<2>();
        constexpr std::array<float, PCameraSet::kMaxSequenceLength> s_haltonBase3 = haltonTable<3>();

        // The initial fields 1 to 7 of parameter blocks 1 to 8; a NaN entry keeps the field.
        struct SModeBlockRow
        {
            float fields[7];
        };
    }

    PElement PCameraNode::s_element("CAMERANODE", &PCameraNode::s_create, &PNode::s_element, s_cameraNodeAttributes, 14, 0);

    // ---- Parameters ----

    float SCameraParameters::getWord(uint32_t n) const { return std::bit_cast<float>(words[n - 1]); }

    void SCameraParameters::setWord(uint32_t n, float value) { words[n - 1] = std::bit_cast<uint32_t>(value); }

    // ---- PCamera ----

    float PCamera::s_element(const PMatrix4& matrix, int row, int column) { return floatsOf(matrix)[row * 4 + column]; }

    void PCamera::s_setElement(PMatrix4& matrix, int row, int column, float value) { floatsOf(matrix)[row * 4 + column] = value; }

    PCamera::PCamera()
        : m_projection(PMatrix4::identity()), m_world(PMatrix4::identity()), m_view(PMatrix4::identity()),
          m_viewProjection(PMatrix4::identity())
    {
        updateProjection();
    }

    PCamera::PCamera(const PCameraNode& node) { assignFromNode(node); }

    void PCamera::assignFromNode(const PCameraNode& node)
    {
        m_parameters = node.getParameters();
        m_projection = node.getProjectionMatrix();
        m_world = node.getGlobalMatrix();
        m_view = node.getViewMatrix();
        m_viewProjection = node.getViewProjectionMatrix();
    }

    void PCamera::setFOV(float degrees)
    {
        if (degrees == m_parameters.getWord(2))
            return;
        m_parameters.setWord(2, degrees);
        updateProjection();
    }

    void PCamera::updateProjection() { s_computeProjection(m_parameters, m_projection); }

    void PCamera::updateViewProjection() { m_viewProjection = multiplyRows(m_view, m_projection); }

    float PCamera::getProjectedDepth(float x, float y, float z) const
    {
        return s_projectedDepth(m_viewProjection, m_parameters.isPerspective != 0, x, y, z);
    }

    float PCamera::s_projectedDepth(const PMatrix4& viewProjection, bool isPerspective, float x, float y, float z)
    {
        const Vectormath::Aos::Vector4 projected = viewProjection * Vectormath::Aos::Vector4(x, y, z, 1.0f);
        return isPerspective ? projected.getZ() * refinedReciprocal(projected.getW()) : projected.getZ();
    }

    void PCamera::s_computeProjection(SCameraParameters& parameters, PMatrix4& projection)
    {
        const float n = parameters.nearPlane;
        const float f = parameters.farPlane;
        PMatrix4 m = zeroMatrix();
        if (parameters.isPerspective == 0)
        {
            const float t = parameters.getWord(1);
            const float b = parameters.getWord(2);
            const float l = parameters.getWord(3);
            const float r = parameters.getWord(4);
            const float inverseWidth = refinedReciprocal(r - l);
            const float inverseHeight = refinedReciprocal(t - b);
            const float inverseDepth = refinedReciprocal(f - n);
            parameters.setWord(5, (r - l) * inverseHeight);
            s_setElement(m, 0, 0, 2.0f * inverseWidth);
            s_setElement(m, 1, 1, 2.0f * inverseHeight);
            s_setElement(m, 2, 2, inverseDepth);
            s_setElement(m, 3, 0, -(r + l) * inverseWidth);
            s_setElement(m, 3, 1, -(t + b) * inverseHeight);
            s_setElement(m, 3, 2, f * inverseDepth);
            s_setElement(m, 3, 3, 1.0f);
        }
        else if (parameters.isSymmetric())
        {
            const float fov = parameters.getWord(2);
            const float aspect = parameters.getWord(3);
            const float c = 1.0f / std::tan(fov * kDegreesToRadians * 0.5f);
            s_setElement(m, 0, 0, c / aspect);
            s_setElement(m, 1, 1, c);
            s_setElement(m, 2, 2, n / (f - n));
            s_setElement(m, 2, 3, -1.0f);
            s_setElement(m, 3, 2, f * n / (f - n));
        }
        else
        {
            const float tR = std::tan(parameters.getWord(2) * kDegreesToRadians);
            const float tL = std::tan(parameters.getWord(3) * kDegreesToRadians);
            const float tT = std::tan(parameters.getWord(4) * kDegreesToRadians);
            const float tB = std::tan(parameters.getWord(5) * kDegreesToRadians);
            s_setElement(m, 0, 0, 2.0f / (tL + tR));
            s_setElement(m, 1, 1, 2.0f / (tB + tT));
            s_setElement(m, 2, 0, (tR - tL) / (tL + tR));
            s_setElement(m, 2, 1, (tT - tB) / (tB + tT));
            s_setElement(m, 2, 2, (n + f) / (n - f));
            s_setElement(m, 2, 3, -1.0f);
            s_setElement(m, 3, 2, 2.0f * n * f / (n - f));
        }
        projection = m;
    }

    // ---- PCameraNode ----

    PCameraNode::PCameraNode(PDatabase* database, const char* name)
        : PNode(database, name), m_view(PMatrix4::identity()), m_viewProjection(PMatrix4::identity())
    {
        PCamera::s_computeProjection(m_parameters, m_projection);
        const float minimum[3] = {-20.0f, -20.0f, -20.0f};
        const float maximum[3] = {20.0f, 20.0f, 20.0f};
        setBounds(minimum, maximum);

        for (float(&block)[kModeBlockSize] : m_modeBlocks)
        {
            for (float& field : block)
                field = 0.0f;
            block[0] = 1.0f;
            block[14] = 1.0f;
        }
        // 0.25 is stored as the float just above it.
        const float quarter = std::bit_cast<float>(0x3E800001u);
        const float keep = std::nanf("");
        const SModeBlockRow rows[8] = {
            {{quarter, quarter, 100.0f, 250.0f, 16.666667f, 2000.0f, 8000.0f}},
            {{quarter, quarter, 30.0f, 40.0f, 3.3333333f, 500.0f, 2000.0f}},
            {{0.5f, 0.5f, 50.0f, 200.0f, 13.333333f, 2000.0f, 2000.0f}},
            {{0.4f, 0.4f, 5.0f, 15.0f, 13.333333f, 100.0f, 1.0f}},
            {{0.4f, 0.4f, 5.0f, 15.0f, 13.333333f, 100.0f, 1.0f}},
            {{-1.0f, -1.0f, 1.1f, -1.0f, -1.0f, -1.0f, keep}},
            {{-1.0f, -1.0f, 1.1f, -1.0f, -1.0f, -1.0f, keep}},
            {{-1.0f, -1.0f, 1.1f, -1.0f, -1.0f, -1.0f, keep}},
        };
        for (uint32_t block = 1; block < kModeBlockCount; ++block)
            for (uint32_t field = 1; field <= 7; ++field)
                if (!std::isnan(rows[block - 1].fields[field - 1]))
                    m_modeBlocks[block][field] = rows[block - 1].fields[field - 1];
        m_modeBlocks[6][12] = 0.0f;
        m_modeBlocks[6][13] = 1.0f;
        m_modeBlocks[6][14] = 0.0f;
        m_modeBlocks[6][15] = 0.0f;
    }

    PCameraNode::~PCameraNode() = default;

    PObject* PCameraNode::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PCameraNode(database, name);
    }

    PElement* PCameraNode::getElement() const { return &s_element; }

    bool PCameraNode::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    bool PCameraNode::isCameraOrLightType() const { return true; }

    void PCameraNode::setFOV(float degrees)
    {
        if (degrees == m_parameters.getWord(2))
            return;
        m_parameters.setWord(2, degrees);
        updateProjection();
    }

    void PCameraNode::updateProjection() { PCamera::s_computeProjection(m_parameters, m_projection); }

    void PCameraNode::updateInverseGlobalMatrix()
    {
        m_view = s_affineInverse(getGlobalMatrix());
        m_viewProjection = multiplyRows(m_view, m_projection);
    }

    float PCameraNode::getProjectedDepth(float x, float y, float z) const
    {
        return PCamera::s_projectedDepth(m_viewProjection, m_parameters.isPerspective != 0, x, y, z);
    }

    void PCameraNode::setMode(uint32_t mode)
    {
        if (mode == m_mode)
            return;
        if ((m_mode == 4 || m_mode == 5) && m_parameters.nearPlane != m_savedNearPlane)
        {
            m_parameters.nearPlane = m_savedNearPlane;
            updateProjection();
        }
        if (mode == 4 || mode == 5)
        {
            m_savedNearPlane = m_parameters.nearPlane;
            if (m_parameters.nearPlane != kCloseModeNearPlane)
            {
                m_parameters.nearPlane = kCloseModeNearPlane;
                updateProjection();
            }
        }
        m_mode = mode;
    }

    void PCameraNode::setModeBlocksValue(float value)
    {
        for (uint32_t block = 6; block <= 8; ++block)
            m_modeBlocks[block][7] = value;
    }

    void PCameraNode::copyCameraPart(PCameraNode& target) const
    {
        target.m_parameters = m_parameters;
        target.m_projection = m_projection;
        target.m_view = m_view;
        target.m_viewProjection = m_viewProjection;
        std::memmove(target.m_modeBlocks, m_modeBlocks, sizeof(m_modeBlocks));
        target.m_mode = m_mode;
    }

    void PCameraNode::copyCameraFrom(const PCameraNode& other)
    {
        setLocalMatrix(other.getLocalMatrix());
        setGlobalMatrix(other.getGlobalMatrix());
        other.copyCameraPart(*this);
    }

    PResult PCameraNode::cloneInto(PObject* clone, PLinkHandler* handler)
    {
        const PResult result = PNode::cloneInto(clone, handler);
        if (result != PE_NO_ERROR)
            return result;
        if (!clone->isTypeOf(&s_element))
            return PE_WRONG_TYPE;
        copyCameraPart(*static_cast<PCameraNode*>(clone));
        return PE_NO_ERROR;
    }

    PResult PCameraNode::load(PParser* parser)
    {
        int32_t flag = 1;
        parser->getAttribute(s_isPerspectiveAttributeId, &flag);
        m_parameters.isPerspective = flag != 0 ? 1 : 0;
        parser->getAttribute(s_nearPlaneAttributeId, &m_parameters.nearPlane);
        parser->getAttribute(s_farPlaneAttributeId, &m_parameters.farPlane);

        // Reads a float attribute into a parameter word; the word keeps its value when absent.
        const auto readWord = [&](int32_t id, uint32_t word)
        {
            float value = m_parameters.getWord(word);
            parser->getAttribute(id, &value);
            m_parameters.setWord(word, value);
        };
        if (m_parameters.isPerspective != 0)
        {
            flag = 1;
            parser->getAttribute(s_isSymmetricAttributeId, &flag);
            if (flag != 0)
            {
                m_parameters.setSymmetric(true);
                readWord(s_fovAttributeId, 2);
                readWord(s_aspectAttributeId, 3);
            }
            else
            {
                m_parameters.setSymmetric(false);
                readWord(s_fovRightAttributeId, 2);
                readWord(s_fovLeftAttributeId, 3);
                readWord(s_fovTopAttributeId, 4);
                readWord(s_fovBottomAttributeId, 5);
            }
        }
        else
        {
            readWord(s_topAttributeId, 1);
            readWord(s_bottomAttributeId, 2);
            readWord(s_leftAttributeId, 3);
            readWord(s_rightAttributeId, 4);
            readWord(s_aspectAttributeId, 5);
        }

        const PResult result = PNode::load(parser);
        if (result != PE_NO_ERROR)
            return result;
        updateProjection();
        return PE_NO_ERROR;
    }

    PResult PCameraNode::save(PParser* writer)
    {
        const int32_t isPerspective = m_parameters.isPerspective != 0 ? 1 : 0;
        PResult result = writer->writeAttribute(s_isPerspectiveAttributeId, PAT_INT32, &isPerspective);
        if (result == PE_NO_ERROR)
            result = writer->writeAttribute(s_nearPlaneAttributeId, PAT_FLOAT, &m_parameters.nearPlane);
        if (result == PE_NO_ERROR)
            result = writer->writeAttribute(s_farPlaneAttributeId, PAT_FLOAT, &m_parameters.farPlane);

        const auto writeWord = [&](int32_t id, uint32_t word)
        {
            if (result != PE_NO_ERROR)
                return;
            const float value = m_parameters.getWord(word);
            result = writer->writeAttribute(id, PAT_FLOAT, &value);
        };
        if (isPerspective == 0)
        {
            writeWord(s_topAttributeId, 1);
            writeWord(s_bottomAttributeId, 2);
            writeWord(s_leftAttributeId, 3);
            writeWord(s_rightAttributeId, 4);
            writeWord(s_aspectAttributeId, 5);
        }
        else
        {
            const int32_t isSymmetric = m_parameters.isSymmetric() ? 1 : 0;
            if (result == PE_NO_ERROR)
                result = writer->writeAttribute(s_isSymmetricAttributeId, PAT_INT32, &isSymmetric);
            if (isSymmetric != 0)
            {
                writeWord(s_fovAttributeId, 2);
                writeWord(s_aspectAttributeId, 3);
            }
            else
            {
                writeWord(s_fovRightAttributeId, 2);
                writeWord(s_fovLeftAttributeId, 3);
                writeWord(s_fovTopAttributeId, 4);
                writeWord(s_fovBottomAttributeId, 5);
            }
        }
        return result != PE_NO_ERROR ? result : PNode::save(writer);
    }

    // ---- PCameraSet ----

    float PCameraSet::s_halton2(uint32_t index) { return s_haltonBase2[index % kMaxSequenceLength]; }

    float PCameraSet::s_halton3(uint32_t index) { return s_haltonBase3[index % kMaxSequenceLength]; }

    bool PCameraSet::addCamera(const PCamera& camera)
    {
        if (m_cameraCount >= kMaxCameras)
            return false;
        m_cameras[m_cameraCount++] = camera;
        return true;
    }

    PCameraSet::SJitter PCameraSet::getJitter(uint32_t frame, float width, float height) const
    {
        const uint32_t length =
            m_sequenceLength < kMaxSequenceLength ? (m_sequenceLength != 0 ? m_sequenceLength : 1u) : kMaxSequenceLength;
        const uint32_t index = frame % length;
        SJitter jitter{0.0f, 0.0f};
        if (width != 0.0f)
            jitter.x = (2.0f * s_haltonBase2[index] - 1.0f) * m_scale / width;
        if (height != 0.0f)
            jitter.y = (2.0f * s_haltonBase3[index] - 1.0f) * m_scale / height;
        return jitter;
    }

    void PCameraSet::applyJitter(uint32_t frame, float width, float height)
    {
        const SJitter jitter = getJitter(frame, width, height);
        for (uint32_t i = 0; i < m_cameraCount; ++i)
        {
            PCamera& camera = m_cameras[i];
            SCameraParameters& parameters = camera.getParameters();
            if (parameters.isPerspective != 0)
            {
                PMatrix4 projection = camera.getProjectionMatrix();
                PCamera::s_setElement(projection, 2, 0, PCamera::s_element(projection, 2, 0) + jitter.x);
                PCamera::s_setElement(projection, 2, 1, PCamera::s_element(projection, 2, 1) + jitter.y);
                camera.setProjectionMatrix(projection);
            }
            else
            {
                const float shiftX = 0.5f * jitter.x * (parameters.getWord(4) - parameters.getWord(3));
                const float shiftY = 0.5f * jitter.y * (parameters.getWord(1) - parameters.getWord(2));
                parameters.setWord(1, parameters.getWord(1) + shiftY);
                parameters.setWord(2, parameters.getWord(2) + shiftY);
                parameters.setWord(3, parameters.getWord(3) + shiftX);
                parameters.setWord(4, parameters.getWord(4) + shiftX);
                camera.updateProjection();
            }
            camera.updateViewProjection();
        }
        m_isJittered = 1;
    }
}
