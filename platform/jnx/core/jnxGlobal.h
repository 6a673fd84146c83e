#pragma once

// Private-data helpers of the framework classes. A class X keeps its state in
// XPrivate, derived from the private class of X's base; the framework base
// owns the record (d_ptr) and deletes it with the object.
#define JNX_DECLARE_PRIVATE(Class)                                               \
    inline Class##Private *d_func() { return reinterpret_cast<Class##Private *>(d_ptr); } \
    inline const Class##Private *d_func() const { return reinterpret_cast<const Class##Private *>(d_ptr); } \
    friend class Class##Private;

#define JNX_D(Class) Class##Private *const d = d_func()

// clone() of a framework object returns a new object of the same class made by
// its copy constructor. Every concrete data, process or view class puts
// JNX_CLONEABLE(Class) in its declaration; a class that forgets it inherits
// the clone of its nearest base that has one (or the framework default, which
// logs and returns null), exactly as a copy constructor would slice.
#define JNX_CLONEABLE(Class) \
public:                      \
    Class *clone() const override { return new Class(*this); }
