/*
 * Aliases of unique_ptr whose deleters release GObject references, g_free memory, GErrors, GBytes
 * and GVariants, so that each C value is freed once, when its handle goes.
 */
#pragma once
// Owning handles for GLib and GObject values.
#include <memory>

#include <glib-object.h>
#include <glib.h>

namespace tapquarry::platform::gtk {

struct gobject_unref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using gobject_ptr = std::unique_ptr<T, gobject_unref>;

struct g_free_deleter {
  // No null check is needed: g_free accepts null.
  void operator()(gpointer memory) const { g_free(memory); }
};
using gchar_ptr = std::unique_ptr<gchar, g_free_deleter>;

struct gerror_deleter {
  void operator()(GError* failure) const {
    if (failure) g_error_free(failure);
  }
};
using gerror_ptr = std::unique_ptr<GError, gerror_deleter>;

struct gbytes_deleter {
  void operator()(GBytes* bytes) const {
    if (bytes) g_bytes_unref(bytes);
  }
};
using gbytes_ptr = std::unique_ptr<GBytes, gbytes_deleter>;

struct gvariant_deleter {
  void operator()(GVariant* value) const {
    if (value) g_variant_unref(value);
  }
};
using gvariant_ptr = std::unique_ptr<GVariant, gvariant_deleter>;

// Adopts a floating reference (widgets) so that the handle owns a full one.
template <class T>
gobject_ptr<T> adopt_floating(T* object) {
  // g_object_ref_sink sinks a floating reference, or adds one when there is none to sink, so the
  // handle always holds one reference of its own to drop.
  return gobject_ptr<T>(static_cast<T*>(g_object_ref_sink(object)));
}

}  // namespace tapquarry::platform::gtk
