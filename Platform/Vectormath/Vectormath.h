// Vector-math value types (array-of-structures form): vectors, points, quaternions and
// column-major matrices of 16-byte, four-float lanes, with the scene core's PMatrix4.
#pragma once

#include <cmath>

namespace Vectormath
{
    namespace Aos
    {
        // Reciprocals and reciprocal square roots. The original library takes the hardware
        // estimate and refines it with one Newton step, which lands within a couple of units in
        // the last place of the exact value; here the exactly rounded value is used, so results
        // are the same on every processor.
        inline float recipf(float x) { return 1.0f / x; }
        inline float rsqrtf(float x) { return 1.0f / std::sqrt(x); }

        class Vector4;
        class Point3;

        // x, y, z in a 16-byte lane; the fourth float is carried through arithmetic.
        class alignas(16) Vector3
        {
        public:
            Vector3() : m_e{0.0f, 0.0f, 0.0f, 0.0f} {}
            Vector3(float x, float y, float z) : m_e{x, y, z, 0.0f} {}
            explicit Vector3(float scalar) : m_e{scalar, scalar, scalar, scalar} {}
            explicit inline Vector3(const Point3& point);

            static Vector3 xAxis() { return Vector3(1.0f, 0.0f, 0.0f); }
            static Vector3 yAxis() { return Vector3(0.0f, 1.0f, 0.0f); }
            static Vector3 zAxis() { return Vector3(0.0f, 0.0f, 1.0f); }

            float getX() const { return m_e[0]; }
            float getY() const { return m_e[1]; }
            float getZ() const { return m_e[2]; }
            Vector3& setX(float v)
            {
                m_e[0] = v;
                return *this;
            }
            Vector3& setY(float v)
            {
                m_e[1] = v;
                return *this;
            }
            Vector3& setZ(float v)
            {
                m_e[2] = v;
                return *this;
            }
            float getElem(int i) const { return m_e[i]; }
            Vector3& setElem(int i, float v)
            {
                m_e[i] = v;
                return *this;
            }
            float operator[](int i) const { return m_e[i]; }
            float& operator[](int i) { return m_e[i]; }

            Vector3 operator+(const Vector3& o) const
            {
                return lanes(m_e[0] + o.m_e[0], m_e[1] + o.m_e[1], m_e[2] + o.m_e[2], m_e[3] + o.m_e[3]);
            }
            Vector3 operator-(const Vector3& o) const
            {
                return lanes(m_e[0] - o.m_e[0], m_e[1] - o.m_e[1], m_e[2] - o.m_e[2], m_e[3] - o.m_e[3]);
            }
            inline Point3 operator+(const Point3& p) const;
            Vector3 operator*(float s) const { return lanes(m_e[0] * s, m_e[1] * s, m_e[2] * s, m_e[3] * s); }
            Vector3 operator/(float s) const { return *this * recipf(s); }
            Vector3 operator-() const { return lanes(-m_e[0], -m_e[1], -m_e[2], -m_e[3]); }
            Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
            Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
            Vector3& operator*=(float s) { return *this = *this * s; }
            Vector3& operator/=(float s) { return *this = *this / s; }

        private:
            friend class Vector4;
            friend class Point3;
            static Vector3 lanes(float x, float y, float z, float w)
            {
                Vector3 v(x, y, z);
                v.m_e[3] = w;
                return v;
            }

            float m_e[4];
        };

        // x, y, z, w in a 16-byte lane.
        class alignas(16) Vector4
        {
        public:
            Vector4() : m_e{0.0f, 0.0f, 0.0f, 0.0f} {}
            Vector4(float x, float y, float z, float w) : m_e{x, y, z, w} {}
            Vector4(const Vector3& xyz, float w) : m_e{xyz.m_e[0], xyz.m_e[1], xyz.m_e[2], w} {}
            explicit Vector4(const Vector3& v) : m_e{v.m_e[0], v.m_e[1], v.m_e[2], 0.0f} {}
            explicit inline Vector4(const Point3& p);
            explicit Vector4(float scalar) : m_e{scalar, scalar, scalar, scalar} {}

            float getX() const { return m_e[0]; }
            float getY() const { return m_e[1]; }
            float getZ() const { return m_e[2]; }
            float getW() const { return m_e[3]; }
            Vector4& setX(float v)
            {
                m_e[0] = v;
                return *this;
            }
            Vector4& setY(float v)
            {
                m_e[1] = v;
                return *this;
            }
            Vector4& setZ(float v)
            {
                m_e[2] = v;
                return *this;
            }
            Vector4& setW(float v)
            {
                m_e[3] = v;
                return *this;
            }
            // The first three lanes as a Vector3 (whose fourth lane carries w).
            Vector3 getXYZ() const { return Vector3::lanes(m_e[0], m_e[1], m_e[2], m_e[3]); }
            Vector4& setXYZ(const Vector3& v)
            {
                m_e[0] = v.m_e[0];
                m_e[1] = v.m_e[1];
                m_e[2] = v.m_e[2];
                return *this;
            }
            float getElem(int i) const { return m_e[i]; }
            Vector4& setElem(int i, float v)
            {
                m_e[i] = v;
                return *this;
            }
            float operator[](int i) const { return m_e[i]; }
            float& operator[](int i) { return m_e[i]; }

            Vector4 operator+(const Vector4& o) const
            {
                return Vector4(m_e[0] + o.m_e[0], m_e[1] + o.m_e[1], m_e[2] + o.m_e[2], m_e[3] + o.m_e[3]);
            }
            Vector4 operator-(const Vector4& o) const
            {
                return Vector4(m_e[0] - o.m_e[0], m_e[1] - o.m_e[1], m_e[2] - o.m_e[2], m_e[3] - o.m_e[3]);
            }
            Vector4 operator*(float s) const { return Vector4(m_e[0] * s, m_e[1] * s, m_e[2] * s, m_e[3] * s); }
            Vector4 operator/(float s) const { return *this * recipf(s); }
            Vector4 operator-() const { return Vector4(-m_e[0], -m_e[1], -m_e[2], -m_e[3]); }
            Vector4& operator+=(const Vector4& o) { return *this = *this + o; }
            Vector4& operator-=(const Vector4& o) { return *this = *this - o; }
            Vector4& operator*=(float s) { return *this = *this * s; }
            Vector4& operator/=(float s) { return *this = *this / s; }

        private:
            float m_e[4];
        };

        // A position: x, y, z in a 16-byte lane, the fourth float carried.
        class alignas(16) Point3
        {
        public:
            Point3() : m_e{0.0f, 0.0f, 0.0f, 0.0f} {}
            Point3(float x, float y, float z) : m_e{x, y, z, 0.0f} {}
            explicit Point3(const Vector3& v) : m_e{v.m_e[0], v.m_e[1], v.m_e[2], v.m_e[3]} {}

            float getX() const { return m_e[0]; }
            float getY() const { return m_e[1]; }
            float getZ() const { return m_e[2]; }
            Point3& setX(float v)
            {
                m_e[0] = v;
                return *this;
            }
            Point3& setY(float v)
            {
                m_e[1] = v;
                return *this;
            }
            Point3& setZ(float v)
            {
                m_e[2] = v;
                return *this;
            }
            float getElem(int i) const { return m_e[i]; }
            Point3& setElem(int i, float v)
            {
                m_e[i] = v;
                return *this;
            }
            float operator[](int i) const { return m_e[i]; }
            float& operator[](int i) { return m_e[i]; }

            Vector3 operator-(const Point3& o) const
            {
                return Vector3::lanes(m_e[0] - o.m_e[0], m_e[1] - o.m_e[1], m_e[2] - o.m_e[2], m_e[3] - o.m_e[3]);
            }
            Point3 operator+(const Vector3& v) const { return Point3(Vector3(*this) + v); }
            Point3 operator-(const Vector3& v) const { return Point3(Vector3(*this) - v); }
            Point3& operator+=(const Vector3& v) { return *this = *this + v; }
            Point3& operator-=(const Vector3& v) { return *this = *this - v; }

        private:
            friend class Vector3;
            friend class Vector4;
            float m_e[4];
        };

        inline Vector3::Vector3(const Point3& p) : m_e{p.m_e[0], p.m_e[1], p.m_e[2], p.m_e[3]} {}
        inline Point3 Vector3::operator+(const Point3& p) const { return p + *this; }
        inline Vector4::Vector4(const Point3& p) : m_e{p.m_e[0], p.m_e[1], p.m_e[2], 1.0f} {}

        inline Vector3 operator*(float s, const Vector3& v) { return v * s; }
        inline Vector4 operator*(float s, const Vector4& v) { return v * s; }

        inline float dot(const Vector3& a, const Vector3& b) { return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ(); }
        inline float lengthSqr(const Vector3& v) { return dot(v, v); }
        inline float length(const Vector3& v) { return std::sqrt(lengthSqr(v)); }
        // All four lanes are scaled by the reciprocal of the x, y, z length.
        inline Vector3 normalize(const Vector3& v) { return v * rsqrtf(lengthSqr(v)); }
        inline Vector3 cross(const Vector3& a, const Vector3& b)
        {
            return Vector3(a.getY() * b.getZ() - a.getZ() * b.getY(), a.getZ() * b.getX() - a.getX() * b.getZ(),
                           a.getX() * b.getY() - a.getY() * b.getX());
        }

        inline float dot(const Vector4& a, const Vector4& b)
        {
            return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ() + a.getW() * b.getW();
        }
        inline float lengthSqr(const Vector4& v) { return dot(v, v); }
        inline float length(const Vector4& v) { return std::sqrt(lengthSqr(v)); }
        inline Vector4 normalize(const Vector4& v) { return v * rsqrtf(lengthSqr(v)); }

        inline float distSqr(const Point3& a, const Point3& b) { return lengthSqr(b - a); }
        inline float dist(const Point3& a, const Point3& b) { return length(b - a); }

        // A quaternion x, y, z (vector part) and w (scalar part).
        class alignas(16) Quat
        {
        public:
            Quat() : m_e{0.0f, 0.0f, 0.0f, 0.0f} {}
            Quat(float x, float y, float z, float w) : m_e{x, y, z, w} {}
            Quat(const Vector3& xyz, float w) : m_e{xyz.getX(), xyz.getY(), xyz.getZ(), w} {}
            explicit Quat(const Vector4& v) : m_e{v.getX(), v.getY(), v.getZ(), v.getW()} {}

            static Quat identity() { return Quat(0.0f, 0.0f, 0.0f, 1.0f); }
            // The rotation by the angle (radians) about the unit axis.
            static Quat rotation(float radians, const Vector3& unitAxis)
            {
                float half = radians * 0.5f;
                return Quat(unitAxis * std::sin(half), std::cos(half));
            }

            float getX() const { return m_e[0]; }
            float getY() const { return m_e[1]; }
            float getZ() const { return m_e[2]; }
            float getW() const { return m_e[3]; }
            Quat& setX(float v)
            {
                m_e[0] = v;
                return *this;
            }
            Quat& setY(float v)
            {
                m_e[1] = v;
                return *this;
            }
            Quat& setZ(float v)
            {
                m_e[2] = v;
                return *this;
            }
            Quat& setW(float v)
            {
                m_e[3] = v;
                return *this;
            }
            Vector3 getXYZ() const { return Vector3(m_e[0], m_e[1], m_e[2]); }
            float getElem(int i) const { return m_e[i]; }
            Quat& setElem(int i, float v)
            {
                m_e[i] = v;
                return *this;
            }
            float operator[](int i) const { return m_e[i]; }
            float& operator[](int i) { return m_e[i]; }

            Quat operator+(const Quat& o) const { return Quat(m_e[0] + o.m_e[0], m_e[1] + o.m_e[1], m_e[2] + o.m_e[2], m_e[3] + o.m_e[3]); }
            Quat operator-(const Quat& o) const { return Quat(m_e[0] - o.m_e[0], m_e[1] - o.m_e[1], m_e[2] - o.m_e[2], m_e[3] - o.m_e[3]); }
            Quat operator*(float s) const { return Quat(m_e[0] * s, m_e[1] * s, m_e[2] * s, m_e[3] * s); }
            Quat operator/(float s) const { return *this * recipf(s); }
            Quat operator-() const { return Quat(-m_e[0], -m_e[1], -m_e[2], -m_e[3]); }
            // Hamilton product: the rotation o followed by this one.
            Quat operator*(const Quat& o) const
            {
                const float* a = m_e;
                const float* b = o.m_e;
                return Quat(a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] + a[1] * b[3] + a[2] * b[0] - a[0] * b[2],
                            a[3] * b[2] + a[2] * b[3] + a[0] * b[1] - a[1] * b[0], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]);
            }
            Quat& operator+=(const Quat& o) { return *this = *this + o; }
            Quat& operator-=(const Quat& o) { return *this = *this - o; }
            Quat& operator*=(float s) { return *this = *this * s; }
            Quat& operator*=(const Quat& o) { return *this = *this * o; }

        private:
            float m_e[4];
        };

        inline Quat operator*(float s, const Quat& q) { return q * s; }
        inline float dot(const Quat& a, const Quat& b)
        {
            return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ() + a.getW() * b.getW();
        }
        // The squared length.
        inline float norm(const Quat& q) { return dot(q, q); }
        inline float length(const Quat& q) { return std::sqrt(norm(q)); }
        inline Quat normalize(const Quat& q) { return q * rsqrtf(norm(q)); }
        inline Quat conj(const Quat& q) { return Quat(-q.getX(), -q.getY(), -q.getZ(), q.getW()); }
        // The vector rotated by the unit quaternion: q v q*.
        inline Vector3 rotate(const Quat& q, const Vector3& v)
        {
            Vector3 u = q.getXYZ();
            Vector3 t = cross(u, v) * 2.0f;
            return v + t * q.getW() + cross(u, t);
        }

        // Three columns of x, y, z (each a 16-byte lane).
        class alignas(16) Matrix3
        {
        public:
            Matrix3() = default;
            Matrix3(const Vector3& col0, const Vector3& col1, const Vector3& col2) : m_col{col0, col1, col2} {}
            // The rotation matrix of a unit quaternion.
            explicit Matrix3(const Quat& q)
            {
                float x = q.getX(), y = q.getY(), z = q.getZ(), w = q.getW();
                m_col[0] = Vector3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w));
                m_col[1] = Vector3(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w));
                m_col[2] = Vector3(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
            }

            static Matrix3 identity() { return Matrix3(Vector3::xAxis(), Vector3::yAxis(), Vector3::zAxis()); }

            const Vector3& getCol0() const { return m_col[0]; }
            const Vector3& getCol1() const { return m_col[1]; }
            const Vector3& getCol2() const { return m_col[2]; }
            const Vector3& getCol(int i) const { return m_col[i]; }
            Matrix3& setCol0(const Vector3& v)
            {
                m_col[0] = v;
                return *this;
            }
            Matrix3& setCol1(const Vector3& v)
            {
                m_col[1] = v;
                return *this;
            }
            Matrix3& setCol2(const Vector3& v)
            {
                m_col[2] = v;
                return *this;
            }
            Matrix3& setCol(int i, const Vector3& v)
            {
                m_col[i] = v;
                return *this;
            }
            Vector3 getRow(int row) const { return Vector3(m_col[0][row], m_col[1][row], m_col[2][row]); }
            float getElem(int col, int row) const { return m_col[col][row]; }
            Matrix3& setElem(int col, int row, float v)
            {
                m_col[col][row] = v;
                return *this;
            }
            const Vector3& operator[](int col) const { return m_col[col]; }
            Vector3& operator[](int col) { return m_col[col]; }

            Vector3 operator*(const Vector3& v) const { return m_col[0] * v.getX() + m_col[1] * v.getY() + m_col[2] * v.getZ(); }
            Matrix3 operator*(const Matrix3& o) const { return Matrix3(*this * o.m_col[0], *this * o.m_col[1], *this * o.m_col[2]); }

        private:
            Vector3 m_col[3];
        };

        // Four columns of x, y, z, w.
        class alignas(16) Matrix4
        {
        public:
            Matrix4() = default;
            Matrix4(const Vector4& col0, const Vector4& col1, const Vector4& col2, const Vector4& col3) : m_col{col0, col1, col2, col3} {}
            // Rotation/scale in the upper 3x3 part, the translation in the fourth column (w 1).
            Matrix4(const Matrix3& upper, const Vector3& translation)
                : m_col{Vector4(upper.getCol0(), 0.0f), Vector4(upper.getCol1(), 0.0f), Vector4(upper.getCol2(), 0.0f),
                        Vector4(translation, 1.0f)}
            {
            }

            static Matrix4 identity()
            {
                return Matrix4(Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f),
                               Vector4(0.0f, 0.0f, 0.0f, 1.0f));
            }

            const Vector4& getCol0() const { return m_col[0]; }
            const Vector4& getCol1() const { return m_col[1]; }
            const Vector4& getCol2() const { return m_col[2]; }
            const Vector4& getCol3() const { return m_col[3]; }
            const Vector4& getCol(int i) const { return m_col[i]; }
            Matrix4& setCol0(const Vector4& v)
            {
                m_col[0] = v;
                return *this;
            }
            Matrix4& setCol1(const Vector4& v)
            {
                m_col[1] = v;
                return *this;
            }
            Matrix4& setCol2(const Vector4& v)
            {
                m_col[2] = v;
                return *this;
            }
            Matrix4& setCol3(const Vector4& v)
            {
                m_col[3] = v;
                return *this;
            }
            Matrix4& setCol(int i, const Vector4& v)
            {
                m_col[i] = v;
                return *this;
            }
            Vector4 getRow(int row) const { return Vector4(m_col[0][row], m_col[1][row], m_col[2][row], m_col[3][row]); }
            float getElem(int col, int row) const { return m_col[col][row]; }
            Matrix4& setElem(int col, int row, float v)
            {
                m_col[col][row] = v;
                return *this;
            }
            const Vector4& operator[](int col) const { return m_col[col]; }
            Vector4& operator[](int col) { return m_col[col]; }

            Matrix3 getUpper3x3() const { return Matrix3(m_col[0].getXYZ(), m_col[1].getXYZ(), m_col[2].getXYZ()); }
            Matrix4& setUpper3x3(const Matrix3& m)
            {
                m_col[0].setXYZ(m.getCol0());
                m_col[1].setXYZ(m.getCol1());
                m_col[2].setXYZ(m.getCol2());
                return *this;
            }
            Vector3 getTranslation() const { return Vector3(m_col[3].getX(), m_col[3].getY(), m_col[3].getZ()); }
            Matrix4& setTranslation(const Vector3& t)
            {
                m_col[3].setXYZ(t);
                return *this;
            }

            Vector4 operator*(const Vector4& v) const
            {
                return m_col[0] * v.getX() + m_col[1] * v.getY() + m_col[2] * v.getZ() + m_col[3] * v.getW();
            }
            // The vector (w 0): only the upper 3x3 part applies.
            Vector4 operator*(const Vector3& v) const { return m_col[0] * v.getX() + m_col[1] * v.getY() + m_col[2] * v.getZ(); }
            // The point (w 1).
            Vector4 operator*(const Point3& p) const { return *this * Vector4(p); }
            Matrix4 operator*(const Matrix4& o) const
            {
                return Matrix4(*this * o.m_col[0], *this * o.m_col[1], *this * o.m_col[2], *this * o.m_col[3]);
            }

        private:
            Vector4 m_col[4];
        };

        // An affine transform: three axis columns and the translation, each x, y, z in a 16-byte lane.
        class alignas(16) Transform3
        {
        public:
            Transform3() = default;
            Transform3(const Vector3& col0, const Vector3& col1, const Vector3& col2, const Vector3& col3) : m_col{col0, col1, col2, col3}
            {
            }
            Transform3(const Matrix3& upper, const Vector3& translation)
                : m_col{upper.getCol0(), upper.getCol1(), upper.getCol2(), translation}
            {
            }
            Transform3(const Quat& rotation, const Vector3& translation) : Transform3(Matrix3(rotation), translation) {}

            static Transform3 identity() { return Transform3(Matrix3::identity(), Vector3(0.0f, 0.0f, 0.0f)); }

            const Vector3& getCol0() const { return m_col[0]; }
            const Vector3& getCol1() const { return m_col[1]; }
            const Vector3& getCol2() const { return m_col[2]; }
            const Vector3& getCol3() const { return m_col[3]; }
            const Vector3& getCol(int i) const { return m_col[i]; }
            Transform3& setCol0(const Vector3& v)
            {
                m_col[0] = v;
                return *this;
            }
            Transform3& setCol1(const Vector3& v)
            {
                m_col[1] = v;
                return *this;
            }
            Transform3& setCol2(const Vector3& v)
            {
                m_col[2] = v;
                return *this;
            }
            Transform3& setCol3(const Vector3& v)
            {
                m_col[3] = v;
                return *this;
            }
            Transform3& setCol(int i, const Vector3& v)
            {
                m_col[i] = v;
                return *this;
            }
            float getElem(int col, int row) const { return m_col[col][row]; }
            Transform3& setElem(int col, int row, float v)
            {
                m_col[col][row] = v;
                return *this;
            }
            const Vector3& operator[](int col) const { return m_col[col]; }
            Vector3& operator[](int col) { return m_col[col]; }

            Matrix3 getUpper3x3() const { return Matrix3(m_col[0], m_col[1], m_col[2]); }
            Transform3& setUpper3x3(const Matrix3& m)
            {
                m_col[0] = m.getCol0();
                m_col[1] = m.getCol1();
                m_col[2] = m.getCol2();
                return *this;
            }
            const Vector3& getTranslation() const { return m_col[3]; }
            Transform3& setTranslation(const Vector3& t)
            {
                m_col[3] = t;
                return *this;
            }

            // A vector is rotated and scaled only; a point is translated as well.
            Vector3 operator*(const Vector3& v) const { return m_col[0] * v.getX() + m_col[1] * v.getY() + m_col[2] * v.getZ(); }
            Point3 operator*(const Point3& p) const
            {
                return Point3(m_col[0] * p.getX() + m_col[1] * p.getY() + m_col[2] * p.getZ() + m_col[3]);
            }
            Transform3 operator*(const Transform3& o) const
            {
                return Transform3(*this * o.m_col[0], *this * o.m_col[1], *this * o.m_col[2], Vector3(*this * Point3(o.m_col[3])));
            }

        private:
            Vector3 m_col[4];
        };

        inline Matrix4 toMatrix4(const Transform3& t) { return Matrix4(t.getUpper3x3(), t.getTranslation()); }

        // The quaternion of a rotation matrix, by the largest of w, x, y, z so that the square
        // root is taken of a value of at least 1 (no precision is lost near 180-degree turns).
        inline Quat quatFromMatrix3(const Matrix3& m)
        {
            // mRC: row R, column C.
            float m00 = m.getElem(0, 0), m11 = m.getElem(1, 1), m22 = m.getElem(2, 2);
            float m01 = m.getElem(1, 0), m10 = m.getElem(0, 1);
            float m02 = m.getElem(2, 0), m20 = m.getElem(0, 2);
            float m12 = m.getElem(2, 1), m21 = m.getElem(1, 2);
            float trace = m00 + m11 + m22;
            if (trace > 0.0f)
            {
                float s = std::sqrt(trace + 1.0f) * 2.0f; // 4w
                return Quat((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
            }
            if (m00 > m11 && m00 > m22)
            {
                float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f; // 4x
                return Quat(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
            }
            if (m11 > m22)
            {
                float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f; // 4y
                return Quat((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
            }
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f; // 4z
            return Quat((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
        }

        // Spherical interpolation from q0 (t 0) to q1 (t 1) along the shorter arc (q0 is negated
        // when the two lie more than 90 degrees apart). When the cosine of the angle between them
        // is at least the tolerance the arc is too short for the sine ratio to be accurate, and the
        // result is the normalised linear interpolation instead.
        inline Quat quatSlerp(float t, const Quat& q0, const Quat& q1, float tolerance)
        {
            Quat start = q0;
            float cosAngle = dot(q0, q1);
            if (cosAngle < 0.0f)
            {
                cosAngle = -cosAngle;
                start = -q0;
            }
            // A tolerance above 1 must not lead to the sine ratio of a zero angle.
            if (cosAngle < tolerance && cosAngle < 1.0f)
            {
                float angle = std::acos(cosAngle);
                float recipSinAngle = recipf(std::sin(angle));
                float scale0 = std::sin((1.0f - t) * angle) * recipSinAngle;
                float scale1 = std::sin(t * angle) * recipSinAngle;
                return start * scale0 + q1 * scale1;
            }
            return normalize(start * (1.0f - t) + q1 * t);
        }
    }
}

namespace DAZE
{
    // The scene core's 4x4 matrix: a Matrix4 (four columns of x, y, z, w; the fourth the
    // translation) under the scene core's own name.
    class alignas(16) PMatrix4 : public Vectormath::Aos::Matrix4
    {
    public:
        using Vectormath::Aos::Matrix4::Matrix4;
        PMatrix4() = default;
        PMatrix4(const Vectormath::Aos::Matrix4& m) : Vectormath::Aos::Matrix4(m) {}

        static PMatrix4 identity() { return PMatrix4(Vectormath::Aos::Matrix4::identity()); }
    };
}
