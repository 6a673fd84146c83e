#pragma once

// Writes compositions to files in ascii or binary form.
class jnxComposerWriter
{
public:
    enum Type {
        Ascii = 0,
        Binary = 1
    };
};
