#pragma once
// One owned reference to a GObject, dropped with its owner.
#include <glib-object.h>
#include <memory>

template <typename T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectRef = std::unique_ptr<T, GObjectUnref<T>>;
