#pragma once

#include <memory>

// Whether a model object that a node owns still lives. Model nodes adopt the
// objects they create and release them when they delete them; a node whose
// object keeps pointers to upstream objects across runs (a day/night spot, a
// wealth, an emission, a control, a data set) holds them as links and lets go
// of a linked object once it has been released, so that nothing reads it
// after it was freed. Objects that no node adopted (a process's results, an
// object made outside the composition) count as alive.
class velorinComposerModelLifetime
{
public:
    typedef std::weak_ptr<const void> Watch;

    // A pointer to an upstream object and the watch on its life.
    template <typename T>
    class Link
    {
    public:
        void set(const T *object)
        {
            m_object = object;
            m_watch = velorinComposerModelLifetime::watch(object);
        }
        // The object, null once it has been released.
        const T *get() const { return m_watch.expired() ? nullptr : m_object; }
        // The object as last set, alive or not (to compare with an input).
        const T *address() const { return m_object; }
        // True when an object was set and has been released since.
        bool died() const { return m_object && m_watch.expired(); }

    private:
        const T *m_object = nullptr;
        Watch m_watch;
    };

    // The node's new object, adopted (null passes through).
    template <typename T>
    static T *adopt(T *object)
    {
        born(object);
        return object;
    }

    // Deletes the node's object and clears the pointer.
    template <typename T>
    static void release(T *&object)
    {
        died(object);
        delete object;
        object = nullptr;
    }

    static Watch watch(const void *object);

private:
    static void born(const void *object);
    static void died(const void *object);
};
