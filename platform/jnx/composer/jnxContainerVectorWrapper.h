#pragma once

#include "jnxAbstractContainerWrapper.h"
#include "jnxComposerPortType.h"
#include "jnxContainerVector.h"

#include <QVector>

#include <algorithm>
#include <climits>
#include <type_traits>
#include <typeinfo>

// The container wrapper of a jnxContainerVector<T> (the vector kind, type()
// 1): it refers to a vector that it does not own (the node that emits the
// vector owns it) and exposes it through QVariant values, so that variant
// ports and loops handle it without knowing T. clone() shares the vector;
// emptyCopy() wraps a new, empty vector that releaseContainer() deletes.
//
// Element values convert from variants with Qt's conversion for arithmetic T
// (0 when impossible), otherwise only from a variant of T's port value form
// ("QVectorInt" for QVector<long long>; a default T otherwise). A wrapper
// without a vector is empty, and positions outside the vector change nothing.
template <typename T>
class jnxContainerVectorWrapper : public jnxAbstractContainerWrapper
{
public:
    typedef jnxContainerVector<T> VectorType;

    explicit jnxContainerVectorWrapper(VectorType *vector = nullptr) : m_vector(vector) { init(this); }
    jnxContainerVectorWrapper(const jnxContainerVectorWrapper<T> &other)
        : jnxAbstractContainerWrapper(other), m_vector(other.m_vector)
    {
        init(this);
    }
    ~jnxContainerVectorWrapper() override { m_vector = nullptr; }

    jnxContainerVectorWrapper<T> *clone() const override { return new jnxContainerVectorWrapper<T>(*this); }

    bool isEqual(const jnxAbstractObject &other) const override
    {
        if (&other == this)
            return true;
        if (other.identifier() != identifier())
            return false;
        auto *wrapper = dynamic_cast<const jnxContainerVectorWrapper<T> *>(&other);
        if (!wrapper || wrapper->type() != type())
            return false;
        if (!m_vector || !wrapper->m_vector)
            return !m_vector && !wrapper->m_vector;
        return *m_vector == *wrapper->m_vector;
    }

    QString description() const override
    {
        if (m_vector)
            return m_vector->description();
        return QStringLiteral("jnxContainerVectorWrapper<%1> is void! It might not be what you expect.").arg(typeName());
    }

    QString identifier() const override { return QStringLiteral("jnxContainerVectorWrapper<%1>").arg(typeName()); }

    jnxAbstractContainerWrapper *emptyCopy() const override { return new jnxContainerVectorWrapper<T>(new VectorType); }

    void releaseContainer() override
    {
        delete m_vector;
        m_vector = nullptr;
    }

    int type() const override { return 1; }

    void clear() override
    {
        if (m_vector)
            m_vector->clear();
    }

    void append(const QVariant &value) override
    {
        if (m_vector)
            m_vector->append(element(value));
    }

    void prepend(const QVariant &value) override
    {
        if (m_vector)
            m_vector->prepend(element(value));
    }

    void remove(const QVariant &value) override
    {
        if (m_vector)
            m_vector->remove(element(value));
    }

    void insert(const QVariant &value, long long index) override
    {
        if (m_vector && index >= 0 && index <= m_vector->count() && m_vector->count() < INT_MAX)
            m_vector->insert(index, element(value));
    }

    void replace(const QVariant &value, long long index) override
    {
        if (m_vector && index >= 0 && index < m_vector->count())
            m_vector->replace(index, element(value));
    }

    void resize(long long count) override
    {
        if (m_vector && count >= 0 && count <= INT_MAX)
            m_vector->resize(count);
    }

    bool isEmpty() const override { return !m_vector || m_vector->isEmpty(); }

    bool contains(const QVariant &value) const override { return m_vector && m_vector->contains(element(value)); }

    long long count() const override { return m_vector ? m_vector->count() : 0; }

    qint64 bytes() const override { return m_vector ? bytes(*m_vector) : 0; }

    // About what vector holds, in bytes.
    static qint64 bytes(const VectorType &vector)
    {
        long long n = 0;
        const T *elements = vector.toArray(n);
        if constexpr (std::is_arithmetic<T>::value) {
            return n * qint64(sizeof(T));
        } else {
            qint64 total = 0;
            for (long long i = 0; i < n; ++i)
                total += jnxComposerValueBytes(elements[i]);
            return total;
        }
    }

    long long indexOf(const QVariant &value, long long from = 0) const override
    {
        return m_vector ? m_vector->indexOf(element(value), from) : -1;
    }

    // Invalid for a position outside the vector.
    QVariant at(long long index) const override
    {
        if (!m_vector || index < 0 || index >= m_vector->count())
            return QVariant();
        const T &value = m_vector->at(index);
        if constexpr (std::is_arithmetic<T>::value)
            return QVariant::fromValue(value);
        else
            return QVariant(jnxComposerPortType<T>::valueTypeId(), &value);
    }

    // Wrappers of the same T copy the whole vector at once.
    void assign(const jnxAbstractContainerWrapper &other) override
    {
        auto *wrapper = dynamic_cast<const jnxContainerVectorWrapper<T> *>(&other);
        if (!wrapper || !m_vector || !wrapper->m_vector) {
            jnxAbstractContainerWrapper::assign(other);
            return;
        }
        copy(*m_vector, *wrapper->m_vector);
    }

    VectorType *wrapped() const { return m_vector; }

    // Makes target hold the elements of source in target's own storage: the
    // copy never shares storage with a producer that writes through a raw
    // pointer into its vector, and target keeps its address.
    static void copy(VectorType &target, const VectorType &source)
    {
        if (&target == &source)
            return;
        long long n = 0;
        const T *from = source.toArray(n);
        target.resize(n);
        std::copy(from, from + n, target.array());
    }

    // The run-time type name of T, as jnxContainerVector<T>::identifier() uses it.
    static QString typeName() { return QString::fromLatin1(typeid(T).name()); }

protected:
    void *vectorAddress(const std::type_info &elementType) const override
    {
        return elementType == typeid(T) ? m_vector : nullptr;
    }

    void setVectorAddress(const std::type_info &elementType, void *vector) override
    {
        if (elementType == typeid(T))
            m_vector = static_cast<VectorType *>(vector);
    }

private:
    static T element(const QVariant &value)
    {
        if constexpr (std::is_arithmetic<T>::value) {
            return value.value<T>();
        } else {
            if (value.userType() == jnxComposerPortType<T>::valueTypeId())
                return *static_cast<const T *>(value.constData());
            return T();
        }
    }

    VectorType *m_vector;
};

// The instances compiled in libjnxComposer.
extern template class jnxContainerVectorWrapper<double>;
extern template class jnxContainerVectorWrapper<QVector<long long>>;
