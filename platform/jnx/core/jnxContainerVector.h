/*
 * Implements the ordered container interface on one QVector, the only state an object holds.
 * Methods that take another container read it through its const toArray() and then work value by
 * value on their own vector; when the argument is the object itself, they first call themselves
 * again with a copy, so that the values read stay put while the vector changes. Only the searches
 * give a negative start a meaning, counting it from the end; elsewhere positions must suit the
 * QVector call they are handed to. Results returned by pointer are new objects that belong to the
 * caller.
 */
#pragma once

#include "jnxAbstractContainerOrdered.h"

#include <QVector>

#include <typeinfo>
#include <vector>

// The ordered, index-addressed container: a QVector<T> (implicitly shared,
// copy on write). Copies share the storage until one side is written.
// Positions are narrowed to int when handed to the QVector.
template <typename T>
class jnxContainerVector : public jnxAbstractContainerOrdered<T>
{
public:
    jnxContainerVector() {}
    // The elements are default-constructed, so numbers start at 0.
    explicit jnxContainerVector(long long size) : m_data(int(size)) {}
    jnxContainerVector(long long size, const T &value) : m_data(int(size), value) {}
    jnxContainerVector(const jnxContainerVector<T> &other) : m_data(other.m_data) {}
    ~jnxContainerVector() override {}

    jnxContainerVector<T> &operator=(const jnxContainerVector<T> &other)
    {
        m_data = other.m_data;
        return *this;
    }

    // The type name comes from typeid, so its spelling depends on the compiler and is no portable
    // key.
    QString identifier() const override
    {
        return QString("jnxContainerVector<%1>").arg(QString::fromLatin1(typeid(T).name()));
    }

    QString description() const override { return QString("[ ") + QString(" ]"); }

    // Assigning a new vector also lets go of the reserved capacity; copies that share the old
    // storage keep their elements.
    void clear() override { m_data = QVector<T>(); }

    void remove(const T &value) override
    {
        int i = 0;
        while (i < m_data.size()) {
            // The position advances only when nothing was removed, because the next element has
            // moved into i: removing 7 from [7, 7, 3] removes twice at 0 before i moves on.
            if (m_data.at(i) == value)
                m_data.remove(i);
            else
                ++i;
        }
    }

    void remove(const jnxAbstractContainer<T> &other) override
    {
        // The copy is another object, so the second call takes the path below, and its share of
        // the storage keeps the values alive while this vector changes.
        if (&other == this)
            return remove(jnxContainerVector<T>(*this));
        long long n = 0;
        const T *values = other.toArray(n);
        for (long long i = 0; i < n; ++i)
            remove(values[i]);
    }

    bool isEmpty() const override { return m_data.isEmpty(); }

    bool contains(const T &value) const override { return indexOf(value, 0) >= 0; }

    // Tests membership, not multiplicity or order: [1, 2] contains [2, 2, 1], and an empty other
    // is contained in every container.
    bool contains(const jnxAbstractContainer<T> &other) const override
    {
        long long n = 0;
        const T *values = other.toArray(n);
        for (long long i = 0; i < n; ++i)
            if (!contains(values[i]))
                return false;
        return true;
    }

    long long count() const override { return m_data.size(); }

    // Detaches shared storage first, so writes through the pointer do not reach copies. The
    // pointer holds until the vector is next changed in size or reassigned.
    T *toArray(long long &count) override
    {
        count = m_data.size();
        return m_data.data();
    }

    // Reads without detaching, which is why the methods here take other as const.
    const T *toArray(long long &count) const override
    {
        count = m_data.size();
        return m_data.constData();
    }

    jnxContainerVector<T> *clone() const override { return new jnxContainerVector<T>(*this); }

    bool isEqual(const jnxAbstractContainer<T> &other) const override
    {
        if (&other == this)
            return true;
        // Equal counts are settled before the loop, which indexes both sides with the same i.
        if (other.count() != count())
            return false;
        if (other.type() != this->type())
            return false;
        long long n = 0;
        const T *values = other.toArray(n);
        for (long long i = 0; i < n; ++i)
            if (!(m_data.at(int(i)) == values[i]))
                return false;
        return true;
    }

    void append(const T &value) override { m_data.append(value); }

    void append(const jnxAbstractContainer<T> &other) override
    {
        // Appending to the vector being read could reallocate it and leave values dangling.
        if (&other == this)
            return append(jnxContainerVector<T>(*this));
        long long n = 0;
        const T *values = other.toArray(n);
        for (long long i = 0; i < n; ++i)
            append(values[i]);
    }

    void prepend(const T &value) override { m_data.prepend(value); }

    // Each value goes in front of the one before it, so the block ends up reversed: prepending [1,
    // 2] to [9] gives [2, 1, 9].
    void prepend(const jnxAbstractContainer<T> &other) override
    {
        if (&other == this)
            return prepend(jnxContainerVector<T>(*this));
        long long n = 0;
        const T *values = other.toArray(n);
        for (long long i = 0; i < n; ++i)
            prepend(values[i]);
    }

    void insert(long long index, const T &value) override { m_data.insert(int(index), value); }

    void insert(long long from, const jnxAbstractContainer<T> &other) override { insert(from, 1, other); }

    // Positions refer to the vector as it grows: inserting [8, 9] into [1, 2, 3] from 1 with step
    // 2 gives [1, 8, 2, 3], then [1, 8, 2, 9, 3].
    void insert(long long from, long long step, const jnxAbstractContainer<T> &other) override
    {
        if (&other == this)
            return insert(from, step, jnxContainerVector<T>(*this));
        // Room for the final size is taken once, so the loop does not reallocate repeatedly;
        // squeeze() then gives back any excess.
        m_data.reserve(int(count() + other.count()));
        long long n = 0;
        const T *values = other.toArray(n);
        for (long long i = 0; i < n; ++i)
            m_data.insert(int(from + i * step), values[i]);
        m_data.squeeze();
    }

    // The array needs one entry for each value of other, and each position counts the values
    // already inserted.
    void insert(long long *indexes, const jnxAbstractContainer<T> &other) override
    {
        if (&other == this)
            return insert(indexes, jnxContainerVector<T>(*this));
        long long n = 0;
        const T *values = other.toArray(n);
        for (long long i = 0; i < n; ++i)
            m_data.insert(int(indexes[i]), values[i]);
    }

    void replace(long long index, const T &value) override { m_data.replace(int(index), value); }

    void replace(long long from, const jnxAbstractContainer<T> &other) override { replace(from, 1, other); }

    void replace(long long from, long long step, const jnxAbstractContainer<T> &other) override
    {
        // Without the copy, later reads would meet values already overwritten: [1, 2, 3] replaced
        // by itself from 2 with step -1 gives [3, 2, 1], but would give [1, 2, 1].
        if (&other == this)
            return replace(from, step, jnxContainerVector<T>(*this));
        long long n = 0;
        const T *values = other.toArray(n);
        for (long long i = 0; i < n; ++i)
            m_data.replace(int(from + i * step), values[i]);
    }

    void replace(long long *indexes, const jnxAbstractContainer<T> &other) override
    {
        if (&other == this)
            return replace(indexes, jnxContainerVector<T>(*this));
        long long n = 0;
        const T *values = other.toArray(n);
        for (long long i = 0; i < n; ++i)
            m_data.replace(int(indexes[i]), values[i]);
    }

    void removeAt(long long index) override { m_data.remove(int(index)); }

    // Removes from, from + step and so on, short of to. With 0, 6 and 2 it removes at 0, 1 and 2,
    // where the elements first at 0, 2 and 4 then stand.
    void removeAt(long long from, long long to, long long step) override
    {
        if (step <= 0)
            return;
        const long long n = (to - from) / step;
        // Each removal shifts the tail left by one.
        for (long long k = 0; k < n; ++k)
            m_data.remove(int(from + k * (step - 1)));
    }

    long long indexOf(const T &value, long long from) const override
    {
        const long long n = count();
        // With 5 elements, -2 starts at 3, and -9 is raised to 0.
        if (from < 0)
            from = qMax(from + n, 0LL);
        for (long long i = from; i < n; ++i)
            if (m_data.at(int(i)) == value)
                return i;
        return -1;
    }

    long long lastIndexOf(const T &value, long long from) const override
    {
        const long long n = count();
        // With 5 elements, -1 starts at 4; a start still negative after the shift skips the loop
        // and gives -1.
        if (from < 0)
            from += n;
        else if (from >= n)
            from = n - 1;
        for (long long i = from; i >= 0; --i)
            if (m_data.at(int(i)) == value)
                return i;
        return -1;
    }

    jnxContainerVector<long long> indicesOf(const T &value, long long from) const override
    {
        jnxContainerVector<long long> positions;
        // The next start p + 1 is at least 1, so it is not taken as counted from the end; after a
        // match on the last element it equals the count and the search ends.
        for (long long p = indexOf(value, from); p >= 0; p = indexOf(value, p + 1))
            positions.append(p);
        return positions;
    }

    const T &at(long long index) const override { return m_data.at(int(index)); }
    const T &first() const override { return m_data.first(); }
    const T &last() const override { return m_data.last(); }

    // The result follows the order and repeats of indexes: [2, 0, 2] gives three elements, the
    // first and last equal.
    jnxContainerVector<T> *subContainer(const jnxAbstractContainerOrdered<long long> &indexes) const override
    {
        jnxContainerVector<T> *sub = new jnxContainerVector<T>;
        sub->reserve(indexes.count());
        for (long long i = 0; i < indexes.count(); ++i)
            sub->append(at(indexes.at(i)));
        return sub;
    }

    // A step of 0 gives an empty container.
    jnxContainerVector<T> *subContainer(long long from, long long to, long long step) const override
    {
        jnxContainerVector<T> *sub = new jnxContainerVector<T>;
        // The division drops a partial last step: 0 to 5 by 2 takes positions 0 and 2. A negative
        // step walks down, 6 to 0 by -2 taking 6, 4 and 2, and a step leading away from to gives
        // nothing.
        const long long n = step == 0 ? 0 : (to - from) / step;
        if (n <= 0)
            return sub;
        sub->reserve(n);
        for (long long k = 0; k < n; ++k)
            sub->append(at(from + k * step));
        return sub;
    }

    const T &operator[](long long index) const override { return m_data.at(int(index)); }
    // Detaches shared storage even if the caller only reads; the const form does not.
    T &operator[](long long index) override { return m_data[int(index)]; }

    // Has no shortcut for the same object, so doubles holding a NaN differ from themselves here,
    // while isEqual() returns true at once.
    bool operator==(const jnxContainerVector<T> &other) const
    {
        if (count() != other.count())
            return false;
        for (int i = 0; i < m_data.size(); ++i)
            if (!(m_data.at(i) == other.m_data.at(i)))
                return false;
        return true;
    }

    bool operator!=(const jnxContainerVector<T> &other) const { return !(*this == other); }

    jnxContainerVector<T> &operator<<(const T &value)
    {
        append(value);
        return *this;
    }

    jnxContainerVector<T> &operator+=(const jnxContainerVector<T> &other)
    {
        append(other);
        return *this;
    }

    void reserve(long long size) { m_data.reserve(int(size)); }
    // Growing adds default-constructed elements, while reserve() changes only the capacity.
    void resize(long long size) { m_data.resize(int(size)); }
    void fill(const T &value) { m_data.fill(value); }

    // Writable pointer to the first element; the storage is made private first.
    T *array() { return m_data.data(); }

private:
    QVector<T> m_data;
};

// The const reference selects the const toArray(), so the elements are copied once, without
// detaching.
template <typename T>
std::vector<T> jnxContainerVectorToStdVector(const jnxContainerVector<T> &container)
{
    long long n = 0;
    const T *values = container.toArray(n);
    return std::vector<T>(values, values + n);
}
